/*
 * Turns one SSI's registration record from the host into the display strings of the registration
 * details dialog and the rows of its attached-group grid. Open and OnRegistrationChanged read the
 * record through GuiHostApi, and both end in ShowRegistration, which fills the fields and, for a
 * nonzero state, calls FillGroups. Each group row looks up that group's own SSI record for its
 * user number and description, and GroupScanTexts turns the entry's bits into the two scan
 * columns. m_groupsFilled rises on each refill so the window can tell a new grid from an old one.
 */
#include "gui/logic/RegDetailsModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "textlib/DateTime.h"
#include "textlib/WindowStrings.h"

// The order must match the row indexes 0 to 7 that FillGroups writes into each RegGroupRow.
const std::array<RegGroupColumn, kRegGroupColumns> kRegGroupColumnTable { {
    { "Pos.", "Position", 40 },
    { "GSSI", "Group SSI", 60 },
    { "User no.", "User Number", 60 },
    { "Description", "Description", 120 },
    { "Scanned", "Scanned", 60 },
    { "Selected", "Selected", 60 },
    { "Restricted", "Group Coverage Restricted", 60 },
    { "Scan Priority", "Scan Priority", 0 },
} };

namespace {

// Bits of RegistrationRecord::flags, read by ShowRegistration and FillGroups.
constexpr std::uint32_t kEncryptionOn = 1u << 0;
constexpr std::uint32_t kGroupScanningOff = 1u << 1;

// Zero shows as an empty cell, e.g. a user number 0 gives "" and 57 gives "57".
std::string DecimalOrEmpty(std::uint32_t value)
{
    return value == 0 ? std::string() : std::to_string(value);
}

// The SSI's record; false when the register has none.
bool ReadSsi(const GuiHostApi& host, std::uint32_t ssi, SsiRecord& record)
{
    record = SsiRecord {};
    // SSI 0 is never looked up, and the record stays default-constructed on either failure.
    return ssi != 0 && host.GetSsiRecord(ssi, &record) == 0;
}

std::string Description(const SsiRecord& record)
{
    // The stored length is clamped to the text buffer, so an oversized length never reads past it.
    const std::size_t length = std::min<std::size_t>(record.description.length, sizeof(record.description.text));
    return std::string(record.description.text, length);
}

} // namespace

const char* RegistrationStatusText(std::uint8_t state)
{
    switch (state) {
    case 1:
        return "Update timeout!";
    case 2:
        return "De-registered!";
    case 3:
        return "Registered";
    case 4:
        return "Temp. disabled!";
    default:
        return "No Registration Info!";
    }
}

std::string RegistrationTimeText(std::uint32_t packed)
{
    if (packed == 0)
        return {};
    // Layout from the shifts: years after 2000 in bits 26 and up, month in 22 to 25, day in 17 to
    // 21, hour in 12 to 16, minute in 6 to 11, second in 0 to 5.
    const unsigned year = (packed >> 26) + 2000;
    const unsigned month = (packed >> 22) & 0xF;
    const unsigned day = (packed >> 17) & 0x1F;
    const unsigned hour = (packed >> 12) & 0x1F;
    const unsigned minute = (packed >> 6) & 0x3F;
    const unsigned second = packed & 0x3F;
    // The five-bit hour field can hold 24 to 31, and the day is checked against the real month
    // length, so day 30 in month 2 gives an empty string.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return {};
    return std::string(FormatPackedDateTime(packed).View());
}

ScanTexts GroupScanTexts(std::uint32_t entry, bool scanningOff)
{
    ScanTexts texts;
    // Bits 24 to 26 pick the base texts; values 1, 2, 6 and 7 fall to the default, scanned "Off"
    // with no priority.
    switch ((entry >> 24) & 0x7) {
    case 0:
        texts = { "Off", "None" };
        break;
    case 3:
        texts = { "Scanned", "Low" };
        break;
    case 4:
        texts = { "Scanned", "Normal" };
        break;
    case 5:
        texts = { "Scanned", "High" };
        break;
    default:
        texts = { "Off", "" };
        break;
    }
    // The overrides run in a fixed order, so bit 30 wins over bits 29 and 31: an entry with value
    // 4 and bits 29 and 30 set gives "Off" and "Always (Normal)".
    if (scanningOff)
        texts.scanned = "Off";
    if ((entry & (1u << 29)) != 0) {
        texts.scanned = "Scanned";
        texts.priority = texts.priority.empty() ? "Always" : "Always (" + texts.priority + ")";
    }
    if ((entry & (1u << 31)) != 0)
        texts.scanned = "Scanned";
    if ((entry & (1u << 30)) != 0)
        texts.scanned = "Off";
    return texts;
}

CRegDetailsModel::CRegDetailsModel(const GuiHostApi& host)
    : m_host(host)
{
}

void CRegDetailsModel::Open(std::uint32_t ssi)
{
    // The record is cleared first, so a failed read still shows the requested SSI, with state 0.
    m_record = RegistrationRecord {};
    m_record.ssi = ssi;
    RegistrationRecord read {};
    if (m_host.GetRegistrationRecord(ssi, &read) == 0)
        m_record = read;
    // A fresh window starts with an empty grid.
    m_groups.clear();
    // This counts as a grid change even when ShowRegistration does not refill, as with state 0,
    // where it returns before FillGroups.
    ++m_groupsFilled;
    m_open = true;
    ShowRegistration();
}

bool CRegDetailsModel::OnRegistrationChanged(std::uint32_t ssi)
{
    // Updates for other SSIs, or any update while closed, are ignored and return false.
    if (!m_open || ssi != m_record.ssi)
        return false;
    RegistrationRecord read {};
    if (m_host.GetRegistrationRecord(ssi, &read) != 0)
        return false;
    m_record = read;
    ShowRegistration();
    return true;
}

void CRegDetailsModel::ShowRegistration()
{
    FieldOf(RegField::Ssi) = std::to_string(m_record.ssi);
    SsiRecord ssi;
    if (ReadSsi(m_host, m_record.ssi, ssi)) {
        FieldOf(RegField::UserNumber) = DecimalOrEmpty(ssi.userNumber);
        FieldOf(RegField::Description) = Description(ssi);
    } else {
        FieldOf(RegField::UserNumber).clear();
        FieldOf(RegField::Description).clear();
    }
    FieldOf(RegField::Status) = RegistrationStatusText(m_record.state);
    // State 0 clears every registration field but keeps the SSI, user number, description and
    // status, and leaves the group rows as they were.
    if (m_record.state == 0) {
        for (RegField field : { RegField::Node, RegField::Time, RegField::GroupScanning, RegField::Encryption,
                 RegField::MsClass, RegField::Scch, RegField::EnergyEconomy })
            FieldOf(field).clear();
        return;
    }
    FieldOf(RegField::Node) = DecimalOrEmpty(m_record.node);
    FieldOf(RegField::Time) = RegistrationTimeText(m_record.time);
    FieldOf(RegField::GroupScanning) = (m_record.flags & kGroupScanningOff) != 0 ? "Off" : "On";
    FieldOf(RegField::Encryption) = (m_record.flags & kEncryptionOn) != 0 ? "On" : "Off";
    std::uint8_t msClass[4];
    std::memcpy(msClass, reinterpret_cast<const std::uint8_t*>(&m_record) + 16, sizeof msClass);
    BytesToHexString(FieldOf(RegField::MsClass), msClass, sizeof msClass);
    FieldOf(RegField::Scch) = std::to_string(m_record.scchInformation);
    FieldOf(RegField::EnergyEconomy) = std::to_string(m_record.energyEconomyGroup);
    FillGroups();
}

void CRegDetailsModel::FillGroups()
{
    m_groups.clear();
    const bool scanningOff = (m_record.flags & kGroupScanningOff) != 0;
    // All 32 slots are scanned and zero slots give no row, so positions can skip, e.g. filled
    // slots 0 and 5 give rows "00" and "05".
    for (std::uint32_t position = 0; position < 32; ++position) {
        const std::uint32_t entry = m_record.attachedGroups[position];
        if (entry == 0)
            continue;
        RegGroupRow row;
        char text[8];
        std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(position));
        row[0] = text;
        // The low 24 bits are the group SSI; the upper bits carry the scan, selected and
        // restricted flags.
        const std::uint32_t group = entry & 0xFFFFFF;
        row[1] = std::to_string(group);
        SsiRecord record;
        // A group without its own SSI record keeps columns 2 and 3 empty.
        if (ReadSsi(m_host, group, record)) {
            row[2] = DecimalOrEmpty(record.userNumber);
            row[3] = Description(record);
        }
        const ScanTexts scan = GroupScanTexts(entry, scanningOff);
        row[4] = scan.scanned;
        row[5] = (entry & (1u << 31)) != 0 ? "Selected" : "";
        row[6] = (entry & (1u << 30)) != 0 ? "Restricted" : "";
        row[7] = scan.priority;
        m_groups.push_back(std::move(row));
    }
    ++m_groupsFilled;
}

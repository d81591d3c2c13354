// What the registration details dialog shows, without the window: the
// registration of one SSI as the register holds it, read-only, with the
// table of the groups the radio reported. The dialog follows the register:
// each registration update of its SSI shows the new state.
//
//   CRegDetailsModel model(host);
//   model.Open(1234);                  // on the dialog's start
//   model.Field(RegField::Status);     // "Registered"
//   model.Groups();                    // the rows of the group grid
//   model.OnRegistrationChanged(1234); // true when something new shows
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/host/GuiHostApi.h"
#include "korvalden/KorvaldenApi.h"

// The eleven fields, ids 1081 and 1083 to 1092.
enum class RegField : std::uint8_t {
    Ssi,
    UserNumber,
    Description,
    Status,
    Node,
    Time,
    GroupScanning,
    Encryption,
    MsClass,
    Scch,
    EnergyEconomy,
};
inline constexpr std::size_t kRegFieldCount = 11;

inline constexpr std::size_t kRegGroupColumns = 8;
using RegGroupRow = std::array<std::string, kRegGroupColumns>;

// The header of the group grid: each column's text and its tip.
struct RegGroupColumn {
    const char* header;
    const char* tip;
    int width; // pixels; the last column takes the rest
};
extern const std::array<RegGroupColumn, kRegGroupColumns> kRegGroupColumnTable;

// "No Registration Info!" for 0 and any unknown state.
const char* RegistrationStatusText(std::uint8_t state);
// "YYYY-MM-DD hh:mm:ss", empty for 0 and for fields that form no date and
// time (month outside 1 to 12, day 0 or past the month's end, hour 24 or
// more, minute or second 60 or more).
std::string RegistrationTimeText(std::uint32_t packed);
// Columns 4 and 7 of a group entry: the scanned text and the scan priority.
struct ScanTexts {
    std::string scanned;
    std::string priority;
};
ScanTexts GroupScanTexts(std::uint32_t entry, bool scanningOff);

class CRegDetailsModel {
public:
    explicit CRegDetailsModel(const GuiHostApi& host);

    // The dialog's start: a cleared record with the SSI, its registration
    // read (a failure keeps the cleared record), and everything shown.
    void Open(std::uint32_t ssi);
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    // A registration update: the shown SSI's registration is read again; a
    // failed read keeps what is shown. True when the fields were shown anew.
    bool OnRegistrationChanged(std::uint32_t ssi);

    const std::string& Field(RegField field) const { return m_fields[static_cast<std::size_t>(field)]; }
    const std::vector<RegGroupRow>& Groups() const { return m_groups; }
    // Counts the fillings of the group grid, so the window refills it only
    // when it changed.
    std::uint32_t GroupsFilled() const { return m_groupsFilled; }
    const RegistrationRecord& Record() const { return m_record; }

private:
    void ShowRegistration();
    void FillGroups();
    std::string& FieldOf(RegField field) { return m_fields[static_cast<std::size_t>(field)]; }

    const GuiHostApi& m_host;
    bool m_open = false;
    RegistrationRecord m_record {};
    std::array<std::string, kRegFieldCount> m_fields {};
    std::vector<RegGroupRow> m_groups;
    std::uint32_t m_groupsFilled = 0;
};

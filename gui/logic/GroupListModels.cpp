/*
 * Lets the user edit lists of group numbers stored inside a register record, writing each change
 * straight into that record. CGroupListModel keeps the window rows and the typed user number, and
 * its subclasses supply the entries: CGroupRestrictionModel uses a profile's groupPermissions, and
 * CGroupIncludesModel uses an SSI's groupIncludes. Window row n shows entry n - 1, and FillRow
 * rebuilds that row from the entry. CGroupRestrictionModel::Ok folds the PTT and SDS checkboxes
 * back into the permission bits.
 */
#include "gui/logic/GroupListModels.h"

#include "gui/logic/FieldLook.h"
#include "gui/logic/GridCells.h"
#include "register/RegisterRecords.h"

namespace {

constexpr std::int32_t kLowestUserNumber = 1;
constexpr std::int32_t kHighestUserNumber = 9999999;
// The restriction scope sits in bits 4 and 5 of the profile flags: flags 0x25 gives (0x25 & 0x30)
// >> 4 = 2.
constexpr std::uint32_t kScopeShift = 4;
constexpr std::uint32_t kScopeMask = 3u << kScopeShift;
// Bit 0 of the SSI flags.
constexpr std::uint16_t kIncludesActive = 1u;

std::string Decimal(std::uint32_t value)
{
    return std::to_string(value);
}

std::string DescriptionOf(const SsiRecord& ssi)
{
    return std::string(RecordText(ssi.description).View());
}

} // namespace

// Kinds 1 to 7 have texts; 0 and anything above 7 give "Unknown".
const char* SsiKindText(std::uint8_t kind)
{
    static constexpr const char* kTexts[]
        = { "Mobile", "Group", "Voice GW", "Packet Data GW", "Application", "Dial-In", "Emergency" };
    return kind >= 1 && kind <= 7 ? kTexts[kind - 1] : "Unknown";
}

// Index 0 holds "Unknown", so the list can be indexed directly by kind 0 to 7.
std::vector<const char*> SsiKindTexts()
{
    std::vector<const char*> texts;
    for (std::uint8_t kind = 0; kind <= 7; ++kind)
        texts.push_back(SsiKindText(kind));
    return texts;
}

void CGroupListModel::SetUserNumberText(std::string_view text)
{
    m_userNumberText = std::string(text.substr(0, kGroupUserNumberLength));
}

// Rows outside 1 to kGroupListRows are ignored. Selecting a non-empty row copies its number into
// the text, so that Del removes it.
void CGroupListModel::SelectRow(int windowRow)
{
    if (windowRow < 1 || windowRow > kGroupListRows)
        return;
    m_selectedRow = windowRow;
    if (!Row(windowRow).number.empty())
        m_userNumberText = Row(windowRow).number;
}

void CGroupListModel::FillRows()
{
    for (int row = 1; row <= kGroupListRows; ++row)
        FillRow(row);
}

// Clears the row and sets its zero-based position. Returns -1 for an empty entry, 0 for a number
// the register does not know, and otherwise the SSI's kind; a non-group kind shows the
// invalid-type text but still returns its kind.
int CGroupListModel::FillEntryRow(int windowRow, std::uint32_t number)
{
    GroupListRow& row = RowOf(windowRow);
    row = GroupListRow {};
    row.position = Decimal(static_cast<std::uint32_t>(windowRow - 1));
    if (number == 0)
        return -1;
    row.number = Decimal(number);
    SsiRecord ssi {};
    if (!m_records.GetSsiByUserNo(number, ssi)) {
        row.description = kNotSetupText;
        return 0;
    }
    row.description = ssi.kind == SSI_KIND_GROUP ? DescriptionOf(ssi) : kInvalidTypeText;
    return ssi.kind;
}

// A read-only list or an out-of-range number stores nothing. A number already listed is selected,
// not stored twice. A new number takes the first empty entry. When the list is full, nothing is
// stored or selected.
GroupAddResult CGroupListModel::Add()
{
    GroupAddResult result;
    if (!m_editable)
        return result;
    const std::int32_t value = LeadingInt(m_userNumberText);
    if (value < kLowestUserNumber || value > kHighestUserNumber) {
        result.message = kUserNumberRangeText;
        return result;
    }
    const auto number = static_cast<std::uint32_t>(value);
    int found = -1;
    int empty = -1;
    for (int index = 0; index < kGroupListRows; ++index) {
        const std::uint32_t entry = EntryNumber(index);
        // If a number appears twice, the last matching entry is the one selected.
        if (entry == number)
            found = index;
        else if (entry == 0 && empty < 0)
            empty = index;
    }
    if (found < 0 && empty >= 0) {
        StoreNew(empty, number);
        FillRow(empty + 1);
        found = empty;
    }
    if (found >= 0) {
        m_selectedRow = found + 1;
        result.selectedRow = m_selectedRow;
    }
    return result;
}

bool CGroupListModel::Del()
{
    if (!m_editable)
        return false;
    // Rows count up to kGroupListRows + 1 so that every data row is searched. The match is exact
    // text, so "012" does not find row "12".
    const int row = FindRowByText(
        kGroupListRows + 1, [this](int windowRow) { return Row(windowRow).number; }, m_userNumberText);
    if (row < 0)
        return false;
    // Clears the entry and the row's cells, but the row keeps its position text.
    ClearEntry(row - 1);
    GroupListRow& cells = RowOf(row);
    cells.number.clear();
    cells.type.clear();
    cells.description.clear();
    cells.ptt = false;
    cells.sds = false;
    return true;
}

// A scope of 3, the bits' fourth value, gives an empty text.
const char* GroupRestrictionScopeText(std::uint32_t scope)
{
    switch (scope) {
    case 0:
        return "None";
    case 1:
        return "Dial-in subscribers";
    case 2:
        return "All subscribers";
    default:
        return "";
    }
}

std::uint32_t GroupRestrictionScopeOf(const ProfileRecord& profile)
{
    return (profile.flags & kScopeMask) >> kScopeShift;
}

CGroupRestrictionModel::CGroupRestrictionModel(ProfileRecord& profile, bool editable, const IRegisterRecords& records)
    : CGroupListModel(editable, records)
    , m_profile(profile)
{
    FillRows();
}

int CGroupRestrictionModel::ScopeIndex() const
{
    const std::uint32_t scope = GroupRestrictionScopeOf(m_profile);
    // A scope of 3 has no index and gives -1.
    return scope <= 2 ? static_cast<int>(scope) : -1;
}

void CGroupRestrictionModel::SelectScope(int index)
{
    if (!m_editable)
        return;
    // Any index other than 1 or 2 selects None. Only bits 4 and 5 of the flags change.
    const std::uint32_t scope = index == 1 || index == 2 ? static_cast<std::uint32_t>(index) : 0;
    m_profile.flags = (m_profile.flags & ~kScopeMask) | (scope << kScopeShift);
}

// Checkboxes on empty rows are not stored.
void CGroupRestrictionModel::SetPtt(int windowRow, bool checked)
{
    if (m_editable && !Row(windowRow).number.empty())
        RowOf(windowRow).ptt = checked;
}

void CGroupRestrictionModel::SetSds(int windowRow, bool checked)
{
    if (m_editable && !Row(windowRow).number.empty())
        RowOf(windowRow).sds = checked;
}

// Rewrites both flags on every non-empty entry from its row's checkboxes and leaves the number
// bits alone; a read-only list returns false and changes nothing.
bool CGroupRestrictionModel::Ok()
{
    if (!m_editable)
        return false;
    for (int index = 0; index < kGroupListRows; ++index) {
        std::uint32_t& entry = m_profile.groupPermissions[index];
        if ((entry & kGroupPermissionNumberMask) == 0)
            continue;
        const GroupListRow& row = Row(index + 1);
        // A checked box means allowed, so only unchecked boxes set the "no" flags.
        entry &= ~(kGroupPermissionNoPtt | kGroupPermissionNoSds);
        if (!row.ptt)
            entry |= kGroupPermissionNoPtt;
        if (!row.sds)
            entry |= kGroupPermissionNoSds;
    }
    return true;
}

std::uint32_t CGroupRestrictionModel::EntryNumber(int index) const
{
    return m_profile.groupPermissions[index] & kGroupPermissionNumberMask;
}

void CGroupRestrictionModel::StoreNew(int index, std::uint32_t number)
{
    m_profile.groupPermissions[index] = number;
}

void CGroupRestrictionModel::ClearEntry(int index)
{
    m_profile.groupPermissions[index] = 0;
}

void CGroupRestrictionModel::FillRow(int windowRow)
{
    // A flag bit that is clear shows as a checked box.
    const std::uint32_t entry = m_profile.groupPermissions[windowRow - 1];
    if (FillEntryRow(windowRow, entry & kGroupPermissionNumberMask) < 0)
        return;
    GroupListRow& row = RowOf(windowRow);
    row.ptt = (entry & kGroupPermissionNoPtt) == 0;
    row.sds = (entry & kGroupPermissionNoSds) == 0;
}

CGroupIncludesModel::CGroupIncludesModel(SsiRecord& ssi, bool editable, const IRegisterRecords& records)
    : CGroupListModel(editable, records)
    , m_ssi(ssi)
{
    FillRows();
}

void CGroupIncludesModel::SetIncludesActive(bool active)
{
    if (!m_editable)
        return;
    // Sets or clears bit 0 only; the cast brings the int result of the bit operation back to the
    // 16-bit field.
    m_ssi.flags = static_cast<std::uint16_t>(active ? m_ssi.flags | kIncludesActive : m_ssi.flags & ~kIncludesActive);
}

std::uint32_t CGroupIncludesModel::EntryNumber(int index) const
{
    return m_ssi.groupIncludes[index];
}

void CGroupIncludesModel::StoreNew(int index, std::uint32_t number)
{
    m_ssi.groupIncludes[index] = number;
}

void CGroupIncludesModel::ClearEntry(int index)
{
    m_ssi.groupIncludes[index] = 0;
}

void CGroupIncludesModel::FillRow(int windowRow)
{
    // Even an unknown number shows a type: kind 0 gives "Unknown".
    const int kind = FillEntryRow(windowRow, m_ssi.groupIncludes[windowRow - 1]);
    if (kind >= 0)
        RowOf(windowRow).type = SsiKindText(static_cast<std::uint8_t>(kind));
}

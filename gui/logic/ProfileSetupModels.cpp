/*
 * Models for the associated organizations, subscriber class and short-number dialogs, each writing
 * straight into a ProfileRecord held by reference and doing nothing when built non-editable. The
 * organization model mirrors the profile's 16 slots into display rows and looks up each
 * description through IRegisterRecords; Add and Del change a slot and refresh its row. The
 * subscriber-class model maps rows to a 16-bit mask in reverse bit order. The short-number model
 * packs a prefix into the low 24 bits of shortNumberFormat and a digit count into its top 8 bits,
 * keeps both edit texts in step with the stored values, and rebuilds the pattern text after each
 * change.
 */
#include "gui/logic/ProfileSetupModels.h"

#include "gui/logic/FieldLook.h"
#include "gui/logic/GridCells.h"
#include "register/RegisterRecords.h"

namespace {

// Bit 2 of profile.flags is the associated organizations' active flag.
constexpr std::uint32_t kAssociatedOrgsActive = 1u << 2;
// Upper bound for Add, matching kAssociatedOrgRangeText.
constexpr std::int32_t kHighestOrganization = 999;
// A short-number pattern must stay shorter than this many characters.
constexpr std::size_t kPatternRoom = 8;

std::uint32_t EditValue(const std::string& text)
{
    // Zero and negative results of LeadingInt both become 0, so 0 stands for "nothing usable
    // typed".
    const std::int32_t value = LeadingInt(text);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

} // namespace

CAssociatedOrgsModel::CAssociatedOrgsModel(ProfileRecord& profile, bool editable, const IRegisterRecords& records)
    : m_profile(profile)
    , m_editable(editable)
    , m_records(records)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        // The position text is the zero-based slot, so window row 1 shows "0".
        m_rows[static_cast<std::size_t>(slot)].position = std::to_string(slot);
        FillRow(slot);
    }
}

void CAssociatedOrgsModel::FillRow(int slot)
{
    AssociatedOrgRow& row = m_rows[static_cast<std::size_t>(slot)];
    const std::uint32_t number = m_profile.associatedOrganizations[slot];
    // Slot value 0 marks an empty slot: only the organization text is cleared, and no lookup is
    // made.
    if (number == 0) {
        row.organization.clear();
        return;
    }
    row.organization = std::to_string(number);
    OrganizationRecord organization {};
    // A number the register does not know shows kOrgNotSetupText as its description.
    row.description = m_records.GetOrganization(number, organization)
        ? std::string(RecordText(organization.description).View())
        : kOrgNotSetupText;
}

bool CAssociatedOrgsModel::Active() const
{
    return (m_profile.flags & kAssociatedOrgsActive) != 0;
}

void CAssociatedOrgsModel::SetActive(bool active)
{
    if (m_editable)
        m_profile.flags = active ? m_profile.flags | kAssociatedOrgsActive : m_profile.flags & ~kAssociatedOrgsActive;
}

void CAssociatedOrgsModel::SetEditText(std::string_view text)
{
    // Truncated to three characters, enough for 999.
    m_editText = std::string(text.substr(0, kEditLength));
}

void CAssociatedOrgsModel::SelectRow(int windowRow)
{
    // Selecting an empty or out-of-range row leaves the edit text unchanged.
    if (windowRow >= 1 && windowRow <= kSlots && !Row(windowRow).organization.empty())
        m_editText = Row(windowRow).organization;
}

CAssociatedOrgsModel::AddResult CAssociatedOrgsModel::Add()
{
    AddResult result;
    if (!m_editable)
        return result;
    const std::int32_t value = LeadingInt(m_editText);
    const std::int32_t home = m_profile.homeOrganization;
    // The home check comes before the range check, so typing the home organization always gives
    // the home message.
    if (value == home) {
        result.message = kHomeOrgNotAllowedText;
        return result;
    }
    if (value < 1 || value > kHighestOrganization) {
        result.message = kAssociatedOrgRangeText;
        return result;
    }
    const auto number = static_cast<std::uint16_t>(value);
    int found = -1;
    int empty = -1;
    // One pass records the slot already holding the number and the first empty slot. A duplicate
    // only reselects its row; when the list is full and the number is new, selectedRow stays -1
    // and no message is set.
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::uint16_t entry = m_profile.associatedOrganizations[slot];
        if (entry == number)
            found = slot;
        else if (entry == 0 && empty < 0)
            empty = slot;
    }
    if (found < 0 && empty >= 0) {
        m_profile.associatedOrganizations[empty] = number;
        FillRow(empty);
        found = empty;
    }
    // selectedRow is a window row, counted from 1.
    if (found >= 0)
        result.selectedRow = found + 1;
    return result;
}

bool CAssociatedOrgsModel::Del()
{
    if (!m_editable)
        return false;
    // Looks up the window row whose organization text equals the edit text; a negative result
    // means no match, and slot row - 1 is then emptied.
    const int row = FindRowByText(
        kSlots + 1, [this](int windowRow) { return Row(windowRow).organization; }, m_editText);
    if (row < 0)
        return false;
    m_profile.associatedOrganizations[row - 1] = 0;
    AssociatedOrgRow& cells = m_rows[static_cast<std::size_t>(row - 1)];
    cells.organization.clear();
    cells.description.clear();
    return true;
}

std::string SubscriberClassText(int windowRow)
{
    std::string text = "Class " + std::to_string(windowRow);
    // Rows 1 and 2 are "Highly Preferred", rows 3 and 4 "Preferred", and later rows get no suffix.
    if (windowRow <= 2)
        text += " - Highly Preferred";
    else if (windowRow <= 4)
        text += " - Preferred";
    return text;
}

CSubscriberClassModel::CSubscriberClassModel(ProfileRecord& profile, bool editable)
    : m_profile(profile)
    , m_editable(editable)
{
}

bool CSubscriberClassModel::Checked(int windowRow) const
{
    if (windowRow < 1 || windowRow > kClasses)
        return false;
    // Row k reads bit 16 - k, so row 1 is bit 15 and row 16 is bit 0.
    return (m_profile.subscriberClassMask >> (kClasses - windowRow) & 1u) != 0;
}

void CSubscriberClassModel::SetChecked(int windowRow, bool checked)
{
    if (!m_editable || windowRow < 1 || windowRow > kClasses)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << (kClasses - windowRow));
    std::uint16_t& mask = m_profile.subscriberClassMask;
    mask = static_cast<std::uint16_t>(checked ? mask | bit : mask & ~bit);
}

void CSubscriberClassModel::SetAll()
{
    if (m_editable)
        m_profile.subscriberClassMask = 0xFFFF;
}

void CSubscriberClassModel::ClearAll()
{
    if (m_editable)
        m_profile.subscriberClassMask = 0;
}

const char* CSubscriberClassModel::ControlText() const
{
    // Any non-zero mask counts as profile controlled.
    return m_profile.subscriberClassMask != 0 ? "Profile controlled" : "Mobile controlled";
}

std::string FormatShortNumber(std::uint32_t prefix, std::uint32_t length)
{
    std::string pattern = std::to_string(prefix);
    // Example: prefix 12 and length 4 give "12xxxx"; length 0 gives "12".
    if (length >= 1)
        pattern.append(length, 'x');
    return pattern;
}

CShortNumberModel::CShortNumberModel(ProfileRecord& profile, bool editable)
    : m_profile(profile)
    , m_editable(editable)
{
    const std::uint32_t prefix = Prefix();
    // Prefix 0 shows an empty edit, and the length text is cut to one character.
    m_prefixText = prefix != 0 ? std::to_string(prefix) : std::string();
    m_lengthText = std::to_string(Length()).substr(0, kLengthLength);
    m_enabled = Length() != 0;
    const bool editableAsked = m_editable;
    // Showing runs the enable rule once, as a click would.
    m_editable = true;
    // With editable forced on, the rule runs even for a read-only dialog so that the pattern and
    // edit texts are filled in; the caller's editable setting is then restored.
    SetEnabled(m_enabled);
    m_editable = editableAsked;
}

void CShortNumberModel::StorePrefix(std::uint32_t prefix)
{
    // Keeps the length byte and replaces the low 24 bits; prefix bits above bit 23 are dropped.
    m_profile.shortNumberFormat = (m_profile.shortNumberFormat & 0xFF000000u) | (prefix & 0x00FFFFFFu);
}

void CShortNumberModel::StoreLength(std::uint32_t length)
{
    // A length above 255 keeps only its low 8 bits.
    m_profile.shortNumberFormat = (m_profile.shortNumberFormat & 0x00FFFFFFu) | ((length & 0xFFu) << 24);
}

bool CShortNumberModel::SetPrefix(std::uint32_t prefix, std::uint32_t fallback)
{
    // Example: with length 4, prefix 123 gives "123xxxx" (7 characters) and is accepted; with
    // length 5 the pattern has 8 characters, so the fallback is stored.
    const bool accepted = prefix >= 1 && FormatShortNumber(prefix, Length()).size() < kPatternRoom;
    StorePrefix(accepted ? prefix : fallback);
    return accepted;
}

bool CShortNumberModel::SetLength(std::uint32_t length, std::uint32_t fallback)
{
    const bool accepted = length >= 1 && FormatShortNumber(Prefix(), length).size() < kPatternRoom;
    StoreLength(accepted ? length : fallback);
    return accepted;
}

void CShortNumberModel::SetEnabled(bool enabled)
{
    if (!m_editable)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // A stored length of 0 means off, and both change handlers then return at once.
        StoreLength(0);
        m_pattern = "Off";
        return;
    }
    const std::uint32_t typed = EditValue(m_lengthText);
    // Without a usable typed length the defaults are prefix 1 and length 6, which gives "1xxxxxx"
    // at 7 characters.
    if (typed != 0) {
        StoreLength(typed);
    } else {
        StorePrefix(1);
        StoreLength(6);
    }
    OnEnChangePrefix();
    OnEnChangeLength();
    UpdateFormatText();
}

void CShortNumberModel::SetPrefixText(std::string_view text)
{
    if (!m_editable || !m_enabled)
        return;
    m_prefixText = std::string(text.substr(0, kPrefixLength));
    OnEnChangePrefix();
}

void CShortNumberModel::SetLengthText(std::string_view text)
{
    if (!m_editable || !m_enabled)
        return;
    m_lengthText = std::string(text.substr(0, kLengthLength));
    OnEnChangeLength();
}

void CShortNumberModel::OnEnChangePrefix()
{
    if (Length() == 0)
        return;
    // The stored prefix is first checked against the current length, with 1 as the fallback, and
    // then the typed value is tried against it. Example: length 6, stored prefix 5 and typed "12"
    // give "12xxxxxx" at 8 characters, which is refused, so the prefix stays 5 and the edit is
    // rewritten to "5".
    SetPrefix(Prefix(), 1);
    SetPrefix(EditValue(m_prefixText), Prefix());
    const std::string shown = std::to_string(Prefix());
    if (shown != m_prefixText)
        m_prefixText = shown;
    UpdateFormatText();
}

void CShortNumberModel::OnEnChangeLength()
{
    if (Length() == 0)
        return;
    // The same two passes for the length, with 6 as the first fallback. Example: prefix 123 and
    // typed "6" give 9 characters, so the current length is kept.
    SetLength(Length(), 6);
    SetLength(EditValue(m_lengthText), Length());
    const std::string shown = std::to_string(Length());
    if (shown != m_lengthText)
        m_lengthText = shown;
    UpdateFormatText();
}

void CShortNumberModel::UpdateFormatText()
{
    m_pattern = FormatShortNumber(Prefix(), Length());
}

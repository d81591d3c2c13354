/*
 * Binds an application SSI's PIN, TSI, call transfer and register-change flag to the page
 * controls. The dial-in page reuses this class with m_withTsi false, which skips the TSI and
 * register-change controls in every step. FillControls maps the stored PIN to one of three radio
 * choices and StoreControls maps the choice back. Validate checks the code only when the code
 * choice is set, and clicking a PIN choice enables the code field and has the dialog check
 * everything again.
 */
#include "gui/logic/SsiPageApplication.h"

#include "gui/logic/SsiControlIds.h"

using namespace ssi_ids;

namespace {

// The PIN 0 means barred and all ones means disabled; any other value is a code.
constexpr std::uint32_t kPinBarredValue = 0;
constexpr std::uint32_t kPinDisabledValue = 0xFFFFFFFFu;
// Bit 1 of the record's flags is set when register changes are allowed.
constexpr std::uint16_t kRegisterChangesBit = 1u << 1;

} // namespace

CSsiApplicationPage::CSsiApplicationPage(const GuiHostApi& host, std::uint32_t accessLevel)
    : CSsiApplicationPage(host, accessLevel, true)
{
}

CSsiApplicationPage::CSsiApplicationPage(const GuiHostApi& host, std::uint32_t accessLevel, bool withTsi)
    : CSsiPageModel(host, accessLevel, kPageFlagUserNumberInUse)
    , m_withTsi(withTsi)
{
    // The radio order is fixed: index 0 is barred, 1 is disabled and 2 is a code, as
    // PinCodeChosen, FillControls and StoreControls expect.
    AddRadioGroup({ kPinBarred, kPinDisabled, kPinCodeChoice });
    AddEdit(kPinCode, 9, true);
    Mutable(kPinCode).password = true;
    if (m_withTsi)
        AddTsiControls();
    AddCallTransferControls();
    if (m_withTsi) {
        AddRadioGroup({ kRegisterChangesAllowed, kRegisterChangesNotAllowed });
        // Defaults to not allowed until FillControls reads the record.
        SetRadioIndex({ kRegisterChangesAllowed, kRegisterChangesNotAllowed }, 1);
    }
    NotifyOnChange({ kTransferNumber, kTransferTime, kPinCode, kDescription });
}

bool CSsiApplicationPage::PinCodeChosen() const
{
    return RadioIndex({ kPinBarred, kPinDisabled, kPinCodeChoice }) == 2;
}

void CSsiApplicationPage::FillControls()
{
    m_flags = 0;
    FillCommon();
    const std::uint32_t pin = m_record->pin;
    // Example: a PIN of 0 selects barred, 0xFFFFFFFF selects disabled, and 1234 selects a code
    // with the text "1234".
    const int choice = pin == kPinBarredValue ? 0 : pin == kPinDisabledValue ? 1 : 2;
    SetRadioIndex({ kPinBarred, kPinDisabled, kPinCodeChoice }, choice);
    SetLimit(kPinCode, 9);
    Mutable(kPinCode).text = choice == 2 ? std::to_string(pin) : std::string();
    SetEnabled(kPinCode, choice == 2);
    // The radio choice and the code field have changed, so the dialog checks everything again.
    NotifyOwnerChanged();
    if (m_withTsi)
        FillTsi();
    FillCallTransfer();
    if (m_withTsi)
        SetRadioIndex(
            { kRegisterChangesAllowed, kRegisterChangesNotAllowed }, (m_record->flags & kRegisterChangesBit) ? 0 : 1);
    ApplyAccessLevel();
    SetEditable();
}

void CSsiApplicationPage::StoreControls()
{
    StoreCommon();
    switch (RadioIndex({ kPinBarred, kPinDisabled, kPinCodeChoice })) {
    case 0:
        m_record->pin = kPinBarredValue;
        break;
    case 1:
        m_record->pin = kPinDisabledValue;
        break;
    // Stores happen only after Validate passes, which keeps a chosen code within 1 to 999999999.
    default:
        // An empty code leaves the stored PIN.
        if (!IsEmpty(kPinCode))
            m_record->pin = Number(kPinCode);
        break;
    }
    if (m_withTsi)
        StoreTsi();
    StoreCallTransfer();
    if (m_withTsi) {
        // Sets or clears only bit 1 and keeps the record's other flags.
        if (RadioIndex({ kRegisterChangesAllowed, kRegisterChangesNotAllowed }) == 0)
            m_record->flags |= kRegisterChangesBit;
        else
            m_record->flags &= static_cast<std::uint16_t>(~kRegisterChangesBit);
    }
}

bool CSsiApplicationPage::Validate(std::string& message)
{
    // An inactive page passes, so only the shown page can block OK.
    if (!m_active)
        return true;
    bool ok = true;
    ValidateCommon(ok, message);
    if (PinCodeChosen()) {
        if (!CheckRange(kPinCode, 1, 999999999))
            Fail(ok, message, "PIN Code must be between 1 and 999999999");
    } else {
        // With no code chosen, any earlier invalid mark on the code field is cleared.
        SetValid(kPinCode, true);
    }
    if (m_withTsi)
        ValidateTsi(ok, message);
    ValidateTransferNumber(ok, message);
    ValidateTransferTime(ok, message);
    ValidateText(kDescription, "Description", ok, message);
    return ok;
}

void CSsiApplicationPage::SetPageEditable(bool editable)
{
    SetCommonEditable(editable);
    for (int id : { kPinBarred, kPinDisabled, kPinCodeChoice })
        SetEnabled(id, editable);
    SetFieldEditable(kPinCode, editable);
    // The code field is open only for a code.
    SetEnabled(kPinCode, editable && PinCodeChosen());
    if (m_withTsi) {
        SetTsiEditable(editable);
        SetEnabled(kRegisterChangesAllowed, editable);
        SetEnabled(kRegisterChangesNotAllowed, editable);
    }
    SetCallTransferEditable(editable);
}

void CSsiApplicationPage::SetEditable()
{
    SetPageEditable(m_editMode);
    MarkCopiedUserNumber();
}

void CSsiApplicationPage::ApplyAccessLevel()
{
    // Below level 1 the whole page is locked; at level 1 the edit-mode state set by SetEditable
    // stays.
    if (m_accessLevel != 1)
        SetPageEditable(false);
}

void CSsiApplicationPage::OnClickRouted(int id)
{
    // Only the three PIN choices change the code field.
    if (id != kPinBarred && id != kPinDisabled && id != kPinCodeChoice)
        return;
    SetEnabled(kPinCode, PinCodeChosen());
    NotifyOwnerChanged();
}

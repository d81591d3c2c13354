/*
 * Edits a group SSI record on top of the shared page model. FillControls copies the record into
 * the controls, StoreControls writes them back, and Validate checks them only once the page has
 * been activated. The encryption-disable check box maps to a bit of the record's security flags,
 * and the encryption state text is worked out from that box and the profile's security mode. Group
 * includes are edited through the injected editor on a copy, which is written back only when the
 * editor returns true. The base class gets kPageFlagIpInUse as the bit that marks a taken user
 * number.
 */
#include "gui/logic/SsiPageGroup.h"

#include "gui/logic/SsiControlIds.h"

using namespace ssi_ids;

namespace {

constexpr std::uint8_t kEncryptionDisabledBit = 1u << 6;
constexpr std::uint16_t kGroupIncludesActiveBit = 1u << 0;

} // namespace

CSsiGroupPage::CSsiGroupPage(const GuiHostApi& host, std::uint32_t accessLevel)
    : CSsiPageModel(host, accessLevel, kPageFlagIpInUse)
{
    AddTsiControls();
    AddEdit(kGroupText, 15);
    AddEdit(kGroupIncludesText, 0, false, true);
    AddControl(kGroupIncludesSetup, SsiControlKind::Button);
    AddControl(kEncryptionDisable, SsiControlKind::Check);
    AddEdit(kEncryptionState, 0, false, true);
    NotifyOnChange({ kDescription, kGroupText });
}

void CSsiGroupPage::FillControls()
{
    // Clearing the flags first lets the lookups that FillCommon's SetEditText calls trigger set
    // the profile and in-use bits afresh for this record.
    m_flags = 0;
    FillCommon();
    Mutable(kEncryptionDisable).checked = (m_record->securityFlags & kEncryptionDisabledBit) != 0;
    // FillCommon already refreshed the texts through OnProfileChanged, but that ran before the
    // check box held the record's value, so the refresh runs again here.
    RefreshSecurityTexts();
    FillTsi();
    // A record may hold 16 characters; typing takes 15.
    SetLimit(kGroupText, 15);
    SetEditText(kGroupText, RecordText(m_record->groupText));
    ShowGroupIncludes();
    ApplyAccessLevel();
    SetEditable();
}

void CSsiGroupPage::ShowGroupIncludes()
{
    Mutable(kGroupIncludesText).text = (m_record->flags & kGroupIncludesActiveBit) != 0 ? "Yes" : "No";
}

void CSsiGroupPage::StoreControls()
{
    StoreCommon();
    if (Control(kEncryptionDisable).checked)
        m_record->securityFlags |= kEncryptionDisabledBit;
    else
        m_record->securityFlags &= static_cast<std::uint8_t>(~kEncryptionDisabledBit);
    StoreTsi();
    SetRecordText(m_record->groupText, Control(kGroupText).text);
}

bool CSsiGroupPage::Validate(std::string& message)
{
    // Before Activate the controls hold no record data, so an inactive page passes.
    if (!m_active)
        return true;
    bool ok = true;
    ValidateCommon(ok, message);
    ValidateTsi(ok, message);
    ValidateText(kDescription, "Description", ok, message);
    ValidateText(kGroupText, "Group text", ok, message);
    return ok;
}

void CSsiGroupPage::SetPageEditable(bool editable)
{
    SetCommonEditable(editable);
    SetTsiEditable(editable);
    SetFieldEditable(kGroupText, editable);
    SetEnabled(kEncryptionDisable, editable);
}

void CSsiGroupPage::SetEditable()
{
    SetReadOnly(kEncryptionState, true);
    SetReadOnly(kGroupIncludesText, true);
    SetPageEditable(m_editMode);
    // Also read-only, the group includes can be looked at.
    SetEnabled(kGroupIncludesSetup, true);
    MarkCopiedUserNumber();
}

void CSsiGroupPage::ApplyAccessLevel()
{
    // Any access level other than 1 turns every editable field of the page off.
    if (m_accessLevel != 1)
        SetPageEditable(false);
}

void CSsiGroupPage::OnClickRouted(int id)
{
    if (id == kEncryptionDisable)
        RefreshSecurityTexts();
}

void CSsiGroupPage::RefreshSecurityTexts()
{
    std::string text;
    // Without a profile the state field is left empty.
    if ((m_flags & kPageFlagNoProfile) == 0) {
        switch (m_profile.securityMode) {
        case 0:
        case 1:
        case 2:
            text = "Off";
            break;
        case 3:
            // Unlike a mobile's, a group's state needs no security set.
            text = Control(kEncryptionDisable).checked ? "Off" : "On";
            break;
        case 4:
            text = "On";
            break;
        default:
            text = "Unknown";
            break;
        }
    }
    Mutable(kEncryptionState).text = text;
}

std::string CSsiGroupPage::OnButtonClicked(int id)
{
    if (id != kGroupIncludesSetup || m_record == nullptr)
        return {};
    // The editor works on a copy, so cancelling the dialog leaves the record untouched; the empty
    // string returned means there is no error to report.
    SsiRecord copy = *m_record;
    if (m_editor && m_editor(copy, m_editMode))
        *m_record = copy;
    ShowGroupIncludes();
    return {};
}

/*
 * Binds an emergency SSI's common fields and its transfer number to the page. The number is shown
 * through FormatDialString and stored back as packed dial digits. Validate checks the fields only
 * while this page is the active one.
 */
#include "gui/logic/SsiPageEmergency.h"

#include "gui/logic/CommandBuilders.h"
#include "gui/logic/SsiControlIds.h"
#include "textlib/Addresses.h"

using namespace ssi_ids;

CSsiEmergencyPage::CSsiEmergencyPage(const GuiHostApi& host, std::uint32_t accessLevel)
    : CSsiPageModel(host, accessLevel, kPageFlagIpInUse)
{
    AddEdit(kTransferNumber, 30);
    NotifyOnChange({ kTransferNumber, kDescription });
}

void CSsiEmergencyPage::FillControls()
{
    m_flags = 0;
    FillCommon();
    // The limit of 30 matches the field created in the constructor.
    SetLimit(kTransferNumber, 30);
    SetEditText(kTransferNumber, std::string(FormatDialString(m_record->callTransferNumber).View()));
    ApplyAccessLevel();
    SetEditable();
}

void CSsiEmergencyPage::StoreControls()
{
    StoreCommon();
    PackedDialDigits digits {};
    // Text that StringToDialDigits rejects leaves the stored transfer number unchanged.
    if (StringToDialDigits(Control(kTransferNumber).text, &digits))
        m_record->callTransferNumber = digits;
}

bool CSsiEmergencyPage::Validate(std::string& message)
{
    if (!m_active)
        return true;
    bool ok = true;
    ValidateCommon(ok, message);
    ValidateTransferNumber(ok, message);
    ValidateText(kDescription, "Description", ok, message);
    return ok;
}

void CSsiEmergencyPage::SetPageEditable(bool editable)
{
    SetCommonEditable(editable);
    SetFieldEditable(kTransferNumber, editable);
}

void CSsiEmergencyPage::SetEditable()
{
    SetPageEditable(m_editMode);
    MarkCopiedUserNumber();
}

void CSsiEmergencyPage::ApplyAccessLevel()
{
    // Below level 1 the page is locked whatever the edit mode.
    if (m_accessLevel != 1)
        SetPageEditable(false);
}

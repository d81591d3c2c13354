/*
 * Runs the SSI details dialog without a window. Open reads the record into m_edited and keeps a
 * copy in m_old, and each of the five pages holds a pointer to m_edited. ShowRecord then picks the
 * page for the record's kind and sets up the SSI field, the access level and the mode. Every edit
 * ends in ValidateAll, which checks the selected page and, in add/copy mode, the typed SSI, and
 * enables OK only at access level 1 in edit mode. OK and Apply store the selected page into
 * m_edited and pass both records to the progress dialog, while register notices for the shown SSI
 * only mark Refresh.
 */
#include "gui/logic/SsiDetailsModel.h"

#include <cstdio>

#include "gui/logic/SsiControlIds.h"

// Linear search of the five kinds; a kind not in kSsiPageKinds gives 0, the mobile page.
int SsiPageOfKind(std::uint8_t kind)
{
    for (std::size_t i = 0; i < kSsiPageCount; ++i)
        if (kSsiPageKinds[i] == kind)
            return static_cast<int>(i);
    return 0;
}

CSsiDetailsModel::CSsiDetailsModel(const GuiHostApi& host, std::uint32_t accessLevel, ISsiProgress& progress)
    : m_host(host)
    , m_accessLevel(accessLevel)
    , m_progress(progress)
{
    auto mobile = std::make_unique<CSsiMobilePage>(host, accessLevel);
    auto group = std::make_unique<CSsiGroupPage>(host, accessLevel);
    m_mobile = mobile.get();
    m_group = group.get();
    // The array order must match kSsiKindNames and kSsiPageKinds, because one index serves all
    // three. The unique_ptrs own the pages, and m_mobile and m_group point into them.
    m_pages[0] = std::move(mobile);
    m_pages[1] = std::move(group);
    m_pages[2] = std::make_unique<CSsiApplicationPage>(host, accessLevel);
    m_pages[3] = std::make_unique<CSsiDialInPage>(host, accessLevel);
    m_pages[4] = std::make_unique<CSsiEmergencyPage>(host, accessLevel);
    // A page's changed field has the dialog check everything again.
    for (auto& page : m_pages)
        page->SetOwnerChanged([this] { ValidateAll(); });
    m_kindText.id = ssi_ids::kKindText;
    m_kindText.look.SetReadOnly(true);
    m_kindText.shown = false;
    m_ssiField.id = ssi_ids::kSsi;
    // Eight digits at most, so a typed SSI cannot reach the UINT32_MAX clamp in SsiNumber.
    m_ssiField.maxLength = 8;
    m_ssiField.digitsOnly = true;
}

void CSsiDetailsModel::SetEditMode(bool editMode)
{
    m_editMode = editMode;
    for (auto& page : m_pages)
        page->SetEditMode(editMode);
}

void CSsiDetailsModel::Open(std::uint32_t ssi, SsiPageMode mode, std::uint32_t ownSsi)
{
    m_mode = mode;
    m_addFlags = 0;
    m_ownSsi = ownSsi;
    // A nonzero result means the read failed; the record is then rebuilt from zero, so nothing
    // from the last opening remains.
    if (m_host.GetSsiRecord(ssi, &m_edited) != 0) {
        // Nothing of an earlier opening, nor undefined bytes: only the SSI.
        m_edited = SsiRecord {};
        m_edited.kind = SSI_KIND_MOBILE;
        m_edited.ssi = ssi;
        SetRecordText(m_edited.groupText, "");
        SetRecordText(m_edited.description, "");
    }
    m_open = true;
    // m_old is the baseline that the progress dialog compares against, taken after the fallback so
    // a missing SSI is compared with its cleared record.
    m_old = m_edited;
    m_current = 0;
    for (auto& page : m_pages) {
        // Each page gets &m_edited, so its StoreControls writes straight into the record that Send
        // hands on.
        page->CreatePage(ownSsi, &m_edited, mode);
        page->SetEditMode(m_editMode);
    }
    m_refreshText = kRefreshText;
    m_refreshBold = false;
    ShowRecord();
    for (auto& page : m_pages)
        page->FillControls();
}

void CSsiDetailsModel::CreatePages()
{
    // Used by Refresh: the freshly read record becomes the baseline for m_old and for every page's
    // own old copy.
    m_old = m_edited;
    for (auto& page : m_pages)
        page->RenewOldRecord();
}

void CSsiDetailsModel::ShowRecord()
{
    m_addFlags = 0;
    m_kindSelection = SsiPageOfKind(m_edited.kind);
    m_kindText.text = kSsiKindNames[m_kindSelection];
    m_kindText.look.SetReadOnly(true);
    m_kindText.shown = false;
    SelectKind(m_kindSelection);
    m_ssiField.maxLength = 8;
    SetSsiText(std::to_string(m_edited.ssi));
    ApplyAccessLevel();
    UpdateMode();
    ValidateAll();
}

void CSsiDetailsModel::SelectKind(int index)
{
    // The old page is deactivated before the range check. An index such as -1 therefore leaves no
    // page active and hides the frame, while m_current keeps the last valid page.
    m_pages[static_cast<std::size_t>(m_current)]->Deactivate();
    m_kindSelection = index;
    if (index >= 0 && static_cast<std::size_t>(index) < kSsiPageCount) {
        m_pages[static_cast<std::size_t>(index)]->Activate();
        m_current = index;
        m_pageFrameShown = true;
    } else {
        m_pageFrameShown = false;
    }
}

void CSsiDetailsModel::OnSsiTextChanged(std::string_view text)
{
    // Outside add/copy and in view mode the field is read-only, so typing never changes the SSI.
    if (m_ssiField.look.IsReadOnly())
        return;
    SetSsiText(std::string(text));
}

void CSsiDetailsModel::SetSsiText(std::string text)
{
    m_ssiField.text = std::move(text);
    // Only in add/copy: bit 0 of m_addFlags records whether the typed number already names a
    // register SSI.
    if (m_mode == SsiPageMode::AddCopy) {
        SsiRecord existing {};
        if (m_host.GetSsiRecord(SsiNumber(), &existing) == 0)
            m_addFlags |= 1u;
        else
            m_addFlags &= ~1u;
    }
    ValidateAll();
}

std::uint32_t CSsiDetailsModel::SsiNumber() const
{
    const std::int64_t value = LeadingLong(m_ssiField.text);
    // Negative values become 0 and values above UINT32_MAX are clamped to it.
    return value < 0 ? 0 : static_cast<std::uint32_t>(value > UINT32_MAX ? UINT32_MAX : value);
}

bool CSsiDetailsModel::ValidateAll()
{
    std::string message;
    bool pageOk = true;
    // With no valid selection the page check is skipped and pageOk stays true.
    if (m_kindSelection >= 0 && static_cast<std::size_t>(m_kindSelection) < kSsiPageCount)
        pageOk = m_pages[static_cast<std::size_t>(m_kindSelection)]->Validate(message);
    // ValidateSsi runs second, so its message overwrites the page's.
    const bool ssiOk = ValidateSsi(message);
    const bool ok = pageOk && ssiOk;
    m_message = message;
    m_okEnabled = ok && m_editMode && m_accessLevel == 1;
    return ok;
}

bool CSsiDetailsModel::ValidateSsi(std::string& message)
{
    SsiRecord own {};
    ProfileRecord profile {};
    OrganizationRecord organization {};
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // The add range comes from the operator's own SSI, through its profile's home organization. If
    // any read fails, low and high stay 0, which refuses every add.
    if (m_host.GetSsiRecord(m_ownSsi, &own) == 0 && m_host.GetProfileRecord(own.profile, &profile) == 0
        && m_host.GetOrganizationRecord(profile.homeOrganization, &organization) == 0) {
        low = organization.ssiLow;
        high = organization.ssiHigh;
    }
    if (m_mode != SsiPageMode::AddCopy)
        return true;
    // A message here replaces the page's.
    if (SsiExists()) {
        m_ssiField.look.SetValid(false);
        message = "SSI already in use";
        return false;
    }
    if (high == 0) {
        m_ssiField.look.SetValid(false);
        message = "You are not allowed to add SSIs in this organization";
        return false;
    }
    const std::uint32_t ssi = SsiNumber();
    // Example: with the range 1000 to 1999, the text "2500" fails with "SSI must be between 1000
    // and 1999"; an empty field also fails.
    if (m_ssiField.text.empty() || ssi < low || ssi > high) {
        m_ssiField.look.SetValid(false);
        char text[80];
        std::snprintf(text, sizeof(text), "SSI must be between %u and %u", low, high);
        message = text;
        return false;
    }
    m_ssiField.look.SetValid(true);
    return true;
}

void CSsiDetailsModel::ApplyAccessLevel()
{
    // Only level 1 may edit; other levels lock the SSI field and show the kind as text in place of
    // the list.
    if (m_accessLevel == 1)
        return;
    m_okEnabled = false;
    m_ssiField.look.SetEditable(false);
    m_kindListEnabled = false;
    m_kindListShown = false;
    m_kindText.shown = true;
}

void CSsiDetailsModel::UpdateMode()
{
    for (auto& page : m_pages)
        page->SetEditable();
    m_kindText.look.SetReadOnly(true);
    if (!m_editMode) {
        m_okEnabled = false;
        m_ssiField.look.SetReadOnly(true);
        m_kindListEnabled = false;
        m_kindListShown = false;
        m_kindText.shown = true;
        m_title = "Subscriber Details";
        return;
    }
    // Only add/copy lets the SSI be typed; Change keeps the shown SSI.
    m_ssiField.look.SetReadOnly(m_mode != SsiPageMode::AddCopy);
    m_kindText.shown = false;
    m_kindListEnabled = true;
    m_kindListShown = true;
    m_title = m_mode == SsiPageMode::AddCopy ? "Add/Copy Subscriber" : "Change Subscriber";
}

bool CSsiDetailsModel::StoreAndValidate()
{
    if (!ValidateAll())
        return false;
    // The SSI and kind come from the dialog's controls before the page stores its fields; with no
    // selection the kind becomes 0.
    m_edited.ssi = SsiNumber();
    const bool selected = m_kindSelection >= 0 && static_cast<std::size_t>(m_kindSelection) < kSsiPageCount;
    m_edited.kind = selected ? kSsiPageKinds[m_kindSelection] : 0;
    if (selected)
        m_pages[static_cast<std::size_t>(m_kindSelection)]->StoreControls();
    return true;
}

bool CSsiDetailsModel::Send()
{
    // m_old is not renewed here; only Open and Refresh reset it, so repeated Applies compare
    // against the record as it was read.
    return m_progress.RunModal(m_edited, m_old);
}

bool CSsiDetailsModel::Ok()
{
    // Closing after a failed send would lose the edits and report success.
    return StoreAndValidate() && Send();
}

void CSsiDetailsModel::Apply()
{
    if (StoreAndValidate())
        Send();
}

void CSsiDetailsModel::Refresh()
{
    SsiRecord fresh {};
    // The read uses the field's number, which in add/copy is the typed SSI; a failed read keeps
    // the edits.
    if (m_host.GetSsiRecord(SsiNumber(), &fresh) != 0)
        return;
    m_edited = fresh;
    CreatePages();
    m_refreshText = kRefreshText;
    m_refreshBold = false;
    ShowRecord();
}

void CSsiDetailsModel::MarkRefresh()
{
    m_refreshText = kRefreshMarkedText;
    m_refreshBold = true;
}

void CSsiDetailsModel::OnSsiChanged(std::uint32_t ssi)
{
    // Notices while closed or for other SSIs are ignored. The shown SSI only marks Refresh and
    // advances the progress dialog.
    if (!m_open || ssi != SsiNumber())
        return;
    MarkRefresh();
    m_progress.ChangeSsiStep();
}

void CSsiDetailsModel::OnSsiRemoved(std::uint32_t ssi)
{
    if (!m_open || ssi != SsiNumber())
        return;
    MarkRefresh();
    m_progress.AddSsiStep();
}

void CSsiDetailsModel::OnCurrentSsiChanged()
{
    OnSsiChanged(SsiNumber());
}

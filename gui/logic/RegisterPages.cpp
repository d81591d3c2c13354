/*
 * Holds the state of the three register pages (organizations, profiles, SSIs) and the browser that
 * feeds them from the host's download and update queues. CRegisterBrowser drains GetNextDownload
 * in LoadAll or GetUpdate in ProcessUpdates and routes each record to its page. The page rebuilds
 * a PageRow through FillRow and forwards the change to any open record dialog. After a batch every
 * page sorts, copies its selection into the search edit and recomputes its button mask, in that
 * order, since the mask depends on the selected row. The rights behind that mask come from the own
 * SSI's record, checked again whenever that SSI is downloaded or updated.
 */
#include "gui/logic/RegisterPages.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "gui/logic/CommandBuilders.h"
#include "gui/logic/FieldLook.h"
#include "textlib/WindowStrings.h"

namespace {

// Indexed by RegisterPageKind, so the order must stay organizations, profiles, SSIs.
const PageTexts kTexts[kRegisterPageCount] = {
    { "Organization", "Organization Register", "Org. no.:" },
    { "Profile", "Profile Register", "Profile:" },
    { "SSI", "SSI Register", "SSI:" },
};

// Indexed like kTexts; the numeric flag chooses the comparison in Sort, and each page's column
// count must match the cells FillRow builds (4, 4 and 8), since Sort indexes cells by column.
const std::vector<PageColumn> kColumns[kRegisterPageCount] = {
    {
        { "Org.", 40, true, "Organization Number" },
        { "Description", 120, false, "Description" },
        { "Home", 40, true, "Home Organization Profile Count" },
        { "Ass.", 40, true, "Associated Organization Profile Count" },
    },
    {
        { "Profile", 50, true, nullptr },
        { "Description", 120, false, nullptr },
        { "Org.", 40, true, nullptr },
        { "SSI Count", 55, true, nullptr },
    },
    {
        { "SSI", 60, true, nullptr },
        { "SSI Type", 60, false, nullptr },
        { "Description", 120, false, nullptr },
        { "Org", 32, true, nullptr },
        { "Profile", 50, true, nullptr },
        { "User No", 50, true, nullptr },
        { "IP Address", 90, false, nullptr },
        { "Blocked", 45, false, nullptr },
    },
};

std::string Decimal(std::uint32_t value)
{
    return std::to_string(value);
}

// A description field; a length beyond the field's room reads only the room.
std::string Description(const RegisterText24& text)
{
    return BufferToString(text.text, std::min<std::int32_t>(text.length, sizeof text.text));
}

// Output longer than 127 characters is cut short by snprintf.
std::string Format(const char* format, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Numeric columns compare the values LeadingLong reads from each text; other columns compare
// case-insensitively, so "abc" and "ABC" tie and fall to the key tiebreak in Sort.
int CompareCellTexts(const std::string& a, const std::string& b, bool numeric)
{
    if (numeric) {
        const std::int64_t x = LeadingLong(a);
        const std::int64_t y = LeadingLong(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return strcasecmp(a.c_str(), b.c_str());
}

} // namespace

const char* BrowserKindText(std::uint8_t kind)
{
    switch (kind) {
    case SSI_KIND_MOBILE:
        return "Mobile";
    case SSI_KIND_GROUP:
        return "Group";
    case SSI_KIND_APPLICATION:
        return "Application";
    case SSI_KIND_DIAL_IN:
        return "Dial-In";
    case SSI_KIND_EMERGENCY:
        return "Emergency";
    default:
        return "Unknown";
    }
}

// ---- One page ---------------------------------------------------------------

CRegisterPage::CRegisterPage(RegisterPageKind kind, CRegisterBrowser& browser)
    : m_kind(kind)
    , m_browser(browser)
{
}

const PageTexts& CRegisterPage::Texts() const
{
    return kTexts[static_cast<std::size_t>(m_kind)];
}

const std::vector<PageColumn>& CRegisterPage::Columns() const
{
    return kColumns[static_cast<std::size_t>(m_kind)];
}

int CRegisterPage::FindRow(std::uint32_t key) const
{
    // Linear search in the current display order; with duplicate keys the first match wins.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return static_cast<int>(i);
    return -1;
}

std::optional<int> CRegisterPage::TakeScrollRequest()
{
    // The request is handed out once and then cleared, so the window scrolls only after each
    // successful search.
    std::optional<int> request = m_scrollRequest;
    m_scrollRequest.reset();
    return request;
}

PageButtons CRegisterPage::Buttons() const
{
    // Delete and change also need at least one row; add/copy needs only its bit.
    const bool rows = !m_rows.empty();
    PageButtons buttons;
    buttons.deleteEnabled = (m_mask & kPageDeleteBit) != 0 && rows;
    buttons.changeEnabled = (m_mask & kPageChangeBit) != 0 && rows;
    buttons.addCopyEnabled = (m_mask & kPageAddCopyBit) != 0;
    buttons.changeLabel = m_mask == kPageChangeBit ? "Details" : "Change";
    return buttons;
}

bool CRegisterPage::FillRow(PageRow& row, std::uint32_t key) const
{
    const GuiHostApi& host = m_browser.Host();
    // Each kind reads its own record through the host; a failed read returns false, and the caller
    // then leaves m_rows untouched. The row key comes from the record, not from the requested key.
    switch (m_kind) {
    case RegisterPageKind::Organizations: {
        OrganizationRecord record {};
        if (host.GetOrganizationRecord(key, &record) != 0)
            return false;
        row.key = record.number;
        row.organization = record.number;
        row.cells = { Decimal(record.number), Description(record.description),
            std::to_string(host.GetHomeProfileCount(record.number)),
            std::to_string(host.GetAssociatedProfileCount(record.number)) };
        return true;
    }
    case RegisterPageKind::Profiles: {
        ProfileRecord record {};
        if (host.GetProfileRecord(key, &record) != 0)
            return false;
        row.key = record.number;
        row.organization = record.homeOrganization;
        row.cells = { Decimal(record.number), Description(record.description), Decimal(record.homeOrganization),
            std::to_string(host.GetProfileSsiCount(record.number)) };
        return true;
    }
    case RegisterPageKind::Ssis: {
        SsiRecord record {};
        if (host.GetSsiRecord(key, &record) != 0)
            return false;
        ProfileRecord profile {};
        // The organization is cleared first, so a profile that cannot be read leaves both the
        // change rule and the Org cell empty.
        row.organization.reset();
        if (host.GetProfileRecord(record.profile, &profile) == 0)
            row.organization = profile.homeOrganization;
        row.key = record.ssi;
        // Only the kinds listed here shade the IP cell; mobile and unknown kinds do not.
        row.shadeIpAddress = record.kind == SSI_KIND_GROUP || record.kind == SSI_KIND_APPLICATION
            || record.kind == SSI_KIND_DIAL_IN || record.kind == SSI_KIND_EMERGENCY;
        row.cells = { Decimal(record.ssi), BrowserKindText(record.kind), Description(record.description),
            row.organization ? Decimal(*row.organization) : std::string(), Decimal(record.profile),
            record.userNumber != 0 ? Decimal(record.userNumber) : std::string(),
            record.ipHost != 0 ? IpAddressToString(record.ipHost, false) : std::string(),
            record.blocked != 0 ? "Yes" : "" };
        return true;
    }
    }
    return false;
}

bool CRegisterPage::UpdateRow(int row, std::uint32_t key)
{
    PageRow filled;
    if (!FillRow(filled, key))
        return false;
    // Any index out of range, such as the -1 from OnUpdateRecord, appends; OnUpdateRecord never
    // looks up the key, so a key downloaded twice gives two rows.
    if (row < 0 || row >= DataRowCount())
        m_rows.push_back(std::move(filled));
    else
        m_rows[static_cast<std::size_t>(row)] = std::move(filled);
    // The revision rises only when a row was actually filled.
    ++m_revision;
    return true;
}

void CRegisterPage::OnRecordChanged(std::uint32_t key)
{
    UpdateRow(FindRow(key), key);
    // The sort waits for the end of the batch: the order is total (ties go
    // by the key) and the selection is kept by index, so one sort after many
    // records leaves the rows and the selection one sort per record would.
    m_sortPending = true;
    // Open dialogs hear of the change even when the record could not be read.
    const RecordDialogs& dialogs = m_browser.Dialogs();
    switch (m_kind) {
    case RegisterPageKind::Organizations:
        if (dialogs.organization != nullptr)
            dialogs.organization->OnRecordChanged(key);
        break;
    case RegisterPageKind::Profiles:
        if (dialogs.profile != nullptr)
            dialogs.profile->OnProfileChanged(key);
        break;
    case RegisterPageKind::Ssis:
        if (dialogs.ssi != nullptr)
            dialogs.ssi->OnSsiChanged(key);
        break;
    }
}

void CRegisterPage::RemoveRow(std::uint32_t key)
{
    const int row = FindRow(key);
    if (row >= 0) {
        m_rows.erase(m_rows.begin() + row);
        // Removing the only row leaves the selection at -1; otherwise a selection past the end
        // moves to the new last row.
        if (m_selected >= DataRowCount()) {
            m_selected = DataRowCount() - 1;
            m_focusColumn = 0;
        }
        ++m_revision;
    }
    // The dialogs are told even when no row held the key; the organization page forwards no
    // removal.
    const RecordDialogs& dialogs = m_browser.Dialogs();
    if (m_kind == RegisterPageKind::Profiles && dialogs.profile != nullptr)
        dialogs.profile->OnProfileRemoved(key);
    else if (m_kind == RegisterPageKind::Ssis && dialogs.ssi != nullptr)
        dialogs.ssi->OnSsiRemoved(key);
}

void CRegisterPage::Sort()
{
    const int column = m_sortColumn;
    // An invalid sort column leaves both the order and the revision unchanged.
    if (column < 0 || static_cast<std::size_t>(column) >= Columns().size())
        return;
    const bool numeric = Columns()[static_cast<std::size_t>(column)].numeric;
    const bool ascending = m_sortAscending;
    std::sort(m_rows.begin(), m_rows.end(), [&](const PageRow& a, const PageRow& b) {
        int c = CompareCellTexts(
            a.cells[static_cast<std::size_t>(column)], b.cells[static_cast<std::size_t>(column)], numeric);
        if (c == 0)
            c = a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
        return ascending ? c < 0 : c > 0;
    });
    ++m_revision;
}

void CRegisterPage::KeepSelectionVisible()
{
    m_sortPending = false;
    Sort();
    // With no selection the first row is chosen; otherwise Select clamps the kept index to the
    // last row and moves the focus to column 0.
    if (m_selected < 0 && !m_rows.empty())
        Select(0, 0);
    else
        Select(m_selected, 0);
}

void CRegisterPage::KeepSelectionVisibleIfChanged()
{
    if (m_sortPending)
        KeepSelectionVisible();
}

void CRegisterPage::SelectionToSearchEdit()
{
    // While the operator types in the search edit, its text is left alone.
    if (m_searchFocused)
        return;
    // Column 0 holds the key's text, so the edit shows the selected row's number.
    m_searchText = m_selected >= 0 ? m_rows[static_cast<std::size_t>(m_selected)].cells[0] : std::string();
}

void CRegisterPage::ClearGrid()
{
    m_rows.clear();
    m_selected = -1;
    m_focusColumn = 0;
    m_sortPending = false;
    ++m_revision;
    m_searchText.clear();
    // The mask is kept as it was; ClearAll zeroes it afterwards.
    SetButtons(m_mask);
}

void CRegisterPage::SetButtons(std::uint32_t mask)
{
    m_mask = mask;
}

void CRegisterPage::UpdateButtons()
{
    const bool rows = !m_rows.empty();
    // The organization page offers only change, and only while it has rows; it never touches the
    // dialogs' edit state.
    if (m_kind == RegisterPageKind::Organizations) {
        SetButtons(rows ? kPageChangeBit : 0);
        return;
    }
    const bool permitted = m_browser.ChangesPermitted();
    const std::int32_t home = m_browser.OwnHomeOrganization();
    std::uint32_t mask = kPageChangeBit;
    bool editable = false;
    // Cases traced: permitted with no rows allows add/copy only; permitted with the selected row
    // in the own home organization allows all three; permitted otherwise, or not permitted with
    // rows, leaves change alone, labelled "Details"; not permitted with no rows allows nothing.
    if (permitted && !rows) {
        mask = kPageAddCopyBit;
        editable = true;
    } else if (permitted && m_selected >= 0 && home >= 0) {
        const std::optional<std::uint32_t>& organization = m_rows[static_cast<std::size_t>(m_selected)].organization;
        if (organization && *organization == static_cast<std::uint32_t>(home)) {
            mask = kPageDeleteBit | kPageChangeBit | kPageAddCopyBit;
            editable = true;
        }
    } else if (!permitted && !rows) {
        mask = 0;
    }
    SetButtons(mask);
    // Only the two editable branches set this, and the open dialog follows the same flag.
    m_dialogEditable = editable;
    const RecordDialogs& dialogs = m_browser.Dialogs();
    if (m_kind == RegisterPageKind::Profiles && dialogs.profile != nullptr)
        dialogs.profile->SetEditable(editable);
    else if (m_kind == RegisterPageKind::Ssis && dialogs.ssi != nullptr)
        dialogs.ssi->SetEditMode(editable);
}

void CRegisterPage::Select(int row, int column)
{
    // Only an index past the end is clamped; with no rows the selection becomes -1.
    if (row >= DataRowCount())
        row = DataRowCount() - 1;
    if (row != m_selected || column != m_focusColumn) {
        m_selected = row;
        // The revision rises only when the row or the focus column actually changes.
        m_focusColumn = row < 0 ? 0 : column;
        ++m_revision;
    }
}

void CRegisterPage::SortBy(int column)
{
    if (column < 0 || static_cast<std::size_t>(column) >= Columns().size())
        return;
    // A click on the sorted column reverses it, and any other column starts ascending.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    Sort();
}

void CRegisterPage::SelectCell(int row, int column)
{
    Select(row, column);
    if (m_kind != RegisterPageKind::Organizations) {
        // On the profile and SSI pages, a cleared selection disables every button.
        if (m_selected >= 0)
            UpdateButtons();
        else
            SetButtons(0);
    }
    SelectionToSearchEdit();
}

void CRegisterPage::OnSearch()
{
    if (m_searchText.empty())
        return;
    // The leading integer of the text is taken as the key; a miss leaves the selection and the
    // scroll request unchanged.
    const std::int32_t value = LeadingInt(m_searchText);
    const int row = FindRow(static_cast<std::uint32_t>(value));
    if (row < 0)
        return;
    m_scrollRequest = row;
    Select(row, 0);
}

void CRegisterPage::Open(int row, RecordDialogMode mode)
{
    // Without a valid row the dialogs get 0, as for add/copy with nothing selected.
    const std::uint32_t number = row >= 0 && row < DataRowCount() ? m_rows[static_cast<std::size_t>(row)].key : 0;
    const RecordDialogs& dialogs = m_browser.Dialogs();
    switch (m_kind) {
    case RegisterPageKind::Organizations:
        // The organization dialog always runs with mode 0 whatever mode is asked, and an OK only
        // brings up the message.
        if (dialogs.organization != nullptr && dialogs.organization->DoModalFor(number, 0) == kDialogOk
            && m_browser.Prompts() != nullptr)
            m_browser.Prompts()->Inform(kOrganizationChangeMessage);
        break;
    case RegisterPageKind::Profiles:
        if (dialogs.profile != nullptr)
            dialogs.profile->DoModalFor(number, mode, m_browser.OwnSsi());
        break;
    case RegisterPageKind::Ssis:
        if (dialogs.ssi != nullptr)
            dialogs.ssi->RunModal(number, mode, m_browser.OwnSsi());
        break;
    }
}

void CRegisterPage::OnChange()
{
    // A missing change bit informs only on the organization page; the other pages stay silent.
    if ((m_mask & kPageChangeBit) == 0) {
        if (m_kind == RegisterPageKind::Organizations && m_browser.Prompts() != nullptr)
            m_browser.Prompts()->Inform(kOrganizationChangeMessage);
        return;
    }
    Open(m_selected, RecordDialogMode::Change);
}

void CRegisterPage::OnAddCopy()
{
    if ((m_mask & kPageAddCopyBit) == 0) {
        if (m_kind == RegisterPageKind::Organizations && m_browser.Prompts() != nullptr)
            m_browser.Prompts()->Inform(kOrganizationChangeMessage);
        return;
    }
    Open(m_selected, RecordDialogMode::AddCopy);
}

void CRegisterPage::OnOpenRow(int row, int column)
{
    if (row < 0 || row >= DataRowCount())
        return;
    // The buttons follow the clicked row before the dialog opens, so that
    // the dialog's editable flag is the clicked row's and not the last one's.
    SelectCell(row, column);
    Open(row, RecordDialogMode::Change);
}

void CRegisterPage::DeleteRow(int row)
{
    const PageRow& selected = m_rows[static_cast<std::size_t>(row)];
    // A row whose column 0 is empty is never offered for deletion.
    if (selected.cells[0].empty())
        return;
    IPagePrompts* prompts = m_browser.Prompts();
    const std::uint32_t number = selected.key;
    const GuiHostApi& host = m_browser.Host();
    // The builders send each command line as text through the host; DeleteRow itself never removes
    // the row from m_rows, which only RemoveRow does.
    CCommandBuilders commands(
        [&host](std::string_view line) { return host.SendCommandText(std::string(line).c_str()); });
    if (m_kind == RegisterPageKind::Profiles) {
        if ((m_mask & kPageDeleteBit) == 0 || prompts == nullptr)
            return;
        // The number is zero-padded to four digits, e.g. 42 reads "0042"; the SSI prompt pads to
        // eight, so 1234 reads "00001234".
        if (!prompts->AskYesNo(Format(
                "Are you sure you want to delete the profile with profile number: %04d ?", static_cast<int>(number))))
            return;
        // Any nonzero result from the builder is reported as a failure.
        if (commands.SendDeleteProfile(number) != 0)
            prompts->Inform("Profile could not be deleted!");
    } else if (m_kind == RegisterPageKind::Ssis) {
        if (number == 0 || (m_mask & kPageDeleteBit) == 0 || prompts == nullptr)
            return;
        if (!prompts->AskYesNo(
                Format("Are you sure you want to delete the subscriber with SSI: %08d ?", static_cast<int>(number))))
            return;
        if (commands.SendDeleteSubscriber(number) != 0)
            prompts->Inform("Subscriber could not be deleted!");
    }
}

void CRegisterPage::OnDelete()
{
    // Organizations are never deleted from here; the page only informs.
    if (m_kind == RegisterPageKind::Organizations) {
        if (m_browser.Prompts() != nullptr)
            m_browser.Prompts()->Inform(kOrganizationChangeMessage);
        return;
    }
    if (m_selected >= 0 && m_selected < DataRowCount())
        DeleteRow(m_selected);
}

void CRegisterPage::OnRegistration()
{
    // Only the SSI page opens a registration, and only for a valid selected row.
    if (m_kind != RegisterPageKind::Ssis || m_selected < 0 || m_selected >= DataRowCount())
        return;
    if (m_browser.Dialogs().registration != nullptr)
        m_browser.Dialogs().registration->RunModal(m_rows[static_cast<std::size_t>(m_selected)].key);
}

// ---- The browser ------------------------------------------------------------

CRegisterBrowser::CRegisterBrowser(const GuiHostApi& host)
    : m_host(host)
    , m_pages { CRegisterPage(RegisterPageKind::Organizations, *this), CRegisterPage(RegisterPageKind::Profiles, *this),
        CRegisterPage(RegisterPageKind::Ssis, *this) }
{
}

void CRegisterBrowser::SetRights(bool permitted, std::int32_t home, bool recordMissing)
{
    // The dialogs are told only of a changed permission or a missing record; a changed home
    // organization alone notifies nothing.
    const bool changed = permitted != m_permitted;
    m_permitted = permitted;
    m_ownHome = home;
    if (changed || recordMissing) {
        if (m_dialogs.profile != nullptr)
            m_dialogs.profile->MarkRefreshCurrent();
        if (m_dialogs.ssi != nullptr)
            m_dialogs.ssi->OnCurrentSsiChanged();
    }
}

void CRegisterBrowser::ClearAll()
{
    // Each page is cleared and then given an empty mask, so no button stays enabled until the next
    // load recomputes it.
    for (CRegisterPage& page : m_pages) {
        page.ClearGrid();
        page.SetButtons(0);
    }
    // The rights come again with the own record of the next download.
    SetRights(false, -1, false);
}

void CRegisterBrowser::SetOwnSsi(std::uint32_t ssi)
{
    if (ssi == m_ownSsi)
        return;
    m_ownSsi = ssi;
    // Whether rights existed before the reset decides, together with the new rights, whether the
    // pages must recompute their buttons.
    const bool hadRights = m_permitted || m_ownHome >= 0;
    SetRights(false, -1, false);
    // Pages loaded before the own SSI was known hold its record already, and
    // no download brings it again: the rights come from it now.
    SsiRecord own {};
    // Only an SSI whose record reads goes on to CheckOwnSubscriber, so an own record that cannot
    // be read never reaches SetRights with recordMissing here.
    if (ssi != 0 && m_host.GetSsiRecord(ssi, &own) == 0)
        CheckOwnSubscriber(ssi);
    if (hadRights || m_permitted || m_ownHome >= 0)
        for (CRegisterPage& page : m_pages)
            page.UpdateButtons();
}

void CRegisterBrowser::CheckOwnSubscriber(std::uint32_t ssi)
{
    // Records of other SSIs are ignored, as is SSI 0.
    if (ssi == 0 || ssi != m_ownSsi)
        return;
    SsiRecord own {};
    if (m_host.GetSsiRecord(ssi, &own) != 0) {
        SetRights(false, -1, true);
        return;
    }
    ProfileRecord profile {};
    // The home organization is -1 when the own profile cannot be read, and UpdateButtons then
    // allows no change tied to a selected row.
    const std::int32_t home = m_host.GetProfileRecord(own.profile, &profile) == 0 ? profile.homeOrganization : -1;
    // Bit value 2 of the own SSI record's flags grants register changes.
    SetRights((own.flags & 2u) != 0, home, false);
}

void CRegisterBrowser::LoadAll()
{
    std::uint32_t type = 0;
    std::uint32_t key = 0;
    // Unknown record types are skipped, and an own SSI record sets the rights before its row is
    // added.
    while (m_host.GetNextDownload(&type, &key) == 0) {
        switch (type) {
        case SUBSCRIBER_RECORD_ORGANIZATION:
            Page(RegisterPageKind::Organizations).OnUpdateRecord(key);
            break;
        case SUBSCRIBER_RECORD_PROFILE:
            Page(RegisterPageKind::Profiles).OnUpdateRecord(key);
            break;
        case SUBSCRIBER_RECORD_SSI:
            CheckOwnSubscriber(key);
            Page(RegisterPageKind::Ssis).OnUpdateRecord(key);
            break;
        default:
            break;
        }
    }
    // The three passes run in this order because the search edit and the buttons read the
    // selection that the sort pass settles.
    for (CRegisterPage& page : m_pages)
        page.KeepSelectionVisible();
    for (CRegisterPage& page : m_pages)
        page.SelectionToSearchEdit();
    for (CRegisterPage& page : m_pages)
        page.UpdateButtons();
}

std::int32_t CRegisterBrowser::ProcessUpdates()
{
    std::uint32_t type = 0;
    std::uint32_t action = 0;
    std::uint32_t key = 0;
    std::int32_t result = 0;
    std::uint32_t applied = 0;
    // Every queued update is applied before anything is redrawn, and the loop stops at the first
    // nonzero result.
    while ((result = m_host.GetUpdate(&type, &action, &key)) == 0) {
        ++applied;
        // Any action other than a put removes the row.
        const bool put = action == SUBSCRIBER_ACTION_PUT;
        switch (type) {
        case SUBSCRIBER_RECORD_ORGANIZATION:
            if (put)
                Page(RegisterPageKind::Organizations).OnRecordChanged(key);
            else
                Page(RegisterPageKind::Organizations).RemoveRow(key);
            break;
        case SUBSCRIBER_RECORD_PROFILE:
            if (put)
                Page(RegisterPageKind::Profiles).OnRecordChanged(key);
            else
                Page(RegisterPageKind::Profiles).RemoveRow(key);
            break;
        case SUBSCRIBER_RECORD_SSI:
            // A deleted own SSI takes its rights with it: its record no
            // longer reads.
            CheckOwnSubscriber(key);
            if (put)
                Page(RegisterPageKind::Ssis).OnRecordChanged(key);
            else
                Page(RegisterPageKind::Ssis).RemoveRow(key);
            break;
        case SUBSCRIBER_RECORD_REGISTRATION:
            // Registration updates have no page and go only to the details dialog, when one is
            // set.
            if (m_dialogs.registration != nullptr)
                m_dialogs.registration->OnRegistrationChanged(key);
            break;
        default:
            break;
        }
    }
    // A pending download empties every page and skips the refresh passes.
    if (result == -4) {
        ClearAll();
        return result;
    }
    // The passes run only when at least one update arrived, and pages without a pending sort keep
    // their order.
    if (applied > 0) {
        for (CRegisterPage& page : m_pages)
            page.KeepSelectionVisibleIfChanged();
        for (CRegisterPage& page : m_pages)
            page.SelectionToSearchEdit();
        for (CRegisterPage& page : m_pages)
            page.UpdateButtons();
    }
    return result;
}

std::array<std::uint32_t, kRegisterPageCount> CRegisterBrowser::GetRowCounts() const
{
    std::array<std::uint32_t, kRegisterPageCount> counts {};
    for (std::size_t i = 0; i < kRegisterPageCount; ++i)
        counts[i] = static_cast<std::uint32_t>(m_pages[i].DataRowCount());
    return counts;
}

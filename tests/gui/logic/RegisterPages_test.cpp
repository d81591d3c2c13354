// The register browser's pages on records reached through a fake host table:
// filling, following, sorting, searching, the change rule, opening and
// deleting.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gui/logic/RegisterPages.h"
#include "tests/gui/logic/FakeGuiHost.h"

namespace {

using guitest::CFakeGuiHost;

// Every call a page makes to a dialog or a message box, as one text each.
class CRecordingDialogs : public IOrganizationDialog,
                          public IProfileDialog,
                          public ISsiDetailsDialog,
                          public IRegistrationDialog,
                          public IPagePrompts {
public:
    // Each dialog or prompt call appends one line here, so a test compares the whole sequence of
    // calls at once.
    std::vector<std::string> calls;
    // What every modal call returns; kDialogOk lets the organization dialog's OK path run.
    int result = kDialogCancel;
    // AskYesNo's answer, which decides whether a delete goes ahead.
    bool answer = false;
    // The last values given to SetEditable and SetEditMode; the profile and SSI call texts end in
    // "editable" or "read-only" from them, so a call line also shows the rights the page set
    // before opening.
    bool editable = false;
    bool editMode = false;

    // Fills all four dialog slots of the browser with this one object.
    RecordDialogs All() { return { this, this, this, this }; }

    int DoModalFor(std::uint32_t number, std::uint32_t mode) override
    {
        calls.push_back("org " + std::to_string(number) + " mode " + std::to_string(mode));
        return result;
    }
    void OnRecordChanged(std::uint32_t number) override { calls.push_back("org changed " + std::to_string(number)); }
    // The mode prints as its integer: 0 when opened by Change or a row click, 1 by Add/Copy in the
    // tests below.
    int DoModalFor(std::uint32_t number, RecordDialogMode mode, std::uint32_t ownSsi) override
    {
        calls.push_back("profile " + std::to_string(number) + " mode " + std::to_string(static_cast<int>(mode))
            + " own " + std::to_string(ownSsi) + (editable ? " editable" : " read-only"));
        return result;
    }
    void SetEditable(bool e) override { editable = e; }
    void OnProfileChanged(std::uint32_t number) override
    {
        calls.push_back("profile changed " + std::to_string(number));
    }
    void OnProfileRemoved(std::uint32_t number) override
    {
        calls.push_back("profile removed " + std::to_string(number));
    }
    // Seen when the own record leaves, before the SSI dialog hears of it.
    void MarkRefreshCurrent() override { calls.push_back("profile refresh"); }
    int RunModal(std::uint32_t ssi, RecordDialogMode mode, std::uint32_t ownSsi) override
    {
        calls.push_back("ssi " + std::to_string(ssi) + " mode " + std::to_string(static_cast<int>(mode)) + " own "
            + std::to_string(ownSsi) + (editMode ? " editable" : " read-only"));
        return result;
    }
    void SetEditMode(bool e) override { editMode = e; }
    void OnSsiChanged(std::uint32_t ssi) override { calls.push_back("ssi changed " + std::to_string(ssi)); }
    void OnSsiRemoved(std::uint32_t ssi) override { calls.push_back("ssi removed " + std::to_string(ssi)); }
    void OnCurrentSsiChanged() override { calls.push_back("ssi current"); }
    int RunModal(std::uint32_t ssi) override
    {
        calls.push_back("registration " + std::to_string(ssi));
        return result;
    }
    void OnRegistrationChanged(std::uint32_t ssi) override
    {
        calls.push_back("registration changed " + std::to_string(ssi));
    }
    bool AskYesNo(const std::string& text) override
    {
        calls.push_back("ask " + text);
        return answer;
    }
    void Inform(const std::string& text) override { calls.push_back("inform " + text); }
};

// The terminal the browser treats as its own; its profile 10 belongs to organization 5, which is
// kOwnHome.
constexpr std::uint32_t kOwnSsi = 3003;
constexpr std::uint16_t kOwnHome = 5;

class RegisterPages : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake reports a held download, so ProcessUpdates works on the pages; with it off
        // ProcessUpdates returns -2.
        host.downloaded = true;
        host.AddOrganization(5, "Fire");
        host.AddOrganization(7, "Police");
        // Profile 10 lists organization 7 as associated, which gives Police an associated count of
        // 1 on the organization page.
        host.AddProfile(10, 5, "Fire crews").associatedOrganizations[0] = 7;
        host.AddProfile(20, 7, "Patrols");
        host.AddSsi(kOwnSsi, SSI_KIND_MOBILE, 10, "Own terminal").userNumber = 1234567;
        host.AddSsi(12, SSI_KIND_GROUP, 20, "Patrol group").ipHost = 0x0A010205;
        // Profile 99 is not in the register, so this row's organization cell stays empty; blocked
        // shows "Yes".
        host.AddSsi(4000, SSI_KIND_APPLICATION, 99, "Orphan").blocked = 1;
        browser.SetDialogs(dialogs.All());
        browser.SetPrompts(&dialogs);
    }

    // flags 2 on the own SSI record grants changes and 0 withholds them; call this before Load so
    // the loaded pages see them.
    void PermitOwn(bool permitted = true)
    {
        host.ssis[kOwnSsi].flags = permitted ? 2 : 0;
        browser.SetOwnSsi(kOwnSsi);
    }
    void Load()
    {
        // InitDownload must return 0 to start a fresh pass of the host's cursor; ClearAll then
        // LoadAll refill all three pages from it. A failed ASSERT here ends only this helper.
        ASSERT_EQ(host.Table().InitDownload(), 0);
        browser.ClearAll();
        browser.LoadAll();
    }
    CRegisterPage& Orgs() { return browser.Page(RegisterPageKind::Organizations); }
    CRegisterPage& Profiles() { return browser.Page(RegisterPageKind::Profiles); }
    CRegisterPage& Ssis() { return browser.Page(RegisterPageKind::Ssis); }

    // One column's texts in display order, for checking a page's order at a glance.
    static std::vector<std::string> Column(const CRegisterPage& page, std::size_t column)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < page.DataRowCount(); ++r)
            texts.push_back(page.Row(r).cells.at(column));
        return texts;
    }

    CFakeGuiHost host;
    CRegisterBrowser browser { host.Table() };
    CRecordingDialogs dialogs;
};

TEST_F(RegisterPages, LoadAllFillsEveryColumnSortedByNumberWithTheFirstRowSelected)
{
    Load();
    using Cells = std::vector<std::string>;
    ASSERT_EQ(Orgs().DataRowCount(), 2);
    // Number, name, then two counts; Police's last count is 1 from profile 10's association.
    EXPECT_EQ(Orgs().Row(0).cells, (Cells { "5", "Fire", "1", "0" }));
    EXPECT_EQ(Orgs().Row(1).cells, (Cells { "7", "Police", "1", "1" }));
    ASSERT_EQ(Profiles().DataRowCount(), 2);
    EXPECT_EQ(Profiles().Row(0).cells, (Cells { "10", "Fire crews", "5", "1" }));
    EXPECT_EQ(Profiles().Row(1).cells, (Cells { "20", "Patrols", "7", "1" }));
    ASSERT_EQ(Ssis().DataRowCount(), 3);
    // 12 before 3003 before 4000: numbers compare by value.
    EXPECT_EQ(Ssis().Row(0).cells, (Cells { "12", "Group", "Patrol group", "7", "20", "", "10.1.2.5", "" }));
    EXPECT_EQ(Ssis().Row(1).cells, (Cells { "3003", "Mobile", "Own terminal", "5", "10", "1234567", "", "" }));
    EXPECT_EQ(Ssis().Row(2).cells, (Cells { "4000", "Application", "Orphan", "", "99", "", "", "Yes" }))
        << "a profile that is not in the register leaves the organization empty";
    for (CRegisterPage* page : { &Orgs(), &Profiles(), &Ssis() }) {
        // Loading selects row 0 on each page and copies its number into the search edit.
        EXPECT_EQ(page->Selected(), 0);
        EXPECT_EQ(page->SearchText(), page->Row(0).cells[0]);
    }
    // Counts in page order: organizations, profiles, SSIs.
    EXPECT_EQ(browser.GetRowCounts(), (std::array<std::uint32_t, 3> { 2, 2, 3 }));
}

TEST_F(RegisterPages, TextsAndColumnsOfThePages)
{
    EXPECT_STREQ(Orgs().Texts().tab, "Organization");
    EXPECT_STREQ(Profiles().Texts().header, "Profile Register");
    EXPECT_STREQ(Ssis().Texts().searchLabel, "SSI:");
    EXPECT_TRUE(Ssis().ShowsRegistration());
    EXPECT_FALSE(Profiles().ShowsRegistration());
    std::vector<std::string> headers;
    std::vector<int> widths;
    for (const PageColumn& c : Ssis().Columns()) {
        headers.push_back(c.header);
        widths.push_back(c.width);
    }
    EXPECT_EQ(headers,
        (std::vector<std::string> {
            "SSI", "SSI Type", "Description", "Org", "Profile", "User No", "IP Address", "Blocked" }));
    EXPECT_EQ(widths, (std::vector<int> { 60, 60, 120, 32, 50, 50, 90, 45 }));
    EXPECT_STREQ(Orgs().Columns()[3].tip, "Associated Organization Profile Count");
}

TEST_F(RegisterPages, KindTextsAndTheShadedAddressCell)
{
    struct Case {
        std::uint8_t kind;
        const char* text;
        bool shaded;
    };
    // Kinds 1, 2, 5, 6 and 7 have names and all others read "Unknown"; the address cell is shaded
    // for 2, 5, 6 and 7 but not for mobiles.
    const Case cases[] = { { 0, "Unknown", false }, { 1, "Mobile", false }, { 2, "Group", true },
        { 3, "Unknown", false }, { 4, "Unknown", false }, { 5, "Application", true }, { 6, "Dial-In", true },
        { 7, "Emergency", true }, { 8, "Unknown", false } };
    host.ssis.clear();
    for (const Case& c : cases)
        host.AddSsi(100 + c.kind, c.kind, 10, "k");
    Load();
    ASSERT_EQ(Ssis().DataRowCount(), 9);
    for (const Case& c : cases) {
        const PageRow& row = Ssis().Row(Ssis().FindRow(100 + c.kind));
        EXPECT_EQ(row.cells[1], c.text) << int(c.kind);
        EXPECT_EQ(row.shadeIpAddress, c.shaded) << int(c.kind);
    }
}

TEST_F(RegisterPages, ButtonMasksFollowTheOwnSubscriberAndTheSelectedRow)
{
    // Before the own record is known, every row is Details only.
    Load();
    for (CRegisterPage* page : { &Orgs(), &Profiles(), &Ssis() }) {
        // kPageChangeBit alone labels the Change button "Details" and leaves Delete and Add/Copy
        // off.
        EXPECT_EQ(page->Mask(), kPageChangeBit);
        EXPECT_STREQ(page->Buttons().changeLabel, "Details");
        EXPECT_TRUE(page->Buttons().changeEnabled);
        EXPECT_FALSE(page->Buttons().deleteEnabled);
        EXPECT_FALSE(page->Buttons().addCopyEnabled);
    }
    EXPECT_FALSE(dialogs.editable);

    PermitOwn();
    Load();
    EXPECT_TRUE(browser.ChangesPermitted());
    EXPECT_EQ(browser.OwnHomeOrganization(), kOwnHome);
    // Row 0 is profile 10 of the own organization 5.
    EXPECT_EQ(Profiles().Mask(), 7u);
    EXPECT_STREQ(Profiles().Buttons().changeLabel, "Change");
    EXPECT_TRUE(dialogs.editable);
    // Another organization's profile: Details only.
    Profiles().SelectCell(1, 2);
    EXPECT_EQ(Profiles().Mask(), kPageChangeBit);
    EXPECT_STREQ(Profiles().Buttons().changeLabel, "Details");
    EXPECT_FALSE(Profiles().Buttons().deleteEnabled);
    EXPECT_FALSE(Profiles().Buttons().addCopyEnabled);
    EXPECT_FALSE(dialogs.editable);
    EXPECT_EQ(Profiles().SearchText(), "20");
    // No cell: nothing.
    Profiles().SelectCell(-1, 0);
    EXPECT_EQ(Profiles().Mask(), 0u);
    EXPECT_EQ(Profiles().SearchText(), "");
    // SSI of an unknown profile: its empty organization equals no organization.
    Ssis().SelectCell(Ssis().FindRow(4000), 0);
    EXPECT_EQ(Ssis().Mask(), kPageChangeBit);
    Ssis().SelectCell(Ssis().FindRow(kOwnSsi), 0);
    EXPECT_EQ(Ssis().Mask(), 7u);
    EXPECT_TRUE(dialogs.editMode);
    // The organization page is Details alone, whatever the rights.
    EXPECT_EQ(Orgs().Mask(), kPageChangeBit);

    // With changes permitted an empty page offers Add/Copy alone.
    host.Delete(SUBSCRIBER_RECORD_PROFILE, 10);
    host.Delete(SUBSCRIBER_RECORD_PROFILE, 20);
    host.profiles.erase(20);
    // In these tests ProcessUpdates returns -3 once it has handled a batch.
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    // The empty page keeps Add/Copy, the one action that needs no selected row.
    EXPECT_EQ(Profiles().Mask(), kPageAddCopyBit);
    EXPECT_EQ(Profiles().Buttons().addCopyEnabled, true);
    EXPECT_EQ(Profiles().Buttons().changeEnabled, false);
    EXPECT_EQ(Profiles().Buttons().deleteEnabled, false);
    EXPECT_TRUE(dialogs.editable);
}

TEST_F(RegisterPages, EmptyPagesWithoutPermissionOfferNothing)
{
    // With no records there is no own record either, so nothing is permitted.
    host.organizations.clear();
    host.profiles.clear();
    host.ssis.clear();
    Load();
    for (CRegisterPage* page : { &Orgs(), &Profiles(), &Ssis() }) {
        EXPECT_EQ(page->Mask(), 0u);
        EXPECT_EQ(page->Selected(), -1);
        EXPECT_EQ(page->SearchText(), "");
    }
}

TEST_F(RegisterPages, ASortedPageKeepsItsOrderAndSelectedRowIndexThroughUpdates)
{
    Load();
    // SortBy takes a column index; the description column sorts as text.
    Ssis().SortBy(2); // Description: Orphan, Own terminal, Patrol group
    EXPECT_EQ(Column(Ssis(), 2), (std::vector<std::string> { "Orphan", "Own terminal", "Patrol group" }));
    // Row 1 is SSI 3003, "Own terminal".
    Ssis().SelectCell(1, 2);
    CFakeGuiHost::SetText(host.ssis[12].description, "aardvark");
    // Put queues a change update for the key; ProcessUpdates rereads the record and sorts the page
    // once.
    host.Put(SUBSCRIBER_RECORD_SSI, 12);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(Column(Ssis(), 2), (std::vector<std::string> { "aardvark", "Orphan", "Own terminal" }))
        << "texts compare without regard to case";
    EXPECT_EQ(Ssis().Selected(), 1) << "the selection stays on the row index";
    // Row 1 now holds 4000, and the search edit follows its number.
    EXPECT_EQ(Ssis().SearchText(), "4000");
    // The same header again reverses the order.
    Ssis().SortBy(2);
    EXPECT_EQ(Column(Ssis(), 2), (std::vector<std::string> { "Own terminal", "Orphan", "aardvark" }));
    // A new record is sorted into place.
    host.AddSsi(9, SSI_KIND_MOBILE, 10, "Zulu");
    host.Put(SUBSCRIBER_RECORD_SSI, 9);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(Column(Ssis(), 0), (std::vector<std::string> { "9", "3003", "4000", "12" }));
}

TEST_F(RegisterPages, RemovedRowsMoveTheSelectionOnlyWhenItFallsOffTheEnd)
{
    Load();
    // Row 2 is SSI 4000, the last row.
    Ssis().SelectCell(2, 3);
    host.Delete(SUBSCRIBER_RECORD_SSI, 4000);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(Column(Ssis(), 0), (std::vector<std::string> { "12", "3003" }));
    EXPECT_EQ(Ssis().Selected(), 1) << "the new last row";
    EXPECT_EQ(Ssis().SearchText(), "3003");
    // Removing a row before the selection keeps the index.
    host.Delete(SUBSCRIBER_RECORD_SSI, 12);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    // Only 3003 is left, so index 1 now falls off the end and moves to 0.
    EXPECT_EQ(Ssis().Selected(), 0);
    // A key that is not listed removes nothing, but the dialog still hears.
    dialogs.calls.clear();
    // Profile 77 was never listed.
    host.Delete(SUBSCRIBER_RECORD_PROFILE, 77);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(Profiles().DataRowCount(), 2);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string> { "profile removed 77" }));
    // The last row of a page.
    host.Delete(SUBSCRIBER_RECORD_SSI, kOwnSsi);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(Ssis().DataRowCount(), 0);
    EXPECT_EQ(Ssis().Selected(), -1);
    EXPECT_EQ(Ssis().SearchText(), "");
}

TEST_F(RegisterPages, UpdatesTellTheDialogsAndAPendingDownloadClearsThePages)
{
    Load();
    dialogs.calls.clear();
    // The dialog calls follow the queue's order, one per update: a registration delete is reported
    // as a registration change, and the update of type 9 reaches no dialog.
    host.Put(SUBSCRIBER_RECORD_ORGANIZATION, 7);
    host.Put(SUBSCRIBER_RECORD_PROFILE, 20);
    host.Put(SUBSCRIBER_RECORD_SSI, 12);
    host.Delete(SUBSCRIBER_RECORD_SSI, 4000);
    host.Put(SUBSCRIBER_RECORD_REGISTRATION, 12);
    host.updates.push_back({ SUBSCRIBER_RECORD_REGISTRATION, SUBSCRIBER_ACTION_DELETE, 12, {} });
    host.Put(9, 1); // a type the pages do not know
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(dialogs.calls,
        (std::vector<std::string> { "org changed 7", "profile changed 20", "ssi changed 12", "ssi removed 4000",
            "registration changed 12", "registration changed 12" }));
    // A changed record that no longer reads leaves its row as it was.
    host.ssis.erase(12);
    host.Put(SUBSCRIBER_RECORD_SSI, 12);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_EQ(Ssis().Row(0).cells[2], "Patrol group");

    host.Put(SUBSCRIBER_RECORD_SSI, kOwnSsi);
    // The fake's next end result, -4, comes back from ProcessUpdates and empties all three pages,
    // masks included.
    host.endResults = { -4 };
    EXPECT_EQ(browser.ProcessUpdates(), -4);
    EXPECT_EQ(browser.GetRowCounts(), (std::array<std::uint32_t, 3> { 0, 0, 0 }));
    for (CRegisterPage* page : { &Orgs(), &Profiles(), &Ssis() })
        EXPECT_EQ(page->Mask(), 0u);
    host.downloaded = false;
    EXPECT_EQ(browser.ProcessUpdates(), -2);
}

TEST_F(RegisterPages, SearchSelectsAndScrollsToAListedNumberOnly)
{
    // Forty more SSIs, 20 to 59, give a list long enough to scroll.
    for (std::uint32_t ssi = 20; ssi < 60; ++ssi)
        host.AddSsi(ssi, SSI_KIND_MOBILE, 10, "m");
    Load();
    // Any pending scroll request is taken and dropped, so the checks below see only the search's.
    Ssis().SelectCell(30, 0);
    (void)Ssis().TakeScrollRequest();
    Ssis().SetSearchText("12");
    // "12" names SSI 12 at row 0: it is selected and one scroll to row 0 is requested.
    Ssis().OnSearch();
    EXPECT_EQ(Ssis().Selected(), 0);
    EXPECT_EQ(Ssis().Row(0).key, 12u);
    EXPECT_EQ(Ssis().TakeScrollRequest(), 0);
    EXPECT_EQ(Ssis().TakeScrollRequest(), std::nullopt) << "once";
    // "13" and "99999999" are not listed, and "" and "abc" give no listed number; each leaves row
    // 5 selected and asks for no scroll.
    for (const char* text : { "13", "", "abc", "99999999" }) {
        Ssis().SelectCell(5, 0);
        Ssis().SetSearchText(text);
        Ssis().OnSearch();
        EXPECT_EQ(Ssis().Selected(), 5) << text;
        EXPECT_EQ(Ssis().TakeScrollRequest(), std::nullopt) << text;
    }
    // Digits first, as atoi reads them.
    Ssis().SetSearchText("3003x");
    Ssis().OnSearch();
    EXPECT_EQ(Ssis().Row(Ssis().Selected()).key, kOwnSsi);
    // While the operator types, the selection does not overwrite the edit.
    Ssis().SetSearchFocused(true);
    Ssis().SetSearchText("30");
    Ssis().SelectCell(1, 0);
    EXPECT_EQ(Ssis().SearchText(), "30");
}

TEST_F(RegisterPages, OpeningChangeAddCopyClicksAndRegistration)
{
    PermitOwn();
    Load();
    dialogs.calls.clear();
    // Enter or Change on the selected row: profile 10 of the own organization.
    Profiles().OnChange();
    Profiles().OnAddCopy();
    // A right (or double) click on another organization's row opens it read-only.
    Profiles().OnOpenRow(1, 3);
    EXPECT_EQ(Profiles().Selected(), 1);
    EXPECT_EQ(Profiles().FocusColumn(), 3);
    // The header row and rows past the end open nothing.
    Profiles().OnOpenRow(-1, 0);
    Profiles().OnOpenRow(2, 0);
    // Details allows no Add/Copy.
    Profiles().OnAddCopy();
    EXPECT_EQ(dialogs.calls,
        (std::vector<std::string> { "profile 10 mode 0 own 3003 editable", "profile 10 mode 1 own 3003 editable",
            "profile 20 mode 0 own 3003 read-only" }));

    dialogs.calls.clear();
    // SSI 12 is under profile 20 of organization 7, so it opens read-only.
    Ssis().SelectCell(Ssis().FindRow(12), 0);
    Ssis().OnChange();
    Ssis().OnRegistration();
    Profiles().OnRegistration(); // only the SSI page has it
    EXPECT_EQ(dialogs.calls, (std::vector<std::string> { "ssi 12 mode 0 own 3003 read-only", "registration 12" }));

    // The organization dialog in details mode; its OK says no change is possible.
    dialogs.calls.clear();
    // With the recorder's cancel result nothing follows; once the result is OK, the page informs
    // that organizations cannot be changed.
    Orgs().OnChange();
    dialogs.result = kDialogOk;
    Orgs().OnOpenRow(1, 0);
    EXPECT_EQ(dialogs.calls,
        (std::vector<std::string> {
            "org 5 mode 0", "org 7 mode 0", std::string("inform ") + kOrganizationChangeMessage }));
}

TEST_F(RegisterPages, DeletingAsksFirstAndSendsTheDeleteLine)
{
    PermitOwn();
    Load();
    dialogs.calls.clear();
    // The own SSI's row, which carries the Delete bit.
    Ssis().SelectCell(Ssis().FindRow(kOwnSsi), 0);
    dialogs.answer = false;
    // With the answer false the question is asked and nothing is sent.
    Ssis().OnDelete();
    EXPECT_TRUE(host.commands.empty()) << "No sends nothing";
    dialogs.answer = true;
    Ssis().OnDelete();
    // The delete line is the record type, the key zero-padded to eight digits for an SSI, and DEL.
    EXPECT_EQ(host.commands, (std::vector<std::string> { "22/00003003/DEL" }));
    EXPECT_EQ(Ssis().DataRowCount(), 3) << "the row goes with the gateway's update";
    // The profile page still has row 0, profile 10, whose key pads to four digits.
    Profiles().OnDelete();
    EXPECT_EQ(host.commands, (std::vector<std::string> { "22/00003003/DEL", "21/0010/DEL" }));
    EXPECT_EQ(dialogs.calls,
        (std::vector<std::string> { "ask Are you sure you want to delete the subscriber with SSI: 00003003 ?",
            "ask Are you sure you want to delete the subscriber with SSI: 00003003 ?",
            "ask Are you sure you want to delete the profile with profile number: 0010 ?" }));

    // A line that cannot be queued.
    dialogs.calls.clear();
    // A queue result of -3 makes each page report the failed delete after its question.
    host.commandResult = -3;
    Ssis().OnDelete();
    Profiles().OnDelete();
    EXPECT_EQ(dialogs.calls,
        (std::vector<std::string> { "ask Are you sure you want to delete the subscriber with SSI: 00003003 ?",
            "inform Subscriber could not be deleted!",
            "ask Are you sure you want to delete the profile with profile number: 0010 ?",
            "inform Profile could not be deleted!" }));

    // Without the Delete bit nothing is asked or sent; the organization page
    // only says why.
    dialogs.calls.clear();
    host.commands.clear();
    // SSI 12 belongs to another organization, so its mask lacks Delete and OnDelete does nothing;
    // the organization page has no Delete either and only informs.
    Ssis().SelectCell(Ssis().FindRow(12), 0);
    Ssis().OnDelete();
    Orgs().OnDelete();
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(dialogs.calls, (std::vector<std::string> { std::string("inform ") + kOrganizationChangeMessage }));
}

// The permission and home organization go with their ground: the own record
// deleted, missing from a download, unreadable, or another own SSI.
TEST_F(RegisterPages, RightsLeaveWithTheOwnRecord)
{
    PermitOwn();
    Load();
    ASSERT_EQ(Profiles().Mask(), 7u);
    dialogs.calls.clear();
    // The record leaves the host before its delete update is read, so no reread can bring the
    // rights back.
    host.ssis.erase(kOwnSsi);
    host.Delete(SUBSCRIBER_RECORD_SSI, kOwnSsi);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_FALSE(browser.ChangesPermitted());
    EXPECT_EQ(browser.OwnHomeOrganization(), -1);
    EXPECT_EQ(Profiles().Mask(), kPageChangeBit);
    EXPECT_FALSE(dialogs.editable);
    // The profile and SSI dialogs hear of the lost rights before the SSI dialog hears of the
    // removal.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string> { "profile refresh", "ssi current", "ssi removed 3003" }));
    Profiles().OnDelete();
    EXPECT_TRUE(host.commands.empty());

    // Missing from the next download.
    Load();
    EXPECT_FALSE(browser.ChangesPermitted());
    EXPECT_EQ(Profiles().Mask(), kPageChangeBit);

    // Back in an update, then a reload without it.
    host.AddSsi(kOwnSsi, SSI_KIND_MOBILE, 10, "Own terminal").flags = 2;
    // The record comes back with flags 2 through an update, and the rights return with it.
    host.Put(SUBSCRIBER_RECORD_SSI, kOwnSsi);
    EXPECT_EQ(browser.ProcessUpdates(), -3);
    EXPECT_TRUE(browser.ChangesPermitted());
    EXPECT_EQ(Profiles().Mask(), 7u);
    browser.ClearAll();
    // ClearAll drops the rights and the home organization along with the rows.
    EXPECT_FALSE(browser.ChangesPermitted());
    EXPECT_EQ(browser.OwnHomeOrganization(), -1);
    browser.LoadAll(); // the cursor's pass is spent: nothing comes
    EXPECT_EQ(Profiles().Mask(), 0u);

    // Another identity after a reconnect.
    Load();
    ASSERT_EQ(Profiles().Mask(), 7u);
    // SetOwnSsi alone recomputes the rights: SSI 12's record grants no changes, so the pages fall
    // back to Details.
    browser.SetOwnSsi(12);
    EXPECT_FALSE(browser.ChangesPermitted());
    EXPECT_EQ(Profiles().Mask(), kPageChangeBit);

    // The own profile gone: the home organization is not known.
    browser.SetOwnSsi(kOwnSsi);
    // Without profile 10 the own SSI's home organization cannot be found, so changes are permitted
    // but no row matches it, and even the own SSI's row gets Details.
    host.profiles.erase(10);
    Load();
    EXPECT_TRUE(browser.ChangesPermitted());
    EXPECT_EQ(browser.OwnHomeOrganization(), -1);
    EXPECT_EQ(Ssis().Mask(), kPageChangeBit);
}

// One sort per batch of updates leaves the same rows and selection as one
// sort after each record: the same random updates, once in one tick, once a
// tick each. The register takes each change as its update is read, so both
// runs read the same records.
TEST_F(RegisterPages, OneSortPerBatchEqualsOneSortPerRecord)
{
    // A fixed seed makes the SSIs and the steps the same on every run.
    std::mt19937 random(7);
    for (std::uint32_t ssi = 100; ssi < 160; ++ssi)
        host.AddSsi(ssi, SSI_KIND_MOBILE, 10, "d" + std::to_string(random() % 10));
    struct Step {
        bool put;
        std::uint32_t ssi;
        std::string description;
    };
    std::vector<Step> steps;
    // About two thirds of the steps are puts; keys 100 to 179 reach past the loaded 100 to 159, so
    // steps add new rows, change listed ones and delete keys that are not listed.
    for (int i = 0; i < 300; ++i)
        steps.push_back({ random() % 3 != 0, 100 + static_cast<std::uint32_t>(random() % 80),
            "d" + std::to_string(random() % 10) });
    // Each run builds its own host and browser from copies of the fixture's profiles and SSIs, so
    // both runs start from the same records.
    const auto run = [&](bool oneTick, int column, int selected) {
        CFakeGuiHost fake;
        fake.downloaded = true;
        fake.profiles = host.profiles;
        fake.ssis = host.ssis;
        CRegisterBrowser b(fake.Table());
        EXPECT_EQ(fake.Table().InitDownload(), 0);
        b.LoadAll();
        CRegisterPage& page = b.Page(RegisterPageKind::Ssis);
        page.SortBy(column);
        page.SelectCell(selected, 0);
        for (const Step& s : steps) {
            fake.updates.push_back({ SUBSCRIBER_RECORD_SSI,
                static_cast<std::uint32_t>(s.put ? SUBSCRIBER_ACTION_PUT : SUBSCRIBER_ACTION_DELETE), s.ssi,
                [s](CFakeGuiHost& h) {
                    if (s.put)
                        h.AddSsi(s.ssi, SSI_KIND_MOBILE, 10, s.description);
                    else
                        h.ssis.erase(s.ssi);
                } });
            // In this run one ProcessUpdates per step sorts after each record; the other run sorts
            // once after all 300.
            if (!oneTick) {
                EXPECT_EQ(b.ProcessUpdates(), -3);
            }
        }
        if (oneTick) {
            EXPECT_EQ(b.ProcessUpdates(), -3);
        }
        std::vector<std::uint32_t> keys;
        for (int r = 0; r < page.DataRowCount(); ++r)
            keys.push_back(page.Row(r).key);
        // The row keys in order and the selected index are what both runs must agree on.
        return std::make_pair(keys, page.Selected());
    };
    for (int column : { 0, 2 })
        for (int selected : { -1, 0, 30, 59 }) {
            const auto batch = run(true, column, selected);
            const auto each = run(false, column, selected);
            EXPECT_EQ(batch.first, each.first) << column << " " << selected;
            EXPECT_EQ(batch.second, each.second) << column << " " << selected;
        }
}

} // namespace

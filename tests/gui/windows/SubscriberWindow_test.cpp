// The subscriber window on an X server of the test's own, the window plugin
// linked in beside the static core, with the gateway simulator serving a
// generated register: the window waits, fills, follows, deletes, reloads.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gui/wx/ChangeOrganizationDlg.h"
#include "gui/wx/CustomGrid.h"
#include "gui/wx/CustomTab.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/RegisterPageWindow.h"
#include "gui/wx/SubscriberRegDetailsDlg.h"
#include "gui/wx/SubscriberWindow.h"
#include "gui/wx/WindowLook.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenGrab.h"
#include "tests/gui/windows/ListGridSupport.h"
#include "tests/support/LoopbackGateway.h"
#include "tests/support/WorkingFolder.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/RegisterScript.h"

// Entry table of the window plugin, linked into this test binary; SetUp hands its address to the
// library before startup so the GUI is taken from here rather than loaded from a file.
extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;
using namespace subscriber_ids;

// Upper bound for each asynchronous wait below; the GUI thread, the simulator and the library all
// run on their own, so every check of a result is repeated until it holds or this time passes.
constexpr auto kWait = 60s;
// SSI the loopback gateway is configured with; RegisterDownload adds a record for it, so after a
// download the SSI page holds one row more than the generated register.
constexpr std::uint32_t kOwnSsi = 3003;
constexpr std::uint16_t kRegisterDataType = 78;
constexpr std::uint16_t kOmCommandType = 80;

// The generated register and the own SSI, which may change the register and
// is at home, through profile 0, in organization 0.
std::vector<gwsim::Bytes> RegisterDownload()
{
    // Generated register of 5 organizations, 10 profiles and 40 SSIs; with the own SSI inserted
    // below, a complete download gives the counts 5, 10 and 41 that Filled expects.
    std::vector<gwsim::Bytes> download = gwsim::GeneratedRegister({ 5, 10, 40 });
    gwsim::Bytes own = gwsim::SsiRecordBytes(kOwnSsi, SSI_KIND_MOBILE, 0, 0, 0, "Own terminal");
    // Overrides one byte of the own record after it is built, so the record differs from what
    // SsiRecordBytes alone yields.
    own[18] = 2;
    // Inserted before the download's final payload, so that payload stays the last one sent and
    // the own record arrives inside the download.
    download.insert(download.end() - 1,
        gwsim::RegisterDataPayload(
            gwsim::RegisterKind::DownloadRecord, gwsim::RegisterPut(gwsim::RegisterType::Ssi, kOwnSsi, own)));
    return download;
}

// Looks the window up by its id on every call, so it yields nullptr before the window exists and
// never holds a pointer across a shutdown; it must run on the GUI thread.
CSubscriberDlg* Window()
{
    return dynamic_cast<CSubscriberDlg*>(wxWindow::FindWindowById(kSubscriberWindowId));
}

// Snapshot of the window's visible state; counters and gridRows hold the organization, profile and
// SSI page in that order, the same order as the tabs.
struct SubscriberView {
    std::string title;
    std::string status;
    bool statusShown = false;
    std::array<std::string, 3> counters;
    std::array<int, 3> gridRows {};
    std::string selectedSsi; // column 0 of the SSI grid's cursor row
    bool shown = false;
};

// All fields are read inside one RunOnGui call, so they describe one moment; with no window the
// defaults stay, among them shown false and empty texts.
SubscriberView View()
{
    SubscriberView view;
    RunOnGui([&] {
        CSubscriberDlg* window = Window();
        if (window == nullptr)
            return;
        view.title = window->GetTitle().utf8_string();
        // Expects the status line to be a text control; the cast result is used without a check.
        auto* status = dynamic_cast<wxTextCtrl*>(window->FindWindow(kStatusLine));
        view.status = status->GetValue().utf8_string();
        view.statusShown = status->IsShown();
        const int ids[]
            = { subscriber_ids::kOrganizationCount, subscriber_ids::kProfileCount, subscriber_ids::kSsiCount };
        for (std::size_t i = 0; i < 3; ++i) {
            view.counters[i] = window->FindWindow(ids[i])->GetLabel().utf8_string();
            // Tab page i belongs to counter i, so a counter's label and its grid's row count can
            // be compared pair by pair.
            view.gridRows[i] = window->Tabs()->Page(i)->Grid()->GetNumberRows();
        }
        wxGrid* ssis = window->Tabs()->Page(2)->Grid();
        // A grid with no cursor reports row -1; selectedSsi then stays empty.
        if (ssis->GetGridCursorRow() >= 0)
            view.selectedSsi = ssis->GetCellValue(ssis->GetGridCursorRow(), 0).utf8_string();
        view.shown = window->IsShown();
    });
    return view;
}

// The cells of the SSI grid's row that shows ssi; empty when none does.
std::vector<std::string> SsiRow(std::uint32_t ssi)
{
    // Column 0 is compared with the decimal text of ssi and only the first matching row is copied;
    // for SSI 1000 this gives the eight cells of the SSI grid, from "1000" to the Blocked column.
    std::vector<std::string> cells;
    RunOnGui([&] {
        wxGrid* grid = Window()->Tabs()->Page(2)->Grid();
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 0) == std::to_string(ssi)) {
                for (int c = 0; c < grid->GetNumberCols(); ++c)
                    cells.push_back(grid->GetCellValue(r, c).utf8_string());
                return;
            }
    });
    return cells;
}

// Presses a button of a message box with this text once it is up; false
// while there is none.
bool PressInBox(const std::string& text, int button)
{
    // Walks every top-level window and presses the button in each shown message dialog whose text
    // matches exactly; callers repeat it inside Eventually because the box opens some time after
    // the click that causes it.
    bool pressed = false;
    RunOnGui([&] {
        for (wxWindow* box : wxTopLevelWindows) {
            if (!box->IsShown() || dynamic_cast<wxGenericMessageDialog*>(box) == nullptr)
                continue;
            if (static_cast<wxGenericMessageDialog*>(box)->GetMessage().utf8_string() != text)
                continue;
            if (wxWindow* control = box->FindWindow(button)) {
                // The button is pressed by sending its click event to the control's handler, as a
                // user's click would arrive, rather than by ending the dialog directly.
                wxCommandEvent click(wxEVT_BUTTON, button);
                click.SetEventObject(control);
                control->GetEventHandler()->ProcessEvent(click);
                pressed = true;
            }
        }
    });
    return pressed;
}

// A click that may open a modal box: posted, not waited for.
void ClickLater(int page, int id)
{
    // CallAfter queues the click and returns at once; if the handler then runs a modal loop, the
    // test thread is still free to find and answer the box. A negative page means a control of the
    // window itself, as used for Reload.
    wxTheApp->CallAfter([page, id] {
        wxWindow* parent = page < 0 ? static_cast<wxWindow*>(Window()) : Window()->Tabs()->Page(page);
        wxWindow* control = parent->FindWindow(id);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(click);
    });
}

std::size_t ModalDepth()
{
    // Starts at 1, so a wait for depth zero only succeeds once the GUI thread has actually
    // reported zero.
    std::size_t depth = 1;
    RunOnGui([&] { depth = ParentModalDepth(); });
    return depth;
}

// The text of an edit of a shown dialog; empty while the dialog is not shown.
std::string ShownValue(wxWindowID dialog, int edit)
{
    // Lets a test wait for a modal dialog to show and to carry the expected data in one condition,
    // e.g. the registration dialog's SSI edit reading "1000".
    std::string text;
    RunOnGui([&] {
        wxWindow* window = wxWindow::FindWindowById(dialog);
        if (window == nullptr || !window->IsShown())
            return;
        if (auto* control = dynamic_cast<wxTextCtrl*>(window->FindWindow(edit)))
            text = control->GetValue().utf8_string();
    });
    return text;
}

// A button of a dialog, pressed as a user presses it (on the GUI thread).
void Press(wxWindowID dialog, int button)
{
    // Runs on the GUI thread only, inside RunOnGui; dialog and button are assumed to exist and are
    // used without checks.
    wxWindow* control = wxWindow::FindWindowById(dialog)->FindWindow(button);
    wxCommandEvent click(wxEVT_BUTTON, button);
    click.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(click);
}

// Collects the texts of all commands of the OM type the simulator has received so far, each taken
// from byte 4 of its payload to the end, e.g. "22/00001000/DEL".
std::vector<std::string> OmCommands(gwsim::CSimulatorThread& sim)
{
    return sim.With([](gwsim::CGatewaySimulator& s) {
        std::vector<std::string> lines;
        for (const gwsim::Frame& f : s.ReceivedOfType(kOmCommandType))
            lines.emplace_back(f.payload.begin() + 4, f.payload.end());
        return lines;
    });
}

// Each test gets a fresh library on the test's own X server, a working folder of its own and a
// running gateway simulator; SetUp ends only once the subscriber window exists.
class SubscriberWindowOnXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before KorvaldenApiStartup, which builds the GUI from these entries.
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        // DISPLAY is set before startup so the GUI thread connects to the test's X server.
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-subscriber-window"));
        // The simulator starts before its port is read; Connect later points the loopback gateway
        // at that port.
        ASSERT_EQ(sim.Start(), 0);
        // The register goes out when the test sends it.
        port = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
        GuiRanInThisProcess() = true;
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        // The window is created at startup but, as the widget test shows, not shown until
        // SubscriberOpenGuiWindow is called.
        ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
    }
    void TearDown() override
    {
        // The library shuts down while the simulator still runs and is stopped after it; the
        // working folder is left last.
        KorvaldenApiShutdown();
        sim.Stop();
        EXPECT_TRUE(folder.Leave());
    }

    // Once the library has asked for the download (count requests so far).
    void SendRegister(std::size_t requests = 1)
    {
        // Frames of type 77 are counted as the library's download requests; requests is 2 for the
        // download after Reload. The ASSERTs here return only from this helper, and the caller's
        // following wait for Filled then fails.
        ASSERT_TRUE(sim.WaitFor([&](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) >= requests; }, 60000));
        // Payloads go out in RegisterDownload's order, each through the simulator thread.
        for (const gwsim::Bytes& payload : RegisterDownload())
            ASSERT_TRUE(sim.With([&](gwsim::CGatewaySimulator& s) { return s.Send(kRegisterDataType, payload); }));
    }
    void Connect()
    {
        // Points the library at the simulator as its gateway with the own SSI; the waits below
        // show when the window has learnt of the connection.
        ConfigureLoopbackGateway(port, kOwnSsi, 7, 262, 0xFFFFFFFF);
        // The status line must both say "Download in progress" and be shown; View is called twice,
        // so the two checks may come from two snapshots.
        ASSERT_TRUE(Eventually([] { return View().status == "Download in progress" && View().statusShown; }, kWait));
    }
    static bool Filled()
    {
        const SubscriberView v = View();
        // Complete means the status line is hidden and the counters as text as well as the grids'
        // row counts read 5, 10 and 41.
        return !v.statusShown && v.counters == std::array<std::string, 3> { "5", "10", "41" }
        && v.gridRows == std::array<int, 3> { 5, 10, 41 };
    }

    CWorkingFolder folder;
    gwsim::CSimulatorThread sim;
    // Port the simulator listens on, read in SetUp and passed to ConfigureLoopbackGateway.
    std::uint16_t port = 0;
};

TEST_F(SubscriberWindowOnXvfb, WidgetTreeOfTheWindowAndItsPages)
{
    // All widget checks run on the GUI thread, where wxWidgets objects may be touched.
    RunOnGui([] {
        CSubscriberDlg* window = Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->FindWindow(kHeader)->GetLabel(), "System Subscribers");
        EXPECT_EQ(window->FindWindow(kOrganizationLabel)->GetLabel(), "Org.:");
        EXPECT_EQ(window->FindWindow(kProfileLabel)->GetLabel(), "Profiles:");
        EXPECT_EQ(window->FindWindow(kSsiLabel)->GetLabel(), "SSIs:");
        EXPECT_EQ(window->FindWindow(kReload)->GetLabel(), "Reload");
        EXPECT_TRUE(window->FindWindow(kHeader)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
        auto* status = dynamic_cast<wxTextCtrl*>(window->FindWindow(kStatusLine));
        ASSERT_NE(status, nullptr);
        // The status line's text colour is checked exactly, component by component.
        EXPECT_EQ(status->GetForegroundColour(), wxColour(254, 2, 2));
        EXPECT_FALSE(status->IsEditable());
        EXPECT_TRUE((window->GetWindowStyleFlag() & wxRESIZE_BORDER) != 0);
        CMasterTabCtrl* tabs = window->Tabs();
        EXPECT_NE(dynamic_cast<CCustomTabCtrl*>(window->FindWindow(kBrowser)), nullptr);
        ASSERT_EQ(tabs->GetPageCount(), 3u);
        EXPECT_EQ(tabs->CurrentPage(), 0);
        const char* tabTexts[] = { "Organization", "Profile", "SSI" };
        const char* headers[] = { "Organization Register", "Profile Register", "SSI Register" };
        const char* labels[] = { "Org. no.:", "Profile:", "SSI:" };
        const std::vector<std::vector<std::string>> columns
            = { { "Org.", "Description", "Home", "Ass." }, { "Profile", "Description", "Org.", "SSI Count" },
                  { "SSI", "SSI Type", "Description", "Org", "Profile", "User No", "IP Address", "Blocked" } };
        for (std::size_t i = 0; i < 3; ++i) {
            CMasterTabDlgCustom* page = tabs->Page(i);
            EXPECT_EQ(tabs->GetPageText(i), tabTexts[i]);
            EXPECT_EQ(dynamic_cast<CCustomTabDialog*>(tabs->GetPage(i)), page);
            EXPECT_EQ(page->GetTitle(), tabTexts[i]);
            // Only the first page is active when the window is built, matching CurrentPage 0.
            EXPECT_EQ(page->IsActive(), i == 0);
            EXPECT_EQ(page->FindWindow(kPageHeader)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
            EXPECT_EQ(page->FindWindow(kPageHeader)->GetLabel(), headers[i]);
            EXPECT_EQ(page->FindWindow(kSearchLabel)->GetLabel(), labels[i]);
            EXPECT_NE(dynamic_cast<wxTextCtrl*>(page->FindWindow(kSearchEdit)), nullptr);
            EXPECT_EQ(page->FindWindow(kAddCopy)->GetLabel(), "Add/Copy");
            EXPECT_EQ(page->FindWindow(kDelete)->GetLabel(), "Delete");
            EXPECT_EQ(page->FindWindow(kRegistration)->IsShown(), i == 2);
            // Empty pages: every button disabled.
            for (int id : { kAddCopy, kChange, kDelete })
                EXPECT_FALSE(page->FindWindow(id)->IsEnabled()) << i << " " << id;
            CCustomGrid* grid = page->Grid();
            EXPECT_EQ(dynamic_cast<CCustomGrid*>(page->FindWindow(kGrid)), grid);
            EXPECT_FALSE(grid->HasOwnCells()) << "the page's rows";
            // Each grid starts sorted by column 0 ascending, which is why only column 0's header
            // is given the shadow colour.
            EXPECT_EQ(grid->GetSortColumn(), 0);
            EXPECT_TRUE(grid->GetSortAscending());
            EXPECT_EQ(grid->HeaderColour(0), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
            EXPECT_TRUE(grid->m_bSortOnHeaderClick);
            EXPECT_FALSE(grid->m_bEnterMovesCursor);
            EXPECT_EQ(grid->GetDefaultCellBackgroundColour(), *wxWHITE);
            EXPECT_EQ(grid->GetId(), kGrid);
            ASSERT_EQ(grid->GetNumberCols(), static_cast<int>(columns[i].size()));
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                EXPECT_EQ(grid->GetColLabelValue(c), columns[i][static_cast<std::size_t>(c)]);
            EXPECT_FALSE(grid->IsEditable());
            EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectRows);
        }
        // The IP Address column of the SSI page is sized from 90 design pixels, converted for this
        // grid by DesignPixels.
        EXPECT_EQ(tabs->Page(2)->Grid()->GetColSize(6), DesignPixels(tabs->Page(2)->Grid(), 90));
    });
    const SubscriberView view = View();
    EXPECT_EQ(view.title, "Subscriber Register");
    EXPECT_EQ(view.status, "Not connected");
    EXPECT_TRUE(view.statusShown);
    EXPECT_EQ(view.counters, (std::array<std::string, 3> { "0", "0", "0" }));
    // Startup creates the window but leaves it hidden; its status says "Not connected" with every
    // counter at 0.
    EXPECT_FALSE(view.shown);
}

TEST_F(SubscriberWindowOnXvfb, EveryPageColumnShowsItsHeaderAndWidestValue)
{
    // Organizations and profiles are 16-bit numbers, SSIs 7 digits, user
    // numbers up to 8; texts of no fixed length have no widest value.
    const std::vector<guitest::ColumnRoom> pages[] = {
        { { 0, { "65535" } }, { 1, {} }, { 2, { "65535" } }, { 3, { "65535" } } },
        { { 0, { "65535" } }, { 1, {} }, { 2, { "65535" } }, { 3, { "9999999" } } },
        { { 0, { "9999999" } }, { 1, { "Mobile", "Group", "Application", "Dial-In", "Emergency", "Unknown" } },
            { 2, {} }, { 3, { "65535" } }, { 4, { "65535" } }, { 5, { "99999999" } }, { 6, { "255.255.255.255" } },
            { 7, { "Yes" } } },
    };
    // Each page is checked on the GUI thread, the page index traced so a failure names its page.
    RunOnGui([&] {
        CMasterTabCtrl* tabs = Window()->Tabs();
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            guitest::ExpectColumnsShowTheirTexts(tabs->Page(i)->Grid(), pages[i]);
        }
    });
}

TEST_F(SubscriberWindowOnXvfb, WaitsFillsFollowsDeletesAndReloads)
{
    // Shows the window made at startup; 0 is the success code.
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return View().shown; }, kWait));
    ASSERT_TRUE(Eventually([] { return View().status == "Not connected"; }, kWait));
    RunOnGui([] { GrabWindow(Window(), "subscriber-not-connected"); });

    Connect();
    // Once connected, the title starts with the own SSI.
    EXPECT_EQ(View().title, "SSI: 3003 - Subscriber Register");
    RunOnGui([] { GrabWindow(Window(), "subscriber-download-in-progress"); });
    SendRegister();
    ASSERT_TRUE(Eventually(Filled, kWait)) << View().counters[2];
    // A mobile record of the generated register; its IP Address shows as dotted text and the User
    // No and Blocked cells are empty.
    EXPECT_EQ(SsiRow(1000), (std::vector<std::string> { "1000", "Mobile", "SSI 1000", "0", "0", "", "0.0.0.1", "" }));
    EXPECT_EQ(SsiRow(kOwnSsi), (std::vector<std::string> { "3003", "Mobile", "Own terminal", "0", "0", "", "", "" }));

    // An update from the gateway changes one row.
    const std::vector<std::string> before = SsiRow(4194);
    // Replacement record for SSI 2597 sent as an update, not as a download record; only the
    // Description cell is checked afterwards.
    const gwsim::Bytes renamed = gwsim::SsiRecordBytes(2597, SSI_KIND_GROUP, 1, 1000001, 0, "Renamed group");
    ASSERT_TRUE(sim.With([&](gwsim::CGatewaySimulator& s) {
        return s.Send(kRegisterDataType,
            gwsim::RegisterDataPayload(
                gwsim::RegisterKind::UpdateRecord, gwsim::RegisterPut(gwsim::RegisterType::Ssi, 2597, renamed)));
    }));
    ASSERT_TRUE(Eventually([] { return SsiRow(2597).at(2) == "Renamed group"; }, kWait));
    EXPECT_EQ(SsiRow(4194), before);
    // Still complete with the same counts: the update replaced a row and added none.
    EXPECT_TRUE(Filled());

    // SSI 1000 of the own organization, selected on the SSI page.
    RunOnGui([] {
        // The cursor goes to column 1 of SSI 1000's row; View reads column 0 of the cursor row, so
        // selectedSsi becomes "1000".
        Window()->Tabs()->SetSelection(2);
        wxGrid* grid = Window()->Tabs()->Page(2)->Grid();
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 0) == "1000")
                grid->SetGridCursor(r, 1);
    });
    ASSERT_EQ(View().selectedSsi, "1000");
    RunOnGui([] {
        CMasterTabDlgCustom* page = Window()->Tabs()->Page(2);
        EXPECT_TRUE(page->FindWindow(kDelete)->IsEnabled());
        EXPECT_EQ(page->FindWindow(kChange)->GetLabel(), "Change");
        // Selecting a row also puts its SSI into the page's search edit.
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(page->FindWindow(kSearchEdit))->GetValue(), "1000");
        GrabWindow(Window(), "subscriber-ssi-page");
    });
    // The question shows the SSI padded with zeros to eight digits, 1000 becoming 00001000.
    const std::string question = "Are you sure you want to delete the subscriber with SSI: 00001000 ?";
    ClickLater(2, kDelete);
    ASSERT_TRUE(Eventually([&] { return PressInBox(question, wxID_NO); }, kWait));
    // No must close the box without sending; ModalDepth back at 0 shows the modal loop has ended
    // before the second click.
    ASSERT_TRUE(Eventually([] { return ModalDepth() == 0; }, kWait));
    ClickLater(2, kDelete);
    ASSERT_TRUE(Eventually([&] { return PressInBox(question, wxID_YES); }, kWait));
    ASSERT_TRUE(Eventually([&] { return !OmCommands(sim).empty(); }, kWait));
    // Only the Yes answer sent a command; had No sent one too, two entries would be listed.
    EXPECT_EQ(OmCommands(sim), (std::vector<std::string> { "22/00001000/DEL" })) << "No sent nothing";
    EXPECT_TRUE(sim.With([](gwsim::CGatewaySimulator& s) { return s.Violations().empty(); }));
    // The Delete key in the grid asks the same.
    wxTheApp->CallAfter([] {
        wxGrid* grid = Window()->Tabs()->Page(2)->Grid();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        key.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(key);
    });
    ASSERT_TRUE(Eventually([&] { return PressInBox(question, wxID_NO); }, kWait));
    ASSERT_TRUE(Eventually([] { return ModalDepth() == 0; }, kWait));
    // Still the single command of the Yes answer; the second No sent nothing.
    EXPECT_EQ(OmCommands(sim).size(), 1u);
    // Enter in the grid opens the selected SSI and leaves the cursor on it.
    wxTheApp->CallAfter([] {
        wxGrid* grid = Window()->Tabs()->Page(2)->Grid();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(key);
    });
    ASSERT_TRUE(Eventually([] { return ViewWindow(kSubscriberDetailsDialogId).shown; }, kWait));
    // Closed through EndModal on the GUI thread, as the dialog's Cancel would close it.
    ASSERT_TRUE(RunOnGui(
        [] { static_cast<wxDialog*>(wxWindow::FindWindowById(kSubscriberDetailsDialogId))->EndModal(wxID_CANCEL); }));
    ASSERT_TRUE(Eventually([] { return ModalDepth() == 0; }, kWait));
    EXPECT_EQ(View().selectedSsi, "1000");

    // Details on the organization page opens the organization dialog for the
    // selected organization; Cancel says nothing.
    RunOnGui([] { Window()->Tabs()->SetSelection(0); });
    ClickLater(0, kChange);
    // Change on the organization page opens the organization dialog filled with organization 0,
    // the first row.
    ASSERT_TRUE(
        Eventually([] { return ShownValue(kChangeOrganizationDlgId, organization_ids::kNumber) == "0"; }, kWait));
    RunOnGui([] { GrabWindow(wxWindow::FindWindowById(kChangeOrganizationDlgId), "subscriber-organization-dialog"); });
    // Press runs synchronously inside RunOnGui and only returns once the dialog's handler has run.
    ASSERT_TRUE(RunOnGui([] { Press(kChangeOrganizationDlgId, organization_ids::kCancel); }));
    ASSERT_TRUE(Eventually([] { return ModalDepth() == 0; }, kWait));
    // Registration on the SSI page opens the registration of the selected SSI.
    RunOnGui([] { Window()->Tabs()->SetSelection(2); });
    ClickLater(2, kRegistration);
    // The registration dialog is filled with the SSI of the row selected earlier, 1000.
    ASSERT_TRUE(Eventually([] { return ShownValue(kRegDetailsDlgId, reg_details_ids::kSsi) == "1000"; }, kWait));
    RunOnGui([] { GrabWindow(wxWindow::FindWindowById(kRegDetailsDlgId), "subscriber-registration-dialog"); });
    ASSERT_TRUE(RunOnGui([] { Press(kRegDetailsDlgId, reg_details_ids::kClose); }));
    ASSERT_TRUE(Eventually([] { return ModalDepth() == 0; }, kWait));

    // Change on the SSI page opens the SSI details dialog.
    ClickLater(2, kChange);
    ASSERT_TRUE(Eventually([] { return ViewWindow(kSubscriberDetailsDialogId).shown; }, kWait));
    RunOnGui([] { GrabWindow(wxWindow::FindWindowById(kSubscriberDetailsDialogId), "subscriber-ssi-details-dialog"); });
    ASSERT_TRUE(RunOnGui(
        [] { static_cast<wxDialog*>(wxWindow::FindWindowById(kSubscriberDetailsDialogId))->EndModal(wxID_CANCEL); }));
    ASSERT_TRUE(Eventually([] { return ModalDepth() == 0; }, kWait));

    // Hiding and showing keep the pages and the selection.
    ASSERT_TRUE(RunOnGui([] { Window()->Close(); }));
    EXPECT_FALSE(View().shown);
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return View().shown; }, kWait));
    EXPECT_EQ(View().selectedSsi, "1000");
    EXPECT_TRUE(Filled());
    // Escape hides it too; the window stays and follows.
    ASSERT_TRUE(RunOnGui([] {
        // Escape reaches the window as a char-hook event, the event a top-level window gets before
        // its children.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(Window());
        Window()->GetEventHandler()->ProcessEvent(key);
    }));
    EXPECT_TRUE(Eventually([] { return !View().shown; }, kWait));
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return View().shown; }, kWait));

    // Reload empties the pages until the new download is complete.
    ClickLater(-1, kReload);
    ASSERT_TRUE(Eventually(
        [] {
            const SubscriberView v = View();
            // During the new download the status line is shown again and every counter and grid is
            // back at zero.
            return v.statusShown && v.counters == std::array<std::string, 3> { "0", "0", "0" }
            && v.gridRows == std::array<int, 3> { 0, 0, 0 };
        },
        kWait));
    // Waits for the library's second download request, sent after Reload, before the register goes
    // out again.
    SendRegister(2);
    ASSERT_TRUE(Eventually(Filled, kWait));
    RunOnGui([] {
        CRegisterPage& page = Window()->Browser().Page(RegisterPageKind::Ssis);
        EXPECT_TRUE(Window()->Browser().ChangesPermitted());
        // The SSI page's model mask is compared with 7; Selected is streamed to help read a
        // failure.
        EXPECT_EQ(page.Mask(), 7u) << page.Selected();
        EXPECT_TRUE(Window()->Tabs()->Page(2)->FindWindow(kDelete)->IsEnabled());
    });
    RunOnGui([] { GrabWindow(Window(), "subscriber-filled"); });
}

// The profile page's row of this profile selected, Change clicked: the title
// of the profile dialog that opens, which is closed again.
std::string OpenProfileTitle(std::uint32_t number)
{
    // Switches to the profile page and puts the cursor on the row whose column 0 holds the number;
    // with no such row the cursor stays where it was.
    RunOnGui([number] {
        Window()->Tabs()->SetSelection(1);
        wxGrid* grid = Window()->Tabs()->Page(1)->Grid();
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 0) == std::to_string(number))
                grid->SetGridCursor(r, 1);
    });
    ClickLater(1, kChange);
    std::string title;
    // The result of Eventually is ignored here: if no profile dialog shows within kWait, the
    // returned title stays empty and the caller's comparison fails.
    Eventually(
        [&] {
            RunOnGui([&] {
                wxWindow* dialog = wxWindow::FindWindowById(kChangeProfileDlgId);
                if (dialog != nullptr && dialog->IsShown())
                    title = dialog->GetLabel().utf8_string();
            });
            return !title.empty();
        },
        kWait);
    RunOnGui([] {
        // Cancels the dialog if it exists, then waits for the modal loop to end so the next action
        // starts with no box open.
        if (auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(kChangeProfileDlgId)))
            dialog->EndModal(wxID_CANCEL);
    });
    Eventually([] { return ModalDepth() == 0; }, kWait);
    return title;
}

// Holds back the GUI thread's one-second connection-state tick while it is
// installed, so a test orders the tell after a download. Install and Remove
// go through RunOnGui.
class CTickGate : public wxEventFilter {
public:
    // Removing on destruction keeps a filter from staying registered after the gate is gone;
    // Remove goes through RunOnGui too.
    ~CTickGate() override { Remove(); }
    void Install()
    {
        RunOnGui([this] {
            // m_installed makes Install and Remove idempotent, so a second call adds or removes
            // nothing; the flag is only touched on the GUI thread.
            if (!m_installed)
                wxEvtHandler::AddFilter(this);
            m_installed = true;
        });
    }
    void Remove()
    {
        RunOnGui([this] {
            if (m_installed)
                wxEvtHandler::RemoveFilter(this);
            m_installed = false;
        });
    }
    // Runs on the GUI thread for every event while installed.
    int FilterEvent(wxEvent& event) override
    {
        // Only timer events whose timer is owned by the application object are swallowed; every
        // other event, timers of windows included, passes on as usual.
        if (event.GetEventType() == wxEVT_TIMER
            && static_cast<wxTimerEvent&>(event).GetTimer().GetOwner() == static_cast<wxEvtHandler*>(wxTheApp))
            return Event_Processed;
        return Event_Skip;
    }

private:
    // Written and read only inside the RunOnGui lambdas, so the GUI thread alone touches it.
    bool m_installed = false;
};

// The register is complete before the window is told that the node is known
// (a small register, or a reconnect): the status line stays away and the
// own record, loaded already, gives the rights without a further update.
TEST_F(SubscriberWindowOnXvfb, ADownloadDoneBeforeTheStateTickLeavesNoStatusAndTheOwnProfileChangeable)
{
    // The simulator answers the library's download request by itself from this script, so this
    // test never calls SendRegister.
    sim.With([](gwsim::CGatewaySimulator& s) { s.GetScript().registerDownload = RegisterDownload(); });
    const auto toldConnected = [] { return View().status == "Download in progress"; };
    // Checked after each download: the register is complete with the status line hidden, changes
    // are permitted, the own home organization is 0 and profile 0 opens as changeable.
    const auto expectFollowingWithRights = [](const char* when) {
        // The tell that set the text has decided the line's look too; no
        // later tick tells an unchanged state again.
        EXPECT_TRUE(Filled()) << when << ": status shown " << View().statusShown;
        RunOnGui([when] {
            EXPECT_TRUE(Window()->Browser().ChangesPermitted()) << when;
            EXPECT_EQ(Window()->Browser().OwnHomeOrganization(), 0) << when;
        });
        EXPECT_EQ(OpenProfileTitle(0), "Change Profile") << when;
    };
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return View().status == "Not connected"; }, kWait));
    // While the gate holds back the tick, the connection reaches the library and the whole
    // download arrives before the window is told the node is known.
    CTickGate gate;
    gate.Install();
    ConfigureLoopbackGateway(port, kOwnSsi, 7, 262, 0xFFFFFFFF);
    ASSERT_TRUE(Eventually(Filled, kWait));
    gate.Remove();
    // Once the tick runs again the window shows the connection text, while Filled afterwards
    // requires the line itself to stay hidden.
    ASSERT_TRUE(Eventually(toldConnected, kWait));
    expectFollowingWithRights("first download");

    // The link goes and comes back; the new download is complete first.
    sim.With([](gwsim::CGatewaySimulator& s) { s.CloseConnection(); });
    // Dropping the simulator's link must bring back the shown "Not connected" line before the gate
    // is installed again.
    ASSERT_TRUE(Eventually([] { return View().status == "Not connected" && View().statusShown; }, kWait));
    gate.Install();
    // The second request count marks the reconnect's download request.
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) >= 2; }, 60000));
    ASSERT_TRUE(Eventually(Filled, kWait));
    gate.Remove();
    ASSERT_TRUE(Eventually(toldConnected, kWait));
    expectFollowingWithRights("after the reconnect");
    // The simulator recorded no protocol violation during either download.
    EXPECT_TRUE(sim.With([](gwsim::CGatewaySimulator& s) { return s.Violations().empty(); }));
}

// A point of the notebook's tab of this page, in the notebook's client
// coordinates; on the GUI thread.
wxPoint TabPoint(CMasterTabCtrl* tabs, int page)
{
    // Scans the tab strip's top band, y from 2 to 38 in steps of 2 and x in steps of 4, for the
    // first point HitTest places on the page's tab; the returned point lies 8 to the right and 4
    // below it, and (-1, -1) means no tab was found.
    for (int y = 2; y < 40; y += 2)
        for (int x = 2; x < tabs->GetClientSize().x; x += 4)
            if (tabs->HitTest(wxPoint(x, y)) == page)
                return wxPoint(x + 8, y + 4);
    return wxPoint(-1, -1);
}

// What an operator's keys reach on a page, clicked and typed through the X
// server: the grid after a tab click, and no Change or Delete once Escape
// has taken the shown selection away.
TEST_F(SubscriberWindowOnXvfb, ATabClickPutsKeysIntoTheGridAndEscapeLeavesNoActionOnAHiddenRow)
{
    // As in the state-tick test, the simulator sends the download on request from its script.
    sim.With([](gwsim::CGatewaySimulator& s) { s.GetScript().registerDownload = RegisterDownload(); });
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return View().shown; }, kWait));
    ConfigureLoopbackGateway(port, kOwnSsi, 7, 262, 0xFFFFFFFF);
    ASSERT_TRUE(Eventually(Filled, kWait));
    // Waits for changes to be permitted as well, so that a row selection can enable Change and
    // Delete.
    ASSERT_TRUE(Eventually(
        [] {
            bool permitted = false;
            RunOnGui([&] { permitted = Window()->Browser().ChangesPermitted(); });
            return permitted;
        },
        kWait));

    // A real pointer click through the X server, at the SSI tab's point turned into screen
    // coordinates.
    RunOnGui([] {
        CMasterTabCtrl* tabs = Window()->Tabs();
        const wxPoint at = TabPoint(tabs, 2);
        ASSERT_GE(at.x, 0);
        wxUIActionSimulator input;
        input.MouseMove(tabs->ClientToScreen(at));
        input.MouseClick();
    });
    ASSERT_TRUE(Eventually(
        [] {
            int current = -1;
            RunOnGui([&] { current = Window()->Tabs()->CurrentPage(); });
            return current == 2;
        },
        kWait));
    // Walks up from the focused window, since focus may lie in one of the grid's child windows
    // rather than on the grid itself.
    const auto focusInGrid = [] {
        bool inGrid = false;
        RunOnGui([&] {
            CCustomGrid* grid = Window()->Tabs()->Page(2)->Grid();
            for (wxWindow* w = wxWindow::FindFocus(); w != nullptr && !inGrid; w = w->GetParent())
                inGrid = w == grid;
        });
        return inGrid;
    };
    EXPECT_TRUE(Eventually(focusInGrid, 5s)) << "focus after the tab click";
    const auto searchText = [] {
        std::string text;
        RunOnGui([&] {
            text = dynamic_cast<wxTextCtrl*>(Window()->Tabs()->Page(2)->FindWindow(kSearchEdit))
                       ->GetValue()
                       .utf8_string();
        });
        return text;
    };
    const std::string before = searchText();
    // A key typed through the X server after the tab click must go to the grid, not to the search
    // edit.
    RunOnGui([] { wxUIActionSimulator().Char('7'); });
    // An empty call makes one more round trip through the GUI thread before the search text is
    // read.
    RunOnGui([] {});
    EXPECT_EQ(searchText(), before) << "a typed key went into the search text";

    // A real click on the row of SSI 1000, then Escape in the grid.
    int row = -1;
    RunOnGui([&] {
        wxGrid* grid = Window()->Tabs()->Page(2)->Grid();
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 0) == "1000")
                row = r;
    });
    ASSERT_GE(row, 0);
    // guitest's real click on the cell's row, the target row given as row + 1.
    ASSERT_TRUE(guitest::RealClickCell(Window()->Tabs()->Page(2)->Grid(), row + 1, 2, guitest::ClickAt::Beside));
    const auto buttons = [] {
        std::pair<bool, bool> enabled;
        RunOnGui([&] {
            CMasterTabDlgCustom* page = Window()->Tabs()->Page(2);
            enabled = { page->FindWindow(kChange)->IsEnabled(), page->FindWindow(kDelete)->IsEnabled() };
        });
        return enabled;
    };
    ASSERT_TRUE(Eventually([&] { return buttons() == std::pair { true, true }; }, kWait));
    ASSERT_TRUE(Eventually(focusInGrid, 5s));
    // Escape is typed through the X server into the grid, which must hold the focus.
    RunOnGui([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    ASSERT_TRUE(Eventually(
        [] {
            bool selection = true;
            RunOnGui([&] { selection = Window()->Tabs()->Page(2)->Grid()->IsSelection(); });
            return !selection;
        },
        kWait))
        << "Escape clears the grid's selection";
    // With no selection shown, Change and Delete are both disabled within 5 s.
    EXPECT_TRUE(Eventually(
        [&] {
            return buttons() == std::pair { false, false };
        },
        5s))
        << "Change " << buttons().first << ", Delete " << buttons().second;
    // Unlike the window-level Escape earlier, Escape in the grid must leave the window shown.
    EXPECT_TRUE(View().shown) << "Escape in the grid does not hide the window";
}

// The colour of one pixel of a window, read from the screen.
wxColour ScreenPixel(wxWindow* window, const wxPoint& point)
{
    // Update paints any pending area first, so the grab reads what is drawn now; a failed grab
    // yields an invalid colour, which never equals an expected one.
    window->Update();
    const wxImage image = GrabScreen(wxRect(window->ClientToScreen(point), wxSize(1, 1)));
    return image.IsOk() ? wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)) : wxColour();
}

// The header's colour near the left edge of the column.
wxColour HeaderPixel(CGridCtrlNusk* grid, int col)
{
    // Three pixels right of the column's left edge in the header window, after scrolling is
    // applied, and three pixels down.
    const wxPoint at(grid->CalcScrolledPosition(wxPoint(grid->CellToRect(0, col).x, 0)).x + 3, 3);
    return ScreenPixel(grid->GetGridColLabelWindow(), at);
}

// How many pixels of the arrow's top and of its bottom pixel row are drawn
// (differ from the shaded header).
std::pair<int, int> ArrowRows(CGridCtrlNusk* grid, int col)
{
    wxWindow* header = grid->GetGridColLabelWindow();
    header->Update();
    // The arrow's area in header coordinates, grabbed from the screen; its top and bottom pixel
    // rows are counted separately.
    const wxRect arrow = grid->SortArrowRect(col);
    const wxImage image = GrabScreen(wxRect(header->ClientToScreen(arrow.GetPosition()), arrow.GetSize()));
    const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const auto ink = [&](int y) {
        int count = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            count += wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != shade ? 1 : 0;
        return count;
    };
    // An up-pointing arrow is narrow at the top and wide at the bottom, so its bottom row counts
    // more inked pixels; e.g. 1 on top and 7 at the bottom pass the ascending check.
    return image.IsOk() ? std::pair { ink(0), ink(image.GetHeight() - 1) } : std::pair { 0, 0 };
}

// The gaps between a cell's text and its left and right edges, read from
// the screen (the cell's own background taken at its top-left corner).
std::pair<int, int> TextGaps(CGridCtrlNusk* grid, int row, int col)
{
    wxWindow* cells = grid->GetGridWindow();
    cells->Update();
    // The cell's rectangle turned into screen coordinates, scrolling included, then shrunk by one
    // pixel on each side so the grid lines are not taken for text.
    wxRect rect = grid->CellToRect(row, col);
    rect.SetPosition(cells->ClientToScreen(grid->CalcScrolledPosition(rect.GetPosition())));
    const wxImage image = GrabScreen(rect.Deflate(1));
    if (!image.IsOk())
        return { -1, -1 };
    const wxColour background(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    int first = -1;
    int last = -1;
    // Pixel columns are scanned from the left; a column counts as text once any pixel in it
    // differs from the background, and the first such column stops the inner loop.
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    // Left gap is the first text column, right gap the columns after the last one; e.g. an image
    // 60 wide with text from x 40 to 57 gives (40, 2), which passes the right-alignment check.
    return first < 0 ? std::pair { -1, -1 } : std::pair { first, image.GetWidth() - 1 - last };
}

// The grid row of the first row whose column holds the text; -1 when none.
int RowWith(wxGrid* grid, int col, const wxString& text)
{
    // Returns the first matching row, as displayed under the current sort order.
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        if (grid->GetCellValue(r, col) == text)
            return r;
    return -1;
}

// A real click on the header of a column, at a third of its width or (a
// second click, never taken for a double click) at two thirds.
void ClickHeader(CGridCtrlNusk* grid, int col, bool again = false)
{
    RunOnGui([grid, col, again] {
        wxWindow* header = grid->GetGridColLabelWindow();
        // Left edge of the column after scrolling plus a third, or two thirds, of its width, so
        // two clicks on the same header land at different points.
        const int x = grid->CalcScrolledPosition(wxPoint(grid->CellToRect(0, col).x, 0)).x
            + grid->GetColSize(col) * (again ? 2 : 1) / 3;
        wxUIActionSimulator input;
        input.MouseMove(header->ClientToScreen(wxPoint(x, grid->GetColLabelSize() / 2)));
        input.MouseClick();
    });
}

TEST_F(SubscriberWindowOnXvfb, PagesShowTheirGridLooksAndTheWindowErasesAroundTheGrid)
{
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return View().shown; }, kWait));
    Connect();
    SendRegister();
    ASSERT_TRUE(Eventually(Filled, kWait));
    // Waits until the X server itself shows a window with this title, so screen reads below see a
    // mapped window.
    ASSERT_TRUE(Eventually([] { return ServerShowsWindow("Subscriber Register"); }, kWait));
    const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);

    // The organization page's header tips always show; the pointer brings one up.
    RunOnGui([] {
        // On the organization page every header has its tip to show, whether or not its text fits.
        CCustomGrid* grid = Window()->Tabs()->Page(0)->Grid();
        const char* tips[] = { "Organization Number", "Description", "Home Organization Profile Count",
            "Associated Organization Profile Count" };
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid->HeaderTipToShow(c), tips[c]) << c;
        EXPECT_EQ(Window()->Tabs()->Page(2)->Grid()->HeaderTipToShow(0), "") << "fits, and has no tip of its own";
        grid->SetFocus();
        wxWindow* header = grid->GetGridColLabelWindow();
        const wxPoint at(grid->CellToRect(0, 1).x + grid->GetColSize(1) / 2, grid->GetColLabelSize() / 2);
        wxUIActionSimulator input;
        // Two moves, the first two pixels above the target, so the header receives motion at the
        // point where the tip is to show.
        input.MouseMove(header->ClientToScreen(at - wxPoint(0, 2)));
        input.MouseMove(header->ClientToScreen(at));
    });
    EXPECT_TRUE(Eventually(
        [] {
            wxString tip;
            RunOnGui([&] { tip = Window()->Tabs()->Page(0)->Grid()->ShownTipText(); });
            return tip == "Description";
        },
        kWait));
    RunOnGui([] { GrabWindow(Window(), "subscriber-organization-header-tip"); });

    // The SSI page: number cells at the right, texts at the left, the IP
    // Address cell of a group shaded, the sort column's header shaded.
    RunOnGui([] { Window()->Tabs()->SetSelection(2); });
    CMasterTabDlgCustom* page = nullptr;
    CCustomGrid* grid = nullptr;
    RunOnGui([&] {
        page = Window()->Tabs()->Page(2);
        grid = page->Grid();
        // Scrolls to the top first; the group and mobile rows are looked up afterwards.
        grid->MakeCellVisible(0, 0);
    });
    int group = -1;
    int mobile = -1;
    RunOnGui([&] {
        group = RowWith(grid, 1, "Group");
        mobile = RowWith(grid, 0, "1000");
        ASSERT_GE(group, 0);
        ASSERT_GE(mobile, 0);
        // The IP Address cell is shaded for a group row only; a mobile row keeps the white
        // default.
        EXPECT_EQ(grid->GetCellBackgroundColour(group, kSsiIpAddressColumn), page->ShadeColour());
        EXPECT_EQ(grid->GetCellBackgroundColour(mobile, kSsiIpAddressColumn), *wxWHITE);
        grid->MakeCellVisible(group, 0);
    });
    EXPECT_TRUE(Eventually(
        [&] {
            wxColour pixel;
            RunOnGui([&] {
                const wxRect cell = grid->CellToRect(group, kSsiIpAddressColumn);
                pixel = ScreenPixel(
                    grid->GetGridWindow(), grid->CalcScrolledPosition(cell.GetPosition()) + wxPoint(4, 4));
            });
            return pixel == page->ShadeColour();
        },
        kWait))
        << "the group's IP Address cell on the screen";
    // Scrolls the mobile row into view for the alignment reads below.
    RunOnGui([&] { grid->MakeCellVisible(mobile, 0); });
    // What the screen shows once the toolkit has drawn it.
    const auto screenShows = [](const std::function<bool()>& check) {
        return Eventually(
            [&] {
                bool shown = false;
                RunOnGui([&] { shown = check(); });
                return shown;
            },
            kWait);
    };
    EXPECT_TRUE(screenShows([&] {
        const auto [numberLeft, numberRight] = TextGaps(grid, mobile, 0);
        // A right-aligned number leaves a larger gap on the left and at most three pixels on the
        // right.
        return numberLeft > numberRight && numberRight >= 0 && numberRight <= 3;
    })) << "the SSI is right-aligned";
    EXPECT_TRUE(screenShows([&] {
        const auto [textLeft, textRight] = TextGaps(grid, mobile, 1);
        return textLeft >= 0 && textLeft < textRight;
    })) << "the type is left-aligned";
    // Before any click, only the sort column 0 has a shaded header.
    EXPECT_TRUE(screenShows([&] { return HeaderPixel(grid, 0) == shade && HeaderPixel(grid, 2) != shade; }));

    // A header click sorts by Description; a second one turns the order round.
    const auto sortedBy = [&](int col, bool ascending) {
        return Eventually(
            [&] {
                bool sorted = false;
                RunOnGui([&] {
                    const CRegisterPage& model = page->Model();
                    sorted = model.SortColumn() == col && model.SortAscending() == ascending
                        && grid->GetSortColumn() == col && grid->GetSortAscending() == ascending;
                });
                return sorted;
            },
            kWait);
    };
    ClickHeader(grid, 2);
    ASSERT_TRUE(sortedBy(2, true));
    RunOnGui([&] {
        for (int r = 1; r < grid->GetNumberRows(); ++r)
            ASSERT_LE(grid->GetCellValue(r - 1, 2).CmpNoCase(grid->GetCellValue(r, 2)), 0) << r;
        // The old sort column loses its arrow.
        EXPECT_TRUE(grid->SortArrowRect(0).IsEmpty());
    });
    EXPECT_TRUE(Eventually(
        [&] {
            bool shown = false;
            RunOnGui([&] { shown = HeaderPixel(grid, 2) == shade && HeaderPixel(grid, 0) != shade; });
            return shown;
        },
        kWait))
        << "the shade moved to the new sort column";
    EXPECT_TRUE(screenShows([&] {
        const auto [top, bottom] = ArrowRows(grid, 2);
        // An ascending arrow has its wide row at the bottom: bottom must exceed top by more than
        // two pixels.
        return bottom > top + 2;
    })) << "an ascending arrow points up";
    RunOnGui([] { GrabWindow(Window(), "subscriber-ssi-sorted-by-description"); });
    ClickHeader(grid, 2, true);
    ASSERT_TRUE(sortedBy(2, false));
    RunOnGui([&] {
        for (int r = 1; r < grid->GetNumberRows(); ++r)
            ASSERT_GE(grid->GetCellValue(r - 1, 2).CmpNoCase(grid->GetCellValue(r, 2)), 0) << r;
    });
    EXPECT_TRUE(screenShows([&] {
        const auto [top, bottom] = ArrowRows(grid, 2);
        return top > bottom + 2;
    })) << "a descending arrow points down";
    RunOnGui([&] {
        // A narrow column ends its texts in an ellipsis.
        grid->SetColSize(2, 40);
        grid->ForceRefresh();
        grid->Update();
        GrabWindow(Window(), "subscriber-ssi-narrow-description");
        // A double click on its border fits it to its header and cells (the
        // toolkit's events: the server's timing of two clicks is no test's).
        wxWindow* header = grid->GetGridColLabelWindow();
        // The column's border is the pixel right after its last one, in header coordinates after
        // scrolling.
        const int border = grid->CalcScrolledPosition(wxPoint(grid->CellToRect(0, 2).GetRight() + 1, 0)).x;
        // A double click followed by its button release, sent as the toolkit's events to the
        // header window.
        for (const wxEventType type : { wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP }) {
            wxMouseEvent mouse(type);
            mouse.SetPosition(wxPoint(border, grid->GetColLabelSize() / 2));
            mouse.SetEventObject(header);
            header->GetEventHandler()->ProcessEvent(mouse);
        }
    });
    EXPECT_TRUE(Eventually(
        [&] {
            int width = 0;
            RunOnGui([&] { width = grid->GetColSize(2); });
            // Wider than 60 pixels means the column grew past its narrowed 40 pixels to fit its
            // header and cells.
            return width > 60;
        },
        kWait))
        << "fitted to Description and the longest description";

    // Enter in the search edit searches (on its key-up) and closes nothing:
    // the toolkit's events of the key, as the edit gets them.
    RunOnGui([&] {
        auto* search = dynamic_cast<wxTextCtrl*>(page->FindWindow(kSearchEdit));
        search->SetFocus();
        // ChangeValue sets the text without sending a text event, so only the keys below start the
        // search.
        search->ChangeValue("2597");
        // The three events of one Return press in the order the edit gets them; the search runs on
        // the key-up.
        for (const wxEventType type : { wxEVT_CHAR_HOOK, wxEVT_KEY_DOWN, wxEVT_KEY_UP }) {
            wxKeyEvent key(type);
            key.m_keyCode = WXK_RETURN;
            key.SetEventObject(search);
            search->GetEventHandler()->ProcessEvent(key);
        }
    });
    EXPECT_TRUE(Eventually([] { return View().selectedSsi == "2597"; }, kWait));
    EXPECT_TRUE(View().shown);
    // Enter neither hid the window nor left a dialog open.
    EXPECT_EQ(ModalDepth(), 0u);

    // The window erases its background but not the shown page's grid; a
    // page erases nothing, so the notebook shows through it.
    RunOnGui([&] {
        CSubscriberDlg* window = Window();
        // The bitmap starts filled with a marker colour, so any pixel the erase handler leaves
        // alone still shows it.
        const wxColour marker(255, 0, 255);
        wxBitmap bitmap(window->GetClientSize());
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(marker));
        dc.Clear();
        wxEraseEvent erase(window->GetId(), &dc);
        erase.SetEventObject(window);
        // ProcessEvent returning true means the window handled the erase itself.
        EXPECT_TRUE(window->GetEventHandler()->ProcessEvent(erase));
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        wxRect gridRect = window->Tabs()->GetCurrentGridRect();
        // GetCurrentGridRect gives the shown page's grid in screen coordinates; it is turned into
        // window client coordinates before pixels are read.
        EXPECT_EQ(gridRect, grid->GetScreenRect());
        gridRect.SetPosition(window->ScreenToClient(gridRect.GetPosition()));
        const auto colour = [&](const wxPoint& p) {
            return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
        };
        const wxColour background = window->GetBackgroundColour();
        // Inside the grid's rectangle the marker survives: the grid's area is left out of the
        // erase.
        EXPECT_EQ(colour(gridRect.GetTopLeft()), marker);
        EXPECT_EQ(colour(gridRect.GetBottomRight()), marker);
        EXPECT_EQ(colour(wxPoint(gridRect.x + gridRect.width / 2, gridRect.y + gridRect.height / 2)), marker);
        // One pixel beyond the grid's corners, and near the window's corner, the window's
        // background colour is painted.
        EXPECT_EQ(colour(gridRect.GetTopLeft() - wxPoint(1, 1)), background);
        EXPECT_EQ(colour(gridRect.GetBottomRight() + wxPoint(1, 1)), background);
        EXPECT_EQ(colour(wxPoint(1, 1)), background);

        wxBitmap pageBitmap(page->GetClientSize());
        wxMemoryDC pageDc(pageBitmap);
        pageDc.SetBackground(wxBrush(marker));
        pageDc.Clear();
        wxEraseEvent pageErase(page->GetId(), &pageDc);
        pageErase.SetEventObject(page);
        EXPECT_TRUE(page->GetEventHandler()->ProcessEvent(pageErase));
        pageDc.SelectObject(wxNullBitmap);
        const wxImage pageImage = pageBitmap.ConvertToImage();
        // The page handles the erase but paints nothing, so its marker stays and the notebook
        // shows through.
        EXPECT_EQ(wxColour(pageImage.GetRed(2, 2), pageImage.GetGreen(2, 2), pageImage.GetBlue(2, 2)), marker);

        // Another page's grid is the one left out then.
        window->Tabs()->SetSelection(1);
        // Switching tabs makes the profile page's grid the area that is left out.
        EXPECT_EQ(window->Tabs()->GetCurrentGridRect(), window->Tabs()->Page(1)->Grid()->GetScreenRect());
    });

    // A larger window: the browser grows both ways, Reload keeps to the
    // right, the status line (hidden now) grows in width, the header stays.
    RunOnGui([] {
        CSubscriberDlg* window = Window();
        wxWindow* tabs = window->FindWindow(kBrowser);
        wxWindow* reload = window->FindWindow(kReload);
        wxWindow* status = window->FindWindow(kStatusLine);
        wxWindow* header = window->FindWindow(kHeader);
        const wxRect tabsBefore = tabs->GetRect();
        const wxRect reloadBefore = reload->GetRect();
        const wxRect statusBefore = status->GetRect();
        const wxRect headerBefore = header->GetRect();
        // Grown by 100 by 60 pixels and laid out again, then shrunk back; each control's rectangle
        // shows how the layout spreads the extra room.
        window->SetClientSize(window->GetClientSize() + wxSize(100, 60));
        window->Layout();
        EXPECT_EQ(tabs->GetRect(), wxRect(tabsBefore.GetPosition(), tabsBefore.GetSize() + wxSize(100, 60)));
        EXPECT_EQ(reload->GetRect(), wxRect(reloadBefore.GetPosition() + wxPoint(100, 0), reloadBefore.GetSize()));
        EXPECT_EQ(status->GetRect(), wxRect(statusBefore.GetPosition(), statusBefore.GetSize() + wxSize(100, 0)));
        EXPECT_EQ(header->GetRect(), headerBefore);
        window->SetClientSize(window->GetClientSize() - wxSize(100, 60));
        window->Layout();
        // After shrinking back the browser returns to its former rectangle.
        EXPECT_EQ(tabs->GetRect(), tabsBefore);
    });
}

} // namespace

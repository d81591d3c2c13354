// The profile dialog on the screen: its controls in the three looks, a
// Setup dialog's copy coming back, and a changed group timeout going over
// the link to the gateway simulator, whose update marks Refresh.
#include <wx/timer.h>

#include <memory>

#include "RecordDialogSupport.h"
#include "gui/wx/ChangeProfileDlg.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/IpAddressCtrl.h"
#include "tests/gui/logic/FakeRegister.h"
#include "tests/gui/support/SpinClick.h"
#include "tests/register/RegisterLibrarySupport.h"
#include "tests/support/LoopbackGateway.h"
#include "tools/gwsim/GatewaySimulator.h"

// Last: it brings the X headers.
#include "SettledScreenshot.h"

using namespace guitest;
using namespace profile_dialog_ids;

namespace {

// Tests the profile dialog by driving it on the GUI thread. RecordDialogTest supplies the
// fixture's helpers: Open starts a modal dialog, RunOnGui runs a step on the GUI thread,
// Eventually polls, and Ends waits for the modal result. The constructor's fake register gives the
// dialog its records. The last test gets its data instead from a gateway simulator's register
// download, and a timer passes register updates on to the dialog. Tables of expected controls
// check the change, details and add/copy looks, and spin tests check the bounds of each value.
constexpr std::uint32_t kOwnSsi = 5001;

// Fixture that fills a fake register with one organization and three profiles, and opens a single
// CChangeProfileDlg that stays in place between reopenings.
class ChangeProfileDialog : public RecordDialogTest {
protected:
    ChangeProfileDialog()
    {
        // Organization 3 allows profile numbers 10 to 40, so the add/copy test gets "between 10
        // and 40" for 41 and accepts 20, while 12 clashes with the profile made here.
        OrganizationRecord& own = records.AddOrganization(3, "Own organization");
        own.profileLow = 10;
        own.profileHigh = 40;
        records.AddProfile(10, "Operators").homeOrganization = 3;
        // The own SSI belongs to profile 10, which lies in organization 3; OpenProfile passes
        // kOwnSsi to every DoModalFor call.
        records.AddSsi(kOwnSsi, SSI_KIND_APPLICATION, 77, "Console").profile = 10;
        ProfileRecord& shown = records.AddProfile(12, "Field crews");
        shown.homeOrganization = 3;
        shown.groupInactivityTimeout = 5;
        shown.lateEntryTimer = 255;
        shown.callPriority = 6;
        shown.voiceGateway1 = 17;
        shown.dnsServer = 0x0A000102;
        shown.flags = 0x1 | 0x10;
        shown.shortNumberFormat = (2u << 24) | 7;
        // Every value next to a bound of its spin.
        ProfileRecord& near = records.AddProfile(14, "Near the bounds");
        near.homeOrganization = 3;
        near.individualInactivityTimeout = 249;
        near.groupInactivityTimeout = 19;
        near.maxCallDuration = 2;
        near.maxPttDuration = 3;
        near.lateEntryTimer = 59;
    }
    void TearDown() override
    {
        // The GUI's stop ends a dialog still open before its owner goes.
        KorvaldenApiShutdown();
        dialog.reset();
        RecordDialogTest::TearDown();
    }

    // Builds the dialog only on the first call, so a later call reuses the same object with a new
    // mode and editable flag; result receives the modal return code.
    wxDialog* OpenProfile(std::uint32_t number, RecordDialogMode mode, bool editable, std::atomic<int>& result)
    {
        return Open(
            [this, number, mode, editable](wxWindow* parent) {
                if (!dialog)
                    dialog = std::make_unique<CChangeProfileDlg>(parent, &records);
                dialog->SetEditable(editable);
                return dialog->DoModalFor(number, mode, kOwnSsi);
            },
            result);
    }

    CFakeRegister records;
    std::unique_ptr<CChangeProfileDlg> dialog;
};

// One row of the expected state of a control, looked up by its id.
struct Expected {
    int id;
    const char* kind;
    const char* text; // null: not compared
    bool shown;
    bool enabled;
    bool editable; // edits only
};

// Compares every row with ViewControl; the enabled check runs only for shown controls and the
// editable check only for edits that are both shown and enabled, so those fields are ignored in
// other rows; look and id tag each failure.
void ExpectControls(wxWindow* window, const std::vector<Expected>& table, const char* look)
{
    for (const Expected& e : table) {
        const ControlView view = ViewControl(window, e.id);
        EXPECT_EQ(view.kind, e.kind) << look << " " << e.id;
        if (e.text != nullptr) {
            EXPECT_EQ(view.label, e.text) << look << " " << e.id;
        }
        EXPECT_EQ(view.shown, e.shown) << look << " " << e.id;
        if (e.shown) {
            EXPECT_EQ(view.enabled, e.enabled) << look << " " << e.id;
        }
        if (view.kind == "edit" && e.shown && e.enabled) {
            EXPECT_EQ(view.editable, e.editable) << look << " " << e.id;
        }
    }
}

// Editable change look of profile 12: checks every control, then the validation of the group
// timeout and late entry fields, then the subscriber class Setup dialog's copy going back into the
// summary field.
TEST_F(ChangeProfileDialog, ChangeLookControlsAndASetupCopy)
{
    std::atomic<int> result;
    wxDialog* window = OpenProfile(12, RecordDialogMode::Change, true, result);
    ASSERT_NE(window, nullptr);
    RunOnGui([&] {
        EXPECT_EQ(window->GetId(), kChangeProfileDlgId);
        EXPECT_EQ(window->GetTitle(), "Change Profile");
        ExpectControls(window,
            {
                { 1128, "edit", "12", true, true, false },
                { 1103, "edit", "Field crews", true, true, true },
                { 1136, "edit", "3", true, true, false },
                { 1141, "edit", "Own organization", true, true, false },
                { 1447, "edit", "No", true, true, false },
                { 1231, "button", "Setup", true, true, false },
                { 1446, "edit", "No", true, true, false },
                { 1235, "button", "Setup", true, true, false },
                { 1445, "edit", "Dial-in subscribers", true, true, false },
                { 1438, "button", "Setup", true, true, false },
                { 1444, "edit", "No", true, true, false },
                { 1228, "button", "Setup", true, true, false },
                { 1443, "edit", "MS controlled", true, true, false },
                { 1233, "button", "Setup", true, true, false },
                { 1422, "combo", "User No. or SSI", true, true, false },
                { 1428, "edit", nullptr, false, true, false },
                { 1423, "combo", "User No. (Default)", true, true, false },
                { 1429, "edit", nullptr, false, true, false },
                { 1364, "combo", "0: None", true, true, false },
                { 1419, "edit", nullptr, false, true, false },
                { 1367, "combo", "00: TEA1", true, true, false },
                { 1420, "edit", nullptr, false, true, false },
                { 1427, "edit", "7xx", true, true, false },
                { 1234, "button", "Setup", true, true, false },
                { 1325, "check", "Dispatcher no.:", true, true, false },
                { 1134, "edit", "", true, false, false },
                { 1411, "combo", "06 High priority", true, true, false },
                { 1421, "edit", nullptr, false, true, false },
                { 1241, "radio", "Disabled", true, true, false },
                { 1242, "radio", "", true, true, false },
                { 1424, "edit", "", true, false, false },
                { 1425, "other", nullptr, true, false, false },
                { 1413, "edit", "5", true, true, true },
                { 1414, "other", nullptr, true, true, false },
                { 1239, "radio", "Infinite", true, true, false },
                { 1240, "radio", "", true, true, false },
                { 1379, "edit", "", true, false, false },
                { 1081, "radio", "Mobile controlled", true, true, false },
                { 1082, "radio", "", true, true, false },
                { 1378, "edit", "", true, false, false },
                { 1243, "radio", "Disabled", true, true, false },
                { 1244, "radio", "", true, true, false },
                { 1431, "edit", "", true, false, false },
                { 1321, "check", "Voice GW 1 node:", true, true, false },
                { 1130, "edit", "17", true, true, true },
                { 1322, "check", "Voice GW 2 node:", true, true, false },
                { 1131, "edit", "", true, false, false },
                { 1323, "check", "PD GW 1 node:", true, true, false },
                { 1324, "check", "PD GW 2 node:", true, true, false },
                { 1229, "other", nullptr, true, true, false },
                { 1310, "edit", nullptr, false, true, false },
                { 1061, "edit", "", true, true, false },
                { 1095, "button", "Refresh", true, true, false },
                { wxID_OK, "button", "OK", true, true, false },
                { wxID_CANCEL, "button", "Cancel", true, true, false },
                { 1112, "button", "Apply", true, true, false },
            },
            "change");
        // Fixed sizes: the item counts of two combos and the length limits of the name, number and
        // dispatcher edits.
        EXPECT_EQ(Child<wxChoice>(window, 1367)->GetCount(), 16u);
        EXPECT_EQ(Child<wxChoice>(window, 1411)->GetCount(), 15u);
        EXPECT_EQ(Child<CIpAddressCtrl>(window, 1229)->GetAddress(), 0x0A000102u);
        EXPECT_EQ(Child<CColorEdit>(window, 1103)->MaxLength(), 24u);
        EXPECT_EQ(Child<CColorEdit>(window, 1128)->MaxLength(), 4u);
        EXPECT_EQ(Child<CColorEdit>(window, 1134)->MaxLength(), 7u);
    });
    SettledScreenshot(window, "profile-change");
    RunOnGui([&] {
        // An invalid field turns yellow and takes OK and Apply away.
        Type(window, 1413, "21");
        EXPECT_EQ(TextOf(window, 1061), "Group timeout must be between 0 and 20 seconds");
        EXPECT_EQ(Child<CColorEdit>(window, 1413)->BackgroundColour(), wxColour(254, 254, 2));
        EXPECT_FALSE(ViewControl(window, wxID_OK).enabled);
        EXPECT_FALSE(ViewControl(window, 1112).enabled);
        // A valid value clears the error, and Apply becomes enabled again.
        Type(window, 1413, "12");
        EXPECT_TRUE(ViewControl(window, 1112).enabled);
        Click(window, 1243 + 1); // late entry value radio
        EXPECT_TRUE(ViewControl(window, 1431).enabled);
        EXPECT_EQ(TextOf(window, 1061), "Late entry timer must be between 5 and 60 seconds");
        Click(window, 1243);
        // Choosing the disabled radio again clears the late entry error, because the empty edit is
        // no longer checked.
        EXPECT_EQ(TextOf(window, 1061), "");

        // The class Setup: Set all, OK; the summary follows.
        wxTheApp->CallAfter([window] { Click(window, 1233); });
    });
    ASSERT_TRUE(Eventually([] { return ViewWindow(kProfileSubscrClassDlgId).shown; }, kDialogWait));
    RunOnGui([] {
        wxWindow* classes = wxWindow::FindWindowById(kProfileSubscrClassDlgId);
        // Set all and OK change the summary from "MS controlled" to "Profile controlled".
        Click(classes, 1333);
        Click(classes, wxID_OK);
    });
    ASSERT_TRUE(Eventually([] { return !ViewWindow(kProfileSubscrClassDlgId).exists; }, kDialogWait));
    RunOnGui([&] {
        EXPECT_EQ(TextOf(window, 1443), "Profile controlled");
        Click(window, wxID_CANCEL);
    });
    ASSERT_TRUE(Ends(result));
    EXPECT_EQ(result.load(), 2) << "Cancel";
}

// Each arrow click moves its value one step (the PTT timeout in tenths of a
// minute) and stops at the bound; the window takes the next input at once.
TEST_F(ChangeProfileDialog, EverySpinClickMovesOneStepAndTheWindowAnswers)
{
    // One arrow click on a spin and the text its edit must then show.
    struct Case {
        int spin;
        int edit;
        SpinArrow arrow;
        const char* text; // after the click
    };
    // Three clicks on each spin: two towards the near bound, where the second click leaves the
    // text unchanged, then one back.
    const Case cases[] = {
        { 1425, 1424, SpinArrow::Up, "25.0" },
        { 1425, 1424, SpinArrow::Up, "25.0" },
        { 1425, 1424, SpinArrow::Down, "24.9" },
        { 1414, 1413, SpinArrow::Up, "20" },
        { 1414, 1413, SpinArrow::Up, "20" },
        { 1414, 1413, SpinArrow::Down, "19" },
        { 1417, 1379, SpinArrow::Down, "1" },
        { 1417, 1379, SpinArrow::Down, "1" },
        { 1417, 1379, SpinArrow::Up, "2" },
        { 1418, 1378, SpinArrow::Down, "2" },
        { 1418, 1378, SpinArrow::Down, "2" },
        { 1418, 1378, SpinArrow::Up, "3" },
        { 1432, 1431, SpinArrow::Up, "60" },
        { 1432, 1431, SpinArrow::Up, "60" },
        { 1432, 1431, SpinArrow::Down, "59" },
    };
    std::atomic<int> result;
    wxDialog* window = OpenProfile(14, RecordDialogMode::Change, true, result);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        // A label such as "1414 +" for failure messages.
        const std::string what = std::to_string(c.spin) + (c.arrow == SpinArrow::Up ? " +" : " -");
        wxSpinButton* spin = nullptr;
        RunOnGui([&] { spin = Child<wxSpinButton>(window, c.spin); });
        ASSERT_NE(spin, nullptr) << what;
        ASSERT_TRUE(RealClickSpin(spin, c.arrow)) << what;
        // RunOnGui has a one-second limit here, so a busy GUI makes one poll fail without ending
        // the five-second wait.
        EXPECT_TRUE(Eventually(
            [&] {
                std::string text;
                return RunOnGui([&] { text = TextOf(window, c.edit); }, std::chrono::seconds(1)) && text == c.text;
            },
            std::chrono::seconds(5)))
            << what << " shows " << TextOf(window, c.edit);
        // After each click the test checks that the GUI thread still handles calls, so a click
        // that left the event loop stuck fails at that click.
        ASSERT_TRUE(GuiAnswersWithinASecond()) << what;
    }
    // None of the end values is out of range, so no error text is left.
    RunOnGui([&] { EXPECT_EQ(TextOf(window, 1061), ""); });
    RunOnGui([&] { Click(window, wxID_CANCEL); });
    ASSERT_TRUE(Ends(result));
}

// Uneditable profile 12 shows the details look: combos and the address control are hidden and
// read-only edits show the same text, the checks, radios and spins are disabled, and OK and Apply
// are off while Setup and Refresh still work. The same dialog then opens for add/copy.
TEST_F(ChangeProfileDialog, DetailsAndAddCopyLooks)
{
    std::atomic<int> result;
    wxDialog* window = OpenProfile(12, RecordDialogMode::Change, false, result);
    ASSERT_NE(window, nullptr);
    RunOnGui([&] {
        EXPECT_EQ(window->GetTitle(), "Profile Details");
        ExpectControls(window,
            {
                { 1103, "edit", "Field crews", true, true, false },
                { 1413, "edit", "5", true, true, false },
                { 1422, "combo", nullptr, false, false, false },
                { 1428, "edit", "User No. or SSI", true, true, false },
                { 1411, "combo", nullptr, false, false, false },
                { 1421, "edit", "06 High priority", true, true, false },
                { 1229, "other", nullptr, false, false, false },
                { 1310, "edit", "10.0.1.2", true, true, false },
                { 1321, "check", nullptr, true, false, false },
                { 1243, "radio", nullptr, true, false, false },
                { 1414, "other", nullptr, true, false, false },
                { 1095, "button", "Refresh", true, true, false },
                { wxID_OK, "button", "OK", true, false, false },
                { 1112, "button", "Apply", true, false, false },
                { 1231, "button", "Setup", true, true, false },
            },
            "details");
    });
    SettledScreenshot(window, "profile-details");
    RunOnGui([&] { Click(window, wxID_CANCEL); });
    ASSERT_TRUE(Ends(result));

    // Add/copy starts with the number of profile 12, which is already taken, so OK is off until a
    // free number in 10..40 such as 20 is typed.
    window = OpenProfile(12, RecordDialogMode::AddCopy, true, result);
    ASSERT_NE(window, nullptr);
    RunOnGui([&] {
        EXPECT_EQ(window->GetTitle(), "Add/Copy Profile");
        EXPECT_TRUE(ViewControl(window, 1128).editable);
        EXPECT_EQ(TextOf(window, 1061), "Profile no. already in use by another profile");
        EXPECT_FALSE(ViewControl(window, wxID_OK).enabled);
        Type(window, 1128, "41");
        EXPECT_EQ(TextOf(window, 1061), "Profile no. must be between 10 and 40");
        Type(window, 1128, "20");
        EXPECT_EQ(TextOf(window, 1061), "");
        EXPECT_TRUE(ViewControl(window, wxID_OK).enabled);
    });
    SettledScreenshot(window, "profile-add-copy");
    RunOnGui([&] { Click(window, wxID_CANCEL); });
    ASSERT_TRUE(Ends(result));
}

// The profile page's part, done here by a timer on the GUI thread: every
// profile update that the application's register cursor reads goes to the
// dialog.
class CProfileUpdates : public wxTimer {
public:
    explicit CProfileUpdates(CChangeProfileDlg& dialog)
        : m_dialog(dialog)
    {
    }
    // Reads every pending update until SubscriberGetUpdate returns nonzero, skips records that are
    // not profiles, and sends a delete to OnProfileRemoved and every other action to
    // OnProfileChanged.
    void Notify() override
    {
        std::uint32_t type = 0, action = 0, key = 0;
        while (SubscriberGetUpdate(&type, &action, &key) == 0) {
            if (type != SUBSCRIBER_RECORD_PROFILE)
                continue;
            if (action == SUBSCRIBER_ACTION_DELETE)
                m_dialog.OnProfileRemoved(key);
            else
                m_dialog.OnProfileChanged(key);
        }
    }

private:
    // A reference only: the timer must be deleted before the dialog, which the test does once the
    // modal dialog has ended.
    CChangeProfileDlg& m_dialog;
};

// Profile 5 record whose byte at offset 133 the dialog shows as the group timeout; ValidProfile(5)
// loads as "5" and ValidProfile(12) comes back after Apply.
regtest::CRecordBytes ValidProfile(std::uint8_t groupTimeout)
{
    regtest::CRecordBytes profile = regtest::Profile(5, 1);
    profile.U8(133, groupTimeout).U8(138, 255);
    return profile;
}

// End to end through the simulator: the register download supplies profile 5, Apply sends the
// changed group timeout as a line, the simulator replies with the updated record, and the dialog
// marks Refresh without closing.
TEST_F(ChangeProfileDialog, GroupTimeoutAppliedGoesToTheGatewayAndItsUpdateMarksRefresh)
{
    gwsim::CSimulatorThread sim;
    ASSERT_EQ(sim.Start(), 0);
    // The download script has three payloads, and its size becomes the count of type-79 frames to
    // wait for before the register can be used.
    const std::size_t downloadMessages = sim.With([](gwsim::CGatewaySimulator& s) {
        s.GetScript().registerDownload = {
            regtest::DataPayload(1, regtest::PutMessage(1, 1, regtest::Organization(1))),
            regtest::DataPayload(1, regtest::PutMessage(2, 5, ValidProfile(5))),
            regtest::DataPayload(2, {}),
        };
        // As a gateway applies the line: the profile comes back with it.
        s.OnFrame(80, [](gwsim::CGatewaySimulator& g, const gwsim::Frame&) {
            // The reply carries the group timeout 12, the same value the test types, so after
            // Refresh the field still reads 12.
            g.Send(78, regtest::DataPayload(3, regtest::PutMessage(2, 5, ValidProfile(12))));
        });
        return s.GetScript().registerDownload.size();
    });
    const std::uint16_t port = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
    // 3003 is also the SSI passed to DoModalFor below.
    ConfigureLoopbackGateway(port, 3003, 7, 262, 0xFFFFFFFF);
    ASSERT_TRUE(sim.WaitFor([&](gwsim::CGatewaySimulator& s) { return s.CountOfType(79) == downloadMessages; },
        static_cast<std::uint32_t>(std::chrono::milliseconds(kDialogWait).count())));
    ASSERT_TRUE(Eventually([] { return SubscriberInitDownload() == 0; }, kDialogWait));
    std::uint32_t type = 0, action = 0, key = 0;
    // Drains the updates from the initial download so the timer only passes on what arrives after
    // the dialog opens.
    while (SubscriberGetUpdate(&type, &action, &key) == 0) { }

    std::atomic<int> result;
    CProfileUpdates* updates = nullptr;
    wxDialog* window = Open(
        [&](wxWindow* parent) {
            // Built without the fake register, so the dialog shows profile 5 from the downloaded
            // register.
            dialog = std::make_unique<CChangeProfileDlg>(parent);
            // Created on the GUI thread so Notify runs there every 20 ms while the dialog is
            // modal.
            updates = new CProfileUpdates(*dialog);
            updates->Start(20);
            dialog->SetEditable(true);
            return dialog->DoModalFor(5, RecordDialogMode::Change, 3003);
        },
        result);
    ASSERT_NE(window, nullptr);
    RunOnGui([&] {
        EXPECT_EQ(TextOf(window, 1413), "5");
        EXPECT_EQ(TextOf(window, 1061), "");
        Type(window, 1413, "12");
        // Apply runs the progress dialog, which waits for the update.
        wxTheApp->CallAfter([window] { Click(window, 1112); });
    });
    // The text of each type-80 frame the simulator received, without the payload's first four
    // bytes.
    const auto received = [&] {
        return sim.With([](gwsim::CGatewaySimulator& s) {
            std::vector<std::string> lines;
            for (const auto& f : s.ReceivedOfType(80))
                lines.emplace_back(f.payload.begin() + 4, f.payload.end());
            return lines;
        });
    };
    ASSERT_TRUE(Eventually([&] { return !received().empty(); }, kDialogWait));
    // Exactly one line: the 0005 is profile 5 and the 12 is the value typed.
    EXPECT_EQ(received(), std::vector<std::string> { "21/0005/GROUPTIMEOUT/12" });
    ASSERT_TRUE(Eventually(
        [&] {
            std::string label;
            RunOnGui([&] { label = TextOf(window, kRefresh); });
            // Both conditions: the update has marked Refresh and the progress dialog has closed;
            // on timeout the message prints the label, the progress state and the model's mark.
            return label == "Refresh *" && !ViewWindow(kProgressProfDlgId).shown;
        },
        kDialogWait))
        << TextOf(window, kRefresh) << " progress " << ViewWindow(kProgressProfDlgId).exists << " "
        << dialog->Model().RefreshMarked() << " step " << ViewWindow(kProgressProfDlgId, 1089).text;
    RunOnGui([&] {
        EXPECT_EQ(Child<wxWindow>(window, kRefresh)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_TRUE(window->IsShown()) << "Apply keeps the dialog open";
    });
    SettledScreenshot(window, "profile-refresh-marked");
    RunOnGui([&] {
        // Clicking Refresh clears the star and the bold font and reloads the record, which still
        // holds 12.
        Click(window, kRefresh);
        EXPECT_EQ(TextOf(window, kRefresh), "Refresh");
        EXPECT_EQ(Child<wxWindow>(window, kRefresh)->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_EQ(TextOf(window, 1413), "12");
        Click(window, wxID_CANCEL);
    });
    ASSERT_TRUE(Ends(result));
    // Deleted on the GUI thread after the dialog has ended, so Notify cannot run against a dialog
    // that is gone.
    RunOnGui([&] { delete updates; });
    KorvaldenApiShutdown();
    // The API is shut down before the simulator stops.
    sim.Stop();
}

} // namespace

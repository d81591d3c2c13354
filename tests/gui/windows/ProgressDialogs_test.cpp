// The progress dialogs of register changes on the subscriber window: their
// controls and texts, the close after the last step, refused steps with their
// failure texts, Cancel and a stop of the GUI, and an SSI that changes kind
// through the real command queue and the link to the gateway simulator.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "gui/wx/GuiIds.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/ProgressDlg.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/logic/CommandLineTables.h"
#include "tests/gui/logic/CommandTestSupport.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/WidgetTree.h"
#include "tests/register/RegisterLibrarySupport.h"
#include "tests/support/LoopbackGateway.h"
#include "tests/support/WorkingFolder.h"
#include "tools/gwsim/GatewaySimulator.h"

extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Upper bound for every Eventually poll in this file, and also passed to the simulator's WaitFor
// after conversion to milliseconds (60000).
constexpr auto kWait = 60s;
// The SSI that the register download puts and the steppers watch; in command lines it appears
// zero-padded to eight digits, as 00001234.
constexpr std::uint32_t kSsi = 1234;

// Callers that dereference the result, such as ViewDialog, rely on SetUp having seen the
// subscriber window come up.
wxWindow* SubscriberWindow()
{
    return wxWindow::FindWindowById(kSubscriberWindowId);
}

// A plain copy of what a progress dialog shows, taken on the GUI thread so the test thread can
// compare it without touching widgets; the defaults describe a dialog that was not found: not
// shown, parent enabled, empty texts.
struct DialogView {
    bool shown = false;
    std::string title;
    std::string updating;
    std::string step;
    bool failureShown = false;
    std::string failure;
    std::string cancel;
    bool parentEnabled = true;
};

// Reads every field in one RunOnGui call so the view is consistent; if no window has the id, the
// default view comes back unchanged.
DialogView ViewDialog(wxWindowID id)
{
    DialogView view;
    RunOnGui([&] {
        wxWindow* dialog = wxWindow::FindWindowById(id);
        if (dialog == nullptr)
            return;
        const auto text = [&](int child) {
            wxWindow* w = dialog->FindWindow(child);
            return w != nullptr ? w->GetLabel().utf8_string() : std::string("<none>");
        };
        view.shown = dialog->IsShown();
        view.title = dialog->GetLabel().utf8_string();
        view.updating = text(progress_ids::kUpdating);
        view.step = text(progress_ids::kStepText);
        view.failure = text(progress_ids::kFailureText);
        wxWindow* failure = dialog->FindWindow(progress_ids::kFailureText);
        // The failure text exists even when no step failed, only hidden, so its visibility is read
        // apart from its label.
        view.failureShown = failure != nullptr && failure->IsShown();
        view.cancel = text(progress_ids::kCancel);
        // Modality shows here: while RunModal runs, the subscriber window is disabled, and it is
        // enabled again once RunModal returns.
        view.parentEnabled = SubscriberWindow()->IsEnabled();
    });
    return view;
}

// A picture for the reader of a run, once the toolkit has drawn what changed
// (the picture asserts nothing, so the pause decides no result).
void Picture(wxWindowID id, const std::string& name)
{
    // 200000 microseconds, a pause of 0.2 s.
    usleep(200000);
    RunOnGui([&] { Screenshot(wxWindow::FindWindowById(id), name); });
}

// Sends a wxEVT_BUTTON event to the button's own handler, the path a real click takes; returns
// false when the dialog or button is missing, so callers can assert that the press happened.
bool Press(wxWindowID dialogId, int button)
{
    bool pressed = false;
    RunOnGui([&] {
        wxWindow* dialog = wxWindow::FindWindowById(dialogId);
        wxWindow* control = dialog != nullptr ? dialog->FindWindow(button) : nullptr;
        if (control == nullptr)
            return;
        wxCommandEvent click(wxEVT_BUTTON, button);
        click.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(click);
        pressed = true;
    });
    return pressed;
}

// Ready means exactly one parent-modal level is open and the dialog is shown; the depth is read on
// the GUI thread, and a depth of 2 would mean some other modal is nested on top.
bool ComesUp(wxWindowID id)
{
    return Eventually(
        [id] {
            std::size_t depth = 0;
            RunOnGui([&] { depth = ParentModalDepth(); });
            return depth == 1 && ViewDialog(id).shown;
        },
        kWait);
}

// Each test starts the application with its GUI on the virtual display inside its own working
// folder; the two dialogs are built lazily and may be reused across runs within one test.
class ProgressDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        // Points the toolkit at the Xvfb server, overwriting any DISPLAY already set.
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-gui-progress"));
        GuiRanInThisProcess() = true;
        // Startup must return 0, and the subscriber window must then appear, so every test starts
        // with the parent of the dialogs in place.
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
    }
    void TearDown() override
    {
        // Dialogs are destroyed on the GUI thread before shutdown; a test that sets a pointer to
        // nullptr makes this skip that dialog.
        RunOnGui([this] {
            if (m_ssiDialog != nullptr)
                m_ssiDialog->Destroy();
            if (m_profileDialog != nullptr)
                m_profileDialog->Destroy();
        });
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    // The dialogs on the subscriber window, run from the GUI thread's queue;
    // the result lands in result once RunModal returns.
    void RunSsi(const SsiRecord& edited, const SsiRecord& stored, CommandSink sink)
    {
        // Reset first because Ends waits for a nonzero value, and both wxID_OK and wxID_CANCEL are
        // nonzero.
        result = 0;
        RunOnGui([&] {
            // Only the first run in a test builds the dialog with the sink given; later runs reuse
            // it.
            if (m_ssiDialog == nullptr)
                m_ssiDialog = new COmProgressSsiDlg(SubscriberWindow(), std::move(sink));
            // CallAfter queues RunModal so RunOnGui returns before the modal loop starts instead
            // of blocking until the dialog closes; the records are captured by value because the
            // references passed in may be gone by then.
            wxTheApp->CallAfter([this, edited, stored] { result = m_ssiDialog->RunModal(edited, stored); });
        });
    }
    void RunProfile(const ProfileRecord& edited, const ProfileRecord& stored, CommandSink sink)
    {
        result = 0;
        RunOnGui([&] {
            if (m_profileDialog == nullptr)
                m_profileDialog = new COmProgressProfDlg(SubscriberWindow(), std::move(sink));
            wxTheApp->CallAfter([this, edited, stored] { result = m_profileDialog->RunModal(edited, stored); });
        });
    }
    // True once the queued RunModal has stored its result, within kWait.
    bool Ends()
    {
        return Eventually([this] { return result.load() != 0; }, kWait);
    }

    CWorkingFolder folder;
    // Atomic because the queued lambda writes it on the GUI thread while the test thread polls it.
    std::atomic<int> result { 0 };
    COmProgressSsiDlg* m_ssiDialog = nullptr;
    COmProgressProfDlg* m_profileDialog = nullptr;
};

TEST_F(ProgressDialogs, ShowTheStepAndEndWithOkAfterTheLastStep)
{
    // sink.queued gathers the command lines the dialog queues, and sink.offered is checked empty
    // to show that no step ran.
    guitest::CRecordingSink sink;
    const SsiRecord stored = guitest::BaseSsi(SSI_KIND_MOBILE);
    SsiRecord edited = stored;
    // Only the description differs from the stored record, so a single DESCR line is expected.
    guitest::SetText(edited.description, "Van 13");
    RunSsi(edited, stored, sink.Sink());
    ASSERT_TRUE(ComesUp(kProgressSsiDlgId));
    const DialogView view = ViewDialog(kProgressSsiDlgId);
    EXPECT_EQ(view.title, "Progress");
    EXPECT_EQ(view.updating, "Updating:");
    EXPECT_EQ(view.step, "Changing existing SSI...");
    EXPECT_FALSE(view.failureShown);
    EXPECT_EQ(view.cancel, "Cancel");
    EXPECT_FALSE(view.parentEnabled) << "modal to the subscriber window";
    EXPECT_EQ(WidgetTree(kProgressSsiDlgId),
        "wxStaticText 1088 \"Updating:\"\n"
        "wxStaticText 1089 \"Changing existing SSI...\"\n"
        "wxStaticText 1090 hidden\n"
        "wxButton 2 \"Cancel\"\n");
    Picture(kProgressSsiDlgId, "progress-ssi");
    // The dialog does not close on its own; it waits for the step.
    EXPECT_EQ(result.load(), 0) << "waits for the register's update";

    // Stands in for the register's update; for a plain change this is the last step, so RunModal
    // returns wxID_OK.
    RunOnGui([this] { m_ssiDialog->ChangeSsiStep(); });
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result.load(), wxID_OK);
    EXPECT_EQ(sink.queued, Lines { "22/00001234/DESCR/Van 13" });
    EXPECT_TRUE(ViewDialog(kProgressSsiDlgId).parentEnabled);

    // A late update steps nothing.
    sink.Clear();
    // The dialog has ended, so both step calls must be ignored and no line offered to the sink.
    RunOnGui([this] {
        m_ssiDialog->ChangeSsiStep();
        m_ssiDialog->AddSsiStep();
    });
    EXPECT_TRUE(sink.offered.empty());

    // A new profile: its ADD line, then every field line, then the close.
    const ProfileRecord profile = guitest::BaseProfile();
    ProfileRecord copied = profile;
    // A number other than the stored one, 8 against the base profile's, makes this an add of a new
    // profile, padded to 0008 in the line.
    copied.number = 8;
    RunProfile(copied, profile, sink.Sink());
    ASSERT_TRUE(ComesUp(kProgressProfDlgId));
    EXPECT_EQ(ViewDialog(kProgressProfDlgId).step, "Adding profile...");
    // Until the first step, only the ADD line is queued.
    EXPECT_EQ(sink.queued, Lines { "21/0008/ADD/Ops" });
    // The first step reports that the profile exists; the dialog moves on to the change step and
    // sends every field, hence more than 20 lines.
    RunOnGui([this] { m_profileDialog->ChangeProfileStep(); });
    EXPECT_EQ(ViewDialog(kProgressProfDlgId).step, "Changing existing profile...");
    EXPECT_GT(sink.queued.size(), 20u) << "send-all";
    EXPECT_EQ(result.load(), 0);
    // The second step completes the change and closes the dialog.
    RunOnGui([this] { m_profileDialog->ChangeProfileStep(); });
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result.load(), wxID_OK);
}

TEST_F(ProgressDialogs, ARefusedStepShowsItsFailureAndCancelEnds)
{
    // refuse goes to the sink's refuse list; step and failure are the texts expected once that
    // line is refused.
    struct Case {
        const char* name;
        bool profile;
        std::function<void(SsiRecord&, ProfileRecord&)> edit;
        const char* refuse;
        const char* step;
        const char* failure;
    };
    // Each edit sends the dialog down a different path: the blocked flag gives a change, a kind
    // change starts with a delete, a new SSI or profile number gives an add.
    const Case cases[] = {
        { "SSI change", false, [](SsiRecord& s, ProfileRecord&) { s.blocked = 1; }, "BLOCK", "Changing existing SSI...",
            "Couldn't change some subscriber settings." },
        { "SSI delete", false, [](SsiRecord& s, ProfileRecord&) { s.kind = SSI_KIND_APPLICATION; }, "/DEL",
            "Deleting SSI...", "Couldn't delete SSI." },
        { "SSI add", false, [](SsiRecord& s, ProfileRecord&) { s.ssi = 1235; }, "/ADD/", "Adding SSI...",
            "Couldn't add SSI." },
        { "profile change", true, [](SsiRecord&, ProfileRecord& p) { p.callPriority = 3; }, "PRIORITY",
            "Changing existing profile...", "Couldn't change some profile settings." },
        { "profile add", true, [](SsiRecord&, ProfileRecord& p) { p.number = 9; }, "/ADD/", "Adding profile...",
            "Couldn't add profile." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guitest::CRecordingSink sink;
        sink.refuse = { c.refuse };
        SsiRecord ssi = guitest::BaseSsi(SSI_KIND_MOBILE);
        ProfileRecord profile = guitest::BaseProfile();
        c.edit(ssi, profile);
        // Every case checks the dialog of its own record type.
        const wxWindowID id = c.profile ? kProgressProfDlgId : kProgressSsiDlgId;
        if (c.profile)
            RunProfile(profile, guitest::BaseProfile(), sink.Sink());
        else
            RunSsi(ssi, guitest::BaseSsi(SSI_KIND_MOBILE), sink.Sink());
        // The refusal shows as soon as the dialog comes up, beside the text of the step that was
        // refused.
        ASSERT_TRUE(ComesUp(id));
        const DialogView view = ViewDialog(id);
        EXPECT_EQ(view.step, c.step);
        EXPECT_TRUE(view.failureShown);
        EXPECT_EQ(view.failure, c.failure);
        // The first showing only: the toolkit may place a dialog shown again
        // elsewhere than it reports before its move has come back.
        if (&c == &cases[0])
            Picture(id, "progress-ssi-refused");

        // Cancel ends RunModal with wxID_CANCEL, even though the refused step never completed.
        ASSERT_TRUE(Press(id, progress_ids::kCancel));
        ASSERT_TRUE(Ends());
        EXPECT_EQ(result.load(), wxID_CANCEL);
        sink.Clear();
        // The null checks matter because the early cases are SSI cases, so no profile dialog
        // exists until the fourth case.
        RunOnGui([this] {
            // Only the dialog of this case runs; the other is not stepping.
            if (m_ssiDialog != nullptr) {
                m_ssiDialog->AddSsiStep();
                m_ssiDialog->ChangeSsiStep();
            }
            if (m_profileDialog != nullptr) {
                m_profileDialog->AddProfileStep();
                m_profileDialog->ChangeProfileStep();
            }
        });
        EXPECT_TRUE(sink.offered.empty()) << "nothing steps after Cancel";
        EXPECT_TRUE(ViewDialog(id).parentEnabled);
        // Hidden but not destroyed; the next case of the same kind reuses it.
        EXPECT_FALSE(ViewDialog(id).shown);
    }
}

TEST_F(ProgressDialogs, EscapeCancelsAndAStopEndsWithCancel)
{
    guitest::CRecordingSink sink;
    SsiRecord edited = guitest::BaseSsi(SSI_KIND_GROUP);
    // Number 4000 is not the stored SSI, so the dialog starts by adding a group SSI.
    edited.ssi = 4000;
    RunSsi(edited, guitest::BaseSsi(SSI_KIND_GROUP), sink.Sink());
    ASSERT_TRUE(ComesUp(kProgressSsiDlgId));
    EXPECT_EQ(ViewDialog(kProgressSsiDlgId).step, "Adding SSI...");
    EXPECT_EQ(sink.queued, Lines { "22/00004000/ADD/G/0005/1234567" });
    // Escape arrives as a wxEVT_CHAR_HOOK event carrying WXK_ESCAPE, processed on the dialog's own
    // handler; the dialog treats it as Cancel.
    RunOnGui([] {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        wxWindow* dialog = wxWindow::FindWindowById(kProgressSsiDlgId);
        escape.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(escape);
    });
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result.load(), wxID_CANCEL);

    // A second run on the same dialog, which must come up again after the Escape.
    RunSsi(edited, guitest::BaseSsi(SSI_KIND_GROUP), sink.Sink());
    ASSERT_TRUE(ComesUp(kProgressSsiDlgId));
    // The dialog goes with the subscriber window at the stop.
    m_ssiDialog = nullptr;
    KorvaldenApiShutdown();
    // Checked without waiting, so the wxID_CANCEL from RunModal must already be stored when
    // shutdown returns.
    EXPECT_EQ(result.load(), wxID_CANCEL);
}

// The record dialog's part, done here by a timer on the GUI thread: every
// update of the record that the application's register cursor reads steps
// the dialog, a put as the change step, a removal as the add step.
template <typename Dialog> class CKeyStepper : public wxTimer {
public:
    // Holds a reference to the dialog, so the stepper must be deleted before the dialog is
    // destroyed, as both link tests do.
    CKeyStepper(Dialog& dialog, std::uint32_t type, std::uint32_t key)
        : m_dialog(dialog)
        , m_type(type)
        , m_key(key)
    {
    }
    // Each tick drains every pending update; those for another record type or key, or arriving
    // while the dialog is not stepping, are consumed and dropped, not kept for later.
    void Notify() override
    {
        std::uint32_t type = 0, action = 0, key = 0;
        while (SubscriberGetUpdate(&type, &action, &key) == 0) {
            if (type != m_type || key != m_key || !m_dialog.IsStepping())
                continue;
            // if constexpr picks the step names of the given dialog at compile time, so only the
            // matching branch is instantiated.
            if constexpr (std::is_same_v<Dialog, COmProgressProfDlg>) {
                // Example, mobile to application: the DEL line's update is a delete and runs
                // AddSsiStep, then the ADD line's put runs ChangeSsiStep.
                if (action == SUBSCRIBER_ACTION_DELETE)
                    m_dialog.AddProfileStep();
                else
                    m_dialog.ChangeProfileStep();
            } else {
                if (action == SUBSCRIBER_ACTION_DELETE)
                    m_dialog.AddSsiStep();
                else
                    m_dialog.ChangeSsiStep();
            }
        }
    }

private:
    Dialog& m_dialog;
    const std::uint32_t m_type;
    const std::uint32_t m_key;
};

// The register of the download on the simulator, downloaded through the
// library, and the application's register cursor past every update so far.
// onCommand answers each command line as the gateway applies it.
void ConnectWithRegister(gwsim::CSimulatorThread& sim, std::vector<std::vector<std::uint8_t>> download,
    gwsim::CGatewaySimulator::FrameHandler onCommand)
{
    // The simulator must be listening before its port can be handed to the library.
    ASSERT_EQ(sim.Start(), 0);
    // The count is taken before the download is moved into the script.
    const std::size_t downloadMessages = download.size();
    sim.With([&](gwsim::CGatewaySimulator& s) {
        s.GetScript().registerDownload = std::move(download);
        // Command lines arrive as frames of type 80, the same type ReceivedLines reads back.
        s.OnFrame(80, std::move(onCommand));
        return 0;
    });
    const std::uint16_t port = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
    // Points the library's gateway link at the simulator's port so the download and later commands
    // go through it.
    ConfigureLoopbackGateway(port, 3003, 7, 262, 0xFFFFFFFF);
    // Waits until the simulator has received as many type-79 frames as there are download
    // messages, with kWait given as 60000 ms.
    ASSERT_TRUE(sim.WaitFor([&](gwsim::CGatewaySimulator& s) { return s.CountOfType(79) == downloadMessages; },
        static_cast<std::uint32_t>(std::chrono::milliseconds(kWait).count())));
    // Retried because the download may not be ready the first time it is asked for.
    ASSERT_TRUE(Eventually([] { return SubscriberInitDownload() == 0; }, kWait));
    std::uint32_t type = 0, action = 0, key = 0;
    // Drains every update the download produced, so the steppers see only updates caused by the
    // dialog's commands.
    while (SubscriberGetUpdate(&type, &action, &key) == 0) { }
}

// The command lines the simulator has received, in their order.
Lines ReceivedLines(gwsim::CSimulatorThread& sim)
{
    // The first four bytes of each payload are skipped; the rest is the command text.
    return sim.With([](gwsim::CGatewaySimulator& s) {
        Lines lines;
        for (const auto& f : s.ReceivedOfType(80))
            lines.emplace_back(f.payload.begin() + 4, f.payload.end());
        return lines;
    });
}

TEST_F(ProgressDialogs, MobileBecomingApplicationGoesOverTheLinkAsDeleteAddThenItsFields)
{
    gwsim::CSimulatorThread sim;
    ASSERT_NO_FATAL_FAILURE(ConnectWithRegister(sim,
        {
            regtest::DataPayload(1, regtest::PutMessage(1, 1, regtest::Organization(1))),
            regtest::DataPayload(1, regtest::PutMessage(2, 5, regtest::Profile(5, 1))),
            regtest::DataPayload(1, regtest::PutMessage(3, kSsi, regtest::Ssi(kSsi, SSI_KIND_MOBILE, 5, 1234567))),
            regtest::DataPayload(2, {}),
        },
        // As a gateway applies each line: the SSI goes with its delete line
        // and comes back as an application with every other line.
        [](gwsim::CGatewaySimulator& g, const gwsim::Frame& f) {
            const std::string line(f.payload.begin() + 4, f.payload.end());
            // The length check comes first because compare at size() - 4 on a shorter line would
            // wrap the position and throw std::out_of_range.
            const bool deleted = line.size() >= 4 && line.compare(line.size() - 4, 4, "/DEL") == 0;
            // Each command draws exactly one update for the SSI record: a delete for the DEL line,
            // otherwise a put of the record as an application.
            g.Send(78,
                regtest::DataPayload(3,
                    deleted ? regtest::DeleteMessage(3, kSsi)
                            : regtest::PutMessage(3, kSsi, regtest::Ssi(kSsi, SSI_KIND_APPLICATION, 5, 1234567))));
        }));

    const SsiRecord stored = guitest::BaseSsi(SSI_KIND_MOBILE);
    SsiRecord edited = stored;
    edited.kind = SSI_KIND_APPLICATION;
    wxTimer* stepper = nullptr;
    RunOnGui([&] {
        // Built without a sink, so the dialog's lines go through the application's command queue
        // to the simulator.
        m_ssiDialog = new COmProgressSsiDlg(SubscriberWindow());
        stepper = new CKeyStepper<COmProgressSsiDlg>(*m_ssiDialog, SUBSCRIBER_RECORD_SSI, kSsi);
        // Polls for register updates every 20 ms on the GUI thread.
        stepper->Start(20);
        wxTheApp->CallAfter([this, edited, stored] { result = m_ssiDialog->RunModal(edited, stored); });
    });
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result.load(), wxID_OK);
    // The stepper is deleted on the GUI thread; the dialog itself is left for TearDown.
    RunOnGui([&] { delete stepper; });

    // Delete, then add as an application with profile 0005, then the application's send-all lines
    // from the line tables.
    Lines expected { "22/00001234/DEL", "22/00001234/ADD/A/0005/1234567" };
    for (const auto& c : guitest::SsiLineCases()) {
        if (std::string(c.name) == "ApplicationSendAll")
            expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    }
    // Guards against the case name missing from the tables, which would leave only the two opening
    // lines to compare.
    ASSERT_GT(expected.size(), 2u);
    // Waits for at least as many lines, then compares the whole list, so an extra or reordered
    // line fails.
    ASSERT_TRUE(Eventually([&] { return ReceivedLines(sim).size() >= expected.size(); }, kWait));
    EXPECT_EQ(ReceivedLines(sim), expected);
    // Shutdown comes before the simulator stops, so the link is closed from the library's side
    // first.
    KorvaldenApiShutdown();
    sim.Stop();
}

// A copy goes to a record that the gateway creates empty, so every entry of
// the source's lists is sent, over the link, after the copy's ADD line.
struct CopyCase {
    const char* name;
    std::uint8_t recordType; // 2 profile, 3 SSI
    std::uint32_t sourceKey;
    std::uint32_t copyKey;
    Lines listLines;      // every line of a list field, in the order sent
    // Matched as a prefix of the last received line, since the rest of that line varies.
    const char* lastLine; // the start of the last line sent
};

// The lines of the list fields among all the lines.
Lines ListLines(const Lines& lines)
{
    // Example: "21/0050/ASSORG/002/+" holds "/ASSORG/0" and is kept, while
    // "22/00001300/GROUPINCL/-" lacks "/GROUPINCL/0" and is dropped, so the end marker is not
    // counted as a list entry.
    Lines kept;
    for (const std::string& line : lines) {
        for (const char* field : { "/ASSORG/0", "/GROUPPERM/", "/GROUPINCL/0" })
            if (line.find(field) != std::string::npos)
                kept.push_back(line);
    }
    return kept;
}

TEST_F(ProgressDialogs, ACopyGetsEveryListEntryOfItsSourceOverTheLink)
{
    const CopyCase cases[] = {
        { "profile 10 copied to 50", 2, 10, 50,
            { "21/0050/ASSORG/002/+", "21/0050/ASSORG/003/+", "21/0050/GROUPPERM/0002000/ADD/+/+",
                "21/0050/GROUPPERM/0002001/ADD/-/+", "21/0050/GROUPPERM/0002002/ADD/+/-" },
            "21/0050/CLASS/" },
        { "group SSI 1234 copied to 1300", 3, kSsi, 1300,
            { "22/00001300/GROUPINCL/0000100/ADD", "22/00001300/GROUPINCL/0000200/ADD" }, "22/00001300/GROUPINCL/-" },
    };
    ProfileRecord sourceProfile = guitest::BaseProfile();
    sourceProfile.number = 10;
    std::fill(std::begin(sourceProfile.associatedOrganizations), std::end(sourceProfile.associatedOrganizations), 0);
    // Organization 3 sits in an earlier slot than 2, yet the expected lines send 002 before 003,
    // so entries go out by number, not by slot.
    sourceProfile.associatedOrganizations[0] = 3;
    sourceProfile.associatedOrganizations[4] = 2;
    std::fill(std::begin(sourceProfile.groupPermissions), std::end(sourceProfile.groupPermissions), 0);
    // Per the expected lines, 2001 with bit 31 set goes out as -/+, 2000 as +/+, and 2002 with bit
    // 30 set as +/-, ordered 2000, 2001, 2002.
    sourceProfile.groupPermissions[0] = 2001u | (1u << 31);
    sourceProfile.groupPermissions[1] = 2000u;
    sourceProfile.groupPermissions[7] = 2002u | (1u << 30);
    // The group SSI case's include entries, 100 and 200 in the expected lines, come from this base
    // record.
    SsiRecord sourceSsi = guitest::BaseSsi(SSI_KIND_GROUP);

    gwsim::CSimulatorThread sim;
    ASSERT_NO_FATAL_FAILURE(ConnectWithRegister(sim,
        {
            regtest::DataPayload(1, regtest::PutMessage(1, 1, regtest::Organization(1))),
            regtest::DataPayload(1, regtest::PutMessage(2, 10, regtest::Profile(10, 1))),
            regtest::DataPayload(1, regtest::PutMessage(3, kSsi, regtest::Ssi(kSsi, SSI_KIND_GROUP, 5, 1234567))),
            regtest::DataPayload(2, {}),
        },
        // As a gateway applies each line: the record it names is put.
        [](gwsim::CGatewaySimulator& g, const gwsim::Frame& f) {
            // Every line, the ADD included, draws a put of the record it names, so the dialog sees
            // the copy appear and then change.
            const std::string line(f.payload.begin() + 4, f.payload.end());
            if (line.compare(0, 3, "21/") == 0) {
                // Example: "21/0050/..." reads the four digits 0050, so profile 50 is put.
                const auto number = static_cast<std::uint16_t>(std::stoul(line.substr(3, 4)));
                g.Send(78, regtest::DataPayload(3, regtest::PutMessage(2, number, regtest::Profile(number, 1))));
            } else {
                // Example: "22/00001300/..." reads the eight digits 00001300, so SSI 1300 is put.
                const auto ssi = static_cast<std::uint32_t>(std::stoul(line.substr(3, 8)));
                g.Send(78,
                    regtest::DataPayload(
                        3, regtest::PutMessage(3, ssi, regtest::Ssi(ssi, SSI_KIND_GROUP, 5, 1234567))));
            }
        }));

    for (const CopyCase& c : cases) {
        // Cleared so each case sees only its own lines.
        sim.With([](gwsim::CGatewaySimulator& s) { s.ClearReceived(); });
        wxTimer* stepper = nullptr;
        // Reset because Ends waits for a nonzero result, and the previous case left wxID_OK.
        result = 0;
        RunOnGui([&] {
            if (c.recordType == 2) {
                ProfileRecord copy = sourceProfile;
                copy.number = static_cast<std::uint16_t>(c.copyKey);
                m_profileDialog = new COmProgressProfDlg(SubscriberWindow());
                // Keyed to the copy, so updates about the source record are dropped.
                stepper = new CKeyStepper<COmProgressProfDlg>(*m_profileDialog, 2, c.copyKey);
                wxTheApp->CallAfter(
                    [this, copy, source = sourceProfile] { result = m_profileDialog->RunModal(copy, source); });
            } else {
                SsiRecord copy = sourceSsi;
                copy.ssi = c.copyKey;
                m_ssiDialog = new COmProgressSsiDlg(SubscriberWindow());
                stepper = new CKeyStepper<COmProgressSsiDlg>(*m_ssiDialog, 3, c.copyKey);
                wxTheApp->CallAfter([this, copy, source = sourceSsi] { result = m_ssiDialog->RunModal(copy, source); });
            }
            stepper->Start(20);
        });
        ASSERT_TRUE(Ends()) << c.name;
        EXPECT_EQ(result.load(), wxID_OK) << c.name;
        // The stepper goes before the dialogs it refers to; the pointers are cleared so the next
        // case builds fresh dialogs and TearDown skips these.
        RunOnGui([&] {
            delete stepper;
            if (m_profileDialog != nullptr)
                m_profileDialog->Destroy();
            if (m_ssiDialog != nullptr)
                m_ssiDialog->Destroy();
            m_profileDialog = nullptr;
            m_ssiDialog = nullptr;
        });
        // The queue sends one line a tick, after the dialog has closed.
        ASSERT_TRUE(Eventually(
            [&] {
                const Lines sent = ReceivedLines(sim);
                // rfind with position 0 is a starts-with test against the expected last line.
                return !sent.empty() && sent.back().rfind(c.lastLine, 0) == 0;
            },
            kWait))
            << c.name;
        const Lines lines = ReceivedLines(sim);
        ASSERT_FALSE(lines.empty()) << c.name;
        // The copy's first line must be its ADD, since the gateway creates the record empty.
        EXPECT_NE(lines.front().find("/ADD/"), std::string::npos) << c.name << ": " << lines.front();
        EXPECT_EQ(ListLines(lines), c.listLines) << c.name;
    }
    // Checked once, after both cases, over everything the simulator recorded.
    EXPECT_TRUE(sim.With([](gwsim::CGatewaySimulator& s) { return s.Violations().empty(); }));
    KorvaldenApiShutdown();
    sim.Stop();
}

} // namespace

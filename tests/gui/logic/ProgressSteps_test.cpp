// The progress dialogs' steps: each sequence from the first step to the
// close, the lines each step sends, steps after the close, and refused steps.
#include <gtest/gtest.h>

#include <functional>

#include "CommandLineTables.h"
#include "CommandTestSupport.h"
#include "gui/logic/ProgressSteps.h"

using namespace guitest;

namespace {

using Lines = std::vector<std::string>;

// rfind with position 0 matches only at the start, so this keeps the lines that begin with prefix.
Lines Prefixed(const Lines& lines, const std::string& prefix)
{
    Lines out;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    }
    return out;
}

// Commands built here send their lines into the sink. The sink records every offered line and
// queues those its refuse settings let through.
class ProgressTest : public ::testing::Test {
protected:
    CRecordingSink sink;
    CCommandBuilders commands { sink.Sink() };
};

// One changed field sends only its own line. The change step that follows closes the dialog with
// Ok.
TEST_F(ProgressTest, ChangedProfileChangeStepThenClose)
{
    CProfileProgress progress(commands);
    ProfileRecord edited = BaseProfile();
    edited.callPriority = 3;
    progress.Start(edited, BaseProfile());
    EXPECT_TRUE(progress.IsOpen());
    EXPECT_EQ(progress.StepText(), "Changing existing profile...");
    EXPECT_FALSE(progress.FailureShown());
    EXPECT_EQ(sink.queued, Lines { "21/0007/PRIORITY/03" });

    progress.ChangeProfileStep();
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);
    EXPECT_FALSE(progress.IsOpen());

    // Once closed, further steps and Cancel offer nothing and leave the result at Ok.
    sink.Clear();
    progress.ChangeProfileStep();
    progress.AddProfileStep();
    progress.Cancel();
    EXPECT_TRUE(sink.offered.empty()) << "a step after the close does nothing";
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);
}

// A new profile number makes Start send only the ADD line. The change step after the add then
// sends every setting without a second ADD, and the next change step closes.
TEST_F(ProgressTest, NewProfileAddThenChangeWithSendAllThenClose)
{
    CProfileProgress progress(commands);
    ProfileRecord edited = BaseProfile();
    edited.number = 8;
    SetText(edited.description, "Copy");
    progress.Start(edited, BaseProfile());
    EXPECT_EQ(progress.StepText(), "Adding profile...");
    EXPECT_EQ(sink.queued, Lines { "21/0008/ADD/Copy" });

    sink.Clear();
    progress.ChangeProfileStep();
    EXPECT_EQ(progress.StepText(), "Changing existing profile...");
    EXPECT_EQ(sink.queued.front(), "21/0008/SHORTNO/3/1234") << "send-all, and no second ADD line";
    EXPECT_TRUE(Prefixed(sink.queued, "21/0008/ADD/").empty());
    EXPECT_TRUE(progress.IsOpen());

    progress.ChangeProfileStep();
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);
}

TEST_F(ProgressTest, ChangedSsiChangeStepThenClose)
{
    CSsiProgress progress(commands);
    SsiRecord edited = BaseSsi(1);
    edited.blocked = 1;
    progress.Start(edited, BaseSsi(1));
    EXPECT_EQ(progress.StepText(), "Changing existing SSI...");
    EXPECT_EQ(sink.queued, Lines { "22/00001234/BLOCK/+" });
    progress.ChangeSsiStep();
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);
}

// A new SSI number starts with the ADD line. The change step then sends every field of that kind,
// including each group inclusion and the closing GROUPINCL/- line.
TEST_F(ProgressTest, NewSsiAddThenChangeWithSendAllThenClose)
{
    CSsiProgress progress(commands);
    SsiRecord edited = BaseSsi(2);
    edited.ssi = 99;
    progress.Start(edited, BaseSsi(2));
    EXPECT_EQ(progress.StepText(), "Adding SSI...");
    EXPECT_EQ(sink.queued, Lines { "22/00000099/ADD/G/0005/1234567" });

    sink.Clear();
    progress.ChangeSsiStep();
    EXPECT_EQ(progress.StepText(), "Changing existing SSI...");
    EXPECT_EQ(sink.queued,
        (Lines { "22/00000099/DESCR/Van 12", "22/00000099/BLOCK/-", "22/00000099/GROUPTEXT/Fire",
            "22/00000099/AIEDIS/-", "22/00000099/TSI/-", "22/00000099/GROUPINCL/0000100/ADD",
            "22/00000099/GROUPINCL/0000200/ADD", "22/00000099/GROUPINCL/-" }));
    progress.ChangeSsiStep();
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);
}

// A kind change first deletes the SSI. The delete's update drives AddSsiStep, which sends the ADD.
// The add's update drives the first ChangeSsiStep, which sends the fields, and a second one
// closes.
TEST_F(ProgressTest, MobileBecomingApplicationIsDeleteAddThenEveryApplicableField)
{
    CSsiProgress progress(commands);
    SsiRecord edited = BaseSsi(1);
    edited.kind = 5;
    progress.Start(edited, BaseSsi(1));
    EXPECT_EQ(progress.StepText(), "Deleting SSI...");
    EXPECT_EQ(sink.queued, Lines { "22/00001234/DEL" });

    progress.AddSsiStep(); // the removal comes back from the gateway
    EXPECT_EQ(progress.StepText(), "Adding SSI...");
    progress.ChangeSsiStep(); // the new record comes back
    EXPECT_EQ(progress.StepText(), "Changing existing SSI...");
    EXPECT_TRUE(progress.IsOpen());
    progress.ChangeSsiStep();
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);

    // The index is checked by name so that the expected lines are the Application send-all set.
    const SsiLineCase application = SsiLineCases()[2];
    ASSERT_STREQ(application.name, "ApplicationSendAll");
    Lines expected { "22/00001234/DEL", "22/00001234/ADD/A/0005/1234567" };
    expected.insert(expected.end(), application.lines.begin(), application.lines.end());
    EXPECT_EQ(sink.queued, expected);
}

// Cancel closes with Cancelled at any step. Lines already queued stay, and later steps add none.
TEST_F(ProgressTest, CancelClosesAtAnyStepAndQueuedLinesStay)
{
    CSsiProgress progress(commands);
    SsiRecord edited = BaseSsi(1);
    edited.kind = 6;
    progress.Start(edited, BaseSsi(1));
    progress.Cancel();
    EXPECT_EQ(progress.Result(), ProgressResult::Cancelled);
    progress.AddSsiStep();
    EXPECT_EQ(sink.queued, Lines { "22/00001234/DEL" });
}

// When nothing differs, no line goes out, so Start closes with Ok at once rather than waiting for
// an update.
TEST_F(ProgressTest, NothingToChangeClosesAtOnce)
{
    CProfileProgress profile(commands);
    profile.Start(BaseProfile(), BaseProfile());
    EXPECT_EQ(profile.Result(), ProgressResult::Ok) << "no line went out, so no update will come";
    CSsiProgress ssi(commands);
    ssi.Start(BaseSsi(5), BaseSsi(5));
    EXPECT_EQ(ssi.Result(), ProgressResult::Ok);
    EXPECT_TRUE(sink.offered.empty());
}

// Only the PRIORITY line is refused. The duration line still goes out, so the dialog shows the
// failure and stays open for that line's update.
TEST_F(ProgressTest, FailedChangeStepShowsItsTextAndTheNextStepCloses)
{
    sink.refuse = { "/PRIORITY/" };
    CProfileProgress progress(commands);
    ProfileRecord edited = BaseProfile();
    edited.callPriority = 3;
    edited.maxCallDuration = 10;
    progress.Start(edited, BaseProfile());
    EXPECT_EQ(progress.FailureText(), "Couldn't change some profile settings.");
    EXPECT_TRUE(progress.IsOpen());
    progress.ChangeProfileStep();
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);

    // With every line refused, nothing waits on an update, yet the dialog stays open because a
    // failure is shown.
    CSsiProgress ssi(commands);
    sink.refuseAll = true;
    SsiRecord changed = BaseSsi(1);
    changed.blocked = 1;
    ssi.Start(changed, BaseSsi(1));
    EXPECT_EQ(ssi.FailureText(), "Couldn't change some subscriber settings.");
    EXPECT_TRUE(ssi.IsOpen()) << "nothing queued but a failure to show: the dialog waits for Cancel";
}

// A refused add or delete line would leave the dialog waiting for an update
// that never comes; it shows its failure and steps no further.
struct Dialogs {
    // Both dialogs live together so that each case's lambdas can drive whichever dialog the case
    // tests.
    CProfileProgress profile;
    CSsiProgress ssi;
};

struct RefusedStep {
    const char* name;
    const char* refused;
    const char* failure;
    bool isSsi;
    std::function<void(Dialogs&)> start;
    std::function<void(Dialogs&)> nextSteps;
};

// Each case checks the failure text and then runs the steps that would normally follow, expecting
// no further line and the dialog still open.
TEST_F(ProgressTest, RefusedAddAndDeleteStepsShowTheirFailureAndStop)
{
    const RefusedStep cases[] = {
        { "new profile", "/ADD/", "Couldn't add profile.", false,
            [](Dialogs& d) {
                ProfileRecord edited = BaseProfile();
                edited.number = 9;
                d.profile.Start(edited, BaseProfile());
            },
            [](Dialogs& d) {
                d.profile.ChangeProfileStep();
                d.profile.AddProfileStep();
            } },
        { "profile re-added after a removal", "/ADD/", "Couldn't add profile.", false,
            [](Dialogs& d) {
                ProfileRecord edited = BaseProfile();
                edited.callPriority = 1;
                d.profile.Start(edited, BaseProfile());
                // The refused ADD here is the one AddProfileStep sends after the earlier removal.
                d.profile.AddProfileStep();
            },
            [](Dialogs& d) { d.profile.ChangeProfileStep(); } },
        { "kind change delete", "/DEL", "Couldn't delete SSI.", true,
            [](Dialogs& d) {
                SsiRecord edited = BaseSsi(1);
                edited.kind = 5;
                d.ssi.Start(edited, BaseSsi(1));
            },
            [](Dialogs& d) {
                d.ssi.AddSsiStep();
                d.ssi.ChangeSsiStep();
            } },
        { "kind change add", "/ADD/", "Couldn't add SSI.", true,
            [](Dialogs& d) {
                SsiRecord edited = BaseSsi(1);
                edited.kind = 5;
                d.ssi.Start(edited, BaseSsi(1));
                d.ssi.AddSsiStep();
            },
            [](Dialogs& d) { d.ssi.ChangeSsiStep(); } },
        { "new SSI", "/ADD/", "Couldn't add SSI.", true,
            [](Dialogs& d) {
                SsiRecord edited = BaseSsi(7);
                edited.ssi = 4;
                d.ssi.Start(edited, BaseSsi(7));
            },
            [](Dialogs& d) { d.ssi.ChangeSsiStep(); } },
        { "new SSI of a kind without an ADD form", "no line is refused", "Couldn't add SSI.", true,
            [](Dialogs& d) {
                // Kind 9 has no ADD form, so the add fails even though the sink refuses nothing.
                SsiRecord edited = BaseSsi(9);
                edited.ssi = 4;
                d.ssi.Start(edited, BaseSsi(1));
            },
            [](Dialogs& d) { d.ssi.ChangeSsiStep(); } },
    };
    for (const RefusedStep& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        sink.refuse = { c.refused };
        // Each case builds fresh dialogs so that no step or failure state carries over between
        // cases.
        Dialogs dialogs { CProfileProgress(commands), CSsiProgress(commands) };
        // The base reference lets one set of checks cover the profile dialog and the SSI dialog
        // alike.
        CProgressSteps& steps = c.isSsi ? static_cast<CProgressSteps&>(dialogs.ssi) : dialogs.profile;
        c.start(dialogs);
        EXPECT_EQ(steps.FailureText(), c.failure);
        EXPECT_TRUE(steps.IsOpen());
        // Counting offered lines before and after the next steps shows that no step sent anything
        // after the refusal.
        const std::size_t offered = sink.offered.size();
        c.nextSteps(dialogs);
        EXPECT_EQ(sink.offered.size(), offered) << "no step after the refusal";
        EXPECT_TRUE(steps.IsOpen());
        // Cancel still closes a dialog that is stuck on a refusal.
        steps.Cancel();
        EXPECT_EQ(steps.Result(), ProgressResult::Cancelled);
    }
}

// A second Start clears the previous run's failure and step flag. An accepted ADD is then followed
// by the change step.
TEST_F(ProgressTest, ARunStartsAfresh)
{
    CProfileProgress progress(commands);
    sink.refuseAll = true;
    ProfileRecord edited = BaseProfile();
    edited.number = 9;
    progress.Start(edited, BaseProfile());
    ASSERT_TRUE(progress.FailureShown());
    progress.Cancel();

    sink.refuseAll = false;
    progress.Start(edited, BaseProfile());
    EXPECT_FALSE(progress.FailureShown());
    EXPECT_TRUE(progress.IsOpen());
    progress.ChangeProfileStep();
    EXPECT_EQ(progress.StepText(), "Changing existing profile...") << "the step flag was cleared";
}

} // namespace

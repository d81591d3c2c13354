// The SSI details dialog on the core's own host table, through the real
// command queue and the link to the gateway simulator, which answers every
// command line with a register update of the SSI. The updates reach the
// dialog as the browser passes them on, and step its progress dialog.
#include "tests/register/RegisterLinkFixture.h"

#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "core/ApiState.h"
#include "gui/host/GuiCoreAccess.h"
#include "gui/logic/ProgressSteps.h"
#include "gui/logic/SsiControlIds.h"
#include "gui/logic/SsiDetailsModel.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "tests/register/RegisterLibrarySupport.h"

namespace {

using namespace ssi_ids;

constexpr std::uint32_t kSsi = 1234;

// The progress dialog's steps, run modally: until it closes the register
// updates are passed to the details dialog, as the subscriber window's
// timer does while a dialog runs.
class CLinkProgress : public ISsiProgress {
public:
    CLinkProgress(const GuiHostApi& host, std::function<bool(const std::function<bool()>&)> runUntil)
        : m_commands([&host](std::string_view line) { return host.SendCommand(std::string(line).c_str()); })
        , m_steps(m_commands)
        , m_runUntil(std::move(runUntil))
    {
    }
    void SetDialog(CSsiDetailsModel* dialog) { m_dialog = dialog; }

    bool RunModal(const SsiRecord& edited, const SsiRecord& old) override
    {
        m_steps.Start(edited, old);
        m_runUntil([&] {
            PassUpdates();
            return !m_steps.IsOpen();
        });
        return m_steps.Result() == ProgressResult::Ok;
    }
    void ChangeSsiStep() override { m_steps.ChangeSsiStep(); }
    void AddSsiStep() override { m_steps.AddSsiStep(); }

    void PassUpdates()
    {
        g_library.reg.ProcessQueuedMessages();
        std::uint32_t type = 0, action = 0, key = 0;
        while (g_library.reg.Download().GetGuiUpdate(type, action, key) == RegisterCursorResult::Ok) {
            if (type != SUBSCRIBER_RECORD_SSI)
                continue;
            if (action == SUBSCRIBER_ACTION_DELETE)
                m_dialog->OnSsiRemoved(key);
            else
                m_dialog->OnSsiChanged(key);
        }
    }
    const CSsiProgress& Steps() const { return m_steps; }

private:
    CCommandBuilders m_commands;
    CSsiProgress m_steps;
    std::function<bool(const std::function<bool()>&)> m_runUntil;
    CSsiDetailsModel* m_dialog = nullptr;
};

class SsiDetailsOverLink : public CRegisterLinkFixture {
protected:
    std::vector<std::string> CommandLines()
    {
        std::vector<std::string> lines;
        for (const auto& f : Sim().ReceivedOfType(80))
            lines.emplace_back(f.payload.begin() + 4, f.payload.end());
        return lines;
    }
    std::size_t Acknowledged() { return Sim().CountOfType(79); }
};

TEST_F(SsiDetailsOverLink, MobileChangedIntoApplicationIsDeleteAddThenEveryFieldAndRefreshShowsIt)
{
    Sim().GetScript().registerDownload = {
        regtest::DataPayload(1, regtest::PutMessage(1, 1, regtest::Organization(1))),
        regtest::DataPayload(1, regtest::PutMessage(2, 5, regtest::Profile(5, 1))),
        regtest::DataPayload(1, regtest::PutMessage(3, kSsi, regtest::Ssi(kSsi, SSI_KIND_MOBILE, 5, 1234567))),
        regtest::DataPayload(2, {}),
    };
    const std::size_t downloadMessages = Sim().GetScript().registerDownload.size();
    std::size_t updatesSent = 0;
    // The gateway's register: the SSI is deleted, then comes back as an
    // application that its own description names.
    Sim().OnFrame(80, [&](gwsim::CGatewaySimulator& sim, const gwsim::Frame& f) {
        const std::string line(f.payload.begin() + 4, f.payload.end());
        const bool deleted = line.size() >= 4 && line.compare(line.size() - 4, 4, "/DEL") == 0;
        regtest::CRecordBytes application = regtest::Ssi(kSsi, SSI_KIND_APPLICATION, 5, 1234567);
        application.Text(40, 24, "At the gateway").U8(138, 30);
        sim.Send(78,
            regtest::DataPayload(
                3, deleted ? regtest::DeleteMessage(3, kSsi) : regtest::PutMessage(3, kSsi, application)));
        ++updatesSent;
    });
    ASSERT_TRUE(ConnectAndRegister());
    ASSERT_TRUE(RunUntil([&] { return g_library.state.IsRegisterDownloaded() && Acknowledged() == downloadMessages; }));
    ASSERT_EQ(g_library.reg.Download().InitGuiDownload(), RegisterCursorResult::Ok);

    const GuiHostApi& host = g_library.guiAccess.Table();
    CLinkProgress progress(host, [this](const std::function<bool()>& condition) { return RunUntil(condition); });
    CSsiDetailsModel dialog(host, 1, progress);
    progress.SetDialog(&dialog);
    dialog.SetEditMode(true);
    dialog.Open(kSsi, SsiPageMode::Change, 0);
    ASSERT_EQ(dialog.CurrentPage(), 0);
    dialog.SelectKind(2);
    CSsiPageModel& page = dialog.Page(2);
    page.OnEditChanged(kTransferTime, "30");
    ASSERT_TRUE(dialog.ValidateAll()) << dialog.Message();
    dialog.Apply();
    EXPECT_EQ(progress.Steps().Result(), ProgressResult::Ok);
    EXPECT_FALSE(progress.Steps().FailureShown());
    EXPECT_TRUE(dialog.IsOpen());

    // Delete, the add line of the new kind, then every field of it.
    guitest::CRecordingSink sendAll;
    CCommandBuilders builders(sendAll.Sink());
    builders.SendSubscriberChanges(dialog.Edited(), dialog.Old(), true);
    std::vector<std::string> expected { "22/00001234/DEL", "22/00001234/ADD/A/0005/1234567" };
    expected.insert(expected.end(), sendAll.queued.begin(), sendAll.queued.end());
    ASSERT_GT(expected.size(), 6u);
    ASSERT_TRUE(RunUntil([&] {
        progress.PassUpdates();
        return CommandLines().size() == expected.size() && Acknowledged() == downloadMessages + updatesSent;
    }));
    EXPECT_EQ(CommandLines(), expected);
    EXPECT_EQ(expected[2], "22/00001234/DESCR/SSI 1234");

    // The register's answers marked Refresh; Refresh shows what it holds now.
    progress.PassUpdates();
    EXPECT_EQ(dialog.RefreshLabel(), "Refresh *");
    EXPECT_TRUE(dialog.RefreshBold());
    EXPECT_EQ(dialog.Page(2).Control(kDescription).text, "SSI 1234");
    dialog.Refresh();
    EXPECT_EQ(dialog.RefreshLabel(), "Refresh");
    EXPECT_FALSE(dialog.RefreshBold());
    EXPECT_EQ(dialog.CurrentPage(), 2);
    EXPECT_EQ(dialog.KindText(), "Application");
    EXPECT_EQ(dialog.Page(2).Control(kDescription).text, "At the gateway");
    EXPECT_EQ(dialog.Old().kind, SSI_KIND_APPLICATION);
    dialog.Close();
}

} // namespace

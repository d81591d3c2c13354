// An SSI changed in the window, through the real command queue and the link
// to the gateway simulator, which answers every command line with a register
// update of the SSI; the updates step the progress as the record dialog does.
#include "tests/register/RegisterLinkFixture.h"

#include <string>
#include <vector>

#include "CommandLineTables.h"
#include "core/ApiState.h"
#include "gui/host/GuiCoreAccess.h"
#include "gui/logic/ProgressSteps.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "tests/register/RegisterLibrarySupport.h"

namespace {

constexpr std::uint32_t kSsi = 1234;

class ProgressOverLink : public CRegisterLinkFixture {
protected:
    // The command lines the gateway received, in order.
    std::vector<std::string> CommandLines()
    {
        std::vector<std::string> lines;
        for (const auto& f : Sim().ReceivedOfType(80))
            lines.emplace_back(f.payload.begin() + 4, f.payload.end());
        return lines;
    }
    std::size_t Acknowledged() { return Sim().CountOfType(79); }
};

TEST_F(ProgressOverLink, MobileBecomingApplicationIsDeleteAddThenItsFieldsInOrder)
{
    Sim().GetScript().registerDownload = {
        regtest::DataPayload(1, regtest::PutMessage(1, 1, regtest::Organization(1))),
        regtest::DataPayload(1, regtest::PutMessage(2, 5, regtest::Profile(5, 1))),
        regtest::DataPayload(1, regtest::PutMessage(3, kSsi, regtest::Ssi(kSsi, SSI_KIND_MOBILE, 5, 1234567))),
        regtest::DataPayload(2, {}),
    };
    const std::size_t downloadMessages = Sim().GetScript().registerDownload.size();
    std::size_t updatesSent = 0;
    Sim().OnFrame(80, [&](gwsim::CGatewaySimulator& sim, const gwsim::Frame& f) {
        const std::string line(f.payload.begin() + 4, f.payload.end());
        const bool deleted = line.size() >= 4 && line.compare(line.size() - 4, 4, "/DEL") == 0;
        sim.Send(78,
            regtest::DataPayload(3,
                deleted ? regtest::DeleteMessage(3, kSsi)
                        : regtest::PutMessage(3, kSsi, regtest::Ssi(kSsi, SSI_KIND_APPLICATION, 5, 1234567))));
        ++updatesSent;
    });
    ASSERT_TRUE(ConnectAndRegister());
    ASSERT_TRUE(RunUntil([&] { return g_library.state.IsRegisterDownloaded() && Acknowledged() == downloadMessages; }));
    ASSERT_EQ(g_library.reg.Download().InitGuiDownload(), RegisterCursorResult::Ok);

    CCommandBuilders commands(
        [](std::string_view line) { return g_library.guiAccess.Table().SendCommand(std::string(line).c_str()); });
    CSsiProgress progress(commands);
    const SsiRecord stored = guitest::BaseSsi(SSI_KIND_MOBILE);
    SsiRecord edited = stored;
    edited.kind = SSI_KIND_APPLICATION;
    progress.Start(edited, stored);

    // The record dialog's part: every update of the SSI steps the progress.
    const auto stepOnUpdates = [&] {
        g_library.reg.ProcessQueuedMessages();
        std::uint32_t type = 0, action = 0, key = 0;
        while (g_library.reg.Download().GetGuiUpdate(type, action, key) == RegisterCursorResult::Ok) {
            if (type != SUBSCRIBER_RECORD_SSI || key != kSsi)
                continue;
            if (action == SUBSCRIBER_ACTION_DELETE)
                progress.AddSsiStep();
            else
                progress.ChangeSsiStep();
        }
        return !progress.IsOpen();
    };
    ASSERT_TRUE(RunUntil(stepOnUpdates));
    EXPECT_EQ(progress.Result(), ProgressResult::Ok);
    EXPECT_FALSE(progress.FailureShown());

    // The change step's remaining lines still go out after the close.
    std::vector<std::string> expected { "22/00001234/DEL", "22/00001234/ADD/A/0005/1234567" };
    for (const auto& c : guitest::SsiLineCases()) {
        if (std::string(c.name) == "ApplicationSendAll")
            expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    }
    ASSERT_GT(expected.size(), 2u);
    ASSERT_TRUE(RunUntil(
        [&] { return CommandLines().size() == expected.size() && Acknowledged() == downloadMessages + updatesSent; }));
    EXPECT_EQ(CommandLines(), expected);
}

} // namespace

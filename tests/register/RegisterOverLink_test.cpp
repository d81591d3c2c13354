// The register over loopback: the gateway simulator answers the download
// request with a scripted register, sends updates during and after the
// download, and receives the OM command lines that the link task sends.
#include "tests/register/RegisterLinkFixture.h"

#include "RegisterLibrarySupport.h"
#include "core/ApiState.h"
#include "root/Library.h"
#include "tools/gwsim/RegisterScript.h"

using namespace regtest;

namespace {

// Assigning through Download() writes the simulator's script, which is the register the simulator
// answers the download request with. AckKinds lists, in arrival order, the first payload byte of
// every frame 79 the simulator received, one for each register message 78 the link answered.
class RegisterOverLink : public CRegisterLinkFixture {
protected:
    std::vector<std::vector<std::uint8_t>>& Download() { return Sim().GetScript().registerDownload; }
    std::vector<std::uint8_t> AckKinds()
    {
        std::vector<std::uint8_t> kinds;
        // at(0) throws on an empty acknowledgement payload instead of reading past it.
        for (const auto& f : Sim().ReceivedOfType(79))
            kinds.push_back(f.payload.at(0));
        return kinds;
    }
};

} // namespace

TEST_F(RegisterOverLink, DownloadUpdatesCommandsAndLinkLoss)
{
    // The first byte of each payload is its kind: 1 is register data, 3 is an update sent while
    // the download runs, and 2 with an empty message ends the download.
    Download() = {
        DataPayload(1, PutMessage(1, 1, Organization(1))),
        DataPayload(1, PutMessage(2, 2, Profile(2, 1))),
        DataPayload(1, PutMessage(3, 100, Ssi(100, SSI_KIND_MOBILE, 2, 5000, 0x10))),
        DataPayload(3, PutMessage(1, 5, Organization(5))), // an update while the download runs
        DataPayload(1, PutMessage(4, 100, Registration(100, 3))),
        DataPayload(2, {}),
    };
    ASSERT_TRUE(ConnectAndRegister());
    // The test waits until every scripted message has been acknowledged once.
    ASSERT_TRUE(RunUntil([&] { return AckKinds().size() == Download().size(); }));
    // Acknowledgements echo each message's kind in the order the messages were sent, with the
    // update interleaved where it arrived.
    EXPECT_EQ(AckKinds(), (std::vector<std::uint8_t> { 1, 1, 1, 3, 1, 2 }));
    ASSERT_TRUE(g_library.state.IsRegisterDownloaded());
    // The update has already been acknowledged but not yet applied; it waits for
    // ProcessQueuedMessages.
    EXPECT_EQ(g_library.reg.Register().organizations.Find(5), nullptr) << "the update waits for the low-priority task";

    std::uint32_t type = 0, action = 0, key = 0;
    // While the update is still queued, the test expects -4 from SubscriberGetUpdate.
    EXPECT_EQ(SubscriberGetUpdate(&type, &action, &key), -4);
    g_library.reg.ProcessQueuedMessages();
    EXPECT_NE(g_library.reg.Register().organizations.Find(5), nullptr);
    SsiRecord ssi {};
    ASSERT_EQ(SubscriberGetSsiRecord1(100, &ssi), 0);
    RegistrationRecord reg {};
    ASSERT_EQ(SubscriberGetRegistrationRecord1(100, &reg), 0);

    // Right after SubscriberInitDownload the test expects -3. A delete of organization 5, sent
    // afterwards as an update, is then reported once it is processed.
    ASSERT_EQ(SubscriberInitDownload(), 0);
    EXPECT_EQ(SubscriberGetUpdate(&type, &action, &key), -3);
    ASSERT_TRUE(Sim().Send(78, DataPayload(3, DeleteMessage(1, 5))));
    ASSERT_TRUE(RunUntil([&] { return AckKinds().size() == Download().size() + 1; }));
    g_library.reg.ProcessQueuedMessages();
    ASSERT_EQ(SubscriberGetUpdate(&type, &action, &key), 0);
    // Type 1 is the table that PutMessage(1, ...) fills with organizations, action 2 is the
    // delete, and key 5 is the organization number.
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(action, 2u);
    EXPECT_EQ(key, 5u);

    // Queued command lines leave one per pass, in order.
    const std::vector<std::string> lines { "21/P0002/D=One", "51/ABC", "22/S100/B=1" };
    for (const auto& line : lines)
        ASSERT_EQ(SubscriberSendCommand(CommandText(line)), 0);
    // The count is taken before sending, so the check covers only frames 80 caused by these three
    // commands.
    const std::size_t before = Sim().CountOfType(80);
    // At most one new frame 80 may appear per pass. The loop stops after 200 passes, so a stuck
    // queue fails the size check instead of hanging.
    for (int pass = 1; pass <= 200 && Sim().CountOfType(80) < before + lines.size(); ++pass) {
        Pass();
        ASSERT_LE(Sim().CountOfType(80), before + static_cast<std::size_t>(pass));
    }
    const auto frames = Sim().ReceivedOfType(80);
    ASSERT_EQ(frames.size(), before + lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& p = frames[before + i].payload;
        // Frame 80 payloads carry four bytes before the command text, and the text must match the
        // queued line exactly and in queue order.
        EXPECT_EQ(std::string(p.begin() + 4, p.end()), lines[i]);
    }

    // A lost link clears the register until the next download.
    Sim().CloseConnection();
    // Losing the connection clears the downloaded flag. Lookups then give -2, and the tables are
    // emptied, not just hidden.
    ASSERT_TRUE(RunUntil([&] { return !g_library.state.IsRegisterDownloaded(); }));
    EXPECT_EQ(SubscriberGetSsiRecord1(100, &ssi), -2);
    EXPECT_EQ(g_library.reg.Register().subscribers.Counters().ssiRecords, 0u);
    EXPECT_EQ(g_library.reg.Register().organizations.Count(), 0u);
}

// A full-size register from the simulator: every record applied, every
// message acknowledged, counters and indexes as the records say.
// Every message 78 is answered with its kind, also one shorter than the head
// of a record; a download that ends in a short download-complete counts.
TEST_F(RegisterOverLink, ShortRegisterDataIsAnswered)
{
    // The download ends with a download-complete of only four bytes, and it must still be
    // acknowledged and count as finished.
    Download() = { DataPayload(1, PutMessage(1, 1, Organization(1))), { 2, 0, 0, 0 } };
    ASSERT_TRUE(ConnectAndRegister());
    ASSERT_TRUE(RunUntil([&] { return AckKinds().size() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return g_library.state.IsRegisterDownloaded(); }));
    // The payloads are 1, 2 and 4 bytes long, all shorter than a full message. Each must still get
    // exactly one acknowledgement carrying its first byte as the kind.
    for (const std::vector<std::uint8_t>& payload : { std::vector<std::uint8_t> { 3 }, { 1, 0 }, { 3, 0, 0, 0 } }) {
        const std::size_t before = AckKinds().size();
        ASSERT_TRUE(Sim().Send(78, payload));
        ASSERT_TRUE(RunUntil([&] { return AckKinds().size() == before + 1; })) << payload.size() << " bytes";
        EXPECT_EQ(AckKinds().back(), payload[0]);
    }
    // The simulator must have recorded no protocol violation from the link during these short
    // exchanges.
    EXPECT_TRUE(Sim().Violations().empty()) << Sim().Violations().front();
}

TEST_F(RegisterOverLink, FullSizeRegisterFromTheSimulator)
{
    // The generated register holds 1000 organizations, 2000 profiles and 10000 SSIs.
    gwsim::CRegisterFeeder feeder(gwsim::GeneratedRegister({ 1000, 2000, 10000 }));
    feeder.Attach(Sim());
    ASSERT_TRUE(ConnectAndRegister());
    // The gateway keeps a few frames ahead of the link's one per pass.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Four frames are pumped per poll, and the wait is bounded at 40000 so a stalled
            // download fails.
            feeder.Pump(Sim(), 4);
            return Sim().CountOfType(79) == feeder.Download().size();
        },
        40000));
    ASSERT_TRUE(g_library.state.IsRegisterDownloaded());
    // The whole register must arrive from a single download request.
    EXPECT_EQ(feeder.Requests(), 1u);
    std::vector<std::uint8_t> kinds;
    for (const auto& payload : feeder.Download())
        kinds.push_back(payload.at(0));
    EXPECT_EQ(AckKinds(), kinds) << "every register message acknowledged once, with its kind";
    const CSubscriberRegister& reg = g_library.reg.Register();
    const SubscriberCounters& c = reg.subscribers.Counters();
    EXPECT_EQ(reg.organizations.Count(), 1000u);
    EXPECT_EQ(reg.profiles.Count(), 2000u);
    EXPECT_EQ(c.ssiRecords, 10000u);
    EXPECT_EQ(c.mobile, 2000u);
    EXPECT_EQ(c.emergency, 2000u);
    std::uint32_t userNumbers = 0;
    std::uint32_t hosts = 0;
    // A generated user number or IP host of 0 means the SSI has none, so those SSIs are skipped in
    // the index checks and left out of the expected counts. Registrations exist only for even
    // indexes, so odd ones must give -4.
    for (std::uint32_t i = 0; i < 10000; ++i) {
        std::uint32_t ssi = 0;
        if (gwsim::GeneratedUserNumber(i) != 0) {
            ++userNumbers;
            ASSERT_EQ(SubscriberGetSsiFromUserNo(gwsim::GeneratedUserNumber(i), &ssi), 0) << i;
            ASSERT_EQ(ssi, gwsim::GeneratedSsi(i));
        }
        if (gwsim::GeneratedIpHost(i) != 0) {
            ++hosts;
            ASSERT_EQ(reg.subscribers.SlotOfIpHost(gwsim::GeneratedIpHost(i)),
                reg.subscribers.SlotOfSsi(gwsim::GeneratedSsi(i)));
        }
        RegistrationRecord r {};
        ASSERT_EQ(SubscriberGetRegistrationRecord1(gwsim::GeneratedSsi(i), &r), i % 2 == 0 ? 0 : -4) << i;
    }
    EXPECT_EQ(c.userNumbers, userNumbers);
    EXPECT_EQ(c.ipHosts, hosts);
}

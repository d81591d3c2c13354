// SDS end to end: the library, started as an application starts it, on the
// simulated gateway, whose test-side handlers act as the network does for
// SDS (acknowledgements and reports) and record what arrives.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/support/LoopbackGateway.h"
#include "tests/support/WorkingFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/sds/SdsPayload.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/RegisterScript.h"
#include "tools/gwsim/SdsNetwork.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using gwsim::CGatewaySimulator;

// Upper bound in milliseconds for each WaitFor below.
constexpr std::uint32_t kWaitMs = 20000;
// The terminal's own identity is given both to the library's gateway configuration and to the
// simulated network; CPayload is built for the same MNC and MCC.
constexpr std::uint32_t kOwnSsi = 3003;
constexpr std::uint16_t kOwnMnc = 7;
constexpr std::uint16_t kOwnMcc = 262;

using CPayload = sdstest::CPayloadFor<kOwnMnc, kOwnMcc>;

// Incoming status payload of 36 bytes: sender TSI at 0, status value at 24, own TSI at 28.
Bytes Status(std::uint32_t from, std::uint16_t value)
{
    return CPayload(36).Tsi(0, from).U16(24, value).Tsi(28, kOwnSsi).bytes;
}
// Incoming SDS payload of 38 + n bytes with the text at 38. The bit length at 36 defaults to 8 ×
// n, so "plain" gives 40; a nonzero bits value overrides it to make malformed input.
Bytes Sds(std::uint32_t from, const char* text, std::uint16_t bits = 0)
{
    const std::size_t n = std::strlen(text);
    return CPayload(38 + n).Tsi(0, from).U8(24, 12).Tsi(28, kOwnSsi).U16(36, bits ? bits : 8 * n).Text(38, text).bytes;
}
// Incoming SDS-TL payload of 82 + n bytes: 130 at 24, report request at 28, message reference at
// 68, own TSI at 72 and 8 × n bits at 80.
Bytes SdsTl(std::uint32_t from, std::uint8_t reference, std::uint32_t request, const char* text)
{
    const std::size_t n = std::strlen(text);
    return CPayload(82 + n)
        .Tsi(0, from)
        .U8(24, 130)
        .U32(28, request)
        .U8(68, reference)
        .Tsi(72, kOwnSsi)
        .U16(80, 8 * n)
        .Text(82, text)
        .bytes;
}
std::vector<char> ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Little-endian read. The top byte is widened to 32 bits before the shift by 24 so that it cannot
// reach the sign of a promoted int. Bytes F7 01 00 00 give 503.
std::uint32_t U32At(const Bytes& b, std::size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (std::uint32_t { b.at(at + 3) } << 24);
}

class SdsNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workingFolder.Enter("korvalden-sds-net"));
        ASSERT_EQ(sim.Start(), 0);
        port = sim.With([](CGatewaySimulator& s) { return s.Port(); });
        // Checks the size and fields of every SDS message the library sends,
        // and acknowledges its SDS-TL messages as delivered.
        sim.With([&](CGatewaySimulator& s) {
            // Attached through With, like every other access to the simulator here; terminal must
            // equal the identity configured in StartRegistered.
            net = std::make_unique<gwsim::CSdsNetwork>(s);
            net->terminal = gwsim::Tsi { kOwnSsi, kOwnMnc, kOwnMcc };
            return 0;
        });
    }
    void TearDown() override
    {
        // The library is shut down before the simulator stops, including in tests that never
        // started it.
        KorvaldenApiShutdown();
        sim.With([](CGatewaySimulator& s) {
            // The streamed message is evaluated only when the expectation fails, so front() is
            // reached only on a non-empty list.
            EXPECT_TRUE(s.Violations().empty()) << s.Violations().front();
            return 0;
        });
        sim.Stop();
        net.reset();
        EXPECT_TRUE(workingFolder.Leave());
    }

    // Starts the library on the simulator and waits for its registration.
    void StartRegistered()
    {
        ConfigureLoopbackGateway(port, kOwnSsi, kOwnMnc, kOwnMcc, 0xFFFFFFFF);
        // Stops here if the configuration step raised a fatal gtest failure, because an assertion
        // inside a helper cannot end the calling test.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        // Registration shows as exactly one received frame of type 77, so the received list must
        // be cleared before registering again.
        ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(77) == 1; }, kWaitMs));
    }
    void Send(std::uint16_t type, const Bytes& payload)
    {
        ASSERT_TRUE(sim.With([&](CGatewaySimulator& s) { return s.Send(type, payload); }));
    }
    // Waits until the inbox holds count items (reading them does not change that).
    bool WaitForInbox(int count)
    {
        return sim.WaitFor([&](CGatewaySimulator&) { return InboxInUse() == count; }, kWaitMs);
    }
    // Counts the slots 1 to 256 whose read returns 0, that is, the slots that hold an item.
    static int InboxInUse()
    {
        int n = 0;
        SdsItem item {};
        for (int i = 1; i <= 256; ++i)
            n += SdsInboxReadItem(i, &item) == 0;
        return n;
    }
    Bytes OnlyFrameOfType(std::uint16_t type)
    {
        return sim.With([&](CGatewaySimulator& s) {
            const auto frames = s.ReceivedOfType(type);
            // Fails the test unless exactly one such frame arrived, but still returns the first
            // one, or an empty vector when none arrived.
            EXPECT_EQ(frames.size(), 1u) << "frames of type " << type;
            return frames.empty() ? Bytes {} : frames.front().payload;
        });
    }

    gwsim::CSimulatorThread sim;
    std::unique_ptr<gwsim::CSdsNetwork> net;
    std::uint16_t port = 0;
    CWorkingFolder workingFolder;
};

TEST_F(SdsNetwork, IncomingMessagesLandInTheInboxAndSurviveARestart)
{
    StartRegistered();
    Send(34, Status(501, 0x8001));
    Send(42, Sds(502, "plain"));
    Send(44, SdsTl(503, 17, 3, "with reports"));
    ASSERT_TRUE(WaitForInbox(3));
    SdsItem item {};
    ASSERT_EQ(SdsInboxReadItem(1, &item), 0);
    // The stored sender carries MNC 0 where the frame carried the own network.
    EXPECT_EQ(item.source.u.tsi.mnc, 0) << "own network stripped";
    KorvaldenApiShutdown();

    // After the restart the three items are read back from the file in arrival order, one per slot
    // starting at 1.
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_EQ(SdsInboxReadItem(1, &item), 0);
    EXPECT_EQ(item.kind, SDS_KIND_STATUS);
    EXPECT_EQ(item.protocolOrStatus, 0x8001);
    EXPECT_EQ(item.source.u.tsi.ssi, 501u);
    ASSERT_EQ(SdsInboxReadItem(2, &item), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item.userData), item.bitLength / 8), "plain");
    ASSERT_EQ(SdsInboxReadItem(3, &item), 0);
    EXPECT_EQ(item.kind, SDS_KIND_SDS_TL);
    // The request value 3 sent by SdsTl shows up as both report flags set.
    EXPECT_EQ(item.deliveryReport, 1);
    EXPECT_EQ(item.consumedReport, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item.userData), item.bitLength / 8), "with reports");
}

// An inbox file put back from an older copy after items arrived (copied over
// it, as cp does) keeps what it holds: the newer file's journal is set aside
// beside it, not replayed into it.
TEST_F(SdsNetwork, InboxFilePutBackFromAnOlderCopyKeepsItsOwnItems)
{
    StartRegistered();
    KorvaldenApiShutdown();
    const std::vector<char> older = ReadBytes("Data/SDS_Inbox.dcs");
    sim.With([](CGatewaySimulator& s) {
        // Clears the first registration's frame so that the next StartRegistered can again wait
        // for exactly one.
        s.ClearReceived();
        return 0;
    });
    StartRegistered();
    for (std::uint16_t i = 0; i < 3; ++i)
        Send(34, Status(501 + i, 0x8001));
    ASSERT_TRUE(WaitForInbox(3));
    KorvaldenApiShutdown();

    // Opening with in as well as trunc truncates and rewrites the existing file rather than
    // replacing it with a new one, as cp does.
    std::ofstream("Data/SDS_Inbox.dcs", std::ios::binary | std::ios::in | std::ios::trunc)
        .write(older.data(), static_cast<std::streamsize>(older.size()));
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    EXPECT_EQ(InboxInUse(), 0) << "the journal of the newer file was replayed into the older one";
    EXPECT_EQ(ReadBytes("Data/SDS_Inbox.dcs"), older);
    // The journal is kept under this name rather than replayed, and the following start does not
    // pick it up either.
    EXPECT_EQ(::access("Data/SDS_Inbox.dcs-journal-set-aside", F_OK), 0);
    KorvaldenApiShutdown();
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    EXPECT_EQ(InboxInUse(), 0);
}

TEST_F(SdsNetwork, ConsumedReportRequestGivesOneReportOnTheWire)
{
    StartRegistered();
    Send(44, SdsTl(503, 17, 2, "consume me"));
    ASSERT_TRUE(WaitForInbox(1));
    // Sends report value 2 for slot 1 back to that message's sender.
    ASSERT_EQ(SdsInboxItemSendReport(1, 2), 0);
    ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(45) == 1; }, kWaitMs));
    const Bytes report = OnlyFrameOfType(45);
    // The report frame is 344 bytes: sender 503 at 4, 130 at 36, reference 17 at 72 and report
    // value 2 at 80.
    ASSERT_EQ(report.size(), 344u);
    EXPECT_EQ(U32At(report, 4), 503u);
    EXPECT_EQ(report[36], 130);
    EXPECT_EQ(report[72], 17);
    EXPECT_EQ(U32At(report, 80), 2u);
}

TEST_F(SdsNetwork, FullInboxRefusesAnSdsTlToTheOwnIdentityAndDropsAStatus)
{
    StartRegistered();
    // Fills all 256 slots with statuses from SSIs 1000 to 1255, so that the later sender 600 can
    // be told apart from them.
    for (std::uint32_t i = 0; i < 256; ++i)
        Send(34, Status(1000 + i, 1));
    ASSERT_TRUE(WaitForInbox(256));
    Send(34, Status(600, 2));
    Send(44, SdsTl(601, 44, 0, "no room"));
    // The SDS-TL is answered with a single type 45 frame for sender 601 and reference 44, while
    // the status from 600 must not appear among the 256 stored items.
    ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(45) == 1; }, kWaitMs));
    const Bytes refusal = OnlyFrameOfType(45);
    EXPECT_EQ(U32At(refusal, 4), 601u);
    EXPECT_EQ(refusal[72], 44);
    EXPECT_EQ(U32At(refusal, 80), 82u);
    SdsItem item {};
    for (int i = 1; i <= 256; ++i) {
        ASSERT_EQ(SdsInboxReadItem(i, &item), 0);
        ASSERT_NE(item.source.u.tsi.ssi, 600u) << "the status message was stored";
    }
}

TEST_F(SdsNetwork, OutboxItemsArriveWithExactBytesAndFollowTheirReports)
{
    StartRegistered();

    SdsItem status {};
    status.kind = SDS_KIND_STATUS;
    status.protocolOrStatus = 0x8005;
    status.destination.kind = TETRA_ADDRESS_DIALLED;
    status.destination.u.dialled.count = 4;
    std::memcpy(status.destination.u.dialled.digits, "*31#", 4);
    // Each accepted write returns the record it used: 1, 2 and 3 here.
    ASSERT_EQ(SdsOutboxWriteItem(status), 1);

    SdsItem sds {};
    sds.kind = SDS_KIND_SDS;
    sds.protocolOrStatus = 12;
    // 20 bits need 3 bytes, so only 11 22 33 go on the wire and the fourth byte is absent from the
    // expected frames.
    sds.bitLength = 20;
    sds.destination.u.tsi.ssi = 4242;
    std::memcpy(sds.userData, "\x11\x22\x33\x44", 4);
    ASSERT_EQ(SdsOutboxWriteItem(sds), 2);

    // Copies the SDS item, including its destination and data, and turns it into an SDS-TL that
    // asks for a consumed report.
    SdsItem tl = sds;
    tl.kind = SDS_KIND_SDS_TL;
    tl.protocolOrStatus = 130;
    tl.consumedReport = 1;
    ASSERT_EQ(SdsOutboxWriteItem(tl), 3);

    // The network has acknowledged the SDS-TL as delivered; its recipient
    // now reports it consumed and asks for an acknowledgement of the report.
    ASSERT_TRUE(sim.WaitFor(
        [](CGatewaySimulator& s) {
            SdsItem item {};
            // Report status 0 on record 3 follows the network's acknowledgement of the type 43
            // frame.
            return s.CountOfType(43) == 1 && SdsOutboxReadItem(3, &item) == 0 && item.reportStatus == 0;
        },
        kWaitMs));
    // A report from 4242 with reference 2 at 60 and status 2 at 68; the library must answer it
    // with a type 49 acknowledgement.
    Send(46, CPayload(69).Tsi(0, 4242).U8(24, 130).U8(60, 2).U32(64, 1).U8(68, 2).bytes);
    ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(49) == 1; }, kWaitMs));
    // The status frame carries the own MCC and MNC, the digit count 4 at 8 followed by the digits
    // as the library encodes them, and status 0x8005 at 36.
    Bytes expected = CPayload(40)
                         .U16(0, kOwnMcc)
                         .U16(2, kOwnMnc)
                         .U32(4, 0xFFFFE0)
                         .U8(8, 4)
                         .U8(9, 0xA3)
                         .U8(10, 0x1B)
                         .U16(36, 0x8005)
                         .bytes;
    EXPECT_EQ(OnlyFrameOfType(33), expected);
    expected = CPayload(296).Tsi(0, 4242).U8(36, 12).U16(38, 20).U8(40, 0x11).U8(41, 0x22).U8(42, 0x33).bytes;
    EXPECT_EQ(OnlyFrameOfType(41), expected);
    expected = CPayload(344)
                   .Tsi(0, 4242)
                   .U8(36, 130)
                   .U32(40, 2)
                   .U32(44, 1)
                   .U8(84, 2)
                   .U16(86, 20)
                   .U8(88, 0x11)
                   .U8(89, 0x22)
                   .U8(90, 0x33)
                   .bytes;
    EXPECT_EQ(OnlyFrameOfType(43), expected);
    const Bytes ack = OnlyFrameOfType(49);
    EXPECT_EQ(U32At(ack, 4), 4242u);
    EXPECT_EQ(ack[36], 130);
    EXPECT_EQ(ack[37], 2);

    ASSERT_TRUE(sim.WaitFor(
        [](CGatewaySimulator&) {
            SdsItem item {};
            return SdsOutboxReadItem(3, &item) == 0 && item.reportStatus == 2;
        },
        kWaitMs));
    SdsItem item {};
    ASSERT_EQ(SdsOutboxReadItem(1, &item), 0);
    EXPECT_EQ(item.reportStatus, 0xFFFFFFFFu) << "a status item takes no report";
    EXPECT_EQ(item.source.u.tsi.ssi, kOwnSsi);
}

// The network gives no acknowledgement, so only the recipients' reports move
// the records: every member of a group reports; an individual's record
// moves only on that party's own report.
TEST_F(SdsNetwork, ReportsOfAGroupMessageReachTheOutboxFromAnyMember)
{
    sim.With([&](CGatewaySimulator&) {
        // Set before the library starts, so the network acknowledges no SDS-TL sent in this test.
        net->behaviour.acknowledgeSdsTl = -1;
        return 0;
    });
    StartRegistered();
    using namespace gwsim;
    // Downloads an organization, a profile, mobile 4242 and group 5000, so the library can tell
    // the group destination from the individual one.
    const std::vector<Bytes> records = {
        RegisterPut(RegisterType::Organization, 1, OrganizationRecordBytes(1, "Org")),
        RegisterPut(RegisterType::Profile, 1, ProfileRecordBytes(1, 1, "Profile")),
        RegisterPut(RegisterType::Ssi, 4242, SsiRecordBytes(4242, SSI_KIND_MOBILE, 1, 0, 0, "Radio")),
        RegisterPut(RegisterType::Ssi, 5000, SsiRecordBytes(5000, SSI_KIND_GROUP, 1, 0, 0, "Group")),
    };
    for (const Bytes& r : records)
        Send(78, RegisterDataPayload(RegisterKind::DownloadRecord, r));
    Send(78, RegisterDataPayload(RegisterKind::DownloadComplete, {}));
    ASSERT_TRUE(sim.WaitFor(
        [](CGatewaySimulator&) {
            SsiRecord record {};
            return SubscriberGetSsiRecord1(5000, &record) == 0;
        },
        kWaitMs));

    SdsItem tl {};
    tl.kind = SDS_KIND_SDS_TL;
    tl.protocolOrStatus = 130;
    tl.bitLength = 8;
    tl.deliveryReport = 1;
    tl.consumedReport = 1;
    tl.destination.u.tsi.ssi = 5000;
    // Record 1 goes to group 5000 and record 2 to individual 4242; the reports below use reference
    // 0 and reference 1 for them.
    ASSERT_EQ(SdsOutboxWriteItem(tl), 1);
    tl.destination.u.tsi.ssi = 4242;
    ASSERT_EQ(SdsOutboxWriteItem(tl), 2);
    ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(43) == 2; }, kWaitMs));

    // A report from an SSI, with the message reference at 60 and the report status at 68.
    auto report = [](std::uint32_t from, std::uint8_t reference, std::uint8_t status) {
        return CPayload(69).Tsi(0, from).U8(24, 130).U8(60, reference).U32(64, 1).U8(68, status).bytes;
    };
    Send(46, report(4243, 0, 0)); // a member: delivered
    Send(46, report(4244, 0, 2)); // another member: consumed
    Send(46, report(4243, 1, 2)); // not the individual destination
    // Every report gets its type 49 acknowledgement, including the one that moves no record.
    ASSERT_TRUE(sim.WaitFor([](CGatewaySimulator& s) { return s.CountOfType(49) == 3; }, kWaitMs));
    SdsItem item {};
    ASSERT_EQ(SdsOutboxReadItem(1, &item), 0);
    EXPECT_EQ(item.reportStatus, 2u) << "the group's members reported";
    EXPECT_NE(item.reportTime.date, 0u);
    ASSERT_EQ(SdsOutboxReadItem(2, &item), 0);
    EXPECT_EQ(item.reportStatus, 0xFFFFFFFFu) << "another party cannot report for an individual";

    Send(46, report(4242, 1, 2));
    ASSERT_TRUE(sim.WaitFor(
        [](CGatewaySimulator&) {
            SdsItem back {};
            return SdsOutboxReadItem(2, &back) == 0 && back.reportStatus == 2;
        },
        kWaitMs));
}

TEST_F(SdsNetwork, WriteWithTheLinkDownLeavesNoRecord)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0); // no gateway configured
    SdsItem status {};
    status.kind = SDS_KIND_STATUS;
    status.destination.u.tsi.ssi = 4242;
    // Without a link the write is refused with -3, and no slot is left holding the item.
    EXPECT_EQ(SdsOutboxWriteItem(status), -3);
    for (int i = 1; i <= 256; ++i)
        ASSERT_EQ(SdsOutboxReadItem(i, &status), -2);
}

TEST_F(SdsNetwork, OversizedBitLengthAndShortFrameAreDropped)
{
    StartRegistered();
    // 2041 bits need ceil(2041 / 8) = 256 bytes, so the payload is grown to 38 + 256 bytes; the
    // data covers the bits, and only the bit length is out of bounds.
    Bytes oversized = Sds(502, "x", 2041);
    oversized.resize(38 + 256, 'x');
    Send(42, oversized);
    // 50 zero bytes, shorter than the 82-byte header that SdsTl builds for type 44.
    Send(44, Bytes(50, 0));
    Send(34, Status(501, 9)); // and the link still works
    // An inbox count of 1 shows that the two bad frames stored nothing, while the status sent
    // after them went through.
    ASSERT_TRUE(WaitForInbox(1));
    SdsItem item {};
    ASSERT_EQ(SdsInboxReadItem(1, &item), 0);
    EXPECT_EQ(item.protocolOrStatus, 9);
}

} // namespace

// The SDS service alone: its handlers and senders on stores in a folder of
// the test's own, a recorder in place of the gateway link and a state of the
// test's own.
#include <gtest/gtest.h>

#include <set>

#include "core/Address.h"
#include "core/ApiState.h"
#include "sds/SdsService.h"
#include "sds/SdsStore.h"
#include "tests/sds/SdsFrames.h"
#include "tests/sds/SdsTestSupport.h"

using namespace sdstest;

namespace {

// The register as the set of SSIs it holds as individuals.
class CFakeSubscribers final : public ISdsSubscribers {
public:
    bool IsIndividual(const TetraAddress& tsi) override
    {
        return tsi.kind == TETRA_ADDRESS_TSI && individuals.count(tsi.u.tsi.ssi) != 0;
    }
    std::set<std::uint32_t> individuals;
};

class SdsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        state.SetOwnTsi(MakeTsiAddress(kOwnSsi, kOwnMnc, kOwnMcc));
        ASSERT_TRUE(sds.OpenStores());
    }
    void TearDown() override { sds.CloseStores(); }
    int InboxInUse() const
    {
        int n = 0;
        for (int i = 0; i < kSdsStoreRecords; ++i)
            n += inbox.Record(i).inUse;
        return n;
    }

    CTempFolder folder;
    CLocalClock clock;
    CFrameRecorder link;
    CApiState state;
    CSdsInbox inbox { folder.File("SDS_Inbox.dcs") };
    CSdsOutbox outbox { folder.File("SDS_Outbox.dcs") };
    CFakeSubscribers subscribers;
    CSdsService sds { link, state, inbox, outbox, subscribers };
};

} // namespace

TEST_F(SdsServiceTest, FullInboxDropsAndAnswersOnlyAnSdsTlToTheOwnIdentity)
{
    for (int i = 0; i < 256; ++i)
        sds.OnStatusSdsReceived(StatusFrom(1000 + static_cast<std::uint32_t>(i), 1));
    ASSERT_EQ(InboxInUse(), 256);
    const FrameBytes before = ReadBytes(inbox.Path());

    sds.OnStatusSdsReceived(StatusFrom(500, 1));
    sds.OnSdsReceived(CPayload(38).Tsi(0, 500).Tsi(28, kOwnSsi).bytes);
    sds.OnSdsTlReceived(SdsTlFrom(500, 3, 0, 9999)); // to another party
    EXPECT_TRUE(link.frames.empty());
    sds.OnSdsTlReceived(SdsTlFrom(500, 3, 0));
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0].type, ToWire(GatewayMessage::SdsTlReport::kType));
    EXPECT_EQ(U32At(link.frames[0].payload, 4), 500u);
    EXPECT_EQ(link.frames[0].payload[72], 3);
    EXPECT_EQ(U32At(link.frames[0].payload, 80), 82u);
    EXPECT_EQ(ReadBytes(inbox.Path()), before);
}

TEST_F(SdsServiceTest, OversizedAndShortFramesLeaveTheInboxAlone)
{
    sds.OnSdsReceived(CPayload(38 + 255).Tsi(0, 500).Tsi(28, kOwnSsi).U16(36, 2041).bytes);
    sds.OnSdsTlReceived(SdsTlFrom(500, 1, 0, kOwnSsi, 8191));
    sds.OnSdsTlReceived(SdsTlFrom(500, 1, 0, kOwnSsi, 17)); // needs 3 bytes, has 2
    sds.OnStatusSdsReceived(FrameBytes(35, 0));
    sds.OnSdsTlReceived(FrameBytes(81, 0));
    sds.OnSdsReportReceived(FrameBytes(68, 1));
    sds.OnSdsAckReceived(FrameBytes(28, 0));
    EXPECT_EQ(InboxInUse(), 0);
    EXPECT_TRUE(link.frames.empty());
}

// The rows the service gives the router reach this service and no other:
// each received type lands in the stores it was handed.
TEST_F(SdsServiceTest, RouterRowsAreBoundToTheService)
{
    const auto routes = sds.Routes();
    auto dispatch = [&](GatewayMessageType type, const FrameBytes& payload) {
        for (const GatewayRoute& route : routes)
            if (route.type == type) {
                EXPECT_EQ(route.object, &sds);
                route.handler(route.object, payload);
            }
    };
    dispatch(GatewayMessageType::SdsStatusReceived, StatusFrom(500, 7));
    dispatch(GatewayMessageType::SdsTlReceived, SdsTlFrom(501, 5, 1));
    ASSERT_EQ(InboxInUse(), 2);
    EXPECT_EQ(inbox.Record(0).item.protocolOrStatus, 7);
    EXPECT_EQ(inbox.Record(1).messageReference, 5);
    EXPECT_EQ(inbox.Record(1).addressedToOwn, 1);
}

// A dialled destination goes out in the own network of the state the
// service was handed, read at each send; a sender without a link answers
// non-zero.
TEST_F(SdsServiceTest, SendersUseTheHandedStateAndSender)
{
    TetraAddress dialled {};
    dialled.kind = TETRA_ADDRESS_DIALLED;
    dialled.u.dialled.count = 3;
    dialled.u.dialled.digits[0] = '1';
    dialled.u.dialled.digits[1] = '2';
    dialled.u.dialled.digits[2] = '3';
    auto mccOf = [](const Frame& f) { return f.payload[0] | (f.payload[1] << 8); };
    auto mncOf = [](const Frame& f) { return f.payload[2] | (f.payload[3] << 8); };
    ASSERT_EQ(sds.SendStatusSds(dialled, 0x8001), 0);
    state.SetOwnTsi(MakeTsiAddress(kOwnSsi, 15, 234));
    ASSERT_EQ(sds.SendStatusSds(dialled, 0x8001), 0);
    ASSERT_EQ(link.frames.size(), 2u);
    EXPECT_EQ(link.frames[0].type, ToWire(GatewayMessage::SdsStatusSend::kType));
    EXPECT_EQ(mccOf(link.frames[0]), kOwnMcc);
    EXPECT_EQ(mncOf(link.frames[0]), kOwnMnc);
    EXPECT_EQ(mccOf(link.frames[1]), 234);
    EXPECT_EQ(mncOf(link.frames[1]), 15);
    link.result = -1;
    EXPECT_NE(sds.SendStatusSds(dialled, 0x8001), 0);
    EXPECT_EQ(link.frames.size(), 2u);
}

// Reports (46) name an outbox record by its reference. One for an individual
// destination moves it only when that party reports; every member of a group
// reports, so for a group, an SSI the register holds no individual of, or a
// dialled destination, any party's report counts. The acknowledgement goes
// out whether the report moved the record or not.
TEST_F(SdsServiceTest, AReportCountsFromTheDestinationOrAnyMemberOfAGroup)
{
    subscribers.individuals = { 4242 };
    struct Case {
        const char* name;
        TetraAddress destination;
        std::uint32_t reporter;
        bool applied;
    };
    const Case cases[] = {
        { "individual, from itself", MakeTsiAddress(4242, kOwnMnc, kOwnMcc), 4242, true },
        { "individual, from another", MakeTsiAddress(4242, kOwnMnc, kOwnMcc), 4243, false },
        { "group, from a member", MakeTsiAddress(5000, kOwnMnc, kOwnMcc), 4243, true },
        { "group, from the group's own SSI", MakeTsiAddress(5000, kOwnMnc, kOwnMcc), 5000, true },
        { "unknown SSI, from another", MakeTsiAddress(7777, kOwnMnc, kOwnMcc), 4243, true },
        { "dialled, from anyone", MakeDialledAddress("12345"), 4243, true },
    };
    for (const Case& c : cases) {
        SdsItem item {};
        item.kind = SDS_KIND_SDS_TL;
        item.protocolOrStatus = 130;
        item.destination = c.destination;
        const SdsRecordResult added = outbox.AddItem(item, true, true, 0);
        ASSERT_EQ(added.result, SdsStoreResult::Ok) << c.name;
        const auto reference = static_cast<std::uint8_t>(added.record);
        link.frames.clear();
        sds.OnSdsReportReceived(ReportFrom(c.reporter, reference, 0, true));
        const SdsOutboxRecord& r = outbox.Record(added.record);
        EXPECT_EQ(std::uint32_t { r.item.reportStatus }, c.applied ? 0u : 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(r.deliveryReportPending, c.applied ? 0 : 1) << c.name;
        EXPECT_EQ(r.consumedReportPending, 1) << c.name;
        ASSERT_EQ(link.frames.size(), 1u) << c.name;
        EXPECT_EQ(link.frames[0].type, ToWire(GatewayMessage::SdsTlReportAck::kType)) << c.name;
    }
}

// Several members of a group report one message: each report applies as it
// comes, until a consumed report has cleared both pending flags; after that
// delivered and consumed reports leave the record as it is.
TEST_F(SdsServiceTest, MembersOfAGroupReportInTurnAndTheFirstConsumedReportStays)
{
    SdsItem item {};
    item.kind = SDS_KIND_SDS_TL;
    item.protocolOrStatus = 130;
    item.destination = MakeTsiAddress(5000, kOwnMnc, kOwnMcc);
    const SdsRecordResult added = outbox.AddItem(item, true, true, 0);
    ASSERT_EQ(added.result, SdsStoreResult::Ok);
    const auto reference = static_cast<std::uint8_t>(added.record);
    const SdsOutboxRecord& r = outbox.Record(added.record);
    struct Step {
        std::uint32_t member;
        std::uint8_t status;
        std::uint32_t expected;
    };
    const Step steps[] = {
        { 4243, 0, 0 },       // delivered to the first
        { 4244, 0x41, 0x41 }, // a failure of another is stored as it comes
        { 4245, 2, 2 },       // consumed by a third: both flags cleared
        { 4246, 0, 2 },       // later delivered and consumed reports change nothing
        { 4247, 2, 2 },
    };
    for (const Step& s : steps) {
        sds.OnSdsReportReceived(ReportFrom(s.member, reference, s.status, false));
        EXPECT_EQ(std::uint32_t { r.item.reportStatus }, s.expected) << "report of " << s.member;
    }
    EXPECT_EQ(r.deliveryReportPending, 0);
    EXPECT_EQ(r.consumedReportPending, 0);
}

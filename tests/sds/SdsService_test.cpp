// The SDS service alone: its handlers and senders on stores in a folder of
// the test's own, a recorder in place of the gateway link and a state of the
// test's own.
#include <gtest/gtest.h>

#include "api/Address.h"
#include "api/ApiState.h"
#include "api/sds/SdsService.h"
#include "api/sds/SdsStore.h"
#include "tests/sds/SdsFrames.h"
#include "tests/sds/SdsTestSupport.h"

using namespace sdstest;

namespace {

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
    CSdsService sds { link, state, inbox, outbox };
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

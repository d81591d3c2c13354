// The SDS exports, senders and handlers over the two store files, with the
// gateway link replaced by a recorder of the frames that would go out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/Address.h"
#include "core/ApiState.h"
#include "korvalden/KorvaldenApi.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "root/LinkEdge.h"
#include "sds/SdsMessages.h"
#include "sds/SdsService.h"
#include "sds/SdsStore.h"
#include "tests/sds/SdsFrames.h"
#include "tests/sds/SdsTestSupport.h"

using namespace GatewayMessage;

using namespace sdstest;

namespace {

using Bytes = FrameBytes;

// Builds an item for TSI 4242 with no network (MNC and MCC zero), so writing it makes the store
// complete the destination with the own network, as the exact-bytes test checks. Protocol 130 and
// 16 bits are the defaults, and the first two user-data bytes are 'o' and 'k'.
SdsItem OutgoingItem(std::uint8_t kind, std::uint16_t protocol = 130, std::uint16_t bits = 16)
{
    SdsItem item {};
    item.kind = kind;
    item.destination = MakeTsiAddress(4242, 0, 0);
    item.protocolOrStatus = protocol;
    item.bitLength = bits;
    item.userData[0] = 'o';
    item.userData[1] = 'k';
    return item;
}

// Each test runs in a folder of its own with both stores open in its Data
// folder, and the own identity known.
class SdsExportsTest : public ::testing::Test {
protected:
    // Changes into the temporary folder before creating Data and opening the stores, so that the
    // store files land in this test's own folder. The own TSI is set so that messages sent to
    // kOwnSsi count as addressed to the own identity. The sender is pointed at the recorder so
    // every outgoing frame can be inspected.
    void SetUp() override
    {
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        ASSERT_EQ(mkdir("Data", 0755), 0);
        ASSERT_TRUE(g_library.sds.OpenStores());
        g_library.state.SetOwnTsi(MakeTsiAddress(kOwnSsi, kOwnMnc, kOwnMcc));
        g_library.sender.SetTarget(&link);
    }
    // g_library is shared by all tests, so everything a test may change is reset here. That covers
    // the register, the downloaded flag and any write hook (such as the failing journal hook). The
    // stores are closed before leaving the folder, so the next test starts from empty files.
    void TearDown() override
    {
        g_library.sender.SetTarget(nullptr);
        g_library.reg.Register().ClearAll();
        g_library.state.SetRegisterDownloaded(false);
        g_library.sdsInbox.SetWriteHook(nullptr, nullptr);
        g_library.sdsOutbox.SetWriteHook(nullptr, nullptr);
        g_library.sds.CloseStores();
        g_library.state.SetOwnIdentityUnknown();
        ASSERT_EQ(chdir(previous), 0);
    }
    // Counts the used records among the 256 inbox slots by adding each record's inUse flag.
    int InboxInUse()
    {
        int n = 0;
        for (int i = 0; i < 256; ++i)
            n += g_library.sdsInbox.Record(i).inUse;
        return n;
    }
    int OutboxInUse()
    {
        int n = 0;
        for (int i = 0; i < 256; ++i)
            n += g_library.sdsOutbox.Record(i).inUse;
        return n;
    }

    // The register holds ssi as a mobile, as a download leaves it.
    static void HoldMobile(std::uint32_t ssi)
    {
        CSubscriberRegister& reg = g_library.reg.Register();
        ProfileRecord profile {};
        profile.inUse = 1;
        profile.number = 1;
        ASSERT_TRUE(reg.profiles.Put(profile));
        SsiRecord record {};
        record.inUse = 1;
        record.kind = SSI_KIND_MOBILE;
        record.ssi = ssi;
        record.profile = 1;
        ASSERT_TRUE(reg.subscribers.Put(record));
        g_library.state.SetRegisterDownloaded(true);
    }

    // Declared first, so it is destroyed after the other members and after TearDown has already
    // left the folder.
    CTempFolder folder;
    // The tests read times from this clock. The expected values show it starting at 12:00:00 on
    // 20090228, and AdvanceSeconds moves it forward.
    CLocalClock clock;
    CFrameRecorder link;
    // Working folder saved by getcwd in SetUp and restored in TearDown.
    char previous[4096] = {};
};

// The cases run in order against shared stores, so later results depend on earlier ones. The inbox
// holds number 1 (SDS-TL asking for a consumed report) and number 2 (status). Successful outbox
// writes take numbers 1, 2 and 3 in turn. Numbers run from 1 to 256: 0, 257 and -1 give -1 for
// reads, while a free valid number gives -2.
TEST_F(SdsExportsTest, EveryResultOfTheTables)
{
    g_library.sds.OnSdsTlReceived(SdsTlFrom(500, 9, 2));   // item 1: SDS-TL to the own identity, consumed report wanted
    g_library.sds.OnStatusSdsReceived(StatusFrom(501, 3)); // item 2: status
    ASSERT_EQ(InboxInUse(), 2);

    SdsItem out {};
    std::uint32_t count = 0;
    // Copies OutgoingItem for the kind, using protocol 1 for SDS_KIND_SDS and 130 otherwise, then
    // applies the change lambda to the copy.
    auto withKind = [](std::uint8_t kind, auto change) {
        SdsItem item = OutgoingItem(kind, kind == SDS_KIND_SDS ? 1 : 130);
        change(item);
        return item;
    };
    auto none = [](SdsItem&) {};
    struct Case {
        const char* name;
        // std::function lets lambdas with different captures share one array.
        std::function<std::int32_t()> call;
        std::int32_t expected;
    };
    // Read-new returns 1 because number 2 was already read by "read item 2". It then returns 0
    // since nothing unread is left. Delete 0 clears the whole store, and deleting the free number
    // 256 still returns 0.
    const Case cases[] = {
        { "inbox count null", [] { return SdsInboxGetNumberOfEntries(nullptr); }, -1 },
        { "inbox count", [&] { return SdsInboxGetNumberOfEntries(&count); }, 0 },
        { "outbox count null", [] { return SdsOutboxGetNumberOfEntries(nullptr); }, -1 },
        { "outbox count", [&] { return SdsOutboxGetNumberOfEntries(&count); }, 0 },
        { "read item 0", [&] { return SdsInboxReadItem(0, &out); }, -1 },
        { "read item 257", [&] { return SdsInboxReadItem(257, &out); }, -1 },
        { "read item -1", [&] { return SdsInboxReadItem(-1, &out); }, -1 },
        { "read item null", [] { return SdsInboxReadItem(1, nullptr); }, -1 },
        { "read item free", [&] { return SdsInboxReadItem(3, &out); }, -2 },
        { "read item 256 free", [&] { return SdsInboxReadItem(256, &out); }, -2 },
        { "read item 2", [&] { return SdsInboxReadItem(2, &out); }, 0 },
        { "read new null", [] { return SdsInboxReadNewItem(nullptr); }, -1 },
        { "read new", [&] { return SdsInboxReadNewItem(&out); }, 1 },
        { "read new when all read", [&] { return SdsInboxReadNewItem(&out); }, 0 },
        { "report item 0", [] { return SdsInboxItemSendReport(0, 0); }, -1 },
        { "report item 257", [] { return SdsInboxItemSendReport(257, 0); }, -1 },
        { "report type 256", [] { return SdsInboxItemSendReport(1, 256); }, -1 },
        { "report free item", [] { return SdsInboxItemSendReport(3, 0); }, -2 },
        { "report on a status item", [] { return SdsInboxItemSendReport(2, 0); }, 0 },
        { "report consumed", [] { return SdsInboxItemSendReport(1, 2); }, 0 },
        { "delete -1", [] { return SdsInboxDeleteItem(-1); }, -1 },
        { "delete 257", [] { return SdsInboxDeleteItem(257); }, -1 },
        { "delete free 256", [] { return SdsInboxDeleteItem(256); }, 0 },
        { "write to an invalid TSI",
            [&] { return SdsOutboxWriteItem(withKind(6, [](SdsItem& i) { i.destination.u.tsi.ssi = 0x1000000; })); },
            -1 },
        { "write to an empty TSI",
            [&] { return SdsOutboxWriteItem(withKind(6, [](SdsItem& i) { i.destination.u.tsi.ssi = 0; })); }, -1 },
        { "write to 25 digits",
            [&] {
                // The digit count is forced to 25 after building a one-digit address, to test the
                // limit without a 25-digit string.
                return SdsOutboxWriteItem(withKind(6, [](SdsItem& i) {
                    i.destination = MakeDialledAddress("1");
                    i.destination.u.dialled.count = 25;
                }));
            },
            -1 },
        { "write kind 0", [&] { return SdsOutboxWriteItem(withKind(0, none)); }, -1 },
        { "write kind 7", [&] { return SdsOutboxWriteItem(withKind(7, none)); }, -1 },
        { "SDS protocol 128",
            [&] { return SdsOutboxWriteItem(withKind(4, [](SdsItem& i) { i.protocolOrStatus = 128; })); }, -1 },
        { "SDS 2040 bits", [&] { return SdsOutboxWriteItem(withKind(4, [](SdsItem& i) { i.bitLength = 2040; })); },
            -1 },
        { "SDS protocol 127, 2039 bits",
            [&] {
                // Kind 4 accepts protocol 127 and 2039 bits, one below the refused 128 and 2040.
                // This write becomes outbox number 1.
                return SdsOutboxWriteItem(withKind(4, [](SdsItem& i) {
                    i.protocolOrStatus = 127;
                    i.bitLength = 2039;
                }));
            },
            1 },
        { "SDS-TL protocol 127",
            [&] { return SdsOutboxWriteItem(withKind(5, [](SdsItem& i) { i.protocolOrStatus = 127; })); }, -1 },
        { "SDS-TL protocol 256",
            [&] { return SdsOutboxWriteItem(withKind(5, [](SdsItem& i) { i.protocolOrStatus = 256; })); }, -1 },
        { "SDS-TL 2024 bits", [&] { return SdsOutboxWriteItem(withKind(5, [](SdsItem& i) { i.bitLength = 2024; })); },
            -1 },
        { "SDS-TL validity 31", [&] { return SdsOutboxWriteItem(withKind(5, [](SdsItem& i) { i.validity = 31; })); },
            -1 },
        { "SDS-TL at every limit",
            [&] {
                // Each SDS-TL field at its highest accepted value, one below the refused cases
                // above. This write becomes outbox number 2.
                return SdsOutboxWriteItem(withKind(5, [](SdsItem& i) {
                    i.protocolOrStatus = 255;
                    i.bitLength = 2023;
                    i.validity = 30;
                }));
            },
            2 },
        { "status of any value",
            [&] {
                // A status item is accepted with every bit set in both fields and becomes number
                // 3. That leaves number 4 free for "outbox read free".
                return SdsOutboxWriteItem(withKind(6, [](SdsItem& i) {
                    i.protocolOrStatus = 0xFFFF;
                    i.bitLength = 0xFFFF;
                }));
            },
            3 },
        { "outbox read 0", [&] { return SdsOutboxReadItem(0, &out); }, -1 },
        { "outbox read 257", [&] { return SdsOutboxReadItem(257, &out); }, -1 },
        { "outbox read null", [] { return SdsOutboxReadItem(1, nullptr); }, -1 },
        { "outbox read free", [&] { return SdsOutboxReadItem(4, &out); }, -2 },
        { "outbox read", [&] { return SdsOutboxReadItem(2, &out); }, 0 },
        { "outbox delete -1", [] { return SdsOutboxDeleteItem(-1); }, -1 },
        { "outbox delete 257", [] { return SdsOutboxDeleteItem(257); }, -1 },
        { "outbox delete 1", [] { return SdsOutboxDeleteItem(1); }, 0 },
        { "outbox delete all", [] { return SdsOutboxDeleteItem(0); }, 0 },
        { "inbox delete all", [] { return SdsInboxDeleteItem(0); }, 0 },
    };
    // count is reset before each call, so reading 256 afterwards shows the call itself wrote it.
    // The name check picks only the two non-null count cases. The expectations show 256 in both
    // stores even though only two inbox records are in use.
    for (const Case& c : cases) {
        count = 0;
        EXPECT_EQ(c.call(), c.expected) << c.name;
        if (std::strstr(c.name, "count") && c.expected == 0) {
            EXPECT_EQ(count, 256u) << c.name;
        }
    }
    // The last cases delete all records, so both stores end empty.
    EXPECT_EQ(InboxInUse(), 0);
    EXPECT_EQ(OutboxInUse(), 0);
}

// The clock moves a second between arrivals so each status has its own time. Number 3 is deleted
// before 503 arrives, yet 503 lands in number 4. Read-new then hands out 1, 2 and 4 in arrival
// order, followed by 0.
TEST_F(SdsExportsTest, ReadNewItemReturnsTheOldestUnreadWithTheOwnNetworkStripped)
{
    g_library.sds.OnStatusSdsReceived(StatusFrom(500, 1));
    clock.AdvanceSeconds(1);
    // Built by hand so the source carries network MNC 7 and MCC 8. StatusFrom would fill the
    // source with the own network, which is stripped on read.
    g_library.sds.OnStatusSdsReceived(CPayload(36).Tsi(0, 501, 7, 8).U16(24, 2).Tsi(28, kOwnSsi).bytes);
    clock.AdvanceSeconds(1);
    g_library.sds.OnStatusSdsReceived(StatusFrom(502, 3));
    ASSERT_EQ(SdsInboxDeleteItem(3), 0);
    clock.AdvanceSeconds(1);
    g_library.sds.OnStatusSdsReceived(StatusFrom(503, 4)); // record 3: the formatting stamps are older than record 2's

    SdsItem item {};
    struct Expect {
        std::int32_t number;
        std::uint32_t ssi;
        std::uint16_t mnc;
    };
    for (const Expect& e : { Expect { 1, 500, 0 }, Expect { 2, 501, 7 }, Expect { 4, 503, 0 } }) {
        ASSERT_EQ(SdsInboxReadNewItem(&item), e.number);
        EXPECT_EQ(item.source.u.tsi.ssi, e.ssi);
        EXPECT_EQ(item.source.u.tsi.mnc, e.mnc) << "only the own network is stripped";
        EXPECT_EQ(item.kind, SDS_KIND_STATUS);
    }
    EXPECT_EQ(SdsInboxReadNewItem(&item), 0);
    // Status items send no reports.
    EXPECT_TRUE(link.frames.empty());
}

// SdsTlFrom with reference 9 and request 2 gives an item asking for a consumed report. Each
// SendReport with type 2 sends a fresh report frame, even after the pending flag is cleared.
TEST_F(SdsExportsTest, ConsumedReportGoesOutEachTimeItIsAskedFor)
{
    g_library.sds.OnSdsTlReceived(SdsTlFrom(500, 9, 2));
    SdsItem item {};
    ASSERT_EQ(SdsInboxReadItem(1, &item), 0);
    EXPECT_EQ(item.consumedReport, 1);
    EXPECT_EQ(g_library.sdsInbox.Record(0).consumedReportPending, 1);

    for (int round = 1; round <= 2; ++round) {
        clock.AdvanceSeconds(10);
        ASSERT_EQ(SdsInboxItemSendReport(1, 2), 0);
        ASSERT_EQ(link.frames.size(), static_cast<std::size_t>(round));
        // Payload layout checked: destination SSI at 4, protocol 130 at 36, the sender's reference
        // at 72 and the report type at 80.
        const Frame& f = link.frames.back();
        EXPECT_EQ(f.type, ToWire(SdsTlReport::kType));
        ASSERT_EQ(f.payload.size(), 344u);
        EXPECT_EQ(U32At(f.payload, 4), 500u) << "to the sender";
        EXPECT_EQ(f.payload[36], 130);
        EXPECT_EQ(f.payload[72], 9) << "the sender's reference";
        EXPECT_EQ(U32At(f.payload, 80), 2u);
    }
    // The time is the last report's: two 10-second steps from 12:00:00 give 12:00:20.
    const SdsInboxRecord& r = g_library.sdsInbox.Record(0);
    EXPECT_EQ(r.consumedReportPending, 0);
    EXPECT_EQ(r.consumed, 1);
    EXPECT_EQ(r.item.reportStatus, 2u);
    EXPECT_EQ(r.item.reportTime.seconds, 12 * 3600u + 20);
}

// Each case clears the inbox so the new item is the only record, then finds its one-based number
// by scanning. A report goes out, and its type is kept in reportStatus, only when the item's
// request or destination allows it. Otherwise reportStatus stays 0.
TEST_F(SdsExportsTest, ReportsGoOutOnlyWhenTheItemAskedForThem)
{
    struct Case {
        const char* name;
        std::uint32_t request;
        std::uint32_t destination;
        std::uint32_t type;
        bool sent;
    };
    const Case cases[] = {
        { "delivered, delivery asked", 1, kOwnSsi, 0, true },
        { "delivered, consumed asked", 2, kOwnSsi, 0, true },
        { "delivered, none asked", 0, kOwnSsi, 0, false },
        { "consumed, delivery asked only", 1, kOwnSsi, 2, false },
        { "other type, to the own identity", 0, kOwnSsi, 5, true },
        { "other type, to a group", 3, 9999, 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.frames.clear();
        ASSERT_EQ(SdsInboxDeleteItem(0), 0);
        g_library.sds.OnSdsTlReceived(SdsTlFrom(500, 1, c.request, c.destination));
        ASSERT_EQ(InboxInUse(), 1);
        const int number = [] {
            for (int i = 0; i < 256; ++i)
                if (g_library.sdsInbox.Record(i).inUse)
                    return i + 1;
            return 0;
        }();
        EXPECT_EQ(SdsInboxItemSendReport(number, c.type), 0);
        EXPECT_EQ(link.frames.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(g_library.sdsInbox.Record(number - 1).item.reportStatus, c.sent ? c.type : 0u);
    }
    // No link: nothing recorded.
    link.frames.clear();
    // With result -1 the recorder reports no connection and drops frames. The item is still
    // stored, but SendReport returns -3 and reportStatus stays 0.
    link.result = -1;
    ASSERT_EQ(SdsInboxDeleteItem(0), 0);
    g_library.sds.OnSdsTlReceived(SdsTlFrom(500, 1, 1));
    link.result = -1;
    const int number = [] {
        for (int i = 0; i < 256; ++i)
            if (g_library.sdsInbox.Record(i).inUse)
                return i + 1;
        return 0;
    }();
    EXPECT_EQ(SdsInboxItemSendReport(number, 0), -3);
    EXPECT_EQ(g_library.sdsInbox.Record(number - 1).item.reportStatus, 0u);
}

// The three writes become numbers 1 to 3. Each sent payload is compared with the builder's output
// for the same fields. The destination is compared with the own network filled in, as the store
// completes it.
TEST_F(SdsExportsTest, OutboxItemsGoOutWithTheirExactBytes)
{
    SdsItem status = OutgoingItem(SDS_KIND_STATUS, 0x8002);
    status.destination = MakeDialledAddress("*31#");
    // reserved96 bytes are kept in the store and come back on read.
    std::memset(status.reserved96, 0x77, sizeof(status.reserved96)); // stored as given
    ASSERT_EQ(SdsOutboxWriteItem(status), 1);
    SdsItem sds = OutgoingItem(SDS_KIND_SDS, 12, 12);
    ASSERT_EQ(SdsOutboxWriteItem(sds), 2);
    SdsItem tl = OutgoingItem(SDS_KIND_SDS_TL, 130, 16);
    tl.deliveryReport = 5;
    tl.consumedReport = 0;
    tl.validity = 24;
    ASSERT_EQ(SdsOutboxWriteItem(tl), 3);

    ASSERT_EQ(link.frames.size(), 3u);
    std::array<std::uint8_t, 344> expected {};
    ASSERT_EQ(
        BuildStatusSdsPayload(expected, OwnNetwork { kOwnMcc, kOwnMnc }, MakeDialledAddress("*31#"), 0x8002), 40u);
    EXPECT_EQ(link.frames[0].type, ToWire(SdsStatusSend::kType));
    EXPECT_EQ(link.frames[0].payload, Bytes(expected.begin(), expected.begin() + 40));
    EXPECT_EQ(U32At(link.frames[0].payload, 4), 0xFFFFE0u);
    EXPECT_EQ(link.frames[0].payload[0] | (link.frames[0].payload[1] << 8), kOwnMcc);

    const TetraAddress completed = MakeTsiAddress(4242, kOwnMnc, kOwnMcc);
    ASSERT_EQ(BuildSdsPayload(expected, OwnNetwork { kOwnMcc, kOwnMnc }, completed, 12, 12, sds.userData), 296u);
    EXPECT_EQ(link.frames[1].type, ToWire(SdsType4Send::kType));
    EXPECT_EQ(link.frames[1].payload, Bytes(expected.begin(), expected.begin() + 296));
    // deliveryReport 5 counts as asking for delivery (true) and consumedReport 0 as not (false).
    // The reference 2 is the zero-based index of the third record, number 3.
    ASSERT_EQ(
        BuildSdsTlPayload(expected, OwnNetwork { kOwnMcc, kOwnMnc }, completed, true, false, 2, 130, 16, tl.userData),
        344u);
    EXPECT_EQ(link.frames[2].type, ToWire(SdsTlSend::kType));
    EXPECT_EQ(link.frames[2].payload, Bytes(expected.begin(), expected.end())) << "reference = record number 2";

    const SdsOutboxRecord& r = g_library.sdsOutbox.Record(2);
    EXPECT_EQ(r.deliveryReportPending, 1);
    EXPECT_EQ(r.consumedReportPending, 0);
    // The expiry falls on 20090301, the day after the clock's date.
    EXPECT_EQ(SdsTimeStamp { r.expiry }.date, 20090301u);
    SdsItem back {};
    ASSERT_EQ(SdsOutboxReadItem(1, &back), 0);
    EXPECT_EQ(back.source.u.tsi.ssi, kOwnSsi) << "the source is the own TSI";
    // 0xFFFFFFFF is the report status while no acknowledgement or report has arrived.
    EXPECT_EQ(back.reportStatus, 0xFFFFFFFFu);
    EXPECT_EQ(back.reserved96[5], 0x77);
    ASSERT_EQ(SdsOutboxReadItem(2, &back), 0);
    EXPECT_EQ(back.destination.u.tsi.mnc, 0) << "the own network is stripped when handed out";
    EXPECT_EQ(std::uint16_t { g_library.sdsOutbox.Record(1).item.destination.u.tsi.mnc }, kOwnMnc)
        << "and stored completed";
}

// A write that cannot be sent (-3) or cannot be stored (-4) leaves no record. The second case also
// shows nothing is sent when storing fails.
TEST_F(SdsExportsTest, WriteWithoutALinkOrWithAFailingFileLeavesNoRecord)
{
    link.result = -1;
    EXPECT_EQ(SdsOutboxWriteItem(OutgoingItem(SDS_KIND_SDS_TL)), -3);
    EXPECT_EQ(OutboxInUse(), 0);

    link.result = 0;
    // Returns false only at the first journal half, failing the store's write there. The hook
    // stays installed until TearDown removes it.
    static auto failJournal = [](void*, SdsWriteStep step) { return step != SdsWriteStep::JournalFirstHalf; };
    g_library.sdsOutbox.SetWriteHook(failJournal, nullptr);
    EXPECT_EQ(SdsOutboxWriteItem(OutgoingItem(SDS_KIND_STATUS)), -4);
    EXPECT_EQ(OutboxInUse(), 0);
    EXPECT_TRUE(link.frames.empty()) << "what was not stored is not sent";
}

// The SDS-TL item is outbox record 0, which is also its reference, and the status item is record
// 1. The register holds 4242 as a mobile before the reports arrive.
TEST_F(SdsExportsTest, AcknowledgementsAndReportsMoveTheOutboxStatus)
{
    HoldMobile(4242);
    SdsItem tl = OutgoingItem(SDS_KIND_SDS_TL);
    tl.deliveryReport = 1;
    tl.consumedReport = 1;
    ASSERT_EQ(SdsOutboxWriteItem(tl), 1);
    ASSERT_EQ(SdsOutboxWriteItem(OutgoingItem(SDS_KIND_STATUS)), 2);
    link.frames.clear();
    auto status = [](int record) { return std::uint32_t { g_library.sdsOutbox.Record(record).item.reportStatus }; };

    // An acknowledgement of type 1 for reference 0 sets status 82. Type 7 leaves it unchanged.
    g_library.sds.OnSdsAckReceived(AckOf(0, 1));
    EXPECT_EQ(status(0), 82u);
    EXPECT_EQ(g_library.sdsOutbox.Record(0).deliveryReportPending, 1) << "an acknowledgement keeps the pending flags";
    g_library.sds.OnSdsAckReceived(AckOf(0, 7));
    EXPECT_EQ(status(0), 82u) << "unknown type";
    g_library.sds.OnSdsAckReceived(AckOf(1, 0));
    EXPECT_EQ(status(1), 0xFFFFFFFFu) << "a status item takes no acknowledgement status";

    // From another party: nothing moves, the acknowledgement still goes out.
    g_library.sds.OnSdsReportReceived(ReportFrom(4243, 0, 0, true));
    EXPECT_EQ(status(0), 82u);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0].type, ToWire(SdsTlReportAck::kType));
    EXPECT_EQ(U32At(link.frames[0].payload, 4), 4243u);
    EXPECT_EQ(link.frames[0].payload[36], 130);
    EXPECT_EQ(link.frames[0].payload[37], 0);
    // A report naming the status item or a free record changes nothing.
    g_library.sds.OnSdsReportReceived(ReportFrom(4242, 1, 0, false));
    EXPECT_EQ(status(1), 0xFFFFFFFFu);
    g_library.sds.OnSdsReportReceived(ReportFrom(4242, 9, 0, false));
    EXPECT_EQ(g_library.sdsOutbox.Record(9).inUse, 0);
    // From the destination: delivered, then consumed.
    g_library.sds.OnSdsReportReceived(ReportFrom(4242, 0, 0, false));
    EXPECT_EQ(status(0), 0u);
    EXPECT_EQ(g_library.sdsOutbox.Record(0).deliveryReportPending, 0);
    // Source written with network 0,0 instead of the own network, and it still matches 4242.
    g_library.sds.OnSdsReportReceived(
        CPayload(69).Tsi(0, 4242, 0, 0).U8(60, 0).U8(68, 2).bytes); // own network left out
    EXPECT_EQ(status(0), 2u);
    EXPECT_EQ(g_library.sdsOutbox.Record(0).consumedReportPending, 0);
    EXPECT_EQ(link.frames.size(), 1u);

    SdsItem back {};
    // Number 1 is record 0, the SDS-TL item. Its report time carries the clock's date.
    ASSERT_EQ(SdsOutboxReadItem(1, &back), 0);
    EXPECT_EQ(back.reportStatus, 2u);
    EXPECT_EQ(back.reportTime.date, 20090228u);
}

// Closing and reopening the stores reads the records back from the files. The fields checked
// include the delivery flag, the message reference and whether the item was addressed to the own
// identity.
TEST_F(SdsExportsTest, InboxSurvivesAReopenOfTheStores)
{
    g_library.sds.OnSdsTlReceived(SdsTlFrom(500, 4, 3));
    g_library.sds.OnStatusSdsReceived(StatusFrom(501, 0x8001));
    g_library.sds.CloseStores();
    ASSERT_TRUE(g_library.sds.OpenStores());
    SdsItem item {};
    ASSERT_EQ(SdsInboxReadItem(1, &item), 0);
    EXPECT_EQ(item.kind, SDS_KIND_SDS_TL);
    EXPECT_EQ(item.userData[0], 'h');
    EXPECT_EQ(item.deliveryReport, 1);
    EXPECT_EQ(g_library.sdsInbox.Record(0).messageReference, 4);
    EXPECT_EQ(g_library.sdsInbox.Record(0).addressedToOwn, 1);
    ASSERT_EQ(SdsInboxReadItem(2, &item), 0);
    EXPECT_EQ(item.protocolOrStatus, 0x8001);
}

} // namespace

// The register and its download built alone: a state of the test's own, a
// recorder in place of the gateway link and a mask of the test's own for the
// command queue's last line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RegisterTestSupport.h"
#include "platform/Clock.h"

using namespace regtest;

namespace {

// Records each frame's type and a copy of its payload in place of the gateway link, and always
// reports a connected gateway 0 with a send result of 0.
struct CAckRecorder final : IGatewaySender {
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> frames;
    std::int32_t SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) override
    {
        frames.emplace_back(type, std::vector<std::uint8_t>(payload, payload + length));
        return 0;
    }
    bool IsConnected() const override { return true; }
    std::uint32_t CurrentGateway() const override { return 0; }
};

// Every character after the last '/' becomes '*'.
CBoundedString<128> MaskLastField(const CBoundedString<128>& line)
{
    std::string text(line.View());
    const std::size_t slash = text.rfind('/');
    if (slash != std::string::npos)
        for (std::size_t i = slash + 1; i < text.size(); ++i)
            text[i] = '*';
    return CBoundedString<128>(text.c_str());
}

class RegisterAlone : public ::testing::Test {
protected:
    CRegisterDownload& Download() { return reg.Download(); }
    void DownloadSmallRegister()
    {
        DownloadRecord(Download(), PutMessage(1, 1, Organization(1)));
        DownloadRecord(Download(), PutMessage(2, 2, Profile(2, 1)));
        DownloadRecord(Download(), PutMessage(3, 100, Ssi(100, SSI_KIND_MOBILE, 2, 5000)));
        DownloadRecord(Download(), PutMessage(3, 200, Ssi(200, SSI_KIND_GROUP, 2)));
        DownloadRecord(Download(), PutMessage(4, 100, Registration(100, 3)));
    }

    CApiState state;
    CAckRecorder link;
    // Members are built in declaration order, so state and link exist before reg takes references
    // to them.
    CLibraryRegister reg { state, link, &MaskLastField };
};

} // namespace

TEST_F(RegisterAlone, EveryMessageIsAcknowledgedWithItsKind)
{
    // Deliver returns the kind byte that was acknowledged, even for kinds 0 and 0xFF, which carry
    // no record.
    for (std::uint8_t kind : { 1, 2, 3, 0, 4, 0xFF })
        EXPECT_EQ(Deliver(Download(), DataPayload(kind, {})), kind);
    const std::uint8_t shortPayload[] = { 3, 0 };
    // The kind is the first payload byte: a 2-byte payload is answered as kind 3, an empty payload
    // has no kind and gives -1, and type 79 is not accepted.
    EXPECT_EQ(Download().OnGatewayMessage(78, shortPayload, 2), 3);
    EXPECT_EQ(Download().OnGatewayMessage(78, shortPayload, 0), -1);
    EXPECT_EQ(Download().OnGatewayMessage(79, shortPayload, 2), -1);
}

// The register's router row is bound to the library's register, which is
// there before its download is built, and answers through the sender it was
// handed.
TEST_F(RegisterAlone, RouterRowAcknowledgesThroughTheHandedSender)
{
    const auto routes = reg.Routes();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].type, GatewayMessageType::RegisterData);
    EXPECT_EQ(routes[0].object, &reg);
    for (std::uint8_t kind : { 1, 2, 3, 9 }) {
        const std::vector<std::uint8_t> payload = DataPayload(kind, {});
        // Each call goes through the row's function pointer with the row's object, as the router
        // would do.
        routes[0].handler(routes[0].object, payload);
    }
    routes[0].handler(routes[0].object, GatewayPayload());
    ASSERT_EQ(link.frames.size(), 4u) << "an empty payload has no kind to answer";
    const std::uint8_t kinds[] = { 1, 2, 3, 9 };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(link.frames[i].first, ToWire(GatewayMessageType::RegisterDataAck));
        // Each acknowledgement is the kind byte followed by three zero bytes.
        EXPECT_EQ(link.frames[i].second, (std::vector<std::uint8_t> { kinds[i], 0, 0, 0 }));
    }
    // After these deliveries, the state handed to the constructor reports the register as
    // downloaded.
    EXPECT_TRUE(state.IsRegisterDownloaded()) << "the complete mark reached the handed state";
}

TEST_F(RegisterAlone, RandomPayloadsAreHarmless)
{
    DownloadSmallRegister();
    DownloadComplete(Download());
    std::mt19937 random(4242);
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 399; the first byte is forced to kind 1, 2 or 3, and half of the
        // payloads longer than 5 bytes carry 1 to 4 at byte 5.
        std::vector<std::uint8_t> payload(random() % 400);
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(random());
        if (!payload.empty())
            payload[0] = static_cast<std::uint8_t>(1 + random() % 3);
        if (payload.size() > 5 && i % 2 == 0)
            payload[5] = static_cast<std::uint8_t>(1 + random() % 4);
        Deliver(Download(), payload);
        // Draining every 100 deliveries, and once more after the loop, mixes applied updates with
        // new arrivals.
        if (i % 100 == 0)
            reg.ProcessQueuedMessages();
    }
    reg.ProcessQueuedMessages();
    // Counters still agree with what the tables hold.
    const CSubscriberTable& subs = reg.Register().subscribers;
    std::uint32_t inUse = 0;
    // Counts in-use slots straight from the table, independently of the counters it checks.
    for (std::uint32_t slot = 0; slot < kSubscriberSlots; ++slot)
        inUse += subs.Slot(slot).inUse != 0;
    EXPECT_EQ(subs.Counters().ssiRecords, inUse);
}

TEST_F(RegisterAlone, MessageQueueHolds511AndResetDropsIt)
{
    const std::vector<std::uint8_t> update = PutMessage(1, 1, Organization(1));
    CRegisterMessageQueue& queue = Download().Messages();
    // The queue accepts 511 messages and refuses the 512th.
    for (int i = 0; i < 511; ++i)
        EXPECT_TRUE(queue.Put(AsMessage(update)));
    EXPECT_FALSE(queue.Put(AsMessage(update)));
    EXPECT_EQ(queue.Waiting(), 511u);
    reg.Reset();
    EXPECT_EQ(queue.Waiting(), 0u);
    // Nothing is applied after the complete mark, which shows the reset dropped all 511 queued
    // messages.
    DownloadComplete(Download());
    reg.ProcessQueuedMessages();
    EXPECT_EQ(reg.Register().organizations.Count(), 0u);
}

// Queueing a command line: not downloaded is checked first, then the
// length, then the room in the queue (255 lines wait at most).
TEST_F(RegisterAlone, SendCommandResults)
{
    EXPECT_EQ(Download().SendCommand("21/P"), RegisterCommandResult::NotDownloaded);
    // "x" is too short, but the missing download is reported first.
    EXPECT_EQ(Download().SendCommand("x"), RegisterCommandResult::NotDownloaded);
    DownloadComplete(Download());
    EXPECT_EQ(Download().SendCommand("x"), RegisterCommandResult::TooShort);
    EXPECT_EQ(Download().SendCommand(""), RegisterCommandResult::TooShort);
    EXPECT_EQ(Download().SendCommand("21/P0001"), RegisterCommandResult::Queued);
    // With the first line, 255 lines are waiting, so the next one is refused; taking one line
    // makes room again.
    for (int i = 1; i < 255; ++i)
        ASSERT_EQ(Download().SendCommand(CBoundedString<128>(("51/" + std::to_string(i)).c_str())),
            RegisterCommandResult::Queued)
            << i;
    EXPECT_EQ(Download().SendCommand("51/full"), RegisterCommandResult::QueueFull);
    CBoundedString<128> line;
    ASSERT_TRUE(reg.TakeCommandLine(line));
    EXPECT_EQ(line, "21/P0001");
    EXPECT_EQ(Download().SendCommand("51/again"), RegisterCommandResult::Queued);
}

TEST_F(RegisterAlone, LastLineCarriesItsLocalTime)
{
    CManualClock clock;
    const PlatformLocalTime t { .year = 2009, .month = 2, .day = 19, .hour = 10, .minute = 30, .second = 5 };
    clock.SetLocalTime(t);
    SetPlatformClock(&clock);
    // The manual clock is installed only for this Put and removed afterwards, so other tests use
    // the default clock.
    ASSERT_TRUE(Download().Commands().Put("51/X"));
    SetPlatformClock(nullptr);
    EXPECT_EQ(
        Download().Commands().LastLineTime(), (9u << 26) | (2u << 22) | (19u << 17) | (10u << 12) | (30u << 6) | 5u);
}

// A line taken from the queue leaves no copy of its PIN in the queue; the
// last line is kept as the mask it was handed gives it.
TEST_F(RegisterAlone, CommandQueueKeepsNoCopyOfATakenLine)
{
    COmCommandQueue queue(&MaskLastField);
    ASSERT_TRUE(queue.Put(CBoundedString<128>("22/00005001/PINCODE/4711")));
    CBoundedString<128> line;
    ASSERT_TRUE(queue.Get(line));
    EXPECT_EQ(line, "22/00005001/PINCODE/4711");
    // The raw bytes of the queue object are searched, so any leftover copy of the PIN, even in
    // unused storage, would be found.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&queue);
    const std::string image(bytes, bytes + sizeof(queue));
    EXPECT_EQ(image.find("4711"), std::string::npos);
    EXPECT_NE(image.find("PINCODE/****"), std::string::npos) << "the last line is kept, masked";
    EXPECT_EQ(queue.LastLine(), "22/00005001/PINCODE/****");
}

// The register stream through the link's seam: download records, the
// download-complete mark, queued updates, the update ring and its readers,
// and the OM command queue.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>

#include "RegisterLibrarySupport.h"
#include "core/ApiState.h"
#include "platform/Clock.h"
#include "root/Library.h"

using namespace regtest;

namespace {

struct Update {
    std::int32_t result;
    // Only result is set by the brace initialisation; the out-fields default to 0 for the export
    // to fill.
    std::uint32_t type = 0;
    std::uint32_t action = 0;
    std::uint32_t key = 0;
};

Update NextUpdate()
{
    Update u { 0 };
    // The export writes through three pointers into the one Update and returns the status code.
    u.result = SubscriberGetUpdate(&u.type, &u.action, &u.key);
    return u;
}

class RegisterDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Clean runs before and after each test because g_library is shared: it resets the register,
    // drains every waiting command line and clears both request flags, so test order and failures
    // leave nothing behind.
    static void Clean()
    {
        g_library.reg.Reset();
        CBoundedString<128> line;
        // The empty body is intentional; the loop condition takes lines until none are left.
        while (g_library.reg.TakeCommandLine(line)) { }
        g_library.reg.Download().TakeReloadRequest();
        g_library.reg.Download().TakeSubscriberWindowRequest();
    }

    // A small register: organization 1, profile 2, SSIs 100 and 200.
    static void DownloadSmallRegister()
    {
        DownloadRecord(PutMessage(1, 1, Organization(1)));
        DownloadRecord(PutMessage(2, 2, Profile(2, 1)));
        DownloadRecord(PutMessage(3, 100, Ssi(100, SSI_KIND_MOBILE, 2, 5000)));
        DownloadRecord(PutMessage(3, 200, Ssi(200, SSI_KIND_GROUP, 2)));
        DownloadRecord(PutMessage(4, 100, Registration(100, 3)));
    }
};

} // namespace

TEST_F(RegisterDownloadTest, DownloadThenReadEverythingThroughTheExports)
{
    DownloadSmallRegister();
    EXPECT_EQ(SubscriberInitDownload(), -2) << "not downloaded before the complete mark";
    DownloadComplete();

    ASSERT_EQ(SubscriberInitDownload(), 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    std::uint32_t type = 0;
    std::uint32_t key = 0;
    while (SubscriberGetNextDownload(&type, &key) == 0)
        seen.emplace_back(type, key);
    // The walk goes organizations, then profiles, then SSIs in key order; the registration record
    // is not part of it.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected { { 1, 1 }, { 2, 2 }, { 3, 100 }, { 3, 200 } };
    EXPECT_EQ(seen, expected);
    // -3 means the walk has ended, and a null out-pointer gives -1.
    EXPECT_EQ(SubscriberGetNextDownload(&type, &key), -3);
    EXPECT_EQ(SubscriberGetNextDownload(nullptr, &key), -1);

    RegistrationRecord r {};
    ASSERT_EQ(SubscriberGetRegistrationRecord1(100, &r), 0);
    EXPECT_EQ(r.state, 3);
    std::uint32_t ssi = 0;
    ASSERT_EQ(SubscriberGetSsiFromUserNo(5000, &ssi), 0);
    EXPECT_EQ(ssi, 100u);
    EXPECT_EQ(NextUpdate().result, -3) << "download records make no update entries";
}

TEST_F(RegisterDownloadTest, UpdatesDuringTheDownloadWaitForItsEnd)
{
    DownloadRecord(PutMessage(1, 1, Organization(1)));
    UpdateRecord(PutMessage(1, 2, Organization(2)));
    g_library.reg.ProcessQueuedMessages();
    // The download is still running, so the queued update for organization 2 is held and only
    // organization 1 is present.
    EXPECT_EQ(g_library.reg.Register().organizations.Count(), 1u) << "an update waits while the download runs";
    DownloadRecord(PutMessage(1, 3, Organization(3)));
    DownloadComplete();

    // Before the application's download: "download again".
    EXPECT_EQ(NextUpdate().result, -4);
    g_library.reg.ProcessQueuedMessages();
    EXPECT_EQ(g_library.reg.Register().organizations.Count(), 3u);
    // Applying the held update leaves the application's cursor uninitialised, so it still answers
    // -4.
    EXPECT_EQ(NextUpdate().result, -4);

    ASSERT_EQ(SubscriberInitDownload(), 0);
    // InitDownload puts the cursor at the writer's position, so earlier entries are not returned.
    EXPECT_EQ(NextUpdate().result, -3) << "older updates are skipped";
    UpdateRecord(DeleteMessage(1, 3));
    UpdateRecord(PutMessage(3, 100, Ssi(100, SSI_KIND_MOBILE, 9))); // refused: profile 9 missing
    g_library.reg.ProcessQueuedMessages();
    Update u = NextUpdate();
    EXPECT_EQ(u.result, 0);
    EXPECT_EQ(u.type, 1u);
    // Action 2 is what this delete is announced with, keyed by organization 3.
    EXPECT_EQ(u.action, 2u);
    EXPECT_EQ(u.key, 3u);
    u = NextUpdate();
    EXPECT_EQ(u.result, 0) << "a refused record is announced too";
    EXPECT_EQ(u.type, 3u);
    EXPECT_EQ(u.key, 100u);
    EXPECT_EQ(NextUpdate().result, -3);
    // Three organizations less the deleted one leaves two.
    EXPECT_EQ(g_library.reg.Register().organizations.Count(), 2u);

    // A new download complete asks the reader to start again.
    DownloadComplete();
    EXPECT_EQ(NextUpdate().result, -4);

    std::uint32_t t = 0, a = 0, k = 0;
    // A null action pointer gives -1, and after Reset the register counts as not downloaded,
    // giving -2.
    EXPECT_EQ(SubscriberGetUpdate(&t, nullptr, &k), -1);
    g_library.reg.Reset();
    EXPECT_EQ(SubscriberGetUpdate(&t, &a, &k), -2);
}

TEST_F(RegisterDownloadTest, ReaderOvertakenByTheRingMustDownloadAgain)
{
    DownloadSmallRegister();
    DownloadComplete();
    ASSERT_EQ(SubscriberInitDownload(), 0);
    CRegisterDownload& download = g_library.reg.Download();
    const RegisterMessage update = AsMessage(PutMessage(1, 1, Organization(1)));
    // Writing exactly kEntries entries still leaves the reader's oldest entry in the ring.
    for (std::uint32_t i = 0; i < CRegisterUpdateRing::kEntries; ++i)
        download.ApplyMessage(true, update);
    // A full ring behind is still readable...
    EXPECT_EQ(NextUpdate().result, 0);
    // ...one more write than the ring holds is not.
    download.ApplyMessage(true, update);
    // After one read the reader is at 1 and the writer at kEntries + 2, which is kEntries + 1
    // behind, more than the ring holds, so -4.
    download.ApplyMessage(true, update);
    EXPECT_EQ(NextUpdate().result, -4);
    // Re-initialising moves the reader to the writer, so it finds nothing until the next write.
    ASSERT_EQ(SubscriberInitDownload(), 0);
    EXPECT_EQ(NextUpdate().result, -3);
    download.ApplyMessage(true, update);
    EXPECT_EQ(NextUpdate().result, 0);
}

TEST_F(RegisterDownloadTest, MalformedDataMakesNoEntry)
{
    DownloadSmallRegister();
    DownloadComplete();
    ASSERT_EQ(SubscriberInitDownload(), 0);

    // Shorter than the 8-byte head: dropped.
    for (std::size_t n = 0; n < 8; ++n)
        UpdateRecord(std::vector<std::uint8_t>(n, 1));
    // The length word claims more than the payload holds: the record is cut
    // short, so it is answered but not applied, even where what is there
    // would make a whole record.
    auto payload = DataPayload(3, { 1, 2, 0, 0 });
    // Bytes 2 and 3 form the little-endian length word; 0xFFFF claims far more than the payload
    // holds.
    payload[2] = 0xFF;
    payload[3] = 0xFF;
    EXPECT_EQ(Deliver(payload), 3);
    const std::vector<std::uint8_t> whole = PutMessage(1, 8, Organization(8));
    auto claimingMore = DataPayload(1, whole);
    // The claimed length is one byte more than the record, low byte first, so the record is
    // acknowledged but never applied.
    claimingMore[2] = static_cast<std::uint8_t>((whole.size() + 1) & 0xFF);
    claimingMore[3] = static_cast<std::uint8_t>((whole.size() + 1) >> 8);
    EXPECT_EQ(Deliver(claimingMore), 1);
    EXPECT_EQ(g_library.reg.Register().organizations.Find(8), nullptr);
    // The same directly to the apply step.
    g_library.reg.Download().ApplyMessage(true, AsMessage({ 1, 2, 0 }));
    g_library.reg.ProcessQueuedMessages();
    EXPECT_EQ(NextUpdate().result, -3);
    // Only organization 1 from the small register remains.
    EXPECT_EQ(g_library.reg.Register().organizations.Count(), 1u);

    // A length word past 380 is cut to 380 bytes: no put (that needs 264).
    std::vector<std::uint8_t> oversized = PutMessage(1, 7, Organization(7));
    oversized.resize(400, 0xAA);
    Deliver(DataPayload(3, oversized));
    g_library.reg.ProcessQueuedMessages();
    EXPECT_EQ(g_library.reg.Register().organizations.Find(7), nullptr);
    // The oversized message still makes a ring entry from its head, even though no record is
    // stored.
    EXPECT_EQ(NextUpdate().result, 0) << "announced with its head, not applied";
}

TEST_F(RegisterDownloadTest, SendCommandResults)
{
    EXPECT_EQ(SubscriberSendCommand(CommandText("21/P")), -2);
    EXPECT_EQ(SubscriberSendCommand(CommandText("x")), -2) << "-2 is checked first";
    DownloadComplete();
    EXPECT_EQ(SubscriberSendCommand(CommandText("x")), -1);
    EXPECT_EQ(SubscriberSendCommand(CommandText("")), -1);
    SubscriberCommandText bad = CommandText("21/P");
    // A capacity other than 128, or a length over 128, is rejected with -1.
    bad.capacity = 64;
    EXPECT_EQ(SubscriberSendCommand(bad), -1);
    bad = CommandText("21/P");
    bad.length = 129;
    EXPECT_EQ(SubscriberSendCommand(bad), -1);

    EXPECT_EQ(SubscriberSendCommand(CommandText("21/P0001")), 0);
    // LastLine follows the newest accepted line.
    EXPECT_EQ(g_library.reg.Download().Commands().LastLine(), "21/P0001");
    for (int i = 1; i < 255; ++i)
        ASSERT_EQ(SubscriberSendCommand(CommandText("51/" + std::to_string(i))), 0) << i;
    // A refused line does not replace LastLine, so it stays the last one accepted.
    EXPECT_EQ(SubscriberSendCommand(CommandText("51/full")), -3) << "the 256th waiting line";
    EXPECT_EQ(g_library.reg.Download().Commands().LastLine(), "51/254");

    CBoundedString<128> line;
    ASSERT_TRUE(g_library.reg.TakeCommandLine(line));
    EXPECT_EQ(line, "21/P0001");
    EXPECT_EQ(SubscriberSendCommand(CommandText("51/again")), 0);
}

// Several producers and the link task's consumer: every line arrives once.
TEST_F(RegisterDownloadTest, CommandQueueLosesAndDoublesNothing)
{
    DownloadComplete();
    constexpr int kProducers = 4;
    constexpr int kLines = 2000;
    std::atomic<bool> done { false };
    std::multiset<std::string> received;
    // The consumer exits only once the producers are done and nothing is waiting, so no line is
    // left behind; received is touched only on this thread until the join.
    std::thread consumer([&] {
        CBoundedString<128> line;
        while (!done || g_library.reg.Download().Commands().Waiting() > 0) {
            if (g_library.reg.TakeCommandLine(line))
                received.insert(std::string(line.View()));
            else
                std::this_thread::yield();
        }
    });
    std::vector<std::thread> producers;
    std::atomic<int> accepted { 0 };
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kLines; ++i) {
                const SubscriberCommandText line = CommandText(std::to_string(p) + "/" + std::to_string(i));
                // -3 means the queue is full; the producer retries until the consumer makes room.
                while (SubscriberSendCommand(line) == -3)
                    std::this_thread::yield();
                ++accepted;
            }
        });
    }
    for (auto& t : producers)
        t.join();
    done = true;
    consumer.join();
    EXPECT_EQ(accepted.load(), kProducers * kLines);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kProducers * kLines));
    // Every line text is distinct, so a set as large as the multiset proves there are no
    // duplicates, and the total proves there are no losses.
    EXPECT_EQ(std::set<std::string>(received.begin(), received.end()).size(), received.size());
}

TEST_F(RegisterDownloadTest, WindowAndReloadRequests)
{
    // Before start-up the export raises nothing that a later start would find.
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    EXPECT_FALSE(g_library.reg.Download().TakeSubscriberWindowRequest());
    g_library.reg.Download().RequestSubscriberWindow();
    // Each request flag is taken once: the first Take returns true, and later ones return false
    // until it is requested again.
    EXPECT_TRUE(g_library.reg.Download().TakeSubscriberWindowRequest());
    EXPECT_FALSE(g_library.reg.Download().TakeSubscriberWindowRequest());
    g_library.reg.Download().RequestReload();
    EXPECT_TRUE(g_library.reg.TakeReloadRequest());
    EXPECT_FALSE(g_library.reg.TakeReloadRequest());

    // The window's cursor reads on its own.
    DownloadSmallRegister();
    DownloadComplete();
    CRegisterDownload& download = g_library.reg.Download();
    std::uint32_t type = 0, action = 0, key = 0;
    // The window's cursor needs its own InitGuiDownload before it reads updates.
    EXPECT_EQ(download.GetGuiUpdate(type, action, key), RegisterCursorResult::ReloadNeeded);
    ASSERT_EQ(download.InitGuiDownload(), RegisterCursorResult::Ok);
    ASSERT_EQ(download.GetGuiNextDownload(type, key), RegisterCursorResult::Ok);
    EXPECT_EQ(type, 1u);
    UpdateRecord(DeleteMessage(3, 200));
    g_library.reg.ProcessQueuedMessages();
    // The delete of SSI 200 reaches the window's cursor.
    ASSERT_EQ(download.GetGuiUpdate(type, action, key), RegisterCursorResult::Ok);
    EXPECT_EQ(key, 200u);
    // Clean left the application's cursor uninitialised, and the window's init does not set it.
    EXPECT_EQ(NextUpdate().result, -4) << "the application's cursor is not initialised";
}

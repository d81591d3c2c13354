// Updates applied on one thread while others read through the lookups and
// the application's cursor: every record a reader gets is one the writer put
// whole, never a mix of two.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "RegisterTestSupport.h"
#include "register/RegisterLookups.h"

using namespace regtest;

namespace {

constexpr std::uint32_t kSsis = 64;

// Every byte after the key fields carries the same version, so a torn copy
// shows as two different bytes.
CRecordBytes VersionedSsi(std::uint32_t ssi, std::uint8_t version)
{
    CRecordBytes r = Ssi(ssi, SSI_KIND_GROUP, 1);
    for (std::size_t i = 64; i < 256; ++i)
        r.U8(i, version);
    return r;
}

bool Whole(const SsiRecord& record)
{
    std::uint8_t bytes[256];
    std::memcpy(bytes, &record, sizeof(bytes));
    for (std::size_t i = 65; i < 256; ++i) {
        if (bytes[i] != bytes[64])
            return false;
    }
    return true;
}

} // namespace

TEST(RegisterConcurrency, ReadersNeverSeeATornRecord)
{
    CApiState state;
    CNoLink link;
    CLibraryRegister library(state, link, &NoMask);
    CRegisterDownload& download = library.Download();
    CSubscriberRegister& reg = library.Register();
    DownloadRecord(download, PutMessage(2, 1, Profile(1)));
    for (std::uint32_t s = 1; s <= kSsis; ++s)
        DownloadRecord(download, PutMessage(3, s, VersionedSsi(s, 0)));
    DownloadComplete(download);
    ASSERT_EQ(download.InitApiDownload(), RegisterCursorResult::Ok);

    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> reads { 0 };
    std::atomic<std::uint64_t> torn { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&, t] {
            std::mt19937 random(100 + t);
            SsiRecord record {};
            std::uint32_t type = 0, action = 0, key = 0;
            while (!stop) {
                const std::uint32_t ssi = 1 + random() % kSsis;
                const RegisterLookupResult result = RegisterGetSsiRecord(reg, ssi, &record);
                if (result == RegisterLookupResult::Ok && !Whole(record))
                    ++torn;
                if (t == 0)
                    static_cast<void>(download.GetApiUpdate(type, action, key));
                ++reads;
            }
        });
    }

    // The link task's producer and the low-priority task's apply, as in the
    // library, plus download records and resets from the link task.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 20; ++i) {
            const std::uint32_t ssi = 1 + random() % kSsis;
            UpdateRecord(download, PutMessage(3, ssi, VersionedSsi(ssi, static_cast<std::uint8_t>(random()))));
            if (i % 7 == 0)
                UpdateRecord(download, DeleteMessage(3, 1 + random() % kSsis));
        }
        library.ProcessQueuedMessages();
        if (round % 100 == 99) {
            library.Reset();
            DownloadRecord(download, PutMessage(2, 1, Profile(1)));
            for (std::uint32_t s = 1; s <= kSsis; ++s)
                DownloadRecord(download, PutMessage(3, s, VersionedSsi(s, static_cast<std::uint8_t>(round))));
            DownloadComplete(download);
        }
    }
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(torn.load(), 0u);
}

// The inbox and outbox files: layout, checks at open, repairs, reuse order,
// write failures and the exclusive lock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <type_traits>

#include "sds/SdsStore.h"
#include "tests/sds/SdsTestSupport.h"
#include "tests/support/WorkingFolder.h"

namespace {

constexpr std::size_t kInboxSize = 406 * 256;
constexpr std::size_t kOutboxSize = 416 * 256;

SdsItem TaggedItem(std::uint32_t tag, std::uint8_t kind = SDS_KIND_SDS_TL)
{
    SdsItem item {};
    item.kind = kind;
    item.protocolOrStatus = 130;
    item.bitLength = 32;
    std::memcpy(item.userData, &tag, sizeof(tag));
    item.source.kind = TETRA_ADDRESS_TSI;
    item.source.u.tsi.ssi = 1000 + tag;
    return item;
}

std::uint32_t TagOf(const SdsItem& item)
{
    std::uint32_t tag;
    std::memcpy(&tag, item.userData, sizeof(tag));
    return tag;
}

// Outbox fields sit at odd offsets: compare copies, never references.
template <class T> T Value(T v)
{
    return v;
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return WordAt(bytes, offset) | (std::uint32_t { WordAt(bytes, offset + 2) } << 16);
}

class SdsStoreTest : public ::testing::Test {
protected:
    CTempFolder folder;
    CLocalClock clock;
    std::string inboxPath = folder.File("SDS_Inbox.dcs");
    std::string outboxPath = folder.File("SDS_Outbox.dcs");
};

TEST_F(SdsStoreTest, FreshFilesHaveFullSizeAndSoundEmptyRecords)
{
    clock.Set(2009, 2, 28, 23, 53, 20);
    CSdsInbox inbox(inboxPath);
    CSdsOutbox outbox(outboxPath);
    ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
    ASSERT_EQ(outbox.Open(), SdsStoreResult::Ok);

    struct Case {
        std::string path;
        std::size_t fileSize;
        std::size_t recordSize;
        std::size_t numberWidth;
        std::size_t stampOffset;
    };
    for (const Case& c : { Case { inboxPath, kInboxSize, 406, 1, 8 }, Case { outboxPath, kOutboxSize, 416, 4, 15 } }) {
        SCOPED_TRACE(c.path);
        const std::vector<std::uint8_t> bytes = ReadBytes(c.path);
        ASSERT_EQ(bytes.size(), c.fileSize);
        struct stat st { };
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the files hold message texts";
        for (std::size_t n = 0; n < 256; ++n) {
            const std::size_t base = n * c.recordSize;
            std::uint16_t sum = 0;
            for (std::size_t i = 0; i < c.recordSize; i += 2)
                sum = static_cast<std::uint16_t>(sum + WordAt(bytes, base + i));
            ASSERT_EQ(sum, 0) << "record " << n;
            const std::uint32_t number = c.numberWidth == 1 ? bytes[base] : U32At(bytes, base);
            ASSERT_EQ(number, n);
            ASSERT_EQ(U32At(bytes, base + c.stampOffset), 20090228u);
            ASSERT_EQ(U32At(bytes, base + c.stampOffset + 4), 86000u);
        }
    }
    // The outbox's empty record carries its expiry equal to the stamp, at 7.
    const std::vector<std::uint8_t> out = ReadBytes(outboxPath);
    EXPECT_EQ(U32At(out, 416 * 3 + 7), 20090228u);
    EXPECT_EQ(U32At(out, 416 * 3 + 11), 86000u);
}

TEST_F(SdsStoreTest, ChecksumOfAKnownRecordMatchesTheHandSum)
{
    // Empty inbox record 5 stamped 28 Feb 2009, 86000 s: the non-zero words
    // are 0x0005, the date 20090228 = 0x01328D74 as 0x8D74 and 0x0132, and the
    // seconds 0x00014FF0 as 0x4FF0 and 0x0001. Their sum is 0xDE9C, so the
    // checksum is 0x10000 - 0xDE9C = 0x2164.
    SdsInboxRecord record {};
    record.number = 5;
    record.item.time = SdsTimeStamp { 20090228, 86000 };
    auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
    ComputeRecordChecksum(bytes, sizeof(record), offsetof(SdsInboxRecord, checksum));
    EXPECT_EQ(bytes[404], 0x64);
    EXPECT_EQ(bytes[405], 0x21);
    EXPECT_TRUE(VerifyRecordChecksum(bytes, sizeof(record)));
    bytes[100] ^= 1;
    EXPECT_FALSE(VerifyRecordChecksum(bytes, sizeof(record)));
}

// A file damaged in one of several ways opens once with -3, repairs every
// damaged record in that one pass, keeps every sound record, and then opens
// cleanly.
TEST_F(SdsStoreTest, DamagedFilesAreRepairedInOnePass)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::set<int> damaged;
        int missingFrom = 256; // records from here on are cut off
    };
    auto flip = [](int n) { return [n](std::vector<std::uint8_t>& b) { b[406 * n + 200] ^= 0x40; }; };
    // Valid checksums that the plain sum would let through.
    auto resealed = [](int n, std::size_t offset, std::uint8_t value) {
        return [=](std::vector<std::uint8_t>& b) {
            b[406 * n + offset] = value;
            ComputeRecordChecksum(&b[406 * n], 406, 404);
        };
    };
    const Case cases[] = {
        { "one bad checksum", flip(3), { 3 } },
        { "several bad checksums",
            [&](auto& b) {
                flip(0)(b);
                flip(7)(b);
                flip(255)(b);
            },
            { 0, 7, 255 } },
        { "zeroed region", [](auto& b) { std::fill(b.begin() + 406 * 10, b.begin() + 406 * 13, 0); }, { 10, 11, 12 } },
        { "wrong record number", resealed(4, 0, 9), { 4 } },
        { "in-use byte 2", resealed(5, 1, 2), { 5 } },
        { "fetched byte 7", resealed(6, 4, 7), { 6 } },
        { "cut inside record 20", [](auto& b) { b.resize(406 * 20 + 100); }, {}, 20 },
        { "one byte short", [](auto& b) { b.pop_back(); }, {}, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(inboxPath.c_str());
        {
            CSdsInbox inbox(inboxPath);
            ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
            for (std::uint32_t tag = 0; tag < 256; ++tag)
                ASSERT_EQ(inbox.AddItem(TaggedItem(tag), 0, false, true), Stored(static_cast<int>(tag)));
        }
        // Without the journal, which would restore the last record written.
        std::remove((inboxPath + "-journal").c_str());
        std::vector<std::uint8_t> bytes = ReadBytes(inboxPath);
        c.damage(bytes);
        WriteBytes(inboxPath, bytes);

        CSdsInbox inbox(inboxPath);
        EXPECT_EQ(inbox.Open(), SdsStoreResult::Repaired);
        EXPECT_FALSE(inbox.IsOpen()) << "a repairing open leaves the file closed";
        ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok) << "one repairing open is enough";
        EXPECT_EQ(ReadBytes(inboxPath).size(), kInboxSize);
        for (int n = 0; n < 256; ++n) {
            const bool expectDamaged = c.damaged.count(n) != 0 || n >= c.missingFrom;
            SdsItem item {};
            const SdsStoreResult read = inbox.ReadItem(n, false, &item, nullptr, nullptr);
            if (expectDamaged) {
                ASSERT_EQ(read, SdsStoreResult::Free) << "record " << n << " should be empty";
                EXPECT_EQ(inbox.Record(n).number, n);
            } else {
                ASSERT_EQ(read, SdsStoreResult::Ok);
                EXPECT_EQ(TagOf(item), static_cast<std::uint32_t>(n));
            }
        }
    }
}

TEST_F(SdsStoreTest, EmptyFileLeftByACutCreationIsFormatted)
{
    WriteBytes(inboxPath, {});
    CSdsInbox inbox(inboxPath);
    EXPECT_EQ(inbox.Open(), SdsStoreResult::Ok);
    EXPECT_EQ(ReadBytes(inboxPath).size(), kInboxSize);
}

TEST_F(SdsStoreTest, FullInboxRefusesAndLeavesTheFileUnchanged)
{
    CSdsInbox inbox(inboxPath);
    ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
    for (std::uint32_t tag = 0; tag < 256; ++tag)
        ASSERT_EQ(inbox.AddItem(TaggedItem(tag), 0, false, false).result, SdsStoreResult::Ok);
    const std::vector<std::uint8_t> before = ReadBytes(inboxPath);
    EXPECT_EQ(inbox.AddItem(TaggedItem(999), 0, false, false), Refused(SdsStoreResult::Full));
    EXPECT_EQ(ReadBytes(inboxPath), before);

    CSdsOutbox outbox(outboxPath);
    ASSERT_EQ(outbox.Open(), SdsStoreResult::Ok);
    for (std::uint32_t tag = 0; tag < 256; ++tag)
        ASSERT_EQ(outbox.AddItem(TaggedItem(tag), false, false, 0).result, SdsStoreResult::Ok);
    EXPECT_EQ(outbox.AddItem(TaggedItem(999), false, false, 0), Refused(SdsStoreResult::Full));
}

TEST_F(SdsStoreTest, FreeRecordsAreReusedOldestStampFirstThenLowestNumber)
{
    clock.Set(2009, 3, 1, 8, 0, 0);
    CSdsInbox inbox(inboxPath);
    ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
    // Formatting stamps are all equal: the lowest numbers fill first.
    for (int n = 0; n < 10; ++n) {
        clock.AdvanceSeconds(1);
        ASSERT_EQ(inbox.AddItem(TaggedItem(static_cast<std::uint32_t>(n)), 0, false, false), Stored(n));
    }
    ASSERT_EQ(inbox.DeleteItem(7), SdsStoreResult::Ok);
    ASSERT_EQ(inbox.DeleteItem(3), SdsStoreResult::Ok);
    EXPECT_EQ(inbox.AddItem(TaggedItem(10), 0, false, false), Stored(10))
        << "formatting stamps are older than record 7's";
    for (int n = 11; n < 256; ++n)
        ASSERT_EQ(inbox.AddItem(TaggedItem(static_cast<std::uint32_t>(n)), 0, false, false), Stored(n));
    EXPECT_EQ(inbox.AddItem(TaggedItem(300), 0, false, false), Stored(3)) << "3 was received before 7";
    EXPECT_EQ(inbox.AddItem(TaggedItem(301), 0, false, false), Stored(7));
    EXPECT_EQ(inbox.AddItem(TaggedItem(302), 0, false, false), Refused(SdsStoreResult::Full));
}

TEST_F(SdsStoreTest, InboxReadMarksAndReportsFollowTheRecord)
{
    CSdsInbox inbox(inboxPath);
    ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
    ASSERT_EQ(inbox.AddItem(TaggedItem(1), 17, true, true), Stored(0));
    clock.AdvanceSeconds(5);
    ASSERT_EQ(inbox.AddItem(TaggedItem(2, SDS_KIND_STATUS), 0, false, false), Stored(1));

    SdsItem item {};
    std::uint8_t reference = 0;
    bool own = false;
    EXPECT_EQ(inbox.ReadNewItem(&item, &reference, &own), Stored(0));
    EXPECT_EQ(reference, 17);
    EXPECT_TRUE(own);
    EXPECT_EQ(inbox.Record(0).fetched, 1);
    EXPECT_EQ(inbox.Record(0).readMark, 1);
    EXPECT_EQ(inbox.Record(0).consumedReportPending, 1) << "a plain read does not consume";
    EXPECT_EQ(inbox.ReadNewItem(&item, &reference, &own), Stored(1));
    EXPECT_EQ(inbox.ReadNewItem(&item, &reference, &own), Refused(SdsStoreResult::Free));

    EXPECT_EQ(inbox.ReadItem(0, true, &item, nullptr, nullptr), SdsStoreResult::Ok);
    EXPECT_EQ(inbox.Record(0).consumedReportPending, 0);
    EXPECT_EQ(inbox.Record(0).consumed, 1);
    EXPECT_EQ(inbox.StoreReport(0, 2), SdsStoreResult::Ok);
    EXPECT_EQ(inbox.Record(0).item.reportStatus, 2u);
    EXPECT_EQ(inbox.StoreReport(1, 2), SdsStoreResult::NotSdsTl) << "a status item takes no report";
    EXPECT_EQ(inbox.ReadItem(2, false, &item, nullptr, nullptr), SdsStoreResult::Free);

    // What the file holds is what memory holds.
    CSdsInbox again(inboxPath);
    static_cast<void>(inbox.Close());
    ASSERT_EQ(again.Open(), SdsStoreResult::Ok);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(std::memcmp(&again.Record(n), &inbox.Record(n), sizeof(SdsInboxRecord)), 0) << n;
}

TEST_F(SdsStoreTest, OutboxReportsMoveTheStatusAsTheKindAllows)
{
    clock.Set(2009, 2, 28, 23, 53, 20);
    CSdsOutbox outbox(outboxPath);
    ASSERT_EQ(outbox.Open(), SdsStoreResult::Ok);
    ASSERT_EQ(outbox.AddItem(TaggedItem(1), true, true, 24), Stored(0));
    ASSERT_EQ(outbox.AddItem(TaggedItem(2, SDS_KIND_STATUS), false, false, 0), Stored(1));
    EXPECT_EQ(Value(outbox.Record(0).item.reportStatus), 0xFFFFFFFFu);
    EXPECT_EQ(Value(outbox.Record(0).expiry.date), 20090301u);
    EXPECT_EQ(Value(outbox.Record(0).expiry.seconds), 86000u);

    EXPECT_EQ(outbox.ApplyReport(0, 82), SdsStoreResult::Ok);
    EXPECT_EQ(Value(outbox.Record(0).item.reportStatus), 82u);
    EXPECT_EQ(Value(outbox.Record(0).deliveryReportPending), 1) << "other codes keep the pending flags";
    EXPECT_EQ(outbox.ApplyReport(0, 0), SdsStoreResult::Ok);
    EXPECT_EQ(Value(outbox.Record(0).item.reportStatus), 0u);
    EXPECT_EQ(Value(outbox.Record(0).deliveryReportPending), 0);
    EXPECT_EQ(Value(outbox.Record(0).consumedReportPending), 1);
    EXPECT_EQ(outbox.ApplyReport(0, 2), SdsStoreResult::Ok);
    EXPECT_EQ(Value(outbox.Record(0).item.reportStatus), 2u);
    EXPECT_EQ(Value(outbox.Record(0).consumedReportPending), 0);
    EXPECT_EQ(outbox.ApplyReport(0, 0), SdsStoreResult::Ok);
    EXPECT_EQ(Value(outbox.Record(0).item.reportStatus), 2u) << "nothing pending: a late delivery changes nothing";

    EXPECT_EQ(outbox.ApplyReport(1, 0), SdsStoreResult::NotSdsTl);
    EXPECT_EQ(Value(outbox.Record(1).item.reportStatus), 0xFFFFFFFFu);
    EXPECT_EQ(outbox.ApplyReport(2, 0), SdsStoreResult::Ok) << "a free record";
    EXPECT_EQ(Value(outbox.Record(2).item.reportStatus), 0u);

    const SdsTimeStamp created = outbox.Record(0).item.time;
    ASSERT_EQ(outbox.DeleteItem(0), SdsStoreResult::Ok);
    EXPECT_EQ(outbox.ReadItem(0, nullptr), SdsStoreResult::Free);
    EXPECT_EQ(Value(outbox.Record(0).expiry.date), created.date);
    EXPECT_EQ(Value(outbox.Record(0).item.time.seconds), created.seconds);
    EXPECT_EQ(outbox.DeleteAll(), SdsStoreResult::Ok);
    EXPECT_EQ(outbox.ReadItem(1, nullptr), SdsStoreResult::Free);
}

TEST(SdsExpiry, CarriesAcrossDaysMonthsAndYears)
{
    struct Case {
        std::uint32_t code;
        SdsTimeStamp from;
        SdsTimeStamp expected;
    };
    const Case cases[] = {
        { 6, { 20090228, 86000 }, { 20090228, 86060 } },
        { 24, { 20090228, 86000 }, { 20090301, 86000 } },
        { 24, { 20080228, 86000 }, { 20080229, 86000 } },
        { 30, { 20091225, 0 }, { 20100106, 0 } },
        { 1, { 20091231, 86399 }, { 20100101, 9 } },
        { 24, { 20000228, 100 }, { 20000229, 100 } }, // divisible by 400: leap
        { 24, { 21000228, 100 }, { 21000301, 100 } }, // by 100 only: not leap
        { 29, { 20090130, 0 }, { 20090209, 0 } },     // ten days over a month end
        { 30, { 20080220, 50000 }, { 20080303, 50000 } },
        { 0, { 20090228, 86000 }, { 20090228, 86000 } },
        { 31, { 20090228, 86000 }, { 20090228, 86000 } },
        { 255, { 20090228, 86000 }, { 20090228, 86000 } },
    };
    for (const Case& c : cases) {
        const SdsTimeStamp got = ComputeSdsExpiry(c.code, c.from);
        EXPECT_EQ(got.date, c.expected.date) << "code " << c.code << " from " << c.from.date;
        EXPECT_EQ(got.seconds, c.expected.seconds) << "code " << c.code << " from " << c.from.date;
    }
}

// A failing write step, for the fault hook.
struct CFailAt {
    SdsWriteStep step;
    bool armed = true;
    static bool Hook(void* context, SdsWriteStep step)
    {
        auto* self = static_cast<CFailAt*>(context);
        return !(self->armed && step == self->step);
    }
};

SdsRecordResult Add(CSdsInbox& inbox, std::uint32_t tag)
{
    return inbox.AddItem(TaggedItem(tag), 0, false, false);
}

SdsRecordResult Add(CSdsOutbox& outbox, std::uint32_t tag)
{
    return outbox.AddItem(TaggedItem(tag), false, false, 0);
}

// The tag of the item in record n, 0 for a free record; memory only, no write.
template <class Store> std::uint32_t TagAt(const Store& store, int n)
{
    if (store.Record(n).inUse == 0)
        return 0;
    const SdsItem item = store.Record(n).item;
    return TagOf(item);
}

// Each step of a write failing, and whether the write had become durable (its
// journal slot on disk) before it.
struct FailCase {
    SdsWriteStep step;
    bool durable;
};
constexpr FailCase kFailCases[] = {
    { SdsWriteStep::FileSync, false },          // before the slot is touched
    { SdsWriteStep::JournalFirstHalf, false },  // the slot's old contents still there
    { SdsWriteStep::JournalSecondHalf, false }, // a torn slot
    { SdsWriteStep::JournalSync, false },       // the slot is written all the same
    { SdsWriteStep::RecordFirstHalf, true },    // the file's record untouched
    { SdsWriteStep::RecordSecondHalf, true },   // the file's record torn
};

class SdsStoreFailureTest : public SdsStoreTest {
protected:
    // A fresh store with tags 1 and 2 in records 0 and 1, whose next write
    // reuses the journal's first slot: the file flush before it is on the
    // path, and the slot holds the add of tag 1.
    template <class Store> void OpenWithTwoItems(Store& store)
    {
        std::remove(store.Path().c_str());
        ASSERT_EQ(store.Open(), SdsStoreResult::Ok);
        clock.AdvanceSeconds(1);
        ASSERT_EQ(Add(store, 1), Stored(0));
        ASSERT_EQ(Add(store, 2), Stored(1));
        for (std::size_t w = 2; w < kSdsJournalSlots; ++w)
            ASSERT_EQ(store.WriteRecord(9, store.Record(9)), SdsStoreResult::Ok);
        clock.AdvanceSeconds(1);
    }

    // The store with two items, and a third add that fails at the step.
    template <class Store> bool AddFailingAt(Store& store, CFailAt& fail, const FailCase& c)
    {
        OpenWithTwoItems(store);
        if (HasFatalFailure())
            return false;
        store.SetWriteHook(&CFailAt::Hook, &fail);
        EXPECT_EQ(Add(store, 3), c.durable ? Stored(2) : Refused(SdsStoreResult::IoFailed));
        return true;
    }

    // An add fails at the step and the process shuts down right after: the
    // restart finds the item exactly when the add reported it stored.
    template <class Store> void AddThenShutDown(const std::string& path, const FailCase& c)
    {
        {
            Store store(path);
            CFailAt fail { c.step };
            if (!AddFailingAt(store, fail, c))
                return;
            EXPECT_EQ(TagAt(store, 2), c.durable ? 3u : 0u) << "memory holds what was reported";
            EXPECT_FALSE(store.IsOpen());
            EXPECT_EQ(store.Close(), SdsStoreResult::Ok);
        }
        Store reopened(path);
        ASSERT_EQ(reopened.Open(), SdsStoreResult::Ok);
        EXPECT_EQ(TagAt(reopened, 0), 1u);
        EXPECT_EQ(TagAt(reopened, 1), 2u);
        EXPECT_EQ(TagAt(reopened, 2), c.durable ? 3u : 0u) << "the restart finds what the add reported";
    }

    // After the failed add, a delete fails too while the step keeps failing,
    // and keeps its change in memory; the next write that works reopens the
    // file and writes every record left behind into it.
    template <class Store> void AddThenWriteOn(const std::string& path, const FailCase& c)
    {
        {
            Store store(path);
            CFailAt fail { c.step };
            if (!AddFailingAt(store, fail, c))
                return;
            EXPECT_EQ(store.DeleteItem(0), SdsStoreResult::IoFailed)
                << "the record left behind fails first: the delete was not tried";
            EXPECT_EQ(TagAt(store, 0), 0u);
            fail.armed = false;
            EXPECT_EQ(Add(store, 4), Stored(c.durable ? 3 : 2));
            EXPECT_TRUE(store.IsOpen());
            // Before any replay: the file itself holds what memory holds.
            using Record = std::remove_cvref_t<decltype(store.Record(0))>;
            const std::vector<std::uint8_t> bytes = ReadBytes(path);
            ASSERT_EQ(bytes.size(), 256 * sizeof(Record));
            for (std::size_t n = 0; n < 4; ++n) {
                const std::uint8_t* inFile = &bytes[n * sizeof(Record)];
                EXPECT_EQ(std::memcmp(inFile, &store.Record(static_cast<int>(n)), sizeof(Record)), 0) << n;
            }
            EXPECT_EQ(store.Close(), SdsStoreResult::Ok);
        }
        Store reopened(path);
        ASSERT_EQ(reopened.Open(), SdsStoreResult::Ok);
        EXPECT_EQ(TagAt(reopened, 0), 0u);
        EXPECT_EQ(TagAt(reopened, 1), 2u);
        EXPECT_EQ(TagAt(reopened, 2), c.durable ? 3u : 4u);
        EXPECT_EQ(TagAt(reopened, 3), c.durable ? 4u : 0u);
    }
};

TEST_F(SdsStoreFailureTest, FailedWriteLosesNothingReportedStoredAndKeepsNothingReportedLost)
{
    for (const FailCase& c : kFailCases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        {
            SCOPED_TRACE("inbox, shut down");
            AddThenShutDown<CSdsInbox>(inboxPath, c);
        }
        {
            SCOPED_TRACE("outbox, shut down");
            AddThenShutDown<CSdsOutbox>(outboxPath, c);
        }
        {
            SCOPED_TRACE("inbox, written on");
            AddThenWriteOn<CSdsInbox>(inboxPath, c);
        }
        {
            SCOPED_TRACE("outbox, written on");
            AddThenWriteOn<CSdsOutbox>(outboxPath, c);
        }
    }
}

// A record that reached the journal but not the file (a bad block under it,
// say), while every later write fails the same way for more than a pass
// round the ring: its slot is never reused before a newer one holds it, and
// a memory change reported failed meanwhile does not push it out.
TEST_F(SdsStoreFailureTest, RecordOnlyTheJournalHoldsOutlastsFailingWrites)
{
    {
        CSdsInbox inbox(inboxPath);
        OpenWithTwoItems(inbox);
        ASSERT_FALSE(HasFatalFailure());
        CFailAt fail { SdsWriteStep::RecordFirstHalf };
        inbox.SetWriteHook(&CFailAt::Hook, &fail);
        ASSERT_EQ(Add(inbox, 3), Stored(2));
        EXPECT_EQ(inbox.DeleteItem(0), SdsStoreResult::IoFailed);
        for (std::size_t w = 0; w < 2 * kSdsJournalSlots + 1; ++w)
            ASSERT_EQ(inbox.WriteRecord(9, inbox.Record(9)), SdsStoreResult::IoFailed);
        EXPECT_EQ(inbox.Close(), SdsStoreResult::Ok);
    }
    CSdsInbox reopened(inboxPath);
    ASSERT_EQ(reopened.Open(), SdsStoreResult::Ok);
    EXPECT_EQ(TagAt(reopened, 2), 3u) << "reported stored";
    EXPECT_EQ(TagAt(reopened, 0), 1u) << "the delete was reported failed";
}

// The store's relative path is taken against the directory of its open: a
// write failure closes the files, and the reopen of the next write finds
// the same files after the process has changed its directory.
TEST_F(SdsStoreFailureTest, ReopenAfterAFailureKeepsTheFilesOfTheOpen)
{
    CWorkingFolder first, second;
    ASSERT_TRUE(first.Enter("sds-first"));
    ASSERT_EQ(mkdir("Data", 0700), 0);
    CSdsInbox inbox(kSdsInboxFile);
    ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
    ASSERT_EQ(Add(inbox, 1), Stored(0));
    CFailAt fail { SdsWriteStep::RecordFirstHalf };
    inbox.SetWriteHook(&CFailAt::Hook, &fail);
    ASSERT_EQ(Add(inbox, 2), Stored(1)) << "journaled, then the file closed";
    ASSERT_FALSE(inbox.IsOpen());

    ASSERT_TRUE(second.Enter("sds-second"));
    ASSERT_EQ(mkdir("Data", 0700), 0);
    fail.armed = false;
    ASSERT_EQ(Add(inbox, 3), Stored(2));
    EXPECT_NE(access(kSdsInboxFile, F_OK), 0) << "no store made in the later directory";
    EXPECT_EQ(inbox.Close(), SdsStoreResult::Ok);

    CSdsInbox reopened(first.Path() + "/" + kSdsInboxFile);
    ASSERT_EQ(reopened.Open(), SdsStoreResult::Ok);
    EXPECT_EQ(TagAt(reopened, 0), 1u);
    EXPECT_EQ(TagAt(reopened, 1), 2u);
    EXPECT_EQ(TagAt(reopened, 2), 3u);
}

TEST_F(SdsStoreTest, WritesAfterCloseFailWithoutTouchingTheFile)
{
    CSdsOutbox outbox(outboxPath);
    ASSERT_EQ(outbox.Open(), SdsStoreResult::Ok);
    EXPECT_EQ(outbox.Close(), SdsStoreResult::Ok);
    EXPECT_EQ(outbox.Close(), SdsStoreResult::Ok) << "closing twice closes once";
    const std::vector<std::uint8_t> before = ReadBytes(outboxPath);
    EXPECT_EQ(outbox.AddItem(TaggedItem(1), false, false, 0), Refused(SdsStoreResult::IoFailed));
    EXPECT_EQ(outbox.ReadItem(0, nullptr), SdsStoreResult::Free);
    EXPECT_EQ(ReadBytes(outboxPath), before);
}

// Kills the process at one step of a write, as a crash would.
struct CKillAt {
    SdsWriteStep step;
    static bool Hook(void* context, SdsWriteStep step)
    {
        if (step == static_cast<CKillAt*>(context)->step)
            raise(SIGKILL);
        return true;
    }
};

// A write stopped in the middle by a crash: the next open finds the old
// record or the new one, never a torn one.
TEST_F(SdsStoreTest, StoppedWriteLeavesTheOldOrTheNewRecord)
{
    struct Case {
        SdsWriteStep stopAt;
        bool newRecordSurvives;
        int writesBefore = 1;
    };
    const Case cases[] = {
        // The flush of the file before the journal's first slot is reused.
        { SdsWriteStep::FileSync, false, static_cast<int>(kSdsJournalSlots) },
        { SdsWriteStep::JournalFirstHalf, false }, { SdsWriteStep::JournalSecondHalf, false }, // torn journal: ignored
        { SdsWriteStep::JournalSync, true }, // written, not yet flushed: a process crash keeps it
        { SdsWriteStep::RecordFirstHalf, true },
        { SdsWriteStep::RecordSecondHalf, true }, // torn record: the journal restores it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stopAt));
        std::remove(outboxPath.c_str());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CSdsOutbox outbox(outboxPath);
            if (outbox.Open() != SdsStoreResult::Ok || outbox.AddItem(TaggedItem(1), true, false, 0) != Stored(0))
                _exit(1);
            for (int w = 1; w < c.writesBefore; ++w)
                if (outbox.WriteRecord(9, outbox.Record(9)) != SdsStoreResult::Ok)
                    _exit(1);
            CKillAt kill { c.stopAt };
            outbox.SetWriteHook(&CKillAt::Hook, &kill);
            static_cast<void>(outbox.MarkDelivered(0));
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
        CSdsOutbox reopened(outboxPath);
        ASSERT_EQ(reopened.Open(), SdsStoreResult::Ok);
        SdsItem item {};
        ASSERT_EQ(reopened.ReadItem(0, &item), SdsStoreResult::Ok);
        EXPECT_EQ(TagOf(item), 1u);
        EXPECT_EQ(item.reportStatus, c.newRecordSurvives ? 0u : 0xFFFFFFFFu);
    }
}

// The file's copy of a record lost after many writes of it, the journal's
// ring wrapped round more than once: the open restores the last write.
TEST_F(SdsStoreTest, JournalRestoresTheLastOfManyWritesOfARecord)
{
    for (int writes : { 3, 31, 32, 33, 70 }) {
        SCOPED_TRACE(writes);
        std::remove(inboxPath.c_str());
        {
            CSdsInbox inbox(inboxPath);
            ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
            for (int k = 1; k <= writes; ++k) {
                SdsInboxRecord r = inbox.Record(k % 2 ? 4 : 5);
                r.item.bitLength = static_cast<std::uint16_t>(k);
                ComputeRecordChecksum(
                    reinterpret_cast<std::uint8_t*>(&r), sizeof(r), offsetof(SdsInboxRecord, checksum));
                ASSERT_EQ(inbox.WriteRecord(k % 2 ? 4 : 5, r), SdsStoreResult::Ok);
            }
        }
        // As if the last writes never reached the file's blocks.
        std::vector<std::uint8_t> bytes = ReadBytes(inboxPath);
        std::fill(bytes.begin() + 406 * 4, bytes.begin() + 406 * 6, 0);
        WriteBytes(inboxPath, bytes);

        CSdsInbox inbox(inboxPath);
        ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok);
        const int last4 = writes % 2 ? writes : writes - 1;
        EXPECT_EQ(inbox.Record(4).item.bitLength, last4);
        EXPECT_EQ(inbox.Record(5).item.bitLength, writes % 2 ? writes - 1 : writes);
    }
}

TEST_F(SdsStoreTest, SecondOpenOfTheSameFileIsRefused)
{
    CSdsInbox first(inboxPath);
    ASSERT_EQ(first.Open(), SdsStoreResult::Ok);
    CSdsInbox second(inboxPath);
    EXPECT_EQ(second.Open(), SdsStoreResult::IoFailed);

    // Another process as well.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSdsInbox other(inboxPath);
        _exit(other.Open() == SdsStoreResult::IoFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process opened a held file";

    static_cast<void>(first.Close());
    EXPECT_EQ(second.Open(), SdsStoreResult::Ok);
}

TEST_F(SdsStoreTest, SymbolicLinkInPlaceOfTheFileIsNotFollowed)
{
    const std::string target = folder.File("elsewhere");
    WriteBytes(target, std::vector<std::uint8_t>(kInboxSize, 0));
    ASSERT_EQ(symlink(target.c_str(), inboxPath.c_str()), 0);
    CSdsInbox inbox(inboxPath);
    EXPECT_EQ(inbox.Open(), SdsStoreResult::IoFailed);
    EXPECT_EQ(ReadBytes(target), std::vector<std::uint8_t>(kInboxSize, 0));
}

TEST_F(SdsStoreTest, RandomFileContentsOpenAsSoundRecordsOrEmptyOnes)
{
    std::mt19937 random(20090219);
    for (int round = 0; round < 8; ++round) {
        std::vector<std::uint8_t> bytes(random() % (kOutboxSize + 500));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        WriteBytes(outboxPath, bytes);
        CSdsOutbox outbox(outboxPath);
        const SdsStoreResult first = outbox.Open();
        EXPECT_TRUE(first == SdsStoreResult::Repaired || (first == SdsStoreResult::Ok && bytes.empty()))
            << SdsStoreResultName(first);
        ASSERT_EQ(outbox.Open(), SdsStoreResult::Ok);
        for (int n = 0; n < 256; ++n)
            ASSERT_EQ(outbox.Record(n).number, static_cast<std::uint32_t>(n));
    }
}

} // namespace

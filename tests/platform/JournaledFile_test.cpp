// The journaled record file on a layout of its own (the SDS store tests walk
// every failing and stopped write step on theirs).
#include "platform/JournaledFile.h"

#include <gtest/gtest.h>

#include "tests/support/WorkingFolder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Records of six bytes: a value and its complement as the check.
struct Pair {
    std::uint32_t value;
    std::uint16_t check;
} __attribute__((packed));
static_assert(sizeof(Pair) == 6);

constexpr int kCount = 10;

class CPairs final : public IJournaledRecords {
public:
    std::uint8_t* Image(int n) override { return reinterpret_cast<std::uint8_t*>(&pairs[static_cast<std::size_t>(n)]); }
    void MakeEmpty(int n) override { Set(n, 0); }
    void MakeAllEmpty() override
    {
        for (int n = 0; n < kCount; ++n)
            Set(n, 0);
        ++formats;
    }
    bool IsSound(int n) override
    {
        const Pair& p = pairs[static_cast<std::size_t>(n)];
        return p.check == static_cast<std::uint16_t>(~p.value);
    }
    void Set(int n, std::uint32_t value)
    {
        pairs[static_cast<std::size_t>(n)] = Pair { value, static_cast<std::uint16_t>(~value) };
    }
    std::uint32_t Value(int n) const { return pairs[static_cast<std::size_t>(n)].value; }

    std::array<Pair, kCount> pairs {};
    int formats = 0;
};

std::vector<char> Bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void Overwrite(const char* path, std::size_t offset, std::size_t size)
{
    std::vector<char> bytes = Bytes(path);
    std::memset(bytes.data() + offset, 0x5A, size);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A new file of every record as base plus its number, each written on its
// own and the file closed cleanly.
void WriteValues(const char* path, std::uint32_t base)
{
    CPairs pairs;
    CJournaledRecordFile file(path, sizeof(Pair), kCount, pairs);
    ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
    for (int n = 0; n < kCount; ++n) {
        pairs.Set(n, base + static_cast<std::uint32_t>(n));
        ASSERT_TRUE(file.Persist(n));
    }
    ASSERT_TRUE(file.Close());
}

void ExpectValues(const CPairs& pairs, std::uint32_t base)
{
    for (int n = 0; n < kCount; ++n)
        EXPECT_EQ(pairs.Value(n), base + static_cast<std::uint32_t>(n)) << n;
}

TEST(JournaledFile, KeepsRecordsAcrossLostFileBlocksAndRepairsDamagedOnes)
{
    CWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("korvalden-journal"));
    {
        CPairs pairs;
        CJournaledRecordFile file("pairs.dat", sizeof(Pair), kCount, pairs);
        ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
        EXPECT_EQ(pairs.formats, 1) << "a new file is made with every record empty";
        EXPECT_EQ(Bytes("pairs.dat").size(), sizeof(Pair) * kCount);
        for (int n = 0; n < kCount; ++n) {
            pairs.Set(n, 100u + static_cast<std::uint32_t>(n));
            ASSERT_TRUE(file.Persist(n));
        }
        ASSERT_TRUE(file.Close());
    }
    // The file's copies of records 3 and 4 lost: the journal holds them.
    Overwrite("pairs.dat", 3 * sizeof(Pair), 2 * sizeof(Pair));
    {
        CPairs pairs;
        CJournaledRecordFile file("pairs.dat", sizeof(Pair), kCount, pairs);
        ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
        EXPECT_EQ(pairs.formats, 0);
        ExpectValues(pairs, 100);
        ASSERT_TRUE(file.Close());
    }
    // Without the journal, a damaged record is emptied once.
    ASSERT_EQ(std::remove("pairs.dat-journal"), 0);
    Overwrite("pairs.dat", 7 * sizeof(Pair), 1);
    CPairs pairs;
    CJournaledRecordFile file("pairs.dat", sizeof(Pair), kCount, pairs);
    EXPECT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Repaired);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
    EXPECT_EQ(pairs.Value(7), 0u);
    EXPECT_EQ(pairs.Value(6), 106u);

    CPairs other;
    CJournaledRecordFile second("pairs.dat", sizeof(Pair), kCount, other);
    EXPECT_EQ(second.Open(), CJournaledRecordFile::OpenResult::Failed) << "the file is held";
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.Persist(0)) << "a closed file takes no writes";
}

void WriteBytes(const char* path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Records 0 to 2 rewritten after a clean close, then the file ended cleanly
// or by a crash (no close), and maybe replaced (as cp does) by an older copy
// of itself or by another file of sound records. The journal is replayed
// only into a file it can belong to; a crash may lose the file's unsynced
// writes, so there an older copy is one.
TEST(JournaledFile, JournalIsReplayedOnlyIntoItsOwnFile)
{
    enum class End { Closed, Crashed };
    enum class PutBack { Nothing, OlderCopy, OtherFile };
    struct Case {
        const char* name;
        End end;
        PutBack putBack;
        std::uint32_t first; // value of records 0 to 2 after the next open, plus n
        bool setAside;
    };
    const Case cases[] = {
        { "closed", End::Closed, PutBack::Nothing, 200, false },
        { "closed, older copy put back", End::Closed, PutBack::OlderCopy, 100, true },
        { "closed, other file put back", End::Closed, PutBack::OtherFile, 900, true },
        { "crashed", End::Crashed, PutBack::Nothing, 200, false },
        { "crashed, unsynced writes lost", End::Crashed, PutBack::OlderCopy, 200, false },
        { "crashed, other file put back", End::Crashed, PutBack::OtherFile, 900, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkingFolder folder;
        ASSERT_TRUE(folder.Enter("korvalden-journal-tie"));
        ASSERT_NO_FATAL_FAILURE(WriteValues("other.dat", 900));
        const std::vector<char> other = Bytes("other.dat");
        ASSERT_NO_FATAL_FAILURE(WriteValues("pairs.dat", 100));
        const std::vector<char> older = Bytes("pairs.dat");
        {
            CPairs pairs;
            CJournaledRecordFile file("pairs.dat", sizeof(Pair), kCount, pairs);
            ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
            for (int n = 0; n < 3; ++n) {
                pairs.Set(n, 200u + static_cast<std::uint32_t>(n));
                ASSERT_TRUE(file.Persist(n));
            }
            if (c.end == End::Closed) {
                ASSERT_TRUE(file.Close());
            }
        }
        if (c.putBack == PutBack::OlderCopy)
            WriteBytes("pairs.dat", older);
        else if (c.putBack == PutBack::OtherFile)
            WriteBytes("pairs.dat", other);
        const std::vector<char> putBack = Bytes("pairs.dat");

        CPairs pairs;
        CJournaledRecordFile file("pairs.dat", sizeof(Pair), kCount, pairs);
        ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
        EXPECT_EQ(file.JournalSetAside(), c.setAside);
        for (int n = 0; n < kCount; ++n) {
            const std::uint32_t base = n < 3 ? c.first : c.putBack == PutBack::OtherFile ? 900 : 100;
            EXPECT_EQ(pairs.Value(n), base + static_cast<std::uint32_t>(n)) << n;
        }
        if (c.setAside) {
            EXPECT_EQ(Bytes("pairs.dat"), putBack) << "the file opens as it is";
            EXPECT_FALSE(Bytes("pairs.dat-journal-set-aside").empty());
        }
        // The journal left for the next open fits the file it now has.
        ASSERT_TRUE(file.Close());
        ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
        EXPECT_FALSE(file.JournalSetAside());
        ASSERT_TRUE(file.Close());
    }
}

// A journal of random bytes, cut short or longer than the ring and its seal,
// holds no slot that an open would replay.
TEST(JournaledFile, RandomJournalIsIgnored)
{
    CWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("korvalden-journal-random"));
    ASSERT_NO_FATAL_FAILURE(WriteValues("pairs.dat", 100));
    const std::size_t journalSize = Bytes("pairs.dat-journal").size();
    std::uint32_t seed = 12345;
    for (const std::size_t size :
        { std::size_t { 0 }, std::size_t { 7 }, journalSize / 2, journalSize, journalSize * 3 }) {
        SCOPED_TRACE(size);
        std::vector<char> noise(size);
        for (char& byte : noise) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<char>(seed >> 24);
        }
        WriteBytes("pairs.dat-journal", noise);
        CPairs pairs;
        CJournaledRecordFile file("pairs.dat", sizeof(Pair), kCount, pairs);
        ASSERT_EQ(file.Open(), CJournaledRecordFile::OpenResult::Opened);
        EXPECT_FALSE(file.JournalSetAside());
        ExpectValues(pairs, 100);
        ASSERT_TRUE(file.Close());
    }
}

} // namespace

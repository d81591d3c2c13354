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
        for (int n = 0; n < kCount; ++n)
            EXPECT_EQ(pairs.Value(n), 100u + static_cast<std::uint32_t>(n)) << n;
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

} // namespace

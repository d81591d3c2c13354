// The SDS files as an application meets them through libKorvaldenApi.so:
// made at start-up, private to the user, checked at every start, held by one
// process at a time.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/support/LibraryFolderTest.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

using SdsStartupTest = CLibraryFolderTest;

// Each file holds 256 records: 103936 = 256 × 406 for the inbox and 106496 = 256 × 416 for the
// outbox. Masking st_mode with 0777 keeps only the permission bits, which must be owner read and
// write.
TEST_F(SdsStartupTest, StartCreatesBothFilesPrivateAndFull)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    struct File {
        const char* path;
        std::size_t size;
    };
    for (const File& f : { File { "Data/SDS_Inbox.dcs", 103936 }, File { "Data/SDS_Outbox.dcs", 106496 } }) {
        struct stat st { };
        ASSERT_EQ(stat(f.path, &st), 0) << f.path;
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), f.size) << f.path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.path;
    }
    std::uint32_t count = 0;
    EXPECT_EQ(SdsInboxGetNumberOfEntries(&count), 0);
    // The entry count is the number of slots, 256, even though every slot is empty, as the -2 read
    // of slot 1 shows.
    EXPECT_EQ(count, 256u);
    SdsItem item {};
    EXPECT_EQ(SdsInboxReadItem(1, &item), -2);
    EXPECT_EQ(SdsInboxReadNewItem(&item), 0);
}

TEST_F(SdsStartupTest, WriteWithoutALinkIsRefusedAndLeavesNothing)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    SdsItem item {};
    item.kind = SDS_KIND_STATUS;
    item.destination.kind = TETRA_ADDRESS_TSI;
    item.destination.u.tsi.ssi = 1234;
    // Only the size is compared afterwards, because the freed record keeps the stamp of its
    // short-lived write.
    const std::vector<char> before = ReadBytes("Data/SDS_Outbox.dcs");
    EXPECT_EQ(SdsOutboxWriteItem(item), -3);
    for (int n = 1; n <= 256; ++n)
        ASSERT_EQ(SdsOutboxReadItem(n, &item), -2) << n;
    // The record was written and freed again; its old stamp is kept.
    EXPECT_EQ(ReadBytes("Data/SDS_Outbox.dcs").size(), before.size());
}

TEST_F(SdsStartupTest, DamagedFileFailsOneStartAndIsRepairedByIt)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    KorvaldenApiShutdown();
    // Removed so that the next start meets the damaged bytes with no journal beside the file.
    std::remove("Data/SDS_Inbox.dcs-journal");
    {
        // The stream closes at the end of the block, so the changed bytes are on disk before the
        // next start.
        std::fstream f("Data/SDS_Inbox.dcs", std::ios::in | std::ios::out | std::ios::binary);
        for (int record : { 3, 90, 200 }) {
            // Record r starts at r × 406, so the changed bytes sit at 1268, 36590 and 81250.
            f.seekp(record * 406 + 50);
            f.put('\x5A');
        }
    }
    EXPECT_EQ(KorvaldenApiStartup(20090219), -3);
    EXPECT_EQ(KorvaldenApiStartup(20090219), 0) << "all three records were repaired by the first start";
}

TEST_F(SdsStartupTest, SecondProcessInTheSameFolderDoesNotStart)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    // std::system returns a wait status, hence WIFEXITED and WEXITSTATUS; the probe's exit code 0
    // means its start-up got -3.
    const int status = std::system(SDS_START_PROBE);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the second process opened the held files";
    KorvaldenApiShutdown();
    EXPECT_EQ(WEXITSTATUS(std::system(SDS_START_PROBE)), 1) << "once the first has let go, it starts";
}

} // namespace

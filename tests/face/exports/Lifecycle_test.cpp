// Start-up, shut-down and version through libKorvaldenApi.so.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/support/LibraryFolderTest.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RuntimeThreads.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Counts the entries of a folder whose names do not start with a dot, less one, and returns -1
// when the folder cannot be opened.
int CountEntries(const char* folder)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return -1;
    int n = 0;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            ++n;
    closedir(dir);
    return n - 1; // the directory stream itself holds one descriptor while counting fds
}

int ThreadCount()
{
    SettleRuntimeThreads();
    // The +1 puts back the one that CountEntries takes away, so this is the number of task
    // entries; it comes out as 0 if the folder cannot be opened.
    return CountEntries("/proc/self/task") + 1;
}
// The one subtracted in CountEntries keeps the counting stream's own descriptor out, so two counts
// compare only the descriptors the process keeps open.
int FdCount()
{
    return CountEntries("/proc/self/fd");
}

using LibraryTest = CLibraryFolderTest;

TEST_F(LibraryTest, StartsOnceAndStopsAgain)
{
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    // A start while already started is refused with -5, and the first start stays in place.
    EXPECT_EQ(KorvaldenApiStartup(20090219), -5);
    struct stat st { };
    // The successful start made a Data folder in the current folder.
    EXPECT_EQ(stat("Data", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    KorvaldenApiShutdown();
    // After a shut-down the library starts again, and any interface version up to 20090219 is
    // accepted, here 1.
    EXPECT_EQ(KorvaldenApiStartup(1), 0) << "a lower interface version starts";
}

TEST_F(LibraryTest, NewerInterfaceVersionIsRefused)
{
    // One above the supported interface version and the largest unsigned value are both refused
    // with -8, and the refusals leave the library unstarted, so the third call gets 0 and not -5.
    EXPECT_EQ(KorvaldenApiStartup(20090220), -8);
    EXPECT_EQ(KorvaldenApiStartup(0xFFFFFFFFu), -8);
    EXPECT_EQ(KorvaldenApiStartup(20090219), 0);
}

TEST_F(LibraryTest, ShutdownOfALibraryNeverStartedDoesNothing)
{
    // Shut-downs without a start, even two in a row, must neither start nor end a thread.
    const int threads = ThreadCount();
    KorvaldenApiShutdown();
    KorvaldenApiShutdown();
    EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(LibraryTest, HundredCyclesLeaveNoThreadAndNoDescriptor)
{
    // One cycle first, so that lazily built runtime state is not counted.
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    KorvaldenApiShutdown();
    // The baselines are taken after the warm-up cycle, so each of the hundred cycles must come
    // back exactly to them.
    const int threads = ThreadCount();
    const int fds = FdCount();
    for (int i = 0; i < 100; ++i) {
        // ASSERT stops the test at the first failing cycle and names it.
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0) << "cycle " << i;
        KorvaldenApiShutdown();
    }
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(FdCount(), fds);
}

TEST_F(LibraryTest, FileNamedDataFailsTheStartWithNothingLeft)
{
    {
        // A plain file sits where the Data folder goes; the scope closes the stream before the
        // counts are taken, so its descriptor is not in the baseline.
        std::ofstream data("Data");
        data << "not a folder";
    }
    const int threads = ThreadCount();
    const int fds = FdCount();
    EXPECT_EQ(KorvaldenApiStartup(20090219), -3);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(FdCount(), fds);
    // The second attempt gives -3 again instead of -5, which shows the failed start did not leave
    // the library marked as started.
    EXPECT_EQ(KorvaldenApiStartup(20090219), -3) << "the failed start left the library stopped";
}

// A system that makes no more threads fails the start with -4 and leaves
// nothing open, so the next start (with threads to be had) succeeds.
TEST_F(LibraryTest, NoThreadsToBeHadFailTheStartWithNothingLeft)
{
    // The child runs under another user and a start makes Data in the current folder, so the
    // folder is first opened to everyone.
    ASSERT_EQ(::chmod(".", 0777), 0);
    const int code = RunAsOrdinaryUser(
        [] {
            const int fds = FdCount(), threads = ThreadCount();
            const std::int32_t failed = KorvaldenApiStartup(20090219);
            const bool nothingLeft = FdCount() == fds && ThreadCount() == threads;
            // Lifts the no-threads condition the child was started with, so the second start can
            // make its threads.
            AllowChildThreads();
            const std::int32_t again = KorvaldenApiStartup(20090219);
            KorvaldenApiShutdown();
            // Each check sets its own bit (1, 2, 4), so the parent can tell from the one exit
            // value which failed; 0 means all three held.
            return (failed == -4 ? 0 : 1) | (nothingLeft ? 0 : 2) | (again == 0 ? 0 : 4);
        },
        ChildThreads::None);
    EXPECT_NE(code, kChildThrew) << "an exception came out of the start";
    // A negative code, or one at or above kChildThrew, did not come from the lambda's bits, so the
    // bits are read only once these checks pass.
    ASSERT_GE(code, 0) << "the start ended the process";
    ASSERT_LT(code, kChildThrew);
    EXPECT_EQ(code & 1, 0) << "start-up result other than -4";
    EXPECT_EQ(code & 2, 0) << "a descriptor or thread was left behind";
    EXPECT_EQ(code & 4, 0) << "the next start failed";
}

TEST(Version, TextAndNumber)
{
    const char* text = nullptr;
    std::uint32_t number = 0;
    // A null text pointer fails with -1 and leaves number at 0; the next call shows the same the
    // other way round.
    EXPECT_EQ(KorvaldenApiGetVersion(nullptr, &number), -1);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(KorvaldenApiGetVersion(&text, nullptr), -1);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(KorvaldenApiGetVersion(&text, &number), 0);
    EXPECT_STREQ(text, "7.30 2009-02-19");
    EXPECT_EQ(number, 20090219u);
}

TEST(Version, RecordBytes)
{
    EXPECT_EQ(KorvaldenApiGetVersion2(nullptr), -1);
    unsigned char bytes[sizeof(KorvaldenApiVersionRecord)];
    // The 0xEE fill shows any byte of the head that the call leaves unwritten.
    std::memset(bytes, 0xEE, sizeof(bytes));
    ASSERT_EQ(KorvaldenApiGetVersion2(reinterpret_cast<KorvaldenApiVersionRecord*>(bytes)), 0);
    const unsigned char head[] = { 0x6B, 0x8D, 0x32, 0x01, 64, 0, 15, 0 }; // 20090219, capacity 64, length 15
    EXPECT_EQ(std::memcmp(bytes, head, sizeof(head)), 0);
    // Only the head and the 15 text bytes are compared; the bytes after the text are not checked
    // here.
    EXPECT_EQ(std::memcmp(bytes + 8, "7.30 2009-02-19", 15), 0);
}

} // namespace

namespace {

TEST_F(LibraryTest, TwoThreadsStartingAtOnceStartOnce)
{
    // Both start at 99, a value neither call returns, so a thread that never stored its result
    // fails the checks.
    std::atomic<int> results[2] = { { 99 }, { 99 } };
    std::thread a([&] { results[0] = KorvaldenApiStartup(20090219); });
    std::thread b([&] { results[1] = KorvaldenApiStartup(20090219); });
    a.join();
    b.join();
    // Whichever thread wins gets 0 and the other -5, so the library is started exactly once.
    EXPECT_EQ(std::min(results[0].load(), results[1].load()), -5);
    EXPECT_EQ(std::max(results[0].load(), results[1].load()), 0);
}

} // namespace

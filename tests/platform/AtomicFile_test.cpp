#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include "tests/support/OrdinaryUser.h"
#include "tests/support/WorkingFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.Enter("korvalden-atomic"));
        std::ofstream("Config.txt") << "old";
    }
    CWorkingFolder m_folder;
};

} // namespace

TEST_F(AtomicFileTest, CommitReplacesTheFileWithMode0600)
{
    CAtomicFileWriter writer;
    ASSERT_TRUE(writer.Open("Config.txt"));
    ASSERT_TRUE(writer.Write("new", 3));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Contents("Config.txt"), "new");
    struct stat st { };
    ASSERT_EQ(::stat("Config.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, AbortKeepsTheOldFile)
{
    {
        CAtomicFileWriter writer;
        ASSERT_TRUE(writer.Open("Config.txt"));
        ASSERT_TRUE(writer.Write("new", 3));
    }
    EXPECT_EQ(Contents("Config.txt"), "old");
}

// A path that fits but leaves no room for the temporary suffix: the cut
// temporary name may be the path itself or a neighbour, and neither may go.
TEST_F(AtomicFileTest, APathTooLongForItsTemporaryNameRemovesNothing)
{
    std::ofstream("Config.txt.XX") << "neighbour";
    for (std::size_t length : { 4095u, 4092u }) {
        // "./////Config.txt": the same file, spelt at the length wanted.
        std::string path(length - 10, '/');
        path[0] = '.';
        path += "Config.txt";
        ASSERT_EQ(path.size(), length);
        {
            CAtomicFileWriter writer;
            EXPECT_FALSE(writer.Open(path.c_str())) << length;
        }
        EXPECT_EQ(Contents("Config.txt"), "old") << length;
        EXPECT_TRUE(Exists("Config.txt.XX")) << length;
    }
}

// A file made read-only is not replaced, though its folder is writable. Root
// may write any file, so the check runs in a child as an ordinary user.
TEST_F(AtomicFileTest, AReadOnlyFileStaysAsItIs)
{
    ASSERT_EQ(::chmod(".", 0777), 0);
    ASSERT_EQ(::chmod("Config.txt", 0444), 0);
    const int code = RunAsOrdinaryUser([] {
        CAtomicFileWriter file;
        return file.Open("Config.txt") ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "opened for replacing a read-only file";
    EXPECT_EQ(Contents("Config.txt"), "old");
}

// The shared library lets out exactly the exports that the public header
// declares, and every one of them is among the 66 of the version script.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "korvalden/KorvaldenApi.h"
#include "tests/support/LoopbackGateway.h"
#include "tests/support/RuntimeThreads.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace {

// Lists the names nm prints for the dynamic symbols the library defines, taking each line's third
// field; a popen failure gives an empty set, which fails the comparison below.
std::set<std::string> DefinedDynamicSymbols()
{
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + KORVALDEN_LIBRARY_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // A line with fewer than three fields leaves name empty and is skipped.
        if (!name.empty())
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

std::string ReadFile(const char* path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects capture group 1 of every match into a set, so a name found twice counts once.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

TEST(Exports, ExactlyTheDeclaredOnes)
{
    // The pattern needs a line that starts with KORVALDEN_API, lazily skips the return type's
    // words and stars, and captures the last word before the opening parenthesis.
    const std::set<std::string> declared
        = Matches(ReadFile(KORVALDEN_PUBLIC_HEADER), std::regex(R"(\nKORVALDEN_API\s+[\w\s\*]*?\b(\w+)\s*\()"));
    // In the version script the names are the indented words ending in a semicolon.
    const std::set<std::string> mapped = Matches(ReadFile(KORVALDEN_EXPORT_MAP), std::regex(R"(\n\s+(\w+);)"));
    const std::set<std::string> defined = DefinedDynamicSymbols();

    EXPECT_EQ(mapped.size(), 66u);
    EXPECT_EQ(defined, declared);
    for (const std::string& name : declared)
        EXPECT_TRUE(mapped.count(name)) << name << " is not one of the 66 exports";
    // Equality with the map follows only when the header declares all 66; with fewer, the loop
    // above still requires each declared name to be mapped.
    if (declared.size() == 66) {
        EXPECT_EQ(defined, mapped);
    }
}

int ThreadCount()
{
    SettleRuntimeThreads();
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

// The count includes the descriptor the directory stream holds while counting; it is the same in
// every call, so differences between counts still show.
int FdCount()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

// Loading builds the library's objects and nothing else: no thread, no file,
// no socket, not even the Data folder; unloading it unstarted leaves nothing.
TEST(Exports, LoadingAndUnloadingWithoutAStartOpenNothing)
{
    // The copy in a fresh temporary folder is loaded as its own instance, and with that folder as
    // the working directory any file or folder it made shows up in the listing below.
    char folder[] = "/tmp/korvalden-load-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string copy = std::string(folder) + "/libcopy.so";
    ASSERT_EQ(std::system(("cp '" + std::string(KORVALDEN_LIBRARY_PATH) + "' '" + copy + "'").c_str()), 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder), 0);

    const int threads = ThreadCount();
    const int fds = FdCount();
    // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps the copy's symbols out of other
    // lookups.
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto version = reinterpret_cast<decltype(&KorvaldenApiGetVersion)>(dlsym(handle, "KorvaldenApiGetVersion"));
    auto shutdown = reinterpret_cast<decltype(&KorvaldenApiShutdown)>(dlsym(handle, "KorvaldenApiShutdown"));
    ASSERT_TRUE(version != nullptr && shutdown != nullptr);
    const char* text = nullptr;
    std::uint32_t number = 0;
    // Only calls that need no start are made: the version, then a shut-down of the unstarted copy.
    EXPECT_EQ(version(&text, &number), 0);
    shutdown();
    EXPECT_EQ(ThreadCount(), threads) << "loading started a thread";
    EXPECT_EQ(FdCount(), fds) << "loading opened a file or socket";
    ASSERT_EQ(dlclose(handle), 0);
    // The counts must also match after the unload.
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(FdCount(), fds);
    DIR* dir = opendir(".");
    ASSERT_NE(dir, nullptr);
    std::set<std::string> entries;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            entries.insert(e->d_name);
    closedir(dir);
    EXPECT_EQ(entries, std::set<std::string> { "libcopy.so" }) << "loading made a file or folder";

    ASSERT_EQ(chdir(previous), 0);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST(Exports, UnloadingAStartedLibraryShutsItDownFirst)
{
    // A private copy of the library is a second instance with its own state.
    char folder[] = "/tmp/korvalden-unload-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string copy = std::string(folder) + "/libcopy.so";
    ASSERT_EQ(std::system(("cp '" + std::string(KORVALDEN_LIBRARY_PATH) + "' '" + copy + "'").c_str()), 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    // The simulator starts before the thread baseline is taken, so its own threads are not
    // counted.
    gwsim::CSimulatorThread sim;
    ASSERT_EQ(sim.Start(), 0);
    const std::uint16_t port = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });

    const int threads = ThreadCount();
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto setGateway
        = reinterpret_cast<decltype(&ConfigSetGatewayParameters)>(dlsym(handle, "ConfigSetGatewayParameters"));
    auto setUser = reinterpret_cast<decltype(&ConfigSetUserParameters)>(dlsym(handle, "ConfigSetUserParameters"));
    auto startup = reinterpret_cast<decltype(&KorvaldenApiStartup)>(dlsym(handle, "KorvaldenApiStartup"));
    ASSERT_TRUE(setGateway != nullptr && setUser != nullptr && startup != nullptr);
    // Configuration goes through the copy's own setters, so it lands in the copy's state and not
    // in that of the library linked into the test.
    ConfigureLoopbackGateway(port, 3003, 7, 262, 0xFFFFFFFF, setGateway, setUser);
    // ConfigureLoopbackGateway can fail its own assertions; HasFatalFailure stops the test here if
    // it did.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(startup(20090219), 0);
    // A started library runs more threads than the baseline.
    EXPECT_GT(ThreadCount(), threads);
    // Waits until the simulator has counted one message of type 77, with 20000 as the limit passed
    // to WaitFor.
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) == 1; }, 20000));

    // Unloaded without a shut-down: the link still exists when the shut-down
    // that the unload runs says goodbye to the gateway.
    ASSERT_EQ(dlclose(handle), 0);
    EXPECT_EQ(ThreadCount(), threads) << "the unloaded library left threads running";
    EXPECT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(2) == 1; }, 20000))
        << "no deregistration reached the gateway";
    sim.With([](gwsim::CGatewaySimulator& s) {
        // Any violation the simulator recorded fails the test, and the first one is printed.
        EXPECT_TRUE(s.Violations().empty()) << s.Violations().front();
        return 0;
    });
    sim.Stop();

    ASSERT_EQ(chdir(previous), 0);
    // Removes the temporary folder with the copy in it.
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

} // namespace

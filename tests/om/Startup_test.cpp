// The library started on a Config.txt: the terminal listens on the port the
// file names, asks for the file's OM PIN, and a change made at the terminal
// is written back by the running low-priority task.
#include <gtest/gtest.h>

#include "tests/support/FreePort.h"
#include "tests/support/LoopbackConnect.h"

#include <chrono>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "core/Version.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "root/Startup.h"
#include "tests/om/TestSupport.h"
#include "textlib/Numbers.h"

namespace {

// Reads until want has arrived or the peer closed; at most 5 s.
std::string ReceiveUntil(int fd, const std::string& want)
{
    return ::ReceiveUntil(fd, std::chrono::seconds(5),
        [&want](const std::string& received) { return received.find(want) != std::string::npos; });
}

template <typename Condition> bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

TEST(OmStartupTest, ConfigFileGivesPortAndPinAndChangesAreSaved)
{
    CTemporaryFolder folder;
    ResetConfiguration(g_library.config);
    const std::uint16_t port = FreePort();
    const std::string file
        = "; written by hand\r\n71/OMPORT/" + Str(FormatUIntZeroPadded(port, 5)) + "\r\n71/OMPIN/0000004711\r\n";
    WriteFile("Config.txt", file);

    ASSERT_EQ(KorvaldenApiStartup(kApiVersionNumber), 0);
    EXPECT_FALSE(g_library.config.IsSaveRequested()) << "loading is no change";

    const int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    EXPECT_NE(
        ReceiveUntil(fd, "Please enter PIN Code:\r\n").find("Gateway Node:  Not connected!\r"), std::string::npos);
    const std::string login = "4711\r\n";
    ::send(fd, login.data(), login.size(), MSG_NOSIGNAL);
    EXPECT_NE(ReceiveUntil(fd, "Welcome to Korvalden API DLL!\r\n").find("Welcome"), std::string::npos);
    EXPECT_EQ(ReadFile("Config.txt"), file) << "an unchanged file is not rewritten";

    const std::string change = "72/0/127.000.000.001/gwsim\r\n";
    ::send(fd, change.data(), change.size(), MSG_NOSIGNAL);
    EXPECT_NE(ReceiveUntil(fd, "9:  ").find("0:  127.000.000.001  gwsim"), std::string::npos);
    EXPECT_TRUE(
        WaitFor([] { return ReadFile("Config.txt").find("\r\n72/0/127.000.000.001/gwsim\r\n") != std::string::npos; }));

    KorvaldenApiShutdown();
    // Shut-down closes the client.
    ReceiveUntil(fd, "never");
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 0);
    ::close(fd);
    ResetConfiguration(g_library.config);
}

} // namespace

// One terminal poll with five logged-in clients that each sent one line, and
// one save of Config.txt. The poll has to stay well under 1 ms so that the
// low-priority task keeps its 10 ms.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/textlib/CountingAllocator.h"
#include "core/ApiConfig.h"
#include "om/OmTerminal.h"
#include "root/Library.h"

namespace {

// Opens a blocking TCP connection to the loopback port. It aborts if the connection fails, because
// nothing after it can run.
int Connect(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0)
        std::abort();
    return fd;
}

// Reads without blocking until nothing is pending, discarding the replies so socket buffers don't
// fill up across iterations.
void Drain(int fd)
{
    char buffer[8192];
    while (::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) { }
}

void BM_PollFiveClientsOneLineEach(benchmark::State& state)
{
    // This PIN matches the "4711\r" line each client sends, so all five log in.
    g_library.config.SetOmPin(4711);
    COmTerminal terminal { g_library.omContext };
    // Port 0 lets the system choose a free port, which LocalPort reads back.
    if (!terminal.Server().Open(0))
        std::abort();
    int clients[kOmClientCount];
    for (int& fd : clients) {
        fd = Connect(terminal.Server().LocalPort());
        // Polls until the last client slot shows connected, at most 100 times per socket, so the
        // server accepts the pending connections.
        for (int i = 0; i < 100 && !terminal.Server().Client(kOmClientCount - 1).IsConnected(); ++i)
            terminal.Poll();
    }
    for (int fd : clients) {
        ::send(fd, "4711\r", 5, MSG_NOSIGNAL);
    }
    // One poll handles the five logins before timing starts.
    terminal.Poll();
    // Arg 0 sends "73" and arg 1 sends "72"; the label set at the end names the two cases.
    const std::string line = state.range(0) == 0 ? "73\r" : "72\r";
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // Draining and sending stay outside the timing, so only the poll is measured.
        state.PauseTiming();
        for (int fd : clients) {
            Drain(fd);
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        }
        state.ResumeTiming();
        const std::uint64_t before = AllocationCount();
        terminal.Poll();
        allocations += AllocationCount() - before;
    }
    state.counters["allocations_per_poll"] = static_cast<double>(allocations) / state.iterations();
    for (int fd : clients)
        ::close(fd);
    terminal.Close();
    state.SetLabel(state.range(0) == 0 ? "short reply" : "gateway page");
}
BENCHMARK(BM_PollFiveClientsOneLineEach)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_IdlePoll(benchmark::State& state)
{
    COmTerminal terminal { g_library.omContext };
    if (!terminal.Server().Open(0))
        std::abort();
    // The count spans the whole loop, since there are no clients and every pass is an idle poll.
    const std::uint64_t before = AllocationCount();
    for (auto _ : state)
        terminal.Poll();
    state.counters["allocations_per_poll"] = static_cast<double>(AllocationCount() - before) / state.iterations();
    terminal.Close();
}
BENCHMARK(BM_IdlePoll)->Unit(benchmark::kMicrosecond);

void BM_SaveConfigFile(benchmark::State& state)
{
    // mkdtemp replaces the XXXXXX and creates the folder.
    char folder[] = "/tmp/om-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        std::abort();
    char previous[4096];
    // The working directory moves into the new folder, where the unlink below expects Config.txt.
    if (::getcwd(previous, sizeof(previous)) == nullptr || ::chdir(folder) != 0)
        std::abort();
    GatewayEntry entry;
    entry.ipv4 = 0x7F000001;
    entry.description = "gwsim";
    g_library.config.SetGateway(0, entry);
    for (auto _ : state)
        g_library.config.Save();
    // Only the status of the last save is checked.
    if (g_library.config.GetLastSaveStatus() != 0)
        state.SkipWithError("save failed");
    ::unlink("Config.txt");
    // The old directory is restored before the folder is removed.
    if (::chdir(previous) != 0)
        std::abort();
    ::rmdir(folder);
}
BENCHMARK(BM_SaveConfigFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// gwsim: the gateway simulator as a program, for the demo and for trying the
// library by hand. It runs until SIGINT or SIGTERM and prints every frame.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/RegisterScript.h"

namespace {

// Set by OnSignal() and checked on each pass of the main loop.
std::atomic<bool> g_stop { false };

void OnSignal(int)
{
    g_stop = true;
}

void Usage()
{
    std::fprintf(stderr,
        "usage: gwsim [--port N] [--pin N | --no-pin] [--ssi N --mcc N --mnc N]\n"
        "             [--node-number N] [--node-description TEXT] [--user-number N]\n"
        "             [--short-prefix N] [--user-description TEXT] [--reject-cause N]\n"
        "             [--register SSIS] [--quiet]\n"
        "Listens on 127.0.0.1 (default port 42380) as one gateway node.\n");
}

// Parses base 10 and accepts only when digits were read, nothing follows them and the value is at
// most max; for example, "12x" and "" fail.
bool Number(const char* text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    gwsim::CGatewaySimulator sim;
    gwsim::Script& script = sim.GetScript();
    unsigned long port = 42380;
    bool quiet = false;
    std::optional<gwsim::CRegisterFeeder> feeder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        unsigned long v = 0;
        // The index moves past the value whenever one exists, even if it fails to parse.
        auto number = [&](unsigned long max) { return hasValue && Number(argv[++i], max, v); };
        // An option whose value is missing or out of range matches no branch and falls through to
        // Usage() with exit code 2.
        if (arg == "--port" && number(65535))
            port = v;
        else if (arg == "--pin" && number(0xFFFFFFFFul))
            script.pin = static_cast<std::uint32_t>(v);
        else if (arg == "--no-pin")
            script.pin.reset();
        else if (arg == "--ssi" && number(0xFFFFFF))
            script.assignedSsi = static_cast<std::uint32_t>(v);
        else if (arg == "--mcc" && number(1023))
            script.assignedMcc = static_cast<std::uint16_t>(v);
        else if (arg == "--mnc" && number(16383))
            script.assignedMnc = static_cast<std::uint16_t>(v);
        else if (arg == "--node-number" && number(65535))
            script.node.nodeNumber = static_cast<std::uint16_t>(v);
        else if (arg == "--node-description" && hasValue)
            script.node.nodeDescription = argv[++i];
        else if (arg == "--user-number" && number(0xFFFFFFFFul))
            script.node.longUserNumber = static_cast<std::uint32_t>(v);
        else if (arg == "--short-prefix" && number(0xFFFFFF))
            script.node.shortNumberPrefix = static_cast<std::uint32_t>(v);
        else if (arg == "--user-description" && hasValue)
            script.node.userDescription = argv[++i];
        else if (arg == "--reject-cause" && number(65535))
            script.rejectCause = static_cast<std::uint16_t>(v);
        else if (arg == "--register" && number(10000)) {
            // For example, 500 SSIs give 50 and 100 for the first two sizes, while 5 SSIs give 1
            // and 1, because of the lower clamp.
            const auto ssis = static_cast<std::uint32_t>(v);
            // A later --register replaces the feeder made by an earlier one.
            feeder.emplace(gwsim::GeneratedRegister(
                { std::max(1u, std::min(1000u, ssis / 10)), std::max(1u, std::min(2000u, ssis / 5)), ssis }));
        } else if (arg == "--quiet")
            quiet = true;
        else {
            Usage();
            return 2;
        }
    }
    // Without a logger no frames are printed, which is all that --quiet changes.
    if (!quiet)
        sim.SetLogger([](const std::string& line) {
            std::printf("gwsim: %s\n", line.c_str());
            std::fflush(stdout);
        });
    const std::int32_t error = sim.Start(static_cast<std::uint16_t>(port));
    if (error != 0) {
        std::fprintf(stderr, "gwsim: cannot listen on port %lu (error %d)\n", port, error);
        return 1;
    }
    std::printf("gwsim: listening on 127.0.0.1:%u\n", sim.Port());
    std::fflush(stdout);
    if (feeder)
        feeder->Attach(sim);
    // The handlers are installed after startup, so a signal before then ends the program by its
    // default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) {
        // A register download goes out at about the library's pace of one
        // frame per 5 ms pass, so that the socket never fills.
        const bool feeding = feeder && feeder->Pump(sim, 1);
        // When a pass did nothing, the loop waits for a socket: 5 ms while a download is feeding,
        // else 50 ms, so a signal is noticed within about one wait.
        if (!sim.Poll()) {
            const auto sockets = sim.Sockets();
            SocketWaitAnyReadable(sockets.data(), sockets.size(), feeding ? 5 : 50);
        }
    }
    sim.Stop();
    // The program exits with 3 when the simulator recorded any violation and 0 otherwise; 1 and 2
    // are used for startup and usage failures.
    return sim.Violations().empty() ? 0 : 3;
}

// The radio network of the demo: one simulated gateway that registers the
// library and, once the terminal is registered, sends it text messages (one
// in Latin-1) and LIP location reports from several radios. It answers calls,
// and into the first call that binds an audio channel it plays coded speech
// (--frames) at 60 ms a packet. It runs until SIGTERM or SIGINT and prints
// what it does.
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Socket.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/SdsNetwork.h"
#include "tools/gwsim/VoiceNetwork.h"

namespace {

// Set by the signal handler and read by the main loop on each pass, so SIGINT or SIGTERM ends the
// loop and main still prints its summary and stops the simulator.
std::atomic<bool> g_stop { false };
void OnSignal(int)
{
    g_stop = true;
}

// The Latin-1 bytes pass unchanged; a char such as '\xFC' becomes the byte 252 when the vector is
// built.
std::vector<std::uint8_t> Text(const std::string& latin1)
{
    const std::string bytes = "\x01" + latin1; // the text coding byte before the characters
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A LIP short location report: PDU type 0, time elapsed 0, longitude and
// latitude in the air interface's steps, position error, speed, direction.
std::vector<std::uint8_t> LipReport(double latitude, double longitude, unsigned speed, unsigned direction)
{
    // Eleven bytes give 88 bits; the fields below fill the first 76, and the last 12 stay zero.
    std::vector<std::uint8_t> data(11, 0);
    unsigned bit = 0;
    // Writes the low width bits of value, most significant first, from the running bit position;
    // higher bits are dropped, so a speed of 130 in 7 bits is written as 2.
    auto put = [&](std::uint32_t value, unsigned width) {
        for (unsigned i = 0; i < width; ++i, ++bit)
            if (value & (1u << (width - 1 - i)))
                data[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    };
    put(0, 2);
    put(0, 2);
    // Degrees are scaled to 2^25 steps per full circle and masked, so a negative longitude becomes
    // its two's complement; 13.4050 gives lround(1249436.6) = 1249437.
    put(static_cast<std::uint32_t>(std::lround(longitude * (1 << 25) / 360.0)) & 0x1FFFFFF, 25);
    // Latitude uses 2^24 steps per 180 degrees: 52.5200 gives lround(4895218.8) = 4895219.
    put(static_cast<std::uint32_t>(std::lround(latitude * (1 << 24) / 180.0)) & 0xFFFFFF, 24);
    put(2, 3);
    put(speed, 7);
    put(direction, 4);
    put(0, 1);
    put(0, 8);
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint32_t address = kLoopbackAddress;
    unsigned long port = 42380, pin = 4711;
    std::string framesPath;
    // Options come in pairs; a final option without a value is ignored, an unknown option skips
    // its value, and --address is read as hexadecimal.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--address")
            address = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
        else if (option == "--port")
            port = std::strtoul(argv[i + 1], nullptr, 10);
        else if (option == "--pin")
            pin = std::strtoul(argv[i + 1], nullptr, 10);
        else if (option == "--frames")
            framesPath = argv[i + 1];
    }
    gwsim::CGatewaySimulator sim;
    gwsim::Script& script = sim.GetScript();
    script.pin = static_cast<std::uint32_t>(pin);
    script.assignedSsi = 1001;
    script.assignedMnc = 1;
    script.assignedMcc = 262;
    script.node.nodeDescription = "Demo node";
    script.node.longUserNumber = 1001;
    gwsim::CSdsNetwork sds(sim);
    // The assigned identity and both terminal fields are the same TSI, because the call network
    // compares grant requesters with its terminal field to decide when the terminal holds the
    // transmission.
    sds.terminal = { 1001, 1, 262 };
    gwsim::CCallNetwork calls(sim);
    calls.terminal = { 1001, 1, 262 };
    gwsim::CVoiceNetwork voice(sim, calls);
    const auto start = std::chrono::steady_clock::now();
    voice.intervalMs = 60;
    // Milliseconds since start as a 32-bit count, the clock handed to the voice network along with
    // its 60 ms interval.
    voice.clock = [start] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    std::vector<std::uint8_t> frames;
    if (!framesPath.empty()) {
        // A missing or unreadable file leaves frames empty, and then nothing is ever played.
        std::ifstream in(framesPath, std::ios::binary);
        frames.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool playing = false;
    // Flushing after each line keeps the output visible at once when stdout is a pipe.
    sim.SetLogger([](const std::string& line) {
        std::printf("network: %s\n", line.c_str());
        std::fflush(stdout);
    });
    if (sim.Start(static_cast<std::uint16_t>(port), address) != 0) {
        std::fprintf(stderr, "network: cannot listen on port %lu\n", port);
        return 1;
    }
    // The handlers are installed only after the simulator listens; a signal before that keeps its
    // default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bool sent = false;
    while (!g_stop) {
        // The messages go out once, the first time the simulator has counted a frame of type 77,
        // which the demo reports as the terminal's registration.
        if (!sent && sim.CountOfType(77) > 0) {
            std::printf("network: terminal registered; sending messages\n");
            sds.SdsTl({ 2001, 1, 262 }, 130, 1, 2, Text("Hello from radio 2001"));
            sds.SdsTl({ 2002, 1, 262 }, 130, 2, 0,
                Text("Gr\xFC\xDF"
                     "e aus K\xF6ln, 23 \xB0"
                     "C"));
            sds.Sds({ 2003, 1, 262 }, 130, Text("Patrol 7 on its way"));
            sds.SdsTl({ 3001, 1, 262 }, 131, 3, 0, LipReport(52.5200, 13.4050, 12, 3));
            sds.SdsTl({ 3002, 1, 262 }, 131, 4, 0, LipReport(48.1372, 11.5756, 0, 0));
            sds.SdsTl({ 3003, 1, 262 }, 131, 5, 0, LipReport(53.5511, 9.9937, 40, 9));
            sds.Status({ 2004, 1, 262 }, 0x8002);
            sent = true;
        }
        // Played at most once, into the first call bound to audio channel 0; the printed count
        // assumes 18 bytes per frame, so an 1800-byte file reports 100.
        if (!playing && !frames.empty() && calls.BoundCall(0)) {
            std::printf("network: call %u bound to audio channel 0; playing %zu speech frames\n", *calls.BoundCall(0),
                frames.size() / 18);
            voice.Play(0, frames);
            playing = true;
        }
        // When Poll returns false, the loop waits on the simulator's sockets with a timeout of 10
        // instead of polling again at once, then rechecks g_stop.
        if (!sim.Poll()) {
            const auto sockets = sim.Sockets();
            SocketWaitAnyReadable(sockets.data(), sockets.size(), 10);
        }
    }
    std::printf("network: %zu frames received, deregistrations %zu\n", sim.Received().size(), sim.CountOfType(2));
    // Each entry voice.From(0) holds is counted as two speech frames.
    std::printf("network: %zu speech frames received on audio channel 0\n", 2 * voice.From(0).size());
    for (const std::string& v : sim.Violations())
        std::printf("network: violation: %s\n", v.c_str());
    sim.Stop();
    // Exit 3 when any violation was reported, 1 only for a failed start.
    return sim.Violations().empty() ? 0 : 3;
}

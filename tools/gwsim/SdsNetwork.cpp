/*
 * Plays the network's side of SDS for one terminal. The constructor takes over the five SDS types
 * a terminal sends. Check records each one's type, reports address, limit and unused-byte problems
 * through the simulator, and may answer 43 with 48. Status, Sds and SdsTl send messages 34, 42 and
 * 44 from a given party to the terminal on the newest connection.
 */
#include "tools/gwsim/SdsNetwork.h"

#include <algorithm>
#include <string>

#include "tools/gwsim/Bytes.h"

namespace gwsim {

namespace {

// Writes 8 bytes: MCC, MNC, then SSI.
void PutParty(std::vector<std::uint8_t>& p, std::size_t at, const Tsi& t)
{
    PutU16(p, at, t.mcc);
    PutU16(p, at + 2, t.mnc);
    PutU32(p, at + 4, t.ssi);
}

// Caps the data at 255 bytes and stores its length in bits: 3 bytes give 24 bits and a payload
// ending at dataAt + 3.
void PutData(std::vector<std::uint8_t>& p, std::size_t bitsAt, std::size_t dataAt, const std::vector<std::uint8_t>& d)
{
    const std::size_t n = std::min<std::size_t>(d.size(), 255);
    p.resize(dataAt + n);
    PutU16(p, bitsAt, static_cast<std::uint16_t>(8 * n));
    std::copy(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n), p.begin() + static_cast<std::ptrdiff_t>(dataAt));
}

// The SDS messages a terminal sends; the gateway has checked their sizes
// before a handler sees them.
constexpr std::uint16_t kSdsMessages[] = { 33, 41, 43, 45, 49 };

} // namespace

CSdsNetwork::CSdsNetwork(CGatewaySimulator& sim)
    : m_sim(sim)
{
    // Replaces any earlier handler or built-in answer for these types; the handlers hold this, so
    // the object must outlive the simulator's polling.
    for (const std::uint16_t type : kSdsMessages)
        sim.OnFrame(type, [this](CGatewaySimulator&, const Frame& f) { Check(f); });
}

std::size_t CSdsNetwork::Count(std::uint16_t type) const
{
    return static_cast<std::size_t>(std::count(m_seen.begin(), m_seen.end(), type));
}

void CSdsNetwork::Check(const Frame& f)
{
    m_seen.push_back(f.type);
    const auto& p = f.payload;
    const std::string what = "SDS message " + std::to_string(f.type);
    m_sim.ReportProblem(what + " destination", AddressProblem(p, 0, 8));
    // The bytes each form uses (the address, then its own fields); every other
    // byte is zero, the user data past its bit length too.
    const auto data = [&p](std::size_t bitsAt) { return (GetU16(p, bitsAt) + 7u) / 8u; };
    switch (f.type) {
    case 33:
        m_sim.ReportProblem(what, UnusedBytesProblem(p, { { 0, 24 }, { 36, 38 } }));
        break;
    case 41:
        // Message 41 must carry a protocol identifier of at most 127, and 43 below one of at least
        // 128.
        if (p[36] > 127)
            m_sim.ReportViolation(what + ": protocol identifier " + std::to_string(p[36]) + " above 127");
        if (GetU16(p, 38) > 2039)
            m_sim.ReportViolation(what + ": " + std::to_string(GetU16(p, 38)) + " bits");
        m_sim.ReportProblem(what, UnusedBytesProblem(p, { { 0, 24 }, { 36, 37 }, { 38, 40 + data(38) } }));
        break;
    case 43:
        if (p[36] < 128)
            m_sim.ReportViolation(what + ": protocol identifier " + std::to_string(p[36]) + " below 128");
        if (GetU16(p, 86) > 2023)
            m_sim.ReportViolation(what + ": " + std::to_string(GetU16(p, 86)) + " bits");
        // Bytes 44 to 47 must hold 1 and bytes 40 to 43 at most 3, otherwise a violation is
        // reported.
        if (GetU32(p, 44) != 1 || GetU32(p, 40) > 3)
            m_sim.ReportViolation("malformed SDS-TL");
        m_sim.ReportProblem(
            what, UnusedBytesProblem(p, { { 0, 24 }, { 36, 37 }, { 40, 48 }, { 84, 85 }, { 86, 88 + data(86) } }));
        break;
    case 45:
        if (GetU32(p, 80) > 255)
            m_sim.ReportViolation(what + ": delivery status " + std::to_string(GetU32(p, 80)));
        m_sim.ReportProblem(what, UnusedBytesProblem(p, { { 0, 24 }, { 36, 37 }, { 72, 73 }, { 80, 81 } }));
        break;
    case 49:
        m_sim.ReportProblem(what, UnusedBytesProblem(p, { { 0, 24 }, { 36, 38 } }));
        break;
    default:
        break;
    }
    // A negative acknowledgeSdsTl sends no answer. Otherwise message 48 carries the value at byte
    // 24 and the message's byte 84 at byte 28, and the rest is zero.
    if (f.type == 43 && behaviour.acknowledgeSdsTl >= 0) {
        std::vector<std::uint8_t> ack(29);
        PutU32(ack, 24, static_cast<std::uint32_t>(behaviour.acknowledgeSdsTl));
        ack[28] = p[84];
        m_sim.Send(48, ack);
    }
}

void CSdsNetwork::Status(const Tsi& from, std::uint16_t value)
{
    std::vector<std::uint8_t> p(36);
    PutParty(p, 0, from);
    PutU16(p, 24, value);
    PutParty(p, 28, terminal);
    m_sim.Send(34, p);
}

void CSdsNetwork::Sds(const Tsi& from, std::uint8_t protocol, const std::vector<std::uint8_t>& data)
{
    // Sender at 0, protocol at 24, terminal at 28, bit length at 36 and data from 38, so 3 data
    // bytes make a 41-byte payload.
    std::vector<std::uint8_t> p(38);
    PutParty(p, 0, from);
    p[24] = protocol;
    PutParty(p, 28, terminal);
    PutData(p, 36, 38, data);
    m_sim.Send(42, p);
}

void CSdsNetwork::SdsTl(const Tsi& from, std::uint8_t protocol, std::uint8_t reference, std::uint32_t reportRequest,
    const std::vector<std::uint8_t>& data)
{
    // Like Sds, with the report request at 28 and the reference at 68; the terminal moves to 72
    // and the data to 82.
    std::vector<std::uint8_t> p(82);
    PutParty(p, 0, from);
    p[24] = protocol;
    PutU32(p, 28, reportRequest);
    p[68] = reference;
    PutParty(p, 72, terminal);
    PutData(p, 80, 82, data);
    m_sim.Send(44, p);
}

} // namespace gwsim

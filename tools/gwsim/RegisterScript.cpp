/*
 * Builds the register the simulated gateway sends. The record builders fill zeroed 256-byte
 * records. RegisterPut and RegisterDelete wrap a record or a key in an 8-byte register message,
 * and RegisterDataPayload wraps that in a message 78 payload. GeneratedRegister derives a whole
 * download from indexes alone, and CRegisterFeeder sends such a download a bounded number of
 * frames per Pump after each request 77.
 */
#include "tools/gwsim/RegisterScript.h"

#include <algorithm>
#include <cstring>

#include "tools/gwsim/Bytes.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace gwsim {

namespace {

constexpr std::size_t kRecordSize = 256;

// Text fields are a capacity, a length, then the bytes. Nothing is cleared, so this relies on the
// record starting zeroed.
void PutText(Bytes& r, std::size_t at, std::uint16_t capacity, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>(text.size(), capacity);
    PutU16(r, at, capacity);
    PutU16(r, at + 2, static_cast<std::uint16_t>(length));
    std::memcpy(r.data() + at + 4, text.data(), length);
}

constexpr std::uint8_t kKinds[] = { 1, 2, 5, 6, 7 };

} // namespace

Bytes OrganizationRecordBytes(std::uint16_t number, const std::string& description)
{
    Bytes r(kRecordSize, 0);
    r[0] = 1;
    PutU16(r, 2, number);
    PutText(r, 4, 24, description);
    return r;
}

Bytes ProfileRecordBytes(std::uint16_t number, std::uint16_t homeOrganization, const std::string& description)
{
    Bytes r(kRecordSize, 0);
    r[0] = 1;
    PutU16(r, 2, number);
    PutText(r, 4, 24, description);
    PutU16(r, 96, homeOrganization);
    r[133] = 5;
    r[138] = 255;
    return r;
}

Bytes SsiRecordBytes(std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile, std::uint32_t userNumber,
    std::uint32_t ipHost, const std::string& description)
{
    Bytes r(kRecordSize, 0);
    r[0] = 1;
    r[2] = kind;
    PutU32(r, 4, ssi);
    PutU32(r, 8, userNumber);
    PutU32(r, 12, ipHost);
    PutU16(r, 16, profile);
    // Each text field is four bytes of head plus its capacity, so these span bytes 20 to 39 and 40
    // to 67.
    PutText(r, 20, 16, "");
    PutText(r, 40, 24, description);
    PutU32(r, 68, 0xFFFFFFFF);
    r[138] = 30;
    return r;
}

Bytes RegistrationRecordBytes(std::uint32_t ssi, std::uint8_t state, std::uint16_t node)
{
    Bytes r(kRecordSize, 0);
    r[0] = state;
    PutU16(r, 2, node);
    PutU32(r, 4, ssi);
    return r;
}

Bytes RegisterPut(RegisterType type, std::uint32_t key, const Bytes& record)
{
    // The head is the type, action 1 for a put, two zero bytes and the key; a 256-byte record
    // makes a 264-byte message.
    Bytes m(8 + record.size(), 0);
    m[0] = static_cast<std::uint8_t>(type);
    m[1] = 1;
    PutU32(m, 4, key);
    std::copy(record.begin(), record.end(), m.begin() + 8);
    return m;
}

Bytes RegisterDelete(RegisterType type, std::uint32_t key)
{
    Bytes m(8, 0);
    m[0] = static_cast<std::uint8_t>(type);
    m[1] = 2;
    PutU32(m, 4, key);
    return m;
}

Bytes RegisterDataPayload(RegisterKind kind, const Bytes& data)
{
    // The kind is at 0, the length at 2 and the data from 5; a put message gives a 269-byte
    // payload, the size CRegisterAnswer requires.
    Bytes p(5 + data.size(), 0);
    p[0] = static_cast<std::uint8_t>(kind);
    PutU16(p, 2, static_cast<std::uint16_t>(data.size()));
    std::copy(data.begin(), data.end(), p.begin() + 5);
    return p;
}

std::uint32_t GeneratedSsi(std::uint32_t i)
{
    // Distinct for each i below 10,000; the largest value, 15,969,403, still fits eight digits.
    return 1000 + i * 1597;
}
std::uint32_t GeneratedUserNumber(std::uint32_t i)
{
    // i = 0 gives 0 and i = 1 gives 1,000,001, so every third SSI has no user number.
    return i % 3 == 0 ? 0 : 1000000 + i;
}
std::uint32_t GeneratedIpHost(std::uint32_t i)
{
    // Only every fifth index has a host part, the same indexes that get kind 1 from kKinds; i = 5
    // gives 6.
    return i % 5 == 0 ? 1 + i : 0;
}

std::vector<Bytes> GeneratedRegister(RegisterSize size)
{
    // Organizations and profiles are at least 1, so the modulo below never divides by zero; SSIs
    // may be 0. Sizes {2, 3, 4} give 2 + 3 + 4 + 2 registrations + the complete mark, 12 payloads.
    const std::uint32_t organizations = std::clamp<std::uint32_t>(size.organizations, 1, 1000);
    const std::uint32_t profiles = std::clamp<std::uint32_t>(size.profiles, 1, 2000);
    const std::uint32_t ssis = std::min<std::uint32_t>(size.ssis, 10000);
    std::vector<Bytes> download;
    const auto record
        = [&](const Bytes& message) { download.push_back(RegisterDataPayload(RegisterKind::DownloadRecord, message)); };
    for (std::uint32_t n = 0; n < organizations; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        record(RegisterPut(RegisterType::Organization, n, OrganizationRecordBytes(number, "Org " + std::to_string(n))));
    }
    for (std::uint32_t n = 0; n < profiles; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        const auto home = static_cast<std::uint16_t>(n % organizations);
        record(RegisterPut(RegisterType::Profile, n, ProfileRecordBytes(number, home, "Profile " + std::to_string(n))));
    }
    for (std::uint32_t i = 0; i < ssis; ++i) {
        const std::uint32_t ssi = GeneratedSsi(i);
        const std::uint8_t kind = kKinds[i % 5];
        record(RegisterPut(RegisterType::Ssi, ssi,
            SsiRecordBytes(ssi, kind, static_cast<std::uint16_t>(i % profiles), GeneratedUserNumber(i),
                GeneratedIpHost(i), "SSI " + std::to_string(ssi))));
        if (i % 2 == 0)
            record(RegisterPut(RegisterType::Registration, ssi, RegistrationRecordBytes(ssi, 3, 1)));
    }
    download.push_back(RegisterDataPayload(RegisterKind::DownloadComplete, {}));
    return download;
}

void CRegisterFeeder::Attach(CGatewaySimulator& sim)
{
    // The simulator has checked the request's phase and form before this runs.
    sim.OnFrame(77, [this](CGatewaySimulator&, const Frame&) {
        // A request during a running download restarts it from the first payload.
        ++m_requests;
        m_next = 0;
        m_running = true;
    });
}

bool CRegisterFeeder::Pump(CGatewaySimulator& sim, std::size_t maxFrames)
{
    // A failed Send leaves m_next unchanged, so that payload is retried on the next Pump.
    for (std::size_t n = 0; m_running && n < maxFrames && m_next < m_download.size(); ++n) {
        if (!sim.Send(78, m_download[m_next]))
            break;
        ++m_next;
        ++m_sent;
    }
    // Without a request, Pump sends nothing and returns false.
    if (m_next >= m_download.size())
        m_running = false;
    return m_running;
}

} // namespace gwsim

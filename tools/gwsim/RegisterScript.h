// The register as the simulated gateway sends it: register data payloads
// (message 78) of download records, the download-complete mark and update
// records, built from 256-byte records laid out as the library reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwsim {

using Bytes = std::vector<std::uint8_t>;

enum class RegisterKind : std::uint8_t { DownloadRecord = 1, DownloadComplete = 2, UpdateRecord = 3 };
enum class RegisterType : std::uint8_t { Organization = 1, Profile = 2, Ssi = 3, Registration = 4 };

// 256-byte records with the fields the library keys on; the rest zero.
Bytes OrganizationRecordBytes(std::uint16_t number, const std::string& description);
Bytes ProfileRecordBytes(std::uint16_t number, std::uint16_t homeOrganization, const std::string& description);
Bytes SsiRecordBytes(std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile, std::uint32_t userNumber,
    std::uint32_t ipHost, const std::string& description);
Bytes RegistrationRecordBytes(std::uint32_t ssi, std::uint8_t state, std::uint16_t node);

// The register message: type, action, key, then (puts) the record.
Bytes RegisterPut(RegisterType type, std::uint32_t key, const Bytes& record);
Bytes RegisterDelete(RegisterType type, std::uint32_t key);
// A whole message 78 payload: kind, data length, then the data.
Bytes RegisterDataPayload(RegisterKind kind, const Bytes& data);

struct RegisterSize {
    std::uint32_t organizations = 0; // at most 1,000
    std::uint32_t profiles = 0;      // at most 2,000
    std::uint32_t ssis = 0;          // at most 10,000
};

// The SSI, user number and host part that GeneratedRegister gives SSI i.
std::uint32_t GeneratedSsi(std::uint32_t i);
std::uint32_t GeneratedUserNumber(std::uint32_t i);
std::uint32_t GeneratedIpHost(std::uint32_t i);

// A consistent register of the given size as a download: organizations,
// profiles (each at home in one of the organizations), SSIs of every kind
// (each on one of the profiles, mobiles with a host part, two of three with
// a user number) with a registration for every second one, then the
// download-complete mark. Sizes are cut to the tables' capacities.
std::vector<Bytes> GeneratedRegister(RegisterSize size);

class CGatewaySimulator;

// Answers every register download request (77) of a simulator with a
// download sent a few frames per Pump, as a gateway that paces its sending:
// a full register does not fit the socket buffers in one burst. A new
// request restarts the download.
class CRegisterFeeder {
public:
    explicit CRegisterFeeder(std::vector<Bytes> download)
        : m_download(std::move(download))
    {
    }

    void Attach(CGatewaySimulator& sim);
    // Sends up to maxFrames of the running download; true while frames remain.
    bool Pump(CGatewaySimulator& sim, std::size_t maxFrames);
    std::size_t Requests() const { return m_requests; }
    std::size_t Sent() const { return m_sent; }
    const std::vector<Bytes>& Download() const { return m_download; }

private:
    std::vector<Bytes> m_download;
    std::size_t m_next = 0;
    bool m_running = false;
    std::size_t m_requests = 0;
    std::size_t m_sent = 0;
};

} // namespace gwsim

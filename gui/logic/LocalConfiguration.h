// The part of the library's configuration that the configuration window
// edits, and the two calls through which the window host reads and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::size_t kLocalGatewayCount = 10;
inline constexpr std::size_t kGatewayDescriptionLength = 24;

struct LocalConfigurationGateway {
    std::uint32_t ipv4 = 0; // first octet most significant; 0: entry not used
    std::uint32_t port = 0;
    std::string description;
};

struct LocalConfiguration {
    std::uint32_t ssi = 0;
    std::uint32_t mnc = 0;
    std::uint32_t mcc = 0;
    std::uint32_t omPort = 0;
    std::uint32_t pin = 0; // 0 entered at run time, above 999,999,999 none, else the code
    std::uint32_t userNumber = 0;
    std::uint8_t identityPrompt = 0; // non-zero: entered at run time
    std::uint8_t identityKind = 0;   // 0 user number, 1 TSI
    std::array<LocalConfigurationGateway, kLocalGatewayCount> gateways {};
};

// Implemented by the window host over the configuration object: the set
// copies the identity, PIN, terminal port and each gateway's address and
// description (cut at 24 characters; the gateway ports stay) and raises the
// save request.
class ILocalConfiguration {
public:
    virtual ~ILocalConfiguration() = default;
    virtual bool GetLocalConfiguration(LocalConfiguration& values) = 0;
    virtual bool SetLocalConfiguration(const LocalConfiguration& values) = 0;
};

// CApiConfig: the library's configuration (identity, PIN, terminal port and
// PIN, ten gateways) with its defaults and the request to save it.
//
// Every accessor works under the configuration's lock, and the identity is
// written as a whole, so no reader sees half of a change. Readers that need
// several fields take one copy: Values() for the whole configuration (the
// save, the configuration window), LinkValues() for what the gateway link
// compares on every tick. The lock is a leaf.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/GatewayStatus.h"
#include "platform/Lock.h"
#include "platform/Random.h"
#include "textlib/BoundedString.h"

class COmTerminal;

constexpr std::uint32_t kDefaultOmPort = 42382;
constexpr std::uint32_t kDefaultGatewayPort = 42380;
constexpr std::uint32_t kPinEnteredAtRunTime = 0;
constexpr std::uint32_t kNoPin = 0xFFFFFFFF;
constexpr std::uint32_t kMaxPin = 999999999;
constexpr std::uint32_t kMaxUserNumberDigits = 7;

struct GatewayEntry {
    std::uint32_t ipv4 = 0; // most significant byte first in dotted notation; 0 no gateway
    std::uint32_t port = kDefaultGatewayPort;
    CBoundedString<24> description;
};

// The connection-relevant fields: what the link keeps a working copy of.
struct LinkGatewayAddress {
    std::uint32_t ipv4 = 0;
    std::uint32_t port = 0;
    bool operator==(const LinkGatewayAddress&) const = default;
};

struct LinkConfigValues {
    bool identityPrompt = false;
    bool identityIsTsi = false;
    std::uint32_t ssi = 0;
    std::uint32_t mnc = 0;
    std::uint32_t mcc = 0;
    std::uint32_t userNumber = 0;
    std::uint32_t pin = 0;
    std::array<LinkGatewayAddress, kGatewayCount> gateways {};
    bool operator==(const LinkConfigValues&) const = default;
};

struct ApiConfigValues {
    bool identityPrompt = false;
    bool identityIsTsi = false;
    std::uint32_t userNumber = 0;
    std::uint32_t ssi = 0;
    std::uint32_t mnc = 0;
    std::uint32_t mcc = 0;
    std::uint32_t pin = kPinEnteredAtRunTime;
    std::uint32_t omPort = kDefaultOmPort;
    std::uint32_t omPin = 0;
    std::array<GatewayEntry, kGatewayCount> gateways {};
};

// One value of the source that is not 0: an OM PIN of 0 would mean no login.
std::uint32_t DrawOmPin(IRandomSource& random);

// Control characters become blanks: a description goes into a CR-terminated
// line of Config.txt.
CBoundedString<24> CleanGatewayDescription(const CBoundedString<24>& description);

class CApiConfig : public CCriticalSection {
public:
    // The defaults, with the OM PIN drawn from the given source.
    explicit CApiConfig(IRandomSource& random);

    ApiConfigValues Values();
    // Replaces the configuration (descriptions cleaned); the caller raises
    // the save request when the change is to be kept.
    void SetValues(const ApiConfigValues& values);
    LinkConfigValues LinkValues();

    bool GetIdentityPrompt();
    void SetIdentityPrompt(bool prompt);
    bool IdentityIsTsi();
    std::uint32_t GetUserNumber();
    std::uint32_t GetSsi();
    std::uint32_t GetMnc();
    std::uint32_t GetMcc();
    // The identity as a whole; the other form's fields become 0.
    void SetIdentityTsi(std::uint32_t ssi, std::uint32_t mnc, std::uint32_t mcc);
    void SetIdentityUserNumber(std::uint32_t userNumber);

    std::uint32_t GetPin();
    void SetPin(std::uint32_t pin);
    std::uint32_t GetOmPort();
    void SetOmPort(std::uint32_t port);
    std::uint32_t GetOmPin();
    void SetOmPin(std::uint32_t pin);

    // Index 10 or more: a default entry, or ignored.
    GatewayEntry GetGateway(std::uint32_t index);
    void SetGateway(std::uint32_t index, const GatewayEntry& entry);

    CBoundedString<128> GetFileName();
    void SetFileName(const CBoundedString<128>& name);

    void RaiseSaveRequest() { m_saveRequest = true; }
    void ClearSaveRequest() { m_saveRequest = false; }
    bool IsSaveRequested() const { return m_saveRequest; }
    // Clears the request and tells whether it was set: the save runs once per
    // request even when a new one comes in while it writes.
    bool TakeSaveRequest() { return m_saveRequest.exchange(false); }

    // Config.txt in the current directory, kept by the terminal's subsystem:
    // Load runs the file through the terminal's dispatcher, Save rewrites it,
    // SaveIfRequested saves once per raised request.
    bool Load(COmTerminal& terminal);
    void Save();
    void SaveIfRequested();

    std::uint8_t GetLastSaveStatus();
    CBoundedString<32> GetLastSaveTime();
    void SetLastSave(std::uint8_t status, const CBoundedString<32>& time);

private:
    ApiConfigValues m_values;
    CBoundedString<128> m_fileName;
    std::atomic<bool> m_saveRequest { false };
    std::uint8_t m_lastSaveStatus = 0;
    CBoundedString<32> m_lastSaveTime;
};

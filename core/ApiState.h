// CApiState: what the library currently knows about itself and its network.
//
// Every getter and setter copies one field under the state's lock. A writer
// that changes several fields as one update (the node information, a link
// loss) holds the lock around them, and a reader that needs several fields of
// one update takes Snapshot():
//
//   { CLockGuard guard(state); state.SetNodeNumber(n); state.SetBscIndex(b); ... }
//
// The lock is a leaf: nothing else is locked while it is held.
#pragma once

#include <atomic>
#include <cstdint>

#include "korvalden/KorvaldenApi.h"
#include "platform/Lock.h"
#include "textlib/BoundedString.h"

constexpr const char* kNodeDescriptionDefault = "Description not available yet";
constexpr const char* kUserDescriptionDefault = "Description n/a yet";

struct ApiStateValues {
    std::uint16_t nodeNumber = 0;
    std::uint8_t bscIndex = 0; // 0-based; shown as BSC number index + 1
    std::uint8_t grantedAudioChannels = 0;
    TetraAddress ownTsi {};
    TetraAddress longUserNumber {};
    TetraAddress shortUserNumber {};
    std::uint32_t shortNumberPrefix = 0;
    bool registerDownloaded = false;
    std::uint32_t networkPrefixBits = 0;
    std::uint32_t networkBaseAddress = 0;
    CBoundedString<32> nodeDescription = kNodeDescriptionDefault;
    CBoundedString<24> userDescription = kUserDescriptionDefault;
};

class CApiState : public CCriticalSection {
public:
    CApiState();

    // Set by a start-up that succeeded, cleared by the shut-down; Reset leaves
    // it to them. Atomic: another application thread may ask meanwhile.
    bool IsStarted() const { return m_started.load(); }
    void SetStarted(bool started) { m_started.store(started); }

    std::uint16_t GetNodeNumber();
    void SetNodeNumber(std::uint16_t value);
    std::uint8_t GetBscIndex();
    void SetBscIndex(std::uint8_t value);
    std::uint8_t GetGrantedAudioChannels();
    void SetGrantedAudioChannels(std::uint8_t value);
    TetraAddress GetOwnTsi();
    void SetOwnTsi(const TetraAddress& value);
    TetraAddress GetLongUserNumber();
    void SetLongUserNumber(const TetraAddress& value);
    TetraAddress GetShortUserNumber();
    void SetShortUserNumber(const TetraAddress& value);
    std::uint32_t GetShortNumberPrefix();
    void SetShortNumberPrefix(std::uint32_t value);
    bool IsRegisterDownloaded();
    void SetRegisterDownloaded(bool value);
    std::uint32_t GetNetworkPrefixBits();
    void SetNetworkPrefixBits(std::uint32_t value);
    std::uint32_t GetNetworkBaseAddress();
    void SetNetworkBaseAddress(std::uint32_t value);
    CBoundedString<32> GetNodeDescription();
    void SetNodeDescription(const CBoundedString<32>& value);
    CBoundedString<24> GetUserDescription();
    void SetUserDescription(const CBoundedString<24>& value);

    ApiStateValues Snapshot();

    // Start-up: the own TSI becomes the placeholder of an identity not yet known.
    void SetOwnIdentityUnknown();
    // Shut-down: identities unknown, node data and counts cleared, the user
    // description back to its default; the node description stays.
    void Reset();
    // A lost or reconnected link: what the gateway gave is forgotten (the
    // register's flag is the link's to clear, after the register reset). The
    // identities become the placeholder, not a zero TSI, so that no export
    // reports SSI 0 as the own identity.
    void ForgetGatewayData();

private:
    ApiStateValues m_values;
    std::atomic<bool> m_started { false };
};

// The gateway link's working copy of the configuration: the identity, the
// PIN, the identity prompt flag and the ten gateway addresses and ports that
// the link connects and registers with, beside the values last seen in the
// configuration. The link uses only this copy. The PIN and identity exports
// write the working values alone, so what they enter stays in force until
// the configuration value itself changes or the library starts again.
//
// One run of the link task takes one consistent view per tick:
//
//   copy.MirrorConfiguration(config.LinkValues());  // may raise the reconnect request
//   const LinkConfigValues working = copy.Values(); // identity, PIN, gateways for this pass
//   if (socket open && copy.TakeReconnectRequest()) { ...link loss, reconnect... }
//
// Each call works under the copy's lock (a leaf), so an entered PIN or
// identity is seen whole or not at all; the reconnect request is a flag that
// any thread raises and the link task takes.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/ApiConfig.h"
#include "platform/Lock.h"

class CLinkWorkingCopy : public CCriticalSection {
public:
    // Start-up: both copies from the configuration. With identity prompting
    // on the identity is not taken from it and becomes 0, so what was entered
    // before the start is gone.
    void CopyConfiguration(const LinkConfigValues& config);
    // Shut-down: PIN, identity, identity kind and prompt flag of both copies
    // become 0; the gateway addresses stay.
    void Clear();
    // Every tick: a change of the configuration's prompt flag, identity, PIN
    // or a gateway's address or port (not its description) since it was last
    // seen goes into the working values and raises the reconnect request,
    // once however many fields changed. Returns whether anything changed.
    bool MirrorConfiguration(const LinkConfigValues& config);

    LinkConfigValues Values();
    // The prompt is on and no identity has been given (SSI 0 for a TSI
    // identity, user number 0 otherwise).
    bool IsIdentityMissing();

    void EnterPin(std::uint32_t pin);
    void EnterUserNumber(std::uint32_t userNumber);
    void EnterTsi(std::uint32_t ssi, std::uint32_t mnc, std::uint32_t mcc);

    void RaiseReconnectRequest() { m_reconnectRequest = true; }
    bool IsReconnectRequested() const { return m_reconnectRequest; }
    void ClearReconnectRequest() { m_reconnectRequest = false; }
    // Clears the request and tells whether it was set.
    bool TakeReconnectRequest() { return m_reconnectRequest.exchange(false); }

private:
    LinkConfigValues m_working;
    LinkConfigValues m_lastSeen; // the gateways of this copy are not used
    std::atomic<bool> m_reconnectRequest { false };
};

/*
 * Keeps two LinkConfigValues under one lock: the working values the link uses and the
 * configuration values last seen. Each tick's comparison can then tell a real configuration change
 * from a value entered at run time. Enter methods write only the working values;
 * MirrorConfiguration writes both.
 */
#include "core/LinkWorkingCopy.h"

namespace {

void ClearIdentity(LinkConfigValues& values)
{
    values.identityIsTsi = false;
    values.ssi = 0;
    values.mnc = 0;
    values.mcc = 0;
    values.userNumber = 0;
}

// Takes a differing configuration value into both copies.
bool Mirror(std::uint32_t config, std::uint32_t& lastSeen, std::uint32_t& working)
{
    // Comparing with the last seen value, not the working one, keeps an entered value: with last
    // seen PIN 1234 and EnterPin(5678), an unchanged configuration leaves 5678, while a new
    // configured 4321 replaces it in both copies.
    if (config == lastSeen)
        return false;
    lastSeen = config;
    working = config;
    return true;
}

} // namespace

void CLinkWorkingCopy::CopyConfiguration(const LinkConfigValues& config)
{
    CLockGuard guard(*this);
    m_working = config;
    if (config.identityPrompt)
        ClearIdentity(m_working);
    // Last seen then matches the configuration in every field that MirrorConfiguration compares,
    // so the first tick raises no reconnect.
    m_lastSeen = m_working;
}

void CLinkWorkingCopy::Clear()
{
    CLockGuard guard(*this);
    for (LinkConfigValues* values : { &m_working, &m_lastSeen }) {
        ClearIdentity(*values);
        values->identityPrompt = false;
        values->pin = 0;
    }
}

bool CLinkWorkingCopy::MirrorConfiguration(const LinkConfigValues& config)
{
    CLockGuard guard(*this);
    bool changed = false;
    if (config.identityPrompt != m_lastSeen.identityPrompt) {
        m_lastSeen.identityPrompt = m_working.identityPrompt = config.identityPrompt;
        // Both identities are cleared on a change of the flag; when prompting is switched off, the
        // configured identity then differs from the cleared last seen one and is mirrored below,
        // e.g. SSI 100 against 0.
        ClearIdentity(m_lastSeen);
        ClearIdentity(m_working);
        changed = true;
    }
    if (!config.identityPrompt) {
        if (config.identityIsTsi != m_lastSeen.identityIsTsi) {
            m_lastSeen.identityIsTsi = m_working.identityIsTsi = config.identityIsTsi;
            changed = true;
        }
        if (config.identityIsTsi) {
            changed |= Mirror(config.ssi, m_lastSeen.ssi, m_working.ssi);
            changed |= Mirror(config.mnc, m_lastSeen.mnc, m_working.mnc);
            changed |= Mirror(config.mcc, m_lastSeen.mcc, m_working.mcc);
        } else {
            changed |= Mirror(config.userNumber, m_lastSeen.userNumber, m_working.userNumber);
        }
    }
    changed |= Mirror(config.pin, m_lastSeen.pin, m_working.pin);
    for (std::uint32_t i = 0; i < kGatewayCount; ++i) {
        // Gateways are compared against the working values, since the last seen copy's gateways
        // are not used and no Enter method writes them.
        if (config.gateways[i] != m_working.gateways[i]) {
            m_working.gateways[i] = config.gateways[i];
            changed = true;
        }
    }
    if (changed)
        RaiseReconnectRequest();
    return changed;
}

LinkConfigValues CLinkWorkingCopy::Values()
{
    CLockGuard guard(*this);
    return m_working;
}

bool CLinkWorkingCopy::IsIdentityMissing()
{
    CLockGuard guard(*this);
    if (!m_working.identityPrompt)
        return false;
    return m_working.identityIsTsi ? m_working.ssi == 0 : m_working.userNumber == 0;
}

void CLinkWorkingCopy::EnterPin(std::uint32_t pin)
{
    CLockGuard guard(*this);
    m_working.pin = pin;
}

void CLinkWorkingCopy::EnterUserNumber(std::uint32_t userNumber)
{
    CLockGuard guard(*this);
    ClearIdentity(m_working);
    m_working.userNumber = userNumber;
}

void CLinkWorkingCopy::EnterTsi(std::uint32_t ssi, std::uint32_t mnc, std::uint32_t mcc)
{
    CLockGuard guard(*this);
    m_working.identityIsTsi = true;
    m_working.ssi = ssi;
    m_working.mnc = mnc;
    m_working.mcc = mcc;
    m_working.userNumber = 0;
}

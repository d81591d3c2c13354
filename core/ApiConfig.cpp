/*
 * Holds the configuration values behind the object's lock and hands them out field by field or as
 * whole copies. SetValues and SetGateway clean every gateway description on the way in, so stored
 * descriptions hold no control characters. LinkValues builds the narrower copy that the gateway
 * link compares. The file name and last save status and time sit outside ApiConfigValues, so
 * Values and SetValues neither copy nor replace them.
 */
#include "core/ApiConfig.h"

std::uint32_t DrawOmPin(IRandomSource& random)
{
    // Draws again for as long as the source yields 0, so a 0 never comes back.
    std::uint32_t pin = random.NextU32();
    while (pin == 0)
        pin = random.NextU32();
    return pin;
}

CBoundedString<24> CleanGatewayDescription(const CBoundedString<24>& description)
{
    CBoundedString<24> clean;
    for (std::uint16_t i = 0; i < description.Length(); ++i) {
        // The cast to unsigned char keeps bytes of 0x80 and above from reading as negative and so
        // falling under the 0x20 test.
        const auto c = static_cast<unsigned char>(description[i]);
        // Each byte maps to exactly one output character, so the length is kept: "A\tB" becomes "A
        // B".
        clean.AppendChar(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
    }
    return clean;
}

CApiConfig::CApiConfig(IRandomSource& random)
{
    // Only the OM PIN needs a draw; every other field keeps its ApiConfigValues default, such as
    // terminal port 42382 and a PIN of 0.
    m_values.omPin = DrawOmPin(random);
}

ApiConfigValues CApiConfig::Values()
{
    CLockGuard guard(*this);
    return m_values;
}

void CApiConfig::SetValues(const ApiConfigValues& values)
{
    CLockGuard guard(*this);
    m_values = values;
    // Cleaning runs on the stored copy while the lock is still held, so no reader of Values sees a
    // description with control characters.
    for (GatewayEntry& entry : m_values.gateways)
        entry.description = CleanGatewayDescription(entry.description);
}

LinkConfigValues CApiConfig::LinkValues()
{
    CLockGuard guard(*this);
    LinkConfigValues link;
    link.identityPrompt = m_values.identityPrompt;
    link.identityIsTsi = m_values.identityIsTsi;
    link.ssi = m_values.ssi;
    link.mnc = m_values.mnc;
    link.mcc = m_values.mcc;
    link.userNumber = m_values.userNumber;
    link.pin = m_values.pin;
    // Only address and port go across per gateway, so a changed description alone leaves the
    // LinkConfigValues result equal to the previous one.
    for (std::uint32_t i = 0; i < kGatewayCount; ++i)
        link.gateways[i] = { m_values.gateways[i].ipv4, m_values.gateways[i].port };
    return link;
}

#define KORVALDEN_CONFIG_WORD(Type, Getter, Setter, field)                                                             \
    Type CApiConfig::Getter()                                                                                          \
    {                                                                                                                  \
        CLockGuard guard(*this);                                                                                       \
        return m_values.field;                                                                                         \
    }                                                                                                                  \
    void CApiConfig::Setter(Type value)                                                                                \
    {                                                                                                                  \
        CLockGuard guard(*this);                                                                                       \
        m_values.field = value;                                                                                        \
    }

KORVALDEN_CONFIG_WORD(bool, GetIdentityPrompt, SetIdentityPrompt, identityPrompt)
KORVALDEN_CONFIG_WORD(std::uint32_t, GetPin, SetPin, pin)
KORVALDEN_CONFIG_WORD(std::uint32_t, GetOmPort, SetOmPort, omPort)
KORVALDEN_CONFIG_WORD(std::uint32_t, GetOmPin, SetOmPin, omPin)
#undef KORVALDEN_CONFIG_WORD

bool CApiConfig::IdentityIsTsi()
{
    CLockGuard guard(*this);
    return m_values.identityIsTsi;
}

std::uint32_t CApiConfig::GetUserNumber()
{
    CLockGuard guard(*this);
    return m_values.userNumber;
}

std::uint32_t CApiConfig::GetSsi()
{
    CLockGuard guard(*this);
    return m_values.ssi;
}

std::uint32_t CApiConfig::GetMnc()
{
    CLockGuard guard(*this);
    return m_values.mnc;
}

std::uint32_t CApiConfig::GetMcc()
{
    CLockGuard guard(*this);
    return m_values.mcc;
}

void CApiConfig::SetIdentityTsi(std::uint32_t ssi, std::uint32_t mnc, std::uint32_t mcc)
{
    CLockGuard guard(*this);
    m_values.identityIsTsi = true;
    m_values.ssi = ssi;
    m_values.mnc = mnc;
    m_values.mcc = mcc;
    // Zeroing the user number keeps only one identity form set, so a reader never gets a TSI and a
    // user number together.
    m_values.userNumber = 0;
}

void CApiConfig::SetIdentityUserNumber(std::uint32_t userNumber)
{
    CLockGuard guard(*this);
    m_values.identityIsTsi = false;
    m_values.userNumber = userNumber;
    m_values.ssi = 0;
    m_values.mnc = 0;
    m_values.mcc = 0;
}

GatewayEntry CApiConfig::GetGateway(std::uint32_t index)
{
    CLockGuard guard(*this);
    // An index of 10 or more gives a fresh GatewayEntry: address 0, meaning no gateway, and port
    // 42380.
    return index < kGatewayCount ? m_values.gateways[index] : GatewayEntry {};
}

void CApiConfig::SetGateway(std::uint32_t index, const GatewayEntry& entry)
{
    // The range is checked before the lock is taken, so an out-of-range call neither locks nor
    // writes.
    if (index >= kGatewayCount)
        return;
    CLockGuard guard(*this);
    // The entry is rebuilt field by field so the description is stored only in cleaned form.
    m_values.gateways[index] = { entry.ipv4, entry.port, CleanGatewayDescription(entry.description) };
}

CBoundedString<128> CApiConfig::GetFileName()
{
    CLockGuard guard(*this);
    return m_fileName;
}

void CApiConfig::SetFileName(const CBoundedString<128>& name)
{
    CLockGuard guard(*this);
    m_fileName = name;
}

std::uint8_t CApiConfig::GetLastSaveStatus()
{
    CLockGuard guard(*this);
    return m_lastSaveStatus;
}

CBoundedString<32> CApiConfig::GetLastSaveTime()
{
    CLockGuard guard(*this);
    return m_lastSaveTime;
}

void CApiConfig::SetLastSave(std::uint8_t status, const CBoundedString<32>& time)
{
    CLockGuard guard(*this);
    m_lastSaveStatus = status;
    m_lastSaveTime = time;
}

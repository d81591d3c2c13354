/*
 * Keeps what the library has learned about itself and its network in one ApiStateValues record
 * behind the object's lock; each generated accessor copies one field, and Snapshot copies the
 * whole record in one hold. SetOwnIdentityUnknown, ForgetGatewayData and Reset differ in what they
 * clear. Whenever an identity is not known it holds MakeUnknownIdentity's placeholder, not a
 * zeroed address. The started flag lives outside the record, so none of these operations changes
 * it.
 */
#include "core/ApiState.h"

#include "core/Address.h"

CApiState::CApiState()
{
    // An identity is unknown until the gateway gives one, also before the
    // first start-up.
    m_values.ownTsi = MakeUnknownIdentity();
    m_values.longUserNumber = MakeUnknownIdentity();
    m_values.shortUserNumber = MakeUnknownIdentity();
}

// Defines a locked getter and setter for a struct or string field; the setter takes a const
// reference, unlike the word macro below, which passes small values by value.
#define KORVALDEN_STATE_FIELD(Type, Getter, Setter, field)                                                             \
    Type CApiState::Getter()                                                                                           \
    {                                                                                                                  \
        CLockGuard guard(*this);                                                                                       \
        return m_values.field;                                                                                         \
    }                                                                                                                  \
    void CApiState::Setter(const Type& value)                                                                          \
    {                                                                                                                  \
        CLockGuard guard(*this);                                                                                       \
        m_values.field = value;                                                                                        \
    }

KORVALDEN_STATE_FIELD(TetraAddress, GetOwnTsi, SetOwnTsi, ownTsi)
KORVALDEN_STATE_FIELD(TetraAddress, GetLongUserNumber, SetLongUserNumber, longUserNumber)
KORVALDEN_STATE_FIELD(TetraAddress, GetShortUserNumber, SetShortUserNumber, shortUserNumber)
KORVALDEN_STATE_FIELD(CBoundedString<32>, GetNodeDescription, SetNodeDescription, nodeDescription)
KORVALDEN_STATE_FIELD(CBoundedString<24>, GetUserDescription, SetUserDescription, userDescription)
#undef KORVALDEN_STATE_FIELD

#define KORVALDEN_STATE_WORD(Type, Getter, Setter, field)                                                              \
    Type CApiState::Getter()                                                                                           \
    {                                                                                                                  \
        CLockGuard guard(*this);                                                                                       \
        return m_values.field;                                                                                         \
    }                                                                                                                  \
    void CApiState::Setter(Type value)                                                                                 \
    {                                                                                                                  \
        CLockGuard guard(*this);                                                                                       \
        m_values.field = value;                                                                                        \
    }

KORVALDEN_STATE_WORD(std::uint16_t, GetNodeNumber, SetNodeNumber, nodeNumber)
KORVALDEN_STATE_WORD(std::uint8_t, GetBscIndex, SetBscIndex, bscIndex)
KORVALDEN_STATE_WORD(std::uint8_t, GetGrantedAudioChannels, SetGrantedAudioChannels, grantedAudioChannels)
KORVALDEN_STATE_WORD(std::uint32_t, GetShortNumberPrefix, SetShortNumberPrefix, shortNumberPrefix)
KORVALDEN_STATE_WORD(bool, IsRegisterDownloaded, SetRegisterDownloaded, registerDownloaded)
KORVALDEN_STATE_WORD(std::uint32_t, GetNetworkPrefixBits, SetNetworkPrefixBits, networkPrefixBits)
KORVALDEN_STATE_WORD(std::uint32_t, GetNetworkBaseAddress, SetNetworkBaseAddress, networkBaseAddress)
#undef KORVALDEN_STATE_WORD

ApiStateValues CApiState::Snapshot()
{
    // One lock hold for the whole copy, so fields that a writer changes together under the lock
    // arrive together here.
    CLockGuard guard(*this);
    return m_values;
}

void CApiState::SetOwnIdentityUnknown()
{
    CLockGuard guard(*this);
    // The long and short user numbers are left as they are.
    m_values.ownTsi = MakeUnknownIdentity();
}

void CApiState::Reset()
{
    CLockGuard guard(*this);
    // The node description is saved before the record is replaced, since the assignment below
    // would set it back to its default.
    const CBoundedString<32> nodeDescription = m_values.nodeDescription;
    // Reassigning a default record clears the node number, BSC index, granted audio channels,
    // prefixes, register flag and user description in one step.
    m_values = ApiStateValues {};
    // The default record's addresses are zero-initialised, so the placeholders must be set again
    // afterwards.
    m_values.ownTsi = MakeUnknownIdentity();
    m_values.longUserNumber = MakeUnknownIdentity();
    m_values.shortUserNumber = MakeUnknownIdentity();
    m_values.nodeDescription = nodeDescription;
}

void CApiState::ForgetGatewayData()
{
    CLockGuard guard(*this);
    // Unlike Reset, this leaves the granted audio channels, the register flag and the user
    // description unchanged, and sets the node description back to its default.
    m_values.nodeDescription = kNodeDescriptionDefault;
    m_values.nodeNumber = 0;
    m_values.bscIndex = 0;
    m_values.shortNumberPrefix = 0;
    m_values.ownTsi = MakeUnknownIdentity();
    m_values.longUserNumber = MakeUnknownIdentity();
    m_values.shortUserNumber = MakeUnknownIdentity();
    m_values.networkPrefixBits = 0;
    m_values.networkBaseAddress = 0;
}

// The register records of the public header, with the key ranges the store
// checks before any key becomes an index, and the one way to read their texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/Address.h"
#include "korvalden/KorvaldenApi.h"
#include "textlib/BoundedString.h"

enum class SsiKind : std::uint8_t {
    Mobile = SSI_KIND_MOBILE,
    Group = SSI_KIND_GROUP,
    Application = SSI_KIND_APPLICATION,
    DialIn = SSI_KIND_DIAL_IN,
    Emergency = SSI_KIND_EMERGENCY,
};

enum class RegistrationState : std::uint8_t {
    NoInformation = 0,
    UpdateTimeout = 1,
    Deregistered = 2,
    Registered = 3,
    TemporarilyDisabled = 4,
};

enum class RegisterRecordType : std::uint8_t {
    Organization = SUBSCRIBER_RECORD_ORGANIZATION,
    Profile = SUBSCRIBER_RECORD_PROFILE,
    Ssi = SUBSCRIBER_RECORD_SSI,
    Registration = SUBSCRIBER_RECORD_REGISTRATION,
};

enum class RegisterAction : std::uint8_t {
    Put = SUBSCRIBER_ACTION_PUT,
    Delete = SUBSCRIBER_ACTION_DELETE,
};

constexpr std::uint32_t kRecordSize = 256;
constexpr std::uint32_t kOrganizationCount = 1000;
constexpr std::uint32_t kProfileCount = 2000;
constexpr std::uint32_t kSubscriberSlots = 10000;
constexpr std::uint32_t kSsiIndexSize = 1u << 24;
constexpr std::uint32_t kUserNumberIndexSize = 10000000;
constexpr std::uint32_t kIpHostIndexSize = 1u << 20;
// The SSI index has one slot per SSI value (kMaxSsi of the addresses).
static_assert(kSsiIndexSize == kMaxSsi + 1);
constexpr std::uint32_t kMaxUserNumber = kUserNumberIndexSize - 1;
constexpr std::uint32_t kMaxIpHost = kIpHostIndexSize - 1;

static_assert(std::is_trivially_copyable_v<OrganizationRecord> && sizeof(OrganizationRecord) == kRecordSize);
static_assert(std::is_trivially_copyable_v<ProfileRecord> && sizeof(ProfileRecord) == kRecordSize);
static_assert(std::is_trivially_copyable_v<SsiRecord> && sizeof(SsiRecord) == kRecordSize);
static_assert(std::is_trivially_copyable_v<RegistrationRecord> && sizeof(RegistrationRecord) == kRecordSize);

// Every key taken from a record or a message passes one of these before it
// indexes a table: the gateway may send any 32-bit value.
constexpr bool IsSsiInRange(std::uint32_t ssi)
{
    return ssi >= 1 && ssi <= kMaxSsi;
}
constexpr bool IsUserNumberInRange(std::uint32_t number)
{
    return number >= 1 && number <= kMaxUserNumber;
}
constexpr bool IsIpHostInRange(std::uint32_t host)
{
    return host >= 1 && host <= kMaxIpHost;
}

constexpr bool IsValidSsiKind(std::uint8_t kind)
{
    switch (kind) {
    case SSI_KIND_MOBILE:
    case SSI_KIND_GROUP:
    case SSI_KIND_APPLICATION:
    case SSI_KIND_DIAL_IN:
    case SSI_KIND_EMERGENCY:
        return true;
    default:
        return false;
    }
}

// The host part of an IPv4 address under the network prefix. The prefix
// bits come from the gateway and may be 32 or more: the shift is taken
// modulo 32, as every user of the mask must.
constexpr std::uint32_t RegisterHostMask(std::uint32_t prefixBits)
{
    return 0xFFFFFFFFu >> (prefixBits % 32);
}

// A range whose highest value is 0 is absent, whatever its lowest value.
constexpr bool IsInRegisterRange(std::uint32_t value, std::uint32_t lowest, std::uint32_t highest)
{
    return highest != 0 && lowest <= value && value <= highest;
}

// The text of a record's bounded-string field. The length word is the
// gateway's and may claim more than the field holds: at most the field's own
// N characters are read.
template <typename Field> auto RecordText(const Field& field)
{
    constexpr std::uint16_t kSize = sizeof(field.text);
    CBoundedString<kSize> text;
    const std::uint16_t length = field.length < kSize ? field.length : kSize;
    text.Append(field.text, length);
    return text;
}

// Records travel as raw 256-byte blocks; these copy them without casts.
template <typename Record> Record RecordFromBytes(const void* bytes)
{
    Record record;
    std::memcpy(&record, bytes, sizeof(Record));
    return record;
}

template <typename Record> bool SameRecord(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

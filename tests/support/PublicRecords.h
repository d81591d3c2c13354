// Builders of the public header's address and configuration records, as an
// application fills them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "korvalden/KorvaldenApi.h"

namespace publicrecords {

inline TetraAddress Tsi(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    TetraAddress address {};
    address.kind = TETRA_ADDRESS_TSI;
    address.u.tsi.ssi = ssi;
    address.u.tsi.mnc = mnc;
    address.u.tsi.mcc = mcc;
    return address;
}

inline TetraAddress Digits(const char* characters, std::uint8_t kind = TETRA_ADDRESS_DIALLED)
{
    TetraAddress address {};
    address.kind = kind;
    address.u.dialled.count = static_cast<std::uint8_t>(std::strlen(characters));
    std::memcpy(address.u.dialled.digits, characters, address.u.dialled.count);
    return address;
}

inline ConfigUserParameters User(const TetraAddress& identity, std::uint32_t prompt, std::uint32_t pin)
{
    ConfigUserParameters record {};
    record.identity = identity;
    record.identityPrompt = prompt;
    record.pin = pin;
    return record;
}

// The length is the description's; its text is cut at the record's room,
// so that a length or capacity beyond it can be handed over.
inline ConfigGatewayParameters Gateway(
    std::uint32_t ipv4, std::uint16_t port, const char* description, std::uint16_t capacity = 24)
{
    ConfigGatewayParameters record {};
    record.ipv4 = ipv4;
    record.port = port;
    record.description.capacity = capacity;
    record.description.length = static_cast<std::uint16_t>(std::strlen(description));
    std::memcpy(record.description.text, description,
        std::min<std::size_t>(record.description.length, sizeof(record.description.text)));
    return record;
}

} // namespace publicrecords

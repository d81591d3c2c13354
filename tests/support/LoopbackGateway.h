// Points the library, through its exports, at a gateway simulator on
// 127.0.0.1: gateway 0 and the TSI and PIN it registers with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "korvalden/KorvaldenApi.h"

// The setters default to this process's library; a test of another loaded
// copy passes that copy's.
inline void ConfigureLoopbackGateway(std::uint16_t port, std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc,
    std::uint32_t pin, decltype(&ConfigSetGatewayParameters) setGateway = &ConfigSetGatewayParameters,
    decltype(&ConfigSetUserParameters) setUser = &ConfigSetUserParameters)
{
    ConfigGatewayParameters gateway {};
    gateway.ipv4 = 0x7F000001;
    gateway.port = port;
    gateway.description.capacity = 24;
    ASSERT_EQ(setGateway(0, gateway), 0);
    ConfigUserParameters user {};
    user.identity.kind = TETRA_ADDRESS_TSI;
    user.identity.u.tsi.ssi = ssi;
    user.identity.u.tsi.mnc = mnc;
    user.identity.u.tsi.mcc = mcc;
    user.pin = pin;
    ASSERT_EQ(setUser(user), 0);
}

/*
 * Declares the PIN getter and setter and the fixed terminal port.
 */
#pragma once
#include <cstdint>
std::uint32_t OmConfiguredPin();
std::uint32_t OmConfiguredPort();
void InterimSetOmPin(std::uint32_t pin);

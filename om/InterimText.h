/*
 * Declares the time, padding and yes/no text helpers.
 */
#pragma once
#include <cstdint>
#include "textlib/BoundedString.h"
CBoundedString<32> FormatLocalNow();
CBoundedString<128> PadRight(CBoundedString<128> text, std::uint32_t width);
CBoundedString<16> FormatYesNo(std::uint8_t flag);

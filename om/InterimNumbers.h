/*
 * Declares the decimal parse and the right-aligned format the terminal uses.
 */
#pragma once
#include <cstdint>
#include "textlib/BoundedString.h"
bool ParseUInt32(CBoundedString<16> text, std::uint32_t* out);
CBoundedString<16> FormatUIntRightAligned(std::uint32_t value, std::uint16_t width);

// Texts of the register pages: registration states, service permission
// bits and the wildcard numbers of the short number format.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

const char* RegistrationStateText(std::uint32_t state);
const char* MobileServicePermissionText(std::uint32_t bit);
const char* ApplicationServicePermissionText(std::uint32_t bit);
const char* DialInServicePermissionText(std::uint32_t bit);
CBoundedString<16> FormatWildcardNumber(std::uint32_t value);
// The digit text follows the library's decimal parser: digits only, an empty
// text is 0.
bool ParseWildcardNumber(std::uint32_t wildcards, const CBoundedString<16>& digits, std::uint32_t& value);

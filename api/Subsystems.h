// The calls by which start-up, shut-down and the three tasks reach the other
// subsystems. Each is defined by the subsystem that owns it; until a
// subsystem is built its calls are empty and say so where they are defined.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

// Terminal.
// A command line for the gateway with its SSI PIN codes and security key
// fields replaced by the PIN mask, as the last-command page may show it.
CBoundedString<128> OmMaskCommandSecrets(const CBoundedString<128>& line);

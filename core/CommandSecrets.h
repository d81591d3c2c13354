// The secrets a command line for the gateway may carry: SSI PIN codes and
// security key fields. The command queue keeps its last line masked and the
// terminal shows lines masked, so neither holds a secret after the send.
#pragma once

#include "textlib/BoundedString.h"

// One text for every PIN and key: it shows neither the digits nor their number.
constexpr const char* kSecretMask = "********";

// The line with the value after "/PINCODE/" (unless barred or none) and the
// key fields after "/SECSET/" replaced by the mask; keywords in any case.
CBoundedString<128> MaskCommandSecrets(const CBoundedString<128>& line);

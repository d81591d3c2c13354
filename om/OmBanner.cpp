#include "om/OmTerminal.h"
CBoundedString<1024> OmBuildBanner() { return CBoundedString<1024>("BANNER\r"); }

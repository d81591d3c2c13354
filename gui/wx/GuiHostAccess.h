// The core's calls as the windows see them, and the GUI access level.
#pragma once

#include <cstdint>

#include "gui/host/GuiHostApi.h"

// What the running GUI's application object holds, on the GUI thread while
// it runs: the core's table, and the access level (1: the windows and
// dialogs may change data; set before the windows are created, read by them
// afterwards).
const GuiHostApi& Host();
void SetGuiAccessLevel(std::uint32_t level);
std::uint32_t GetGuiAccessLevel();

// The core's calls as the windows see them, and the GUI access level.
#pragma once

#include <cstdint>

#include "gui/host/GuiHostApi.h"

// The table of the running GUI; valid on the GUI thread while it runs.
const GuiHostApi& Host();

// 1: the windows and dialogs may change data. Set by the GUI thread before
// it creates the windows, read by them afterwards.
void SetGuiAccessLevel(std::uint32_t level);
std::uint32_t GetGuiAccessLevel();

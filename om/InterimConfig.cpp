/*
 * Keeps the terminal's PIN, which can be changed at run time, and a fixed port.
 */
#include "om/InterimConfig.h"
namespace { std::uint32_t g_pin = 1234; }
std::uint32_t OmConfiguredPin() { return g_pin; }
std::uint32_t OmConfiguredPort() { return 42382; }
void InterimSetOmPin(std::uint32_t pin) { g_pin = pin; }

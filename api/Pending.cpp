// Steps of the API core whose subsystems are not built yet. Each does no work.
#include "api/Subsystems.h"

std::int32_t VoiceSocketBind(std::uint32_t, std::uint16_t) { return 0; }
void VoiceSocketGetLocalAddress(std::uint32_t& address, std::uint16_t& port)
{
    address = 0;
    port = 0;
}
void VoiceSocketSetPeer(std::uint32_t, std::uint16_t) {}

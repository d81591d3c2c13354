/*
 * Supplies the call records' environment through an atomic pointer. By default it points at an
 * adapter over the API state's granted channel count and the CallAudio hooks. Passing nullptr to
 * SetCallEnvironment reinstalls the default, so CallEnvironment never dereferences null. The
 * release and acquire ordering publishes a replacement across threads.
 */
#include "api/calls/CallEnvironment.h"

#include <atomic>

#include "api/ApiState.h"
#include "api/calls/CallAudio.h"

namespace {

// The library's own environment: the API state and the audio channels.
class CLibraryCallEnvironment final : public ICallEnvironment {
public:
    std::uint16_t GrantedChannelCount() override { return TheApiState().GetGrantedAudioChannels(); }
    void CloseAudioChannel(std::uint16_t channel) override { CallAudioCloseChannel(channel); }
    void UpdateAudio(const CCallRecord& record) override { CallAudioUpdate(record); }
    void SetAudioMuted(std::uint16_t channel, bool muted) override { CallAudioSetMuted(channel, muted); }
};

CLibraryCallEnvironment g_libraryEnvironment;
std::atomic<ICallEnvironment*> g_environment { &g_libraryEnvironment };

} // namespace

ICallEnvironment& CallEnvironment()
{
    return *g_environment.load(std::memory_order_acquire);
}

void SetCallEnvironment(ICallEnvironment* environment)
{
    g_environment.store(environment ? environment : &g_libraryEnvironment, std::memory_order_release);
}

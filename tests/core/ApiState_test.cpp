/*
 * Tests CApiState, a lock-guarded store of node, identity, description and network data.
 * FillFromGateway sets every field under one CLockGuard. The tests compare what ForgetGatewayData
 * and Reset each clear and keep. They also check that Snapshot never returns an update that was
 * only half written.
 */
#include "core/ApiState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/Address.h"

namespace {

// Compares raw bytes against MakeUnknownIdentity, so an address that merely holds SSI 0 does not
// count as the placeholder.
bool IsPlaceholder(const TetraAddress& address)
{
    const TetraAddress unknown = MakeUnknownIdentity();
    return std::memcmp(&address, &unknown, sizeof(address)) == 0;
}

void FillFromGateway(CApiState& state)
{
    // The guard is held across all setters, so a concurrent Snapshot sees either none of them or
    // all of them.
    CLockGuard guard(state);
    state.SetNodeNumber(12);
    state.SetBscIndex(3);
    state.SetGrantedAudioChannels(8);
    state.SetOwnTsi(MakeTsiAddress(1234, 1, 262));
    state.SetLongUserNumber(MakeDialledAddress("4711234"));
    state.SetShortUserNumber(MakeDialledAddress("234"));
    state.SetShortNumberPrefix(4711);
    state.SetRegisterDownloaded(true);
    state.SetNetworkPrefixBits(16);
    state.SetNetworkBaseAddress(0x0A000000);
    state.SetNodeDescription("Node Nord");
    state.SetUserDescription("Dispatcher");
}

TEST(ApiState, DefaultsKnowNoIdentity)
{
    CApiState state;
    const ApiStateValues values = state.Snapshot();
    EXPECT_TRUE(IsPlaceholder(values.ownTsi));
    EXPECT_TRUE(IsPlaceholder(values.longUserNumber));
    EXPECT_TRUE(IsPlaceholder(values.shortUserNumber));
    EXPECT_EQ(values.nodeDescription, "Description not available yet");
    EXPECT_EQ(values.userDescription, "Description n/a yet");
    EXPECT_EQ(values.nodeNumber, 0);
    EXPECT_FALSE(values.registerDownloaded);
    EXPECT_FALSE(state.IsStarted());
}

TEST(ApiState, ShutdownAndLinkLossForgetWhatTheGatewayGave)
{
    CApiState state;
    FillFromGateway(state);
    // Link loss clears identity, node and network data. It keeps the user description and the
    // granted audio channel count.
    state.ForgetGatewayData();
    ApiStateValues values = state.Snapshot();
    EXPECT_TRUE(IsPlaceholder(values.ownTsi)) << "not a TSI with SSI 0";
    EXPECT_TRUE(IsPlaceholder(values.longUserNumber));
    EXPECT_TRUE(IsPlaceholder(values.shortUserNumber));
    EXPECT_EQ(values.nodeDescription, "Description not available yet");
    EXPECT_EQ(values.nodeNumber, 0);
    EXPECT_EQ(values.bscIndex, 0);
    EXPECT_EQ(values.shortNumberPrefix, 0u);
    EXPECT_EQ(values.networkPrefixBits, 0u);
    EXPECT_EQ(values.networkBaseAddress, 0u);
    EXPECT_EQ(values.userDescription, "Dispatcher") << "the link loss keeps the user description";
    EXPECT_EQ(values.grantedAudioChannels, 8);

    FillFromGateway(state);
    // Reset splits the descriptions the other way: the node description stays and the user
    // description returns to its default. The channel count and the register flag are cleared.
    state.Reset();
    values = state.Snapshot();
    EXPECT_TRUE(IsPlaceholder(values.ownTsi));
    EXPECT_TRUE(IsPlaceholder(values.longUserNumber));
    EXPECT_EQ(values.nodeDescription, "Node Nord") << "shut-down keeps the node description";
    EXPECT_EQ(values.userDescription, "Description n/a yet");
    EXPECT_EQ(values.grantedAudioChannels, 0);
    EXPECT_FALSE(values.registerDownloaded);
    EXPECT_EQ(values.nodeNumber, 0);
    EXPECT_EQ(values.networkBaseAddress, 0u);
}

// A writer that holds the lock around its update is never seen half-way.
TEST(ApiState, SnapshotSeesWholeUpdates)
{
    CApiState state;
    std::atomic<bool> stop { false };
    // Number and description are written as a pair under the lock. A description that differs from
    // the number's decimal text would mean a torn read.
    std::thread writer([&] {
        for (std::uint16_t i = 0; !stop; ++i) {
            CLockGuard guard(state);
            state.SetNodeNumber(i);
            state.SetNodeDescription(std::to_string(i).c_str());
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const ApiStateValues values = state.Snapshot();
        // Both fields still at their defaults means the writer has not completed an update yet.
        if (values.nodeNumber == 0 && values.nodeDescription == "Description not available yet")
            continue;
        ASSERT_EQ(std::string(values.nodeDescription.View()), std::to_string(values.nodeNumber));
    }
    stop = true;
    writer.join();
}

} // namespace

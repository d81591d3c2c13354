/*
 * Tests how the status export's result and node number become a ConnectionState, and when
 * CConnectionStateTeller reports a state. A result of 1 means connected, and a node of 0 then
 * gives ConnectedNoNode. Any other result means not connected, whatever the node. Changed returns
 * true only when a state differs from the last one it reported, and the very first state always
 * counts as a change.
 */
#include "gui/logic/ConnectionState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ConnectionState, FromTheStatusExport)
{
    struct Case {
        std::int32_t result;
        std::uint32_t node;
        ConnectionState state;
    };
    // A result of 2 with a real node still maps to NotConnected, so the check is an equality with
    // 1 and not "positive".
    const Case cases[] = {
        { 0, 0, ConnectionState::NotConnected },
        { 0, 42, ConnectionState::NotConnected },
        { -1, 42, ConnectionState::NotConnected },
        { 2, 42, ConnectionState::NotConnected }, // only 1 is connected
        { 1, 0, ConnectionState::ConnectedNoNode },
        { 1, 1, ConnectionState::Connected },
        { 1, 0xFFFF, ConnectionState::Connected },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionStateFrom(c.result, c.node), c.state) << c.result << " node " << c.node;
}

// Six ticks produce four reports. The repeated NotConnected and Connected ticks are swallowed,
// while the first NotConnected is told even though nothing came before it.
TEST(ConnectionState, ToldOncePerChangeAndAlwaysAtTheFirstTick)
{
    CConnectionStateTeller teller;
    const ConnectionState ticks[]
        = { ConnectionState::NotConnected, ConnectionState::NotConnected, ConnectionState::ConnectedNoNode,
              ConnectionState::Connected, ConnectionState::Connected, ConnectionState::NotConnected };
    std::vector<ConnectionState> told;
    for (ConnectionState state : ticks)
        if (teller.Changed(state))
            told.push_back(state);
    EXPECT_EQ(told,
        (std::vector<ConnectionState> { ConnectionState::NotConnected, ConnectionState::ConnectedNoNode,
            ConnectionState::Connected, ConnectionState::NotConnected }));
    // Told gives back the last state that Changed reported, here the final NotConnected.
    EXPECT_EQ(teller.Told(), ConnectionState::NotConnected);
}

} // namespace

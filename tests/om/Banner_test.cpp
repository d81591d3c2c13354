// The banner of every welcome and of "00", with and without a gateway.
#include <gtest/gtest.h>

#include <cstring>

#include "api/ApiState.h"
#include "api/GatewayStatus.h"
#include "api/Library.h"
#include "api/LinkEdge.h"
#include "tests/om/TestSupport.h"
#include "tests/support/FakeLinkStatus.h"

namespace {

// The tests change the global library, so both setup and teardown reset the configuration. Setup
// points the sender at a fake link status, so each test picks the current gateway by setting
// link.current.
class BannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetConfiguration();
        g_library.sender.SetTarget(&link);
    }
    // Teardown detaches the fake before it goes out of scope. It also sets every gateway's status
    // back to None and resets the API state, so nothing carries over to the next test.
    void TearDown() override
    {
        g_library.sender.SetTarget(nullptr);
        g_library.gatewayStatus.SetAll(GatewayStatus::None);
        TheApiState().Reset();
        ResetConfiguration();
    }

    CFakeLinkStatus link;
};

TEST_F(BannerTest, NotConnected)
{
    // Both cases expect the not-connected page. The first has a Connected status but no current
    // gateway. The second has current gateway 2, but its status is still in progress.
    struct Case {
        const char* golden;
        std::uint32_t current;
        std::uint32_t status;
    };
    // Connected means: the current gateway's own status word says so.
    const Case cases[] = {
        { "banner-not-connected.txt", kNoCurrentGateway, GatewayStatus::Connected },
        { "banner-not-connected.txt", 2, GatewayStatus::ConnectInProgress },
    };
    TheApiConfig().SetIdentityUserNumber(4711);
    for (const Case& c : cases) {
        link.current = c.current;
        // SetAll gives every gateway the same status, so whichever index is current sees it.
        g_library.gatewayStatus.SetAll(c.status);
        ExpectGolden(c.golden, Str(OmBuildBanner(g_library.omContext)));
    }
}

TEST_F(BannerTest, ConnectedShowsNodeAndOwnIdentity)
{
    TheApiConfig().SetIdentityTsi(1234, 1, 262);
    link.current = 3;
    // Only gateway 3 is marked connected, and it matches link.current.
    g_library.gatewayStatus.Set(3, GatewayStatus::Connected);
    CApiState& state = TheApiState();
    state.SetNodeNumber(7);
    state.SetBscIndex(1);
    state.SetNodeDescription("Node Seven");
    state.SetUserDescription("Dispatcher");
    TetraAddress tsi {};
    tsi.kind = TETRA_ADDRESS_TSI;
    tsi.u.tsi.ssi = 1234;
    tsi.u.tsi.mnc = 1;
    tsi.u.tsi.mcc = 262;
    state.SetOwnTsi(tsi);
    TetraAddress number {};
    number.kind = TETRA_ADDRESS_DIALLED;
    number.u.dialled.count = 6;
    // Six digits are copied without a terminator. count says where the number ends.
    std::memcpy(number.u.dialled.digits, "004711", 6);
    state.SetLongUserNumber(number);
    ExpectGolden("banner-connected.txt", Str(OmBuildBanner(g_library.omContext)));

    // With prompting on, the ID line reads "User Prompted", even though the TSI is still set.
    TheApiConfig().SetIdentityPrompt(true);
    EXPECT_NE(Str(OmBuildBanner(g_library.omContext)).find("\rID..........:  User Prompted\r"), std::string::npos);
}

} // namespace

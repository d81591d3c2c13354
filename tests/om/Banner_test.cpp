// The banner of every welcome and of "00", with and without a gateway.
#include <gtest/gtest.h>

#include <cstring>

#include "om/OmTerminal.h"
#include "tests/om/OmObjects.h"
#include "tests/om/TestSupport.h"

namespace {

class BannerTest : public ::testing::Test {
protected:
    COmObjects objects;
    CFakeLinkStatus& link = objects.sender;
};

TEST_F(BannerTest, NotConnected)
{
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
    objects.config.SetIdentityUserNumber(4711);
    for (const Case& c : cases) {
        link.current = c.current;
        objects.gatewayStatus.SetAll(c.status);
        ExpectGolden(c.golden, Str(OmBuildBanner(objects.context)));
    }
}

TEST_F(BannerTest, ConnectedShowsNodeAndOwnIdentity)
{
    objects.config.SetIdentityTsi(1234, 1, 262);
    link.current = 3;
    objects.gatewayStatus.Set(3, GatewayStatus::Connected);
    CApiState& state = objects.state;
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
    std::memcpy(number.u.dialled.digits, "004711", 6);
    state.SetLongUserNumber(number);
    ExpectGolden("banner-connected.txt", Str(OmBuildBanner(objects.context)));

    objects.config.SetIdentityPrompt(true);
    EXPECT_NE(Str(OmBuildBanner(objects.context)).find("\rID..........:  User Prompted\r"), std::string::npos);
}

} // namespace

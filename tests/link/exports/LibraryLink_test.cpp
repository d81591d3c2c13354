// The library, started the way an application starts it, connects to the
// simulated gateway with its own task threads, registers and deregisters.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/support/LoopbackGateway.h"
#include "tests/support/WorkingFolder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/gwsim/GatewaySimulator.h"

namespace {

// Upper limit for every WaitFor below. The library runs its own task threads here, so the tests
// poll the simulator until a condition holds instead of stepping the link.
constexpr std::uint32_t kWaitMs = 20000;

class LibraryLink : public ::testing::Test {
protected:
    // The working folder is entered before the simulator starts. The port is read back from the
    // running simulator through With, which hands back the lambda's result, so the library is
    // configured with whatever port the simulator got.
    void SetUp() override
    {
        ASSERT_TRUE(workingFolder.Enter("korvalden-link"));
        ASSERT_EQ(sim.Start(), 0);
        port = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
    }
    // Teardown runs in reverse order: the library is shut down first, then the simulator is
    // stopped, then the folder is left. The first test has already shut the library down itself
    // and still passes through here.
    void TearDown() override
    {
        KorvaldenApiShutdown();
        sim.Stop();
        EXPECT_TRUE(workingFolder.Leave());
    }

    // The deregistration check further down reads 262, 7 and 3003 back from the gateway's frame,
    // so those three arguments are what the gateway must see.
    void Configure(std::uint32_t pin) { ConfigureLoopbackGateway(port, 3003, 7, 262, pin); }

    // Reads the status word of gateway index 0. A non-zero return from the call is flagged but
    // does not end the test.
    std::uint32_t Status()
    {
        KorvaldenApiGatewayInformation info {};
        EXPECT_EQ(KorvaldenApiGetGatewayInformation(0, &info), 0);
        return info.status;
    }

    gwsim::CSimulatorThread sim;
    std::uint16_t port = 0;
    CWorkingFolder workingFolder;
};

TEST_F(LibraryLink, RegistersReportsNodeInformationAndDeregistersAtShutDown)
{
    Configure(815);
    // The With lambdas here only set up the script and return 0, because With needs a value to
    // hand back.
    sim.With([](gwsim::CGatewaySimulator& s) {
        s.GetScript().pin = 815;
        s.GetScript().node.nodeNumber = 42;
        s.GetScript().node.bscIndex = 1;
        s.GetScript().node.nodeDescription = "Harbour";
        s.GetScript().node.longUserNumber = 5550123;
        return 0;
    });
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) == 1; }, kWaitMs));
    EXPECT_EQ(Status(), 1u);

    KorvaldenApiConnectionRecord connection {};
    EXPECT_EQ(KorvaldenApiGetConnectionStatus2(&connection), 1);
    EXPECT_EQ(connection.nodeNumber, 42);
    // The script's bscIndex 1 comes back as bscNumber 2, one higher.
    EXPECT_EQ(connection.bscNumber, 2);
    EXPECT_EQ(std::string(connection.nodeDescription.text, connection.nodeDescription.length), "Harbour");
    KorvaldenApiUserInformation user {};
    ASSERT_EQ(KorvaldenApiGetUserInformation(&user), 0);
    EXPECT_EQ(user.ownSsi, 3003u);
    EXPECT_EQ(std::string(user.longUserNumber.u.dialled.digits, user.longUserNumber.u.dialled.count), "5550123");

    KorvaldenApiShutdown();
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(2) == 1; }, kWaitMs));
    // The payload holds three little-endian 16-bit fields. For example, bytes 0 and 1 form 262.
    // Together they give 262, 7 and 3003, the values passed to Configure in reverse order.
    sim.With([](gwsim::CGatewaySimulator& s) {
        const auto p = s.ReceivedOfType(2).at(0).payload;
        EXPECT_EQ(p.at(0) | (p.at(1) << 8), 262);
        EXPECT_EQ(p.at(2) | (p.at(3) << 8), 7);
        EXPECT_EQ(p.at(4) | (p.at(5) << 8), 3003);
        EXPECT_TRUE(s.Violations().empty());
        return 0;
    });
}

// The short user number is the long one without the prefix's digits; a
// prefix longer than the number leaves it unknown, not empty.
TEST_F(LibraryLink, ShortUserNumberFollowsTheNodesPrefix)
{
    // The digits are compared only when the expected result is 0. For -2 the output is left
    // unchecked.
    struct Case {
        const char* name;
        std::uint32_t longNumber;
        std::uint32_t prefix;
        std::int32_t result;
        const char* digits;
    };
    const Case cases[] = {
        { "prefix cut off", 5550123, 555, 0, "0123" },
        { "prefix as long as the number", 555, 555, 0, "" },
        { "prefix longer than the number", 123, 55555, -2, "" },
    };
    Configure(815);
    // Each case runs a full startup and shutdown against the same configuration. Clearing the
    // received frames first makes the wait for one frame of type 77 count only this round's frame.
    // For example, 5550123 with prefix 555 drops three digits and leaves "0123".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.With([&](gwsim::CGatewaySimulator& s) {
            s.GetScript().pin = 815;
            s.GetScript().node.longUserNumber = c.longNumber;
            s.GetScript().node.shortNumberPrefix = c.prefix;
            s.ClearReceived();
            return 0;
        });
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) == 1; }, kWaitMs));
        TetraAddress number {};
        EXPECT_EQ(ConfigGetUserNumberShort(&number), c.result);
        if (c.result == 0) {
            EXPECT_EQ(number.kind, TETRA_ADDRESS_DIALLED);
            EXPECT_EQ(std::string(number.u.dialled.digits, number.u.dialled.count), c.digits);
        }
        KorvaldenApiShutdown();
    }
}

TEST_F(LibraryLink, WrongPinShowsTheAuthenticationFailure)
{
    // The library is given 816 while the simulator's script expects 815.
    Configure(816);
    sim.With([](gwsim::CGatewaySimulator& s) {
        s.GetScript().pin = 815;
        return 0;
    });
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    // The condition ignores the simulator and polls the library's own status word until it reaches
    // the expected value.
    ASSERT_TRUE(sim.WaitFor([&](gwsim::CGatewaySimulator&) { return Status() == 0x30013; }, kWaitMs)) << Status();
    KorvaldenApiGatewayInformation info {};
    ASSERT_EQ(KorvaldenApiGetGatewayInformation(0, &info), 0);
    EXPECT_EQ(std::string(info.statusText.text, info.statusText.length), "GW: Authentication failure");
}

} // namespace

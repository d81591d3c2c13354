/*
 * Tests CLinkWorkingCopy, which holds the values the link uses, taken from the configuration and
 * from values entered at run time. CopyConfiguration fills both the working values and a last-seen
 * copy. Each MirrorConfiguration tick compares the configuration with that last-seen copy. When a
 * relevant field changed, it applies the change, returns true and raises a reconnect request that
 * TakeReconnectRequest takes once. Entered PIN and identity values stay until the configuration
 * changes, and Clear empties identity and PIN but keeps the gateways.
 */
#include "core/LinkWorkingCopy.h"

#include <gtest/gtest.h>

namespace {

// A TSI identity with PIN 4711, and gateway i at address 0x0A000000 + i on port 42380.
LinkConfigValues Configured()
{
    LinkConfigValues config;
    config.identityIsTsi = true;
    config.ssi = 1234;
    config.mnc = 1;
    config.mcc = 262;
    config.pin = 4711;
    for (std::uint32_t i = 0; i < kGatewayCount; ++i)
        config.gateways[i] = { 0x0A000000u + i, 42380 };
    return config;
}

TEST(LinkWorkingCopy, StartUpTakesTheConfigurationAndDropsEnteredValues)
{
    CLinkWorkingCopy copy;
    copy.EnterPin(99);
    copy.EnterUserNumber(55);
    // Start-up overwrites the PIN and user number entered before it.
    copy.CopyConfiguration(Configured());
    EXPECT_EQ(copy.Values(), Configured());
    EXPECT_FALSE(copy.MirrorConfiguration(Configured())) << "both copies were filled";
    EXPECT_FALSE(copy.IsReconnectRequested());

    LinkConfigValues prompting = Configured();
    prompting.identityPrompt = true;
    copy.EnterTsi(7, 7, 7);
    // With the prompt on, the configured identity is not copied, so the SSI stays 0 and the
    // identity counts as missing. The PIN is still taken.
    copy.CopyConfiguration(prompting);
    const LinkConfigValues working = copy.Values();
    EXPECT_TRUE(working.identityPrompt);
    EXPECT_EQ(working.ssi, 0u) << "a prompted identity is not taken from the configuration";
    EXPECT_EQ(working.pin, 4711u);
    EXPECT_TRUE(copy.IsIdentityMissing());
    EXPECT_FALSE(copy.MirrorConfiguration(prompting));
}

// Each case changes the configuration after start-up and runs one tick.
TEST(LinkWorkingCopy, MirroringOfConfigurationChanges)
{
    struct Case {
        const char* name;
        void (*change)(LinkConfigValues&);
        bool reconnect;
        void (*check)(const LinkConfigValues& working);
    };
    // A change to SSI, MCC, PIN, identity kind, a gateway address or port, or the prompt flag
    // requests a reconnect. A user number set while the identity is a TSI is not applied and
    // requests nothing.
    const Case cases[] = {
        { "nothing", [](LinkConfigValues&) {}, false, [](const LinkConfigValues&) {} },
        { "SSI", [](LinkConfigValues& c) { c.ssi = 99; }, true,
            [](const LinkConfigValues& w) { EXPECT_EQ(w.ssi, 99u); } },
        { "MCC and PIN in one tick",
            [](LinkConfigValues& c) {
                c.mcc = 1;
                c.pin = 1;
            },
            true,
            [](const LinkConfigValues& w) {
                EXPECT_EQ(w.mcc, 1u);
                EXPECT_EQ(w.pin, 1u);
            } },
        { "user number of a TSI identity", [](LinkConfigValues& c) { c.userNumber = 5; }, false,
            [](const LinkConfigValues& w) { EXPECT_EQ(w.userNumber, 0u); } },
        { "kind to user number",
            [](LinkConfigValues& c) {
                c.identityIsTsi = false;
                c.userNumber = 5;
            },
            true,
            [](const LinkConfigValues& w) {
                EXPECT_FALSE(w.identityIsTsi);
                EXPECT_EQ(w.userNumber, 5u);
            } },
        { "address of an unused entry", [](LinkConfigValues& c) { c.gateways[7].ipv4 = 0; }, true,
            [](const LinkConfigValues& w) { EXPECT_EQ(w.gateways[7].ipv4, 0u); } },
        { "port", [](LinkConfigValues& c) { c.gateways[0].port = 1; }, true,
            [](const LinkConfigValues& w) { EXPECT_EQ(w.gateways[0].port, 1u); } },
        { "prompt switched on", [](LinkConfigValues& c) { c.identityPrompt = true; }, true,
            [](const LinkConfigValues& w) {
                // Switching the prompt on clears the working identity: SSI, MCC and the TSI flag
                // all drop to zero.
                EXPECT_TRUE(w.identityPrompt);
                EXPECT_EQ(w.ssi, 0u);
                EXPECT_EQ(w.mcc, 0u);
                EXPECT_FALSE(w.identityIsTsi);
            } },
    };
    // Each case starts from a fresh copy. The repeated MirrorConfiguration must return false
    // because the last-seen copy now equals the input.
    for (const Case& test : cases) {
        CLinkWorkingCopy copy;
        copy.CopyConfiguration(Configured());
        LinkConfigValues config = Configured();
        test.change(config);
        EXPECT_EQ(copy.MirrorConfiguration(config), test.reconnect) << test.name;
        EXPECT_EQ(copy.TakeReconnectRequest(), test.reconnect) << test.name;
        test.check(copy.Values());
        EXPECT_FALSE(copy.MirrorConfiguration(config)) << test.name << ": a change is taken once";
        EXPECT_FALSE(copy.IsReconnectRequested()) << test.name;
    }
}

TEST(LinkWorkingCopy, PromptSwitchedOffTakesTheIdentityInTheSameTick)
{
    LinkConfigValues config = Configured();
    config.identityPrompt = true;
    CLinkWorkingCopy copy;
    copy.CopyConfiguration(config);
    config.identityPrompt = false;
    // Turning the prompt off takes the configured identity in the same tick, so the working values
    // equal Configured().
    EXPECT_TRUE(copy.MirrorConfiguration(config));
    EXPECT_EQ(copy.Values(), Configured());
}

TEST(LinkWorkingCopy, EnteredValuesStayUntilTheConfigurationChanges)
{
    CLinkWorkingCopy copy;
    LinkConfigValues config = Configured();
    config.pin = 0;
    copy.CopyConfiguration(config);
    copy.EnterPin(12345);
    // With the configuration unchanged the entered PIN 12345 stays. Only a new configured PIN,
    // 777, replaces it.
    EXPECT_FALSE(copy.MirrorConfiguration(config));
    EXPECT_EQ(copy.Values().pin, 12345u);

    config.pin = 777;
    EXPECT_TRUE(copy.MirrorConfiguration(config));
    EXPECT_EQ(copy.Values().pin, 777u);
}

TEST(LinkWorkingCopy, EnteredIdentityReplacesTheOtherForm)
{
    CLinkWorkingCopy copy;
    LinkConfigValues config = Configured();
    config.identityPrompt = true;
    copy.CopyConfiguration(config);
    copy.EnterTsi(5, 6, 7);
    EXPECT_FALSE(copy.IsIdentityMissing());
    // Entering a user number replaces the entered TSI. Entering 0 then leaves no identity at all.
    copy.EnterUserNumber(4711);
    LinkConfigValues working = copy.Values();
    EXPECT_FALSE(working.identityIsTsi);
    EXPECT_EQ(working.userNumber, 4711u);
    EXPECT_EQ(working.ssi, 0u);
    copy.EnterUserNumber(0);
    EXPECT_TRUE(copy.IsIdentityMissing());
}

TEST(LinkWorkingCopy, ShutDownClearsIdentityAndPin)
{
    CLinkWorkingCopy copy;
    LinkConfigValues config = Configured();
    config.identityPrompt = true;
    copy.CopyConfiguration(config);
    copy.EnterTsi(5, 6, 7);
    // Clear empties identity, prompt flag and PIN but keeps the gateway entries.
    copy.Clear();
    const LinkConfigValues working = copy.Values();
    EXPECT_FALSE(working.identityPrompt);
    EXPECT_FALSE(working.identityIsTsi);
    EXPECT_EQ(working.ssi + working.mnc + working.mcc + working.userNumber + working.pin, 0u);
    EXPECT_EQ(working.gateways, Configured().gateways);
    EXPECT_TRUE(copy.MirrorConfiguration(config)) << "the cleared last seen values differ from the configuration";
}

} // namespace

/*
 * Tests CApiConfig, which takes its OM PIN from an injected IRandomSource and otherwise holds the
 * identity, PIN, ports and gateway entries. A fake random source hands out fixed draws, so the OM
 * PIN is predictable. The tests check the defaults and the DrawOmPin retry on zero. They also
 * check control-character scrubbing in gateway descriptions, that a concurrent reader sees
 * identity writes whole, and the one-shot save request. The last test checks what LinkValues
 * carries to the link side.
 */
#include "core/ApiConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Hands out the values it was given, then repeats the last.
class CFakeRandom final : public IRandomSource {
public:
    explicit CFakeRandom(std::vector<std::uint32_t> values)
        : m_values(std::move(values))
    {
    }
    // Returns m_values[m_next] and stops advancing at the last element, so { 0, 0, 0, 17 } gives
    // 0, 0, 0, 17, 17 and so on. It needs at least one value to index.
    std::uint32_t NextU32() override
    {
        ++draws;
        const std::uint32_t value = m_values[m_next];
        if (m_next + 1 < m_values.size())
            ++m_next;
        return value;
    }
    // Counts every call, including calls past the end of the list, so a test can check how many
    // draws a caller made.
    int draws = 0;

private:
    std::vector<std::uint32_t> m_values;
    std::size_t m_next = 0;
};

TEST(ApiConfig, Defaults)
{
    CFakeRandom random({ 0x9E3779B9 });
    CApiConfig config(random);
    const ApiConfigValues values = config.Values();
    EXPECT_FALSE(values.identityPrompt);
    EXPECT_FALSE(values.identityIsTsi);
    EXPECT_EQ(values.userNumber, 0u);
    EXPECT_EQ(values.ssi, 0u);
    EXPECT_EQ(values.pin, 0u) << "the PIN is entered at run time";
    EXPECT_EQ(values.omPort, 42382u);
    // The OM PIN equals the single value the fake source hands out.
    EXPECT_EQ(values.omPin, 0x9E3779B9u);
    // Every gateway entry starts with address 0, port 42380 and an empty description.
    for (const GatewayEntry& gateway : values.gateways) {
        EXPECT_EQ(gateway.ipv4, 0u);
        EXPECT_EQ(gateway.port, 42380u);
        EXPECT_TRUE(gateway.description.IsEmpty());
    }
    EXPECT_FALSE(config.IsSaveRequested());
    EXPECT_EQ(config.GetLastSaveStatus(), 0);
    EXPECT_TRUE(config.GetFileName().IsEmpty());
}

TEST(ApiConfig, OmPinIsNeverZero)
{
    // The three zero draws are rejected and the fourth, 17, is kept, so NextU32 is called four
    // times. A nonzero first draw is taken after one call.
    CFakeRandom random({ 0, 0, 0, 17 });
    EXPECT_EQ(DrawOmPin(random), 17u);
    EXPECT_EQ(random.draws, 4);

    CFakeRandom firstDraw({ 0xFFFFFFFF });
    EXPECT_EQ(DrawOmPin(firstDraw), 0xFFFFFFFFu);
    EXPECT_EQ(firstDraw.draws, 1);
}

TEST(ApiConfig, DescriptionsLoseTheirControlCharacters)
{
    CFakeRandom random({ 1 });
    CApiConfig config(random);
    GatewayEntry entry;
    entry.ipv4 = 0x0A000001;
    // Each of \r, \n, \t, the NUL and DEL becomes one space, while bytes above 0x7F pass through.
    // So after "01/1" the \n, \t, NUL and DEL give four spaces.
    entry.description = "GW\r01/1\n\t";
    entry.description.AppendChar('\0');
    entry.description.AppendChar('\x7F');
    entry.description += "\xE4nd"; // bytes above 0x7F stay
    config.SetGateway(2, entry);
    EXPECT_EQ(std::string(config.GetGateway(2).description.View()), "GW 01/1    \xE4nd");
    EXPECT_EQ(config.GetGateway(2).ipv4, 0x0A000001u);

    ApiConfigValues values = config.Values();
    values.gateways[5].description = "a\rb";
    // SetValues applies the same scrubbing as SetGateway and raises no save request.
    config.SetValues(values);
    EXPECT_EQ(config.GetGateway(5).description, "a b");
    EXPECT_FALSE(config.IsSaveRequested()) << "the caller decides about the save";

    // Index 10 lies outside the gateway table, so the write is dropped and the read gives a
    // default entry with address 0.
    config.SetGateway(10, entry); // no such entry: ignored
    EXPECT_EQ(config.GetGateway(10).ipv4, 0u);
}

TEST(ApiConfig, IdentityIsWrittenAsAWhole)
{
    CFakeRandom random({ 1 });
    CApiConfig config(random);
    // Setting a user number after a TSI clears the SSI, MNC and MCC, so only one identity form is
    // stored.
    config.SetIdentityTsi(1234, 1, 262);
    config.SetIdentityUserNumber(4711);
    LinkConfigValues link = config.LinkValues();
    EXPECT_FALSE(link.identityIsTsi);
    EXPECT_EQ(link.userNumber, 4711u);
    EXPECT_EQ(link.ssi, 0u);
    EXPECT_EQ(link.mcc, 0u);

    std::atomic<bool> stop { false };
    // The writer alternates the two identity forms and derives MNC and MCC from the SSI, so a torn
    // read is detectable. A TSI must have userNumber 0, mnc == ssi % 16384 and mcc == ssi % 1024,
    // and a user-number identity must have all three at zero.
    std::thread writer([&] {
        for (std::uint32_t i = 1; !stop; ++i) {
            if (i % 2)
                config.SetIdentityTsi(i, i % 16384, i % 1024);
            else
                config.SetIdentityUserNumber(i);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        link = config.LinkValues();
        if (link.identityIsTsi) {
            ASSERT_EQ(link.userNumber, 0u);
            ASSERT_EQ(link.mnc, link.ssi % 16384);
            ASSERT_EQ(link.mcc, link.ssi % 1024);
        } else {
            ASSERT_EQ(link.ssi + link.mnc + link.mcc, 0u);
        }
    }
    stop = true;
    writer.join();
}

TEST(ApiConfig, SaveRequestIsTakenOnce)
{
    CFakeRandom random({ 1 });
    CApiConfig config(random);
    // Two raises still give a single true from TakeSaveRequest, which clears the flag.
    // ClearSaveRequest drops a pending request without reporting it.
    EXPECT_FALSE(config.TakeSaveRequest());
    config.RaiseSaveRequest();
    config.RaiseSaveRequest();
    EXPECT_TRUE(config.TakeSaveRequest());
    EXPECT_FALSE(config.TakeSaveRequest());
    config.RaiseSaveRequest();
    config.ClearSaveRequest();
    EXPECT_FALSE(config.IsSaveRequested());
}

TEST(ApiConfig, LinkValuesCarryAddressesAndPortsOnly)
{
    CFakeRandom random({ 1 });
    CApiConfig config(random);
    config.SetPin(123456);
    // Index 9 is the last accepted entry. Entries left untouched keep the default port 42380.
    config.SetGateway(9, { 0xC0A80001, 5000, "last" });
    const LinkConfigValues link = config.LinkValues();
    EXPECT_EQ(link.pin, 123456u);
    EXPECT_EQ(link.gateways[9].ipv4, 0xC0A80001u);
    EXPECT_EQ(link.gateways[9].port, 5000u);
    EXPECT_EQ(link.gateways[0].port, 42380u);
}

} // namespace

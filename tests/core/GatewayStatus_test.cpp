/*
 * Tests GatewayStatusText, which turns a 32-bit status into display text chosen by its upper 16
 * bits. Also tests CGatewayStatusTable, an array of one status per gateway entry with
 * bounds-checked Set and Get.
 */
#include "core/GatewayStatus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GatewayStatusText, EveryGroupOfValues)
{
    struct Case {
        std::uint32_t status;
        const char* text;
    };
    // Upper half 0 has fixed texts for 0 to 6. Upper half 1 names two link codes. Upper half 2
    // names two WinSock codes and otherwise prints the low half in decimal, as does upper half 3
    // for gateway codes. Anything else prints as eight hex digits, e.g. 7 gives "Error: 00000007".
    const Case cases[] = {
        { 0, "not scanned yet" },
        { 1, "OK Connected" },
        { 2, "DLL Version mismatch" },
        { 3, "Invalid Configuration" },
        { 4, "Connect in progress" },
        { 5, "PIN code missing" },
        { 6, "User Identity missing" },
        { 7, "Error: 00000007" },
        { 0x10001, "Gateway link lost" },
        { 0x1FFFD, "Forced disconnect" },
        { 0x1FFFE, "Error: 0001FFFE" },
        { 0x1FFFF, "Error: 0001FFFF" },
        { 0x2274C, "WS: TCP connect failed" },
        { 0x2274D, "WS: TCP connect refused" },
        { 0x20000, "WS: 0" },
        { 0x2ABCD, "WS: 43981" },
        { 0x2FFFF, "WS: 65535" },
        { 0x30001, "GW: ITSI unknown" },
        { 0x3000A, "GW: Msg. consistency error" },
        { 0x3000C, "GW: Migration not supported" },
        { 0x3000D, "GW: 13" },
        { 0x30013, "GW: Authentication failure" },
        { 0x30063, "GW: 99" },
        { 0x40000, "Error: 00040000" },
        { 0xFFFFFFFF, "Error: FFFFFFFF" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(std::string(GatewayStatusText(test.status).View()), test.text) << std::hex << test.status;
}

TEST(GatewayStatusTable, ResetKeepsOnlyConnectedEntries)
{
    CGatewayStatusTable table;
    // Every entry is set, then two entries are overwritten. ResetNotConnected must clear the
    // PinMissing and WinSock entries alike while keeping entry 3.
    table.SetAll(GatewayStatus::PinMissing);
    table.Set(3, GatewayStatus::Connected);
    table.Set(4, GatewayStatus::WinSock(10061));
    // Index 10 is out of range, so the write is dropped and Get(10) returns None.
    table.Set(10, GatewayStatus::Connected); // no such entry
    table.ResetNotConnected();
    const auto status = table.Snapshot();
    for (std::uint32_t i = 0; i < kGatewayCount; ++i)
        EXPECT_EQ(status[i], i == 3 ? GatewayStatus::Connected : GatewayStatus::None) << "entry " << i;
    EXPECT_EQ(table.Get(10), GatewayStatus::None);
    // WinSock puts 2 in the upper half and keeps the low half: 0x12345 keeps 0x2345, giving
    // 0x22345.
    EXPECT_EQ(GatewayStatus::WinSock(0x12345), 0x22345u) << "only the error's low 16 bits count";
}

} // namespace

// The register pages' texts of states, permission bits and wildcard numbers.
#include "om/pages/RegisterTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(RegisterTexts, StateAndPermissionTexts)
{
    EXPECT_STREQ(RegistrationStateText(0), "No Registration Info!");
    EXPECT_STREQ(RegistrationStateText(3), "Registered");
    EXPECT_STREQ(RegistrationStateText(4), "Temp. disabled!");
    EXPECT_STREQ(RegistrationStateText(5), "?????");
    EXPECT_STREQ(MobileServicePermissionText(0), "Individual Duplex Call to Mobile");
    EXPECT_STREQ(MobileServicePermissionText(11), "Packet Data Call");
    EXPECT_STREQ(MobileServicePermissionText(12), "");
    EXPECT_STREQ(MobileServicePermissionText(16), "?????");
    EXPECT_STREQ(ApplicationServicePermissionText(8), "Receive Individual SDS");
    EXPECT_STREQ(ApplicationServicePermissionText(9), "");
    EXPECT_STREQ(ApplicationServicePermissionText(99), "?????");
    EXPECT_STREQ(DialInServicePermissionText(6), "Group Call");
    EXPECT_STREQ(DialInServicePermissionText(5), "");
    EXPECT_STREQ(DialInServicePermissionText(16), "?????");
}

TEST(RegisterTexts, WildcardNumbers)
{
    // The top byte holds the count of trailing wildcard digits and the low 24 bits the number. (2
    // << 24) | 18 prints "18xx", a count of 3 with number 0 prints only "xxx", a count of 0 prints
    // "[None]", and a count of 255 still prints just sixteen x.
    struct FormatCase {
        std::uint32_t value;
        const char* text;
    } formats[] = {
        { 18, "[None]" },
        { (2u << 24) | 18, "18xx" },
        { 3u << 24, "xxx" },
        { (1u << 24) | 999999, "999999x" },
        { (255u << 24), "xxxxxxxxxxxxxxxx" },
    };
    for (const FormatCase& c : formats)
        EXPECT_EQ(FormatWildcardNumber(c.value), c.text) << c.value;

    // The cases show the limits: 999999 takes one wildcard but not two, 1 cannot take seven, and
    // 1000000 or a 20-digit text fails. Leading zeros are not counted, so "00012" with 3 wildcards
    // is accepted.
    struct ParseCase {
        std::uint32_t count;
        const char* digits;
        bool ok;
        std::uint32_t value;
    } parses[] = {
        { 2, "18", true, (2u << 24) | 18 },
        { 0, "999999", true, 999999 },
        { 1, "999999", true, (1u << 24) | 999999 },
        { 2, "999999", false, 0 },
        { 7, "1", false, 0 },
        { 0, "1000000", false, 0 },
        { 0, "12a", false, 0 },
        { 0, "", true, 0 }, // an empty text is 0, as for every decimal parser
        { 3, "", true, 3u << 24 },
        { 2, "-1", false, 0 },
        { 6, "0", true, 6u << 24 },
        { 3, "00012", true, (3u << 24) | 12 },
        { 0, "99999999999999999999", false, 0 },
    };
    for (const ParseCase& c : parses) {
        // value starts at 0xDEAD so the test can see that a failed parse leaves it untouched.
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(ParseWildcardNumber(c.count, c.digits, value), c.ok) << c.count << " " << c.digits;
        EXPECT_EQ(value, c.ok ? c.value : 0xDEADu) << c.count << " " << c.digits;
    }
}

} // namespace

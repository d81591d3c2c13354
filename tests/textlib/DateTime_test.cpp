/*
 * Tests date, time and position texts: packing a SystemTime into a 32-bit PackedDateTime and
 * formatting it, and the fixed-width texts of SystemTime values. It also covers the "now" texts
 * read through the platform clock, decimal date numbers, and latitude and longitude texts. A
 * manual clock stands in for the platform clock in the "now" tests. One test reads the system
 * clock under a fixed TZ to see local time and UTC differ.
 */
#include "textlib/DateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "TextTestSupport.h"
#include "platform/Clock.h"

namespace {

// Arguments follow SystemTime's order except the weekday, which the record holds third but is
// taken last here and defaults to 0.
SystemTime Time(int year, int month, int day, int hour, int minute, int second, int ms = 0, int weekday = 0)
{
    return SystemTime { static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
        static_cast<std::uint16_t>(weekday), static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
        static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second), static_cast<std::uint16_t>(ms) };
}

TEST(PackedDateTimeText, PackAndFormat)
{
    struct Case {
        const char* name;
        SystemTime time;
        PackedDateTime packed;
        const char* text;
    };
    // Years pack as 2000 to 2063 and wrap outside that range: 1999 comes back as 2063 and 2064 as
    // 2000. Each other field is masked to its width, so month 17 & 15, day and hour 33 & 31, and
    // minute and second 65 & 63 all become 1. Milliseconds and weekday are not packed.
    const Case cases[] = {
        { "interface date", Time(2009, 2, 19, 10, 30, 5, 999, 4), 0x24A6A785, "2009-02-19 10:30:05" },
        { "first", Time(2000, 1, 1, 0, 0, 0), 0x00420000, "2000-01-01 00:00:00" },
        { "last", Time(2063, 12, 31, 23, 59, 59), 0xFF3F7EFB, "2063-12-31 23:59:59" },
        { "year before the range wraps", Time(1999, 12, 31, 23, 59, 59), 0xFF3F7EFB, "2063-12-31 23:59:59" },
        { "year after the range wraps", Time(2064, 1, 1, 0, 0, 0), 0x00420000, "2000-01-01 00:00:00" },
        { "fields masked to their width", Time(2001, 17, 33, 33, 65, 65), 0x04421041, "2001-01-01 01:01:01" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackDateTime(c.time), c.packed) << c.name;
        EXPECT_EQ(Text(FormatPackedDateTime(c.packed)), c.text) << c.name;
    }
    // The formatter prints each field as it lies, with no range check, so the all-zero word gives
    // month 0 and the all-one word gives month 15 and hour 31.
    EXPECT_EQ(Text(FormatPackedDateTime(0)), "2000-00-00 00:00:00");
    EXPECT_EQ(Text(FormatPackedDateTime(0xFFFFFFFF)), "2063-15-31 31:63:63");
}

TEST(PackedDateTimeText, SystemTimeTexts)
{
    EXPECT_EQ(Text(FormatSystemTime(Time(2009, 2, 19, 10, 30, 5, 7))), "2009-02-19 10:30:05");
    EXPECT_EQ(Text(FormatSystemTimeMs(Time(2009, 2, 19, 10, 30, 5, 7))), "2009-02-19 10:30:05.007");
    EXPECT_EQ(Text(FormatSystemTimeMs(Time(1, 1, 1, 0, 0, 0, 999))), "0001-01-01 00:00:00.999");
    EXPECT_EQ(Text(FormatSystemTimeMs(Time(0, 0, 0, 0, 0, 0, 0))), "0000-00-00 00:00:00.000");
    // Milliseconds pad to three digits, and a field wider than its padding prints in full.
    EXPECT_EQ(Text(FormatSystemTimeMs(Time(65535, 99, 99, 99, 99, 99, 65535))), "65535-99-99 99:99:99.65535");
}

class ClockTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Local time and UTC differ in hour and millisecond, so each text shows which of the two
        // it read.
        const PlatformLocalTime local {
            .year = 2026, .month = 12, .day = 15, .hour = 21, .minute = 4, .second = 9, .millisecond = 42, .weekday = 2
        };
        PlatformLocalTime utc = local;
        utc.hour = 20;
        utc.millisecond = 43;
        m_clock.SetLocalTime(local);
        m_clock.SetUtcTime(utc);
        SetPlatformClock(&m_clock);
    }
    void TearDown() override { SetPlatformClock(nullptr); }

    CManualClock m_clock;
};

TEST_F(ClockTexts, NowComesFromThePlatformClock)
{
    EXPECT_EQ(Text(FormatLocalNow()), "2026-12-15 21:04:09");
    EXPECT_EQ(Text(FormatLocalNowMs()), "2026-12-15 21:04:09.042");
    EXPECT_EQ(Text(FormatUtcNow()), "2026-12-15 20:04:09");
    EXPECT_EQ(Text(FormatUtcNowMs()), "2026-12-15 20:04:09.043");
    EXPECT_EQ(Text(FormatPackedDateTime(PackedLocalTimeNow())), "2026-12-15 21:04:09");
    EXPECT_EQ(LocalSystemTimeNow().dayOfWeek, 2);
}

// The system clock's two calendars differ by the zone in force.
TEST(SystemClockTexts, UtcIsNotLocal)
{
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved != nullptr ? saved : "";
    setenv("TZ", "KVT-5", 1); // five hours east of UTC, no daylight saving
    tzset();
    int difference = -1;
    // Local time and UTC are read one after the other and may fall on either side of an hour's
    // change, so up to three tries are taken. The expression (local - utc + 24) % 24 turns local 2
    // and UTC 21 into 5.
    for (int attempt = 0; attempt < 3 && difference != 5; ++attempt) {
        const SystemTime local = LocalSystemTimeNow();
        const SystemTime utc = UtcSystemTimeNow();
        difference = (local.hour - utc.hour + 24) % 24;
    }
    // The zone is restored before the check, so a failure does not leave it changed for later
    // tests.
    if (saved != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(difference, 5);
}

TEST(DateNumberText, Cases)
{
    // The number is read as yyyymmdd: 990101 has year 99, padded to four digits. The largest
    // 32-bit value gives year 429496 with month 72 and day 95, unchecked.
    EXPECT_EQ(FormatDateNumber(20090219) == "2009-02-19", true);
    EXPECT_EQ(FormatDateNumber(0) == "0000-00-00", true);
    EXPECT_EQ(FormatDateNumber(990101) == "0099-01-01", true);
    EXPECT_EQ(FormatDateNumber(4294967295u) == "429496-72-95", true);
}

TEST(PositionText, LatitudeAndLongitude)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    // 324000000 gives 90 degrees, so one unit is 1/3,600,000 degree. Thus 201723456 is 56 degrees,
    // 2 minutes and 3.456 seconds, shown as 03.45 because hundredths are cut, not rounded; 19
    // giving .01 shows the same. The sign picks N or S even when all digits are zero, and INT_MIN
    // and INT_MAX give the same digits with no check against 90. Longitudes use three degree
    // digits and E or W.
    const Case cases[] = {
        { Text(FormatLatitude(201723456)), "56:02:03.45N" },
        { Text(FormatLatitude(-1)), "00:00:00.00S" },
        { Text(FormatLatitude(0)), "00:00:00.00N" },
        { Text(FormatLatitude(19)), "00:00:00.01N" },
        { Text(FormatLatitude(-324000000)), "90:00:00.00S" },
        { Text(FormatLatitude(3599999)), "00:59:59.99N" },
        { Text(FormatLatitude(INT_MIN)), "596:31:23.64S" },
        { Text(FormatLatitude(INT_MAX)), "596:31:23.64N" },
        { Text(FormatLongitude(36000000)), "010:00:00.00E" },
        { Text(FormatLongitude(-648000000)), "180:00:00.00W" },
        { Text(FormatLongitude(-201723456)), "056:02:03.45W" },
        { Text(FormatLongitude(0)), "000:00:00.00E" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace

/*
 * Reads the platform's local and UTC clocks into SystemTime, packs a time into one 32-bit word,
 * and advances YYYYMMDD date numbers by a number of seconds. It also turns times, dates and
 * positions into text. Every formatter writes zero-padded numbers with WriteZeroPadded into a char
 * buffer, then appends the used part to a bounded string.
 */
#include "textlib/DateTime.h"

#include "platform/Clock.h"
#include "textlib/DecimalDigits.h"

namespace {

SystemTime FromPlatform(const PlatformLocalTime& t)
{
    SystemTime time {};
    time.year = static_cast<std::uint16_t>(t.year);
    time.month = static_cast<std::uint16_t>(t.month);
    time.dayOfWeek = static_cast<std::uint16_t>(t.weekday);
    time.day = static_cast<std::uint16_t>(t.day);
    time.hour = static_cast<std::uint16_t>(t.hour);
    time.minute = static_cast<std::uint16_t>(t.minute);
    time.second = static_cast<std::uint16_t>(t.second);
    time.milliseconds = static_cast<std::uint16_t>(t.millisecond);
    return time;
}

// "YYYY-MM-DD hh:mm:ss", and ".mmm" when withMs.
CBoundedString<32> DateTimeText(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
    std::uint32_t minute, std::uint32_t second, bool withMs = false, std::uint32_t milliseconds = 0)
{
    using textlib_detail::WriteZeroPadded;
    char buffer[64];
    // The longest result, "YYYY-MM-DD hh:mm:ss.mmm", is 23 characters, which fits both the buffer
    // and the 32-character string.
    char* p = WriteZeroPadded(buffer, year, 4);
    *p++ = '-';
    p = WriteZeroPadded(p, month, 2);
    *p++ = '-';
    p = WriteZeroPadded(p, day, 2);
    *p++ = ' ';
    p = WriteZeroPadded(p, hour, 2);
    *p++ = ':';
    p = WriteZeroPadded(p, minute, 2);
    *p++ = ':';
    p = WriteZeroPadded(p, second, 2);
    if (withMs) {
        *p++ = '.';
        p = WriteZeroPadded(p, milliseconds, 3);
    }
    CBoundedString<32> text;
    text.Append(buffer, static_cast<std::size_t>(p - buffer));
    return text;
}

CBoundedString<16> PositionText(std::int32_t value, int degreeDigits, char positive, char negative)
{
    using textlib_detail::WriteZeroPadded;
    // Subtracting in unsigned arithmetic takes the magnitude without overflow, INT32_MIN included.
    std::uint32_t v = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // The units are thousandths of an arc second: 189015678 is 52 degrees, 30 minutes and 15.678
    // seconds, written as the latitude "52:30:15.67N".
    const std::uint32_t degrees = v / 3600000;
    v %= 3600000;
    const std::uint32_t minutes = v / 60000;
    v %= 60000;
    const std::uint32_t seconds = v / 1000;
    v %= 1000;
    const std::uint32_t hundredths = v / 10; // the last thousandth is dropped
    char buffer[32];
    char* p = WriteZeroPadded(buffer, degrees, degreeDigits);
    *p++ = ':';
    p = WriteZeroPadded(p, minutes, 2);
    *p++ = ':';
    p = WriteZeroPadded(p, seconds, 2);
    *p++ = '.';
    p = WriteZeroPadded(p, hundredths, 2);
    *p++ = value < 0 ? negative : positive;
    CBoundedString<16> text;
    text.Append(buffer, static_cast<std::size_t>(p - buffer));
    return text;
}

} // namespace

SystemTime LocalSystemTimeNow()
{
    return FromPlatform(PlatformGetLocalTime());
}

SystemTime UtcSystemTimeNow()
{
    return FromPlatform(PlatformGetUtcTime());
}

PackedDateTime PackDateTime(SystemTime time)
{
    // Bits 26-31 hold year - 2000, bits 22-25 the month, 17-21 the day, 12-16 the hour, 6-11 the
    // minute and 0-5 the second. The masks wrap values that are out of range, so only years 2000
    // to 2063 read back unchanged; 1999, for example, reads back as 2063.
    return ((static_cast<std::uint32_t>(time.year - 2000) & 0x3F) << 26)
        | ((static_cast<std::uint32_t>(time.month) & 0xF) << 22) | ((static_cast<std::uint32_t>(time.day) & 0x1F) << 17)
        | ((static_cast<std::uint32_t>(time.hour) & 0x1F) << 12)
        | ((static_cast<std::uint32_t>(time.minute) & 0x3F) << 6) | (static_cast<std::uint32_t>(time.second) & 0x3F);
}

PackedDateTime PackedLocalTimeNow()
{
    return PackDateTime(LocalSystemTimeNow());
}

CBoundedString<32> FormatPackedDateTime(PackedDateTime packed)
{
    // The year field needs no mask, because it is the top six bits.
    return DateTimeText((packed >> 26) + 2000, (packed >> 22) & 0xF, (packed >> 17) & 0x1F, (packed >> 12) & 0x1F,
        (packed >> 6) & 0x3F, packed & 0x3F);
}

CBoundedString<32> FormatSystemTime(SystemTime time)
{
    return DateTimeText(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

CBoundedString<32> FormatSystemTimeMs(SystemTime time)
{
    return DateTimeText(time.year, time.month, time.day, time.hour, time.minute, time.second, true, time.milliseconds);
}

CBoundedString<32> FormatUtcNow()
{
    return FormatSystemTime(UtcSystemTimeNow());
}
CBoundedString<32> FormatLocalNow()
{
    return FormatSystemTime(LocalSystemTimeNow());
}
CBoundedString<32> FormatUtcNowMs()
{
    return FormatSystemTimeMs(UtcSystemTimeNow());
}
CBoundedString<32> FormatLocalNowMs()
{
    return FormatSystemTimeMs(LocalSystemTimeNow());
}

CBoundedString<16> FormatDateNumber(std::uint32_t date)
{
    using textlib_detail::WriteZeroPadded;
    char buffer[16];
    // The date is a number of the form YYYYMMDD: 20240305 gives "2024-03-05".
    char* p = WriteZeroPadded(buffer, date / 10000, 4);
    *p++ = '-';
    p = WriteZeroPadded(p, (date / 100) % 100, 2);
    *p++ = '-';
    p = WriteZeroPadded(p, date % 100, 2);
    CBoundedString<16> text;
    text.Append(buffer, static_cast<std::size_t>(p - buffer));
    return text;
}

std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month)
{
    static constexpr std::uint8_t kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Gregorian leap years: 2000 and 2024 give 29 days, while 1900 gives 28. A month outside 1-12
    // counts as 31 days.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}

DateAndSeconds AdvanceDateNumber(std::uint32_t date, std::uint32_t seconds, std::uint32_t period)
{
    // The year is taken modulo 10000, so it keeps to four digits.
    std::uint32_t year = (date / 10000) % 10000;
    std::uint32_t month = (date / 100) % 100;
    std::uint32_t day = date % 100;
    // 64 bits: damaged seconds plus a long period may pass 2^32.
    std::uint64_t total = std::uint64_t { seconds } + period;
    // Whole days go into day and the remainder stays as seconds; the loop then rolls the day over
    // as many months as needed. Example: 20230228 with seconds 86000 and period 800 makes 86800,
    // so day 29 and 400 seconds; February 2023 has 28 days, so the result is 20230301 with 400
    // seconds.
    day += static_cast<std::uint32_t>(total / 86400);
    total %= 86400;
    while (day > DaysInMonth(year, month)) {
        day -= DaysInMonth(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return DateAndSeconds { (year * 100 + month) * 100 + day, static_cast<std::uint32_t>(total) };
}

CBoundedString<16> FormatLatitude(std::int32_t latitude)
{
    // Latitude uses two degree digits with N or S; longitude uses three with E or W.
    return PositionText(latitude, 2, 'N', 'S');
}

CBoundedString<16> FormatLongitude(std::int32_t longitude)
{
    return PositionText(longitude, 3, 'E', 'W');
}

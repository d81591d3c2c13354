// Packed date-time words, date and time texts, and texts of geographic
// positions. The current time comes only from the platform clock, so tests
// set it with a manual clock.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

// Local date and time in one word, from the most significant bit:
// year - 2000 (6 bits, so years outside 2000..2063 wrap), month 4, day 5,
// hour 5, minute 6, second 6.
using PackedDateTime = std::uint32_t;

// The date-time record of the operating system, field by field.
struct SystemTime {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t dayOfWeek; // 0 Sunday .. 6 Saturday
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};
static_assert(sizeof(SystemTime) == 16);

SystemTime LocalSystemTimeNow();
SystemTime UtcSystemTimeNow();

// Day of week and milliseconds are not kept.
PackedDateTime PackDateTime(SystemTime time);
PackedDateTime PackedLocalTimeNow();

// "YYYY-MM-DD hh:mm:ss" (19 characters).
CBoundedString<32> FormatPackedDateTime(PackedDateTime packed);
CBoundedString<32> FormatSystemTime(SystemTime time);
// "YYYY-MM-DD hh:mm:ss.mmm" (23 characters).
CBoundedString<32> FormatSystemTimeMs(SystemTime time);
CBoundedString<32> FormatUtcNow();
CBoundedString<32> FormatLocalNow();
CBoundedString<32> FormatUtcNowMs();
CBoundedString<32> FormatLocalNowMs();

// A date number YYYYMMDD as "YYYY-MM-DD"; a year above 9999 keeps all its
// digits.
CBoundedString<16> FormatDateNumber(std::uint32_t date);

// Days of a month of the Gregorian calendar; 31 for a month outside 1..12.
std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month);
// A date number YYYYMMDD (its year cut to four digits) and seconds since
// midnight moved on by a period, carried across days, months and years.
struct DateAndSeconds {
    std::uint32_t date;
    std::uint32_t seconds;
};
DateAndSeconds AdvanceDateNumber(std::uint32_t date, std::uint32_t seconds, std::uint32_t period);

// Positions in thousandths of an arc-second, positive north and east:
// "dd:mm:ss.hhN" / "ddd:mm:ss.hhE", the last thousandth dropped.
CBoundedString<16> FormatLatitude(std::int32_t latitude);
CBoundedString<16> FormatLongitude(std::int32_t longitude);

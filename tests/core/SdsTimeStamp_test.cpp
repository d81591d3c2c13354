/*
 * Checks that GetSdsTimeStamp reads the installed platform clock's local time into a date packed
 * as year*10000 + month*100 + day and a count of seconds since midnight. It also checks that
 * IsOlder orders two stamps by date before seconds. The fixture installs a manual clock for each
 * test and removes it afterwards, and StampAt sets that clock before every read, so each stamp
 * reflects exactly the time it was given.
 */
#include "core/SdsTimeStamp.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {

PlatformLocalTime At(int year, int month, int day, int hour, int minute, int second)
{
    return { .year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second };
}

class SdsTimeStampTest : public ::testing::Test {
protected:
    void SetUp() override { SetPlatformClock(&clock); }
    // Clearing the clock matters because clock is a member and is destroyed with the fixture.
    void TearDown() override { SetPlatformClock(nullptr); }

    SdsTimeStamp StampAt(const PlatformLocalTime& local)
    {
        clock.SetLocalTime(local);
        return GetSdsTimeStamp();
    }

    CManualClock clock;
};

TEST_F(SdsTimeStampTest, DateAndSecondsOfTheLocalTime)
{
    const SdsTimeStamp stamp = StampAt(At(2009, 2, 19, 13, 45, 30));
    EXPECT_EQ(stamp.date, 20090219u);
    // 13:45:30 gives 46800 + 2700 + 30 = 49530.
    EXPECT_EQ(stamp.seconds, 13u * 3600 + 45 * 60 + 30);
    // The last second of a day is 86399 and the first is 0.
    EXPECT_EQ(StampAt(At(2026, 12, 31, 23, 59, 59)).seconds, 86399u);
    EXPECT_EQ(StampAt(At(2026, 12, 31, 0, 0, 0)).seconds, 0u);
}

// The stamp just before a change is older than the one just after it, even
// where the seconds start again from 0.
TEST_F(SdsTimeStampTest, OrderAcrossMidnightAndDateChanges)
{
    struct Case {
        const char* name;
        PlatformLocalTime before;
        PlatformLocalTime after;
    };
    const Case cases[] = {
        { "one second", At(2026, 6, 1, 12, 0, 0), At(2026, 6, 1, 12, 0, 1) },
        { "midnight", At(2026, 6, 1, 23, 59, 59), At(2026, 6, 2, 0, 0, 0) },
        { "end of a month", At(2026, 1, 31, 23, 59, 59), At(2026, 2, 1, 0, 0, 0) },
        { "end of a year", At(2026, 12, 31, 23, 59, 59), At(2027, 1, 1, 0, 0, 0) },
        { "a later day, earlier hour", At(2026, 6, 1, 22, 0, 0), At(2026, 6, 9, 1, 0, 0) },
    };
    for (const Case& test : cases) {
        const SdsTimeStamp before = StampAt(test.before);
        const SdsTimeStamp after = StampAt(test.after);
        EXPECT_TRUE(IsOlder(before, after)) << test.name;
        EXPECT_FALSE(IsOlder(after, before)) << test.name;
    }
    const SdsTimeStamp same = StampAt(At(2026, 6, 1, 8, 0, 0));
    EXPECT_FALSE(IsOlder(same, same));
}

} // namespace

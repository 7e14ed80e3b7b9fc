// LocalClock against localtime_r, minute by minute and at odd seconds,
// across changes of offset, in zones of whole-hour, half-hour and
// quarter-hour offsets, and one that counts leap seconds.
#include "capture/localclock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/xmltv/xmltv_support.h"

TEST(LocalClock, BreaksDownAsLocaltimeDoes)
{
    struct Span {
        const char* tz;
        long long from;  // Unix seconds; two days from here are checked
    };
    const Span spans[] = {
        {"Europe/Rome", 1711846800LL - 86400},       // summer time begins 2024-03-31
        {"Europe/Rome", 1729990800LL - 86400},       // and ends 2024-10-27
        {"America/New_York", 1710054000LL - 86400},  // 2024-03-10
        {"Asia/Kolkata", 1715700000LL},              // +05:30
        {"Asia/Kathmandu", 1715700000LL},            // +05:45
        {"Australia/Lord_Howe", 1712415600LL - 86400},  // half an hour back, 2024-04-07
        {"right/Europe/Rome", 1715700000LL},         // leap seconds counted
        {"UTC", -2147483648LL},                      // the ends of the replay times
        {"Europe/Rome", 2147483647LL - 2 * 86400},
    };
    for (const Span& s : spans) {
        TzScope zone(s.tz);
        LocalClock clock;
        int checked = 0;
        for (long long t = s.from; t < s.from + 2 * 86400; t += 60 + (checked % 7 == 0 ? 37 : 0)) {
            const time_t tt = static_cast<time_t>(t);
            struct tm want = {}, got = {};
            ASSERT_TRUE(localtime_r(&tt, &want));
            clock.BrokenDown(tt, &got);
            ASSERT_EQ(got.tm_year, want.tm_year) << s.tz << " " << t;
            ASSERT_EQ(got.tm_mon, want.tm_mon) << s.tz << " " << t;
            ASSERT_EQ(got.tm_mday, want.tm_mday) << s.tz << " " << t;
            ASSERT_EQ(got.tm_hour, want.tm_hour) << s.tz << " " << t;
            ASSERT_EQ(got.tm_min, want.tm_min) << s.tz << " " << t;
            ASSERT_EQ(got.tm_sec, want.tm_sec) << s.tz << " " << t;
            ++checked;
        }
        EXPECT_GT(checked, 2000) << s.tz;
    }
}

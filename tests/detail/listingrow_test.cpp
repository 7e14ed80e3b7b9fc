// The listing's rows are written by hand; they must be what the printf
// formats of the rows give, cut as snprintf cuts, and the day clock must
// give what gmtime_r gives.
#include "viewer/listingrow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Builds the expected row by running each layout's printf format through snprintf into a string
// prefilled with 0x7f bytes. Bytes past the terminator stay in the comparison, so a writer that
// stops elsewhere or leaves other bytes behind fails. Layouts 1 and 2 differ only in whether day
// or month comes first; any layout outside 0 to 3 gives the fixed message.
std::string Reference(size_t size, int layout, const RowTime& t, const char* weekday, const char* title,
                      int duration)
{
    std::string out(size, '\x7f');
    switch (layout) {
    case 0: snprintf(&out[0], size, "%02d:%02d %c %s \t%c %d'", t.hour, t.minute, '|', title, '|', duration); break;
    case 1:
        snprintf(&out[0], size, "%02d/%02d, %02d:%02d %c %s \t%c %d'", t.mday, t.month, t.hour, t.minute, '|', title,
                 '|', duration);
        break;
    case 2:
        snprintf(&out[0], size, "%02d/%02d, %02d:%02d %c %s \t%c %d'", t.month, t.mday, t.hour, t.minute, '|', title,
                 '|', duration);
        break;
    case 3:
        snprintf(&out[0], size, "%s %02d/%02d, %02d:%02d %c %s \t%c %d'", weekday, t.month, t.mday, t.hour, t.minute,
                 '|', title, '|', duration);
        break;
    default: snprintf(&out[0], size, "%s", "invalid date format in ini file"); break;
    }
    return out;
}

// Uses the same size and the same 0x7f prefill as Reference, so the two strings differ only where
// FormatEventRow and snprintf write differently.
std::string Written(size_t size, int layout, const RowTime& t, const char* weekday, const char* title, int duration)
{
    std::string out(size, '\x7f');
    FormatEventRow(&out[0], size, layout, t, weekday, title, duration);
    return out;
}

// One draw in three picks an edge value. These change the printed width or the sign: 9 and 10, 99
// and 100, negatives, and INT_MIN with the longest decimal text. The other draws fall in -50..149,
// since rng() % 200 gives 0..199 and 50 is taken off.
int AnyInt(std::mt19937& rng)
{
    static const int kEdges[] = {0, 1, 9, 10, 99, 100, -1, -9, -10, 12345, INT_MAX, INT_MIN, INT_MIN + 1};
    if (rng() % 3 == 0)
        return kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])];
    return static_cast<int>(rng() % 200) - 50;
}

}  // namespace

TEST(ListingRow, EveryLayoutIsItsPrintfFormatCutAsSnprintfCuts)
{
    std::mt19937 rng(7);
    const size_t sizes[] = {1, 2, 3, 5, 8, 20, 40, 100, 1000};
    for (int i = 0; i < 20000; ++i) {
        RowTime t;
        // Three draws in four keep a field in its usual range; the fourth draw uses AnyInt, so
        // negative and over-wide numbers also reach the %02d fields.
        t.hour = rng() % 4 ? static_cast<int>(rng() % 24) : AnyInt(rng);
        t.minute = rng() % 4 ? static_cast<int>(rng() % 60) : AnyInt(rng);
        t.mday = rng() % 4 ? static_cast<int>(1 + rng() % 31) : AnyInt(rng);
        t.month = rng() % 4 ? static_cast<int>(1 + rng() % 12) : AnyInt(rng);
        // No layout prints the weekday number, so it is fixed.
        t.weekday = 0;
        // Zero to fifteen copies of one letter, so the empty weekday is covered too.
        const std::string weekday(rng() % 16, static_cast<char>('a' + rng() % 26));
        // Up to past a whole row, so that both the cut and the uncut paths run.
        const size_t titleLength = rng() % 2 ? rng() % 40 : rng() % 1100;
        const std::string title(titleLength, static_cast<char>('A' + rng() % 26));
        const int duration = AnyInt(rng);
        // Gives -1..5, so the default branch is reached from both sides of the four real layouts.
        const int layout = static_cast<int>(rng() % 7) - 1;
        // Size 1 leaves room only for the terminator, so nothing of the row fits; 1000 holds most
        // rows whole.
        const size_t size = sizes[rng() % (sizeof sizes / sizeof sizes[0])];
        ASSERT_EQ(Reference(size, layout, t, weekday.c_str(), title.c_str(), duration),
                  Written(size, layout, t, weekday.c_str(), title.c_str(), duration))
            << "layout " << layout << ", size " << size << ", title of " << titleLength;
    }
}

TEST(ListingRow, DaySeparatorIsItsPrintfFormat)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 5000; ++i) {
        RowTime t = {};
        t.mday = AnyInt(rng);
        t.month = AnyInt(rng);
        const std::string weekday(rng() % 1100, 'w');
        // Sizes 1..1000 against weekdays of up to 1099 characters, so long weekdays are cut at
        // every point of the separator.
        const size_t size = 1 + rng() % 1000;
        std::string expected(size, '\x7f');
        snprintf(&expected[0], size, "**** %s, %02d/%02d ****", weekday.c_str(), t.mday, t.month);
        std::string written(size, '\x7f');
        FormatDayRow(&written[0], size, weekday.c_str(), t);
        ASSERT_EQ(expected, written) << "size " << size;
    }
}

TEST(ListingRow, ClockGivesWhatGmtimeGives)
{
    // Listings run forwards mostly, but a file may hold anything: steps of
    // every size in both directions, days crossed, times before 1970 and
    // at the ends of the 32-bit range.
    std::mt19937 rng(3);
    // The steps land one second either side of hour and day boundaries, and include whole weeks
    // and backward moves.
    const long long steps[] = {1, 59, 60, 600, 1200, 3599, 3600, 86399, 86400, 86401, 7 * 86400L, -1, -3600, -86400};
    // A single clock answers every call, so its results must hold whatever order and jumps the
    // times come in.
    RowClock clock;
    // -90000 s is one day and 3600 s before the epoch, so the walk starts among negative times.
    long long t = -90000;
    for (int i = 0; i < 200000; ++i) {
        // About one step in a thousand jumps to a random 32-bit time instead.
        if (rng() % 1000 == 0)
            t = static_cast<int32_t>(rng());
        else
            t += steps[rng() % (sizeof steps / sizeof steps[0])] + static_cast<long long>(rng() % 3);
        // The walk stays inside the 32-bit range; once it leaves, it restarts at 0.
        if (t > INT_MAX || t < INT_MIN)
            t = 0;
        const time_t now = static_cast<time_t>(t);
        struct tm expected;
        ASSERT_NE(nullptr, gmtime_r(&now, &expected));
        const RowTime got = clock.at(now);
        ASSERT_EQ(expected.tm_hour, got.hour) << t;
        ASSERT_EQ(expected.tm_min, got.minute) << t;
        ASSERT_EQ(expected.tm_mday, got.mday) << t;
        // gmtime_r counts months from 0, while RowTime counts them from 1.
        ASSERT_EQ(expected.tm_mon + 1, got.month) << t;
        ASSERT_EQ(expected.tm_wday, got.weekday) << t;
    }
    // The range ends and the first day boundary are checked after the walk. EXPECT_EQ lets every
    // failing field be reported, not only the first.
    for (long long edge : {static_cast<long long>(INT_MAX), static_cast<long long>(INT_MIN), 0LL, -1LL, 86399LL, 86400LL}) {
        const time_t now = static_cast<time_t>(edge);
        struct tm expected;
        ASSERT_NE(nullptr, gmtime_r(&now, &expected));
        const RowTime got = clock.at(now);
        EXPECT_EQ(expected.tm_hour, got.hour) << edge;
        EXPECT_EQ(expected.tm_min, got.minute) << edge;
        EXPECT_EQ(expected.tm_mday, got.mday) << edge;
        EXPECT_EQ(expected.tm_mon + 1, got.month) << edge;
        EXPECT_EQ(expected.tm_wday, got.weekday) << edge;
    }
}

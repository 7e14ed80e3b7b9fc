/*
 * Breaks a time_t into local date and time fields as localtime_r does, mostly by integer
 * arithmetic. Each hour is checked once, at its first and last second, against localtime_r, and
 * its offset is cached in a slot. The arithmetic is used only when the offset is the same at both
 * ends and reproduces both results. Other hours, such as one holding a zone change, go through
 * localtime_r for every call. Only year, month, day, hour, minute and second are ever set.
 */
#include "capture/localclock.h"

namespace {

const long kHour = 3600;
const long kDay = 86400;

// Rounds toward minus infinity: FloorDiv(-1, 3600) is -1 where -1 / 3600 is 0, so times before the
// epoch land in the right hour and day.
long long FloorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The civil date and time of s seconds since 1970-01-01 00:00 (proleptic
// Gregorian calendar; days to date after H. Hinnant's days_from_civil).
void Civil(long long s, struct tm* out)
{
    const long long days = FloorDiv(s, kDay);
    const long long secs = s - days * kDay;
    // Shifts the day count so each computed year begins in March, putting any leap day at the
    // year's end; m and y move back to January-based months.
    const long long z = days + 719468;
    const long long era = FloorDiv(z, 146097);
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    out->tm_year = static_cast<int>(y - 1900);
    out->tm_mon = static_cast<int>(m - 1);
    out->tm_mday = static_cast<int>(d);
    out->tm_hour = static_cast<int>(secs / kHour);
    out->tm_min = static_cast<int>(secs % kHour / 60);
    out->tm_sec = static_cast<int>(secs % 60);
}

bool SameFields(const struct tm& a, const struct tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

void LocalClock::BrokenDown(time_t t, struct tm* out)
{
    const long long number = FloorDiv(t, kHour);
    const time_t start = static_cast<time_t>(number * kHour);
    // The slot is the hour number modulo kSlots; another hour sharing the slot replaces its entry
    // when the starts differ.
    Hour& h = hours_[static_cast<unsigned long long>(number) % kSlots];
    if (!h.known || h.start != start) {
        h.start = start;
        h.known = true;
        const time_t last = start + kHour - 1;
        struct tm first, end, civil;
        h.plain = localtime_r(&start, &first) && localtime_r(&last, &end) && first.tm_gmtoff == end.tm_gmtoff;
        if (h.plain) {
            h.offset = first.tm_gmtoff;
            Civil(static_cast<long long>(start) + h.offset, &civil);
            // The arithmetic must match localtime_r at both ends of the hour, or the hour is never
            // computed.
            h.plain = SameFields(civil, first);
            Civil(static_cast<long long>(last) + h.offset, &civil);
            h.plain = h.plain && SameFields(civil, end);
        }
    }
    if (h.plain) {
        Civil(static_cast<long long>(t) + h.offset, out);
        return;
    }
    // If localtime_r fails, out is left as it was.
    struct tm lt;
    if (localtime_r(&t, &lt)) {
        out->tm_year = lt.tm_year;
        out->tm_mon = lt.tm_mon;
        out->tm_mday = lt.tm_mday;
        out->tm_hour = lt.tm_hour;
        out->tm_min = lt.tm_min;
        out->tm_sec = lt.tm_sec;
    }
}

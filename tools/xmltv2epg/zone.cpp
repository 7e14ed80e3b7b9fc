/*
 * Parses XMLTV times into UTC seconds and the written offset, checking each date field and reading
 * the zone suffix as an offset or as a name in kNamedZones. The rest works on the process's zone:
 * KnownZone judges a TZ name, FixedZone builds a rule for a constant offset, and UseZone sets TZ.
 * LocalTime, OffsetAt and NextChange then read that zone through localtime_r, so UseZone must come
 * first for them to see the provider's zone.
 */
#include "tools/xmltv2epg/zone.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace xmltv2epg {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Years are counted from March so that the leap day ends each year; for 1970-01-01 the year
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080, giving 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int Digits(const char* p, int n)
{
    // Does not check its input: callers pass only runs already known to be digits.
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Zone names with the offsets that the XMLTV format's own tools give them
// where each is in use (BST is British summer time, CST North American).
struct NamedZone {
    const char* name;
    int offset;  // seconds east of UTC
};
const NamedZone kNamedZones[] = {
    {"UTC", 0},          {"UT", 0},           {"GMT", 0},          {"Z", 0},
    {"WET", 0},          {"WEST", 3600},      {"BST", 3600},       {"CET", 3600},
    {"MET", 3600},       {"CEST", 7200},      {"MEST", 7200},      {"EET", 7200},
    {"EEST", 10800},     {"EST", -5 * 3600},  {"EDT", -4 * 3600},  {"CST", -6 * 3600},
    {"CDT", -5 * 3600},  {"MST", -7 * 3600},  {"MDT", -6 * 3600},  {"PST", -8 * 3600},
    {"PDT", -7 * 3600},
};

bool TwoDigits(const char* p)
{
    return isdigit(static_cast<unsigned char>(p[0])) && isdigit(static_cast<unsigned char>(p[1]));
}

// The zone after the digits.
XmltvTime ParseZone(const char* p, int* offset, std::string* zone)
{
    while (*p == ' ')
        ++p;
    // A time with no zone at all is UTC.
    if (*p == '\0') {
        *offset = 0;
        return XmltvTime::kOk;
    }
    if (*p == '+' || *p == '-') {
        const int sign = *p == '-' ? -1 : 1;
        ++p;
        if (!TwoDigits(p))
            return XmltvTime::kBad;
        const int hh = Digits(p, 2);
        p += 2;
        if (*p == ':')
            ++p;
        if (!TwoDigits(p))
            return XmltvTime::kBad;
        const int mm = Digits(p, 2);
        p += 2;
        while (*p == ' ')
            ++p;
        // Only spaces may follow the offset; "-0530" gives -19800 and "+05:30" gives 19800.
        if (*p != '\0' || hh > 23 || mm > 59)
            return XmltvTime::kBad;
        *offset = sign * (hh * 3600 + mm * 60);
        return XmltvTime::kOk;
    }
    std::string name;
    // Letters are uppercased, so "cest" finds CEST; a name followed by anything but spaces, as in
    // "CET1", is bad.
    while (isalpha(static_cast<unsigned char>(*p)))
        name += static_cast<char>(toupper(static_cast<unsigned char>(*p++)));
    while (*p == ' ')
        ++p;
    if (name.empty() || *p != '\0')
        return XmltvTime::kBad;
    for (const NamedZone& z : kNamedZones) {
        if (name == z.name) {
            *offset = z.offset;
            return XmltvTime::kOk;
        }
    }
    *zone = name;
    return XmltvTime::kUnknownZone;
}

}  // namespace

XmltvTime ParseXmltvTime(const char* text, int64_t* utc, int* offset, std::string* zone)
{
    if (!text)
        return XmltvTime::kBad;
    const char* p = text;
    while (*p == ' ')
        ++p;
    size_t n = 0;
    while (isdigit(static_cast<unsigned char>(p[n])))
        ++n;
    // Only an even count of 6 to 14 digits is a time: "202403" is 1 March 2024 at 0:00.
    if (n < 6 || n > 14 || n % 2 != 0)
        return XmltvTime::kBad;
    const int year = Digits(p, 4), month = Digits(p + 4, 2);
    const int day = n >= 8 ? Digits(p + 6, 2) : 1;
    const int hour = n >= 10 ? Digits(p + 8, 2) : 0;
    const int minute = n >= 12 ? Digits(p + 10, 2) : 0;
    const int second = n >= 14 ? Digits(p + 12, 2) : 0;
    // February allows 29 here, and the leap test below rejects that day in other years; a second
    // of 60 is let through.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !IsLeap(year)) ||
        hour > 23 || minute > 59 || second > 60)
        return XmltvTime::kBad;
    int off = 0;
    const XmltvTime z = ParseZone(p + n, &off, zone);
    if (z != XmltvTime::kOk)
        return z;
    // Local wall time minus the offset is UTC: 20240301120000 +0100 gives 11:00 UTC. *utc and
    // *offset are written only on success.
    const int64_t wall = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    *utc = wall - off;
    *offset = off;
    return XmltvTime::kOk;
}

bool KnownZone(const std::string& name)
{
    if (name.empty())
        return false;
    // A leading colon is dropped; an absolute path counts when readable, and other names without
    // ".." are looked up under TZDIR or /usr/share/zoneinfo.
    std::string file = name[0] == ':' ? name.substr(1) : name;
    if (!file.empty() && file[0] == '/')
        return access(file.c_str(), R_OK) == 0;
    if (file.find("..") == std::string::npos) {
        const char* dir = getenv("TZDIR");
        std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + file;
        if (access(path.c_str(), R_OK) == 0)
            return true;
    }
    // Failing those, a digit marks a POSIX rule such as "CET-1CEST", except in a name that began
    // with a colon.
    for (char c : name)
        if (isdigit(static_cast<unsigned char>(c)))
            return name[0] != ':';
    return false;
}

// For 19800 this gives "<+0530>-05:30:00", and for -3600 "<-0100>+01:00:00".
std::string FixedZone(int offset)
{
    // POSIX counts west of UTC as positive: +02:00 is "<+0200>-02:00".
    const int a = offset < 0 ? -offset : offset;
    char buf[64];
    snprintf(buf, sizeof buf, "<%c%02d%02d>%c%02d:%02d:%02d", offset < 0 ? '-' : '+', a / 3600, a % 3600 / 60,
             offset < 0 ? '+' : '-', a / 3600, a % 3600 / 60, a % 60);
    return buf;
}

void UseZone(const std::string& name)
{
    setenv("TZ", name.c_str(), 1);
    // tzset makes the C library take up the new TZ before the next localtime_r.
    tzset();
}

struct tm LocalTime(int64_t t)
{
    time_t tt = static_cast<time_t>(t);
    struct tm bd;
    if (!localtime_r(&tt, &bd))
        memset(&bd, 0, sizeof bd);
    return bd;
}

int OffsetAt(int64_t t)
{
    return static_cast<int>(LocalTime(t).tm_gmtoff);
}

bool NextChange(int64_t after, int64_t limit, int64_t* at)
{
    const int first = OffsetAt(after);
    int64_t lo = after;
    for (int64_t hi = after; hi < limit;) {
        // Each step is at most a day and never passes limit; when after is already at or past
        // limit, no step is taken and the result is false.
        hi = hi + 86400 < limit ? hi + 86400 : limit;
        if (OffsetAt(hi) != first) {
            // The change lies in (lo, hi]: halve down to the second.
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (OffsetAt(mid) != first)
                    hi = mid;
                else
                    lo = mid;
            }
            *at = hi;
            return true;
        }
        lo = hi;
    }
    return false;
}

}  // namespace xmltv2epg

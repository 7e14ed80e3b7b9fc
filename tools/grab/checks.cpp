/*
 * Checks run around the capture, each returning its result rather than acting on it. OutputProblem
 * probes an output path, and the folder a new file would go in, with stat and access.
 * HourMarkersSeen counts the non-negative cells of the capture's hour-marker grid. ZoneMismatch
 * compares the machine's local offset at a box instant with the broadcast's. An empty string means
 * no problem for both checks that return text.
 */
#include "tools/grab/checks.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace {

// Formats seconds as a signed hours:minutes offset and drops leftover seconds: -5400 gives
// "-01:30", 19800 gives "+05:30".
std::string OffsetText(long seconds)
{
    const long a = seconds < 0 ? -seconds : seconds;
    char buf[32];
    snprintf(buf, sizeof buf, "%c%02ld:%02ld", seconds < 0 ? '-' : '+', a / 3600, a % 3600 / 60);
    return buf;
}

}  // namespace

std::string OutputProblem(const std::string& path)
{
    if (path.empty() || path == "-")
        return std::string();
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return strerror(EISDIR);
        if (access(path.c_str(), W_OK) != 0)
            return strerror(errno);
        // A file is replaced by one made beside it; a device or a FIFO is
        // written in place.
        if (!S_ISREG(st.st_mode))
            return std::string();
        // For a link, the folder checked below becomes that of the file it points to; when
        // realpath fails, the path is kept as given.
        if (realpath(path.c_str(), resolved))
            target = resolved;
    }
    const size_t slash = target.rfind('/');
    // "epg.dat" gives ".", "/epg.dat" gives "/", and "out/epg.dat" gives "out".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0)
        return strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return strerror(ENOTDIR);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return strerror(errno);
    return std::string();
}

int HourMarkersSeen(const CaptureData& cap)
{
    int n = 0;
    for (int d = 0; d < kMarkerDays; ++d)
        for (int h = 0; h < kMarkerHours; ++h)
            n += cap.hourMarkers[d][h] >= 0;
    return n;
}

std::string ZoneMismatch(const TimeOffsets& o, int clockCorrection, long long now)
{
    // This is the offset in force at now: the current one before timeOfChange, the next one from
    // it on.
    const long broadcast = (now < o.timeOfChange ? o.currentOffset : o.nextOffset) - clockCorrection;
    // now is box time: the machine's clock with the correction added.
    const time_t machineNow = static_cast<time_t>(now - clockCorrection);
    struct tm bd;
    if (!localtime_r(&machineNow, &bd) || bd.tm_gmtoff == broadcast)
        return std::string();
    char day[32];
    strftime(day, sizeof day, "%Y-%m-%d", &bd);
    const char* tz = getenv("TZ");
    // An empty TZ is shown as a pair of quotes, so the warning still names it.
    const std::string zone = tz ? std::string("TZ=") + (*tz ? tz : "\"\"") : std::string("TZ unset");
    return "warning: this machine's time zone (" + zone + ", " + OffsetText(bd.tm_gmtoff) +
           ") is not the broadcast's (" + OffsetText(broadcast) + " on " + day +
           "): the replays' dates and times are written in the machine's; set TZ to the provider's zone "
           "(TZ=Europe/Rome for an Italian broadcaster)";
}

// XMLTV times and the provider's time zone.
//
// An XMLTV time is "YYYYMMDDhhmmss +hhmm" or any initial substring of the
// digits down to "YYYYMM" (what is left off reads as the first day, 0 h,
// 0 min, 0 s), then optionally a zone: an offset ("+hhmm", "-hhmm",
// "+hh:mm"), a name of the table in zone.cpp ("BST", "CEST", "UTC", ...),
// or none, which is UTC.
//
// The provider's zone is the environment's TZ, set by this program for the
// whole run: the C library's rules give each instant's offset, and the
// first change of offset after an instant is found by stepping a day at a
// time and halving.
#ifndef UDOVOR_XMLTV2EPG_ZONE_H
#define UDOVOR_XMLTV2EPG_ZONE_H

#include <cstdint>
#include <ctime>
#include <string>

namespace xmltv2epg {

enum class XmltvTime {
    kOk,
    kBad,          // not an XMLTV time
    kUnknownZone,  // a time whose zone name is not in the table (*zone holds it)
};
XmltvTime ParseXmltvTime(const char* text, int64_t* utc, int* offset, std::string* zone);

// True when name is a zone of the time zone database or a POSIX TZ rule
// (which holds a digit); the C library takes anything else as UTC quietly.
bool KnownZone(const std::string& name);
// The POSIX rule of a zone that is always offset seconds east of UTC.
std::string FixedZone(int offset);

// Makes name the process's zone (TZ).
void UseZone(const std::string& name);
// The offset of the process's zone at t, in seconds east of UTC.
int OffsetAt(int64_t t);
// The first instant after `after`, up to `limit`, at which the offset
// differs from the one at `after`; false when there is none.
bool NextChange(int64_t after, int64_t limit, int64_t* at);
// t broken down in the process's zone.
struct tm LocalTime(int64_t t);

}  // namespace xmltv2epg

#endif

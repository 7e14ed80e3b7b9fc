// The listing's row texts, written without printf: a fill makes hundreds of
// them. Each gives exactly what the printf format beside it gives, cut to
// fit as snprintf cuts.
#ifndef UDOVOR_VIEWER_LISTINGROW_H
#define UDOVOR_VIEWER_LISTINGROW_H

#include <cstddef>
#include <ctime>

// The fields of a start time that the rows show.
struct RowTime {
    int hour;
    int minute;
    int mday;
    int month;    // 1 to 12
    int weekday;  // 0 (Sunday) to 6
};

// The RowTime of a time value as gmtime_r gives it, calling gmtime_r once
// per day of the times asked for: later times of the same day are counted
// on from the day's first answer.
class RowClock {
public:
    RowTime at(time_t t);

private:
    bool valid_ = false;
    time_t base_ = 0;  // the time value gmtime_r was last asked for
    long baseSecond_ = 0;  // its second of the day
    struct tm baseTm_ = {};
};

// "**** %s, %02d/%02d ****" of the weekday name, the day and the month.
void FormatDayRow(char* out, size_t size, const char* weekday, const RowTime& t);

// The event's row in date layout 0 to 3:
//   0 "%02d:%02d | %s \t| %d'"                   hour, minute
//   1 "%02d/%02d, %02d:%02d | %s \t| %d'"        day, month, hour, minute
//   2 the same with month and day swapped
//   3 "%s %02d/%02d, %02d:%02d | %s \t| %d'"     weekday name, month, day, ...
// with the title and the duration; any other layout gives
// "invalid date format in ini file".
void FormatEventRow(char* out, size_t size, int layout, const RowTime& t, const char* weekday, const char* title,
                    int duration);

#endif

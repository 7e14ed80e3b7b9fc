// localtime_r for the many replay times of one capture, which fall into few
// hours: the zone's offset is looked up once per hour of Unix time, and the
// date and time are then computed from it. An hour whose two ends do not
// break down exactly as that offset says (a change of offset inside it, an
// offset that is not whole hours, a zone that counts leap seconds) is left
// to localtime_r, time by time. The zone is the environment's (TZ).
#ifndef UDOVOR_CAPTURE_LOCALCLOCK_H
#define UDOVOR_CAPTURE_LOCALCLOCK_H

#include <ctime>

class LocalClock {
public:
    // What localtime_r gives for t: year, month, day, hour, minute, second.
    // The other fields are left as they are.
    void BrokenDown(time_t t, struct tm* out);

private:
    // The hours looked up, each in the slot of its number modulo kSlots.
    struct Hour {
        time_t start = 0;
        bool known = false;  // whether start has been looked up
        bool plain = false;  // whether the hour breaks down by offset
        long offset = 0;     // seconds east of UTC in that hour
    };
    static const int kSlots = 256;
    Hour hours_[kSlots];
};

#endif

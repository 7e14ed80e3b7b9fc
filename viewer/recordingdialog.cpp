// The listing window's recording members: the clash check behind the
// details box and the writing of the timer entry on Yes.
#include <vector>

#include "common/settings.h"
#include "common/textsize.h"
#include "timers/recording.h"
#include "timers/servicelist.h"
#include "timers/timerlist.h"
#include "viewer/channellistdetail.h"

// Reads the timer file name from the ini settings, or the default if none is set. Scans that file
// into timer pairs and returns 1 if any of them clashes with the span from begin lasting length,
// else 0.
int eChannelListDetail::CheckOverlap(int begin, int length)
{
    char fileName[kTextSize];
    CopyText(fileName, ReadINIValue(kTimerFileKey, kTimerFileDefault), sizeof fileName);
    std::vector<TimerPair> timers;
    ScanTimerList(fileName, &timers);
    return AnyTimerClashes(timers, begin, length) ? 1 : 0;
}

int eChannelListDetail::DoEPGRecord(int index)
{
    // An index outside the record table returns -1 before any file is read.
    if (index < 0 || index >= kEventRecords)
        return -1;
    const EventRecord& r = m_records[index];
    // The begin and length that are written come from this interval, not straight from the event's
    // start and duration.
    const RecordingInterval interval = ReadRecordingInterval(r.start, r.duration);

    char name[kTextSize];
    char mapped[kTextSize];
    ChannelNameFromTitle(m_channelTitle, name, sizeof name);
    MapChannelName(name, mapped, sizeof mapped);

    char serviceFile[kTextSize];
    CopyText(serviceFile, ReadINIValue(kServiceFileKey, kServiceFileDefault), sizeof serviceFile);
    ServiceIdentity id;
    const int found = LookupService(serviceFile, mapped, &id);
    // A failed service lookup returns its own nonzero code, and the timer file is left untouched.
    if (found != 0)
        return found;

    char timerFile[kTextSize];
    CopyText(timerFile, ReadINIValue(kTimerFileKey, kTimerFileDefault), sizeof timerFile);
    if (AppendTimerEntry(timerFile, id, r.title, interval.begin, interval.length) != 0)
        return -1;
    // Set only after the entry is written, so any failure leaves it as it was.
    m_progRecord = true;
    return 0;
}

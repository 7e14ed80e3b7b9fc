// One event of the programme listing or the time grid, as read from the EPG
// data file, kept for the details box and the recording dialogue.
#ifndef UDOVOR_VIEWER_EVENTRECORD_H
#define UDOVOR_VIEWER_EVENTRECORD_H

#include "epgfile/epgfile.h"
#include "host/elistbox.h"

const int kEventRecords = 512;  // records of one window

struct EventRecord : EpgEvent {
    eListBoxEntryText* entry;  // the row showing it (listing only); owned by the list
};

// Empty texts, zero numbers, no row.
void ClearEventRecord(EventRecord& r);

#endif

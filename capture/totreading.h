// One reading of the Time Offset Table on a demux device: open, filter on
// its PID and table, one section (reports of lost sections passed over, and
// a section that fails its CRC_32 read again as such a report), stop, close. The capture, the listing's transponder time and the
// grabber's clock read the TOT through here and each says in its own words
// what failed.
#ifndef UDOVOR_CAPTURE_TOTREADING_H
#define UDOVOR_CAPTURE_TOTREADING_H

#include <cstdint>

#include "capture/capture_reporter.h"

struct TotReading {
    bool opened = false;    // the device could be opened
    bool filtered = false;  // the filter was set
    int length = 0;         // the section's bytes; 0 or less when none was read
};

// What to do when the filter cannot be set: give up the reading, or read
// on (the read then tells).
enum class OnFilterFailure { kGiveUp, kReadOn };

// section has room for kMaxSectionSize bytes (capture/demux.h). The demux
// layer's own errors go to reporter.
TotReading ReadTotSection(const char* device, uint8_t* section, OnFilterFailure onFilterFailure,
                          CaptureReporter& reporter);

#endif

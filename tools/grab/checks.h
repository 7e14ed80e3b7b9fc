// What the grabber checks around the capture: that each output can be
// written before anything is captured, that a recording held a whole turn
// of the title carousel, and that the machine's time zone, in which the
// replays are written, is the broadcast's.
#ifndef UDOVOR_GRAB_CHECKS_H
#define UDOVOR_GRAB_CHECKS_H

#include <string>

#include "capture/capture_data.h"

// Empty when path can be written: an existing file, device or FIFO that
// is writable, or a new file in a folder that exists and is writable (for
// a link, the folder of the file it points to). Else the system's reason.
std::string OutputProblem(const std::string& path);

// The hour markers a title turn met, of the kMarkerDays x kMarkerHours a
// whole turn of the carousel carries.
int HourMarkersSeen(const CaptureData& cap);

// Empty when the machine's zone (TZ) has the broadcast's offset at `now`
// (box time); else the warning line that says so and names TZ.
std::string ZoneMismatch(const TimeOffsets& offsets, int clockCorrection, long long now);

#endif

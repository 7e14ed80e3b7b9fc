// Writes the guide of a capture from the event tables as an EPG data file
// through the file's one writer: one channel block per service with events,
// each event whole.
#ifndef UDOVOR_CAPTURE_EIT_WRITER_H
#define UDOVOR_CAPTURE_EIT_WRITER_H

#include <cstdio>
#include <vector>

#include "capture/capture_data.h"
#include "capture/capture_reporter.h"
#include "capture/eit_guide.h"

// The file's bytes to f: 0, or the error number of the first failed write.
int WriteEitData(const std::vector<GuideChannel>& guide, const TimeOffsets& offsets, FILE* f,
                 CaptureReporter* reporter = nullptr);

// The whole file, saved safely: 0, or -1 after the writer's own error.
// The reporter's ChannelWriting is told before each channel.
int WriteEitFile(const std::vector<GuideChannel>& guide, const TimeOffsets& offsets, const char* fileName,
                 CaptureReporter& reporter);

#endif

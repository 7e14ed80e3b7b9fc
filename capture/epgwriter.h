// Writes one capture as an EPG data file, through the safe save of
// epgfile/safesave.h: a failure (a full disk, say) leaves the previous guide
// as it was.
#ifndef UDOVOR_CAPTURE_EPGWRITER_H
#define UDOVOR_CAPTURE_EPGWRITER_H

#include <cstdio>
#include <functional>

#include "capture/capture_data.h"
#include "capture/capture_reporter.h"
#include "epgfile/eventwriter.h"  // SetEpgWriteFailureForTests

// 0 when the file was written. -1 without an error when the capture saw no
// hour marker; -1 after an error to the reporter for an empty name or a
// file that cannot be created; -1 after a log line when a write fails.
// The reporter's ChannelWriting is told before the pass of each channel
// slot. now: the box's time; events that ended by then are left out.
int WriteEpgFile(const CaptureData& cap, const char* fileName, long now, CaptureReporter& reporter);

// The file fileName (under the box root) written by write through a safe
// save: 0, or -1 after an error to the reporter for an empty name or a file
// that cannot be created, or after a log line when write (its first
// failed write's error number, else 0) or the save fails.
int SaveCaptureFile(const char* fileName, CaptureReporter& reporter, const std::function<int(FILE*)>& write);

// The whole file's bytes to f, without the temporary name, sync or rename:
// 0, or the error number of the first failed write.
int WriteEpgData(const CaptureData& cap, FILE* f, long now, const std::function<void(int)>& progress);

// Whether the file would hold at least one event: a title of a written
// channel slot that has not ended by now.
bool WritesAnyEvent(const CaptureData& cap, long now);

#endif

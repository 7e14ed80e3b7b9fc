// The one place that knows about demux devices. Table readers open a
// device path, set one section filter, read whole sections, stop and close,
// through these calls; what stands behind a handle depends on the path:
//   - a character device (or anything not a regular file): the kernel's DVB
//     demux;
//   - a regular file: a recorded MPEG transport stream, replayed endlessly
//     with real section reassembly;
//   - in tests: whatever the opener set with SetDemuxOpenerForTests gives.
#ifndef UDOVOR_CAPTURE_DEMUX_H
#define UDOVOR_CAPTURE_DEMUX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/capture_reporter.h"
#include "capture/section_filter.h"

// The largest section a read delivers.
const size_t kMaxSectionSize = 4096;

// What a read gives besides a section's length (0: an empty read).
const int kDemuxTimedOut = -1;     // no section within the filter's time-out
const int kDemuxLostSections = -2; // sections were lost (the filter's buffer
                                   // overflowed, or the stream fell out of step);
                                   // the filter runs on and later reads can succeed

// A read of a table of one section passes over this many reports of lost
// sections: they may have been another table's, and the table's own section
// comes round again.
const int kMaxLostReports = 3;

// One opened demux: one filter at a time, one section per read.
class DemuxSource {
public:
    virtual ~DemuxSource() = default;
    // Negative on failure.
    virtual int SetFilter(const SectionFilter& f) = 0;
    virtual int Stop() = 0;
    // One whole matching section into buf (at most size bytes): its length;
    // kDemuxTimedOut when none came within the filter's time-out, after
    // which the filter is ready again; kDemuxLostSections when sections
    // went missing before this read.
    virtual int Read(uint8_t* buf, size_t size) = 0;
};

// Opens the device read-write: a handle, or -1. A recorded stream that is
// not a transport stream is refused here, with an error to the reporter;
// its later errors go there too, so the reporter outlives the handle.
int DemuxOpen(const char* path, CaptureReporter& reporter);
int DemuxSetFilter(int handle, const SectionFilter* f);
int DemuxStop(int handle);
int DemuxRead(int handle, uint8_t* buf, size_t size);
// A check of a whole section as read; false: the section is damaged.
using SectionCheck = bool (*)(const uint8_t* section, size_t length);
// DemuxRead for a table of one section: up to kMaxLostReports reports of
// lost sections are passed over. With a check, a section that fails it
// counts as such a report: it is read again, as a lost one is.
int DemuxReadOne(int handle, uint8_t* buf, size_t size, SectionCheck check = nullptr);
int DemuxClose(int handle);

// Tests: every DemuxOpen asks this opener instead of the devices (a null
// source is a failed open). An empty function restores the devices.
using DemuxOpener = std::function<std::unique_ptr<DemuxSource>(const char* path)>;
void SetDemuxOpenerForTests(DemuxOpener opener);

// Handles open right now (tests check that readers close theirs).
int DemuxOpenHandles();

#endif

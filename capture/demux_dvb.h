// The kernel's DVB demux device behind a demux handle.
//
// The kernel does not keep a demux's promise by itself: its filter time-out
// covers only the first section and a timed-out filter stays dead; when the
// reader falls behind, the filter's buffer is thrown away (EOVERFLOW) and
// later reads can return pieces that are not whole sections. So every read
// here waits in poll() for at most the filter's time-out, a time-out or an
// overflow restarts the filter, an interrupted call is retried, and a read
// that is not one whole section is rejected as lost sections. Before its
// filter is set, each table asks for a buffer of its own size
// (capture/filter_buffer.h); a driver that refuses keeps its default.
#ifndef UDOVOR_CAPTURE_DEMUX_DVB_H
#define UDOVOR_CAPTURE_DEMUX_DVB_H

#include <sys/types.h>

#include <memory>

#include "capture/demux.h"

// The calls the reader makes on the device, as the system gives them
// (a negative result with errno set on failure); tests stand in for it.
class DvbDevice {
public:
    virtual ~DvbDevice() = default;
    // poll() for input: > 0 ready, 0 when timeoutMs passed first.
    virtual int Poll(int timeoutMs) = 0;
    virtual ssize_t Read(uint8_t* buf, size_t size) = 0;
    // DMX_SET_BUFFER_SIZE: refused once the filter runs.
    virtual int SetBufferSize(size_t bytes) = 0;
    virtual int SetFilter(const SectionFilter& f) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
};

// Null when the device cannot be opened.
std::unique_ptr<DemuxSource> OpenDvbDemux(const char* path);

// The same reader over a device of the caller's, and the kernel's device on
// an open descriptor (which it closes).
std::unique_ptr<DemuxSource> DvbDemuxOver(std::unique_ptr<DvbDevice> device);
std::unique_ptr<DvbDevice> KernelDvbDevice(int fd);

// Whether n bytes read are one whole section: 3 + its section_length.
bool IsWholeSection(const uint8_t* buf, int n);

#endif

/*
 * Keeps a fixed table of opened sources indexed by handle, and each call checks the handle's range
 * and slot before forwarding, giving -1 otherwise. Opening uses the test opener when one is set, a
 * recorded stream for a regular file, or the DVB device; closing frees the slot for reuse.
 */
#include "capture/demux.h"

#include <sys/stat.h>

#include "capture/demux_dvb.h"
#include "capture/demux_ts.h"
#include "common/boxenv.h"

namespace {

// Table reads never overlap; a few slots leave room for the transponder
// time read of a listing window.
const int kMaxHandles = 8;

std::unique_ptr<DemuxSource> g_open[kMaxHandles];
DemuxOpener g_opener;

DemuxSource* Source(int handle)
{
    if (handle < 0 || handle >= kMaxHandles)
        return nullptr;
    return g_open[handle].get();
}

std::unique_ptr<DemuxSource> OpenSource(const char* path, CaptureReporter& reporter)
{
    if (g_opener)
        return g_opener(path);
    struct stat st;
    // A failed stat also leads to the DVB device.
    if (stat(BoxPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return OpenRecordedStream(path, reporter);
    return OpenDvbDemux(path);
}

}  // namespace

int DemuxOpen(const char* path, CaptureReporter& reporter)
{
    if (!path || !*path)
        return -1;
    int handle = -1;
    // The lowest free slot is taken; with all eight in use the open fails before any device is
    // touched.
    for (int i = 0; i < kMaxHandles && handle < 0; ++i)
        if (!g_open[i])
            handle = i;
    if (handle < 0)
        return -1;
    std::unique_ptr<DemuxSource> source = OpenSource(path, reporter);
    if (!source)
        return -1;
    g_open[handle] = std::move(source);
    return handle;
}

int DemuxSetFilter(int handle, const SectionFilter* f)
{
    DemuxSource* s = Source(handle);
    return s && f ? s->SetFilter(*f) : -1;
}

int DemuxStop(int handle)
{
    DemuxSource* s = Source(handle);
    return s ? s->Stop() : -1;
}

int DemuxRead(int handle, uint8_t* buf, size_t size)
{
    DemuxSource* s = Source(handle);
    if (!s || !buf)
        return -1;
    // Capped so that no source is asked for more than the largest section.
    if (size > kMaxSectionSize)
        size = kMaxSectionSize;
    return s->Read(buf, size);
}

int DemuxReadOne(int handle, uint8_t* buf, size_t size, SectionCheck check)
{
    auto read = [&] {
        int n = DemuxRead(handle, buf, size);
        return n > 0 && check && !check(buf, static_cast<size_t>(n)) ? kDemuxLostSections : n;
    };
    int n = read();
    // Up to four reads in all: a fourth lost report is returned to the caller.
    for (int lost = 0; n == kDemuxLostSections && lost < kMaxLostReports; ++lost)
        n = read();
    return n;
}

int DemuxClose(int handle)
{
    if (!Source(handle))
        return -1;
    g_open[handle].reset();
    return 0;
}

void SetDemuxOpenerForTests(DemuxOpener opener)
{
    g_opener = std::move(opener);
}

int DemuxOpenHandles()
{
    int n = 0;
    for (const auto& s : g_open)
        n += s ? 1 : 0;
    return n;
}

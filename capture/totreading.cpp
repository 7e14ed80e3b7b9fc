/*
 * Runs one TOT read through the demux layer and records in the result how far it got. After a
 * successful open the handle is always closed, and it is stopped first whenever a read was
 * attempted.
 */
#include "capture/totreading.h"

#include "capture/crc32.h"
#include "capture/demux.h"
#include "capture/tot.h"

TotReading ReadTotSection(const char* device, uint8_t* section, OnFilterFailure onFilterFailure,
                          CaptureReporter& reporter)
{
    TotReading r;
    int handle = DemuxOpen(device, reporter);
    if (handle < 0)
        return r;
    r.opened = true;
    SectionFilter f = MakeSectionFilter(kTotPid, kTotTableId);
    r.filtered = DemuxSetFilter(handle, &f) >= 0;
    if (!r.filtered && onFilterFailure == OnFilterFailure::kGiveUp) {
        DemuxClose(handle);
        return r;
    }
    r.length = DemuxReadOne(handle, section, kMaxSectionSize, SectionCrcOk);
    DemuxStop(handle);
    DemuxClose(handle);
    return r;
}

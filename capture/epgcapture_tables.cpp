// The single-section table reads of a capture (time offset,
// channel names, themes) and what they share with the carousel reads.
#include <ctime>

#include "capture/demux.h"
#include "capture/epgcapture.h"
#include "capture/epgwriter.h"
#include "capture/mhw_channels.h"
#include "capture/tot.h"
#include "capture/totreading.h"
#include "common/boxenv.h"

// Returns the filter's non-negative result, or -1 after an error to the reporter. The handle stays
// open either way, so the caller closes it.
int EpgCapture::SetFiltSection(int handle, unsigned short pid, unsigned char tableId)
{
    SectionFilter f = MakeSectionFilter(pid, tableId);
    int r = DemuxSetFilter(handle, &f);
    if (r < 0) {
        // Ending the process here would end the host with it: the caller
        // gives up this table instead.
        reporter_.Error("DMX SET FILTER:");
        return -1;
    }
    return r;
}

// A handle filtered on pid and tableId, or -1. On an open failure openFailText goes to the
// reporter; on a filter failure the handle is closed before returning. Pair each success with
// CloseTable.
int EpgCapture::OpenTable(const char* openFailText, uint16_t pid, uint8_t tableId)
{
    int handle = DemuxOpen(demuxDevice_, reporter_);
    if (handle < 0) {
        reporter_.Error(openFailText);
        return -1;
    }
    if (SetFiltSection(handle, pid, tableId) < 0) {
        DemuxClose(handle);
        return -1;
    }
    return handle;
}

void EpgCapture::CloseTable(int handle)
{
    // The filter is stopped before the handle is closed.
    DemuxStop(handle);
    DemuxClose(handle);
}

// Reads into the shared sectionBuffer_, so each read replaces the section before it; decode it
// before the next read.
int EpgCapture::ReadSection(int handle)
{
    return DemuxRead(handle, sectionBuffer_, kMaxSectionSize);
}

int EpgCapture::ReadOneSection(int handle)
{
    return DemuxReadOne(handle, sectionBuffer_, kMaxSectionSize);
}

// Reads one TOT section and derives the clock correction and the offsets. Once the section holds a
// UTC time, the correction is stored and reported even when DecodeTot returns nonzero, which still
// fails the step; the offsets are then left unchanged.
CaptureResult EpgCapture::ParseTOT()
{
    TotReading read = ReadTotSection(demuxDevice_, sectionBuffer_, OnFilterFailure::kGiveUp, reporter_);
    if (!read.opened) {
        reporter_.Error("Cannot open DEMUX DEVICE");
        return CaptureResult::kFailed;
    }
    if (!read.filtered) {
        reporter_.Error("DMX SET FILTER:");
        return CaptureResult::kFailed;
    }
    const int n = read.length;
    if (n <= 0) {
        reporter_.Error("Error while reading Time Offset Table");
        return CaptureResult::kFailed;
    }
    // Box time is taken after the section arrives, so the correction compares two clocks read at
    // about the same moment.
    long now = static_cast<long>(BoxTime());
    TotInfo tot;
    int found = DecodeTot(sectionBuffer_, static_cast<size_t>(n), &tot);
    if (!tot.haveUtc)
        return CaptureResult::kFailed;
    int correction = ClockCorrection(tot.utc, now);
    clockCorrection_ = correction;
    reporter_.ClockCorrected(correction);
    if (found != 0)
        return CaptureResult::kFailed;
    // Both offsets carry the correction, which is also kept on its own; timeOfChange stays as
    // decoded.
    cap_->offsets.currentOffset = EntryLocalOffset(&tot.entry) + correction;
    cap_->offsets.nextOffset = EntryNextOffset(&tot.entry) + correction;
    cap_->offsets.timeOfChange = tot.entry.time_of_change;
    cap_->offsets.clockCorrection = correction;
    return CaptureResult::kDone;
}

// Sets dayBase to the box time of provider-local midnight starting the day before now. Now minus
// 86400 goes to provider-local time, and gmtime_r and timegm treat that value as plain fields so
// that 00:00:00 can be set. The result is converted back. dayBaseWeekday is that day's weekday.
CaptureResult EpgCapture::GetTimeOffset()
{
    if (ParseTOT() != CaptureResult::kDone)
        return CaptureResult::kFailed;
    long t = static_cast<long>(BoxTime()) - 86400;
    UTC2ProviderLocalTime(&t);
    time_t tt = static_cast<time_t>(t);
    struct tm bd;
    gmtime_r(&tt, &bd);
    cap_->dayBaseWeekday = bd.tm_wday;
    bd.tm_hour = 0;
    bd.tm_min = 0;
    bd.tm_sec = 0;
    long midnight = static_cast<long>(timegm(&bd));
    ProviderLocalTime2UTC(&midnight);
    cap_->dayBase = static_cast<int32_t>(midnight);
    return CaptureResult::kDone;
}

// A null pointer is ignored; both conversions use the offsets that ParseTOT stores in cap_.
void EpgCapture::ProviderLocalTime2UTC(long* t)
{
    if (t)
        *t = ToBoxTime(cap_->offsets, *t);
}

void EpgCapture::UTC2ProviderLocalTime(long* t)
{
    if (t)
        *t = ToProviderLocal(cap_->offsets, *t);
}

int EpgCapture::timezonecmp(const item_local_time_offset_struct* entry, const char* code, int region)
{
    return ::timezonecmp(entry, code, region);
}

void EpgCapture::strclean(char* text)
{
    StripTrailingSpace(text);
}

// The handle is closed right after the single read, since the section stays in sectionBuffer_ for
// decoding.
CaptureResult EpgCapture::GetChannelNames()
{
    int handle = OpenTable("DEMUX DEVICE : ", kMhwTablePid, kChannelTableId);
    if (handle < 0)
        return CaptureResult::kFailed;
    int n = ReadOneSection(handle);
    CloseTable(handle);
    if (n <= 0) {
        reporter_.Error("Error while reading channels names");
        return CaptureResult::kFailed;
    }
    uint32_t count = 0;
    // On overflow the decoder's count is only reported, and channelCount is zeroed.
    if (DecodeChannelSection(sectionBuffer_, static_cast<size_t>(n), cap_->channels, &count) != 0) {
        // The count stays within the slots, so nothing can index past them.
        cap_->channelCount = 0;
        reporter_.Error("Channels Table overflow (names needed)\n", static_cast<int>(count));
        return CaptureResult::kFailed;
    }
    cap_->channelCount = static_cast<int>(count);
    return CaptureResult::kDone;
}

CaptureResult EpgCapture::GetThemes()
{
    int handle = OpenTable("DEMUX DEVICE ", kMhwTablePid, kThemeTableId);
    if (handle < 0)
        return CaptureResult::kFailed;
    int n = ReadOneSection(handle);
    CloseTable(handle);
    if (n <= 0) {
        reporter_.Error("Error while reading themes");
        return CaptureResult::kFailed;
    }
    // The decoder's result is not checked, so any section read counts as done.
    DecodeThemeSection(sectionBuffer_, static_cast<size_t>(n), cap_->themes);
    return CaptureResult::kDone;
}

CaptureResult EpgCapture::SaveEpgData(const char* fileName)
{
    // With box time as now, the written file leaves out events that have already ended.
    return Save(fileName, static_cast<long>(BoxTime()));
}

CaptureResult EpgCapture::Save(const char* fileName, long now)
{
    // Every nonzero result of WriteEpgFile becomes kFailed, including a capture that saw no hour
    // marker.
    return WriteEpgFile(*cap_, fileName, now, reporter_) == 0 ? CaptureResult::kDone : CaptureResult::kFailed;
}

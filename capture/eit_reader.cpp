/*
 * Opens demux filters for the EIT and the SDT, and reads sections into an EitCollector until one
 * of several ends is reached. EitFilters opens the SDT filter first and the EIT filter only if
 * that worked, and it stops and closes both when destroyed. ReadEventTables reads EIT sections
 * until the tracker finds every sub-table whole, or the signal is lost, or the reading stalls or
 * runs out of time. It then reads the SDT sections queued in the demux until the names are
 * complete or its own bounds run out. Progress is reported at a limited rate, and once at the end.
 */
#include "capture/eit_reader.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "capture/demux.h"
#include "capture/epgcapture.h"
#include "capture/sdt.h"

namespace {

using Clock = std::chrono::steady_clock;

SectionFilter Filter(uint16_t pid, uint8_t tableId, uint8_t mask)
{
    SectionFilter f = MakeSectionFilter(pid, tableId);
    // Only the first byte, the table id, gets this mask. 0x40 under 0xC0 passes 0x40-0x7F, and
    // AddEit gives kOther for anything outside the EIT range.
    f.mask[0] = mask;
    return f;
}

// An open demux with one filter: the handle, or -1.
int Open(const char* device, const SectionFilter& f, CaptureReporter& reporter)
{
    int handle = DemuxOpen(device, reporter);
    // A handle whose filter could not be set is closed, so the caller gets only -1 or a filtered
    // handle.
    if (handle >= 0 && DemuxSetFilter(handle, &f) < 0) {
        DemuxClose(handle);
        handle = -1;
    }
    return handle;
}

void Close(int handle)
{
    // A handle of -1 was never opened, so it is passed over.
    if (handle >= 0) {
        DemuxStop(handle);
        DemuxClose(handle);
    }
}

bool Taken(SectionTaken t)
{
    return t == SectionTaken::kNew || t == SectionTaken::kRestarted;
}

}  // namespace

SectionFilter EitFilter()
{
    return Filter(kEitPid, kEitFilterByte, kEitFilterMask);
}

SectionFilter SdtFilter()
{
    return Filter(kSdtPid, kSdtActual, kSdtMask);
}

EitFilters::EitFilters(const char* device, CaptureReporter& reporter) : sdt_(Open(device, SdtFilter(), reporter))
{
    // The EIT filter is opened only after the SDT filter is, so ok() is false if either failed.
    if (sdt_ >= 0)
        eit_ = Open(device, EitFilter(), reporter);
}

EitFilters::~EitFilters()
{
    Close(eit_);
    Close(sdt_);
}

EitReadEnd ReadEventTables(const char* device, CaptureReporter& reporter, EitCollector& c,
                           EitReadFigures* figures, const std::function<void(const EitCollector&)>& progress)
{
    EitFilters filters(device, reporter);
    return ReadEventTables(filters, c, figures, progress);
}

EitReadEnd ReadEventTables(EitFilters& filters, EitCollector& c, EitReadFigures* figures,
                           const std::function<void(const EitCollector&)>& progress)
{
    *figures = EitReadFigures();
    if (!filters.ok())
        return EitReadEnd::kNoDevice;
    auto readEit = [&filters](uint8_t* buf) { return DemuxRead(filters.eit(), buf, kMaxSectionSize); };
    auto readSdt = [&filters](uint8_t* buf) { return DemuxRead(filters.sdt(), buf, kMaxSectionSize); };

    std::vector<uint8_t> buf(kMaxSectionSize);
    const Clock::time_point start = Clock::now();
    Clock::time_point told = start;
    // With always true, progress is reported whatever the time since the last report.
    auto tell = [&](bool always) {
        const Clock::time_point now = Clock::now();
        if (progress && (always || now - told >= std::chrono::milliseconds(kEitProgressMs))) {
            told = now;
            progress(c);
        }
    };
    auto overTime = [&] { return Clock::now() - start >= std::chrono::seconds(kEitMaxSeconds); };

    EitReadEnd end = EitReadEnd::kComplete;
    int failed = 0;
    long sinceNew = 0;
    while (!c.EitComplete()) {
        const int n = readEit(buf.data());
        if (n == kDemuxLostSections) {
            // A lost-section report counts neither as a failed read nor as a section, and it
            // leaves failed as it was.
            ++figures->lostReports;  // what was lost comes round again
            continue;
        }
        if (n <= 0) {
            // Only failures in a row count, because any section read sets failed back to 0.
            if (++failed >= kMaxFailedReads) {
                end = EitReadEnd::kSignalLost;
                break;
            }
            continue;
        }
        failed = 0;
        ++figures->sections;
        // sinceNew counts the sections read since the last new or restarted one, whether repeats,
        // lost sections or other tables.
        sinceNew = Taken(c.AddEit(buf.data(), static_cast<size_t>(n))) ? 0 : sinceNew + 1;
        // The stall bound is twice the sections the tracker still wants, but at least
        // kEitMinStallSections. For example, 100 wanted gives 512, and 400 wanted gives 800.
        if (sinceNew > std::max(kEitMinStallSections, 2 * c.tracker().SectionsWanted())) {
            end = EitReadEnd::kStalled;
            break;
        }
        // The time bound is tested only after a section arrives. Failed reads are bounded by
        // kMaxFailedReads instead.
        if (overTime()) {
            end = EitReadEnd::kTimeBound;
            break;
        }
        tell(false);
    }

    // The names, which waited in the demux meanwhile.
    failed = 0;
    sinceNew = 0;
    const Clock::time_point namesStart = Clock::now();
    // overTime still measures from the EIT start, so the SDT reading cannot take the whole run
    // past kEitMaxSeconds.
    while (!c.NamesComplete() && failed < kSdtMaxFailedReads && sinceNew <= kSdtStallSections &&
           Clock::now() - namesStart < std::chrono::seconds(kSdtMaxSeconds) && !overTime()) {
        const int n = readSdt(buf.data());
        if (n == kDemuxLostSections) {
            ++figures->lostReports;
            continue;
        }
        if (n <= 0) {
            ++failed;
            continue;
        }
        failed = 0;
        ++figures->sections;
        sinceNew = Taken(c.AddSdt(buf.data(), static_cast<size_t>(n))) ? 0 : sinceNew + 1;
    }
    // The end value reports only on the EIT, so completeness of the names goes into the figures.
    figures->namesComplete = c.NamesComplete();
    tell(true);
    return end;
}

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
    f.mask[0] = mask;
    return f;
}

// An open demux with one filter, closed when it goes.
class Table {
public:
    Table(const char* device, const SectionFilter& f) : handle_(DemuxOpen(device))
    {
        if (handle_ >= 0 && DemuxSetFilter(handle_, &f) < 0) {
            DemuxClose(handle_);
            handle_ = -1;
        }
    }
    ~Table()
    {
        if (handle_ >= 0) {
            DemuxStop(handle_);
            DemuxClose(handle_);
        }
    }
    bool ok() const { return handle_ >= 0; }
    int Read(uint8_t* buf) { return DemuxRead(handle_, buf, kMaxSectionSize); }

private:
    int handle_;
};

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

EitReadEnd ReadEventTables(const char* device, EitCollector& c, EitReadFigures* figures,
                           const std::function<void(const EitCollector&)>& progress)
{
    *figures = EitReadFigures();
    Table sdt(device, SdtFilter());
    Table eit(device, EitFilter());
    if (!sdt.ok() || !eit.ok())
        return EitReadEnd::kNoDevice;

    std::vector<uint8_t> buf(kMaxSectionSize);
    const Clock::time_point start = Clock::now();
    Clock::time_point told = start;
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
        const int n = eit.Read(buf.data());
        if (n == kDemuxLostSections) {
            ++figures->lostReports;  // what was lost comes round again
            continue;
        }
        if (n <= 0) {
            if (++failed >= kMaxFailedReads) {
                end = EitReadEnd::kSignalLost;
                break;
            }
            continue;
        }
        failed = 0;
        ++figures->sections;
        sinceNew = Taken(c.AddEit(buf.data(), static_cast<size_t>(n))) ? 0 : sinceNew + 1;
        if (sinceNew > std::max(kEitMinStallSections, 2 * c.tracker().SectionsWanted())) {
            end = EitReadEnd::kStalled;
            break;
        }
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
    while (!c.NamesComplete() && failed < kSdtMaxFailedReads && sinceNew <= kSdtStallSections &&
           Clock::now() - namesStart < std::chrono::seconds(kSdtMaxSeconds) && !overTime()) {
        const int n = sdt.Read(buf.data());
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
    figures->namesComplete = c.NamesComplete();
    tell(true);
    return end;
}

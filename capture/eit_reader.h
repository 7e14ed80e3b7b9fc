// The reading of the event and service tables from a demux device: the
// filters a box sets for them, and when the reading ends.
//
// Why it ends where it does (the one place of these bounds):
//   - every EIT sub-table seen is whole: done;
//   - kMaxFailedReads reads in a row without a section (each up to the
//     filter's 5 s): the signal is gone;
//   - two turns of the carousel without a section not seen before (at
//     least kEitMinStallSections reads): what is missing is not on the air
//     (a section a broadcaster announces and never sends);
//   - kEitMaxSeconds: a satellite's schedule of eight days for many
//     services of other transport streams takes 30 s and more a turn, two
//     minutes on a slow one; a reading that has neither ended nor stalled
//     after five minutes is given up with what it has.
// The SDT's filter runs from the start, so that its sections wait in the
// demux while the EIT is read, and is read once the EIT ends, until every
// transport stream with events is named, kSdtMaxFailedReads reads in a row
// bring nothing, kSdtStallSections bring nothing new, or kSdtMaxSeconds
// went by (the SDT of other transport streams comes at least every 10 s:
// two turns and some).
#ifndef UDOVOR_CAPTURE_EIT_READER_H
#define UDOVOR_CAPTURE_EIT_READER_H

#include <functional>

#include "capture/capture_reporter.h"
#include "capture/eit_collector.h"
#include "capture/section_filter.h"

const long kEitMinStallSections = 512;
const int kEitMaxSeconds = 300;
const int kSdtMaxFailedReads = 3;
const long kSdtStallSections = 64;
const int kSdtMaxSeconds = 25;
// Progress is told at most this often.
const int kEitProgressMs = 500;

// Every EIT table on PID 0x12 (0x4E-0x6F) passes 0x40 under mask 0xC0;
// both SDTs pass 0x42 under 0xFB.
SectionFilter EitFilter();
SectionFilter SdtFilter();

enum class EitReadEnd {
    kComplete,    // every sub-table whole (the names: EitReadFigures)
    kSignalLost,  // reads failed in a row
    kStalled,     // two turns brought nothing new
    kTimeBound,   // kEitMaxSeconds
    kNoDevice,    // the device could not be opened or filtered
};

struct EitReadFigures {
    long sections = 0;  // EIT and SDT sections read
    long lostReports = 0;  // the demux's reports of lost sections
    bool namesComplete = false;
};

// The two filters, set when made (so that their sections wait in the demux
// while the time offset is read), stopped and closed when it goes.
class EitFilters {
public:
    // The reporter hears why the device could not be opened.
    EitFilters(const char* device, CaptureReporter& reporter);
    ~EitFilters();
    EitFilters(const EitFilters&) = delete;
    EitFilters& operator=(const EitFilters&) = delete;
    bool ok() const { return eit_ >= 0 && sdt_ >= 0; }
    int eit() const { return eit_; }
    int sdt() const { return sdt_; }

private:
    int sdt_ = -1;
    int eit_ = -1;
};

// Reads into c until one of the ends above; progress(c) every
// kEitProgressMs and at the end.
EitReadEnd ReadEventTables(EitFilters& filters, EitCollector& c, EitReadFigures* figures,
                           const std::function<void(const EitCollector&)>& progress);
// The same on filters of its own.
EitReadEnd ReadEventTables(const char* device, CaptureReporter& reporter, EitCollector& c,
                           EitReadFigures* figures, const std::function<void(const EitCollector&)>& progress);

#endif

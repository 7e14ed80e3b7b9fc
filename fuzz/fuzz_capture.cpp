// A whole capture (what the download window's Go! runs) on a fuzzed
// broadcast: every read is routed to one of the five tables, and the guide
// is written at the end.
#include <sys/stat.h>

#include <string>

#include "capture/epgcapture.h"
#include "tests/support/demux_fake.h"
#include "tests/support/recording_reporter.h"
#include "capture/mhw_channels.h"
#include "capture/mhw_summaries.h"
#include "capture/mhw_titles.h"
#include "capture/tot.h"
#include "fuzz/common/fuzzcommon.h"

namespace {

struct Table {
    uint16_t pid;
    uint8_t tableId;
};
const Table kTables[] = {{kTotPid, kTotTableId},
                         {kTitlePid, kTitleTableId},
                         {kMhwTablePid, kThemeTableId},
                         {kMhwTablePid, kChannelTableId},
                         {kSummaryPid, kSummaryTableId}};
const size_t kTableCount = sizeof kTables / sizeof kTables[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::ReadSequence seq = fuzz::ParseReads(data, size, true);
    FakeDemux demux;
    demux.Install();
    std::vector<fuzz::Read> perTable[kTableCount];
    for (fuzz::Read& r : seq.reads)
        perTable[r.route % kTableCount].push_back(std::move(r));
    for (size_t t = 0; t < kTableCount; ++t) {
        fuzz::QueueReads(demux, kTables[t].pid, kTables[t].tableId, perTable[t]);
        demux.SetLoop(kTables[t].pid, kTables[t].tableId, seq.flags & (1 << t));
    }

    fuzz::RemoveBoxFile("/hdd/epg.dat");
    RecordingReporter reporter;
    EpgCapture capture(reporter);
    capture.SetDevicePath("/dev/dvb/card0/demux0");
    CaptureResult r = capture.Run("/hdd/epg.dat");
    // A second run releases the first one's records and starts afresh.
    if (seq.flags & 0x80)
        r = capture.Run("/hdd/epg.dat");
    struct stat st;
    const bool written = stat((fuzz::Root() + "/hdd/epg.dat").c_str(), &st) == 0;
    fuzz::Check(written || (r != CaptureResult::kDone && r != CaptureResult::kPartial), "a guide when one is reported");
    fuzz::Check(!written || (seq.flags & 0x80) || r == CaptureResult::kDone || r == CaptureResult::kPartial ||
                    r == CaptureResult::kNothingCaptured,
                "no guide from a failed capture");
    fuzz::Check(DemuxOpenHandles() == 0, "every read closes its handle");
    return 0;
}

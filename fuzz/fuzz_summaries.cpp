// A summary carousel turn from a fuzzed sequence of sections (looping when
// the first byte says so), then the guide written with one title for each
// programme the summaries name.
#include <cstring>

#include "tests/support/demux_fake.h"
#include "capture/epgcapture.h"
#include "tests/support/recording_reporter.h"
#include "capture/mhw_summaries.h"
#include "fuzz/common/fuzzcommon.h"
#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::ReadSequence seq = fuzz::ParseReads(data, size, false);
    FakeDemux demux;
    demux.Install();
    // Every parsed read is queued on the summary PID and table id before the reader opens the
    // demux, so GetSummaries takes them in input order.
    fuzz::QueueReads(demux, kSummaryPid, kSummaryTableId, seq.reads);
    // Only bit 0 of the flags byte is passed as the loop switch.
    demux.SetLoop(kSummaryPid, kSummaryTableId, seq.flags & 1);

    RecordingReporter reporter;
    EpgCapture reader(reporter);
    reader.SetDevicePath("/dev/dvb/card0/demux0");
    CaptureData& cap = reader.capture();
    // The offsets are set before the read so that the later guide write has them; the change falls
    // one day (86400 s) after the fuzz clock.
    cap.offsets.currentOffset = 7200;
    cap.offsets.nextOffset = 3600;
    cap.offsets.timeOfChange = static_cast<int32_t>(fuzz::kFuzzClock + 86400);

    const CaptureResult r = reader.GetSummaries();
    // The record checks run whatever GetSummaries returned, so a read that stops part way must
    // also leave whole records.
    fuzz::Check(cap.summaryCount >= 0 && cap.summaryCount <= kMaxSummaries, "summaries within the records");
    for (int i = 0; i < cap.summaryCount; ++i) {
        const SummaryRecord& s = *cap.summaries[i];
        fuzz::Check(s.text != nullptr, "every record has its text");
        fuzz::Check(s.replayCount <= kMaxReplays, "replays within the record");
        fuzz::Check(strchr(s.text.get(), '\n') == nullptr, "line feeds became blanks");
    }
    // The guide is written only after a finished turn that kept a summary: one channel, and one
    // title for each of at most the first 8 summaries, each title carrying summary i's programId.
    if (r == CaptureResult::kDone && cap.summaryCount > 0) {
        cap.channelCount = 1;
        CopyText(cap.channels[0].name, "Uno", sizeof cap.channels[0].name);
        CopyText(cap.channels[0].id, "101", sizeof cap.channels[0].id);
        // Day 0, hour 0 points at title 0, the first title filled below.
        cap.hourMarkers[0][0] = 0;
        for (int i = 0; i < cap.summaryCount && i < 8; ++i) {
            // NewTitle is called once before titles[i] is written, one call per title.
            cap.NewTitle();
            cap.titles[i].programId = cap.summaries[i]->programId;
            cap.titles[i].summaryFlag = 1;
            cap.titles[i].start = static_cast<int32_t>(fuzz::kFuzzClock + 3600);
            cap.titles[i].duration = 1800;
        }
        reader.SaveEpgData("/hdd/epg.dat");
    }
    // Checked after the write, so neither the read nor the save may leave a demux handle open.
    fuzz::Check(DemuxOpenHandles() == 0, "the read closes its handle");
    return 0;
}

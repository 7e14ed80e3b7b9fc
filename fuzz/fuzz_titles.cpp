// A title carousel turn from a fuzzed sequence of sections (looping when
// the first byte says so), then the guide written from what was kept.
#include <cstring>

#include "tests/support/demux_fake.h"
#include "capture/epgcapture.h"
#include "tests/support/recording_reporter.h"
#include "capture/mhw_titles.h"
#include "fuzz/common/fuzzcommon.h"
#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::ReadSequence seq = fuzz::ParseReads(data, size, false);
    FakeDemux demux;
    demux.Install();
    // The sections are queued on the title PID and table id, with bit 0 of the flags byte passed
    // as the loop switch.
    fuzz::QueueReads(demux, kTitlePid, kTitleTableId, seq.reads);
    demux.SetLoop(kTitlePid, kTitleTableId, seq.flags & 1);

    RecordingReporter reporter;
    EpgCapture reader(reporter);
    reader.SetDevicePath("/dev/dvb/card0/demux0");
    CaptureData& cap = reader.capture();
    // The day base sits one day (86400 s) before the fuzz clock, so titles on that clock's day are
    // read against it.
    cap.dayBase = static_cast<int32_t>(fuzz::kFuzzClock - 86400);
    cap.dayBaseWeekday = 1;
    // Two channels: the second has a name made of printf conversions, so that text goes through
    // the guide writer as a channel name.
    cap.channelCount = 2;
    CopyText(cap.channels[0].name, "Uno", sizeof cap.channels[0].name);
    CopyText(cap.channels[0].id, "101", sizeof cap.channels[0].id);
    CopyText(cap.channels[1].name, "%s%n%x", sizeof cap.channels[1].name);
    CopyText(cap.channels[1].id, "102", sizeof cap.channels[1].id);

    // The save runs only on kDone, while the checks after it run on every result.
    if (reader.GetTitles() == CaptureResult::kDone)
        reader.SaveEpgData("/hdd/epg.dat");
    fuzz::Check(cap.titleCount() >= 0 && cap.titleCount() <= kMaxTitles, "titles within the records");
    // Every hour marker of every day must be -1 or a value from 0 up to and including titleCount.
    for (int d = 0; d < kMarkerDays; ++d)
        for (int h = 0; h < kMarkerHours; ++h)
            fuzz::Check(cap.hourMarkers[d][h] >= -1 && cap.hourMarkers[d][h] <= cap.titleCount(), "marker names a title");
    fuzz::Check(DemuxOpenHandles() == 0, "the read closes its handle");
    return 0;
}

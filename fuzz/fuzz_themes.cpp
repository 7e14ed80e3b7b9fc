// Theme sections through a fake demux, one GetThemes per read.
#include <cstring>

#include "tests/support/demux_fake.h"
#include "capture/epgcapture.h"
#include "tests/support/recording_reporter.h"
#include "capture/mhw_channels.h"
#include "fuzz/common/fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::ReadSequence seq = fuzz::ParseReads(data, size, false);
    FakeDemux demux;
    demux.Install();
    // The reads are queued once, with no loop, so each GetThemes call below can take the next one.
    fuzz::QueueReads(demux, kMhwTablePid, kThemeTableId, seq.reads);

    RecordingReporter reporter;
    EpgCapture reader(reporter);
    reader.SetDevicePath("/dev/dvb/card0/demux0");
    // One GetThemes per queued read. After each call, every theme slot must hold a terminator
    // within its kThemeNameSize bytes, even after an earlier read has filled it.
    for (size_t i = 0; i < seq.reads.size(); ++i) {
        reader.GetThemes();
        for (int t = 0; t < kThemeSlots; ++t)
            fuzz::Check(memchr(reader.capture().themes[t], 0, kThemeNameSize) != nullptr, "theme terminated");
    }
    // The handle count is checked only after the last call.
    fuzz::Check(DemuxOpenHandles() == 0, "every read closes its handle");
    return 0;
}

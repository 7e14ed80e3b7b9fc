// Channel name sections through a fake demux, one GetChannelNames per read.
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
    // Every read goes to the channel table, so the input is parsed without route bytes.
    fuzz::QueueReads(demux, kMhwTablePid, kChannelTableId, seq.reads);

    RecordingReporter reporter;
    EpgCapture reader(reporter);
    reader.SetDevicePath("/dev/dvb/card0/demux0");
    // One call per parsed read; the checks look at the capture's state after each call.
    for (size_t i = 0; i < seq.reads.size(); ++i) {
        reader.GetChannelNames();
        const CaptureData& cap = reader.capture();
        fuzz::Check(cap.channelCount >= 0 && cap.channelCount <= kMaxChannels, "count within the slots");
        for (int c = 0; c < cap.channelCount; ++c) {
            // Finding a NUL inside the fixed field size shows that each name and id ends within
            // its buffer.
            fuzz::Check(memchr(cap.channels[c].name, 0, kChannelNameSize) != nullptr, "name terminated");
            fuzz::Check(memchr(cap.channels[c].id, 0, kChannelIdSize) != nullptr, "id terminated");
        }
    }
    // Checked once, after every call has finished.
    fuzz::Check(DemuxOpenHandles() == 0, "every read closes its handle");
    return 0;
}

// Time Offset Table sections: each one through the decoder itself, then the
// whole sequence through a fake demux to GetTransponderTime, its reader on
// the box.
#include "capture/tot.h"
#include "capture/transponder_time.h"
#include "fuzz/common/fuzzcommon.h"
#include "tests/support/demux_fake.h"
#include "tests/support/recording_reporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::ReadSequence seq = fuzz::ParseReads(data, size, false);
    for (const fuzz::Read& read : seq.reads) {
        TotInfo info;
        const int r = DecodeTot(read.bytes.data(), read.bytes.size(), &info);
        fuzz::Check(r == 0 || r == -1, "0 or -1");
        fuzz::Check(r == -1 || (info.haveUtc && UsableTimeZone(&info.entry)), "an entry only of a usable zone");
        fuzz::Check(info.haveUtc == (read.bytes.size() >= kTotUtcOffset + 5), "the UTC of every section long enough");
        if (info.haveUtc)
            fuzz::Check(ClockCorrection(info.utc, fuzz::kFuzzClock) % 3600 == 0, "whole hours");
    }

    FakeDemux demux;
    demux.Install();
    fuzz::QueueReads(demux, kTotPid, kTotTableId, seq.reads);
    RecordingReporter reporter;
    for (size_t i = 0; i < seq.reads.size(); ++i) {
        long change = 0;
        int current = 0, next = 0;
        GetTransponderTime(&change, &current, &next, reporter);
        fuzz::Check(DemuxOpenHandles() == 0, "every read closes its handle");
    }
    return 0;
}

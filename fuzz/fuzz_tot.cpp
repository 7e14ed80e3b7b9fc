// Time Offset Table sections: each one through the decoder itself, then the
// whole sequence through a fake demux to GetTransponderTime, its reader on
// the box.
#include "capture/crc32.h"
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

    // A fuzzed read rarely passes the CRC, and is read as lost: the same
    // reads follow with their CRC made good, to be decoded.
    std::vector<fuzz::Read> reads = seq.reads;
    for (const fuzz::Read& read : seq.reads) {
        if (read.bytes.size() <= 4)
            continue;
        fuzz::Read good = read;
        const size_t n = good.bytes.size() - 4;
        const uint32_t crc = Crc32Mpeg2(good.bytes.data(), n);
        for (size_t i = 0; i < 4; ++i)
            good.bytes[n + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        fuzz::Check(SectionCrcOk(good.bytes.data(), good.bytes.size()), "a CRC made good passes");
        reads.push_back(good);
    }

    FakeDemux demux;
    demux.Install();
    fuzz::QueueReads(demux, kTotPid, kTotTableId, reads);
    RecordingReporter reporter;
    for (size_t i = 0; i < reads.size(); ++i) {
        long change = 0;
        int current = 0, next = 0;
        GetTransponderTime(&change, &current, &next, reporter);
        fuzz::Check(DemuxOpenHandles() == 0, "every read closes its handle");
    }
    return 0;
}

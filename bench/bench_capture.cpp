// The capture: every table read from the recorded stream, beside a bare
// read of the stream file; and the writer, beside one buffered write of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench/bareio.h"
#include "bench/benchmarks.h"
#include "capture/demux.h"
#include "capture/demux_ts.h"
#include "bench/benchdata.h"
#include "capture/epgcapture.h"

namespace {

// A box path: Save hands it to SaveEpgData unchanged, while Write prefixes d->root to reach the
// same file from the host.
const char kBenchOut[] = "/hdd/out.dat";

// Counts the sections the readers take from the replay.
class CountingSource : public DemuxSource {
public:
    // Takes ownership of inner and increments *sections, which must outlive the source; Capture's
    // local counter does, because Capture clears the opener before it returns.
    CountingSource(std::unique_ptr<DemuxSource> inner, long* sections)
        : inner_(std::move(inner)), sections_(sections)
    {
    }
    int SetFilter(const SectionFilter& f) override { return inner_->SetFilter(f); }
    int Stop() override { return inner_->Stop(); }
    int Read(uint8_t* buf, size_t size) override
    {
        // A read with n > 0 counts once, whatever n is, so the counter assumes each successful
        // read yields one section; zero and negative results pass through uncounted.
        const int n = inner_->Read(buf, size);
        if (n > 0)
            ++*sections_;
        return n;
    }

private:
    std::unique_ptr<DemuxSource> inner_;
    long* sections_;
};

// Bytes this process has read through read() and pread() so far.
long long BytesRead()
{
    FILE* f = fopen("/proc/self/io", "r");
    // Returns 0 when the file cannot be opened or has no rchar line; before and after are then
    // both 0, and stream_MB/s reads 0.
    if (!f)
        return 0;
    long long v = 0;
    char line[128];
    // Scanning stops at the first line that matches, leaving v at that value.
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "rchar: %lld", &v) == 1)
            break;
    fclose(f);
    return v;
}

void Capture(benchmark::State& state, const BenchData* d)
{
    // The opener lambda captures this by reference, so the count grows across all iterations and
    // becomes the rate for the whole run.
    long sections = 0;
    BenchReporter reporter;
    // Every stream the capture opens during the loop passes through this opener and is wrapped so
    // its reads are counted; a null from OpenRecordedStream is passed on as null.
    SetDemuxOpenerForTests([&sections, &reporter](const char* path) -> std::unique_ptr<DemuxSource> {
        std::unique_ptr<DemuxSource> s = OpenRecordedStream(path, reporter);
        if (!s)
            return nullptr;
        return std::unique_ptr<DemuxSource>(new CountingSource(std::move(s), &sections));
    });
    long long bytes = 0;
    bool ok = true;
    for (auto _ : state) {
        // Building the reader and sampling rchar stay outside the timed region, so only
        // CaptureTables is timed.
        state.PauseTiming();
        std::unique_ptr<EpgCapture> reader(new EpgCapture(reporter));
        const long long before = BytesRead();
        state.ResumeTiming();
        // The call comes before the && so every iteration still captures after a failure; the
        // error is reported once, after the loop.
        ok = CaptureTables(*reader) && ok;
        state.PauseTiming();
        bytes += BytesRead() - before;
        // The reader's teardown is kept out of the time as well.
        reader.reset();
        state.ResumeTiming();
    }
    // Restores the default opener before other benchmarks run and before sections goes out of
    // scope.
    SetDemuxOpenerForTests(nullptr);
    if (!ok)
        state.SkipWithError("the capture failed");
    state.counters["sections/s"] = benchmark::Counter(static_cast<double>(sections), benchmark::Counter::kIsRate);
    // stream_MB/s is what the process read during the captures; file_MB/s is the file size times
    // iterations, e.g. a 50 MB stream over 3 iterations counts 150 MB whatever the readers read.
    state.counters["stream_MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_MB/s"] = benchmark::Counter(
        static_cast<double>(d->streamBytes) * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void StreamRead(benchmark::State& state, const BenchData* d)
{
    // The baseline reads the whole stream file each iteration with no parsing; its file_MB/s is
    // computed as in Capture so the two rows compare.
    for (auto _ : state)
        benchmark::DoNotOptimize(BareRead(d->stream));
    state.counters["file_MB/s"] = benchmark::Counter(
        static_cast<double>(d->streamBytes) * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void Save(benchmark::State& state, const BenchData*)
{
    BenchReporter reporter;
    std::unique_ptr<EpgCapture> reader(new EpgCapture(reporter));
    // One capture happens before the loop, so each iteration times only saving the same captured
    // data to kBenchOut.
    if (!CaptureTables(*reader)) {
        state.SkipWithError("the capture failed");
        return;
    }
    for (auto _ : state)
        if (reader->SaveEpgData(kBenchOut) != CaptureResult::kDone)
            state.SkipWithError("SaveEpgData failed");
}

void Write(benchmark::State& state, const BenchData* d, bool sync)
{
    // The EPG file captured during preparation supplies the bytes, read once outside the loop.
    const std::string bytes = ReadWholeFile(d->epg);
    const std::string out = d->root + kBenchOut;
    for (auto _ : state)
        if (!BareWrite(out, bytes, sync))
            state.SkipWithError("the bare write failed");
}

void Setup(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

void RegisterCaptureBenchmarks(const BenchData& d)
{
    // Each row keeps the address of d, so the BenchData must outlive the run of the benchmarks.
    Setup(benchmark::RegisterBenchmark("capture", Capture, &d));
    Setup(benchmark::RegisterBenchmark("bare_read_stream", StreamRead, &d));
    Setup(benchmark::RegisterBenchmark("save_epg", Save, &d));
    // These two rows differ only in the sync flag passed to BareWrite.
    Setup(benchmark::RegisterBenchmark("bare_write", Write, &d, false));
    Setup(benchmark::RegisterBenchmark("bare_write_sync", Write, &d, true));
}

// The viewer's fills: the channel list, the listing of one channel and the
// grid, each beside the bare fgets of the same reads; and, for comparison,
// as many settings lookups as the listing has events (it makes one per fill).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bareio.h"
#include "bench/benchmarks.h"
#include "common/settings.h"
#include "viewer/channellist.h"
#include "viewer/channellistdetail.h"

namespace {

void Setup(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
}

void ChannelList(benchmark::State& state, const BenchData* d)
{
    // A fresh dialog is built and destroyed outside the time each iteration, so only
    // FillChannelList is measured.
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<eChannelListDialog> dialog(new eChannelListDialog);
        dialog->SetFilename(kBenchEpg);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dialog->FillChannelList());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    // Each iteration counts the whole EPG file as processed.
    state.SetBytesProcessed(state.iterations() * d->epgBytes);
}

void Listing(benchmark::State& state, const char* file, long key)
{
    eChannelListDetail detail;
    // file is a box path, copied into a writable 1000-character buffer for SetFilename.
    char name[1000];
    CopyText(name, file, sizeof name);
    detail.SetFilename(name);
    detail.SetChannel(key);
    // One detail object is filled again on every iteration, so anything it keeps between fills is
    // part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(detail.FillChannelEPG());
}

void Grid(benchmark::State& state, const BenchData* d)
{
    eChannelListDetail detail;
    char name[1000];
    CopyText(name, kBenchEpg, sizeof name);
    detail.SetFilename(name);
    detail.SetGridMode(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(detail.FillGridEPG(d->moment));
    state.SetBytesProcessed(state.iterations() * d->epgBytes);
}

void Fgets(benchmark::State& state, std::string path, long reads)
{
    // A read count of -1 is what the full-file row passes; the others pass the count measured for
    // the matching listing.
    for (auto _ : state)
        benchmark::DoNotOptimize(BareFgets(path, reads));
}

void SettingsLookups(benchmark::State& state, int lookups)
{
    for (auto _ : state)
        for (int i = 0; i < lookups; ++i)
            benchmark::DoNotOptimize(ReadINIInt("dateDisplayFormat", "0"));
}

}  // namespace

void RegisterViewerBenchmarks(const BenchData& d)
{
    Setup(benchmark::RegisterBenchmark("channel_list", ChannelList, &d));
    Setup(benchmark::RegisterBenchmark("bare_fgets_full", Fgets, d.epg, -1L));

    // Each listing row sits beside an fgets row with the same read count and a lookup row with the
    // same event count.
    Setup(benchmark::RegisterBenchmark("listing_last", Listing, kBenchEpg, d.lastKey));
    Setup(benchmark::RegisterBenchmark("bare_fgets_last", Fgets, d.epg, d.lastReads));
    Setup(benchmark::RegisterBenchmark("settings_last", SettingsLookups, d.lastEvents));

    Setup(benchmark::RegisterBenchmark("listing_512", Listing, kBenchBigChannel, d.bigKey));
    Setup(benchmark::RegisterBenchmark("bare_fgets_512", Fgets, d.big, d.bigReads));
    Setup(benchmark::RegisterBenchmark("settings_512", SettingsLookups, kBigChannelEvents));

    Setup(benchmark::RegisterBenchmark("grid", Grid, &d));
}

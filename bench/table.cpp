/*
 * Collects the figures of the benchmark run and prints them as a table of verdicts. TableReporter
 * prints Google Benchmark's usual console report and keeps, for each benchmark function name, the
 * CPU and wall times and the counters of one run: the median aggregate when there is one, else the
 * latest plain run. After the run PrintTable looks those figures up by name. Each operation is set
 * against a baseline benchmark over the same data, such as a bare fgets, read or write, as a ratio
 * of CPU times and a verdict against a goal factor. Rate lines and the peak memory follow. A
 * benchmark missing from the run shows as "not run", and a missing counter reads as -1.
 */
#include "bench/table.h"

#include <cstdio>

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    // The base reporter prints first, so the usual console report stays as it is.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const std::string& name = run.run_name.function_name;
        // Of the aggregates only the median is kept; the mean, standard deviation and others are
        // skipped.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median)
            continue;
        // Once a median is stored under a name, no later plain repetition replaces it. A plain run
        // stored earlier is replaced when the median comes.
        if (!median && fromMedian_[name])
            continue;
        Figures f;
        f.cpu = run.GetAdjustedCPUTime();
        f.wall = run.GetAdjustedRealTime();
        // Counters are copied by name with the value as the reporter received it.
        for (const auto& c : run.counters)
            f.counters[c.first] = c.second.value;
        figures_[name] = f;
        // Remembered per name so that the check above knows a median already stands.
        fromMedian_[name] = median;
    }
}

const TableReporter::Figures* TableReporter::Find(const std::string& name) const
{
    auto it = figures_.find(name);
    // nullptr when no run of that name was ever reported.
    return it == figures_.end() ? nullptr : &it->second;
}

namespace {

const char kRule[] =
    "------------------------------------------------------------------------------------------------------------\n";

// A time of the run, or none (cpu < 0) when the benchmark did not run.
struct Time {
    // -1 marks an absent time; Row tests value.cpu < 0.
    double cpu = -1;
    double wall = -1;
};

Time Get(const TableReporter& r, const char* name)
{
    Time t;
    if (const TableReporter::Figures* f = r.Find(name)) {
        t.cpu = f->cpu;
        t.wall = f->wall;
    }
    return t;
}

// -1 when the benchmark or its counter is absent; callers test >= 0 before printing.
double Counter(const TableReporter& r, const char* name, const char* counter)
{
    const TableReporter::Figures* f = r.Find(name);
    if (!f)
        return -1;
    auto it = f->counters.find(counter);
    return it == f->counters.end() ? -1 : it->second;
}

void Header()
{
    // The column widths match those of the printf in Row.
    printf("%-42s %10s %10s %6s  %-13s %6s  %s\n", "operation", "cpu ms", "limit ms", "ratio", "goal",
           "wall", "limit is");
}

// One row: CPU times and their ratio, the verdict against goal (none for
// goal <= 0), and the ratio of the wall-clock times.
void Row(const char* op, Time value, Time limit, double goal, const char* limitName)
{
    if (value.cpu < 0) {
        printf("%-42s %10s\n", op, "not run");
        return;
    }
    char l[24] = "", ratio[16] = "", verdict[24] = "", wall[16] = "";
    // Without a positive baseline the limit, ratio, verdict and wall columns stay blank, and
    // nothing is divided by zero. Example: value 1.30, limit 1.00 gives q 1.30, and with goal 1.3
    // the verdict reads "<= 1.3 met".
    if (limit.cpu > 0) {
        const double q = value.cpu / limit.cpu;
        snprintf(l, sizeof l, "%.3f", limit.cpu);
        snprintf(ratio, sizeof ratio, "%.2f", q);
        // Rows with goal 0 give the ratio only, for information.
        if (goal > 0)
            snprintf(verdict, sizeof verdict, "<= %.1f %s", goal, q <= goal ? "met" : "MISSED");
        if (limit.wall > 0)
            snprintf(wall, sizeof wall, "%.2f", value.wall / limit.wall);
    }
    printf("%-42s %10.3f %10s %6s  %-13s %6s  %s\n", op, value.cpu, l, ratio, verdict, wall, limitName);
}

}  // namespace

void PrintTable(const TableReporter& r, const BenchData& d, const PeakMemory& m)
{
    // snprintf cuts an operation name longer than 95 characters.
    char op[96];
    printf("\n%s", kRule);
    Header();
    printf("%s", kRule);
    // Goal 1.3: listing the channels may take at most 1.3 times the CPU time of reading the same
    // file with fgets.
    Row("FillChannelList, full file", Get(r, "channel_list"), Get(r, "bare_fgets_full"), 1.3, "fgets of the file");

    snprintf(op, sizeof op, "FillChannelEPG, last channel (%d events)", d.lastEvents);
    Row(op, Get(r, "listing_last"), Get(r, "bare_fgets_last"), 1.5, "fgets of its reads");
    snprintf(op, sizeof op, "  settings lookups, one per event (%d)", d.lastEvents);
    // Set against the same fgets baseline as the listing above, with no goal, to show what share
    // the lookups take.
    Row(op, Get(r, "settings_last"), Get(r, "bare_fgets_last"), 0, "fgets of its reads");

    snprintf(op, sizeof op, "FillChannelEPG, channel of %d events", kBigChannelEvents);
    Row(op, Get(r, "listing_512"), Get(r, "bare_fgets_512"), 1.5, "fgets of its reads");
    snprintf(op, sizeof op, "  settings lookups, one per event (%d)", kBigChannelEvents);
    Row(op, Get(r, "settings_512"), Get(r, "bare_fgets_512"), 0, "fgets of its reads");

    Row("FillGridEPG, full file", Get(r, "grid"), Get(r, "bare_fgets_full"), 1.3, "fgets of the file");

    // No goal on this row; the capture is judged by the decoded MB/s on the line below.
    Row("capture: time offset and four tables", Get(r, "capture"), Get(r, "bare_read_stream"), 0,
        "one read() of the stream file");
    const double streamMb = Counter(r, "capture", "stream_MB/s");
    const double fileMb = Counter(r, "capture", "file_MB/s");
    const double sections = Counter(r, "capture", "sections/s");
    const double bareMb = Counter(r, "bare_read_stream", "file_MB/s");
    // The verdict compares the decoded stream rate with 100 MB/s. The ratio to the bare read is
    // printed as 0 when that read has no rate.
    if (streamMb >= 0) {
        printf("%-42s %10.1f %10.1f %6.2f  %-13s %6s  %s\n", "  stream decoded, MB/s", streamMb, bareMb,
               bareMb > 0 ? streamMb / bareMb : 0.0, streamMb > 100 ? ">= 100 met" : ">= 100 MISSED", "",
               "bare read, MB/s");
        printf("%-42s %10.1f\n", "  stream file captured, MB/s", fileMb);
        printf("%-42s %10.0f\n", "  sections/s", sections);
    }

    // Goal 1.0: decoding with every text converted may take no more CPU time than libdvbv5 on the
    // same sections.
    Row("EIT decode, every text converted", Get(r, "eit_decode"), Get(r, "eit_decode_libdvbv5"), 1.0,
        "libdvbv5 on the same sections");
    const double eitEvents = Counter(r, "eit_decode", "events/s");
    const double dvbv5Events = Counter(r, "eit_decode_libdvbv5", "events/s");
    const double mhwEvents = Counter(r, "mhw_decode", "events/s");
    // Rates are higher-is-better, so these lines are printed directly rather than through Row.
    if (eitEvents >= 0) {
        printf("%-42s %10.0f %10.0f %6.2f  %-13s %6s  %s\n", "  events/s", eitEvents, dvbv5Events,
               dvbv5Events > 0 ? eitEvents / dvbv5Events : 0.0, "", "", "libdvbv5, events/s");
        printf("%-42s %10.0f %10.0f %6.2f  %-13s %6s  %s\n", "  events/s beside the other source", eitEvents,
               mhwEvents, mhwEvents > 0 ? eitEvents / mhwEvents : 0.0, "", "", "title + summary decode, events/s");
        printf("%-42s %10.0f\n", "  sections/s", Counter(r, "eit_decode", "sections/s"));
    }

    Row("SaveEpgData, full capture", Get(r, "save_epg"), Get(r, "bare_write"), 2.0, "one buffered write");
    // The same save measured a second time, against a write that also syncs and renames, with no
    // goal.
    Row("  the same", Get(r, "save_epg"), Get(r, "bare_write_sync"), 0, "write + fsync + rename");

    if (m.measured) {
        Time used, data;
        // KB above the idle process, in MB: captureKb 30720 and idleKb 10240 give 20.0. Only cpu
        // is set, so wall stays -1 and the wall column stays blank.
        used.cpu = (m.captureKb - m.idleKb) / 1024.0;
        data.cpu = static_cast<double>(m.heldBytes + m.fixedBytes) / 1048576.0;
        // Goal 1.5: the capture may grow the process by at most 1.5 times the data it holds.
        Row("peak memory of a capture, MB above idle", used, data, 1.5, "records, texts, fixed tables (MB)");
        printf("  data held: %.3f MB records and texts, %.3f MB fixed tables; idle process %.1f MB\n",
               static_cast<double>(m.heldBytes) / 1048576.0, static_cast<double>(m.fixedBytes) / 1048576.0,
               m.idleKb / 1024.0);
    } else {
        printf("%-42s %10s\n", "peak memory of a capture", "not measured");
    }
    printf("%s", kRule);
    // These sizes are in decimal MB (1e6), while the memory rows divide by 1048576.
    printf("Medians of the repetitions. EPG data file %.2f MB, %d channels; stream %.2f MB.\n", d.epgBytes / 1e6,
           d.channels, d.streamBytes / 1e6);
}

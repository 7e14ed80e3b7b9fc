// udovor-stall: a reader that stops reading, for the kernel tests.
//   udovor-stall hold PID STOP_MS EVERY_MS
//     stops the process (SIGSTOP) for STOP_MS in every EVERY_MS, as a box's
//     GUI thread stops reading while it draws, until the process is gone;
//     then one line: how often it was held.
//   udovor-stall probe DEVICE [CAP_MS]
//     for each table of the capture, through the capture's own demux layer
//     (so with the buffer each filter asks for): the rate of its sections,
//     and the longest stall after which its filter has lost nothing. A
//     trial sets the filter, reads nothing for the stall, then reads once:
//     a buffer that overflowed meanwhile makes that read fail. Bisected to
//     25 ms; a table that survives CAP_MS (default 4000) is told as such.
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capture/capture_reporter.h"
#include "capture/demux.h"
#include "capture/filter_buffer.h"
#include "capture/mhw_channels.h"
#include "capture/mhw_summaries.h"
#include "capture/mhw_titles.h"
#include "capture/tot.h"
#include "common/diagnostics.h"

// The capture's diagnostics, on standard error.
void Log(const char* text) { fprintf(stderr, "%s\n", text ? text : ""); }
void Log(const char* text, int number) { fprintf(stderr, "%s %d\n", text, number); }
void Log(const char* text, const char* text2) { fprintf(stderr, "%s %s\n", text, text2); }
void Log(const char* text, const char* text2, const char* text3) { fprintf(stderr, "%s %s %s\n", text, text2, text3); }
void myerror(const char* text) { fprintf(stderr, "error: %s\n", text ? text : ""); }
void myerror(const char* text, int number) { fprintf(stderr, "error: %s%d\n", text, number); }
void myerror(const char* text, const char* text2) { fprintf(stderr, "error: %s%s\n", text, text2); }

namespace {

const char kUsage[] =
    "usage: udovor-stall hold PID STOP_MS EVERY_MS\n"
    "       udovor-stall probe DEVICE [CAP_MS]\n";

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void SleepMs(long ms)
{
    timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

volatile sig_atomic_t gEnd = 0;

void OnTerm(int)
{
    gEnd = 1;
}

int Hold(pid_t pid, long stopMs, long everyMs)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnTerm;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    long held = 0;
    double stopped = 0;
    while (!gEnd && kill(pid, 0) == 0) {
        SleepMs(everyMs - stopMs);
        if (gEnd || kill(pid, SIGSTOP) != 0)
            break;
        const double t = Now();
        SleepMs(stopMs);
        kill(pid, SIGCONT);
        stopped += Now() - t;
        ++held;
    }
    kill(pid, SIGCONT);
    printf("udovor-stall: held %ld times, %.1f ms on average, every %ld ms\n", held,
           held ? stopped * 1000 / static_cast<double>(held) : 0.0, everyMs);
    return 0;
}

struct Table {
    const char* name;
    uint16_t pid;
    uint8_t tableId;
};

const Table kTables[] = {
    {"time offset", kTotPid, kTotTableId},        {"titles", kTitlePid, kTitleTableId},
    {"themes", kMhwTablePid, kThemeTableId},      {"channel names", kMhwTablePid, kChannelTableId},
    {"summaries", kSummaryPid, kSummaryTableId},
};

// What the demux layer reports, on standard error; it outlives every handle.
class StderrReporter : public CaptureReporter {
protected:
    void ShowError(const ReportText& t) override { Print("error: ", t); }
    void ShowLog(const ReportText& t) override { Print("", t); }

private:
    static void Print(const char* prefix, const ReportText& t)
    {
        fprintf(stderr, "%s%s", prefix, t.text ? t.text : "");
        if (t.detail)
            fprintf(stderr, " %s", t.detail);
        if (t.hasNumber)
            fprintf(stderr, " %d", t.number);
        fputc('\n', stderr);
    }
};

StderrReporter g_reporter;

int OpenFilter(const char* device, const Table& t)
{
    int h = DemuxOpen(device, g_reporter);
    if (h < 0)
        return -1;
    SectionFilter f = MakeSectionFilter(t.pid, t.tableId);
    if (DemuxSetFilter(h, &f) < 0) {
        DemuxClose(h);
        return -1;
    }
    return h;
}

void CloseFilter(int h)
{
    DemuxStop(h);
    DemuxClose(h);
}

// Bytes per second of the table's sections, read as they come for 3 s.
double Rate(const char* device, const Table& t)
{
    int h = OpenFilter(device, t);
    if (h < 0)
        return -1;
    uint8_t buf[kMaxSectionSize];
    long bytes = 0;
    const double start = Now();
    double first = 0, last = 0;
    while (Now() - start < 3) {
        int n = DemuxRead(h, buf, sizeof buf);
        if (n == kDemuxTimedOut)
            break;
        if (n > 0) {
            if (first == 0)
                first = Now();
            else
                bytes += n;
            last = Now();
        }
    }
    CloseFilter(h);
    return last > first ? static_cast<double>(bytes) / (last - first) : 0;
}

// 1: nothing lost after stallMs without reading; 0: lost; -1: no answer.
int Survives(const char* device, const Table& t, long stallMs)
{
    int h = OpenFilter(device, t);
    if (h < 0)
        return -1;
    SleepMs(stallMs);
    uint8_t buf[kMaxSectionSize];
    int n = DemuxRead(h, buf, sizeof buf);
    CloseFilter(h);
    return n > 0 ? 1 : n == kDemuxLostSections ? 0 : -1;
}

int Probe(const char* device, long capMs)
{
    int status = 0;
    for (const Table& t : kTables) {
        const size_t buffer = FilterBufferSize(t.pid, t.tableId);
        const double rate = Rate(device, t);
        char predicted[64] = "";
        if (rate > 0)
            snprintf(predicted, sizeof predicted, "; buffer / rate %.2f s", static_cast<double>(buffer) / rate);
        int top = Survives(device, t, capMs);
        if (top < 0) {
            printf("udovor-stall: %s: no section\n", t.name);
            status = 1;
            continue;
        }
        if (top == 1) {
            printf("udovor-stall: %s: buffer %zu bytes, %.1f kB/s; survives %.2f s and more%s\n", t.name, buffer,
                   rate / 1000, static_cast<double>(capMs) / 1000, predicted);
            continue;
        }
        long lo = 0, hi = capMs;
        while (hi - lo > 25) {
            const long mid = (lo + hi) / 2;
            const int r = Survives(device, t, mid);
            if (r < 0)
                break;
            (r ? lo : hi) = mid;
        }
        printf("udovor-stall: %s: buffer %zu bytes, %.1f kB/s; survives %.2f s, not %.2f s%s\n", t.name, buffer,
               rate / 1000, static_cast<double>(lo) / 1000, static_cast<double>(hi) / 1000, predicted);
    }
    return status;
}

bool Number(const char* s, long min, long max, long* out)
{
    char* end = nullptr;
    errno = 0;
    long v = strtol(s, &end, 10);
    if (end == s || *end || errno || v < min || v > max)
        return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    long pid = 0, stopMs = 0, everyMs = 0, capMs = 4000;
    if (argc == 5 && !strcmp(argv[1], "hold") && Number(argv[2], 1, 1L << 30, &pid) &&
        Number(argv[3], 1, 60000, &stopMs) && Number(argv[4], stopMs + 1, 600000, &everyMs))
        return Hold(static_cast<pid_t>(pid), stopMs, everyMs);
    if ((argc == 3 || argc == 4) && !strcmp(argv[1], "probe") && (argc == 3 || Number(argv[3], 100, 600000, &capMs)))
        return Probe(argv[2], capMs);
    fputs(kUsage, stderr);
    return 2;
}

/*
 * Prepares the box root that every benchmark reads. PrepareBenchData sets the order: it checks
 * that the recorded stream exists, makes the directories and the settings file, and points the
 * plug-in at the root. It then captures the stream into the EPG file, writes the big channel's
 * file, and scans both files for the keys and read counts the viewer rows use. BenchReporter sends
 * capture messages to standard error through BenchText. CaptureTables is shared with the capture
 * benchmarks, which run the same five reads.
 */
#include "bench/benchdata.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "capture/epgwriter.h"
#include "common/boxenv.h"
#include "common/settings.h"
#include "epgfile/epgfile.h"

namespace {

// A settings file as a user leaves it: a few comments and the keys most
// often changed, the listing's date format last.
const char kSettings[] =
    "# udovor settings\n"
    "epgFileName=/hdd/epg.dat\n"
    "multiEpg=0\n"
    "channelListPosX=75\n"
    "channelListPosY=100\n"
    "channelListSizeX=530\n"
    "channelListSizeY=376\n"
    "channelDetailPosX=75\n"
    "channelDetailPosY=100\n"
    "channelDetailSizeX=530\n"
    "channelDetailSizeY=376\n"
    "pleaseWaitPosX=75\n"
    "pleaseWaitPosY=100\n"
    "# times\n"
    "localOffset=0\n"
    "recordBefore=300\n"
    "recordAfter=600\n"
    "dvbDevice=/dev/dvb/card0/demux0\n"
    "daySeparator=1\n"
    "focusEpg=1\n"
    "dateDisplayFormat=0\n";

void MakeDirs(const std::string& path)
{
    // Makes each prefix ending before a '/', starting at index 1 so a leading '/' gives no empty
    // path; "/r/hdd" makes "/r", then "/r/hdd". Errors, such as an existing directory, are
    // ignored.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

bool WriteFile(const std::string& path, const char* bytes)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    bool ok = fputs(bytes, f) >= 0;
    // fclose always runs, and its failure counts, since buffered bytes may only reach the file
    // then.
    return fclose(f) == 0 && ok;
}

void BenchText(const char* kind, const ReportText& t)
{
    // A null text prints as empty, and a number takes precedence over detail.
    const char* text = t.text ? t.text : "";
    if (t.hasNumber)
        fprintf(stderr, "udovor-bench: %s%s %d\n", kind, text, t.number);
    else if (t.detail)
        fprintf(stderr, "udovor-bench: %s%s %s\n", kind, text, t.detail);
    else
        fprintf(stderr, "udovor-bench: %s%s\n", kind, text);
}

}  // namespace

void BenchReporter::ShowError(const ReportText& t)
{
    BenchText("error: ", t);
}

void BenchReporter::ShowLog(const ReportText& t)
{
    BenchText("", t);
}

bool CaptureTables(EpgCapture& capture)
{
    capture.SetDevicePath(kBenchDemux);
    // && stops at the first read that is not kDone, so the tables are read in this order and a
    // failure skips the rest.
    return capture.GetTimeOffset() == CaptureResult::kDone && capture.GetTitles() == CaptureResult::kDone &&
           capture.GetThemes() == CaptureResult::kDone && capture.GetChannelNames() == CaptureResult::kDone &&
           capture.GetSummaries() == CaptureResult::kDone;
}

namespace {

// One channel of kBigChannelEvents events with summaries, then a short one,
// so that the listing of the first ends at the second's C line.
bool WriteBigChannel(long clock, const char* boxPath)
{
    std::unique_ptr<CaptureData> cap(new CaptureData);
    cap->offsets.currentOffset = 7200;
    cap->offsets.nextOffset = 3600;
    cap->offsets.timeOfChange = static_cast<int32_t>(clock + 180 * 86400L);
    cap->hourMarkers[0][0] = 0;
    cap->channelCount = 2;
    snprintf(cap->channels[0].name, kChannelNameSize, "Canale Grande");
    snprintf(cap->channels[0].id, kChannelIdSize, "6001");
    snprintf(cap->channels[1].name, kChannelNameSize, "Canale Corto");
    snprintf(cap->channels[1].id, kChannelIdSize, "6002");
    for (int th = 0; th < 16; ++th)
        snprintf(cap->themes[th], kThemeNameSize, "Tema %d", th);

    const int events[2] = {kBigChannelEvents, 8};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < events[c]; ++i) {
            // n counts titles across both channels, keeping ids and texts unique: channel 1's
            // first title has n = 512 and programId 513.
            const int n = cap->titleCount();
            TitleRecord* t = cap->NewTitle();
            t->channelIndex = static_cast<uint8_t>(c);
            t->themeId = static_cast<uint8_t>(i % 16);
            t->start = static_cast<int32_t>(clock + i * 1200L);
            t->duration = 1200;
            t->summaryFlag = 1;
            t->programId = static_cast<uint32_t>(n + 1);
            snprintf(t->title, kTitleTextSize, "Programma %05d        ", n);

            std::unique_ptr<SummaryRecord> s(new SummaryRecord);
            s->programId = static_cast<uint32_t>(n + 1);
            // Lengths range from 100 to 599; n = 3 gives 100 + 111 = 211.
            const size_t len = 100 + static_cast<size_t>(n * 37 % 500);
            s->text.reset(new char[len + 1]);
            for (size_t k = 0; k < len; ++k)
                s->text[k] = k % 7 == 6 ? ' ' : static_cast<char>('a' + (k + n) % 26);
            s->text[len] = '\0';
            s->replayCount = 1;
            s->replayTime[0] = static_cast<int32_t>(clock + 86400);
            s->replayChannel[0] = 1;
            // summaryCount advances as each summary is stored, keeping it equal to the title
            // count.
            cap->summaries[cap->summaryCount++] = std::move(s);
        }
    }
    BenchReporter reporter;
    // WriteEpgFile returns 0 on success.
    return WriteEpgFile(*cap, boxPath, clock, reporter) == 0;
}

// The key of the last C line of the file (0 for none) and the channel count.
void FindLastChannel(const std::string& path, BenchData* d)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return;
    EpgLineReader reader(f);
    int events = 0;
    while (reader.next()) {
        // Each C line resets the event count, so lastEvents counts event ends after the last
        // channel; lastKey is the read count at that line.
        if (reader.tag() == kEpgTagChannel) {
            d->lastKey = reader.count();
            ++d->channels;
            events = 0;
        } else if (reader.tag() == kEpgTagEventEnd) {
            ++events;
        }
    }
    // lastReads is the total reads to the end of the file; with no C line, lastKey and channels
    // stay 0, which PrepareBenchData rejects.
    d->lastReads = reader.count();
    d->lastEvents = events;
    fclose(f);
}

// The reads the listing of the file's first channel takes: up to and
// including the second C line.
void FindFirstChannel(const std::string& path, BenchData* d)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return;
    EpgLineReader reader(f);
    int seen = 0;
    while (reader.next()) {
        if (reader.tag() != kEpgTagChannel)
            continue;
        // bigKey comes from the first C line and bigReads from the second, where the scan stops;
        // with a single C line bigReads stays 0 and is rejected.
        if (++seen == 1) {
            d->bigKey = reader.count();
        } else {
            d->bigReads = reader.count();
            break;
        }
    }
    fclose(f);
}

}  // namespace

std::string BenchPath(const std::string& root, const char* boxPath)
{
    return root + boxPath;
}

long FileSize(const std::string& path)
{
    struct stat st;
    // -1 when stat fails, so the streamBytes <= 0 test catches both a missing and an empty stream.
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void UseBenchRoot(const std::string& root, long clock)
{
    udovor_sim_setup(root.c_str(), 0, clock);
}

bool PrepareBenchData(const std::string& root, long clock, BenchData* out)
{
    BenchData& d = *out;
    d.root = root;
    d.clock = clock;
    d.stream = BenchPath(root, kBenchDemux);
    d.epg = BenchPath(root, kBenchEpg);
    d.big = BenchPath(root, kBenchBigChannel);
    d.streamBytes = FileSize(d.stream);
    if (d.streamBytes <= 0) {
        fprintf(stderr, "udovor-bench: no stream at %s (make it with udovor-streamgen --full)\n",
                d.stream.c_str());
        return false;
    }
    // MakeDirs reports nothing; a directory it could not make shows up later as a failed write.
    MakeDirs(root + "/hdd");
    MakeDirs(root + "/var/korvadel");
    if (!WriteFile(BenchPath(root, kSettingsFile), kSettings)) {
        fprintf(stderr, "udovor-bench: cannot write the settings file\n");
        return false;
    }
    // The plug-in is pointed at root after the settings file exists and before the capture opens
    // kBenchDemux and kBenchEpg as box paths.
    UseBenchRoot(root, clock);

    {
        BenchReporter reporter;
        EpgCapture reader(reporter);
        if (!CaptureTables(reader) || reader.SaveEpgData(kBenchEpg) != CaptureResult::kDone) {
            fprintf(stderr, "udovor-bench: the capture of %s failed\n", d.stream.c_str());
            return false;
        }
        // moment is derived from the offsets just captured, while the reader still exists.
        d.moment = ToProviderLocal(reader.capture().offsets, clock);
    }
    if (!WriteBigChannel(clock, kBenchBigChannel)) {
        fprintf(stderr, "udovor-bench: cannot write %s\n", d.big.c_str());
        return false;
    }
    d.epgBytes = FileSize(d.epg);
    FindLastChannel(d.epg, &d);
    FindFirstChannel(d.big, &d);
    // Either scan finding no channel means a file the viewer rows cannot use.
    if (d.channels == 0 || d.bigReads == 0) {
        fprintf(stderr, "udovor-bench: the files hold no channels\n");
        return false;
    }
    return true;
}

#include "capture/epgwriter.h"

#include <ctime>
#include <vector>

#include "capture/localclock.h"
#include "epgfile/eventwriter.h"
#include "epgfile/safesave.h"
#include "common/boxenv.h"

namespace {

// Every value a title's channel index can take.
const int kChannelIndexes = 256;

const char* ChannelName(const CaptureData& cap, int index)
{
    // A replay on a channel the table does not name gets an empty name.
    return index < cap.channelCount ? cap.channels[index].name : "";
}

// The summary's showings, at most kMaxReplays, into out; returns how many.
int Replays(LocalClock& clock, const CaptureData& cap, const SummaryRecord& s, EpgReplayOut* out)
{
    int n = s.replayCount < kMaxReplays ? s.replayCount : kMaxReplays;
    for (int r = 0; r < n; ++r) {
        EpgReplayOut& o = out[r];
        o.channel = ChannelName(cap, s.replayChannel[r]);
        // A date for the reader: the broadcast's time, on a box whose clock
        // is hours or years off too (summed wide: time_t may be 32 bits).
        const long long t = static_cast<long long>(s.replayTime[r]) + cap.offsets.clockCorrection;
        struct tm lt = {};
        clock.BrokenDown(static_cast<time_t>(t), &lt);
        o.day = lt.tm_mday;
        o.month = lt.tm_mon + 1;
        o.year = lt.tm_year + 1900;
        o.hour = lt.tm_hour;
        o.minute = lt.tm_min;
        o.vm = s.vm[r];
        o.vo = s.vo[r];
        o.subtitles = s.subtitles[r];
        o.lastReplay = s.lastReplay[r];
    }
    return n;
}

// Summaries by programme id, the first captured one for each: an open
// addressing table of at least twice as many slots as summaries, filled
// without an allocation per summary.
class SummaryIndex {
public:
    explicit SummaryIndex(const CaptureData& cap)
    {
        size_t slots = 16;
        while (slots < 2 * static_cast<size_t>(cap.summaryCount > 0 ? cap.summaryCount : 0))
            slots *= 2;
        slots_.assign(slots, Slot());
        mask_ = slots - 1;
        for (int i = 0; i < cap.summaryCount; ++i) {
            const SummaryRecord* s = cap.summaries[i].get();
            Slot& slot = slots_[Probe(s->programId)];
            if (!slot.summary) {
                slot.programId = s->programId;
                slot.summary = s;
            }
        }
    }
    // The summary of the programme, or null.
    const SummaryRecord* Find(uint32_t programId) const
    {
        return slots_[Probe(programId)].summary;
    }

private:
    struct Slot {
        uint32_t programId = 0;
        const SummaryRecord* summary = nullptr;
    };
    // The programme's slot, or the empty slot where it would go.
    size_t Probe(uint32_t programId) const
    {
        // Programme ids often run in sequence: neighbours stay neighbours.
        size_t at = (programId ^ (programId >> 16)) & mask_;
        while (slots_[at].summary && slots_[at].programId != programId)
            at = (at + 1) & mask_;
        return at;
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// The positions of every channel's titles in the title list, in capture
// order: the titles of channel c are order[begin[c]] .. order[begin[c + 1] - 1].
struct TitlesByChannel {
    std::vector<int> order;
    int begin[kChannelIndexes + 1] = {};
};

void GroupTitles(const CaptureData& cap, TitlesByChannel* g)
{
    const int count = cap.titleCount() > 0 ? cap.titleCount() : 0;
    int next[kChannelIndexes + 1] = {};
    for (int i = 0; i < count; ++i)
        ++next[cap.titles[i].channelIndex + 1];
    for (int c = 0; c < kChannelIndexes; ++c)
        next[c + 1] += next[c];
    for (int c = 0; c <= kChannelIndexes; ++c)
        g->begin[c] = next[c];
    g->order.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        g->order[static_cast<size_t>(next[cap.titles[i].channelIndex]++)] = i;
}

void WriteTitle(EpgFileWriter& out, LocalClock& clock, const CaptureData& cap, const SummaryIndex& summaries,
                const TitleRecord& t, int k)
{
    EpgReplayOut replays[kMaxReplays];
    EpgEventOut e;
    e.sequence = k;
    e.start = t.start;
    e.duration = t.duration;
    e.localStart = static_cast<int>(ToProviderLocal(cap.offsets, t.start));
    e.title = t.title;
    e.theme = cap.themes[t.themeId];
    if (t.summaryFlag == 1) {
        if (const SummaryRecord* s = summaries.Find(t.programId)) {
            e.summary = s->text.get();
            e.replays = replays;
            e.replayCount = Replays(clock, cap, *s, replays);
        }
    }
    out.Event(e);
}

// A title the writer leaves out: ended by now.
bool HasEnded(const TitleRecord& t, long now)
{
    return static_cast<long>(t.start) + t.duration <= now;
}

int WrittenChannels(const CaptureData& cap)
{
    return cap.channelCount < kChannelSlots ? cap.channelCount : kChannelSlots;
}

// The pass of channel c: a walk of the title list as a ring from the
// channel's earliest title, k counting every position of the ring. Only the
// channel's own titles are visited; their ring positions are the same.
void WriteChannel(EpgFileWriter& out, LocalClock& clock, const CaptureData& cap, const SummaryIndex& summaries,
                  const TitlesByChannel& byChannel, int c, long now)
{
    const int count = cap.titleCount();
    const int* own = byChannel.order.data() + byChannel.begin[c];
    const int n = byChannel.begin[c + 1] - byChannel.begin[c];
    if (count <= 0 || n == 0)
        return;
    // The channel's earliest title; the first captured among equal starts.
    int firstAt = 0;
    for (int j = 1; j < n; ++j)
        if (cap.titles[own[j]].start < cap.titles[own[firstAt]].start)
            firstAt = j;
    const int first = own[firstAt];

    bool opened = false;
    for (int step = 0; step < n; ++step) {
        const int i = own[(firstAt + step) % n];
        const TitleRecord& t = cap.titles[static_cast<size_t>(i)];
        if (HasEnded(t, now))
            continue;
        if (!opened) {
            out.OpenChannel(cap.channels[c].id, cap.channels[c].name);
            opened = true;
        }
        WriteTitle(out, clock, cap, summaries, t, i >= first ? i - first : i - first + count);
    }
    if (opened)
        out.CloseChannel();
}

}  // namespace

bool WritesAnyEvent(const CaptureData& cap, long now)
{
    const int channels = WrittenChannels(cap);
    for (const TitleRecord& t : cap.titles)
        if (t.channelIndex < channels && !HasEnded(t, now))
            return true;
    return false;
}

int WriteEpgData(const CaptureData& cap, FILE* f, long now, const std::function<void(int)>& progress)
{
    const SummaryIndex summaries(cap);
    TitlesByChannel byChannel;
    GroupTitles(cap, &byChannel);

    EpgFileWriter out(f);
    LocalClock clock;
    out.Header(cap.offsets.currentOffset, cap.offsets.nextOffset, cap.offsets.timeOfChange);
    const int channels = WrittenChannels(cap);
    for (int c = 0; c < channels && out.ok(); ++c) {
        if (progress)
            progress(c);
        WriteChannel(out, clock, cap, summaries, byChannel, c, now);
    }
    return out.Finish();
}

int WriteEpgFile(const CaptureData& cap, const char* fileName, long now, CaptureReporter& reporter)
{
    if (!cap.AnyMarker())
        return -1;
    return SaveCaptureFile(fileName, reporter, [&](FILE* f) {
        return WriteEpgData(cap, f, now, [&reporter](int c) { reporter.ChannelWriting(c); });
    });
}

int SaveCaptureFile(const char* fileName, CaptureReporter& reporter, const std::function<int(FILE*)>& write)
{
    if (!fileName || !*fileName) {
        reporter.Error("Warning! No filename specified!");
        return -1;
    }
    SafeSave save;
    int error = save.Open(BoxPath(fileName));
    if (error) {
        reporter.Error("Error! Cannot open output file, error:", error);
        return -1;
    }
    error = write(save.file());
    if (!error)
        error = save.Commit();
    if (error) {
        reporter.Log("EPG data not saved, error:", error);
        save.Abandon();
        return -1;
    }
    return 0;
}

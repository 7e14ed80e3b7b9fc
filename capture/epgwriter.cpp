#include "capture/epgwriter.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "epgfile/epgfile.h"
#include "capture/localclock.h"
#include "common/boxenv.h"
#include "common/diagnostics.h"

namespace {

long g_failAfter = -1;

// Every value a title's channel index can take.
const int kChannelIndexes = 256;

// Every byte of the file goes through here, so that one failed write fails
// the whole file. Bytes are gathered in a large buffer of its own: the file
// is made of a few hundred thousand short pieces, and the kernel takes a
// few large writes much faster than many small ones.
class OutFile {
public:
    explicit OutFile(FILE* f) : f_(f), buf_(new char[kBufferSize]) {}
    bool ok() const { return ok_; }
    int error() const { return errno_; }

    void Put(const char* s, size_t n)
    {
        if (!ok_ || n == 0)
            return;
        if (g_failAfter >= 0 && written_ + static_cast<long>(n) > g_failAfter) {
            Fail(ENOSPC);
            return;
        }
        written_ += static_cast<long>(n);
        if (n > kBufferSize - used_) {
            Flush();
            if (n >= kBufferSize) {
                Write(s, n);
                return;
            }
        }
        memcpy(buf_.get() + used_, s, n);
        used_ += n;
    }

    // Hands the gathered bytes to the file.
    void Flush()
    {
        if (used_ > 0)
            Write(buf_.get(), used_);
        used_ = 0;
    }

    template <size_t N>
    void Put(const char (&literal)[N])
    {
        Put(literal, N - 1);
    }

    // A text of the broadcast: a CR or LF would break the line structure,
    // so each becomes a blank.
    void Text(const char* s)
    {
        if (!s)
            return;
        const size_t n = strlen(s);
        if (n < kBufferSize) {
            // Copied whole, then mended in the buffer: two fast scans
            // instead of a piece per line end.
            if (n > kBufferSize - used_)
                Flush();
            const size_t at = used_;
            Put(s, n);
            if (ok_ && used_ == at + n) {
                Blank(buf_.get() + at, n, '\n');
                Blank(buf_.get() + at, n, '\r');
            }
            return;
        }
        for (;;) {
            const size_t n = strcspn(s, "\r\n");
            Put(s, n);
            if (s[n] == '\0')
                return;
            Put(" ", 1);
            s += n + 1;
        }
    }

    void Fail(int e)
    {
        ok_ = false;
        errno_ = e;
    }

private:
    static const size_t kBufferSize = 1024 * 1024;

    static void Blank(char* p, size_t n, char c)
    {
        char* end = p + n;
        while ((p = static_cast<char*>(memchr(p, c, static_cast<size_t>(end - p)))) != nullptr)
            *p++ = ' ';
    }

    void Write(const char* s, size_t n)
    {
        if (ok_ && fwrite(s, 1, n, f_) != n)
            Fail(errno ? errno : EIO);
    }

    FILE* f_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    bool ok_ = true;
    int errno_ = 0;
    long written_ = 0;
};

// v in decimal as "%d" prints it; returns the end. p has room for 11 bytes.
char* AppendInt(char* p, int v)
{
    return std::to_chars(p, p + 11, v).ptr;
}

// v (0..99) in two places, as "%02d" prints it.
char* AppendTwo(char* p, int v)
{
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

// A header line: "GC %d\n" and its kind.
void HeaderLine(OutFile& out, const char (&tag)[4], int v)
{
    char buf[3 + 11 + 1];
    memcpy(buf, tag, 3);
    char* p = AppendInt(buf + 3, v);
    *p++ = '\n';
    out.Put(buf, static_cast<size_t>(p - buf));
}

// "X %d\n" and "L %d\n".
void NumberLine(OutFile& out, char tag, int v)
{
    char buf[2 + 11 + 1];
    buf[0] = tag;
    buf[1] = ' ';
    char* p = AppendInt(buf + 2, v);
    *p++ = '\n';
    out.Put(buf, static_cast<size_t>(p - buf));
}

// "E %d %d %d\n".
void EventLine(OutFile& out, int k, int start, int duration)
{
    char buf[2 + 3 * 12];
    char* p = buf;
    *p++ = kEpgTagEvent;
    *p++ = ' ';
    p = AppendInt(p, k);
    *p++ = ' ';
    p = AppendInt(p, start);
    *p++ = ' ';
    p = AppendInt(p, duration);
    *p++ = '\n';
    out.Put(buf, static_cast<size_t>(p - buf));
}

const char* ChannelName(const CaptureData& cap, int index)
{
    // A replay on a channel the table does not name gets an empty name.
    return index < cap.channelCount ? cap.channels[index].name : "";
}

// "%2d/%02d/%4d " and "%02d:%02d" of the broken-down time. A replay time
// is an int32_t: its year lies between 1901 and 2038, always four digits.
void ReplayDate(OutFile& out, const struct tm& lt)
{
    char buf[32];
    char* p = buf;
    if (lt.tm_mday < 10) {
        *p++ = ' ';
        *p++ = static_cast<char>('0' + lt.tm_mday);
    } else {
        p = AppendTwo(p, lt.tm_mday);
    }
    *p++ = '/';
    p = AppendTwo(p, lt.tm_mon + 1);
    *p++ = '/';
    p = AppendInt(p, lt.tm_year + 1900);
    *p++ = ' ';
    p = AppendTwo(p, lt.tm_hour);
    *p++ = ':';
    p = AppendTwo(p, lt.tm_min);
    out.Put(buf, static_cast<size_t>(p - buf));
}

void WriteReplays(OutFile& out, LocalClock& clock, const CaptureData& cap, const SummaryRecord& s)
{
    int n = s.replayCount < kMaxReplays ? s.replayCount : kMaxReplays;
    for (int r = 0; r < n; ++r) {
        out.Put("R ");
        out.Text(ChannelName(cap, s.replayChannel[r]));
        out.Put(" ");
        struct tm lt = {};
        clock.BrokenDown(static_cast<time_t>(s.replayTime[r]), &lt);
        ReplayDate(out, lt);
        if (s.vm[r])
            out.Put(kEpgFlagVm);
        if (s.vo[r])
            out.Put(kEpgFlagVo);
        if (s.subtitles[r])
            out.Put(kEpgFlagSt);
        if (s.lastReplay[r])
            out.Put(kEpgFlagLast);
        out.Put("\n");
    }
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

void WriteTitle(OutFile& out, LocalClock& clock, const CaptureData& cap, const SummaryIndex& summaries,
                const TitleRecord& t, int k)
{
    EventLine(out, k, t.start, t.duration);
    out.Put("T ");
    out.Text(t.title);
    out.Put("\n");
    NumberLine(out, kEpgTagStart, static_cast<int>(ToProviderLocal(cap.offsets, t.start)));
    out.Put("S ");
    out.Text(cap.themes[t.themeId]);
    out.Put("\n");
    NumberLine(out, kEpgTagLength, t.duration / 60);
    if (t.summaryFlag == 1) {
        if (const SummaryRecord* s = summaries.Find(t.programId)) {
            out.Put("D ");
            out.Text(s->text.get());
            out.Put("\n");
            WriteReplays(out, clock, cap, *s);
        }
    }
    out.Put("e\n");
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
void WriteChannel(OutFile& out, LocalClock& clock, const CaptureData& cap, const SummaryIndex& summaries,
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
            out.Put("C ");
            out.Text(cap.channels[c].id);
            out.Put(" ");
            out.Text(cap.channels[c].name);
            out.Put("\n");
            opened = true;
        }
        WriteTitle(out, clock, cap, summaries, t, i >= first ? i - first : i - first + count);
    }
    if (opened)
        out.Put("c\n");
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

void SetEpgWriteFailureForTests(long afterBytes)
{
    g_failAfter = afterBytes;
}

int WriteEpgData(const CaptureData& cap, FILE* f, long now, const std::function<void(int)>& progress)
{
    const SummaryIndex summaries(cap);
    TitlesByChannel byChannel;
    GroupTitles(cap, &byChannel);

    OutFile out(f);
    LocalClock clock;
    HeaderLine(out, kEpgCurrentOffset, cap.offsets.currentOffset);
    HeaderLine(out, kEpgNextOffset, cap.offsets.nextOffset);
    HeaderLine(out, kEpgTimeOfChange, cap.offsets.timeOfChange);
    const int channels = WrittenChannels(cap);
    for (int c = 0; c < channels && out.ok(); ++c) {
        if (progress)
            progress(c);
        WriteChannel(out, clock, cap, summaries, byChannel, c, now);
    }
    out.Flush();
    return out.ok() ? 0 : out.error();
}

int WriteEpgFile(const CaptureData& cap, const char* fileName, long now,
                 const std::function<void(int)>& progress)
{
    if (!cap.AnyMarker())
        return -1;
    if (!fileName || !*fileName) {
        myerror("Warning! No filename specified!");
        return -1;
    }
    std::string temp = std::string(fileName) + kEpgTempSuffix;
    FILE* f = BoxFopen(temp.c_str(), "w");
    if (!f) {
        myerror("Error! Cannot open output file, error:", errno);
        return -1;
    }

    int error = WriteEpgData(cap, f, now, progress);
    if (!error && (fflush(f) != 0 || fsync(fileno(f)) != 0))
        error = errno ? errno : EIO;
    if (fclose(f) != 0 && !error)
        error = errno ? errno : EIO;
    if (!error && BoxRename(temp.c_str(), fileName) != 0)
        error = errno ? errno : EIO;
    if (error) {
        Log("EPG data not saved, error:", error);
        BoxUnlink(temp.c_str());
        return -1;
    }
    return 0;
}

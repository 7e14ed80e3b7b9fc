/*
 * Turns headers, channels and events into the lines of an EPG data file. Each line is built in a
 * small local buffer or through Text, and every byte goes through Put. Put gathers bytes in a 1
 * MiB buffer, and Flush and Write hand them to fwrite. The first failure, a short fwrite or the
 * test limit, sets ok_ false and keeps its error in errno_. Every later Put then returns at once,
 * and Finish reports that error. The file's order comes only from the order of the calls; nothing
 * checks it.
 */
#include "epgfile/eventwriter.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "epgfile/epgfile.h"

namespace {

const size_t kBufferSize = 1024 * 1024;

// Shared by every writer, but compared with each writer's own written_. A negative value disables
// it.
long g_failAfter = -1;

// v in decimal as "%d" prints it; returns the end. p has room for 11 bytes.
char* AppendInt(char* p, int v)
{
    // "-2147483648" is 11 bytes, so every int fits.
    return std::to_chars(p, p + 11, v).ptr;
}

// v (0..99) in two places, as "%02d" prints it.
char* AppendTwo(char* p, int v)
{
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

// Turns each c in p[0..n) into a blank. memchr jumps from one match to the next.
void Blank(char* p, size_t n, char c)
{
    char* end = p + n;
    while ((p = static_cast<char*>(memchr(p, c, static_cast<size_t>(end - p)))) != nullptr)
        *p++ = ' ';
}

bool TwoPlaces(int v)
{
    return v >= 0 && v <= 99;
}

// The date and time of an R line, " %2d/%02d/%4d %02d:%02d", into buf (at
// least 64 bytes); returns the length. The usual values are set down by
// hand: a guide holds tens of thousands of them.
size_t ReplayDate(const EpgReplayOut& r, char* buf)
{
    // Values the hand path cannot lay out, such as day 0 or year 12345, go to snprintf with the
    // same format.
    if (!(r.day >= 1 && r.day <= 99 && TwoPlaces(r.month) && TwoPlaces(r.hour) && TwoPlaces(r.minute) &&
          r.year >= 1000 && r.year <= 9999)) {
        // The widest ints take 60 bytes here, so 64 bytes always hold the result.
        int n = snprintf(buf, 64, " %2d/%02d/%4d %02d:%02d", r.day, r.month, r.year, r.hour, r.minute);
        // A negative result gives length 0, so nothing is written for the date.
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    char* p = buf;
    *p++ = ' ';
    // This matches %2d: day 5 gives " 5" and day 12 gives "12".
    if (r.day < 10) {
        *p++ = ' ';
        *p++ = static_cast<char>('0' + r.day);
    } else {
        p = AppendTwo(p, r.day);
    }
    *p++ = '/';
    p = AppendTwo(p, r.month);
    *p++ = '/';
    p = AppendInt(p, r.year);
    *p++ = ' ';
    p = AppendTwo(p, r.hour);
    *p++ = ':';
    p = AppendTwo(p, r.minute);
    return static_cast<size_t>(p - buf);
}

}  // namespace

void SetEpgWriteFailureForTests(long afterBytes)
{
    g_failAfter = afterBytes;
}

EpgFileWriter::EpgFileWriter(FILE* f) : f_(f), buf_(new char[kBufferSize]) {}

EpgFileWriter::~EpgFileWriter() = default;

void EpgFileWriter::Put(const char* s, size_t n)
{
    if (!ok_ || n == 0)
        return;
    // Checked before counting, so the piece that would cross the limit is dropped whole. With
    // limit 10 and 8 written, a 3-byte piece fails and 8 stays counted.
    if (g_failAfter >= 0 && written_ + static_cast<long>(n) > g_failAfter) {
        Fail(ENOSPC);
        return;
    }
    written_ += static_cast<long>(n);
    // A piece that does not fit flushes first. One at least as large as the buffer then goes
    // straight to the file.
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

void EpgFileWriter::Flush()
{
    if (used_ > 0)
        Write(buf_.get(), used_);
    used_ = 0;
}

void EpgFileWriter::Write(const char* s, size_t n)
{
    // fwrite may fail without setting errno. EIO is used then, so a failure never reports 0.
    if (ok_ && fwrite(s, 1, n, f_) != n)
        Fail(errno ? errno : EIO);
}

void EpgFileWriter::Fail(int e)
{
    ok_ = false;
    errno_ = e;
}

int EpgFileWriter::Finish()
{
    Flush();
    return ok_ ? 0 : errno_;
}

void EpgFileWriter::Text(const char* s)
{
    if (!s)
        return;
    const size_t n = strlen(s);
    // Shorter texts are flushed first if needed, so they always land whole in the buffer at used_.
    if (n < kBufferSize) {
        // Copied whole, then mended in the buffer: two fast scans instead
        // of a piece per line end.
        if (n > kBufferSize - used_)
            Flush();
        const size_t at = used_;
        Put(s, n);
        // Mended only when the bytes really landed at at. A failed Put copies nothing, so there is
        // nothing to blank.
        if (ok_ && used_ == at + n) {
            Blank(buf_.get() + at, n, '\n');
            Blank(buf_.get() + at, n, '\r');
        }
        return;
    }
    // Longer texts are written piece by piece. Each CR or LF becomes one blank, so a CR LF pair
    // gives two blanks, as the short path does.
    for (;;) {
        const size_t n = strcspn(s, "\r\n");
        Put(s, n);
        if (s[n] == '\0')
            return;
        Put(" ", 1);
        s += n + 1;
    }
}

void EpgFileWriter::TagLine(char tag, const char* text)
{
    const char head[2] = {tag, ' '};
    Put(head, 2);
    Text(text);
    PutChar('\n');
}

void EpgFileWriter::NumberLine(char tag, int v)
{
    // Room for the tag, its blank, 11 digits and the line feed.
    char buf[2 + 11 + 1];
    buf[0] = tag;
    buf[1] = ' ';
    char* p = AppendInt(buf + 2, v);
    *p++ = '\n';
    Put(buf, static_cast<size_t>(p - buf));
}

void EpgFileWriter::Header(int currentOffset, int nextOffset, int timeOfChange)
{
    const char* tags[] = {kEpgCurrentOffset, kEpgNextOffset, kEpgTimeOfChange};
    const int values[] = {currentOffset, nextOffset, timeOfChange};
    for (int i = 0; i < 3; ++i) {
        char buf[3 + 11 + 1];
        memcpy(buf, tags[i], 3);
        char* p = AppendInt(buf + 3, values[i]);
        *p++ = '\n';
        Put(buf, static_cast<size_t>(p - buf));
    }
}

void EpgFileWriter::OpenChannel(const char* id, const char* name)
{
    const char head[2] = {kEpgTagChannel, ' '};
    Put(head, 2);
    Text(id);
    PutChar(' ');
    Text(name);
    PutChar('\n');
}

void EpgFileWriter::CloseChannel()
{
    const char line[2] = {kEpgTagChannelEnd, '\n'};
    Put(line, 2);
}

void EpgFileWriter::Replay(const EpgReplayOut& r)
{
    const char head[2] = {kEpgTagReplay, ' '};
    Put(head, 2);
    Text(r.channel);
    char date[64];
    // A zero-length date is ignored by Put.
    Put(date, ReplayDate(r, date));
    // The flags are written as VM, VO, ST, last. ParseReplay peels them in the reverse of this
    // order.
    if (r.vm)
        Put(kEpgFlagVm);
    if (r.vo)
        Put(kEpgFlagVo);
    if (r.subtitles)
        Put(kEpgFlagSt);
    if (r.lastReplay)
        Put(kEpgFlagLast);
    PutChar('\n');
}

void EpgFileWriter::Event(const EpgEventOut& e)
{
    // Room for the tag, its blank and three numbers of up to 11 bytes, each followed by a
    // separator.
    char buf[2 + 3 * 12];
    char* p = buf;
    *p++ = kEpgTagEvent;
    *p++ = ' ';
    p = AppendInt(p, e.sequence);
    *p++ = ' ';
    p = AppendInt(p, e.start);
    *p++ = ' ';
    p = AppendInt(p, e.duration);
    *p++ = '\n';
    Put(buf, static_cast<size_t>(p - buf));
    TagLine(kEpgTagTitle, e.title);
    NumberLine(kEpgTagStart, e.localStart);
    TagLine(kEpgTagTheme, e.theme);
    // Whole minutes by integer division: 5399 seconds give 89.
    NumberLine(kEpgTagLength, e.duration / 60);
    if (e.summary) {
        TagLine(kEpgTagSummary, e.summary);
        // When summary is set, replays must point to replayCount entries.
        for (int r = 0; r < e.replayCount; ++r)
            Replay(e.replays[r]);
    }
    const char end[2] = {kEpgTagEventEnd, '\n'};
    Put(end, 2);
}

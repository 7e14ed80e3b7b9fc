#include "viewer/listingrow.h"

#include <cstring>

namespace {

const long kSecondsPerDay = 86400;

// Appends to a buffer of size bytes (size > 0), keeping what fits and the
// terminator. Unchecked (kCut false) when the caller knows all will fit.
template <bool kCut>
class RowWriter {
public:
    RowWriter(char* out, size_t size) : out_(out), room_(size - 1) {}
    ~RowWriter() { out_[len_] = '\0'; }

    void Bytes(const char* s, size_t n)
    {
        if (kCut && n > room_ - len_)
            n = room_ - len_;
        memcpy(out_ + len_, s, n);
        len_ += n;
    }
    void Text(const char* s) { Bytes(s, strlen(s)); }
    template <size_t N>
    void Literal(const char (&s)[N])
    {
        Bytes(s, N - 1);
    }
    void Char(char c)
    {
        if (!kCut || len_ < room_)
            out_[len_++] = c;
    }
    // %02d. Byte by byte: a wider load of bytes just stored would stall.
    void TwoDigits(int v)
    {
        if (v < 0 || v >= 100) {
            Number(v);
            return;
        }
        Char(static_cast<char>('0' + v / 10));
        Char(static_cast<char>('0' + v % 10));
    }
    // %d
    void Number(int v)
    {
        char digits[12];
        size_t n = sizeof digits;
        unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
        do {
            digits[--n] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0)
            digits[--n] = '-';
        for (; n < sizeof digits; ++n)
            Char(digits[n]);
    }

private:
    char* out_;
    size_t room_;
    size_t len_ = 0;
};

// The most a row adds to its weekday name and title: four numbers of up
// to 11 characters, a fifth for the duration, and the fixed text.
const size_t kRowFixedMost = 5 * 11 + 16;

template <bool kCut>
void DayMonth(RowWriter<kCut>& w, int first, int second)
{
    w.TwoDigits(first);
    w.Char('/');
    w.TwoDigits(second);
    w.Literal(", ");
}

template <bool kCut>
void WriteEventRow(RowWriter<kCut>& w, int layout, const RowTime& t, const char* weekday, size_t weekdayLen,
                   const char* title, size_t titleLen, int duration)
{
    switch (layout) {
    case 0: break;
    case 1: DayMonth(w, t.mday, t.month); break;
    case 2: DayMonth(w, t.month, t.mday); break;
    case 3:
        w.Bytes(weekday, weekdayLen);
        w.Char(' ');
        DayMonth(w, t.month, t.mday);
        break;
    default: w.Literal("invalid date format in ini file"); return;
    }
    w.TwoDigits(t.hour);
    w.Char(':');
    w.TwoDigits(t.minute);
    w.Literal(" | ");
    w.Bytes(title, titleLen);
    w.Literal(" \t| ");
    w.Number(duration);
    w.Char('\'');
}

}  // namespace

RowTime RowClock::at(time_t t)
{
    // Within the rest of the day gmtime_r last gave, the clock runs on
    // evenly (a leap second, where a zone has them, comes only after
    // 23:59:59). Anything else is asked afresh.
    // In 64 bits: two 32-bit time values may lie further apart than one holds.
    long long ahead = static_cast<long long>(t) - static_cast<long long>(base_);
    if (!valid_ || ahead < 0 || ahead >= kSecondsPerDay - baseSecond_) {
        valid_ = gmtime_r(&t, &baseTm_) != nullptr;
        if (!valid_)
            baseTm_ = tm();
        base_ = t;
        baseSecond_ = baseTm_.tm_hour * 3600L + baseTm_.tm_min * 60L + baseTm_.tm_sec;
        ahead = 0;
    }
    RowTime r;
    if (t == base_) {
        r.hour = baseTm_.tm_hour;  // also in a leap second, 23:59:60
        r.minute = baseTm_.tm_min;
    } else {
        const long second = baseSecond_ + static_cast<long>(ahead);
        r.hour = static_cast<int>(second / 3600);
        r.minute = static_cast<int>(second / 60 % 60);
    }
    r.mday = baseTm_.tm_mday;
    r.month = baseTm_.tm_mon + 1;
    r.weekday = baseTm_.tm_wday;
    return r;
}

void FormatDayRow(char* out, size_t size, const char* weekday, const RowTime& t)
{
    if (!out || size == 0)
        return;
    RowWriter<true> w(out, size);
    w.Literal("**** ");
    w.Text(weekday);
    w.Literal(", ");
    w.TwoDigits(t.mday);
    w.Char('/');
    w.TwoDigits(t.month);
    w.Literal(" ****");
}

void FormatEventRow(char* out, size_t size, int layout, const RowTime& t, const char* weekday, const char* title,
                    int duration)
{
    if (!out || size == 0)
        return;
    const size_t weekdayLen = layout == 3 ? strlen(weekday) : 0;
    const size_t titleLen = strlen(title);
    if (weekdayLen + titleLen + kRowFixedMost < size) {
        RowWriter<false> w(out, size);
        WriteEventRow(w, layout, t, weekday, weekdayLen, title, titleLen, duration);
    } else {
        RowWriter<true> w(out, size);
        WriteEventRow(w, layout, t, weekday, weekdayLen, title, titleLen, duration);
    }
}

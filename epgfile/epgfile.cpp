#include "epgfile/epgfile.h"

#include <cstring>

#include "common/settings.h"

bool EpgLineReader::Fill()
{
    pos_ = 0;
    end_ = f_ ? fread(block_.get(), 1, kBlockSize, f_) : 0;
    return end_ > 0;
}

// At most 999 bytes, up to and including a line feed; zero bytes are taken
// like any other. The block is never written to but by the file's reads:
// a piece is scanned where it lies.
bool EpgLineReader::next()
{
    const size_t most = sizeof line_ - 1;
    if (pos_ < end_) {
        const char* from = block_.get() + pos_;
        const size_t want = end_ - pos_ < most ? end_ - pos_ : most;
        const char* lf = static_cast<const char*>(memchr(from, '\n', want));
        if (lf || want == most) {
            len_ = lf ? static_cast<size_t>(lf - from) + 1 : want;
            pos_ += len_;
            cur_ = from;
            copied_ = false;
            ++count_;
            return true;
        }
    }
    return Gather();
}

const char* EpgLineReader::line() const
{
    if (!copied_) {
        memcpy(line_, cur_, len_);
        line_[len_] = '\0';
        copied_ = true;
    }
    return line_;
}

// A piece that runs past the end of the block, taken into line_.
bool EpgLineReader::Gather()
{
    size_t n = 0;
    while (n < sizeof line_ - 1) {
        if (pos_ == end_ && !Fill())
            break;
        size_t want = sizeof line_ - 1 - n;
        if (want > end_ - pos_)
            want = end_ - pos_;
        const char* from = block_.get() + pos_;
        const char* lf = static_cast<const char*>(memchr(from, '\n', want));
        const size_t take = lf ? static_cast<size_t>(lf - from) + 1 : want;
        memcpy(line_ + n, from, take);
        n += take;
        pos_ += take;
        if (lf)
            break;
    }
    line_[n] = '\0';
    cur_ = line_;
    len_ = n;
    copied_ = true;
    if (n == 0)
        return false;
    ++count_;
    return true;
}

namespace {

// The line from its third byte, or the empty text for a line shorter than two.
const char* FromThird(const char* line)
{
    if (!line || line[0] == '\0' || line[1] == '\0')
        return "";
    return line + 2;
}

void CopyUntilEol(const char* from, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    size_t n = strcspn(from, "\r\n");
    if (n > size - 1)
        n = size - 1;
    memcpy(out, from, n);
    out[n] = '\0';
}

}  // namespace

void EpgTextValue(const char* line, char* out, size_t size)
{
    CopyUntilEol(FromThird(line), out, size);
}

int EpgNumberValue(const char* line)
{
    return TextToInt(FromThird(line));
}

bool EpgChannelName(const char* line, char* out, size_t size)
{
    const char* blank = strchr(FromThird(line), ' ');
    if (!blank) {
        if (out && size)
            out[0] = '\0';
        return false;
    }
    CopyUntilEol(blank + 1, out, size);
    return true;
}

void ClearEpgEvent(EpgEvent* e)
{
    e->title[0] = '\0';
    e->theme[0] = '\0';
    e->duration = 0;
    e->summary[0] = '\0';
    e->start = 0;
}

bool NextChannel(EpgLineReader& reader)
{
    while (reader.next())
        if (reader.tag() == kEpgTagChannel)
            return true;
    return false;
}

namespace {

// EpgTextValue of the reader's piece, from its length: a line feed can only
// be its last byte, so what remains to find is a carriage return or a zero
// byte.
void PieceText(const EpgLineReader& reader, char* out, size_t size)
{
    const char* line = reader.data();
    size_t end = reader.length();
    if (end > 0 && line[end - 1] == '\n')
        --end;
    if (end <= 2 || line[1] == '\0') {
        out[0] = '\0';
        return;
    }
    const char* from = line + 2;
    size_t n = end - 2;
    if (const void* cr = memchr(from, '\r', n))
        n = static_cast<size_t>(static_cast<const char*>(cr) - from);
    if (const void* zero = memchr(from, '\0', n))
        n = static_cast<size_t>(static_cast<const char*>(zero) - from);
    if (n > size - 1)
        n = size - 1;
    // memmove: the compiler would inline this memcpy as a rep movs, slow to
    // start for the short titles and themes.
    memmove(out, from, n);
    out[n] = '\0';
}

// EpgNumberValue of the reader's piece, read where it lies.
int PieceNumber(const EpgLineReader& reader)
{
    const char* line = reader.data();
    const size_t length = reader.length();
    if (length < 2 || line[1] == '\0')
        return 0;
    return TextToInt(line + 2, length - 2);
}

}  // namespace

bool NextEvent(EpgLineReader& reader, EpgEvent* event, long moment, bool* startsAfter)
{
    if (startsAfter)
        *startsAfter = false;
    while (reader.next()) {
        switch (reader.tag()) {
        case kEpgTagTitle: PieceText(reader, event->title, sizeof event->title); break;
        case kEpgTagTheme: PieceText(reader, event->theme, sizeof event->theme); break;
        case kEpgTagSummary: PieceText(reader, event->summary, sizeof event->summary); break;
        case kEpgTagLength: event->duration = PieceNumber(reader); break;
        case kEpgTagStart:
            event->start = PieceNumber(reader);
            if (startsAfter && event->start > moment)
                *startsAfter = true;
            break;
        case kEpgTagEventEnd: return true;
        case kEpgTagChannel: return false;
        default: break;
        }
    }
    return false;
}

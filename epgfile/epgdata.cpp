/*
 * Reads a whole EPG data file into an EpgData and checks its structure and numbers as it goes.
 * ReadEpgData hands each line, with any trailing CR removed, to a Reader. The Reader keeps the
 * parse state: how many header lines it has seen, whether a channel block and an event are open,
 * the lines that opened them, and the event being filled. G lines fill the offsets. C lines append
 * a channel, E lines start an event tied to the last channel, and e lines append that event. The
 * first failing line stops the read. End then reports anything the file left unfinished.
 */
#include "epgfile/epgdata.h"

#include <climits>
#include <cstring>

#include "epgfile/epgfile.h"

namespace epgfile {

int32_t OffsetAt(const ProviderOffsets& o, int64_t t)
{
    // The change moment itself already takes the next offset: with change 1000, t 999 gives
    // current and t 1000 gives next.
    return t < o.change ? o.current : o.next;
}

namespace {

// A signed decimal that fills the whole text and fits 32 bits.
bool ParseInt(const char* s, size_t n, int64_t* out)
{
    size_t i = 0;
    bool negative = false;
    if (i < n && s[i] == '-') {
        negative = true;
        ++i;
    }
    // An empty text or a lone "-" has no digits and fails.
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = v;
    return true;
}

// Blank-separated numbers filling the whole text.
bool ParseInts(const std::string& text, int64_t* out, int count)
{
    size_t pos = 0;
    for (int k = 0; k < count; ++k) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        // The k-th field must be followed by a blank exactly when more fields remain. With count
        // 3, "1 2" fails on its third field and "1 2 3 4" fails on its last, and a trailing blank
        // fails too. Two blanks in a row leave an empty field, which ParseInt refuses.
        if ((k + 1 < count) != (end < text.size()))
            return false;
        if (!ParseInt(text.data() + pos, end - pos, &out[k]))
            return false;
        pos = end + 1;
    }
    return true;
}

// Unsigned digits at s[0..n), a leading blank allowed where the writer pads.
bool Digits(const char* s, size_t n, bool padded, int* out)
{
    int v = 0;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        // Blanks are skipped only before the first digit, and never as the last byte. With n 2, "
        // 5" gives 5 and "  " fails on its second blank.
        if (s[i] == ' ' && padded && !any && i + 1 < n)
            continue;
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        any = true;
    }
    *out = v;
    return any;
}

bool EndsWith(const std::string& s, size_t len, const char* tail)
{
    size_t n = strlen(tail);
    // Only the first len bytes of s are compared, so a flag already peeled off is not found again.
    return len >= n && s.compare(len - n, n, tail) == 0;
}

struct Reader {
    Reader(EpgData* d, std::string* e) : data(d), error(e) {}

    EpgData* data;
    std::string* error;
    // One-based number of the line being handled. It stays 0 only when the stream gave no line at
    // all.
    long lineNo = 0;
    int header = 0;  // GC, GN and GT seen so far, in order
    bool inBlock = false;
    bool inEvent = false;
    long blockLine = 0;  // the line of the open block's C line
    long eventLine = 0;  // the line of the open event's E line
    Event event;

    bool Fail(const std::string& what) { return FailAt(lineNo, what); }
    bool FailAt(long line, const std::string& what)
    {
        *error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // What the end of the file leaves unfinished: a guide cut short.
    bool End()
    {
        // A file made of one empty line counts 1 line, so it fails on the header instead.
        if (lineNo == 0) {
            *error = "empty file: no guide";
            return false;
        }
        if (header < 3)
            return Fail("not an EPG data file: no GC, GN and GT header");
        // An open event always lies in an open block: E needs inBlock and c is refused inside an
        // event. So the innermost opening line is the one reported.
        if (inEvent)
            return FailAt(eventLine, "the file ends inside the event opened here: the guide is cut short");
        if (inBlock)
            return FailAt(blockLine, "the file ends inside the channel opened here (no c line): the guide is cut short");
        return true;
    }

    bool Header(char second, const std::string& value)
    {
        static const char kOrder[] = {'C', 'N', 'T'};
        // header is both the count and the index of the expected letter. A fourth G line fails
        // here before kOrder would be read past its end.
        if (header >= 3 || second != kOrder[header])
            return Fail("the header must be one GC, GN and GT line, in this order");
        int64_t v;
        if (!ParseInts(value, &v, 1))
            return Fail("bad number in the header");
        // The same count picks the field: GC sets current, GN sets next, GT sets change.
        int32_t* fields[] = {&data->offsets.current, &data->offsets.next, &data->offsets.change};
        *fields[header++] = static_cast<int32_t>(v);
        return true;
    }

    bool Line(const std::string& line)
    {
        static const char kTagged[] = {kEpgTagChannel, kEpgTagEvent, kEpgTagTitle, kEpgTagStart, kEpgTagTheme,
                                       kEpgTagLength, kEpgTagSummary, kEpgTagReplay, '\0'};
        static const char kClosing[] = {kEpgTagEventEnd, kEpgTagChannelEnd, '\0'};
        char tag = line.empty() ? '\0' : line[0];
        // Values begin after the tag and its blank (third byte on), or after
        // a two-letter header tag and its blank.
        std::string value = line.size() > 2 ? line.substr(2) : std::string();
        // G lines are handled before the header check below, since they are what satisfies it.
        if (tag == kEpgTagHeader) {
            if (line.size() < 3 || line[2] != ' ')
                return Fail("bad header line");
            return Header(line[1], line.substr(3));
        }
        // A zero tag is excluded because strchr would match the lists' terminator.
        const bool tagged = tag != '\0' && strchr(kTagged, tag);
        const bool closing = tag != '\0' && strchr(kClosing, tag);
        // Only known tags need the header first. Other lines are passed over wherever they stand.
        if ((tagged || closing) && header < 3)
            return Fail("no GC, GN and GT header before the guide");
        // A bare tag such as "T" is accepted and gives the empty value.
        if (tagged && line.size() > 1 && line[1] != ' ')
            return Fail("unknown line");
        // The closing lines must be the single letter, with no value.
        if (closing && line.size() > 1)
            return Fail("unknown line");
        switch (tag) {
        case kEpgTagChannel: {
            if (inEvent)
                return Fail("channel opened inside an event");
            // Without a blank the whole value is the identifier and the name stays empty.
            size_t blank = value.find(' ');
            Channel c;
            c.id = value.substr(0, blank);
            if (c.id.empty())
                return Fail("channel line without an identifier");
            if (blank != std::string::npos)
                c.name = value.substr(blank + 1);
            // A C line while a block is open simply starts the next channel.
            data->channels.push_back(c);
            inBlock = true;
            blockLine = lineNo;
            return true;
        }
        case kEpgTagChannelEnd:
            if (inEvent)
                return Fail("channel closed inside an event");
            inBlock = false;
            return true;
        case kEpgTagEvent: {
            if (!inBlock)
                return Fail("event outside a channel block");
            if (inEvent)
                return Fail("event opened inside an event");
            int64_t v[3];
            // All three numbers must fit 32 bits, and the duration must lie in 0..65535 seconds.
            if (!ParseInts(value, v, 3) || v[2] < 0 || v[2] > kEpgMaxDuration)
                return Fail("bad event line");
            event = Event();
            // inBlock can only be set after a channel was pushed, so the index is never -1.
            event.channel = static_cast<int>(data->channels.size()) - 1;
            event.sequence = v[0];
            event.start = v[1];
            event.duration = v[2];
            inEvent = true;
            eventLine = lineNo;
            return true;
        }
        case kEpgTagEventEnd:
            if (!inEvent)
                return Fail("event closed that was not opened");
            // The event is reset after the move, so its vectors and texts start empty for the next
            // E line.
            data->events.push_back(std::move(event));
            event = Event();
            inEvent = false;
            return true;
        case kEpgTagTitle:
        case kEpgTagTheme:
        case kEpgTagSummary:
        case kEpgTagReplay:
        case kEpgTagStart:
        case kEpgTagLength:
            if (!inEvent)
                return Fail("event line outside an event");
            // A repeated T, S or D line replaces the earlier value. Each R line adds one replay.
            if (tag == kEpgTagTitle)
                event.title = value;
            else if (tag == kEpgTagTheme)
                event.theme = value;
            else if (tag == kEpgTagSummary) {
                event.summary = value;
                // Set even for an empty D line, so "D" alone counts as a summary.
                event.hasSummary = true;
            } else if (tag == kEpgTagReplay) {
                Replay r;
                if (!ParseReplay(value, &r))
                    return Fail("bad replay line");
                event.replays.push_back(r);
            }
            else {
                // X and L repeat what the E line says: kept when they are
                // numbers, never a reason to refuse the file.
                int64_t v;
                // The value must be exactly one number. Otherwise the field keeps the 0 that the E
                // line's reset gave it.
                if (ParseInts(value, &v, 1))
                    (tag == kEpgTagStart ? event.localStart : event.minutes) = v;
            }
            return true;
        default:
            return true;  // other lines are passed over, as the box's readers do
        }
    }
};

}  // namespace

bool ParseReplay(const std::string& value, Replay* out)
{
    // Built locally and copied to out only on success, so out is untouched when this returns
    // false.
    Replay r;
    size_t len = value.size();
    // The flags stand at the end, always in this order.
    struct Flag {
        const char* text;
        bool* field;
    } flags[] = {{kEpgFlagLast, &r.lastChance}, {kEpgFlagSt, &r.subtitles}, {kEpgFlagVo, &r.vo}, {kEpgFlagVm, &r.vm}};
    // The flags are listed in the reverse of their written order, so each is peeled from the end,
    // last written first, at most once.
    for (const Flag& f : flags) {
        if (EndsWith(value, len, f.text)) {
            *f.field = true;
            len -= strlen(f.text);
        }
    }
    // " dd/mm/yyyy HH:MM" after the name; the day may be padded with a blank.
    const size_t kDateTime = 16;
    // Needs a blank followed by 16 bytes. For example "Uno  5/03/2024 21:30 - ST" peels " - ST",
    // finds the blank after "Uno" and the padded day " 5". An empty name is accepted.
    if (len < kDateTime + 1 || value[len - kDateTime - 1] != ' ')
        return false;
    const char* p = value.data() + len - kDateTime;
    if (p[2] != '/' || p[5] != '/' || p[10] != ' ' || p[13] != ':')
        return false;
    // The day and the year may be padded, as the writer's %2d and %4d do. The month, hour and
    // minute must be two digits.
    if (!Digits(p, 2, true, &r.day) || !Digits(p + 3, 2, false, &r.month) || !Digits(p + 6, 4, true, &r.year) ||
        !Digits(p + 11, 2, false, &r.hour) || !Digits(p + 14, 2, false, &r.minute))
        return false;
    // The day is not checked against its month, and the year takes any four digits.
    if (r.day < 1 || r.day > 31 || r.month < 1 || r.month > 12 || r.hour > 23 || r.minute > 59)
        return false;
    r.channelName = value.substr(0, len - kDateTime - 1);
    *out = r;
    return true;
}

bool ReadEpgData(std::istream& in, EpgData* data, std::string* error)
{
    *data = EpgData();
    // The Reader writes into data and error directly, so both hold whatever was reached when a
    // line fails.
    Reader reader(data, error);
    std::string line;
    // getline splits on LF only, so a last line without a line feed is still read.
    while (std::getline(in, line)) {
        ++reader.lineNo;
        // A file written with CR LF pairs reads the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!reader.Line(line))
            return false;
    }
    // Only bad() is an error. The eof and fail bits that end the loop are the normal end of the
    // file.
    if (in.bad())
        return reader.Fail("read error");
    return reader.End();
}

}  // namespace epgfile

/*
 * Parses the text description of a guide into a Guide, line by line. ParseDescription resets the
 * guide, splits the text at newlines and hands each line, numbered from 1, to Parser::Line, which
 * dispatches on the first word and checks each field with the helpers here. Replay lines are only
 * queued, and the channel numbers of events and replays are not checked, until Finish, because
 * summaries and channels may come after the lines that refer to them. Finish then fills in the
 * default offset and week start, attaches replays to their summaries and checks summary sizes,
 * stopping at the first failure with a message naming the line.
 */
#include "tools/streamgen/describe.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

namespace streamgen {

namespace {

// As many channel records as fit one section after 8 bytes of it; Channel refuses the next one.
constexpr size_t kMaxChannels = (kMaxSectionSize - 8) / kChannelRecordSize;
constexpr size_t kMaxReplays = 255;

bool IsBlank(char c)
{
    // Carriage return counts as a blank, so lines ending in CRLF parse like LF lines.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Walks the fields of one line: words, then the rest of the line as a text.
class Fields {
public:
    // Holds a reference to the line, which must outlive the Fields; Parser::Line uses it only
    // within the call.
    explicit Fields(const std::string& line) : line_(line) {}
    std::string Word()
    {
        // At the end of the line Word returns an empty string, which the keyword parsers treat as
        // a missing or bad field.
        SkipBlanks();
        size_t from = pos_;
        while (pos_ < line_.size() && !IsBlank(line_[pos_]))
            ++pos_;
        return line_.substr(from, pos_ - from);
    }
    std::string Rest()
    {
        // Takes everything left, trimmed at both ends, so texts may hold blanks; any later Word
        // returns empty.
        SkipBlanks();
        size_t end = line_.size();
        while (end > pos_ && IsBlank(line_[end - 1]))
            --end;
        std::string r = line_.substr(pos_, end - pos_);
        pos_ = line_.size();
        return r;
    }

private:
    void SkipBlanks()
    {
        while (pos_ < line_.size() && IsBlank(line_[pos_]))
            ++pos_;
    }
    const std::string& line_;
    size_t pos_ = 0;
};

// Decimal, or hexadecimal after 0x; the whole word must be the number.
bool Number(const std::string& w, uint64_t max, uint64_t* out)
{
    // strtoull would accept a leading sign, so signs are refused here.
    if (w.empty() || w[0] == '-' || w[0] == '+')
        return false;
    char* end = nullptr;
    int base = (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) ? 16 : 10;
    // On overflow strtoull returns its maximum, which exceeds every max passed here, so such words
    // are refused; "0x1F" with max 255 gives 31, while "0x" alone is read in base 10 and fails at
    // the x.
    unsigned long long v = std::strtoull(w.c_str(), &end, base);
    if (*end != '\0' || v > max)
        return false;
    *out = v;
    return true;
}

bool TwoNumbers(const std::string& w, char sep, int* a, int* b)
{
    // Splits at the first separator: "7:05" gives 7 and 5; the first part may go to 9999, the
    // second to 99, and callers narrow the ranges.
    size_t at = w.find(sep);
    uint64_t x, y;
    if (at == std::string::npos || !Number(w.substr(0, at), 9999, &x) || !Number(w.substr(at + 1), 99, &y))
        return false;
    *a = static_cast<int>(x);
    *b = static_cast<int>(y);
    return true;
}

// YYYY-MM-DD and HH:MM:SS broken down as UTC.
bool DateTime(const std::string& date, const std::string& time, int64_t* out)
{
    int y, mo, d, h, mi, s;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 || time[2] != ':' ||
        time[5] != ':')
        return false;
    uint64_t v[6];
    const std::string parts[6] = {date.substr(0, 4), date.substr(5, 2), date.substr(8, 2),
                                  time.substr(0, 2), time.substr(3, 2), time.substr(6, 2)};
    // The digit test on the first character refuses parts such as " 5", which strtoull would read
    // after skipping the blank.
    for (int i = 0; i < 6; ++i)
        if (!Number(parts[i], 9999, &v[i]) || !std::isdigit(static_cast<unsigned char>(parts[i][0])))
            return false;
    y = static_cast<int>(v[0]), mo = static_cast<int>(v[1]), d = static_cast<int>(v[2]);
    h = static_cast<int>(v[3]), mi = static_cast<int>(v[4]), s = static_cast<int>(v[5]);
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return false;
    // DaysFromCivil turns day 31 of April into 1 May without complaint, so converting back and
    // comparing is what catches it.
    int64_t days = DaysFromCivil(y, mo, d);
    int cy, cm, cd;
    CivilFromDays(days, &cy, &cm, &cd);
    if (cy != y || cm != mo || cd != d)
        return false;  // 31 April and the like
    *out = days * kSecondsPerDay + h * 3600 + mi * 60 + s;
    return true;
}

// [+|-]HH:MM
bool Offset(const std::string& w, bool* negative, int* minutes)
{
    // The sign is required: "+01:30" gives 90 minutes, while "01:30" fails.
    if (w.empty() || (w[0] != '+' && w[0] != '-'))
        return false;
    int h, m;
    if (!TwoNumbers(w.substr(1), ':', &h, &m) || h > 23 || m > 59)
        return false;
    *negative = w[0] == '-';
    *minutes = h * 60 + m;
    return true;
}

bool Weekday(const std::string& w, int* out)
{
    // Accepts 0..6 or a three-letter name in any case, both with 0 = Sunday as WeekdayOf counts.
    static const char* const names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    uint64_t v;
    if (Number(w, 6, &v)) {
        *out = static_cast<int>(v);
        return true;
    }
    for (int i = 0; i < 7; ++i)
        if (Lower(w) == names[i]) {
            *out = i;
            return true;
        }
    return false;
}

bool Flags(const std::string& w, uint8_t* out)
{
    uint64_t v;
    // A flags word is "-" for none, a raw number 0..255, or a comma list of names ORed together;
    // an empty word fails.
    if (w == "-") {
        *out = 0;
        return true;
    }
    if (Number(w, 255, &v)) {
        *out = static_cast<uint8_t>(v);
        return true;
    }
    uint8_t flags = 0;
    size_t from = 0;
    // The loop runs once more when from equals the size, so a trailing comma as in "ST," yields an
    // empty item, which is refused.
    while (from <= w.size()) {
        size_t to = w.find(',', from);
        std::string f = Lower(w.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (f == "st")
            flags |= kReplaySubtitles;
        else if (f == "vm")
            flags |= kReplayVM;
        else if (f == "vo")
            flags |= kReplayVO;
        else if (f == "last")
            flags |= kReplayLast;
        else
            return false;
        if (to == std::string::npos)
            break;
        from = to + 1;
    }
    *out = flags;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// \n, \\ and \xHH; any other byte stands for itself.
bool Unescape(const std::string& in, std::string* out)
{
    // Decodes into out from scratch; a backslash at the end, \x without two hex digits after it,
    // or any other escape fails with out partly filled. "\x41" yields the single byte 0x41.
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out->push_back(in[i]);
            continue;
        }
        if (i + 1 >= in.size())
            return false;
        char c = in[++i];
        if (c == 'n') {
            out->push_back('\n');
        } else if (c == '\\') {
            out->push_back('\\');
        } else if (c == 'x' && i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 && HexDigit(in[i + 2]) >= 0) {
            out->push_back(static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2])));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// A replay line held until Finish, with its own line number for the error message.
struct PendingReplay {
    int line;
    uint32_t programmeId;
    ReplayEntry replay;
};

class Parser {
public:
    // The default time is set before any line, so a tot line can replace it.
    Parser(int64_t defaultTime, Guide* guide) : guide_(guide) { guide_->utc = defaultTime; }

    bool Line(const std::string& line)
    {
        Fields f(line);
        std::string keyword = f.Word();
        // Empty lines and lines whose first word starts with # are skipped.
        if (keyword.empty() || keyword[0] == '#')
            return true;
        if (keyword == "tot")
            return Tot(f);
        if (keyword == "offset")
            return OffsetLine(f);
        if (keyword == "start")
            return Start(f);
        if (keyword == "channel")
            return Channel(f);
        if (keyword == "theme")
            return Theme(f);
        if (keyword == "event")
            return Event(f);
        if (keyword == "summary")
            return Summary(f);
        if (keyword == "replay")
            return Replay(f);
        return Fail("unknown keyword " + QuoteBytes(keyword));
    }

    // Runs once after the last line. Replays are attached before the size check because the room
    // left for a summary's text depends on how many replays it carries.
    bool Finish()
    {
        // Without offset lines the guide gets the one offset ItalianOffset makes from the TOT
        // time, which is final by now.
        if (guide_->offsets.empty())
            guide_->offsets.push_back(ItalianOffset(guide_->utc));
        if (!startGiven_)
            WeekStart(*guide_, &guide_->firstWeekday, &guide_->firstHour);
        for (size_t i = 0; i < guide_->events.size(); ++i) {
            // Each check first points line_ at the line that gave the item, so Fail names that
            // line.
            line_ = eventLines_[i];
            // Channels count from 1, so with 3 channels, event channel 3 passes and 4 fails; this
            // is checked here because channel lines may follow the events.
            if (guide_->events[i].channel > static_cast<int>(guide_->channels.size()))
                return Fail("event on channel " + std::to_string(guide_->events[i].channel) +
                            ", but only " + std::to_string(guide_->channels.size()) + " channels are given");
        }
        for (const PendingReplay& r : replays_) {
            line_ = r.line;
            auto it = summaryIndex_.find(r.programmeId);
            if (it == summaryIndex_.end())
                return Fail("replay of programme " + std::to_string(r.programmeId) + ", which has no summary");
            if (r.replay.channelId > guide_->channels.size())
                return Fail("replay on channel " + std::to_string(r.replay.channelId) + ", but only " +
                            std::to_string(guide_->channels.size()) + " channels are given");
            SummaryEntry& s = guide_->summaries[it->second];
            if (s.replays.size() >= kMaxReplays)
                return Fail("more than 255 replays for programme " + std::to_string(r.programmeId));
            s.replays.push_back(r.replay);
        }
        for (size_t i = 0; i < guide_->summaries.size(); ++i) {
            const SummaryEntry& s = guide_->summaries[i];
            line_ = summaryLines_[i];
            // Compared in unescaped bytes: a summary accepted at up to kMaxSectionSize bytes on
            // its own line can still fail here once replays take room.
            if (s.text.size() > SummaryTextRoom(s.replays.size()))
                return Fail("summary of programme " + std::to_string(s.programmeId) + " is " +
                            std::to_string(s.text.size()) + " bytes; with its replays at most " +
                            std::to_string(SummaryTextRoom(s.replays.size())) + " fit a section");
        }
        return true;
    }

    void SetLine(int n) { line_ = n; }
    const std::string& Error() const { return error_; }

private:
    // Always returns false so callers can return Fail(...) directly; the message carries the
    // current line number.
    bool Fail(const std::string& what)
    {
        error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    // Used by keywords whose last field is a word; those ending in a text take the whole rest of
    // the line instead.
    bool NoMore(Fields& f)
    {
        std::string extra = f.Rest();
        return extra.empty() || Fail("unexpected " + QuoteBytes(extra) + " at the end of the line");
    }

    // Unescapes raw first and checks emptiness and length on the result, while the message quotes
    // the raw form.
    bool Text(const std::string& raw, const char* what, size_t max, std::string* out, bool mayBeEmpty)
    {
        if (!Unescape(raw, out))
            return Fail(std::string("bad escape in the ") + what + " (use \\n, \\\\ or \\xHH)");
        if (out->empty() && !mayBeEmpty)
            return Fail(std::string("missing ") + what);
        if (out->size() > max)
            return Fail(std::string(what) + " " + QuoteBytes(raw) + " is longer than " + std::to_string(max) + " bytes");
        return true;
    }

    bool Tot(Fields& f)
    {
        // One word is read as Unix seconds up to 0x7FFFFFFF; otherwise the two words must be a
        // date and a time, so a bad single word fails in DateTime for want of a time.
        std::string a = f.Word(), b = f.Word();
        uint64_t v;
        if (b.empty() && Number(a, 0x7FFFFFFF, &v))
            guide_->utc = static_cast<int64_t>(v);
        else if (!DateTime(a, b, &guide_->utc))
            return Fail("tot wants Unix seconds or YYYY-MM-DD HH:MM:SS");
        return NoMore(f);
    }

    bool OffsetLine(Fields& f)
    {
        LocalTimeOffset e;
        std::string country = f.Word(), region = f.Word(), current = f.Word();
        std::string date = f.Word(), time = f.Word(), next = f.Word();
        uint64_t r;
        bool nextNegative;
        if (country.size() != 3)
            return Fail("offset: country code of three letters expected, got " + QuoteBytes(country));
        if (!Number(region, 63, &r))
            return Fail("offset: region id 0..63 expected, got " + QuoteBytes(region));
        if (!Offset(current, &e.negative, &e.offsetMinutes))
            return Fail("offset: current offset as +HH:MM or -HH:MM expected, got " + QuoteBytes(current));
        if (!DateTime(date, time, &e.timeOfChange))
            return Fail("offset: time of change as YYYY-MM-DD HH:MM:SS expected");
        if (!Offset(next, &nextNegative, &e.nextOffsetMinutes))
            return Fail("offset: next offset as +HH:MM or -HH:MM expected, got " + QuoteBytes(next));
        // Both offsets share one sign; a zero offset takes the other's sign, so "+00:00" followed
        // by "-01:00" is stored as negative.
        if (nextNegative != e.negative && e.offsetMinutes != 0 && e.nextOffsetMinutes != 0)
            return Fail("offset: both offsets must have the same sign (one polarity bit)");
        if (e.offsetMinutes == 0)
            e.negative = nextNegative;
        e.country = country;
        e.region = static_cast<int>(r);
        guide_->offsets.push_back(e);
        return NoMore(f);
    }

    bool Start(Fields& f)
    {
        std::string day = f.Word(), hour = f.Word();
        uint64_t h;
        if (!Weekday(day, &guide_->firstWeekday) || !Number(hour, 23, &h))
            return Fail("start wants DAY HH (DAY 0..6 or sun..sat, HH 0..23)");
        guide_->firstHour = static_cast<int>(h);
        // Tells Finish not to derive the week start with WeekStart.
        startGiven_ = true;
        return NoMore(f);
    }

    bool Channel(Fields& f)
    {
        std::string sid = f.Word();
        uint64_t v;
        GuideChannel c;
        if (!Number(sid, 0xFFFF, &v))
            return Fail("channel: service id 0..65535 expected, got " + QuoteBytes(sid));
        if (!Text(f.Rest(), "channel name", kChannelNameSize, &c.name, false))
            return false;
        // The name is parsed before the count check, so a bad name is reported ahead of the
        // section limit.
        if (guide_->channels.size() >= kMaxChannels)
            return Fail("more than " + std::to_string(kMaxChannels) + " channels do not fit one section");
        c.serviceId = static_cast<uint16_t>(v);
        guide_->channels.push_back(c);
        return true;
    }

    bool Theme(Fields& f)
    {
        std::string id = f.Word();
        uint64_t v;
        ThemeName t;
        if (!Number(id, 255, &v))
            return Fail("theme: id 0..255 expected, got " + QuoteBytes(id));
        if (!Text(f.Rest(), "theme name", kThemeNameSize, &t.name, false))
            return false;
        t.id = static_cast<uint8_t>(v);
        // A theme id may appear once; the check runs linearly over the themes given so far.
        for (const ThemeName& other : guide_->themes)
            if (other.id == t.id)
                return Fail("theme " + id + " is given twice");
        guide_->themes.push_back(t);
        return true;
    }

    bool Event(Fields& f)
    {
        std::string ch = f.Word(), theme = f.Word(), day = f.Word(), time = f.Word();
        std::string dur = f.Word(), pid = f.Word();
        GuideEvent e;
        uint64_t v;
        if (!Number(ch, 254, &v) || v == 0)
            return Fail("event: channel number 1..254 expected, got " + QuoteBytes(ch));
        e.channel = static_cast<int>(v);
        if (!Number(theme, 255, &v))
            return Fail("event: theme id 0..255 expected, got " + QuoteBytes(theme));
        e.theme = static_cast<uint8_t>(v);
        if (!Weekday(day, &e.weekday))
            return Fail("event: day 0..6 or sun..sat expected, got " + QuoteBytes(day));
        // TwoNumbers allows up to 9999:99, so hour and minute are narrowed here.
        if (!TwoNumbers(time, ':', &e.hour, &e.minute) || e.hour > 23 || e.minute > 59)
            return Fail("event: start as HH:MM expected, got " + QuoteBytes(time));
        if (!Number(dur, 0xFFFF, &v))
            return Fail("event: duration in minutes 0..65535 expected, got " + QuoteBytes(dur));
        e.durationMinutes = static_cast<uint16_t>(v);
        if (!Number(pid, 0xFFFFFFFF, &v))
            return Fail("event: programme id expected, got " + QuoteBytes(pid));
        e.programmeId = static_cast<uint32_t>(v);
        // The title comes last and takes the rest of the line, so it may hold blanks, but it must
        // not be empty.
        if (!Text(f.Rest(), "title", kTitleTextSize, &e.title, false))
            return false;
        guide_->events.push_back(e);
        // eventLines_ runs parallel to guide_->events, index for index, for the checks in Finish.
        eventLines_.push_back(line_);
        return true;
    }

    bool Summary(Fields& f)
    {
        std::string pid = f.Word();
        uint64_t v;
        SummaryEntry s;
        if (!Number(pid, 0xFFFFFFFF, &v))
            return Fail("summary: programme id expected, got " + QuoteBytes(pid));
        s.programmeId = static_cast<uint32_t>(v);
        // A second summary for the same programme id is refused; summaryIndex_ maps each id to its
        // position in guide_->summaries.
        if (summaryIndex_.count(s.programmeId))
            return Fail("a second summary for programme " + pid);
        // An empty text is allowed; the limit here is a whole section, and the tighter one follows
        // in Finish.
        if (!Text(f.Rest(), "summary text", kMaxSectionSize, &s.text, true))
            return false;
        summaryIndex_[s.programmeId] = guide_->summaries.size();
        guide_->summaries.push_back(s);
        summaryLines_.push_back(line_);
        return true;
    }

    bool Replay(Fields& f)
    {
        std::string pid = f.Word(), ch = f.Word(), date = f.Word(), time = f.Word(), flags = f.Word();
        PendingReplay r;
        uint64_t v;
        r.line = line_;
        if (!Number(pid, 0xFFFFFFFF, &v))
            return Fail("replay: programme id expected, got " + QuoteBytes(pid));
        r.programmeId = static_cast<uint32_t>(v);
        if (!Number(ch, 254, &v) || v == 0)
            return Fail("replay: channel number 1..254 expected, got " + QuoteBytes(ch));
        r.replay.channelId = static_cast<uint8_t>(v);
        // The provider-local time is kept in the seconds form DateTime gives, with no offset
        // applied.
        if (!DateTime(date, time, &r.replay.localTime))
            return Fail("replay: provider-local YYYY-MM-DD HH:MM:SS expected");
        if (!Flags(flags, &r.replay.flags))
            return Fail("replay: flags expected: - or a list such as ST,VM,VO,LAST, got " + QuoteBytes(flags));
        replays_.push_back(r);
        return NoMore(f);
    }

    Guide* guide_;
    int line_ = 0;
    bool startGiven_ = false;
    std::string error_;
    std::vector<int> eventLines_, summaryLines_;
    std::map<uint32_t, size_t> summaryIndex_;
    std::vector<PendingReplay> replays_;
};

}  // namespace

bool ParseDescription(const std::string& text, int64_t defaultTime, Guide* guide, std::string* error)
{
    *guide = Guide();
    Parser p(defaultTime, guide);
    size_t from = 0;
    int n = 0;
    // A final newline ends the loop without an extra empty line; lines are numbered from 1.
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        p.SetLine(++n);
        if (!p.Line(text.substr(from, to - from))) {
            *error = p.Error();
            return false;
        }
        from = to + 1;
    }
    p.SetLine(n);
    if (!p.Finish()) {
        *error = p.Error();
        return false;
    }
    return true;
}

}  // namespace streamgen

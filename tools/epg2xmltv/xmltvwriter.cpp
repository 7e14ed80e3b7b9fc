/*
 * Turns parsed EPG data into an XMLTV document. ExportXmltv checks the language code, rejects
 * folders, reads the file with ReadEpgData, builds the charset converter, opens the target through
 * SafeSave and then runs WriteXmltv. WriteXmltv merges channels that share an identifier into the
 * first one, files each event in a per-channel multimap keyed by start, then adds the replays of
 * every event to the channel named in each replay. It writes channels and programmes through
 * Document, which collects text and writes it in chunks of at least 64 KiB, remembering the first
 * write failure.
 */
#include "tools/epg2xmltv/xmltvwriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "epgfile/safesave.h"

namespace xmltv {

namespace {

struct Programme {
    // Channels with a repeated identifier map to the first of them, so their programmes merge.
    int channel = 0;  // index of the channel's first C line
    int64_t start = 0;
    int64_t duration = 0;
    // Points into data.events, so the EpgData must outlive the programme lists.
    const Event* event = nullptr;
    // Set only from replay flags, never from the event itself.
    bool vm = false, vo = false, subtitles = false, lastChance = false;
};

// Titles and summaries of the broadcast are padded with blanks.
std::string TrimEnd(const std::string& s)
{
    size_t n = s.size();
    // Only trailing blanks and tabs are removed; leading ones stay.
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    return s.substr(0, n);
}

// The instant of a replay's wall-clock time. The box writes it in its local
// zone, which is the provider's: it is read with the guide's own offsets,
// whatever the zone of the machine that converts it. Around a change the
// offset before it is tried first; a time in the hour that a change skips
// is taken with that offset too.
bool ReplayInstant(const ProviderOffsets& o, const Replay& r, int64_t* out)
{
    // Out-of-range fields make the replay unusable, and the caller skips it; the year is not
    // checked.
    if (r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31 || r.hour > 23 || r.minute > 59)
        return false;
    struct tm wall = {};
    wall.tm_year = r.year - 1900;
    wall.tm_mon = r.month - 1;
    wall.tm_mday = r.day;
    wall.tm_hour = r.hour;
    wall.tm_min = r.minute;
    // timegm reads the wall time as if it were UTC, and subtracting an offset turns it into an
    // instant. With a current offset of 3600 and a next one of 7200, the wall time 10:00 gives
    // 09:00Z before the change and 08:00Z after it.
    const int64_t asUtc = static_cast<int64_t>(timegm(&wall));
    const int64_t before = asUtc - o.current;
    const int64_t after = asUtc - o.next;
    *out = before < o.change || after < o.change ? before : after;
    return true;
}

// Whether [start, start + duration) meets a programme of the list other than
// one that starts at `start`.
bool Overlaps(const std::multimap<int64_t, Programme>& list, int64_t start, int64_t duration)
{
    // upper_bound skips programmes starting exactly at start; the caller merges those. A later
    // programme clashes if it starts before the new end.
    auto next = list.upper_bound(start);
    if (next != list.end() && next->first < start + duration)
        return true;
    auto before = list.lower_bound(start);
    if (before == list.begin())
        return false;
    --before;
    // The last programme starting before start clashes if it ends after start: one at 100 lasting
    // 50 blocks a replay at 140, but not one at 150.
    return before->first + before->second.duration > start;
}

class Document {
public:
    // Holds conv by reference, so the converter must outlive the Document.
    Document(Utf8Converter& conv, FILE* out) : conv_(conv), out_(out) {}

    // Appended without conversion or escaping, so it is only fed literal markup and formatted
    // times.
    void Raw(const char* s) { buf_ += s; }
    // Broadcast bytes are converted to UTF-8 first and then escaped for XML.
    void Text(const std::string& bytes) { AppendEscaped(&buf_, conv_.Convert(bytes)); }
    void Element(const char* indent, const char* name, const std::string& bytes, const std::string& lang = "")
    {
        buf_ += indent;
        buf_ += '<';
        buf_ += name;
        // An empty lang leaves the attribute off.
        if (!lang.empty()) {
            buf_ += " lang=\"";
            buf_ += lang;
            buf_ += '"';
        }
        buf_ += '>';
        Text(bytes);
        buf_ += "</";
        buf_ += name;
        buf_ += ">\n";
    }
    // Flush(false) writes only once 65536 bytes have gathered, while Flush(true) always writes.
    // After the first failure ok_ stays false and later buffers are dropped unwritten.
    bool Flush(bool always)
    {
        if (!always && buf_.size() < 65536)
            return ok_;
        if (ok_ && !buf_.empty() && fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size())
            ok_ = false;
        buf_.clear();
        return ok_;
    }

private:
    Utf8Converter& conv_;
    FILE* out_;
    std::string buf_;
    bool ok_ = true;
};

}  // namespace

std::string XmltvTime(const ProviderOffsets& o, int64_t t)
{
    // XMLTV's +HHMM form cannot hold seconds, so an offset that is not a whole number of minutes
    // is dropped and the time is written as UTC. Example: t 0 with offset 3600 gives
    // "19700101010000 +0100", and an offset of -5400 prints "-0130".
    int64_t offset = OffsetAt(o, t);
    if (offset % 60 != 0)
        offset = 0;
    time_t wall = static_cast<time_t>(t + offset);
    struct tm bd;
    gmtime_r(&wall, &bd);
    int64_t a = offset < 0 ? -offset : offset;
    char buf[64];
    snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d %c%02d%02d", bd.tm_year + 1900, bd.tm_mon + 1, bd.tm_mday,
             bd.tm_hour, bd.tm_min, bd.tm_sec, offset < 0 ? '-' : '+', static_cast<int>(a / 3600),
             static_cast<int>(a % 3600 / 60));
    return buf;
}

bool ValidLanguage(const std::string& code)
{
    // A language tag: letters, then parts of letters and digits after '-'.
    if (code.empty() || code.size() > 35 || code.front() == '-' || code.back() == '-')
        return false;
    // first stays true until the first '-', so digits are allowed only after one: "en-GB" and
    // "es-419" pass, while "e1" and "en--GB" fail.
    bool first = true, previousDash = false;
    for (char c : code) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (c == '-') {
            if (previousDash)
                return false;
            first = false;
        } else if (!letter && !(digit && !first)) {
            return false;
        }
        previousDash = c == '-';
    }
    return true;
}

bool WriteXmltv(const EpgData& data, Utf8Converter& conv, FILE* out, const std::string& lang)
{
    // Channels by identifier and by name, the first C line of each.
    std::map<std::string, int> byId;
    std::map<std::string, int> byName;
    std::vector<int> firstOf(data.channels.size());
    for (size_t i = 0; i < data.channels.size(); ++i) {
        // emplace keeps the first index for a repeated identifier, and firstOf maps every channel
        // to it. byName likewise keeps the first channel of each name.
        auto id = byId.emplace(data.channels[i].id, static_cast<int>(i));
        firstOf[i] = id.first->second;
        byName.emplace(data.channels[i].name, firstOf[i]);
    }

    // Per channel: programmes by start; a replay at the start of one that is
    // there already only adds its flags, and one that would overlap another
    // programme of its channel is left out: the channel's own schedule wins.
    std::map<int, std::multimap<int64_t, Programme>> programmes;
    for (const Event& e : data.events) {
        Programme p;
        // e.channel indexes data.channels; its programmes go to the first channel with the same
        // identifier.
        p.channel = firstOf[static_cast<size_t>(e.channel)];
        p.start = e.start;
        p.duration = e.duration;
        p.event = &e;
        // A multimap, so two events of one channel with the same start are both kept.
        programmes[p.channel].emplace(p.start, p);
    }
    // Replays are added only after every channel's own events are in place, so they can fill gaps
    // but never displace a scheduled programme. An earlier replay can still block a later one.
    for (const Event& e : data.events) {
        for (const Replay& r : e.replays) {
            auto ch = byName.find(r.channelName);
            int64_t start;
            // Replays naming an unknown channel or an invalid date are dropped.
            if (ch == byName.end() || !ReplayInstant(data.offsets, r, &start))
                continue;
            Programme fresh;
            fresh.channel = ch->second;
            fresh.start = start;
            fresh.duration = e.duration;
            fresh.event = &e;
            auto& list = programmes[fresh.channel];
            auto there = list.find(start);
            // A replay at a start that is already taken merges only its flags, and the existing
            // duration stays.
            if (there == list.end() && Overlaps(list, start, e.duration))
                continue;
            Programme& p = there != list.end() ? there->second : list.emplace(start, fresh)->second;
            p.vm |= r.vm;
            p.vo |= r.vo;
            p.subtitles |= r.subtitles;
            p.lastChance |= r.lastChance;
        }
    }

    Document doc(conv, out);
    doc.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
            "<tv generator-info-name=\"udovor epg2xmltv\">\n");
    for (size_t i = 0; i < data.channels.size(); ++i) {
        // Only the first channel of each identifier gets an element.
        if (firstOf[i] != static_cast<int>(i))
            continue;
        const Channel& c = data.channels[i];
        doc.Raw("  <channel id=\"");
        // The suffix is added here and in the programme references below, so the two always match.
        doc.Text(c.id + kChannelIdSuffix);
        doc.Raw("\">\n");
        // A channel with no name shows its identifier.
        doc.Element("    ", "display-name", c.name.empty() ? c.id : c.name);
        doc.Raw("  </channel>\n");
    }
    // The map is ordered by channel index, so programmes come grouped by channel and in start
    // order within each one.
    for (const auto& channel : programmes) {
        std::string id = data.channels[static_cast<size_t>(channel.first)].id + kChannelIdSuffix;
        for (const auto& item : channel.second) {
            const Programme& p = item.second;
            const Event& e = *p.event;
            doc.Raw("  <programme start=\"");
            doc.Raw(XmltvTime(data.offsets, p.start).c_str());
            // A programme with no duration gets no stop attribute.
            if (p.duration > 0) {
                doc.Raw("\" stop=\"");
                doc.Raw(XmltvTime(data.offsets, p.start + p.duration).c_str());
            }
            doc.Raw("\" channel=\"");
            doc.Text(id);
            doc.Raw("\">\n");
            // The title is always written, even when it is empty after trimming.
            doc.Element("    ", "title", TrimEnd(e.title), lang);
            std::string summary = TrimEnd(e.summary);
            if (!summary.empty())
                doc.Element("    ", "desc", summary, lang);
            std::string theme = TrimEnd(e.theme);
            if (!theme.empty())
                doc.Element("    ", "category", theme);
            if (p.vo)
                doc.Raw("    <keyword>original-version</keyword>\n");
            if (p.lastChance)
                doc.Raw("    <last-chance/>\n");
            if (p.subtitles)
                doc.Raw("    <subtitles/>\n");
            if (p.vm)
                doc.Raw("    <rating system=\"VM\"><value>VM</value></rating>\n");
            doc.Raw("  </programme>\n");
            // Writing stops at the first failed write; errno is left to the caller.
            if (!doc.Flush(false))
                return false;
        }
    }
    doc.Raw("</tv>\n");
    // The forced flush writes whatever the buffer still holds.
    return doc.Flush(true);
}

// This overload leaves lang unset, so titles and descriptions get no lang attribute.
bool ExportXmltv(const char* inPath, const char* outPath, const char* charset, std::string* error)
{
    ExportOptions options;
    options.charset = charset;
    return ExportXmltv(inPath, outPath, options, error);
}

bool ExportXmltv(const char* inPath, const char* outPath, const ExportOptions& options, std::string* error)
{
    const char* charset = options.charset;
    const std::string lang = options.lang ? options.lang : "";
    // An empty code means no attribute; a non-empty one is checked here too, for callers that skip
    // the command line.
    if (!lang.empty() && !ValidLanguage(lang)) {
        *error = "not a language code: " + lang;
        return false;
    }
    std::string in = inPath ? inPath : "";
    // A folder opens as a stream that fails at its first read.
    struct stat st;
    // Tested before opening, because a folder opens as a stream and would only fail at its first
    // read.
    if (stat(in.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = in + ": is a folder, not an EPG data file";
        return false;
    }
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        *error = in + ": " + strerror(errno);
        return false;
    }
    EpgData data;
    std::string why;
    if (!ReadEpgData(file, &data, &why)) {
        *error = in + ": " + why;
        return false;
    }
    // A null charset falls back to kDefaultCharset; a name the converter does not know fails here.
    Utf8Converter conv(charset ? charset : kDefaultCharset);
    if (!conv.ok()) {
        *error = std::string("unknown character set: ") + (charset ? charset : kDefaultCharset);
        return false;
    }

    // No output named is standard output too.
    const std::string target = outPath ? outPath : "-";
    // A readable name for error messages.
    const std::string name = target == "-" ? "standard output" : target;
    SafeSave save;
    // A target of "-" selects standard output.
    int e = save.Open(target, SafeSave::kDashIsStdout);
    if (e) {
        *error = SaveErrorText(name, e);
        return false;
    }
    // Cleared so that any errno seen afterwards comes from writing; a failure that sets none is
    // reported as EIO.
    errno = 0;
    if (!WriteXmltv(data, conv, save.file(), lang))
        e = errno ? errno : EIO;
    // Finish gets the error code, which is 0 when writing went well, together with the display
    // name, and it gives the result and the error text.
    return save.Finish(e, name, error);
}

}  // namespace xmltv

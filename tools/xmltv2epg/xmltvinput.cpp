/*
 * Walks an XMLTV document with libxml2's streaming reader, checks that its root is <tv>, and
 * expands only each <channel> and <programme> directly under that root into a small tree.
 * ReadChannel and ReadProgramme turn those trees into XmltvChannel and XmltvProgramme values, with
 * Choice picking one element of each kind by language, and hand them to the sink; the reader then
 * skips past the subtree. XmltvCounts gathers the programme tallies, the unknown zone names and
 * the unkept element names over the whole read, and XmlSource turns a failed read into the error
 * line.
 */
#include "tools/xmltv2epg/xmltvinput.h"

#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tools/xmltv2epg/epgout.h"
#include "tools/xmltv2epg/xmlsource.h"
#include "tools/xmltv2epg/zone.h"

namespace xmltv2epg {

namespace {

const char* Name(const xmlNode* n)
{
    return reinterpret_cast<const char*>(n->name);
}

// True only for element nodes of exactly that name; text, comment and other nodes never match.
bool Is(const xmlNode* n, const char* name)
{
    return n->type == XML_ELEMENT_NODE && strcmp(Name(n), name) == 0;
}

// An attribute's value ("" when absent).
std::string Attribute(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

bool HasAttribute(xmlNode* n, const char* name)
{
    return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::string Content(xmlNode* n)
{
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// A case-insensitive prefix test that must end at a language boundary: "en" matches "en", "EN-gb"
// and "en_US" but not "eng"; an empty wanted matches nothing.
bool LangMatches(const std::string& lang, const std::string& wanted)
{
    if (wanted.empty() || lang.size() < wanted.size() || strncasecmp(lang.c_str(), wanted.c_str(), wanted.size()) != 0)
        return false;
    return lang.size() == wanted.size() || lang[wanted.size()] == '-' || lang[wanted.size()] == '_';
}

// Picks one of several elements of a kind, as ReadXmltv says.
class Choice {
public:
    explicit Choice(const std::string& lang) : lang_(lang) {}
    // The first offered element whose lang matches wins and turns every later offer away; until
    // then the first element offered is held as the fallback.
    void Offer(xmlNode* n)
    {
        if (preferred_)
            return;
        if (!lang_.empty() && LangMatches(Attribute(n, "lang"), lang_)) {
            chosen_ = n;
            preferred_ = true;
        } else if (!chosen_) {
            chosen_ = n;
        }
    }
    std::string Text() const { return chosen_ ? Content(chosen_) : std::string(); }

private:
    // Held by reference, so the string passed in must outlive the Choice.
    const std::string& lang_;
    xmlNode* chosen_ = nullptr;
    bool preferred_ = false;
};

void ReadChannel(xmlNode* n, const std::string& lang, XmltvSink* sink)
{
    XmltvChannel c;
    c.id = Attribute(n, "id");
    // A channel without an id is not handed to the sink at all.
    if (c.id.empty())
        return;
    Choice name(lang);
    for (xmlNode* k = n->children; k; k = k->next)
        if (Is(k, "display-name"))
            name.Offer(k);
    c.name = name.Text();
    sink->Channel(c);
}

// The kinds of child element that a programme keeps (some only in one form).
bool Kept(xmlNode* k)
{
    static const char* const kKept[] = {"title", "sub-title", "desc", "category", "episode-num", "subtitles",
                                        "last-chance"};
    for (const char* name : kKept)
        if (Is(k, name))
            return true;
    // A keyword is kept only when its whole content is "original-version", and a rating only when
    // its system is "VM"; any other keyword or rating counts as unkept.
    if (Is(k, "keyword"))
        return Content(k) == "original-version";
    if (Is(k, "rating"))
        return Attribute(k, "system") == "VM";
    return false;
}

enum class Verdict { kRead, kMalformed, kUnknownZone };

Verdict ReadTime(xmlNode* n, const char* attribute, int64_t* utc, int* offset, XmltvCounts* counts)
{
    std::string zone;
    // The zone name goes into the set each time it is met, so each distinct name appears there
    // once.
    switch (ParseXmltvTime(Attribute(n, attribute).c_str(), utc, offset, &zone)) {
    case XmltvTime::kOk:
        return Verdict::kRead;
    case XmltvTime::kUnknownZone:
        counts->zoneNames.insert(zone);
        return Verdict::kUnknownZone;
    case XmltvTime::kBad:
        break;
    }
    return Verdict::kMalformed;
}

Verdict ReadProgramme(xmlNode* n, const std::string& lang, XmltvSink* sink, XmltvCounts* counts)
{
    XmltvProgramme p;
    p.channel = Attribute(n, "channel");
    // The checks run in this order, so a programme whose start zone is unknown is counted as an
    // unknown zone even when its stop is bad.
    if (p.channel.empty() || !HasAttribute(n, "start"))
        return Verdict::kMalformed;
    Verdict v = ReadTime(n, "start", &p.start, &p.startOffset, counts);
    if (v != Verdict::kRead)
        return v;
    if (HasAttribute(n, "stop")) {
        int ignored;
        // The stop's own offset is dropped and only its UTC instant is compared, so a stop equal
        // to the start is malformed too.
        v = ReadTime(n, "stop", &p.stop, &ignored, counts);
        if (v != Verdict::kRead)
            return v;
        if (p.stop <= p.start)
            return Verdict::kMalformed;
        p.hasStop = true;
    }
    Choice title(lang), subTitle(lang), category(lang), desc(lang);
    std::string onscreen, numbered;
    // A set, so each unkept element name is counted once per programme however often it occurs
    // there; only programmes that get this far are counted.
    std::set<std::string> unkept;
    for (xmlNode* k = n->children; k; k = k->next) {
        if (k->type != XML_ELEMENT_NODE)
            continue;
        if (!Kept(k)) {
            unkept.insert(Name(k));
        } else if (Is(k, "title")) {
            title.Offer(k);
        } else if (Is(k, "sub-title")) {
            subTitle.Offer(k);
        } else if (Is(k, "category")) {
            category.Offer(k);
        } else if (Is(k, "desc")) {
            desc.Offer(k);
        } else if (Is(k, "episode-num")) {
            const std::string system = Attribute(k, "system");
            // The first onscreen number is kept; for an xmltv_ns or untyped number, a later one is
            // still tried while the earlier gave an empty readable form. Other systems are
            // ignored.
            if (system == "onscreen" && onscreen.empty())
                onscreen = Content(k);
            else if ((system.empty() || system == "xmltv_ns") && numbered.empty())
                numbered = ReadableEpisode(Content(k));
        } else if (Is(k, "subtitles")) {
            p.flags |= kFlagSubtitles;
        } else if (Is(k, "last-chance")) {
            p.flags |= kFlagLastChance;
        } else if (Is(k, "keyword")) {
            p.flags |= kFlagVo;
        } else if (Is(k, "rating")) {
            p.flags |= kFlagVm;
        }
    }
    for (const std::string& name : unkept)
        ++counts->unkept[name];
    p.title = title.Text();
    p.subTitle = subTitle.Text();
    p.category = category.Text();
    p.desc = desc.Text();
    // The broadcaster's own form first.
    p.episode = onscreen.find_first_not_of(" \t\r\n") != std::string::npos ? onscreen : numbered;
    sink->Programme(p);
    return Verdict::kRead;
}

}  // namespace

// For "1.4/10.0/2": part 0 "1" gives S2, part 1 "4/10" gives E5/10 and part 2 "0/2" gives P1/2,
// joined as "S2 E5/10 P1/2". Fields past the third are ignored.
std::string ReadableEpisode(const std::string& xmltvNs)
{
    // Three dot-separated parts, each "n" or "n/total", counted from 0.
    static const char* const kLabels[] = {"S", "E", "P"};
    std::string out;
    size_t from = 0;
    for (int part = 0; part < 3 && from <= xmltvNs.size(); ++part) {
        size_t dot = xmltvNs.find('.', from);
        std::string field = xmltvNs.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        // With no dot left, from goes one past the end so the loop stops; a trailing dot leaves
        // from at the size, and one more empty field is read.
        from = dot == std::string::npos ? xmltvNs.size() + 1 : dot + 1;
        long number = -1, total = -1;
        char* end = nullptr;
        const char* p = field.c_str();
        while (*p == ' ')
            ++p;
        if (isdigit(static_cast<unsigned char>(*p)))
            number = strtol(p, &end, 10), p = end;
        while (*p == ' ')
            ++p;
        if (*p == '/') {
            ++p;
            while (*p == ' ')
                ++p;
            if (isdigit(static_cast<unsigned char>(*p)))
                total = strtol(p, &end, 10);
        }
        // A part with no number, or with one above 99999, is left out but still uses up its label,
        // so ".3" gives "E4".
        if (number < 0 || number > 99999)
            continue;
        if (!out.empty())
            out += ' ';
        out += kLabels[part] + std::to_string(number + 1);
        // A total is shown only from 1 to 99999, so "2/0" gives "S3" alone.
        if (total > 0 && total <= 99999)
            out += "/" + std::to_string(total);
    }
    return out;
}

bool ReadXmltv(const std::string& path, const std::string& lang, XmltvSink* sink, XmltvCounts* counts,
               std::string* error)
{
    XmlSource source;
    // NONET keeps the parser from fetching anything over the network.
    if (!source.Open(path, XML_PARSE_NONET | XML_PARSE_COMPACT, error))
        return false;
    xmlTextReaderPtr reader = source.reader();
    bool rootSeen = false;
    bool ok = true;
    int ret = xmlTextReaderRead(reader);
    while (ret == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const int depth = xmlTextReaderDepth(reader);
        // The root ends either as an end element at depth 0 or as an empty <tv/>, which has no end
        // element; XmlSource uses this for its verdict on a failed read.
        if (depth == 0 && (type == XML_READER_TYPE_END_ELEMENT ||
                           (type == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader) == 1)))
            source.RootClosed();
        if (type != XML_READER_TYPE_ELEMENT) {
            ret = xmlTextReaderRead(reader);
            continue;
        }
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
        if (depth == 0) {
            // Any other root stops the read at once with its own error, which the checks after the
            // loop leave as it is.
            if (!name || strcmp(name, "tv") != 0) {
                *error = path + ": not an XMLTV document (its root is <" + (name ? name : "") + ">, not <tv>)";
                ok = false;
                break;
            }
            rootSeen = true;
        } else if (depth == 1 && name && (strcmp(name, "channel") == 0 || strcmp(name, "programme") == 0)) {
            // The name is already known to be channel or programme, so its first letter tells them
            // apart.
            const bool programme = name[0] == 'p';
            // Expansion builds the element's whole subtree; if it fails, the failure is handled
            // like a reader error, through source.Failure.
            xmlNode* n = xmlTextReaderExpand(reader);
            if (!n) {
                ret = -1;
                break;
            }
            if (programme) {
                ++counts->programmes;
                const Verdict v = ReadProgramme(n, lang, sink, counts);
                if (v == Verdict::kMalformed)
                    ++counts->malformed;
                else if (v == Verdict::kUnknownZone)
                    ++counts->unknownZone;
            } else {
                ReadChannel(n, lang, sink);
            }
            // Next moves past the expanded subtree instead of into it, while elements at other
            // depths are read through with Read, so only direct children of the root are taken.
            ret = xmlTextReaderNext(reader);
            continue;
        }
        ret = xmlTextReaderRead(reader);
    }
    // A negative result means libxml2 stopped on an error; a root error set above takes
    // precedence.
    if (ok && ret < 0) {
        *error = path + ": " + source.Failure();
        ok = false;
    }
    // Reached only when the reader ended without error and without any element at depth 0.
    if (ok && !rootSeen) {
        *error = path + ": not an XMLTV document (no <tv> element)";
        ok = false;
    }
    return ok;
}

}  // namespace xmltv2epg

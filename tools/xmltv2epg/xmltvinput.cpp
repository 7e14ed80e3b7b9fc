#include "tools/xmltv2epg/xmltvinput.h"

#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <strings.h>

#include <cstring>

#include "tools/xmltv2epg/epgout.h"
#include "tools/xmltv2epg/zone.h"

namespace xmltv2epg {

namespace {

const char* Name(const xmlNode* n)
{
    return reinterpret_cast<const char*>(n->name);
}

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
    const std::string& lang_;
    xmlNode* chosen_ = nullptr;
    bool preferred_ = false;
};

struct ReaderErrors {
    std::string first;
};

void OnError(void* arg, const char* msg, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator)
{
    auto* e = static_cast<ReaderErrors*>(arg);
    if (!e->first.empty() || severity == XML_PARSER_SEVERITY_WARNING ||
        severity == XML_PARSER_SEVERITY_VALIDITY_WARNING)
        return;
    std::string m = msg ? msg : "not well-formed";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    e->first = "line " + std::to_string(xmlTextReaderLocatorLineNumber(locator)) + ": " + m;
}

void ReadChannel(xmlNode* n, const std::string& lang, XmltvSink* sink)
{
    XmltvChannel c;
    c.id = Attribute(n, "id");
    if (c.id.empty())
        return;
    Choice name(lang);
    for (xmlNode* k = n->children; k; k = k->next)
        if (Is(k, "display-name"))
            name.Offer(k);
    c.name = name.Text();
    sink->Channel(c);
}

// False for a malformed programme.
bool ReadProgramme(xmlNode* n, const std::string& lang, XmltvSink* sink)
{
    XmltvProgramme p;
    p.channel = Attribute(n, "channel");
    if (p.channel.empty() || !HasAttribute(n, "start") ||
        !ParseXmltvTime(Attribute(n, "start").c_str(), &p.start, &p.startOffset))
        return false;
    if (HasAttribute(n, "stop")) {
        int ignored;
        if (!ParseXmltvTime(Attribute(n, "stop").c_str(), &p.stop, &ignored) || p.stop <= p.start)
            return false;
        p.hasStop = true;
    }
    Choice title(lang), category(lang), desc(lang);
    for (xmlNode* k = n->children; k; k = k->next) {
        if (k->type != XML_ELEMENT_NODE)
            continue;
        if (Is(k, "title")) {
            title.Offer(k);
        } else if (Is(k, "category")) {
            category.Offer(k);
        } else if (Is(k, "desc")) {
            desc.Offer(k);
        } else if (Is(k, "subtitles")) {
            p.flags |= kFlagSubtitles;
        } else if (Is(k, "last-chance")) {
            p.flags |= kFlagLastChance;
        } else if (Is(k, "keyword")) {
            if (Content(k) == "original-version")
                p.flags |= kFlagVo;
        } else if (Is(k, "rating")) {
            if (Attribute(k, "system") == "VM")
                p.flags |= kFlagVm;
        }
    }
    p.title = title.Text();
    p.category = category.Text();
    p.desc = desc.Text();
    sink->Programme(p);
    return true;
}

}  // namespace

bool ReadXmltv(const std::string& path, const std::string& lang, XmltvSink* sink, XmltvCounts* counts,
               std::string* error)
{
    // "-" is standard input to libxml2's file opener, gzip or not.
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_COMPACT);
    if (!reader) {
        *error = path + ": cannot be opened";
        return false;
    }
    ReaderErrors errors;
    xmlTextReaderSetErrorHandler(reader, OnError, &errors);
    bool rootSeen = false;
    bool ok = true;
    int ret = xmlTextReaderRead(reader);
    while (ret == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) {
            ret = xmlTextReaderRead(reader);
            continue;
        }
        const int depth = xmlTextReaderDepth(reader);
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
        if (depth == 0) {
            if (!name || strcmp(name, "tv") != 0) {
                *error = path + ": not an XMLTV document (its root is <" + (name ? name : "") + ">, not <tv>)";
                ok = false;
                break;
            }
            rootSeen = true;
        } else if (depth == 1 && name && (strcmp(name, "channel") == 0 || strcmp(name, "programme") == 0)) {
            const bool programme = name[0] == 'p';
            xmlNode* n = xmlTextReaderExpand(reader);
            if (!n) {
                ret = -1;
                break;
            }
            if (programme) {
                ++counts->programmes;
                if (!ReadProgramme(n, lang, sink))
                    ++counts->malformed;
            } else {
                ReadChannel(n, lang, sink);
            }
            ret = xmlTextReaderNext(reader);
            continue;
        }
        ret = xmlTextReaderRead(reader);
    }
    if (ok && ret < 0) {
        *error = path + ": " + (errors.first.empty() ? "not a well-formed XML document" : errors.first);
        ok = false;
    }
    if (ok && !rootSeen) {
        *error = path + ": not an XMLTV document (no <tv> element)";
        ok = false;
    }
    xmlFreeTextReader(reader);
    return ok;
}

}  // namespace xmltv2epg

// Reads an XMLTV document with libxml2's streaming reader: each <channel>
// and <programme> element is expanded on its own and handed over, then
// dropped, so memory does not grow with the document. A .gz file (and
// gzip on standard input, "-") is read through libxml2's zlib support.
//
// A programme without a channel or a start, with a time that is not an
// XMLTV time, or whose stop is not after its start is counted as malformed
// and passed over, as is one with a zone name the table of zone.cpp lacks
// (counted with the name); a document that is not well-formed (cut off,
// say) ends the reading with an error.
#ifndef UDOVOR_XMLTV2EPG_XMLTVINPUT_H
#define UDOVOR_XMLTV2EPG_XMLTVINPUT_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace xmltv2epg {

// Texts are UTF-8 as the parser gives them; empty when absent.
struct XmltvChannel {
    std::string id;
    std::string name;  // the first display-name (in the preferred language)
};

struct XmltvProgramme {
    std::string channel;
    int64_t start = 0;  // UTC
    int startOffset = 0;
    bool hasStop = false;
    int64_t stop = 0;
    std::string title, subTitle, category, desc;
    std::string episode;  // the episode number in a readable form ("S2 E5/10"), or as shown on screen
    uint8_t flags = 0;    // ShowingFlags of epgout.h
};

class XmltvSink {
public:
    virtual ~XmltvSink() = default;
    virtual void Channel(const XmltvChannel& c) = 0;
    virtual void Programme(const XmltvProgramme& p) = 0;
};

struct XmltvCounts {
    long programmes = 0;   // every <programme> element
    long malformed = 0;    // of them, passed over
    long unknownZone = 0;  // of them, passed over for a zone name not known
    std::set<std::string> zoneNames;     // those names
    std::map<std::string, long> unkept;  // element name: programmes with one that has no place in the file
};

// "S2 E5/10 P1/2" from an xmltv_ns episode number ("1.4/10.0/2", counted
// from 0); empty when it holds no number.
std::string ReadableEpisode(const std::string& xmltvNs);

// Of several elements of one kind (title, desc, category, display-name),
// the first whose lang is `lang` (or a regional form of it: "en" takes
// "en-GB"); without one, or without `lang`, the first.
// False with error ("FILE: line N: what is wrong") when the document cannot
// be read.
bool ReadXmltv(const std::string& path, const std::string& lang, XmltvSink* sink, XmltvCounts* counts,
               std::string* error);

}  // namespace xmltv2epg

#endif

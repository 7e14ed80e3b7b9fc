// An EPG data file as an XMLTV document.
//
//   - One <channel> per channel identifier, with the id "<identifier>.udovor"
//     and the C line's name as display name (a second C line with the same
//     identifier adds no second channel; its events join the first).
//   - One <programme> per event: start and stop from the E line, written as
//     the provider's wall clock with the offset in force at each instant
//     (GC before GT, GN from it on), so that they name the same UTC instant;
//     <title>, <desc> from the summary, <category> from the theme where it
//     is not empty.
//   - Every replay on a channel that a C line names becomes a programme of
//     that channel with the event's texts. Its date and time are the wall
//     clock of the box that wrote the file, whose zone is the provider's:
//     they are read with the header's offsets (GC before GT, GN from it on),
//     never with the zone of the machine that converts. A replay that falls
//     on a programme already there (same channel, same start) adds its
//     flags to it instead of doubling it; one that would overlap another
//     programme of its channel is left out (the channel's schedule wins),
//     so that no two programmes of a channel overlap.
//   - With a language code, <title> and <desc> carry it as lang.
//   - Flags: " - ST" gives <subtitles/>, " - Ultima replica" <last-chance/>,
//     " - VM" (not for minors) <rating system="VM"><value>VM</value>
//     </rating>, " - VO" (original version) <keyword>original-version
//     </keyword>.
//   - Programmes come channel by channel, each channel's by start.
#ifndef UDOVOR_EPG2XMLTV_XMLTVWRITER_H
#define UDOVOR_EPG2XMLTV_XMLTVWRITER_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "epgfile/epgdata.h"
#include "tools/epg2xmltv/charset.h"

namespace xmltv {

using epgfile::Channel;
using epgfile::EpgData;
using epgfile::Event;
using epgfile::ProviderOffsets;
using epgfile::Replay;

const char kChannelIdSuffix[] = ".udovor";

// "YYYYMMDDhhmmss +hhmm": the instant t as the provider's wall clock with
// the offset in force then (UTC when that offset is not whole minutes).
std::string XmltvTime(const ProviderOffsets& o, int64_t t);

// A language code as XMLTV's lang takes it: "it", "en-GB".
bool ValidLanguage(const std::string& code);

// The whole document; `lang`, when not empty, is the lang of titles and
// descriptions. False (with errno telling why) when a write failed.
bool WriteXmltv(const EpgData& data, Utf8Converter& conv, FILE* out, const std::string& lang = "");

struct ExportOptions {
    const char* charset = nullptr;  // null: kDefaultCharset
    const char* lang = nullptr;     // null or empty: no lang attributes
};

// Reads the EPG data file `inPath` and writes its XMLTV to `outPath`
// (standard output when null or "-"). A file is written beside its target
// and renamed into place once complete. False with `error` set to one line
// ("FILE: what is wrong") on failure.
bool ExportXmltv(const char* inPath, const char* outPath, const char* charset, std::string* error);
bool ExportXmltv(const char* inPath, const char* outPath, const ExportOptions& options, std::string* error);

}  // namespace xmltv

#endif

// Shared pieces of the xmltv2epg tests: running the program on an XMLTV
// text, and the EPG data file it wrote read back by the file's strict
// reader, with what the importer promises beyond it checked on the way
// (line lengths, no stray bytes, L in whole minutes, no overlaps).
#ifndef UDOVOR_TESTS_XMLTV2EPG_IMPORT_SUPPORT_H
#define UDOVOR_TESTS_XMLTV2EPG_IMPORT_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epgfile/epgdata.h"
#include "tests/support/process.h"
#include "tests/xmltv/xmltv_support.h"

struct EpgEventRead {
    long sequence = 0, start = 0, duration = 0, local = 0, minutes = 0;
    std::string title, theme, summary;
    bool hasSummary = false;
    std::vector<epgfile::Replay> replays;
};

struct EpgChannelRead {
    std::string id, name;
    std::vector<EpgEventRead> events;
};

struct EpgRead {
    long gc = 0, gn = 0, gt = 0;
    std::vector<EpgChannelRead> channels;
    const EpgChannelRead* channel(const std::string& name) const;
};

// Parses the file's bytes; every breach of the format fails the test.
EpgRead ParseEpg(const std::string& bytes);

// An XMLTV document around the given <channel> and <programme> elements.
std::string XmltvDoc(const std::string& body);
// <channel id="ID"><display-name>NAME</display-name></channel>
std::string XmltvChannel(const std::string& id, const std::string& name);
// A programme; an empty stop leaves the attribute off; inner goes inside.
std::string XmltvProgramme(const std::string& channel, const std::string& start, const std::string& stop,
                           const std::string& title, const std::string& inner = "");

// xmltv2epg with these arguments.
ProcessResult RunImport(const std::vector<std::string>& args);

#endif

// xmltv2epg's work from options to a written EPG data file.
#ifndef UDOVOR_XMLTV2EPG_CONVERT_H
#define UDOVOR_XMLTV2EPG_CONVERT_H

#include <cstdint>
#include <string>
#include <vector>

namespace xmltv2epg {

struct ImportOptions {
    std::string input;               // "-": standard input
    std::string output = "epg.dat";
    std::string channelsFile;        // empty: no mapping
    bool keepUnmapped = false;
    std::string zone;                // empty: from the input's first offset
    std::string charset = "ISO-8859-15";
    std::string lang;
    int64_t clock = 0;
};

struct ImportResult {
    bool written = false;
    std::string error;                // one line when not written
    std::vector<std::string> notes;   // what was left out, the zone chosen
    long channels = 0, events = 0;
};

// Reads, converts and writes; the earlier output file is kept on every
// failure and when there is no event to write.
ImportResult Import(const ImportOptions& o);

}  // namespace xmltv2epg

#endif

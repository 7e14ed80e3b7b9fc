// The channel mapping file of --channels: one channel a line,
//
//   XMLTV-ID  SERVICE-ID  [NAME IN THE SERVICE LIST]
//
// fields separated by blanks or tabs, the service id decimal (0..65535),
// the name (UTF-8, like the guide) running to the end of the line. Blank
// lines and lines starting with '#' are skipped.
#ifndef UDOVOR_XMLTV2EPG_CHANNELMAP_H
#define UDOVOR_XMLTV2EPG_CHANNELMAP_H

#include <cstdint>
#include <map>
#include <string>

namespace xmltv2epg {

struct MappedChannel {
    uint16_t serviceId = 0;
    std::string name;  // UTF-8; empty: the guide's display name
};

// False with error "FILE: line N: what is wrong" or "FILE: reason".
bool ReadChannelMap(const std::string& path, std::map<std::string, MappedChannel>* out, std::string* error);

// The identifier of a channel the mapping does not name: the number of an
// id that is one ("4101", or "4101.udovor" as epg2xmltv writes them), else
// a hash of the id in 1..65535. The caller moves it on when it is taken.
uint16_t DerivedServiceId(const std::string& xmltvId);

}  // namespace xmltv2epg

#endif

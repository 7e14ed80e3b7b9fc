/*
 * Reads the --channels mapping file into a map from XMLTV id to service id and optional name, and
 * derives a service id for ids the mapping does not name. Reading stops at the first bad line,
 * with an error that names the file and the line. ServiceNumber is the one strict decimal check,
 * used both for the mapping's service ids and for XMLTV ids that are themselves numbers. Any other
 * id is hashed with FNV-1a into 1..65535.
 */
#include "tools/xmltv2epg/channelmap.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace xmltv2epg {

namespace {

const char kBlanks[] = " \t\r";

// The number when all of s is a decimal 0..65535.
bool ServiceNumber(const std::string& s, uint16_t* out)
{
    // At most five digits keeps v from overflowing before the range check: "65536" passes here and
    // is refused below. Signs and blanks are refused, and "007" gives 7.
    if (s.empty() || s.size() > 5)
        return false;
    unsigned long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v > 65535)
        return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

bool ReadChannelMap(const std::string& path, std::map<std::string, MappedChannel>* out, std::string* error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    std::string line;
    // number counts every line read, skipped ones too, so the error message gives the line as it
    // stands in the file.
    for (int number = 1; std::getline(f, line); ++number) {
        size_t at = line.find_first_not_of(kBlanks);
        // A line of only blanks is skipped, a lone "\r" from a CRLF file included; '#' only marks
        // a comment when it is the first non-blank.
        if (at == std::string::npos || line[at] == '#')
            continue;
        const std::string where = path + ": line " + std::to_string(number) + ": ";
        size_t idEnd = line.find_first_of(kBlanks, at);
        // When idEnd is npos, npos - at still reaches to the end, so the id is the rest of the
        // line.
        std::string id = line.substr(at, idEnd - at);
        // A line holding only an id ends the read with an error.
        size_t svcAt = idEnd == std::string::npos ? std::string::npos : line.find_first_not_of(kBlanks, idEnd);
        if (svcAt == std::string::npos) {
            *error = where + "no service id after " + id;
            return false;
        }
        size_t svcEnd = line.find_first_of(kBlanks, svcAt);
        MappedChannel m;
        // For example "4101x" or "70000" fails here.
        if (!ServiceNumber(line.substr(svcAt, svcEnd - svcAt), &m.serviceId)) {
            *error = where + "the service id is not a number from 0 to 65535";
            return false;
        }
        size_t nameAt = svcEnd == std::string::npos ? std::string::npos : line.find_first_not_of(kBlanks, svcEnd);
        if (nameAt != std::string::npos) {
            // The name runs to the last non-blank of the line, so blanks inside it are kept and a
            // trailing "\r" is dropped.
            size_t nameEnd = line.find_last_not_of(kBlanks);
            m.name = line.substr(nameAt, nameEnd + 1 - nameAt);
        }
        // A second line for the same id is an error, and the entries read before it stay in *out.
        if (!out->emplace(id, m).second) {
            *error = where + id + " is mapped twice";
            return false;
        }
    }
    return true;
}

uint16_t DerivedServiceId(const std::string& xmltvId)
{
    uint16_t n;
    const size_t dot = xmltvId.find('.');
    // Without a dot the whole id is compared with ".udovor", which cannot match. So only a number
    // followed by exactly ".udovor" counts: "4101.udovor" gives 4101, but "4101.b.udovor" is
    // hashed. A plain "0" gives 0, which the hash never does.
    if (ServiceNumber(xmltvId, &n) || (xmltvId.compare(dot == std::string::npos ? 0 : dot, std::string::npos,
                                                        ".udovor") == 0 &&
                                       ServiceNumber(xmltvId.substr(0, dot), &n)))
        return n;
    // FNV-1a, folded into 1..65535.
    uint32_t h = 2166136261u;
    for (unsigned char c : xmltvId) {
        h ^= c;
        h *= 16777619u;
    }
    // h % 65535 lies in 0..65534, so adding 1 gives 1..65535 and never 0.
    return static_cast<uint16_t>(h % 65535u + 1u);
}

}  // namespace xmltv2epg

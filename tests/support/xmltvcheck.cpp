/*
 * Reads each programme's start, stop and channel out of XMLTV text by plain string search, and
 * checks the programmes of each channel for overlap. Times become Unix seconds, so programmes with
 * different offsets compare directly. A programme without a stop ends at its start.
 */
#include "tests/support/xmltvcheck.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <regex>

namespace {

bool ParseXmltvTime(const std::string& text, long long* out)
{
    // Only this exact form matches, with seconds and a blank before the offset; anything shorter
    // fails.
    static const std::regex form("(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2}) ([+-])(\\d{2})(\\d{2})");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        return false;
    struct tm t = {};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    long long offset = std::stoll(m[8]) * 3600 + std::stoll(m[9]) * 60;
    if (m[7] == "-")
        offset = -offset;
    *out = static_cast<long long>(timegm(&t)) - offset;
    return true;
}

std::string Attribute(const std::string& tag, const std::string& name)
{
    // The leading blank stops "start" from matching the end of another attribute's name.
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + key.size();
    return tag.substr(from, tag.find('"', from) - from);
}

}  // namespace

bool ReadXmltvProgrammes(const std::string& xml, std::vector<XmltvProgramme>* out)
{
    out->clear();
    for (size_t at = xml.find("<programme "); at != std::string::npos; at = xml.find("<programme ", at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        XmltvProgramme p;
        p.channel = Attribute(tag, "channel");
        if (!ParseXmltvTime(Attribute(tag, "start"), &p.start))
            return false;
        const std::string stop = Attribute(tag, "stop");
        p.stop = p.start;
        if (!stop.empty() && !ParseXmltvTime(stop, &p.stop))
            return false;
        out->push_back(p);
    }
    return true;
}

std::string XmltvOverlaps(const std::vector<XmltvProgramme>& programmes)
{
    std::map<std::string, std::vector<std::pair<long long, long long>>> byChannel;
    for (const XmltvProgramme& p : programmes)
        byChannel[p.channel].push_back({p.start, p.stop});
    std::string report;
    for (auto& [channel, list] : byChannel) {
        // Sorted by start, then by stop, each programme is compared with the one just before it. A
        // start exactly at the previous stop is not an overlap.
        std::sort(list.begin(), list.end());
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].first < list[i - 1].second)
                report += channel + ": " + std::to_string(list[i].first) + " starts before " +
                          std::to_string(list[i - 1].second) + "\n";
    }
    return report;
}

#include "tests/xmltv2epg/import_support.h"

#include <cstdlib>

namespace {

long Number(const std::string& s)
{
    return std::strtol(s.c_str(), nullptr, 10);
}

}  // namespace

const EpgChannelRead* EpgRead::channel(const std::string& name) const
{
    for (const EpgChannelRead& c : channels)
        if (c.name == name)
            return &c;
    return nullptr;
}

EpgRead ParseEpg(const std::string& bytes)
{
    EpgRead out;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the file does not end with a line feed";
            return out;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_LE(l.size() + 1, 999u) << "line " << i + 1 << " does not fit one read of the viewer";
        for (unsigned char c : l)
            EXPECT_GE(c, 0x20) << "control byte " << int(c) << " in line " << i + 1 << ": " << l;
    }
    if (lines.size() < 3 || lines[0].rfind("GC ", 0) != 0 || lines[1].rfind("GN ", 0) != 0 ||
        lines[2].rfind("GT ", 0) != 0) {
        ADD_FAILURE() << "no GC, GN, GT header";
        return out;
    }
    out.gc = Number(lines[0].substr(3));
    out.gn = Number(lines[1].substr(3));
    out.gt = Number(lines[2].substr(3));
    size_t i = 3;
    auto expect = [&](const char* tag) -> std::string {
        const size_t n = std::string(tag).size();
        if (i >= lines.size() || lines[i].compare(0, n, tag) != 0) {
            ADD_FAILURE() << "line " << i + 1 << ": expected \"" << tag << "\", got \""
                          << (i < lines.size() ? lines[i] : "end of file") << "\"";
            i = lines.size();
            return std::string();
        }
        return lines[i++].substr(n);
    };
    while (i < lines.size()) {
        EpgChannelRead c;
        std::string head = expect("C ");
        if (i > lines.size())
            break;
        const size_t blank = head.find(' ');
        EXPECT_NE(blank, std::string::npos) << "C line without a name: " << head;
        c.id = head.substr(0, blank);
        c.name = blank == std::string::npos ? "" : head.substr(blank + 1);
        while (i < lines.size() && lines[i] != "c") {
            EpgEventRead e;
            std::string eLine = expect("E ");
            if (i >= lines.size())
                break;
            size_t b1 = eLine.find(' '), b2 = eLine.rfind(' ');
            e.sequence = Number(eLine.substr(0, b1));
            e.start = Number(eLine.substr(b1 + 1, b2 - b1 - 1));
            e.duration = Number(eLine.substr(b2 + 1));
            e.title = expect("T ");
            e.local = Number(expect("X "));
            e.theme = expect("S ");
            e.minutes = Number(expect("L "));
            EXPECT_EQ(e.minutes, e.duration / 60) << e.title;
            EXPECT_GE(e.duration, 0);
            EXPECT_LE(e.duration, 65535);
            if (i < lines.size() && lines[i].rfind("D ", 0) == 0) {
                e.hasSummary = true;
                e.summary = expect("D ");
                while (i < lines.size() && lines[i].rfind("R ", 0) == 0)
                    e.replays.push_back(expect("R "));
            }
            expect("e");
            c.events.push_back(e);
        }
        expect("c");
        EXPECT_FALSE(c.events.empty()) << "empty block " << c.name;
        for (size_t k = 1; k < c.events.size(); ++k) {
            EXPECT_LE(c.events[k - 1].start + c.events[k - 1].duration, c.events[k].start)
                << c.name << ": \"" << c.events[k - 1].title << "\" runs into \"" << c.events[k].title << "\"";
        }
        out.channels.push_back(c);
    }
    return out;
}

std::string XmltvDoc(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + body + "</tv>\n";
}

std::string XmltvChannel(const std::string& id, const std::string& name)
{
    return "  <channel id=\"" + id + "\"><display-name>" + name + "</display-name></channel>\n";
}

std::string XmltvProgramme(const std::string& channel, const std::string& start, const std::string& stop,
                           const std::string& title, const std::string& inner)
{
    std::string p = "  <programme start=\"" + start + "\"";
    if (!stop.empty())
        p += " stop=\"" + stop + "\"";
    return p + " channel=\"" + channel + "\"><title>" + title + "</title>" + inner + "</programme>\n";
}

ProcessResult RunImport(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {XMLTV2EPG_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, 60000);
}

/*
 * Test helper that reads back an EPG data file written by the importer. ParseEpg first walks the
 * raw bytes line by line for checks that the file's reader does not make: a final line feed, line
 * lengths against kEpgLineSize, and no control bytes. It then hands the same bytes to
 * epgfile::ReadEpgData and copies its channels and events into EpgRead, filing each event under
 * the channel index it carries, and checks that every channel has events and that none runs into
 * the next. The Xmltv* helpers build input documents by plain concatenation, and RunImport starts
 * the program with the given arguments.
 */
#include "tests/xmltv2epg/import_support.h"

#include <sstream>

#include "epgfile/epgfile.h"

// Linear search by display name; with duplicate names the first channel wins, and nullptr means no
// match. The pointer refers into channels and stays valid only while that vector is unchanged.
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
    // An empty file passes this check; it only flags non-empty text whose last byte is not a line
    // feed.
    if (!bytes.empty() && bytes.back() != '\n')
        ADD_FAILURE() << "the file does not end with a line feed";
    size_t lineNo = 0;
    // lineNo counts loop iterations, so messages report 1-based line numbers.
    for (size_t at = 0; at < bytes.size(); ++lineNo) {
        size_t end = bytes.find('\n', at);
        // A last line without a line feed runs to the end of the text.
        const std::string l = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The +1 counts the line feed, so the line together with its feed must stay strictly below
        // kEpgLineSize.
        EXPECT_LT(l.size() + 1, kEpgLineSize) << "line " << lineNo + 1 << " does not fit one read of the viewer";
        // Bytes are taken as unsigned, so only bytes below 0x20 fail, tabs included, while bytes
        // of 0x80 and above pass.
        for (unsigned char c : l)
            EXPECT_GE(c, 0x20) << "control byte " << int(c) << " in line " << lineNo + 1 << ": " << l;
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    // The checks above only record failures and do not stop the test, so the reader still runs on
    // a file that breaks them.
    std::istringstream in(bytes);
    epgfile::EpgData data;
    std::string error;
    if (!epgfile::ReadEpgData(in, &data, &error)) {
        ADD_FAILURE() << error;
        // On a reader failure the result has no channels at all.
        return out;
    }
    out.gc = data.offsets.current;
    out.gn = data.offsets.next;
    out.gt = data.offsets.change;
    for (const epgfile::Channel& c : data.channels)
        out.channels.push_back({c.id, c.name, {}});
    for (const epgfile::Event& x : data.events) {
        EpgEventRead e;
        e.sequence = static_cast<long>(x.sequence);
        e.start = static_cast<long>(x.start);
        e.duration = static_cast<long>(x.duration);
        e.local = static_cast<long>(x.localStart);
        e.minutes = static_cast<long>(x.minutes);
        e.title = x.title;
        e.theme = x.theme;
        e.summary = x.summary;
        e.hasSummary = x.hasSummary;
        e.replays = x.replays;
        // Integer division: durations from 5400 to 5459 seconds all need minutes equal to 90.
        EXPECT_EQ(e.minutes, e.duration / 60) << e.title;
        // x.channel is used as an index into out.channels, which is filled in the same order as
        // data.channels.
        out.channels[static_cast<size_t>(x.channel)].events.push_back(e);
    }
    for (const EpgChannelRead& c : out.channels) {
        EXPECT_FALSE(c.events.empty()) << "empty block " << c.name;
        for (size_t k = 1; k < c.events.size(); ++k) {
            // Events are compared in file order; touching is allowed, so an event at 1000 lasting
            // 600 may be followed by one starting at 1600, but not at 1599.
            EXPECT_LE(c.events[k - 1].start + c.events[k - 1].duration, c.events[k].start)
                << c.name << ": \"" << c.events[k - 1].title << "\" runs into \"" << c.events[k].title << "\"";
        }
    }
    return out;
}

std::string XmltvDoc(const std::string& body)
{
    // Body text is inserted as is, so callers can pass markup or entities of their own.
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
    // An empty stop leaves the attribute off, for tests of programmes that have no end time.
    if (!stop.empty())
        p += " stop=\"" + stop + "\"";
    return p + " channel=\"" + channel + "\"><title>" + title + "</title>" + inner + "</programme>\n";
}

ProcessResult RunImport(const std::vector<std::string>& args)
{
    // The program path goes first, as argv[0], followed by the caller's arguments.
    std::vector<std::string> argv = {XMLTV2EPG_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, 60000);
}

// Writes the seed corpora of the fuzz targets into <dir>/<target>/: the
// sections and streams come from the stream generator's builders and the
// tests' packetizer, the text files are small samples of each format.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/capture/tspack.h"
#include "tests/support/guidetext.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sampleguides.h"
#include "tools/streamgen/sections.h"

namespace {

using streamgen::Bytes;
// BuildTotSection and DemoGuide are both given this time, so every seed's sections share it.
const int64_t kUtc = 1715709600;  // the fuzz targets' box clock

// Set once in main from argv[1], before any Write.
std::string g_dir;

// Creates the target's directory under g_dir, ignoring mkdir's result so an existing directory is
// fine, then writes the seed. A failed open or a short write prints the path and exits with 1.
void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::string dir = g_dir + "/" + target;
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    // fwrite is skipped for empty bytes, so an empty seed still leaves an empty file.
    if (!f || (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
        perror(path.c_str());
        exit(1);
    }
    fclose(f);
}

void WriteText(const std::string& target, const std::string& name, const std::string& text)
{
    Write(target, name, Bytes(text.begin(), text.end()));
}

// The framing the section targets read: flags, then [route] length bytes.
Bytes Framed(uint8_t flags, const std::vector<Bytes>& reads, const std::vector<uint8_t>& routes = {})
{
    Bytes out{flags};
    for (size_t i = 0; i < reads.size(); ++i) {
        // A route byte comes only when routes were given, and routes then needs one entry for each
        // read.
        if (!routes.empty())
            out.push_back(routes[i]);
        const size_t n = reads[i].size();
        // The length goes big-endian in two bytes: a 300-byte section gives 0x01 0x2C.
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), reads[i].begin(), reads[i].end());
    }
    return out;
}

// A small guide: the demo channels' first events only, so that a whole
// title turn stays a few kilobytes.
streamgen::Guide SmallGuide()
{
    // Only the first two channels are kept.
    streamgen::Guide g = streamgen::DemoGuide(kUtc);
    g.channels.resize(2);
    std::vector<streamgen::GuideEvent> kept;
    // An event is kept when its channel number is at most 2, up to 12 events in guide order.
    for (const streamgen::GuideEvent& e : g.events)
        if (e.channel <= 2 && kept.size() < 12)
            kept.push_back(e);
    g.events = kept;
    std::vector<streamgen::SummaryEntry> summaries;
    // A summary is added once for each kept event that has its programmeId, stopping at 4 in all.
    for (const streamgen::SummaryEntry& s : g.summaries)
        for (const streamgen::GuideEvent& e : kept)
            if (e.programmeId == s.programmeId && summaries.size() < 4)
                summaries.push_back(s);
    g.summaries = summaries;
    return g;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is taken; anything else exits with 2.
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];
    // mkdir's result is ignored here too: a directory that already exists is used as it is.
    mkdir(g_dir.c_str(), 0755);
    const streamgen::Guide guide = SmallGuide();

    // Time offset: the generator's TOT, one with two entries, one with no
    // descriptor.
    const Bytes tot = streamgen::BuildTotSection(kUtc, guide.offsets);
    // A second offset entry, of country FRA and 60 minutes, is placed before the guide's first
    // entry in the two-entries seed.
    streamgen::LocalTimeOffset other;
    other.country = "FRA";
    other.offsetMinutes = 60;
    // The same TOT three times, so the target reads the same section more than once.
    Write("fuzz_tot", "tot", Framed(0, {tot, tot, tot}));
    Write("fuzz_tot", "two-entries", Framed(0, {streamgen::BuildTotSection(kUtc, {other, guide.offsets[0]})}));
    Write("fuzz_tot", "no-descriptor", Framed(0, {streamgen::BuildTotSection(kUtc, Bytes())}));

    // Channels and themes.
    std::vector<streamgen::ChannelRecord> channels;
    for (const streamgen::GuideChannel& c : guide.channels)
        channels.push_back({1, 1, c.serviceId, c.name});
    const Bytes channelSection = streamgen::BuildChannelSection(channels);
    Write("fuzz_channels", "two", Framed(0, {channelSection}));
    // A channel section built from no records.
    Write("fuzz_channels", "none", Framed(0, {streamgen::BuildChannelSection({})}));
    const Bytes themeSection = streamgen::BuildThemeSection(guide.themes);
    Write("fuzz_themes", "themes", Framed(0, {themeSection}));

    // One title turn, looping; and its first few sections only.
    const std::vector<Bytes> titles = streamgen::TitleCarousel(guide);
    // Flags 1 sets bit 0, the loop switch the title target reads.
    Write("fuzz_titles", "turn", Framed(1, titles));
    // The first six sections only, with flags 0 so nothing repeats; the carousel needs at least
    // six sections.
    Bytes start = Framed(0, std::vector<Bytes>(titles.begin(), titles.begin() + 6));
    // These four bytes come after the framed reads with no section bytes after them.
    start.insert(start.end(), {0xFF, 0xFF, 0xFF, 0xFE});  // a timed-out read, an empty one
    Write("fuzz_titles", "start", start);

    // One summary turn, looping.
    const std::vector<Bytes> summaries = streamgen::SummaryCarousel(guide);
    Write("fuzz_summaries", "turn", Framed(1, summaries));

    // A whole capture: every table on its route (0 TOT, 1 titles, 2 themes,
    // 3 channels, 4 summaries), each queue looping.
    {
        // reads and routes grow side by side, so index i of each belongs to the same section.
        std::vector<Bytes> reads{tot, themeSection, channelSection};
        std::vector<uint8_t> routes{0, 2, 3};
        for (const Bytes& t : titles) {
            reads.push_back(t);
            routes.push_back(1);
        }
        for (const Bytes& s : summaries) {
            reads.push_back(s);
            routes.push_back(4);
        }
        // The two flag bytes differ only in bit 7.
        Write("fuzz_capture", "capture", Framed(0x1F, reads, routes));
        Write("fuzz_capture", "capture-twice", Framed(0x9F, reads, routes));
    }

    // A recorded stream: the tables packetized, with null packets between.
    {
        tspack::Stream ts;
        ts.Sections(streamgen::kTotPid, {tot});
        ts.Null(1);
        ts.Sections(streamgen::kGuidePid, {channelSection, themeSection}, 2);
        ts.Sections(streamgen::kTitlePid, std::vector<Bytes>(titles.begin(), titles.begin() + 8));
        ts.Sections(streamgen::kGuidePid, summaries);
        // Shape byte 0 sets neither bit 0 nor bit 1, so the recorded stream is written exactly as
        // packetized.
        Bytes seed{0};
        seed.insert(seed.end(), ts.bytes.begin(), ts.bytes.end());
        Write("fuzz_tsdemux", "tables", seed);
        // Shape 3 sets both bits, and cutting 100 bytes off the end leaves a short last packet for
        // bit 0 to pad.
        seed[0] = 3;
        seed.resize(seed.size() - 100);
        Write("fuzz_tsdemux", "cut", seed);
    }

    // Text files.
    WriteText("fuzz_settings", "settings",
              "# settings\nepgFileName=/hdd/epg.dat\nchannelListPosX=75\r\nmultiEpg=0\n"
              "dvbDevice=/dev/dvb/card0/demux0\nlbExit=Esci\nLbSun=Domenica\nlocalOffset=-3600\n"
              "a=1\na=2\n=empty key\nnoThemes\n");
    EpgReplayOut replay;
    replay.channel = "Canale Brezza";
    replay.day = 15;
    replay.month = 5;
    replay.year = 2024;
    replay.hour = 10;
    replay.vm = true;
    EpgEventOut news;
    news.sequence = 1;
    news.start = 1715709600;
    news.duration = 1800;
    news.localStart = 1715716800;
    news.title = "Telegiornale";
    news.theme = "Notiziario";
    news.summary = "Le notizie";
    // The replay is a local of main, which lives until text is built below.
    news.replays = &replay;
    news.replayCount = 1;
    EpgEventOut film;
    film.sequence = 2;
    film.start = 1715711400;
    film.duration = 7200;
    film.localStart = 1715718600;
    film.title = "Film";
    film.theme = "Film";
    EpgEventOut match;
    match.sequence = 3;
    match.start = 1715713200;
    match.duration = 3600;
    match.localStart = 1715720400;
    match.title = "Calcio";
    match.theme = "Sport";
    GuideText text;
    // The header takes the 7200 and 3600 offsets that fuzz_summaries also sets.
    text.Header(7200, 3600, 1729990800);
    text.Channel("4101", "Canale Brezza").Event(news).Event(film);
    text.Channel("4102", "TeleCorvino").Event(match);
    const std::string epg = text.str();
    // A channel line without a name.
    const std::string noName = EpgLine(kEpgTagChannel, 4101) + EpgLine(kEpgTagEvent, "1 0 0") +
                               EpgLine(kEpgTagTitle, "x") + EpgEnd(kEpgTagEventEnd) + EpgEnd(kEpgTagChannelEnd);
    // The three guide-text targets get the same two files.
    for (const char* target : {"fuzz_channellist", "fuzz_listing", "fuzz_grid"}) {
        WriteText(target, "guide", epg);
        WriteText(target, "no-name", noName);
    }
    WriteText("fuzz_servicelist", "services",
              "eDVB services /4/\nservices\n"
              "1a2b:00c0:0bb8:0071:1:0\nCanale Brezza\np:Provider\n"
              "1a2c:00c0:0bb8:0071:1:0\nTeleCorvino\np:Provider\nend\n");
    // The timers sample has a second DURATION, a TIME_BEGIN that is not a number and a last line
    // with no line feed.
    WriteText("fuzz_timerlist", "timers",
              "#SERVICE: 1:0:1:1a2b:bb8:71:c0:0:0:0:\n#DESCRIPTION: /News\n#TYPE 44\n"
              "#TIME_BEGIN 1709582400\n#DURATION 1800\n#DURATION 5\n#TIME_BEGIN x\n#DURATION 60");
    return 0;
}

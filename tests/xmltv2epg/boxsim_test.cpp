// Imported guides in the plug-in, run by boxsim and read from its trace: a
// captured guide taken through epg2xmltv and back shows the same; a guide
// written in the style of the web grabbers shows its channels, days,
// running event and details; a multi-EPG box browses a captured and an
// imported guide side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "viewer/epgreader.h"
#include "tests/support/harness.h"
#include "tests/xmltv2epg/import_support.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sampleguides.h"

namespace {

const char kBoxDevice[] = "/dev/dvb/card0/demux0";
// 2024-11-20 19:30 UTC, 20:30 in Italy: the web fixture's evening.
const long kWebClock = 1732131000;

// The plug-in's own capture of the guide, broadcast as the box's demux
// device, into /hdd/epg.dat.
void Capture(TempBoxRoot& root, const streamgen::Guide& guide)
{
    streamgen::Bytes ts = streamgen::BuildStream(guide);
    root.write(kBoxDevice, std::string(ts.begin(), ts.end()));
    root.makeDir("/hdd");
    root.remove("/hdd/epg.dat");
    ScriptedRun run;
    run.run([] {
        EPGReader r;
        r.SetFilename("/hdd/epg.dat");
        r.DoDownloadEPG();
    });
    for (const BoxSeen& box : run.boxes())
        ADD_FAILURE() << "the capture showed \"" << box.text << "\"";
    ASSERT_TRUE(root.exists("/hdd/epg.dat"));
}

// A box run of boxsim; its trace.
std::vector<TraceLine> Boxsim(TempBoxRoot& root, long clock, const std::string& keys)
{
    ProcessResult r = runProcess({BOXSIM_PATH, "--root", root.root(), "--plugin", PLUGIN_PATH, "--clock",
                                  std::to_string(clock), "--keys", keys, "--trace", root.path("/trace.jsonl")},
                                 120000);
    EXPECT_EQ(r.status, 0) << r.err;
    return parseTrace(root.read("/trace.jsonl"));
}

// What the viewer showed, one text per event: list entries, cursor moves,
// window titles and message boxes. The channel keys of the channel list
// (line numbers of the file) are left out.
std::vector<std::string> Shown(const std::vector<TraceLine>& trace)
{
    std::vector<std::string> out;
    long channelList = -1;
    for (const TraceLine& l : trace) {
        const std::string ev = l.ev();
        if (ev == "entry" && channelList < 0)
            channelList = l.num("win");
        if (ev == "entry" || ev == "current") {
            std::string key = l.num("win") == channelList ? "" : " #" + std::to_string(l.num("key"));
            out.push_back(ev + " " + std::to_string(l.num("win")) + key + " " + l.str("text"));
        } else if (ev == "title" || ev == "show") {
            out.push_back(ev + " " + std::to_string(l.num("win")) + " " + l.str("title"));
        } else if (ev == "box") {
            out.push_back("box " + l.str("caption") + " | " + l.str("text"));
        }
    }
    return out;
}

// The entries of the first window with an entry that has this text, and
// the texts the cursor was put on in it.
struct ListSeen {
    std::vector<std::string> entries, current;
};
ListSeen ListWith(const std::vector<TraceLine>& trace, const std::string& text)
{
    long win = -1;
    for (const TraceLine& l : trace)
        if (l.ev() == "entry" && l.str("text") == text) {
            win = l.num("win");
            break;
        }
    ListSeen seen;
    for (const TraceLine& l : trace) {
        if (l.num("win") != win)
            continue;
        if (l.ev() == "entry")
            seen.entries.push_back(l.str("text"));
        else if (l.ev() == "current")
            seen.current.push_back(l.str("text"));
    }
    return seen;
}

std::vector<BoxSeen> Boxes(const std::vector<TraceLine>& trace)
{
    std::vector<BoxSeen> out;
    for (const TraceLine& l : trace)
        if (l.ev() == "box") {
            BoxSeen b;
            b.caption = l.str("caption");
            b.text = l.str("text");
            out.push_back(b);
        }
    return out;
}

// The web fixture imported into the box path.
void ImportWebFixture(TempBoxRoot& root, const std::string& boxPath)
{
    ProcessResult r = RunImport({"--clock", std::to_string(kWebClock), "--lang", "it", "-o", root.path(boxPath),
                                 std::string(UDOVOR_FIXTURES) + "/xmltv2epg/webgrabber.xml"});
    ASSERT_EQ(r.status, 0) << r.err;
}

class ImportInBoxsim : public ::testing::Test {
protected:
    // An empty timer list: the details box asks about recording.
    ImportInBoxsim() : zone_("Europe/Rome") { root.write("/var/tuxbox/config/enigma/timer.epl", ""); }
    TzScope zone_;
    TempBoxRoot root;
    TempDir dir;
};

}  // namespace

TEST_F(ImportInBoxsim, RoundTripThroughXmltvShowsTheSame)
{
    const long clock = 1715709630;  // 2024-05-14 18:00:30 UTC
    root.setClock(clock);
    streamgen::Guide guide = streamgen::DemoGuide(clock);
    // A replay that has no title of its own at its time comes back from
    // XMLTV as an event of its own: the broadcast's replays are left out.
    for (auto& s : guide.summaries)
        s.replays.clear();
    Capture(root, guide);

    const std::string xml = dir / "guide.xml";
    ProcessResult out = runProcess({EPG2XMLTV_PATH, "-o", xml, root.path("/hdd/epg.dat")});
    ASSERT_EQ(out.status, 0) << out.err;
    ProcessResult in = RunImport({"--clock", std::to_string(clock), "-o", root.path("/hdd/imported.dat"), xml});
    ASSERT_EQ(in.status, 0) << in.err;

    // The files: the same header, channels, texts and times; only the E
    // lines' sequence numbers may differ.
    EpgRead captured = ParseEpg(root.read("/hdd/epg.dat"));
    EpgRead imported = ParseEpg(root.read("/hdd/imported.dat"));
    EXPECT_EQ(imported.gc, captured.gc);
    EXPECT_EQ(imported.gn, captured.gn);
    EXPECT_EQ(imported.gt, captured.gt);
    ASSERT_EQ(imported.channels.size(), captured.channels.size());
    for (size_t c = 0; c < captured.channels.size(); ++c) {
        const EpgChannelRead& a = captured.channels[c];
        const EpgChannelRead& b = imported.channels[c];
        EXPECT_EQ(b.id + " " + b.name, a.id + " " + a.name);
        ASSERT_EQ(b.events.size(), a.events.size()) << a.name;
        for (size_t e = 0; e < a.events.size(); ++e) {
            const EpgEventRead& x = a.events[e];
            const EpgEventRead& y = b.events[e];
            EXPECT_EQ(y.start, x.start) << a.name << " " << x.title;
            EXPECT_EQ(y.duration, x.duration) << x.title;
            EXPECT_EQ(y.local, x.local) << x.title;
            EXPECT_EQ(y.title, x.title);
            EXPECT_EQ(y.theme, x.theme) << x.title;
            EXPECT_EQ(y.summary, x.summary) << x.title;
        }
    }

    // The viewer: every channel's listing with the details of the event
    // after the running one, then the grid and a details box from it.
    std::string keys;
    for (size_t c = 0; c < captured.channels.size(); ++c)
        keys += "ok down ok exit exit down ";
    keys += "up green down ok exit exit";
    root.write(kSettingsFile, "epgFileName=/hdd/epg.dat\n");
    const std::vector<std::string> before = Shown(Boxsim(root, clock, keys));
    root.write(kSettingsFile, "epgFileName=/hdd/imported.dat\n");
    const std::vector<std::string> after = Shown(Boxsim(root, clock, keys));
    EXPECT_GT(before.size(), 300u) << "the runs showed the guide";
    size_t boxes = 0;
    for (const std::string& s : before)
        boxes += s.rfind("box ", 0) == 0 && s.find("Genere:") != std::string::npos;
    EXPECT_EQ(boxes, captured.channels.size() + 1) << "a details box per channel and one of the grid";
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "event " << i;
}

TEST_F(ImportInBoxsim, WebGrabberGuideShowsChannelsDaysRunningEventAndDetails)
{
    root.makeDir("/hdd");
    root.makeDir("/dev/dvb/card0");
    // The broadcast is there for its time (the listing takes "now" from
    // it); the generator writes no stream without a channel.
    root.write("/tot.txt", "tot 2024-11-20 19:30:00\nchannel 1 Solo ora\n");
    ASSERT_EQ(runProcess({STREAMGEN_PATH, "--describe", root.path("/tot.txt"), "-o", root.path(kBoxDevice)}).status,
              0);
    ImportWebFixture(root, "/hdd/epg.dat");

    const std::vector<TraceLine> trace =
        Boxsim(root, kWebClock, "ok down ok exit exit down ok ok exit exit down ok ok exit exit green");
    EXPECT_EQ(ListWith(trace, "1. Canale Aurora").entries,
              std::vector<std::string>({"1. Canale Aurora", "2. TeleNebbia", "3. Rete Girasole P"}));

    ListSeen aurora = ListWith(trace, "**** Mer, 20/11 ****");
    EXPECT_EQ(aurora.entries, std::vector<std::string>({
                                  "**** Mer, 20/11 ****",
                                  "20:00 | Il Segreto del Faro \t| 90'",
                                  "21:30 | Calcio: Coppa d'Autunno \t| 120'",
                                  "23:30 | Notte Jazz \t| 90'",
                                  "**** Gio, 21/11 ****",
                                  "06:30 | Buongiorno Italia \t| 150'",
                              }));
    ASSERT_FALSE(aurora.current.empty());
    EXPECT_EQ(aurora.current[1], "20:00 | Il Segreto del Faro \t| 90'") << "the running event at 20:30";

    ListSeen nebbia = ListWith(trace, "19:00 | Le Alpi d'inverno \t| 120'");
    ASSERT_GE(nebbia.current.size(), 2u);
    EXPECT_EQ(nebbia.current[1], "19:00 | Le Alpi d'inverno \t| 120'");
    ListSeen girasole = ListWith(trace, "20:00 | Grande Cinema \t| 120'");
    EXPECT_EQ(girasole.entries.size(), 3u) << "--lang it chose the Italian title";

    const std::string ask = "\n\nVuoi programmare la registrazione di questo programma?";
    std::vector<BoxSeen> boxes = Boxes(trace);
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Calcio: Coppa d'Autunno");
    EXPECT_EQ(boxes[0].text, "Genere:Sport\nDurata:120'\n\nDiretta dallo stadio. Biglietti da 25 \xa4, tutto esaurito." +
                                 ask);
    EXPECT_EQ(boxes[1].caption, "Le Alpi d'inverno");
    EXPECT_EQ(boxes[1].text,
              "Genere:Documentario\nDurata:120'\n\nUn viaggio tra i ghiacciai pi\xf9 alti d'Europa." + ask);
    EXPECT_EQ(boxes[2].caption, "Grande Cinema");
    EXPECT_EQ(boxes[2].text, "Genere:Film\nDurata:120'\n\nUn film dell'et\xe0 d'oro." + ask);

    // The grid at 20:30: each channel's running and next event.
    ListSeen grid = ListWith(trace, "  20:00 Il Segreto del Faro\t|90'");
    EXPECT_EQ(grid.entries, std::vector<std::string>({
                                "Canale Aurora", "  20:00 Il Segreto del Faro\t|90'",
                                "  21:30 Calcio: Coppa d'Autunno\t|120'", " ",
                                "TeleNebbia", "  19:00 Le Alpi d'inverno\t|120'", "  21:00 Quiz Serale\t|60'", " ",
                                "Rete Girasole P", "  20:00 Grande Cinema\t|120'",
                                "  22:00 Cinema d'essai: \"Ombre\"\t|120'", " ",
                            }));
}

TEST_F(ImportInBoxsim, MultiEpgBrowsesACapturedAndAnImportedGuide)
{
    root.setClock(kWebClock);
    streamgen::Guide guide = streamgen::DemoGuide(kWebClock);
    Capture(root, guide);
    ImportWebFixture(root, "/hdd/web.dat");
    root.write(kSettingsFile,
               "multiEpg=1\nmultiEpgLabel1=Satellite\nmultiEpgFile1=/hdd/epg.dat\n"
               "multiEpgLabel2=Web XMLTV\nmultiEpgFile2=/hdd/web.dat\n");

    const std::vector<TraceLine> captured = Boxsim(root, kWebClock, "ok ok");
    EXPECT_EQ(ListWith(captured, "Satellite").entries, std::vector<std::string>({"Satellite", "Web XMLTV"}));
    std::vector<std::string> channels = ListWith(captured, "1. Canale Brezza").entries;
    EXPECT_EQ(channels.size(), guide.channels.size());
    ListSeen listing = ListWith(captured, "**** Mer, 20/11 ****");
    EXPECT_GT(listing.entries.size(), 20u) << "the captured channel's listing";
    ASSERT_GE(listing.current.size(), 2u);

    const std::vector<TraceLine> imported = Boxsim(root, kWebClock, "down ok ok");
    EXPECT_EQ(ListWith(imported, "1. Canale Aurora").entries,
              std::vector<std::string>({"1. Canale Aurora", "2. TeleNebbia", "3. Rete Girasole P"}));
    ListSeen aurora = ListWith(imported, "20:00 | Il Segreto del Faro \t| 90'");
    EXPECT_EQ(aurora.entries.size(), 6u);
    ASSERT_GE(aurora.current.size(), 2u);
    EXPECT_EQ(aurora.current[1], "20:00 | Il Segreto del Faro \t| 90'");
}

/*
 * Builds the two-channel EPG text shared by the detail tests and drives the listing window on it
 * through a ScriptedRun. DetailBox writes the EPG, an empty timer list and the settings under a
 * TempBoxRoot. RunDetail or FillOnly then build an eChannelListDetail inside run.run, and the
 * reader helpers pick that window's events out of the run afterwards. A DetailBox must exist
 * before either runner, because the window reads /hdd/epg.dat and the settings file while the run
 * goes on. RunDetail uses up scripted keys through its set-up and modal exec; FillOnly calls only
 * a fill and needs no keys.
 */
#include "tests/detail/detail_fixture.h"

#include <gtest/gtest.h>

#include "tests/support/guidetext.h"

namespace {

// localStart is always start plus 3600 seconds. For example, News at 1709578800 gets 1709582400,
// which is MON_2000, the 20:00 its listing row shows.
EpgEventOut Event(int sequence, int start, int duration, const char* title, const char* theme,
                  const char* summary = nullptr)
{
    EpgEventOut e;
    e.sequence = sequence;
    e.start = start;
    e.duration = duration;
    e.localStart = start + 3600;
    e.title = title;
    e.theme = theme;
    e.summary = summary;
    return e;
}

// Canale Uno's block begins on line 4, Canale Due's on line 27.
std::string SmallEpg()
{
    // One replay entry, linked to News by pointer with replayCount 1. It is a local, so it lives
    // until guide.str() has been called.
    EpgReplayOut vm;
    vm.channel = "Canale Uno";
    vm.day = 5;
    vm.month = 3;
    vm.year = 2024;
    vm.hour = 10;
    vm.vm = true;
    // Durations are in seconds and list as minutes: 1800 shows as 30', 7200 as 120', and Late's 0
    // as 0'.
    EpgEventOut news = Event(1, 1709578800, 1800, "News", "Informazione", "Summary one");
    news.replays = &vm;
    news.replayCount = 1;
    GuideText guide;
    guide.Header(3600, 7200, 1700000000);
    guide.Channel("101", "Canale Uno")
        .Event(news)
        .Event(Event(2, 1709580600, 7200, "Film", "Cinema"))
        .Event(Event(3, 1709595600, 0, "Late", "", "Night talk"));
    guide.Channel("202", "Canale Due")
        .Event(Event(4, 1709582400, 3600, "Sport", "Sport"))
        .Event(Event(5, 1709586000, 300, "Meteo", "Info", "Tempo"));
    return guide.str();
}

}  // namespace

// Built once at static initialisation; it is the default epg of every DetailBox.
const std::string kSmallEpg = SmallEpg();

DetailBox::DetailBox(const std::string& settingLines, const std::string& epg)
{
    root.write("/hdd/epg.dat", epg);
    // An empty timer list, so that the clash check shows no box of its own.
    root.write("/var/tuxbox/config/enigma/timer.epl", "");
    // Written last, through the same method that tests call to rewrite the settings between two
    // runs.
    settings(settingLines);
}

void DetailBox::settings(const std::string& lines) const
{
    root.write("/var/korvadel/tivumo.conf", lines);
}

// In grid mode the title is always "titolo" and channelKey is ignored, since SetChannel is not
// called. Otherwise the caller's title is copied into a std::string, because SetChannelTitle takes
// a non-const char pointer.
void RunDetail(ScriptedRun& run, long channelKey, bool grid,
               const std::function<void(eChannelListDetail&)>& inspect, const char* title)
{
    run.run([&] {
        eChannelListDetail w;
        if (grid) {
            w.SetGridMode(true);
            char t[] = "titolo";
            w.SetChannelTitle(t);
        } else {
            std::string t = title;
            w.SetChannelTitle(&t[0]);
        }
        // A writable array for the same reason: SetFilename takes a non-const char pointer.
        char file[] = "/hdd/epg.dat";
        w.SetFilename(file);
        if (!grid)
            w.SetChannel(channelKey);
        // Set-up comes before show, so its broadcast time box takes the first scripted key.
        // inspect runs after hide, so it sees the state the modal run left.
        w.SetupControls();
        w.show();
        w.exec();
        w.hide();
        if (inspect)
            inspect(w);
    });
}

int FillOnly(ScriptedRun& run, long channelKey, bool grid, long moment,
             const std::function<void(eChannelListDetail&)>& inspect)
{
    // -999 is returned unchanged if the body never runs.
    int count = -999;
    run.run([&] {
        eChannelListDetail w;
        char file[] = "/hdd/epg.dat";
        w.SetFilename(file);
        w.SetChannel(channelKey);
        // Grid mode is set before the fill; moment is used only by FillGridEPG.
        w.SetGridMode(grid);
        count = grid ? w.FillGridEPG(moment) : w.FillChannelEPG();
        if (inspect)
            inspect(w);
    });
    return count;
}

int DetailWindow(const ScriptedRun& run)
{
    return run.window("Dedicated to Wembrilla");
}

std::vector<std::string> Rows(const ScriptedRun& run)
{
    std::vector<std::string> rows;
    // Collects the "entry" events of every window in the run, so a News row reads "20:00 | News
    // \t| 30'|0".
    for (const boxtk::Event& e : run.of("entry"))
        rows.push_back(e.text + "|" + std::to_string(e.entryKey));
    return rows;
}

long LastCurrentKey(const ScriptedRun& run)
{
    const int win = DetailWindow(run);
    long key = -999;
    // Each match overwrites key, so the last current event of the listing window wins.
    for (const boxtk::Event& e : run.of("current"))
        if (e.win == win)
            key = e.entryKey;
    return key;
}

std::vector<BoxSeen> DetailBoxes(const ScriptedRun& run)
{
    std::vector<BoxSeen> boxes;
    for (const BoxSeen& b : run.boxes())
        if (b.text.rfind("Cannot open DEMUX DEVICE", 0) != 0)
            boxes.push_back(b);
    return boxes;
}

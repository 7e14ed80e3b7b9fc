// The channel list window: its entries from the EPG data file, its layout,
// its buttons and its raw keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/product.h"
#include "common/settings.h"
#include "common/textsize.h"
#include "tests/support/boxroot.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/guidetext.h"
#include "viewer/channellist.h"

namespace {

// "text|key" of every entry a fill appends, and the fill's result.
struct Filled {
    // Starts at -1 so that a fill that never ran is told apart from the 0 and 1 a fill returns.
    int result = -1;
    std::vector<std::string> entries;
};

// A null content writes nothing, which is how a missing file is tested; otherwise the file is
// written under the box root before the dialog is built, filled from name inside a scripted run,
// and every "entry" event the run recorded is collected.
Filled Fill(const TempBoxRoot& box, const std::string* content, const char* name = "/hdd/epg.dat")
{
    if (content)
        box.write(name, *content);
    Filled out;
    ScriptedRun run;
    run.run([&] {
        eChannelListDialog list;
        list.SetFilename(name);
        // 1 when the file was read, 0 when it could not be opened, as the tests below expect.
        out.result = list.FillChannelList();
    });
    // Each entry is flattened to "text|key" so that a whole list compares as one vector and prints
    // readably on failure.
    for (const auto& e : run.of("entry"))
        out.entries.push_back(e.text + "|" + std::to_string(e.entryKey));
    return out;
}

struct FillCase {
    const char* name;
    std::string content;
    std::vector<std::string> entries;
};

class FillChannelListTest : public testing::TestWithParam<FillCase> {};

// The key of an entry is the 1-based number of its channel line among all lines of the file, and
// its text is the running channel count, a dot, a blank and the name.
TEST_P(FillChannelListTest, ListsEveryChannelLineWithItsLineNumber)
{
    TempBoxRoot box;
    const FillCase& c = GetParam();
    const Filled f = Fill(box, &c.content);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.entries, c.entries);
}

// The header's lines come before any channel line, so they shift every key; in the first case
// below the first channel line has key 4, so the header takes three lines.
const std::string kHeader = GuideText().Header(3600, 7200, 1700000000).str();
// Six lines, so each event adds six to the keys of the channel lines that follow it.
const std::string kEvent = EpgLine(kEpgTagEvent, "1 2 3") + EpgLine(kEpgTagTitle, "t") + EpgLine(kEpgTagStart, 5) +
                           EpgLine(kEpgTagTheme, "s") + EpgLine(kEpgTagLength, 1) +
                           EpgEnd(kEpgTagEventEnd);  // six lines

// A C line with the rest as it stands.
std::string Channel(const std::string& rest)
{
    return EpgLine(kEpgTagChannel, rest);
}
// One line of its own, counted like any other.
const std::string kChannelEnd = EpgEnd(kEpgTagChannelEnd);

// Worked keys of ThreeChannelsInFileOrder: the header's three lines put Uno at 4; Uno's event (6)
// and its end (1) put Due at 12; Due's two events (12) and its end (1) put Tre at 26. The other
// cases show that only lines starting with the channel tag become entries, that CR before LF is
// dropped, that a name keeps its inner and trailing blanks, and that a line with no blank after
// the identifier gives an empty name.
const FillCase kFillCases[] = {
    {"ThreeChannelsInFileOrder",
     kHeader + Channel("1 Uno") + kEvent + kChannelEnd + Channel("2 Due") + kEvent + kEvent + kChannelEnd +
         Channel("3 Tre") + kChannelEnd,
     {"1. Uno|4", "2. Due|12", "3. Tre|26"}},
    {"NameWithBlanks", Channel("10 Rai  Uno HD "), {"1. Rai  Uno HD |1"}},
    {"CrLfLineEnds",
     std::string(kEpgCurrentOffset) + "1\r\n" + kEpgTagChannel + " 7 Canale\r\n" + kEpgTagChannelEnd + "\r\n" +
         kEpgTagChannel + " 8 Altro\r\n",
     {"1. Canale|2", "2. Altro|4"}},
    {"OtherLinesOnlyCount",
     EpgLine(kEpgTagChannelEnd, "1 not") + EpgLine(kEpgTagStart, "2 no") + "\n" +
         EpgLine(kEpgTagSummary, std::string(1, kEpgTagChannel) + " 3 no") + Channel("4 Yes"),
     {"1. Yes|5"}},
    {"LastLineWithoutLineFeed", Channel("1 A") + kEpgTagChannel + " 2 B", {"1. A|1", "2. B|2"}},
    {"HeaderOnly", kHeader, {}},
    {"EmptyFile", "", {}},
    {"NoBlankAfterIdentifier", Channel("123") + EpgEnd(kEpgTagChannel) + Channel("5 Five"),
     {"1. |1", "2. |2", "3. Five|3"}},
    {"FormatCharactersShownAsTheyStand", Channel("1 %s%n%d"), {"1. %s%n%d|1"}},
    {"BinaryBytesInName", Channel("1 Caf\xe8\x01"), {"1. Caf\xe8\x01|1"}},
    // Two reads, counted as two lines.
    {"LongLineCountsTwice", EpgLine(kEpgTagSummary, std::string(kEpgLongLine, 'x')) + Channel("1 After"),
     {"1. After|3"}},
    // The second read of a long line is a line of its own, by its first byte.
    {"SecondReadOfLongLineIsDispatched",
     std::string(1, kEpgTagSummary) + ' ' + std::string(kEpgReadValue, 'x') + EpgLine(kEpgTagChannel, "9 Piece") +
         EpgLine(kEpgTagChannel, "1 Next"),
     {"1. Piece|2", "2. Next|3"}},
    // A read that ends exactly at the line feed: no empty extra line.
    {"LineOfAWholeRead", EpgLine(kEpgTagSummary, std::string(kEpgReadValue - 1, 'y')) + EpgLine(kEpgTagChannel, "1 Z"),
     {"1. Z|2"}},
};

// Each instance is named after its case, so a failure reports e.g. CrLfLineEnds rather than an
// index.
INSTANTIATE_TEST_SUITE_P(ChannelList, FillChannelListTest, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

TEST(ChannelListTest, MissingFileGivesOneEntry)
{
    TempBoxRoot box;
    // The blank and %s in the path show that the name is printed as it stands; the single entry
    // has key -1 and the fill returns 0.
    const Filled f = Fill(box, nullptr, "/hdd/none %s.dat");
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.entries, std::vector<std::string>({"Cannot open: /hdd/none %s.dat|-1"}));
}

TEST(ChannelListTest, LongNamesAreCut)
{
    TempBoxRoot box;
    const std::string content = Channel("1 " + std::string(995, 'n'));
    const Filled f = Fill(box, &content);
    ASSERT_EQ(f.entries.size(), 1u);
    // "1. " and the name's 995 bytes fit one read; the text is cut to 999.
    EXPECT_EQ(f.entries[0], "1. " + std::string(995, 'n') + "|1");

    // Both formatters keep at most 999 bytes of text: "12. " (4) plus 995, and "Cannot open: "
    // (13) plus 986.
    char out[kTextSize];
    const std::string huge(2000, 'h');
    FormatChannelEntry(12, huge.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), "12. " + std::string(995, 'h'));
    FormatCannotOpen(huge.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), "Cannot open: " + std::string(986, 'h'));
    // The name ends at its first CR or LF, so the rest of the text is dropped.
    FormatChannelEntry(3, "Name\r\nrest", out, sizeof out);
    EXPECT_STREQ(out, "3. Name");
}

// A widget as the run recorded it; operator== and operator<< let EXPECT_EQ compare whole vectors
// of them and print the difference.
struct Placed {
    std::string type, text, colour;
    int x, y, w, h;
    bool operator==(const Placed& o) const
    {
        return type == o.type && text == o.text && colour == o.colour && x == o.x && y == o.y && w == o.w &&
               h == o.h;
    }
};

std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << p.type << " \"" << p.text << "\" " << p.colour << " (" << p.x << "," << p.y << " " << p.w << "x"
              << p.h << ")";
}

// Widgets in the order the dialog created them, which the expected vector below follows.
std::vector<Placed> Widgets(const ScriptedRun& run)
{
    std::vector<Placed> out;
    for (const auto& e : run.of("widget"))
        out.push_back({e.type, e.text, e.colour, e.x, e.y, e.w, e.h});
    return out;
}

// Empty settings give the default geometry 75,100 530x376 and the default captions; the second
// case overrides all four values and three labels, Grid EPG keeps its default, and "%s" is shown
// as text.
TEST(ChannelListTest, LayoutFromTheSettingsAndLabels)
{
    struct {
        const char* settings;
        const char* labels;
        int x, y, W, H;
        const char* captions[4];  // Utils, Grid EPG, Search, Exit
    } cases[] = {
        {"", nullptr, 75, 100, 530, 376, {"Utils", "Grid EPG", "Search", "Exit"}},
        {"channelListPosX=1\nchannelListPosY=2\nchannelListSizeX=600\nchannelListSizeY=400\n",
         "lbUtils=Strumenti\nlbExit=Esci\nlbSearch=%s\n", 1, 2, 600, 400, {"Strumenti", "Grid EPG", "%s", "Esci"}},
    };
    for (const auto& c : cases) {
        TempBoxRoot box;
        box.write(kSettingsFile, c.settings);
        if (c.labels)
            box.write(kLabelFile, c.labels);
        ScriptedRun run;
        run.run([] {
            eChannelListDialog list;
            // The state right after construction, before any fill or show.
            EXPECT_EQ(list.getFlag(), 1);
            EXPECT_EQ(list.GetProgRecord(), 0);
            list.show();
            list.hide();
        });
        const auto shows = run.of("show");
        ASSERT_EQ(shows.size(), 1u);
        // The title stays kProductTitle whatever the label file holds.
        EXPECT_EQ(shows[0].title, kProductTitle);
        EXPECT_EQ(std::vector<int>({shows[0].x, shows[0].y, shows[0].w, shows[0].h}),
                  std::vector<int>({c.x, c.y, c.W, c.H}));
        const int W = c.W, H = c.H;
        // Every placement is relative to the window size: the list is inset 10 on each side and
        // leaves 60 at the bottom for the button row 40 above the bottom; with W = 530 the buttons
        // sit at x 380 (Utils), 120 (Grid EPG), 250 (Search) and 5 (Exit).
        const std::vector<Placed> expected = {
            {"list", "", "", 10, 10, W - 20, H - 60},
            {"button", c.captions[0], "blue", W - 150, H - 40, 130, 30},
            {"button", c.captions[1], "green", W - 410, H - 40, 130, 30},
            {"button", c.captions[2], "yellow", W - 280, H - 40, 130, 30},
            {"button", c.captions[3], "red", 5, H - 40, 120, 30},
        };
        EXPECT_EQ(Widgets(run), expected);
    }
}

// Runs a filled channel list with the keys; the events of the run.
ScriptedRun& RunList(ScriptedRun& run, const TempBoxRoot& box, const std::string& epg, int* result = nullptr)
{
    // The same path SetFilename uses below, so the fill reads exactly this text.
    box.write("/hdd/epg.dat", epg);
    run.run([&] {
        eChannelListDialog list;
        list.SetFilename("/hdd/epg.dat");
        list.FillChannelList();
        list.show();
        // exec returns only when a key closes the list; its result is stored only when the caller
        // passed a pointer.
        const int r = list.exec();
        if (result)
            *result = r;
        list.hide();
    });
    return run;
}

TEST(ChannelListTest, RawKeysShowTheirCodeAndAreNotPassedOn)
{
    struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"code:65", "tasto: 65 (A)"},
        {"7", "tasto: 55 (7)"},
        {"code:37", "tasto: 37 (%)"},
    };
    // "code:N" sends the raw code N and "7" sends that character, whose code is 55; the box shows
    // the code and the character, "ok" closes the box and "exit" then closes the list.
    for (const auto& c : cases) {
        TempBoxRoot box;
        ScriptedRun run(std::string(c.key) + " ok exit");
        int result = 0;
        RunList(run, box, Channel("1 Uno"), &result);
        const auto boxes = run.boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.key;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "quindomar");
        EXPECT_EQ(boxes[0].flags, 33);
        // The list stayed open until its Exit.
        EXPECT_NE(result, 0);
        EXPECT_EQ(run.automaticExits(), 0);
    }
    char out[kTextSize];
    // -1 is shown as a number and, as its character, the byte 0xFF.
    FormatKeyMessage(-1, out, sizeof out);
    EXPECT_STREQ(out, "tasto: -1 (\xff)");
}

TEST(ChannelListTest, ButtonsOpenTheirWindows)
{
    TempBoxRoot box;
    struct {
        const char* keys;
        // An empty string means neither a box nor a second window was shown.
        const char* expected;  // title of the second window shown, or the box text
    } cases[] = {
        {"yellow ok exit", "box:Not yet supported!"},
        {"blue exit exit", "window:Utils"},
        {"red", ""},
    };
    // The box root is shared by the cases, since RunList rewrites the guide file each time.
    for (const auto& c : cases) {
        ScriptedRun run(c.keys);
        int result = 0;
        RunList(run, box, Channel("1 Uno"), &result);
        EXPECT_NE(result, 0) << c.keys;
        EXPECT_EQ(run.automaticExits(), 0) << c.keys;
        std::string seen;
        const auto boxes = run.boxes();
        const auto windows = run.windowsShown();
        // "yellow" opens a box, "blue" opens a second window closed by the first exit, and "red"
        // closes the list at once.
        if (!boxes.empty())
            seen = "box:" + boxes[0].text;
        else if (windows.size() > 1)
            seen = "window:" + run.lastTitle(windows[1]);
        EXPECT_EQ(seen, c.expected) << c.keys;
    }
}

TEST(ChannelListTest, OkOnEmptyListDoesNothing)
{
    TempBoxRoot box;
    ScriptedRun run("ok exit");
    // A header-only guide gives an empty list, so OK has no entry to open.
    RunList(run, box, kHeader);
    EXPECT_EQ(run.windowsShown().size(), 1u);
    EXPECT_TRUE(run.boxes().empty());
}

// OK opens the listing of the entry's channel (its key is the C line's
// number), with the entry's text as channel title.
TEST(ChannelListTest, OkOpensTheListingOfTheChannel)
{
    TempBoxRoot box;
    EpgEventOut first;
    first.sequence = 1;
    first.start = 1;
    first.duration = 60;
    first.localStart = 1709582400;
    first.title = "Primo";
    first.theme = "s";
    // The two events differ only in sequence and title, so finding one title and not the other
    // shows which channel's listing was opened.
    EpgEventOut second = first;
    second.sequence = 2;
    second.title = "Secondo";
    GuideText guide;
    guide.Header(3600, 7200, 1700000000);
    guide.Channel("1", "Uno").Event(first);
    // A % in the channel name checks that the title taken from the entry is shown as text.
    guide.Channel("2", "Due %s").Event(second);
    const std::string epg = guide.str();
    // "down" moves to the second entry, the first "ok" opens its listing, and the remaining keys
    // close the windows in turn.
    ScriptedRun run("down ok ok exit exit");
    RunList(run, box, epg);
    const auto windows = run.windowsShown();
    ASSERT_GE(windows.size(), 3u);  // list, please-wait, listing
    // The listing is the last window shown, after the list and the please-wait window.
    const int listing = windows.back();
    std::string rows;
    for (const std::string& t : run.entries(listing))
        rows += t + "\n";
    EXPECT_NE(rows.find("Secondo"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("Primo"), std::string::npos) << rows;
}

}  // namespace

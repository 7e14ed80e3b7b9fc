// The file's writer read back by both readers: the strict one of the tools
// and the box's line reader with its 999-byte reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "epgfile/epgdata.h"
#include "epgfile/epgfile.h"
#include "epgfile/eventwriter.h"

namespace {

// Closes the tmpfile when the File goes out of scope, so each test's temporary file goes away with
// it.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// What the writer put into a memory file, as a text.
std::string Bytes(FILE* f)
{
    // Flushes the writer's buffered output first; otherwise the read would miss the unwritten
    // tail. The file is then left positioned at its end.
    fflush(f);
    rewind(f);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

epgfile::EpgData ReadStrict(const std::string& bytes)
{
    std::istringstream in(bytes);
    epgfile::EpgData data;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function. Whatever was read
    // is returned even on failure.
    EXPECT_TRUE(epgfile::ReadEpgData(in, &data, &error)) << error;
    return data;
}

class WriterTest : public ::testing::Test {
protected:
    // -1 switches off the injected write failure, so a test that sets it cannot affect the next
    // test.
    void TearDown() override { SetEpgWriteFailureForTests(-1); }
    File file{tmpfile()};
};

TEST_F(WriterTest, EventsComeBackWholeThroughTheStrictReader)
{
    EpgReplayOut replays[3];
    replays[0].channel = "Due";
    replays[0].day = 5, replays[0].month = 3, replays[0].year = 2024, replays[0].hour = 9, replays[0].minute = 7;
    replays[0].vm = replays[0].lastReplay = true;
    replays[1].channel = "Tre, con virgola";
    replays[1].day = 31, replays[1].month = 12, replays[1].year = 2037, replays[1].hour = 23, replays[1].minute = 59;
    replays[1].vo = replays[1].subtitles = true;
    // A year outside the usual four digits takes the padded layout.
    replays[2].channel = "";
    // The remaining fields keep their defaults, and the loop below checks that those defaults come
    // back too.
    replays[2].day = 1, replays[2].month = 1, replays[2].year = 999;

    EpgFileWriter w(file.get());
    w.Header(3600, 7200, 1700000000);
    w.OpenChannel("101", "Canale Uno");
    EpgEventOut a;
    // 1830 seconds is read back as 30 whole minutes; the half minute is dropped.
    a.sequence = 4, a.start = 1709578800, a.duration = 1830, a.localStart = 1709582400;
    a.title = "News\r\nof the day";  // a line end in a text becomes a blank
    a.theme = "Informazione";
    a.summary = "Summary";
    a.replays = replays;
    a.replayCount = 3;
    w.Event(a);
    EpgEventOut b;
    // 65535 reads back as kEpgMaxDuration.
    b.sequence = -1, b.start = -5, b.duration = 65535;
    b.title = "No summary";
    b.replays = replays;  // no D line: no R lines either
    b.replayCount = 1;
    w.Event(b);
    w.CloseChannel();
    w.OpenChannel("202", "");
    EpgEventOut c;
    c.title = "Empty summary";
    // An empty summary still counts as present, unlike b, whose summary was never set.
    c.summary = "";
    w.Event(c);
    w.CloseChannel();
    // Finish returns 0 or an error number, as the last test shows with ENOSPC.
    ASSERT_EQ(w.Finish(), 0);

    epgfile::EpgData d = ReadStrict(Bytes(file.get()));
    EXPECT_EQ(d.offsets.current, 3600);
    EXPECT_EQ(d.offsets.next, 7200);
    EXPECT_EQ(d.offsets.change, 1700000000);
    ASSERT_EQ(d.channels.size(), 2u);
    EXPECT_EQ(d.channels[0].id, "101");
    EXPECT_EQ(d.channels[0].name, "Canale Uno");
    EXPECT_EQ(d.channels[1].id, "202");
    EXPECT_EQ(d.channels[1].name, "");
    ASSERT_EQ(d.events.size(), 3u);

    const epgfile::Event& x = d.events[0];
    // The channel is the index of the OpenChannel call, counting from 0.
    EXPECT_EQ(x.channel, 0);
    EXPECT_EQ(x.sequence, 4);
    EXPECT_EQ(x.start, 1709578800);
    EXPECT_EQ(x.duration, 1830);
    EXPECT_EQ(x.localStart, 1709582400);
    EXPECT_EQ(x.minutes, 30);
    // "\r" and "\n" each became a blank, hence two spaces.
    EXPECT_EQ(x.title, "News  of the day");
    EXPECT_EQ(x.theme, "Informazione");
    EXPECT_TRUE(x.hasSummary);
    EXPECT_EQ(x.summary, "Summary");
    ASSERT_EQ(x.replays.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const epgfile::Replay& r = x.replays[static_cast<size_t>(i)];
        EXPECT_EQ(r.channelName, replays[i].channel) << i;
        EXPECT_EQ(r.day, replays[i].day) << i;
        EXPECT_EQ(r.month, replays[i].month) << i;
        EXPECT_EQ(r.year, replays[i].year) << i;
        EXPECT_EQ(r.hour, replays[i].hour) << i;
        EXPECT_EQ(r.minute, replays[i].minute) << i;
        EXPECT_EQ(r.vm, replays[i].vm) << i;
        EXPECT_EQ(r.vo, replays[i].vo) << i;
        EXPECT_EQ(r.subtitles, replays[i].subtitles) << i;
        EXPECT_EQ(r.lastChance, replays[i].lastReplay) << i;
    }

    EXPECT_EQ(d.events[1].sequence, -1);
    EXPECT_EQ(d.events[1].start, -5);
    EXPECT_EQ(d.events[1].duration, kEpgMaxDuration);
    EXPECT_FALSE(d.events[1].hasSummary);
    EXPECT_TRUE(d.events[1].replays.empty());

    EXPECT_EQ(d.events[2].channel, 1);
    EXPECT_TRUE(d.events[2].hasSummary);
    EXPECT_EQ(d.events[2].summary, "");
}

TEST_F(WriterTest, TheBoxReaderTakesTheSameEvents)
{
    EpgFileWriter w(file.get());
    w.Header(0, 0, 0);
    for (int ch = 0; ch < 2; ++ch) {
        const std::string id = std::to_string(100 + ch);
        w.OpenChannel(id.c_str(), "Canale");
        for (int k = 0; k < 3; ++k) {
            const std::string title = "T" + std::to_string(ch) + std::to_string(k);
            EpgEventOut e;
            e.sequence = k;
            e.start = 1000 * k;
            e.duration = 60 * (k + 1);
            e.localStart = 1000 * k + 3600;
            e.title = title.c_str();
            e.theme = "Tema";
            e.summary = k == 1 ? "Riassunto" : nullptr;
            w.Event(e);
        }
        w.CloseChannel();
    }
    ASSERT_EQ(w.Finish(), 0);
    // Finish leaves the position at the end; the box reader must start from the beginning.
    rewind(file.get());

    EpgLineReader reader(file.get());
    for (int ch = 0; ch < 2; ++ch) {
        ASSERT_TRUE(NextChannel(reader)) << ch;
        char name[kEpgLineSize];
        ASSERT_TRUE(EpgChannelName(reader.line(), name, sizeof name));
        EXPECT_STREQ(name, "Canale");
        for (int k = 0; k < 3; ++k) {
            EpgEvent e;
            ClearEpgEvent(&e);
            ASSERT_TRUE(NextEvent(reader, &e)) << ch << k;
            EXPECT_EQ(std::string(e.title), "T" + std::to_string(ch) + std::to_string(k));
            EXPECT_STREQ(e.theme, "Tema");
            // A null summary reads back as an empty string.
            EXPECT_STREQ(e.summary, k == 1 ? "Riassunto" : "");
            // The box reader gives duration in minutes: 60*(k+1) seconds becomes k+1.
            EXPECT_EQ(e.duration, k + 1);
            // The box reader's start is the local start, not start.
            EXPECT_EQ(e.start, 1000 * k + 3600);
        }
    }
    // Only two channels were written, so a third must not be found.
    EXPECT_FALSE(NextChannel(reader));
}

// kEpgMaxText is the longest text a box reader takes in one read.
TEST_F(WriterTest, TheLongestTextFitsOneReadAndOneMoreDoesNot)
{
    for (size_t extra : {0, 1}) {
        File f(tmpfile());
        const std::string text(kEpgMaxText + extra, 's');
        EpgFileWriter w(f.get());
        EpgEventOut e;
        e.title = text.c_str();
        w.Event(e);
        ASSERT_EQ(w.Finish(), 0);
        rewind(f.get());
        EpgLineReader reader(f.get());
        // The first read takes the E line; the second is the title line.
        ASSERT_TRUE(reader.next());  // the E line
        ASSERT_TRUE(reader.next());
        const std::string line = reader.line();
        // With kEpgMaxText characters, the line and its newline fit in one read. One character
        // more, and the read stops before the newline.
        EXPECT_EQ(line.back() == '\n', extra == 0) << extra;
        EXPECT_EQ(reader.tag(), kEpgTagTitle);
    }
}

TEST_F(WriterTest, AFailedWriteFailsTheRestWithItsError)
{
    // Injects a failed write; the writer reports ENOSPC from Finish, and nothing written reaches
    // the file.
    SetEpgWriteFailureForTests(10);
    EpgFileWriter w(file.get());
    w.Header(1, 2, 3);
    w.OpenChannel("1", "A");
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.Finish(), ENOSPC);
    EXPECT_EQ(Bytes(file.get()), "");
}

}  // namespace

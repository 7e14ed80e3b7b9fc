// The line reader of the EPG data file takes the same pieces as fgets into
// a 1000-byte buffer, whatever the line lengths, zero bytes and line ends.
#include "epgfile/epgfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/boxroot.h"
#include "tests/support/guidetext.h"

namespace {

std::vector<std::string> Pieces(const std::string& path, bool withReader)
{
    std::vector<std::string> out;
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return out;
    if (withReader) {
        EpgLineReader reader(f);
        std::string bytes;
        while (reader.next()) {
            const std::string piece(reader.data(), reader.length());
            bytes += piece;
            EXPECT_EQ(piece[0], reader.tag());
            out.push_back(reader.line());
            EXPECT_EQ(out.back(), piece.c_str());
            EXPECT_EQ(reader.count(), static_cast<long>(out.size()));
        }
        EXPECT_STREQ(reader.line(), "");
        EXPECT_EQ(reader.tag(), '\0');
        // The pieces, zero bytes and all, are the file.
        FILE* again = fopen(path.c_str(), "rb");
        std::string file;
        for (int c; again && (c = getc(again)) != EOF;)
            file += static_cast<char>(c);
        if (again)
            fclose(again);
        EXPECT_EQ(file, bytes);
    } else {
        char line[kEpgLineSize];
        while (fgets(line, sizeof line, f))
            out.push_back(line);
    }
    fclose(f);
    return out;
}

// Many lines of lengths 0 to 2499 in turn, so that pieces of every kind
// meet the reader's block boundaries.
std::string ManyLines()
{
    std::string s;
    for (int i = 0; i < 200; ++i) {
        s += std::string(static_cast<size_t>(i * 397 % 2500), static_cast<char>('a' + i % 26));
        s += i % 3 ? "\n" : "\r\n";
    }
    return s;
}

}  // namespace

TEST(EpgLineReader, TakesThePiecesFgetsTakes)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no final line feed", std::string(kEpgCurrentOffset) + "1\n" + kEpgTagChannel + " 1 Uno"},
        {"only line feeds", "\n\n\n"},
        {"a read less one byte and a line feed", std::string(kEpgLineSize - 2, 'd') + "\n" + EpgLine(kEpgTagStart, 5)},
        {"a whole read and a line feed", std::string(kEpgLineSize - 1, 'd') + "\n" + EpgLine(kEpgTagStart, 5)},
        {"a read and one byte and a line feed", std::string(kEpgLineSize, 'd') + "\n" + EpgLine(kEpgTagStart, 5)},
        {"a 2500-byte line without an end", std::string(2500, 'z')},
        {"zero bytes",
         EpgLine(kEpgTagTitle, std::string("ab\0cd", 5)) + EpgLine(kEpgTagTheme, "x") + std::string("\0\n", 2)},
        {"carriage returns", WithCrLf(EpgLine(kEpgTagTitle, "a") + EpgLine(kEpgTagTheme, "b") + "\n")},
        {"many lines", ManyLines()},
    };
    TempBoxRoot root;
    for (const Case& c : cases) {
        root.write("/epg.dat", c.bytes);
        const std::string path = root.path("/epg.dat");
        EXPECT_EQ(Pieces(path, true), Pieces(path, false)) << c.name;
    }
}

TEST(EpgLineReader, WithoutAFileThereIsNothingToRead)
{
    EpgLineReader reader(nullptr);
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.count(), 0);
    EXPECT_STREQ(reader.line(), "");
}

namespace {

// NextEvent as the box's readers did it: fgets pieces, each text field from
// EpgTextValue, each number from EpgNumberValue.
std::vector<std::string> EventsByFgets(const std::string& path)
{
    std::vector<std::string> out;
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return out;
    EpgEvent e;
    ClearEpgEvent(&e);
    char line[kEpgLineSize];
    const auto record = [&](const char* how) {
        out.push_back(std::string(how) + "|" + e.title + "|" + e.theme + "|" + e.summary + "|" +
                      std::to_string(e.duration) + "|" + std::to_string(e.start));
    };
    while (fgets(line, sizeof line, f)) {
        switch (line[0]) {
        case 'T': EpgTextValue(line, e.title, sizeof e.title); break;
        case 'S': EpgTextValue(line, e.theme, sizeof e.theme); break;
        case 'D': EpgTextValue(line, e.summary, sizeof e.summary); break;
        case 'L': e.duration = EpgNumberValue(line); break;
        case 'X': e.start = EpgNumberValue(line); break;
        case 'e': record("event"); ClearEpgEvent(&e); break;
        case 'C': record("channel"); ClearEpgEvent(&e); break;
        default: break;
        }
    }
    record("end");
    fclose(f);
    return out;
}

std::vector<std::string> EventsByReader(const std::string& path)
{
    std::vector<std::string> out;
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return out;
    EpgLineReader reader(f);
    EpgEvent e;
    ClearEpgEvent(&e);
    for (;;) {
        const bool whole = NextEvent(reader, &e);
        const char* how = whole ? "event" : reader.tag() == 'C' ? "channel" : "end";
        out.push_back(std::string(how) + "|" + e.title + "|" + e.theme + "|" + e.summary + "|" +
                      std::to_string(e.duration) + "|" + std::to_string(e.start));
        ClearEpgEvent(&e);
        if (!whole && reader.tag() != 'C')
            break;
    }
    fclose(f);
    return out;
}

}  // namespace

// The event reader takes its texts and numbers from the pieces where they
// lie; what it gets must be what the pieces of fgets give.
TEST(EpgLineReader, EventFieldsAreThoseOfTheFgetsPieces)
{
    const std::string texts[] = {
        "",  "a", "ab\r", "ab\rcd", std::string("a\0b", 3), "\r", std::string(1, '\0'), " lead", "trail ",
        std::string(995, 'x'), std::string(996, 'y'), std::string(997, 'z'), std::string(998, 'w'),
        std::string(1500, 'v'), std::string(2400, 'T'), "x\ry\rz",
    };
    const std::string numbers[] = {"20", " 7", "-5", "", "x", "99999999999", "1715707200", "12\r", "\n"};
    std::string file = "GC 0\nC 1 Uno\n";
    int i = 0;
    for (const std::string& t : texts) {
        for (const char* tag : {"T ", "S ", "D "}) {
            file += "E 1\n";
            file += std::string(tag) + t + "\n";
            file += "L " + numbers[i % 9] + "\nX " + numbers[(i + 4) % 9] + "\n";
            file += "e\n";
            ++i;
        }
    }
    // Short and odd lines, a channel in between, and a last line without a
    // line feed.
    file += "E 2\nT\nS \nD\r\nL\nX \ne\nC 2 Due\nE 3\nT x\nX 5\nL 3\ne\nE 4\nT last";
    TempBoxRoot root;
    root.write("/epg.dat", file);
    const std::string path = root.path("/epg.dat");
    EXPECT_EQ(EventsByFgets(path), EventsByReader(path));

    // The same with the lines falling across every block boundary.
    for (size_t pad = 1; pad < 1100; pad += 97) {
        root.write("/epg.dat", std::string(pad, 'Q') + "\n" + file + "\n" + file);
        EXPECT_EQ(EventsByFgets(path), EventsByReader(path)) << pad;
    }
}

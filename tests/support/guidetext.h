// Guide texts for tests and fuzz seeds, made with the file's own module: a
// whole guide through its writer, and single lines (tag, blank, value) for
// the partial or broken texts a reader must also take.
#ifndef UDOVOR_TESTS_SUPPORT_GUIDETEXT_H
#define UDOVOR_TESTS_SUPPORT_GUIDETEXT_H

#include <cstdio>
#include <memory>
#include <string>

#include "epgfile/epgfile.h"
#include "epgfile/eventwriter.h"

// The longest value one read takes whole after its tag and blank, its line
// feed left to the next read; a longer value goes on in the next read.
const size_t kEpgReadValue = kEpgLineSize - 1 - 2;
// A line that takes two reads.
const size_t kEpgLongLine = kEpgLineSize + 200;

// One line: the tag, a blank, the value and a line feed.
inline std::string EpgLine(char tag, const std::string& value)
{
    return std::string(1, tag) + ' ' + value + '\n';
}
inline std::string EpgLine(char tag, long long value)
{
    return EpgLine(tag, std::to_string(value));
}
// A line of just its tag (the ends of an event and of a channel).
inline std::string EpgEnd(char tag)
{
    return std::string(1, tag) + '\n';
}

// The text with every line feed made CR LF.
inline std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// An event without replays (summary null: no D line).
inline EpgEventOut EventOut(int sequence, int start, int duration, int localStart, const char* title,
                            const char* theme, const char* summary = nullptr)
{
    EpgEventOut e;
    e.sequence = sequence;
    e.start = start;
    e.duration = duration;
    e.localStart = localStart;
    e.title = title;
    e.theme = theme;
    e.summary = summary;
    return e;
}

// A whole guide as the writer writes it, kept in memory.
class GuideText {
public:
    GuideText();
    ~GuideText();
    GuideText(const GuideText&) = delete;
    GuideText& operator=(const GuideText&) = delete;

    GuideText& Header(int currentOffset, int nextOffset, int timeOfChange);
    // Opens a channel block, closing the one before.
    GuideText& Channel(const std::string& id, const std::string& name);
    GuideText& Event(const EpgEventOut& e);
    // The bytes, the last channel block closed; nothing can be added after.
    std::string str();

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
    FILE* f_;
    std::unique_ptr<EpgFileWriter> writer_;
    bool open_ = false;
};

#endif

// Writes the lines of an EPG data file, a whole event at a time:
//
//   GC/GN/GT  header: offset before the change, offset from it on, the change
//   C id name ... c   one block per channel
//   E seq start duration / T title / X local start / S theme / L minutes /
//   [D summary / R showing...] / e
//
// Texts are written as given but for CR and LF, each of which becomes a
// blank so that the line structure holds; cutting them to kEpgMaxText is
// the caller's choice.
#ifndef UDOVOR_EPGFILE_EVENTWRITER_H
#define UDOVOR_EPGFILE_EVENTWRITER_H

#include <cstddef>
#include <cstdio>
#include <memory>

// A showing of an R line: the channel's name, the wall-clock date and time,
// the flags.
struct EpgReplayOut {
    const char* channel = "";
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    bool vm = false, vo = false, subtitles = false, lastReplay = false;
};

struct EpgEventOut {
    int sequence = 0;
    int start = 0;       // the E line's start
    int duration = 0;    // seconds; the L line gives it in whole minutes
    int localStart = 0;  // the X line
    const char* title = "";
    const char* theme = "";
    // Null: no D line, and then no R lines either (the readers take R lines
    // after a D line only).
    const char* summary = nullptr;
    const EpgReplayOut* replays = nullptr;
    int replayCount = 0;
};

// Bytes are gathered in a large buffer and handed to the file in few large
// writes: a guide is made of a few hundred thousand short pieces. The first
// failed write fails the whole file and nothing more is written.
class EpgFileWriter {
public:
    explicit EpgFileWriter(FILE* f);
    ~EpgFileWriter();
    EpgFileWriter(const EpgFileWriter&) = delete;
    EpgFileWriter& operator=(const EpgFileWriter&) = delete;

    void Header(int currentOffset, int nextOffset, int timeOfChange);
    void OpenChannel(const char* id, const char* name);
    void Event(const EpgEventOut& e);
    void CloseChannel();
    // Hands what is gathered to the file (not flushed or synced): 0, or the
    // error number of the first failed write.
    int Finish();
    bool ok() const { return ok_; }

private:
    void Put(const char* s, size_t n);
    template <size_t N>
    void Put(const char (&literal)[N])
    {
        Put(literal, N - 1);
    }
    void PutChar(char c) { Put(&c, 1); }
    void Text(const char* s);
    void TagLine(char tag, const char* text);
    void NumberLine(char tag, int v);
    void Replay(const EpgReplayOut& r);
    void Flush();
    void Write(const char* s, size_t n);
    void Fail(int e);

    FILE* f_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    bool ok_ = true;
    int errno_ = 0;
    long written_ = 0;
};

// Tests: writes fail as on a full disk once this many bytes were written
// (negative: never).
void SetEpgWriteFailureForTests(long afterBytes);

#endif

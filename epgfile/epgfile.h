// The EPG data file: its tags and replay flag texts, its limits, and the
// reading rules shared by every reader of the box: reads of at most 999
// bytes (a longer line is taken in several reads, each handled as a line of
// its own and each counted for the channel key), dispatch on the first byte,
// values from the third byte on. The strict reader of the tools is
// epgfile/epgdata.h, the writer epgfile/eventwriter.h, the save
// epgfile/safesave.h.
#ifndef UDOVOR_EPGFILE_EPGFILE_H
#define UDOVOR_EPGFILE_EPGFILE_H

#include <cstddef>
#include <cstdio>
#include <memory>

#include "common/textsize.h"

// One read of a reader: at most 999 bytes and the terminator. Every other
// limit of the file follows from it.
const size_t kEpgLineSize = kTextSize;
// The longest text a line can carry and still be read in one piece: the
// tag, its blank and the line feed take the rest of a read.
const size_t kEpgMaxText = kEpgLineSize - 1 - 3;
// The E line's duration: a 16-bit unsigned number of seconds.
const long kEpgMaxDuration = 65535;

// The first byte of each kind of line. The header's tags are two letters.
const char kEpgTagHeader = 'G';
const char kEpgTagChannel = 'C';
const char kEpgTagChannelEnd = 'c';
const char kEpgTagEvent = 'E';
const char kEpgTagTitle = 'T';
const char kEpgTagStart = 'X';
const char kEpgTagTheme = 'S';
const char kEpgTagLength = 'L';
const char kEpgTagSummary = 'D';
const char kEpgTagReplay = 'R';
const char kEpgTagEventEnd = 'e';
// The header lines' tags with their blank, in the order they stand.
const char kEpgCurrentOffset[] = "GC ";
const char kEpgNextOffset[] = "GN ";
const char kEpgTimeOfChange[] = "GT ";

// The flags at the end of an R line, in the order they are written.
const char kEpgFlagVm[] = " - VM";                // not for minors
const char kEpgFlagVo[] = " - VO";                // original version
const char kEpgFlagSt[] = " - ST";                // subtitles
const char kEpgFlagLast[] = " - Ultima replica";  // last showing

// Takes the pieces exactly as fgets into a 1000-byte buffer would, but
// fetches the file in large blocks of its own: the readers go through
// megabytes a line at a time. A piece that lies whole in the block is read
// where it lies (data(), length()); line() copies it out only when asked.
class EpgLineReader {
public:
    explicit EpgLineReader(FILE* f) : f_(f), block_(new char[kBlockSize]), cur_(line_) { line_[0] = '\0'; }
    EpgLineReader(const EpgLineReader&) = delete;
    EpgLineReader& operator=(const EpgLineReader&) = delete;
    // Reads the next piece; false at the end of the file.
    bool next();
    // The piece, terminated (the empty text at the end of the file).
    const char* line() const;
    // The piece's bytes, zero bytes included, unterminated; valid until
    // the next read.
    const char* data() const { return cur_; }
    size_t length() const { return len_; }
    char tag() const { return len_ ? cur_[0] : '\0'; }
    // Reads taken so far: the number of the current line for the channel key.
    long count() const { return count_; }

private:
    static const size_t kBlockSize = 16 * 1024;
    bool Fill();
    bool Gather();

    FILE* f_;
    std::unique_ptr<char[]> block_;
    size_t pos_ = 0;  // next byte of the block to hand out
    size_t end_ = 0;  // bytes in the block
    const char* cur_;  // the piece: in the block, or in line_
    size_t len_ = 0;
    mutable bool copied_ = true;  // cur_ is line_, terminated
    mutable char line_[kEpgLineSize];
    long count_ = 0;
};

// The text from the third byte up to the first CR or LF, cut to fit out.
void EpgTextValue(const char* line, char* out, size_t size);
// The decimal number from the third byte (blanks skipped, stops at the first
// non-digit, no digits give 0).
int EpgNumberValue(const char* line);
// The channel name of a C line: everything after the first blank found from
// the third byte on, up to the first CR or LF. False when there is no blank.
bool EpgChannelName(const char* line, char* out, size_t size);

// Reads on to the next C line: false at the end of the file.
bool NextChannel(EpgLineReader& reader);

// One event as the box's readers assemble it from its T, S, D, L and X
// lines.
struct EpgEvent {
    char title[kTextSize];
    char theme[kTextSize];
    int duration;  // minutes
    char summary[kTextSize];
    int start;     // provider-local time value
};

// Empty texts, zero numbers.
void ClearEpgEvent(EpgEvent* e);

// Reads on to the end of the next event: each T, S, D, L and X line sets its
// field of *event, E and R lines and unknown ones are passed over; true at
// the e line. False at a C line (reader.tag() then says so and the line is
// the channel's) and at the end of the file; the fields read until then
// stay set. startsAfter, when given, is set when an X line of the event
// gives a start greater than moment.
bool NextEvent(EpgLineReader& reader, EpgEvent* event, long moment = 0, bool* startsAfter = nullptr);

#endif

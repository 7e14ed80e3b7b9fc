// How xmltv2epg writes the lines of the plug-in's EPG data file: their
// order and the limits the viewer reads them with; the tags and flag texts
// are the format's own (capture/epgfile.h).
//
//   GC/GN/GT  header: offset before the change, offset from it on, the change
//   C id name ... c   one block per channel, events in ascending start
//   E seq start duration / T title / X local start / S theme / L minutes /
//   [D summary / R showing...] / e
//
// The viewer reads a line in one read of at most 999 bytes; a longer line
// would be split and its pieces taken as lines of their own, so every text
// is cut to fit (see kMaxText).
#ifndef UDOVOR_XMLTV2EPG_EPGOUT_H
#define UDOVOR_XMLTV2EPG_EPGOUT_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace xmltv2epg {

// A one-letter tag, its blank, the text and the line feed in 999 bytes.
const size_t kMaxText = 996;
// The channel names the viewer shows: at most 15 bytes.
const size_t kMaxChannelName = 15;
// The E line's duration is a 16-bit unsigned number of seconds.
const int64_t kMaxDuration = 65535;
// The listing reads at most this many events of a block.
const size_t kMaxEventsPerChannel = 512;

struct EpgHeader {
    int32_t currentOffset = 0;  // GC
    int32_t nextOffset = 0;     // GN
    int32_t timeOfChange = 0;   // GT
};

// The flags of the event's own showing, written as an R line.
enum ShowingFlags : uint8_t {
    kFlagVm = 1,          // " - VM": not for minors
    kFlagVo = 2,          // " - VO": original version
    kFlagSubtitles = 4,   // " - ST"
    kFlagLastChance = 8,  // " - Ultima replica"
};

struct EpgEvent {
    int32_t sequence = 0;
    int32_t start = 0;     // UTC
    int32_t duration = 0;  // seconds, 0..kMaxDuration
    int32_t localStart = 0;
    std::string title, theme, summary;  // already line-safe and cut
    uint8_t flags = 0;
    // The showing's date and time for the R line (local time of the zone).
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

// Writes the file through a temporary file beside it ("NAME.tmp"), synced
// and renamed into place; on any failure the temporary file is removed and
// the earlier file stays as it was.
class EpgOut {
public:
    EpgOut() = default;
    ~EpgOut();
    EpgOut(const EpgOut&) = delete;
    EpgOut& operator=(const EpgOut&) = delete;

    // False (error set) when the temporary file cannot be made.
    bool Open(const std::string& path, std::string* error);
    void Header(const EpgHeader& h);
    void OpenChannel(const std::string& id, const std::string& name);
    void Event(const EpgEvent& e, const std::string& channelName);
    void CloseChannel();
    // Flush, sync, close and rename. False (error set) when anything failed.
    bool Commit(std::string* error);
    // Drops the temporary file (nothing was renamed).
    void Abandon();

private:
    void Put(const std::string& s) { buf_ += s; }
    void Number(const char* tag, int64_t v);  // a header line
    void Number(char tag, int64_t v);
    void Tag(char tag);                        // the tag and its blank
    void Drain(bool always);

    FILE* f_ = nullptr;
    std::string path_, temp_;
    std::string buf_;
    bool ok_ = true;
    int errno_ = 0;
};

}  // namespace xmltv2epg

#endif

// How xmltv2epg writes the plug-in's EPG data file: the channel blocks in
// order, events in ascending start, each through the file's own writer
// (epgfile/eventwriter.h) and saved by its safe save (epgfile/safesave.h).
// Texts come cut to what the viewer reads in one piece (kEpgMaxText).
#ifndef UDOVOR_XMLTV2EPG_EPGOUT_H
#define UDOVOR_XMLTV2EPG_EPGOUT_H

#include <cstdint>
#include <memory>
#include <string>

#include "epgfile/epgfile.h"
#include "epgfile/eventwriter.h"
#include "epgfile/safesave.h"

namespace xmltv2epg {

// The channel names the viewer shows: at most 15 bytes.
const size_t kMaxChannelName = 15;
// The listing reads at most this many events of a block.
const size_t kMaxEventsPerChannel = 512;

struct EpgHeader {
    int32_t currentOffset = 0;  // GC
    int32_t nextOffset = 0;     // GN
    int32_t timeOfChange = 0;   // GT
};

// The flags of the event's own showing, written as an R line.
enum ShowingFlags : uint8_t {
    kFlagVm = 1,          // not for minors
    kFlagVo = 2,          // original version
    kFlagSubtitles = 4,
    kFlagLastChance = 8,
};

struct EpgEvent {
    int32_t sequence = 0;
    int32_t start = 0;     // UTC
    int32_t duration = 0;  // seconds, 0..kEpgMaxDuration
    int32_t localStart = 0;
    std::string title, theme, summary;  // already line-safe and cut
    uint8_t flags = 0;
    // The showing's date and time for the R line (local time of the zone).
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

// On any failure the earlier file stays as it was.
class EpgOut {
public:
    // False (error set) when the output cannot be opened.
    bool Open(const std::string& path, std::string* error);
    void Header(const EpgHeader& h);
    void OpenChannel(const std::string& id, const std::string& name);
    void Event(const EpgEvent& e, const std::string& channelName);
    void CloseChannel();
    // Writes out, syncs and puts the file in place. False (error set) when
    // anything failed.
    bool Commit(std::string* error);

private:
    std::string path_;
    SafeSave save_;
    std::unique_ptr<EpgFileWriter> writer_;
};

}  // namespace xmltv2epg

#endif

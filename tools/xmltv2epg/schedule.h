// The events of one channel while the guide is read, and the rules that
// make them a block of the EPG data file:
//
//   - a programme that ended by the clock is left out;
//   - by start, ascending; of two with the same start the later in the
//     document wins (a guide that lists a slot twice corrects itself);
//   - no two overlap: where one runs into the next, it is cut at the next
//     one's start (the later one wins the time they share), and one without
//     a stop ends there; the channel's last without a stop is left out;
//   - at most 512, the first from the clock on (the listing reads no more).
//
// The texts wait in a spool file (TextSpool) and only the slots stay in
// memory; a channel that gathers many slots is settled on the way and kept
// to its first 512, so memory does not grow with the length of the guide.
#ifndef UDOVOR_XMLTV2EPG_SCHEDULE_H
#define UDOVOR_XMLTV2EPG_SCHEDULE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace xmltv2epg {

struct EventTexts {
    std::string title, theme, summary;
};

// Texts written to an unnamed temporary file and read back by position.
class TextSpool {
public:
    TextSpool();
    ~TextSpool();
    TextSpool(const TextSpool&) = delete;
    TextSpool& operator=(const TextSpool&) = delete;
    bool ok() const { return f_ != nullptr && ok_; }
    // Where the texts went.
    uint64_t Put(const EventTexts& t);
    bool Get(uint64_t at, EventTexts* t);

private:
    FILE* f_;
    uint64_t size_ = 0;
    bool flushed_ = true;
    bool ok_ = true;
};

struct Slot {
    int64_t start = 0;
    int64_t stop = -1;  // -1: none given
    uint32_t order = 0;  // place in the document
    uint8_t flags = 0;
    uint64_t texts = 0;  // TextSpool position
};

struct ScheduleCounts {
    long ended = 0;      // ended by the clock
    long replaced = 0;   // another programme with the same start came later
    long cut = 0;        // shortened to the next one's start
    long noStop = 0;     // the channel's last, without a stop
    long beyond = 0;     // past the 512 from the clock on
};

class ChannelSchedule {
public:
    // Takes the slot unless it ended by the clock.
    void Add(const Slot& s, int64_t clock, ScheduleCounts* counts);
    // Applies the rules; final: the document is read to its end.
    void Settle(int64_t clock, bool final, ScheduleCounts* counts);
    const std::vector<Slot>& slots() const { return slots_; }
    size_t size() const { return slots_.size(); }

private:
    std::vector<Slot> slots_;
};

}  // namespace xmltv2epg

#endif

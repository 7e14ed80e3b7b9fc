#include "tools/xmltv2epg/schedule.h"

#include <unistd.h>

#include <algorithm>

#include "tools/xmltv2epg/epgout.h"

namespace xmltv2epg {

namespace {

// Settled on the way once a channel holds this many slots.
const size_t kSettleAt = 4 * kMaxEventsPerChannel;

void PutLength(std::string* out, size_t n)
{
    const uint32_t v = static_cast<uint32_t>(n);
    out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

TextSpool::TextSpool() : f_(tmpfile()) {}

TextSpool::~TextSpool()
{
    if (f_)
        fclose(f_);
}

uint64_t TextSpool::Put(const EventTexts& t)
{
    std::string rec;
    PutLength(&rec, t.title.size());
    PutLength(&rec, t.theme.size());
    PutLength(&rec, t.summary.size());
    rec += t.title;
    rec += t.theme;
    rec += t.summary;
    const uint64_t at = size_;
    if (f_ && fwrite(rec.data(), 1, rec.size(), f_) != rec.size())
        ok_ = false;
    size_ += rec.size();
    flushed_ = false;
    return at;
}

bool TextSpool::Get(uint64_t at, EventTexts* t)
{
    if (!ok())
        return false;
    if (!flushed_) {
        if (fflush(f_) != 0)
            return ok_ = false;
        flushed_ = true;
    }
    uint32_t len[3];
    if (pread(fileno(f_), len, sizeof len, static_cast<off_t>(at)) != static_cast<ssize_t>(sizeof len))
        return ok_ = false;
    std::string bytes(static_cast<size_t>(len[0]) + len[1] + len[2], '\0');
    if (!bytes.empty() && pread(fileno(f_), &bytes[0], bytes.size(), static_cast<off_t>(at + sizeof len)) !=
                              static_cast<ssize_t>(bytes.size()))
        return ok_ = false;
    t->title.assign(bytes, 0, len[0]);
    t->theme.assign(bytes, len[0], len[1]);
    t->summary.assign(bytes, static_cast<size_t>(len[0]) + len[1], len[2]);
    return true;
}

void ChannelSchedule::Add(const Slot& s, int64_t clock, ScheduleCounts* counts)
{
    if (s.stop >= 0 && s.stop <= clock) {
        ++counts->ended;
        return;
    }
    slots_.push_back(s);
    if (slots_.size() >= kSettleAt)
        Settle(clock, false, counts);
}

// Settling on the way gives the same block as settling once at the end: a
// later programme can take a slot's place (same start) or cut the slot
// before it, but it never removes more slots than it adds, so the first
// 512 kept stay the first 512 of the whole guide; and cuts only shorten.
void ChannelSchedule::Settle(int64_t clock, bool final, ScheduleCounts* counts)
{
    std::stable_sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    std::vector<Slot> kept;
    kept.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (i + 1 < slots_.size() && slots_[i + 1].start == slots_[i].start) {
            ++counts->replaced;
            continue;
        }
        Slot s = slots_[i];
        if (i + 1 < slots_.size()) {
            const int64_t next = slots_[i + 1].start;
            if (s.stop > next)
                ++counts->cut;
            if (s.stop < 0 || s.stop > next)
                s.stop = next;
        } else if (s.stop < 0 && final) {
            ++counts->noStop;
            continue;
        }
        if (s.stop >= 0 && s.stop <= clock) {
            ++counts->ended;
            continue;
        }
        kept.push_back(s);
    }
    if (kept.size() > kMaxEventsPerChannel) {
        counts->beyond += static_cast<long>(kept.size() - kMaxEventsPerChannel);
        kept.resize(kMaxEventsPerChannel);
    }
    slots_.swap(kept);
}

}  // namespace xmltv2epg

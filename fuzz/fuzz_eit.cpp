// Sequences of event and service table sections through what a capture
// makes of them: the collector and its completeness, the guide, the file.
// Route byte: bit 0 set, an SDT section, else an EIT one; bit 1 set, the
// section is given its section_length and CRC_32 first, so that hostile
// headers and loops get past the checks.
#include <algorithm>
#include <cstdio>

#include "capture/crc32.h"
#include "capture/eit_guide.h"
#include "capture/eit_writer.h"
#include "capture/si_section.h"
#include "fuzz/common/fuzzcommon.h"

namespace {

void Seal(std::vector<uint8_t>& s)
{
    if (s.size() < kSiShortHeaderSize || s.size() + kCrc32Size > kSiMaxSectionSize)
        return;
    const size_t length = s.size() + kCrc32Size - kSiShortHeaderSize;
    s[1] = static_cast<uint8_t>((s[1] & 0x70) | 0x80 | (length >> 8 & 0x0F));
    s[2] = static_cast<uint8_t>(length);
    const uint32_t crc = Crc32Mpeg2(s.data(), s.size());
    for (int i = 3; i >= 0; --i)
        s.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Begin();
    fuzz::ReadSequence seq = fuzz::ParseReads(data, size, true);
    EitCollector c;
    for (fuzz::Read& r : seq.reads) {
        if (r.bytes.empty())
            continue;
        if (r.route & 2)
            Seal(r.bytes);
        if (r.route & 1)
            c.AddSdt(r.bytes.data(), r.bytes.size());
        else
            c.AddEit(r.bytes.data(), r.bytes.size());
        fuzz::Check(c.tracker().SectionsSeen() <= c.tracker().SectionsWanted() + 256 * 16 * 4 * 65536L,
                    "counts stay sane");
    }
    if (c.EitComplete())
        fuzz::Check(c.tracker().Missing().empty(), "a complete capture misses nothing");
    DescribeMissing(c.tracker().Missing(), 5);

    static DvbText latin9;
    static DvbText utf8("UTF-8");
    EitGuideOptions o;
    o.language = (seq.flags & 1) ? "ita" : "";
    o.now = fuzz::kFuzzClock;
    o.maxText = kEpgMaxText;
    o.themes[1] = "Film";
    const std::vector<GuideChannel> guide = BuildEitGuide(c, (seq.flags & 2) ? utf8 : latin9, o);
    for (const GuideChannel& ch : guide) {
        fuzz::Check(!ch.events.empty(), "no channel without events");
        fuzz::Check(ch.name.size() <= o.maxText, "the name cut to fit a line");
        for (size_t i = 0; i < ch.events.size(); ++i) {
            const GuideEvent& e = ch.events[i];
            fuzz::Check(e.duration >= 0 && e.duration <= kEpgMaxDuration, "a duration the file holds");
            fuzz::Check(e.start + e.duration > o.now, "no ended event");
            fuzz::Check(e.title.size() <= o.maxText && e.summary.size() <= o.maxText, "texts cut to fit");
            if (i + 1 < ch.events.size())
                fuzz::Check(e.start + e.duration <= ch.events[i + 1].start && e.start < ch.events[i + 1].start,
                            "ascending, no overlap");
        }
    }
    TimeOffsets offsets;
    FILE* sink = fopen("/dev/null", "w");
    if (sink) {
        fuzz::Check(WriteEitData(guide, offsets, sink) == 0, "the file written");
        fclose(sink);
    }
    return 0;
}

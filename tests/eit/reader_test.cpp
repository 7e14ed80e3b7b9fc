// The reading of the event tables from a demux: filters, ends and what a
// capture gets when the broadcast loses or damages sections.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "capture/demux.h"
#include "capture/eit_guide.h"
#include "capture/eit_reader.h"
#include "tests/support/recording_reporter.h"
#include "capture/filter_buffer.h"
#include "tests/eit/si_builder.h"

namespace {

// One reporter serves every test in this file.
RecordingReporter reporter;

const long kNow = 1765540800;

// A demux that plays a carousel per PID: the sections in order, then
// again from the start (loop) or time-outs. A read delivers the next
// section that passes the filter, as a kernel demux does.
class Carousel {
public:
    struct Item {
        si::Bytes bytes;
        int result = 0;
    };
    // Each PID's queue holds sections and bare read results, in the order reads return them.
    std::map<uint16_t, std::vector<Item>> items;
    // A PID without loop set times out once its queue is used up.
    std::map<uint16_t, bool> loop;
    // Every filter set by any source, in order, for the tests to check.
    std::vector<SectionFilter> filters;
    // Counts Read calls across all sources, including those that time out.
    int reads = 0;

    void Add(uint16_t pid, const si::Bytes& b) { items[pid].push_back({b, static_cast<int>(b.size())}); }
    // An item with no bytes makes Read return the given result as it is, for example a loss
    // report.
    void AddResult(uint16_t pid, int result) { items[pid].push_back({{}, result}); }

    void Install()
    {
        // Every device the reader opens from now on reads from this carousel.
        SetDemuxOpenerForTests([this](const char*) -> std::unique_ptr<DemuxSource> {
            return std::unique_ptr<DemuxSource>(new Source(this));
        });
    }
    // Clears the opener so that nothing opened later refers to this carousel once it is gone.
    ~Carousel() { SetDemuxOpenerForTests(nullptr); }

private:
    class Source : public DemuxSource {
    public:
        explicit Source(Carousel* c) : c_(c) {}
        int SetFilter(const SectionFilter& f) override
        {
            f_ = f;
            c_->filters.push_back(f);
            return 0;
        }
        int Stop() override { return 0; }
        int Read(uint8_t* buf, size_t size) override
        {
            ++c_->reads;
            // The queue belongs to the PID, but each source keeps its own place in it.
            std::vector<Item>& q = c_->items[f_.pid];
            // At most one turn of the queue plus one item: if no section passes the filter, the
            // read times out instead of looping forever.
            for (size_t tries = 0; tries <= q.size(); ++tries) {
                if (next_ >= q.size()) {
                    if (!c_->loop[f_.pid] || q.empty())
                        return kDemuxTimedOut;
                    next_ = 0;
                }
                const Item& it = q[next_++];
                if (it.bytes.empty())
                    return it.result;
                // Only the first byte, the table id, is compared under the mask.
                if ((it.bytes[0] & f_.mask[0]) != (f_.filter[0] & f_.mask[0]))
                    continue;
                // A section longer than the buffer is cut to the buffer's size.
                const size_t n = std::min(size, it.bytes.size());
                std::copy(it.bytes.begin(), it.bytes.begin() + static_cast<long>(n), buf);
                return static_cast<int>(n);
            }
            return kDemuxTimedOut;
        }

    private:
        Carousel* c_;
        SectionFilter f_;
        size_t next_ = 0;
    };
};

si::Event Ev(uint16_t id, long start, const std::string& title)
{
    si::Event e;
    e.id = id;
    e.start = start;
    e.duration = 1800;
    si::Append(e.descriptors, si::ShortEvent("ita", si::Str(title), si::Str("")));
    return e;
}

si::Bytes Section(uint8_t table, int number, int last, int segLast, const std::vector<si::Event>& events,
                  int version = 0, bool badCrc = false)
{
    si::EitHeader h;
    h.tableId = table;
    h.section = number;
    h.lastSection = last;
    h.segmentLast = segLast;
    h.version = version;
    return si::Eit(h, events, badCrc);
}

// Service 101 on transport stream 1 of network 2, the same ids the EIT builder uses by default, so
// the events get the name "Canale Uno".
si::Bytes Names()
{
    si::Service s;
    s.id = 101;
    s.name = si::Str("Canale Uno");
    return si::Sdt(0x42, 1, 2, {s});
}

// One "channel: title" string per event, in guide order.
std::vector<std::string> Titles(const EitCollector& c)
{
    DvbText text;
    EitGuideOptions o;
    o.now = kNow;
    std::vector<std::string> out;
    for (const GuideChannel& ch : BuildEitGuide(c, text, o))
        for (const GuideEvent& e : ch.events)
            out.push_back(ch.name + ": " + e.title);
    return out;
}

TEST(ReadEventTables, FiltersAndAWholeCarouselWithAnEmptySegment)
{
    Carousel demux;
    demux.Install();
    // Segment 0: sections 0 and 1; segment 1 empty (its first section
    // alone); p/f on the same PID; stuffing of another table between.
    demux.Add(0x12, Section(0x50, 1, 8, 1, {Ev(2, kNow + 1800, "Two")}));
    // Table id 0x72 passes the 0x40/0xC0 filter, so the reader itself must pass over these four
    // bytes.
    demux.Add(0x12, si::Bytes{0x72, 0x70, 0x01, 0xFF});
    demux.Add(0x12, Section(0x50, 8, 8, 8, {}));
    demux.Add(0x12, Section(0x50, 0, 8, 1, {Ev(1, kNow, "One")}));
    demux.loop[0x12] = true;
    demux.Add(0x11, Names());
    demux.loop[0x11] = true;

    EitCollector c;
    EitReadFigures f;
    int told = 0;
    // The callback counts how often the reader reports progress.
    EXPECT_EQ(ReadEventTables("/dev/dvb/adapter0/demux0", reporter, c, &f, [&](const EitCollector&) { ++told; }),
              EitReadEnd::kComplete);
    EXPECT_TRUE(f.namesComplete);
    EXPECT_GE(told, 1);
    // Two filters in this order: the SDT on 0x11, then the event tables on 0x12.
    ASSERT_EQ(demux.filters.size(), 2u);
    EXPECT_EQ(demux.filters[0].pid, 0x11);
    EXPECT_EQ(demux.filters[0].filter[0], 0x42);
    // Under mask 0xFB, 0x42 lets through both 0x42 and 0x46, which differ only in bit 0x04.
    EXPECT_EQ(demux.filters[0].mask[0], 0xFB);
    EXPECT_EQ(demux.filters[1].pid, 0x12);
    EXPECT_EQ(demux.filters[1].filter[0], 0x40);
    // Under mask 0xC0, 0x40 lets through every table id from 0x40 to 0x7F.
    EXPECT_EQ(demux.filters[1].mask[0], 0xC0);
    // The kernel keeps more of the event tables than its default for a
    // reader that is drawing.
    EXPECT_GT(FilterBufferSize(kEitPid, kEitFilterByte), kKernelDefaultBuffer);
    EXPECT_EQ(Titles(c), (std::vector<std::string>{"Canale Uno: One", "Canale Uno: Two"}));
    // Every demux handle opened by the reading must be closed when it returns.
    EXPECT_EQ(DemuxOpenHandles(), 0);
}

TEST(ReadEventTables, BadCrcAndLostSectionsAreReadAgain)
{
    Carousel demux;
    demux.Install();
    demux.Add(0x12, Section(0x50, 0, 1, 1, {Ev(1, kNow, "Damaged")}, 0, true));
    demux.AddResult(0x12, kDemuxLostSections);
    demux.Add(0x12, Section(0x50, 1, 1, 1, {Ev(2, kNow + 1800, "Two")}));
    demux.Add(0x12, Section(0x50, 0, 1, 1, {Ev(1, kNow, "One")}));
    demux.loop[0x12] = true;
    demux.Add(0x11, Names());
    EitCollector c;
    EitReadFigures f;
    // The progress callback may be null.
    EXPECT_EQ(ReadEventTables("d", reporter, c, &f, nullptr), EitReadEnd::kComplete);
    // Both came twice: the reading went on until its first section (Two)
    // came round again.
    EXPECT_EQ(c.lost(), 2);
    // The carousel holds one damaged section and one loss report, and both figures come to 2.
    EXPECT_EQ(f.lostReports, 2);
    EXPECT_EQ(Titles(c), (std::vector<std::string>{"Canale Uno: One", "Canale Uno: Two"}));
}

TEST(ReadEventTables, VersionChangeMidCapture)
{
    Carousel demux;
    demux.Install();
    // Versions 4 and 5 alternate within the same carousel, each with sections 0 and 8.
    demux.Add(0x12, Section(0x50, 0, 8, 0, {Ev(1, kNow, "Old")}, 4));
    demux.Add(0x12, Section(0x50, 0, 8, 0, {Ev(1, kNow, "New")}, 5));
    demux.Add(0x12, Section(0x50, 8, 8, 8, {Ev(3, kNow + 9000, "Old later")}, 4));
    demux.Add(0x12, Section(0x50, 8, 8, 8, {Ev(3, kNow + 9000, "New later")}, 5));
    demux.loop[0x12] = true;
    demux.Add(0x11, Names());
    EitCollector c;
    EitReadFigures f;
    EXPECT_EQ(ReadEventTables("d", reporter, c, &f, nullptr), EitReadEnd::kComplete);
    EXPECT_EQ(Titles(c), (std::vector<std::string>{"Canale Uno: New", "Canale Uno: New later"}));
}

TEST(ReadEventTables, AMissingSectionStallsAndIsNamed)
{
    Carousel demux;
    demux.Install();
    // Section 1 is announced and never sent.
    demux.Add(0x12, Section(0x50, 0, 1, 1, {Ev(1, kNow, "One")}));
    demux.loop[0x12] = true;
    demux.Add(0x11, Names());
    EitCollector c;
    EitReadFigures f;
    EXPECT_EQ(ReadEventTables("d", reporter, c, &f, nullptr), EitReadEnd::kStalled);
    // The service appears as 2/1/101, from the builder's default network, transport stream and
    // service ids.
    EXPECT_EQ(DescribeMissing(c.tracker().Missing(), 10), "service 2/1/101 table 0x50 section 1\n");
    EXPECT_EQ(Titles(c), (std::vector<std::string>{"Canale Uno: One"}));  // what came is kept
    // The stall must be found within a bounded number of reads, while the carousel keeps repeating
    // section 0.
    EXPECT_LT(demux.reads, 2000);
}

TEST(ReadEventTables, SignalLostAndNoDevice)
{
    {
        Carousel demux;
        demux.Install();
        // No loop on 0x12 and no SDT on 0x11: once this one section is read, every read times out.
        demux.Add(0x12, Section(0x50, 0, 8, 0, {Ev(1, kNow, "One")}));
        EitCollector c;
        EitReadFigures f;
        EXPECT_EQ(ReadEventTables("d", reporter, c, &f, nullptr), EitReadEnd::kSignalLost);
        EXPECT_FALSE(f.namesComplete);
        // The event read before the signal went is still counted.
        EXPECT_EQ(c.events(), 1);
    }
    // An opener that returns no source stands for a device that cannot be opened.
    SetDemuxOpenerForTests([](const char*) { return std::unique_ptr<DemuxSource>(); });
    EitCollector c;
    EitReadFigures f;
    EXPECT_EQ(ReadEventTables("d", reporter, c, &f, nullptr), EitReadEnd::kNoDevice);
    SetDemuxOpenerForTests(nullptr);
    EXPECT_EQ(DemuxOpenHandles(), 0);
}

}  // namespace

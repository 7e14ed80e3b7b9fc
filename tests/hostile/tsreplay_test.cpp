// Recorded streams shaped to hurt the replay's reassembly: each case is a
// few packets in which a section must be dropped, followed by a good section
// that must then be the first one read.
#include <gtest/gtest.h>

#include <string>

#include "capture/demux.h"
#include "capture/section_filter.h"
#include "tests/capture/tspack.h"
#include "tests/support/harness.h"
#include "tests/support/recording_reporter.h"

using tspack::Bytes;
using tspack::Section;

namespace {

const char kDevice[] = "/dev/dvb/card0/demux0";
const uint16_t kPid = 0xD3;
const uint8_t kTable = 0x90;
const size_t kFirstPayload = 183;  // section bytes after the pointer field

Bytes Slice(const Bytes& b, size_t from, size_t to)
{
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}

Bytes WithPointer(uint8_t pointer, const Bytes& rest)
{
    Bytes p{pointer};
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}

class HostileReplay : public ::testing::Test {
protected:
    // The first section that a table id filter on the PID reads from the
    // stream; empty for a failed read.
    // The first whole section, past the reports of lost sections (counted).
    Bytes FirstSection(const Bytes& stream, int* lostReports = nullptr)
    {
        root.write(kDevice, std::string(stream.begin(), stream.end()));
        int h = DemuxOpen(kDevice, reporter);
        EXPECT_GE(h, 0);
        SectionFilter f = MakeSectionFilter(kPid, kTable);
        EXPECT_EQ(DemuxSetFilter(h, &f), 0);
        uint8_t buf[4096];
        int n, lost = 0;
        while ((n = DemuxRead(h, buf, sizeof buf)) == kDemuxLostSections && lost < 3)
            ++lost;
        if (lostReports)
            *lostReports = lost;
        DemuxClose(h);
        return n < 0 ? Bytes() : Bytes(buf, buf + n);
    }

    TempBoxRoot root;
    RecordingReporter reporter;
    const Bytes spanning = Section(kTable, 300, 1);  // two packets' worth
    const Bytes good = Section(kTable, 40, 7);
};

}  // namespace

// A packet flagged with a transport error cannot be trusted: the section it
// would complete is dropped.
TEST_F(HostileReplay, ATransportErrorDropsTheSectionBeingReassembled)
{
    tspack::Stream ts;
    ts.Packet(kPid, true, WithPointer(0, Slice(spanning, 0, kFirstPayload)));
    ts.Packet(kPid, false, Slice(spanning, kFirstPayload, spanning.size()));
    ts.bytes[188 + 1] |= 0x80;  // transport_error_indicator of the second packet
    ts.Packet(kPid, true, WithPointer(0, good));
    int lost = 0;
    EXPECT_EQ(FirstSection(ts.bytes, &lost), good);
    EXPECT_EQ(lost, 1) << "the damaged section is told as lost, once";
}

// An adaptation field that fills the whole packet leaves no payload byte,
// although the header says there is payload: the packet is damaged, and the
// section it interrupts is dropped, however well the next packet continues.
TEST_F(HostileReplay, AnAdaptationFieldFillingThePacketDropsTheSection)
{
    tspack::Stream ts;
    ts.Packet(kPid, true, WithPointer(0, Slice(spanning, 0, kFirstPayload)));
    ts.Packet(kPid, false, Bytes(), 183);  // 4 + 1 + 183 = 188 bytes of header
    ts.Packet(kPid, false, Slice(spanning, kFirstPayload, spanning.size()));
    ts.Packet(kPid, true, WithPointer(0, good));
    EXPECT_EQ(FirstSection(ts.bytes), good);
}

// A unit start whose pointer field ends the section in progress before its
// length is reached cuts it short: that section is discarded, and the new
// one is read whole rather than appended to it.
TEST_F(HostileReplay, ASectionCutShortByTheNextUnitStartIsDiscarded)
{
    tspack::Stream ts;
    ts.Packet(kPid, true, WithPointer(0, Slice(spanning, 0, kFirstPayload)));
    Bytes second = WithPointer(10, Slice(spanning, kFirstPayload, kFirstPayload + 10));
    second.insert(second.end(), good.begin(), good.end());
    ts.Packet(kPid, true, second);
    EXPECT_EQ(FirstSection(ts.bytes), good);
}

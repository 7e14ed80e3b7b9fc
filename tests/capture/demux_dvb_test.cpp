// The kernel's demux behind a handle, driven through a scripted device: what
// each answer of poll() and read() becomes, and when the filter is
// restarted. One case runs the real system calls on a pipe.
#include "capture/demux_dvb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "capture/filter_buffer.h"
#include "capture/transponder_time.h"
#include "tests/capture/sections.h"
#include "tests/support/boxroot.h"
#include "tests/support/recording_reporter.h"

using sect::Bytes;

namespace {

// One answer of the device: to a poll (ready or not) or to a read.
struct Answer {
    enum Kind { kPoll, kRead } kind;
    int result;     // poll's result, or read's when bytes is empty
    int error = 0;  // errno with a negative result
    Bytes bytes;
};

Answer Ready() { return {Answer::kPoll, 1, 0, Bytes()}; }
Answer PollTimesOut() { return {Answer::kPoll, 0, 0, Bytes()}; }
Answer PollFails(int e) { return {Answer::kPoll, -1, e, Bytes()}; }
Answer Gives(const Bytes& b) { return {Answer::kRead, static_cast<int>(b.size()), 0, b}; }
Answer ReadFails(int e) { return {Answer::kRead, -1, e, Bytes()}; }

// A section of n bytes whose header says so.
Bytes Whole(size_t n, uint8_t fill = 0x11)
{
    Bytes b(n, fill);
    b[0] = 0x90;
    sect::FixLength(b);
    return b;
}

// Plays the answers in order; past the last, every poll times out. Logs
// each call ("poll 5000", "read", "stop", "start", "filter").
class ScriptedDevice : public DvbDevice {
public:
    ScriptedDevice(std::deque<Answer> script, std::vector<std::string>* log) : script_(std::move(script)), log_(log)
    {
    }
    int Poll(int timeoutMs) override
    {
        log_->push_back("poll " + std::to_string(timeoutMs));
        if (script_.empty())
            return 0;
        Answer a = Next(Answer::kPoll);
        errno = a.error;
        return a.result;
    }
    ssize_t Read(uint8_t* buf, size_t size) override
    {
        log_->push_back("read");
        Answer a = Next(Answer::kRead);
        errno = a.error;
        if (a.bytes.empty())
            return a.result;
        size_t n = a.bytes.size() < size ? a.bytes.size() : size;
        std::copy(a.bytes.begin(), a.bytes.begin() + static_cast<long>(n), buf);
        return static_cast<ssize_t>(n);
    }
    int SetBufferSize(size_t bytes) override
    {
        log_->push_back("buffer " + std::to_string(bytes));
        errno = ENOTTY;
        return refuseBuffer ? -1 : 0;
    }
    int SetFilter(const SectionFilter&) override { return Log("filter"); }

    bool refuseBuffer = false;
    int Start() override { return Log("start"); }
    int Stop() override { return Log("stop"); }

private:
    int Log(const char* what)
    {
        log_->push_back(what);
        return 0;
    }
    Answer Next(Answer::Kind kind)
    {
        if (script_.empty() || script_.front().kind != kind) {
            ADD_FAILURE() << "the reader made a call the script did not expect";
            return {kind, -1, EIO, Bytes()};
        }
        Answer a = script_.front();
        script_.pop_front();
        return a;
    }

    std::deque<Answer> script_;
    std::vector<std::string>* log_;
};

std::unique_ptr<DemuxSource> Scripted(std::deque<Answer> script, std::vector<std::string>* log)
{
    std::unique_ptr<DemuxSource> s =
        DvbDemuxOver(std::unique_ptr<DvbDevice>(new ScriptedDevice(std::move(script), log)));
    s->SetFilter(MakeSectionFilter(0xD2, 0x90));
    log->clear();
    return s;
}

using Log = std::vector<std::string>;

}  // namespace

TEST(KernelDemux, EachAnswerOfTheDeviceAndWhatTheReadGives)
{
    const Bytes section = Whole(46);
    Bytes outOfStep = Whole(100);
    outOfStep.resize(32);  // the head of a section, as a read after an overflow can return
    struct Case {
        const char* what;
        std::deque<Answer> script;
        int result;
        Log calls;
    } cases[] = {
        {"a whole section", {Ready(), Gives(section)}, 46, {"poll 5000", "read"}},
        {"nothing within the time-out: the filter is restarted",
         {PollTimesOut()},
         kDemuxTimedOut,
         {"poll 5000", "stop", "start"}},
        {"the kernel's own time-out: restarted too",
         {Ready(), ReadFails(ETIMEDOUT)},
         kDemuxTimedOut,
         {"poll 5000", "read", "stop", "start"}},
        {"an overflow: lost sections, and the filter restarted",
         {Ready(), ReadFails(EOVERFLOW)},
         kDemuxLostSections,
         {"poll 5000", "read", "stop", "start"}},
        {"a piece of a section: lost sections",
         {Ready(), Gives(outOfStep)},
         kDemuxLostSections,
         {"poll 5000", "read", "stop", "start"}},
        {"fewer bytes than a section header", {Ready(), Gives(Bytes{0x90, 0xF0})}, kDemuxLostSections,
         {"poll 5000", "read", "stop", "start"}},
        {"a section longer than its header says", {Ready(), Gives([] {
                                                        Bytes b = Whole(46);
                                                        b.push_back(0);
                                                        return b;
                                                    }())},
         kDemuxLostSections, {"poll 5000", "read", "stop", "start"}},
        {"an empty read", {Ready(), Gives(Bytes())}, 0, {"poll 5000", "read"}},
        {"poll interrupted: asked again", {PollFails(EINTR), Ready(), Gives(section)}, 46, {}},
        {"read interrupted: waited for again", {Ready(), ReadFails(EINTR), Ready(), Gives(section)}, 46, {}},
        {"woken for nothing", {Ready(), ReadFails(EAGAIN), Ready(), Gives(section)}, 46, {}},
        {"poll fails otherwise", {PollFails(EBADF)}, kDemuxTimedOut, {"poll 5000"}},
        {"read fails otherwise", {Ready(), ReadFails(EIO)}, kDemuxTimedOut, {"poll 5000", "read"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        std::unique_ptr<DemuxSource> s = Scripted(c.script, &log);
        uint8_t buf[kMaxSectionSize];
        EXPECT_EQ(s->Read(buf, sizeof buf), c.result);
        if (!c.calls.empty()) {
            EXPECT_EQ(log, c.calls);
        }
        if (c.result == 46) {
            EXPECT_TRUE(Bytes(buf, buf + 46) == section);
        }
        for (const std::string& call : log) {  // a retry never waits longer than the time-out
            if (call.rfind("poll ", 0) == 0) {
                EXPECT_LE(std::stoi(call.substr(5)), 5000) << call;
            }
        }
    }
}

// The kernel's filter stays dead after a time-out until it is started
// again: the reads after a time-out and after an overflow get sections.
TEST(KernelDemux, ReadsGoOnAfterATimeOutAndAnOverflow)
{
    Log log;
    std::unique_ptr<DemuxSource> s = Scripted(
        {PollTimesOut(), Ready(), Gives(Whole(46, 1)), Ready(), ReadFails(EOVERFLOW), Ready(), Gives(Whole(46, 2))},
        &log);
    uint8_t buf[kMaxSectionSize];
    EXPECT_EQ(s->Read(buf, sizeof buf), kDemuxTimedOut);
    EXPECT_EQ(s->Read(buf, sizeof buf), 46);
    EXPECT_EQ(buf[5], 1);
    EXPECT_EQ(s->Read(buf, sizeof buf), kDemuxLostSections);
    EXPECT_EQ(s->Read(buf, sizeof buf), 46);
    EXPECT_EQ(buf[5], 2);
    EXPECT_EQ(log, (Log{"poll 5000", "stop", "start", "poll 5000", "read", "poll 5000", "read", "stop", "start",
                        "poll 5000", "read"}));
}

// Each table's filter asks for its buffer before the filter is set (the
// kernel refuses it once the filter runs); the carousels for more than the
// kernel's default, the single-section tables for the default; a filter of
// another table asks for nothing. A driver that refuses leaves the reads
// as they were.
TEST(KernelDemux, EachTableAsksForItsBufferFirst)
{
    struct Case {
        const char* what;
        uint16_t pid;
        uint8_t tableId;
        int kind;  // 0: no request, 1: the default, 2: more
    } cases[] = {
        {"titles", 0xD2, 0x90, 2}, {"summaries", 0xD3, 0x90, 2}, {"time offset", 0x14, 0x73, 1},
        {"channel names", 0xD3, 0x91, 1}, {"themes", 0xD3, 0x92, 1}, {"another table", 0x12, 0x4E, 0},
    };
    for (const Case& c : cases) {
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (refuse ? ", refused" : ""));
            Log log;
            auto* device = new ScriptedDevice({Ready(), Gives(Whole(46))}, &log);
            device->refuseBuffer = refuse;
            std::unique_ptr<DemuxSource> s = DvbDemuxOver(std::unique_ptr<DvbDevice>(device));
            EXPECT_EQ(s->SetFilter(MakeSectionFilter(c.pid, c.tableId)), 0);
            uint8_t buf[kMaxSectionSize];
            EXPECT_EQ(s->Read(buf, sizeof buf), 46);
            ASSERT_EQ(log.size(), c.kind ? 4u : 3u);
            EXPECT_EQ(log[c.kind ? 1 : 0], "filter");
            if (c.kind) {
                ASSERT_EQ(log[0].rfind("buffer ", 0), 0u) << log[0];
                const size_t bytes = std::stoul(log[0].substr(7));
                if (c.kind == 1) {
                    EXPECT_EQ(bytes, kKernelDefaultBuffer);
                } else {
                    EXPECT_GT(bytes, kKernelDefaultBuffer);
                }
            }
        }
    }
    EXPECT_GT(FilterBufferSize(0xD3, 0x90), FilterBufferSize(0xD2, 0x90));  // the denser carousel
}

// The real calls on a descriptor: a pipe stands in for the device (its
// filter requests fail, which the reads do not mind).
TEST(KernelDemux, PollAndReadOnADescriptor)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::unique_ptr<DemuxSource> s = DvbDemuxOver(KernelDvbDevice(fds[0]));
    SectionFilter f = MakeSectionFilter(0xD2, 0x90);
    f.timeout = 20;
    s->SetFilter(f);
    uint8_t buf[kMaxSectionSize];
    Bytes section = Whole(300);
    ASSERT_EQ(write(fds[1], section.data(), section.size()), 300);
    EXPECT_EQ(s->Read(buf, sizeof buf), 300);
    // Nothing more comes while the writer stays: the read ends by the
    // filter's time-out, where a bare read would wait for ever.
    EXPECT_EQ(s->Read(buf, sizeof buf), kDemuxTimedOut);
    close(fds[1]);
}

// The listing's transponder time on a transponder without a TOT: one
// filter time-out, the box, and the listing goes on.
TEST(KernelDemux, TransponderTimeGivesUpAfterOneTimeOut)
{
    TempBoxRoot root;
    Log log;
    SetDemuxOpenerForTests([&log](const char*) {
        return DvbDemuxOver(std::unique_ptr<DvbDevice>(new ScriptedDevice({}, &log)));
    });
    RecordingReporter run;
    long change = 7;
    int result = GetTransponderTime(&change, nullptr, nullptr, run);
    SetDemuxOpenerForTests(DemuxOpener());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(change, 7);
    EXPECT_EQ(log, (Log{"buffer 8192", "filter", "poll 5000", "stop", "start", "stop"}));
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0], "Error while reading Time Offset Table");
}

#include "capture/demux_dvb.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "capture/bytereader.h"
#include "capture/filter_buffer.h"
#include "common/boxenv.h"

namespace {

static_assert(DMX_FILTER_SIZE == kFilterSize, "filter sizes differ");

const size_t kSectionHeaderSize = 3;

class KernelDevice : public DvbDevice {
public:
    explicit KernelDevice(int fd) : fd_(fd) {}
    ~KernelDevice() override { close(fd_); }

    int Poll(int timeoutMs) override
    {
        struct pollfd p;
        p.fd = fd_;
        p.events = POLLIN | POLLPRI;
        p.revents = 0;
        return poll(&p, 1, timeoutMs);
    }
    ssize_t Read(uint8_t* buf, size_t size) override { return read(fd_, buf, size); }
    int SetBufferSize(size_t bytes) override
    {
        return ioctl(fd_, DMX_SET_BUFFER_SIZE, static_cast<unsigned long>(bytes));
    }
    int SetFilter(const SectionFilter& f) override
    {
        // The box's record carries no mode bytes: all zero, a plain match.
        struct dmx_sct_filter_params p;
        memset(&p, 0, sizeof p);
        p.pid = f.pid;
        memcpy(p.filter.filter, f.filter, kFilterSize);
        memcpy(p.filter.mask, f.mask, kFilterSize);
        p.timeout = f.timeout;
        p.flags = f.flags;
        return ioctl(fd_, DMX_SET_FILTER, &p);
    }
    int Start() override { return ioctl(fd_, DMX_START); }
    int Stop() override { return ioctl(fd_, DMX_STOP); }

private:
    int fd_;
};

class DvbDemux : public DemuxSource {
public:
    explicit DvbDemux(std::unique_ptr<DvbDevice> device) : dev_(std::move(device)) {}

    int SetFilter(const SectionFilter& f) override
    {
        // No time-out would mean waiting for ever: the usual one instead.
        timeoutMs_ = static_cast<int>(f.timeout ? f.timeout : kFilterTimeoutMs);
        // Before the filter starts, or the kernel refuses. A refusal
        // leaves the default buffer, which only loses more sections to a
        // slow reader, and lost sections are told where they happen.
        const size_t buffer = FilterBufferSize(f.pid, static_cast<uint8_t>(f.filter[0] & f.mask[0]));
        if (buffer > 0)
            dev_->SetBufferSize(buffer);
        return dev_->SetFilter(f);
    }

    int Stop() override { return dev_->Stop(); }

    int Read(uint8_t* buf, size_t size) override;

private:
    // A timed-out or overflowed filter delivers nothing more until it is
    // started again; a restart also drops a section read half-way.
    void Restart()
    {
        dev_->Stop();
        dev_->Start();
    }

    std::unique_ptr<DvbDevice> dev_;
    int timeoutMs_ = static_cast<int>(kFilterTimeoutMs);
};

int DvbDemux::Read(uint8_t* buf, size_t size)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (bool first = true;; first = false) {
        // A retry waits only for what is left of the time-out.
        long long left = timeoutMs_;
        if (!first) {
            auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (us <= 0) {  // interrupted or woken in vain until the end
                Restart();
                return kDemuxTimedOut;
            }
            left = (us + 999) / 1000;
        }
        int ready = dev_->Poll(static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            Restart();
            return kDemuxTimedOut;
        }
        if (ready < 0)
            return kDemuxTimedOut;

        ssize_t n = dev_->Read(buf, size);
        if (n < 0) {
            switch (errno) {
            case EINTR:
            case EAGAIN:  // woken, but another reader or a restart took it
                continue;
            case EOVERFLOW:
                Restart();
                return kDemuxLostSections;
            case ETIMEDOUT:
                Restart();
                return kDemuxTimedOut;
            default:
                return kDemuxTimedOut;
            }
        }
        if (n == 0)
            return 0;
        if (!IsWholeSection(buf, static_cast<int>(n))) {
            Restart();
            return kDemuxLostSections;
        }
        return static_cast<int>(n);
    }
}

}  // namespace

bool IsWholeSection(const uint8_t* buf, int n)
{
    if (n < static_cast<int>(kSectionHeaderSize))
        return false;
    ByteReader r(buf, static_cast<size_t>(n));
    r.u8();  // table id
    const int length = r.u16() & 0x0FFF;
    return r.ok() && n == static_cast<int>(kSectionHeaderSize) + length;
}

std::unique_ptr<DemuxSource> DvbDemuxOver(std::unique_ptr<DvbDevice> device)
{
    return std::unique_ptr<DemuxSource>(new DvbDemux(std::move(device)));
}

std::unique_ptr<DvbDevice> KernelDvbDevice(int fd)
{
    return std::unique_ptr<DvbDevice>(new KernelDevice(fd));
}

std::unique_ptr<DemuxSource> OpenDvbDemux(const char* path)
{
    // Non-blocking: poll() decides when to read, and a read never waits for
    // the rest of a section that may not come.
    int fd = BoxOpen(path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return DvbDemuxOver(KernelDvbDevice(fd));
}

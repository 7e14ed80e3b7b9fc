// udovor-feeder: plays a transport stream file into a DVB adapter's dvr
// device (or any file) at a broadcast-like pace, the way a tuner hands the
// kernel's demux its packets. The kernel tests use it to stand in for the
// dish: steady, signal lost, bursts that overflow a section filter's
// buffer, a stray section of the wrong size, a table left out.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Size of one transport stream packet; main rejects any input whose length is not a whole number
// of these, and every offset into the loaded file is a multiple of it.
const size_t kPacket = 188;
// The transport stream sync byte; at load only the first packet's sync byte is checked.
const uint8_t kSync = 0x47;

// Printed to standard output for --help and to standard error after a usage problem.
const char kUsage[] =
    "usage: udovor-feeder [options] INPUT.ts OUTPUT\n"
    "Writes INPUT's 188-byte packets to OUTPUT (a dvr device) in small chunks\n"
    "with a pause after each, passing over the file again and again.\n"
    "  --chunk N            packets per write (default 7)\n"
    "  --pause-us US        pause after each write (default 1500)\n"
    "  --rate KBIT          instead of the pause, each write waits for its time\n"
    "                       at KBIT kilobits per second (as fast as it can when\n"
    "                       behind)\n"
    "  --loops N            passes over the file, 0 for endless (default 0)\n"
    "  --stop-after N       after N packets write nothing more, keep OUTPUT\n"
    "                       open until killed (the signal is lost); SIGUSR1\n"
    "                       does the same at once\n"
    "  --burst N            every --burst-every writes, one write of N packets\n"
    "  --burst-every K      (default 50)\n"
    "  --drop-pid PID       leave out the packets of PID (may be repeated)\n"
    "  --inject-after N     after N packets (or on SIGUSR2), before the next\n"
    "                       section start on --inject-pid (default 0xD2), one\n"
    "                       extra section of table 0x90 and --inject-size bytes\n"
    "                       (default 20)\n"
    "  --max-seconds S      end after S seconds whatever happens (default 900)\n"
    "On SIGTERM or SIGINT, or at the end, one line of figures goes to standard\n"
    "error: packets written, seconds, megabits per second.\n"
    "Exit status: 0 done or stopped by a signal, 1 input or output error, 2 bad usage.\n";

// Set by SIGTERM or SIGINT, by the --max-seconds limit, or at the end of a lost-signal wait; every
// loop in Feed and Writer checks it, and once it is set, packets still buffered are never written.
volatile sig_atomic_t gStop = 0;
// Set by SIGUSR1; Feed then enters the lost-signal wait at once, without flushing the packets it
// has buffered.
volatile sig_atomic_t gLost = 0;
// Set by SIGUSR2 and never cleared; Feed's injected flag keeps it to one extra section per run.
volatile sig_atomic_t gInject = 0;

// Only stores flags, which a signal handler can do without races; any signal other than the two
// user signals means stop. main installs it for SIGTERM, SIGINT, SIGUSR1 and SIGUSR2.
void OnSignal(int sig)
{
    if (sig == SIGUSR1)
        gLost = 1;
    else if (sig == SIGUSR2)
        gInject = 1;
    else
        gStop = 1;
}

// The defaults match the usage text; -1 turns off stopAfter and injectAfter, and a rateKbit of 0
// means the fixed pauseUs applies instead.
struct Options {
    const char* input = nullptr;
    const char* output = nullptr;
    long chunk = 7;
    long pauseUs = 1500;
    long rateKbit = 0;
    long loops = 0;
    long stopAfter = -1;
    long burst = 0;
    long burstEvery = 50;
    std::vector<long> dropPids;
    long injectAfter = -1;
    long injectPid = 0xD2;
    long injectSize = 20;
    long maxSeconds = 900;
};

// Base 0 accepts hex and octal, so "0xD2" gives 210 and "010" gives 8; empty text, trailing
// characters, overflow (errno) or a value outside [min, max] return false and leave *out
// untouched.
bool Number(const char* s, long min, long max, long* out)
{
    char* end = nullptr;
    errno = 0;
    long v = strtol(s, &end, 0);
    if (end == s || *end != '\0' || errno != 0 || v < min || v > max)
        return false;
    *out = v;
    return true;
}

// Returns 2, the bad-usage exit status, so main can return its result directly.
int Usage(const std::string& problem)
{
    fprintf(stderr, "udovor-feeder: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// Monotonic seconds, so pacing and the --max-seconds limit ignore changes to the wall clock.
double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The 13-bit PID is the low 5 bits of byte 1 and all of byte 2; bytes 0x40 0xD2 give 0xD2.
unsigned Pid(const uint8_t* p)
{
    return static_cast<unsigned>((p[1] & 0x1F) << 8 | p[2]);
}

// A section start with nothing before it: payload only, pointer field 0.
bool CleanSectionStart(const uint8_t* p)
{
    // Requires the payload-unit-start bit, an adaptation field control of payload only, and a
    // pointer field of 0. Without an adaptation field, byte 4 is the pointer field and the section
    // begins at byte 5.
    return (p[1] & 0x40) && (p[3] & 0x30) == 0x10 && p[4] == 0;
}

// One packet holding one private section of `size` bytes (at most 180).
void MakeOddSection(unsigned pid, unsigned cc, long size, uint8_t* p)
{
    // Bytes after the section stay 0xFF, the stuffing a packet carries after its last section.
    memset(p, 0xFF, kPacket);
    p[0] = kSync;
    // The payload-unit-start bit plus the PID's top 5 bits; --inject-pid is at most 0x1FFE, so the
    // PID fits.
    p[1] = static_cast<uint8_t>(0x40 | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid & 0xFF);
    // Payload only, with the continuity counter taken modulo 16.
    p[3] = static_cast<uint8_t>(0x10 | (cc & 0x0F));
    p[4] = 0;  // pointer field
    uint8_t* s = p + 5;
    // section_length counts the bytes after the 3-byte header, so a size of 20 gives 17. The
    // option range 3..183 keeps this non-negative and 5 + size within 188.
    size_t length = static_cast<size_t>(size) - 3;
    s[0] = 0x90;
    // The top bit, section_syntax_indicator, is clear and the other set bits are the private and
    // reserved bits; with length at most 180, the length's high nibble is 0.
    s[1] = static_cast<uint8_t>(0x70 | (length >> 8));
    s[2] = static_cast<uint8_t>(length & 0xFF);
    memset(s + 3, 0x00, length);
}

// Holds the output descriptor; Feed's flush calls Write and then Pause once for each chunk.
class Writer {
public:
    Writer(int fd, const Options& o) : fd_(fd), o_(o) {}

    // Writes all of buf; false on an error other than EINTR.
    bool Write(const uint8_t* buf, size_t size)
    {
        // Loops over partial writes. If a stop is requested midway, it returns true with bytes
        // unwritten, so a stopped run is not reported as an output error.
        while (size > 0 && !gStop) {
            ssize_t n = write(fd_, buf, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                perror("udovor-feeder: write");
                return false;
            }
            buf += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // After each write: the pause, or with a rate, until the bytes written
    // so far are due.
    void Pause(long packetsWritten, double start) const
    {
        if (o_.rateKbit > 0) {
            // Due time is the bits written so far divided by the rate: 7 packets at 1000 kbit/s is
            // 7*188*8 = 10528 bits, due 0.0105 s after start. When behind, wait is not positive
            // and there is no sleep, so the output catches up.
            const double due = start + static_cast<double>(packetsWritten) * kPacket * 8 / (o_.rateKbit * 1000.0);
            const double wait = due - Now();
            if (wait > 0) {
                timespec ts = {static_cast<time_t>(wait), static_cast<long>((wait - static_cast<long>(wait)) * 1e9)};
                // After an EINTR, nanosleep leaves the remaining time in ts, so a user signal
                // resumes the sleep while a stop ends it.
                while (nanosleep(&ts, &ts) != 0 && errno == EINTR && !gStop) {
                }
            }
            return;
        }
        // A pause of 0 writes chunks back to back.
        if (o_.pauseUs <= 0)
            return;
        // For example, 1500 µs becomes {0 s, 1500000 ns}.
        timespec ts = {o_.pauseUs / 1000000, (o_.pauseUs % 1000000) * 1000};
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR && !gStop) {
        }
    }

private:
    int fd_;
    // A reference; the Options must outlive the Writer, as Feed's argument does.
    const Options& o_;
};

// A linear scan, so a repeated --drop-pid does no harm.
bool Dropped(const Options& o, unsigned pid)
{
    for (long d : o.dropPids)
        if (static_cast<unsigned>(d) == pid)
            return true;
    return false;
}

// Returns 0 unless a write failed. Packets are buffered into chunks, and a chunk is written and
// paced when it reaches its size.
int Feed(const Options& o, const std::vector<uint8_t>& ts, int fd)
{
    Writer out(fd, o);
    // Any trailing partial packet would be ignored; main already requires whole packets.
    const size_t packets = ts.size() / kPacket;
    std::vector<uint8_t> chunk;
    // Indexed by the 13-bit PID. lastCc holds the counter last written on each PID, and ccShift
    // counts the extra packets inserted on it, which is added to every later counter of that PID.
    unsigned lastCc[8192];
    unsigned ccShift[8192] = {};
    memset(lastCc, 0, sizeof lastCc);
    long written = 0;
    long writes = 0;
    bool injected = false;
    const double start = Now();
    bool ok = true;

    // Counts the packets and the write for the burst schedule, then pauses against the running
    // total, so rate pacing is cumulative from start.
    auto flush = [&](void) {
        if (chunk.empty())
            return;
        ok = out.Write(chunk.data(), chunk.size()) && ok;
        written += static_cast<long>(chunk.size() / kPacket);
        chunk.clear();
        ++writes;
        out.Pause(written, start);
    };

    // A loops value of 0 means endless passes; each pass replays the same loaded packets.
    for (long pass = 0; ok && !gStop && (o.loops == 0 || pass < o.loops); ++pass) {
        for (size_t i = 0; ok && !gStop && i < packets; ++i) {
            // The packet in hand is still buffered, but gStop ends both loops and skips the final
            // flush.
            if (Now() - start > o.maxSeconds)
                gStop = 1;
            // Counts buffered packets too, so with --stop-after 10 and chunks of 7, the 3 buffered
            // after the first write are flushed and exactly 10 are written. A value of 0 writes
            // nothing. On SIGUSR1 the buffered packets are dropped instead.
            if (gLost || (o.stopAfter >= 0 && written + static_cast<long>(chunk.size() / kPacket) >= o.stopAfter)) {
                if (!gLost)
                    flush();
                fprintf(stderr, "udovor-feeder: signal lost after %ld packets\n", written);
                // The output stays open, so a reader sees silence rather than an end of file. A
                // signal cuts sleep short, so the loop rechecks gStop.
                while (!gStop && Now() - start <= o.maxSeconds)
                    sleep(1);
                // Ends the passes and skips the final flush.
                gStop = 1;
                break;
            }
            uint8_t p[kPacket];
            // Works on a copy, since the counter rewrite below must not touch the loaded file.
            memcpy(p, &ts[i * kPacket], kPacket);
            const unsigned pid = Pid(p);
            if (Dropped(o, pid))
                continue;
            // Once the trigger is reached (written packets, or SIGUSR2), the injection waits for
            // the next clean section start on the PID, so the odd section lies between whole
            // sections. If the last counter written was 5, the odd packet gets 6, and the real
            // packet that had 6 becomes 7 through ccShift.
            if (((o.injectAfter >= 0 && written >= o.injectAfter) || gInject) && !injected &&
                pid == static_cast<unsigned>(o.injectPid) && CleanSectionStart(p)) {
                uint8_t odd[kPacket];
                MakeOddSection(pid, lastCc[pid] + 1, o.injectSize, odd);
                chunk.insert(chunk.end(), odd, odd + kPacket);
                ++ccShift[pid];
                injected = true;
                fprintf(stderr, "udovor-feeder: odd section of %ld bytes after %ld packets\n", o.injectSize, written);
            }
            // Keep the continuity counters in step around an extra packet.
            p[3] = static_cast<uint8_t>((p[3] & 0xF0) | ((p[3] + ccShift[pid]) & 0x0F));
            // Records the counter as written, which the next injection builds on.
            lastCc[pid] = p[3] & 0x0F;
            chunk.insert(chunk.end(), p, p + kPacket);
            // With burst-every 50, the write where writes % 50 == 49 (the 50th, 100th, and so on)
            // takes --burst packets instead of --chunk.
            long want = o.chunk;
            if (o.burst > 0 && o.burstEvery > 0 && writes % o.burstEvery == o.burstEvery - 1)
                want = o.burst;
            if (static_cast<long>(chunk.size() / kPacket) >= want)
                flush();
        }
    }
    // A normal end writes the last partial chunk; after a stop it is discarded.
    if (!gStop)
        flush();
    // For example, 1000 packets in 1 s is 1000*188*8/1e6 = 1.50 Mbit/s; a zero duration prints 0.
    const double seconds = Now() - start;
    fprintf(stderr, "udovor-feeder: %ld packets in %.2f s, %.2f Mbit/s\n", written, seconds,
            seconds > 0 ? static_cast<double>(written) * kPacket * 8 / seconds / 1e6 : 0.0);
    // A stop by signal or by the time limit still exits 0.
    return ok ? 0 : 1;
}

}  // namespace

// Parses options, loads the whole input, opens the output, installs the signal handlers, and then
// feeds.
int main(int argc, char** argv)
{
    Options o;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --help anywhere ends parsing with status 0.
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        // Any argument not starting with "--" is a file, including single-dash ones other than -h.
        if (a.compare(0, 2, "--") != 0) {
            files.push_back(argv[i]);
            continue;
        }
        // Every option takes a value, so an option given last is a usage error.
        if (i + 1 >= argc)
            return Usage("missing value: " + a);
        const char* v = argv[++i];
        long pid = 0;
        bool good = true;
        if (a == "--chunk")
            good = Number(v, 1, 100000, &o.chunk);
        else if (a == "--pause-us")
            good = Number(v, 0, 10000000, &o.pauseUs);
        else if (a == "--rate")
            good = Number(v, 1, 1000000, &o.rateKbit);
        else if (a == "--loops")
            good = Number(v, 0, 1000000, &o.loops);
        else if (a == "--stop-after")
            good = Number(v, 0, LONG_MAX, &o.stopAfter);
        else if (a == "--burst")
            good = Number(v, 1, 100000, &o.burst);
        else if (a == "--burst-every")
            good = Number(v, 1, 100000, &o.burstEvery);
        else if (a == "--drop-pid" && (good = Number(v, 0, 0x1FFF, &pid)))
            o.dropPids.push_back(pid);
        else if (a == "--inject-after")
            good = Number(v, 0, LONG_MAX, &o.injectAfter);
        else if (a == "--inject-pid")
            good = Number(v, 0, 0x1FFE, &o.injectPid);
        else if (a == "--inject-size")
            good = Number(v, 3, kPacket - 5, &o.injectSize);
        else if (a == "--max-seconds")
            good = Number(v, 1, 86400, &o.maxSeconds);
        else if (a != "--drop-pid")
            return Usage("unknown option: " + a);
        // A bad --drop-pid value makes its branch false with good already false; the last branch
        // excludes --drop-pid from the unknown options, so the bad value is reported here.
        if (!good)
            return Usage("bad value for " + a + ": " + v);
    }
    // Exactly one input and one output are required.
    if (files.size() != 2)
        return Usage("wants an input and an output");
    o.input = files[0];
    o.output = files[1];

    // The whole file is held in memory, so passes repeat without reading it again.
    FILE* in = fopen(o.input, "rb");
    if (!in) {
        fprintf(stderr, "udovor-feeder: %s: %s\n", o.input, strerror(errno));
        return 1;
    }
    std::vector<uint8_t> ts;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        ts.insert(ts.end(), buf, buf + n);
    fclose(in);
    // Requires at least one packet, whole packets only, and a sync byte at the start; later sync
    // bytes are not checked.
    if (ts.size() < kPacket || ts.size() % kPacket != 0 || ts[0] != kSync) {
        fprintf(stderr, "udovor-feeder: %s: not a transport stream of 188-byte packets\n", o.input);
        return 1;
    }

    // Created and truncated if needed, so a plain file works as an output as well as a dvr device.
    int fd = open(o.output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        fprintf(stderr, "udovor-feeder: %s: %s\n", o.output, strerror(errno));
        return 1;
    }
    // sa_flags stays 0, so there is no SA_RESTART: a signal interrupts write and nanosleep with
    // EINTR, and Writer retries them. A signal before this point gets its default action.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGUSR1, &sa, nullptr);
    sigaction(SIGUSR2, &sa, nullptr);
    int status = Feed(o, ts, fd);
    close(fd);
    return status;
}

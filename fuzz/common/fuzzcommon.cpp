/*
 * Gives the fuzz targets a private scratch root under /tmp, writes and removes files beneath it,
 * and turns fuzz input into demux reads queued on a fake demux. Begin must run first: Root,
 * WriteBoxFile and RemoveBoxFile all build on g_root, which stays empty until then. ParseReads
 * decodes the bytes into Read records, QueueReads hands them to FakeDemux per pid and table id,
 * and Check aborts so the fuzzer records a finding.
 */
#include "fuzz/common/fuzzcommon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capture/demux.h"
#include "common/boxenv.h"

namespace fuzz {

namespace {

// Empty until Begin; it also marks the setup as done, so later calls to Begin do nothing.
std::string g_root;

void RemoveRoot()
{
    if (g_root.empty())
        return;
    std::string cmd = "rm -rf '" + g_root + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", g_root.c_str());
}

// Makes every parent directory by cutting at each '/' after the first character, ignoring mkdir
// errors such as an existing directory; "/tmp/x/hdd/epg.dat" gives /tmp, /tmp/x and /tmp/x/hdd,
// never the file itself.
void MakeDirs(const std::string& path)
{
    for (size_t at = 1; at < path.size(); ++at) {
        if (path[at] == '/')
            mkdir(path.substr(0, at).c_str(), 0755);
    }
}

}  // namespace

void Begin()
{
    if (g_root.empty()) {
        char dir[] = "/tmp/udovor-fuzz-XXXXXX";
        if (!mkdtemp(dir)) {
            perror("mkdtemp");
            abort();
        }
        g_root = dir;
        atexit(RemoveRoot);
        udovor_sim_setup(g_root.c_str(), 0, kFuzzClock);
        // The progress lines of the plug-in would only slow the run.
        if (!freopen("/dev/null", "w", stdout))
            abort();
    }
}

const std::string& Root()
{
    return g_root;
}

void WriteBoxFile(const char* boxPath, const uint8_t* data, size_t size)
{
    std::string path = g_root + boxPath;
    MakeDirs(path);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        abort();
    }
    // A zero size writes nothing and leaves an empty file; a short write aborts.
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

void RemoveBoxFile(const char* boxPath)
{
    unlink((g_root + boxPath).c_str());
}

ReadSequence ParseReads(const uint8_t* data, size_t size, bool routed)
{
    ReadSequence seq;
    size_t at = 0;
    // Empty input yields no flags and no reads.
    if (at < size)
        seq.flags = data[at++];
    const size_t header = routed ? 3 : 2;
    // Trailing bytes shorter than a full header (3 routed, 2 unrouted) are dropped.
    while (at + header <= size) {
        Read r;
        if (routed)
            r.route = data[at++];
        const uint16_t length = static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
        at += 2;
        if (length == kTimedOut) {
            r.result = -1;
        } else if (length == kEmptyRead) {
            r.result = 0;
        } else {
            // Clipped first to kMaxSectionSize, then to what is left; a length of 500 with 10
            // bytes remaining gives a 10-byte read whose result is 10.
            size_t n = length > kMaxSectionSize ? kMaxSectionSize : length;
            if (n > size - at)
                n = size - at;
            r.bytes.assign(data + at, data + at + n);
            at += n;
            r.result = static_cast<int>(n);
        }
        seq.reads.push_back(std::move(r));
    }
    return seq;
}

void QueueReads(FakeDemux& demux, uint16_t pid, uint8_t tableId, const std::vector<Read>& reads)
{
    for (const Read& r : reads) {
        // Covers timed-out and empty reads, and also a length of 0, which ends up like an empty
        // read.
        if (r.bytes.empty()) {
            demux.AddReadResult(pid, tableId, r.result);
        } else {
            std::vector<uint8_t> bytes = r.bytes;
            bytes[0] = tableId;
            demux.AddSection(pid, std::move(bytes));
        }
    }
}

void Check(bool cond, const char* what)
{
    if (!cond) {
        fprintf(stderr, "fuzz check failed: %s\n", what);
        abort();
    }
}

}  // namespace fuzz

// udovor-streamgen: writes a recorded broadcast (an MPEG transport stream
// file) that carries the guide tables the capture reads.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "tools/printable.h"
#include "tools/streamgen/describe.h"
#include "tools/streamgen/eitguide.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sampleguides.h"
#include "tools/streamgen/tsmux.h"

namespace {

// Printed to stdout by --help; option errors go through Usage instead.
const char kUsage[] =
    "usage: udovor-streamgen --demo [--eit] [--time T] -o FILE\n"
    "       udovor-streamgen --full [--eit] [--seed N] [--time T] -o FILE\n"
    "       udovor-streamgen --describe DESCRIPTION.txt [--eit] [--time T] -o FILE\n"
    "Writes a recorded broadcast (an MPEG transport stream) that carries the guide.\n"
    "  --demo              the demo's week on six channels\n"
    "  --full              a full-size week: 149 channels, 25000 titles\n"
    "  --describe FILE     the guide of a description file (tools/README.md)\n"
    "  --eit               the guide in the standard DVB tables (EIT, SDT, TDT,\n"
    "                      TOT) instead of the provider's own\n"
    "  --seed N            the random seed of --full (default 1)\n"
    "  --time T            the broadcast's UTC time in Unix seconds (default: now)\n"
    "  -o, --output FILE   the stream file to write\n"
    "  --help              this help\n";

// Reports a command-line mistake on stderr; its status 2 sets such mistakes apart from the status
// 1 of read, parse and write failures.
int Usage(const char* problem)
{
    std::fprintf(stderr, "udovor-streamgen: %s (see --help)\n", problem);
    return 2;
}

// The whole argument must be a base-10 number: an empty string leaves end at s and "12x" leaves
// end on 'x', both refused; a sign is accepted, so range checks fall to the caller.
bool ParseNumber(const char* s, long long* out)
{
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || *end != '\0')
        return false;
    *out = v;
    return true;
}

// Appends the file in 64 KiB reads until fread returns 0; a read error makes it return false even
// though part of the file may already be in out.
bool ReadFile(const std::string& path, std::string* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// True only if every byte was written and fclose succeeded; the close is checked because buffered
// data is written out then, and its failure means the file is incomplete.
bool WriteFile(const std::string& path, const streamgen::Bytes& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    enum { kNone, kDemo, kFull, kDescribe } mode = kNone;
    std::string output, description;
    bool eit = false;
    // Without --time the stream is built for the current time.
    long long seed = 1, when = static_cast<long long>(std::time(nullptr));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that takes a value matches only when another argument follows; otherwise it
        // falls through to the unknown or incomplete option error.
        bool hasValue = i + 1 < argc;
        if (a == "--demo" || a == "--full") {
            if (mode != kNone)
                return Usage("give one of --demo, --full and --describe");
            mode = a == "--demo" ? kDemo : kFull;
        } else if (a == "--describe" && hasValue) {
            if (mode != kNone)
                return Usage("give one of --demo, --full and --describe");
            mode = kDescribe;
            description = argv[++i];
        } else if (a == "--eit") {
            eit = true;
        } else if (a == "--seed" && hasValue) {
            if (!ParseNumber(argv[++i], &seed))
                return Usage("--seed wants a number");
        } else if (a == "--time" && hasValue) {
            // Unix seconds from 0 up to 0x7FFFFFFF inclusive.
            if (!ParseNumber(argv[++i], &when) || when < 0 || when > 0x7FFFFFFF)
                return Usage("--time wants Unix seconds");
        } else if ((a == "-o" || a == "--output") && hasValue) {
            output = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return Usage(("unknown or incomplete option " + a).c_str());
        }
    }
    // Checked after the loop, so options may come in any order.
    if (mode == kNone)
        return Usage("give one of --demo, --full and --describe");
    if (output.empty())
        return Usage("no output file (-o/--output FILE)");

    streamgen::Guide guide;
    if (mode == kDemo) {
        guide = streamgen::DemoGuide(when);
    } else if (mode == kFull) {
        guide = streamgen::FullGuide(static_cast<uint64_t>(seed), when);
    } else {
        std::string text, error;
        // errno may be left 0 on a read error; EIO then gives the message a reason.
        if (!ReadFile(description, &text)) {
            std::fprintf(stderr, "udovor-streamgen: cannot read %s: %s\n", tools::Printable(description).c_str(),
                         std::strerror(errno ? errno : EIO));
            return 1;
        }
        if (!streamgen::ParseDescription(text, when, &guide, &error)) {
            std::fprintf(stderr, "udovor-streamgen: %s: %s\n", tools::Printable(description).c_str(),
                         tools::Printable(error).c_str());
            return 1;
        }
        // A stream without a channel carries no guide the capture can use.
        if (guide.channels.empty()) {
            std::fprintf(stderr, "udovor-streamgen: %s: no channel line: a stream needs at least one channel\n",
                         tools::Printable(description).c_str());
            return 1;
        }
    }
    // The DVB path converts the guide to services and events, builds EIT, SDT, TDT and TOT, and
    // reports packets, services and the events summed over all services.
    if (eit) {
        const streamgen::EitGuide dvb = streamgen::EitFromGuide(guide);
        const streamgen::Bytes stream = streamgen::BuildEitStream(dvb);
        if (!WriteFile(output, stream)) {
            std::fprintf(stderr, "udovor-streamgen: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
            return 1;
        }
        size_t events = 0;
        for (const streamgen::EitService& s : dvb.services)
            events += s.events.size();
        std::printf("%s: %zu packets, %zu services, %zu events (EIT)\n", output.c_str(),
                    stream.size() / streamgen::kTsPacketSize, dvb.services.size(), events);
        return 0;
    }
    // Without --eit the guide goes out in the provider's own tables.
    streamgen::Bytes stream = streamgen::BuildStream(guide);
    if (!WriteFile(output, stream)) {
        std::fprintf(stderr, "udovor-streamgen: cannot write %s: %s\n", tools::Printable(output).c_str(),
                     std::strerror(errno ? errno : EIO));
        return 1;
    }
    // Packets are the stream's bytes divided by the transport packet size.
    std::printf("%s: %zu packets, %zu channels, %zu titles, %zu summaries\n", output.c_str(),
                stream.size() / streamgen::kTsPacketSize, guide.channels.size(), guide.events.size(),
                guide.summaries.size());
    return 0;
}

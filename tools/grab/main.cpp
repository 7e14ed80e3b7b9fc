// udovor-grab: the plug-in's capture of the broadcaster's guide, without a
// screen, on a DVB adapter's demux device or a recorded transport stream.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/boxenv.h"
#include "tools/grab/grab.h"

namespace {

// The seconds BoundRun allows the whole run when --timeout is not given.
const unsigned kDefaultBound = 600;

const char kUsage[] =
    "usage: udovor-grab [--device PATH] [-o|--output FILE] [--xmltv FILE] [--no-themes]\n"
    "                   [--no-summaries] [--charset NAME] [--clock T] [--timeout SECONDS]\n"
    "                   [--source mhw|eit] [--lang CODE] [--eit-default-charset NAME]\n"
    "                   [--country CODE]\n"
    "Captures one turn of the guide carousels from the tuned transponder and\n"
    "writes the plug-in's EPG data file; progress and errors go to standard error.\n"
    "  --device PATH      demux device (default /dev/dvb/adapter0/demux0), or a\n"
    "                     recorded MPEG transport stream file, replayed in a loop\n"
    "  -o, --output FILE  EPG data file (default epg.dat; with --xmltv alone none\n"
    "                     is kept)\n"
    "  --xmltv FILE       also write the guide as XMLTV (- for standard output),\n"
    "                     as epg2xmltv does\n"
    "  --source SOURCE    mhw: the broadcaster's own guide tables (default); eit:\n"
    "                     the standard DVB event tables (EIT, with SDT names)\n"
    "  --lang CODE        eit: the texts of this language (ISO 639-2, e.g. ita)\n"
    "                     where an event has them, else its first\n"
    "  --charset NAME     the character set of the guide's texts (default\n"
    "                     ISO-8859-15): eit converts into it, --xmltv reads it\n"
    "  --eit-default-charset NAME\n"
    "                     eit: the table of texts that name none (default\n"
    "                     ISO_6937, as the standard says)\n"
    "  --country CODE     eit: the time offset of this country (ISO 3166\n"
    "                     alpha-3, a region after /, e.g. ESP/1)\n"
    "  --no-themes        do not read the theme table (no categories)\n"
    "  --no-summaries     do not read the summaries (no descriptions, no replays)\n"
    "  --clock T          the time of the capture, Unix seconds (default: a\n"
    "                     recording's own time, from its first TOT; a device's,\n"
    "                     the machine's clock); a clock more than 12 hours off the\n"
    "                     broadcast's is refused\n"
    "  --timeout SECONDS  give up after this long (default 600)\n"
    "  -h, --help         this text\n"
    "Both files are checked before the capture: a folder that is missing or\n"
    "not writable fails at once. Replay times are written in the local time\n"
    "zone (TZ); a line says so when it is not the broadcast's.\n";

int Usage(const std::string& problem)
{
    fprintf(stderr, "udovor-grab: %s (see --help)\n", problem.c_str());
    return kGrabUsage;
}

// Accepts only a whole decimal number of at least min: "60s", "" and any value beyond the range of
// long long fail, as does "-5" when min is 0.
bool ParseNumber(const char* s, long long min, long long* out)
{
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0 || v < min)
        return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    GrabOptions o;
    long long bound = kDefaultBound;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The argument after the current one, which options that need a value take as theirs; null
        // for the last argument.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help" || a == "-h") {
            // Help goes to standard output and ends the run with success, before any later
            // argument is looked at.
            fputs(kUsage, stdout);
            fputs(GrabStatusHelp().c_str(), stdout);
            return kGrabDone;
        } else if (a == "--no-themes") {
            o.noThemes = true;
        } else if (a == "--no-summaries") {
            o.noSummaries = true;
        } else if (!value) {
            return Usage("unknown option or missing value: " + a);
        } else if (a == "--device") {
            o.device = value;
            // The value has been consumed, so the loop skips over it.
            ++i;
        } else if (a == "--output" || a == "-o") {
            o.output = value;
            ++i;
        } else if (a == "--xmltv") {
            o.xmltv = value;
            ++i;
        } else if (a == "--charset") {
            o.charset = value;
            ++i;
        } else if (a == "--source") {
            if (std::string(value) == "eit")
                o.source = EpgSource::kEit;
            else if (std::string(value) == "mhw")
                o.source = EpgSource::kMhw;
            else
                return Usage("--source takes mhw or eit");
            ++i;
        } else if (a == "--lang") {
            o.lang = value;
            ++i;
        } else if (a == "--eit-default-charset") {
            o.eitDefaultCharset = value;
            ++i;
        } else if (a == "--country") {
            o.country = value;
            ++i;
        } else if (a == "--timeout") {
            // The limit is one day, and a value in this range fits the unsigned that BoundRun
            // takes.
            if (!ParseNumber(value, 1, &bound) || bound > 86400)
                return Usage("--timeout takes seconds from 1 to 86400");
            ++i;
        } else if (a == "--clock") {
            // Negative values are refused because -1, the default, stands for the recording's or
            // the machine's time.
            if (!ParseNumber(value, 0, &o.clock))
                return Usage("--clock takes Unix seconds");
            ++i;
        } else {
            return Usage("unknown option: " + a);
        }
    }
    // Standard output is only for the XMLTV; the EPG data file must go to a named path.
    if (o.output == "-")
        return Usage("the EPG data file cannot go to standard output");

    // RunGrab may set the clock again from a recording's first TOT when o.clock is still negative.
    udovor_sim_setup(nullptr, 0, o.clock);
    // Armed before RunGrab, so the bound covers opening the device as well as the capture and the
    // export.
    BoundRun(static_cast<unsigned>(bound));
    return RunGrab(o, GrabConsole());
}

// xmltv2epg: an XMLTV guide as the plug-in's EPG data file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "tools/printable.h"
#include "tools/xmltv2epg/convert.h"

namespace {

// Printed to standard output by --help, which exits 0.
const char kUsage[] =
    "usage: xmltv2epg [-o|--output FILE] [--channels FILE] [--keep-unmapped] [--tz ZONE]\n"
    "                 [--charset NAME] [--lang CODE] [--clock T] XMLTVFILE\n"
    "Writes the guide of the XMLTV document XMLTVFILE (- for standard input; .gz\n"
    "read as such) as the plug-in's EPG data file FILE (default epg.dat).\n"
    "  --channels FILE  map XMLTV channel ids to service ids and service list\n"
    "                   names: lines of XMLTV-ID SERVICE-ID [NAME]\n"
    "  --keep-unmapped  keep the channels the mapping does not name (default:\n"
    "                   left out)\n"
    "  --tz ZONE        the provider's time zone for the local times (default:\n"
    "                   TZ, when it has the guide's first offset)\n"
    "  --charset NAME   the box's character set (default ISO-8859-15); what it\n"
    "                   has no letter for is transliterated\n"
    "  --lang CODE      prefer titles, descriptions, categories and names in\n"
    "                   this language\n"
    "  --clock T        now, in Unix seconds: programmes that ended by then are\n"
    "                   left out (default: the real clock)\n"
    "Exit status: 0 written; 1 nothing written (the earlier file is kept);\n"
    "2 bad usage.\n";

// Returns 2, the exit status for bad usage.
int Usage(const std::string& problem)
{
    fprintf(stderr, "xmltv2epg: %s (see --help)\n", problem.c_str());
    return 2;
}

// Rejects an empty value, trailing characters ("12x"), a value out of long long range (errno set)
// and negative times.
bool ParseClock(const char* s, int64_t* out)
{
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < 0)
        return false;
    *out = v;
    return true;
}

}  // namespace

// Parses the options, runs Import, prints its notes and then the error or a summary. Exits 0 when
// written, 1 when not, and 2 on bad usage.
int main(int argc, char** argv)
{
    xmltv2epg::ImportOptions o;
    // The real clock is set before the options are read, so --clock replaces it.
    o.clock = static_cast<int64_t>(time(nullptr));
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last in argv falls through to the unknown-option
        // error.
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if ((a == "--output" || a == "-o") && hasValue) {
            o.output = argv[++i];
        } else if (a == "--channels" && hasValue) {
            o.channelsFile = argv[++i];
        } else if (a == "--keep-unmapped") {
            o.keepUnmapped = true;
        } else if (a == "--tz" && hasValue) {
            o.zone = argv[++i];
        } else if (a == "--charset" && hasValue) {
            o.charset = argv[++i];
        } else if (a == "--lang" && hasValue) {
            o.lang = argv[++i];
        } else if (a == "--clock" && hasValue) {
            if (!ParseClock(argv[++i], &o.clock))
                return Usage(std::string("--clock needs Unix seconds, not ") + argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option or missing value: " + a);
        } else if (haveInput) {
            return Usage("give one XMLTV file");
        } else {
            o.input = a;
            haveInput = true;
        }
    }
    if (!haveInput)
        return Usage("no XMLTV file given (- for standard input)");
    // The output must be a named file, since it is written and put in place as a file.
    if (o.output.empty() || o.output == "-")
        return Usage("--output needs a file name");
    if (o.keepUnmapped && o.channelsFile.empty())
        return Usage("--keep-unmapped goes with --channels");

    xmltv2epg::ImportResult r = xmltv2epg::Import(o);
    // Notes are printed on failure too, each through Printable.
    for (const std::string& note : r.notes)
        fprintf(stderr, "xmltv2epg: %s\n", tools::Printable(note).c_str());
    if (!r.written) {
        fprintf(stderr, "xmltv2epg: error: %s\n", tools::Printable(r.error).c_str());
        return 1;
    }
    fprintf(stderr, "xmltv2epg: %s: %ld channels, %ld events\n", o.output.c_str(), r.channels, r.events);
    return 0;
}

// epg2xmltv: an EPG data file of the plug-in as an XMLTV document.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/epg2xmltv/xmltvwriter.h"

namespace {

// Printed to standard output by --help or -h.
const char kUsage[] =
    "usage: epg2xmltv [--charset NAME] [--lang CODE] [-o FILE] EPGFILE\n"
    "Writes the guide of the EPG data file EPGFILE as XMLTV (UTF-8).\n"
    "  -o, --output FILE  the XMLTV file (default, or -: standard output)\n"
    "  --charset NAME     character set of the broadcast's texts, any name that\n"
    "                     iconv knows (default ISO-8859-15); bytes that are\n"
    "                     invalid in it become U+FFFD\n"
    "  --lang CODE        the lang attribute of titles and descriptions (it, en-GB)\n"
    "  --help             this help\n"
    "Times: starts and stops are written as the provider's wall clock with the\n"
    "offsets of the file's header. Replay dates and times are the box's wall\n"
    "clock, the provider's: they are read with the same offsets, so the result\n"
    "does not depend on the time zone (TZ) of this machine.\n"
    "Replay flags: ST gives <subtitles/>, Ultima replica <last-chance/>,\n"
    "VM <rating system=\"VM\"><value>VM</value></rating>, VO\n"
    "<keyword>original-version</keyword>.\n"
    "Exit status: 0 written, 1 failure, 2 bad usage.\n";

// Returns 2, the exit status for bad usage given in kUsage.
int Usage(const char* problem)
{
    fprintf(stderr, "epg2xmltv: %s (see --help)\n", problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* charset = xmltv::kDefaultCharset;
    const char* output = nullptr;
    const char* lang = nullptr;
    const char* input = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option that takes a value but comes last fails hasValue, falls through to the '-'
        // branch and is reported as an unknown option or missing value.
        bool hasValue = i + 1 < argc;
        // Help is printed and the program exits with 0 as soon as this option is reached, unless
        // an earlier argument has already ended the run.
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        // When an option is repeated, the last value wins.
        if (strcmp(a, "--charset") == 0 && hasValue) {
            charset = argv[++i];
        } else if (strcmp(a, "--lang") == 0 && hasValue) {
            lang = argv[++i];
            // Checked here, so a bad code ends with status 2 before any file is read; ExportXmltv
            // checks it again.
            if (!xmltv::ValidLanguage(lang))
                return Usage((std::string("not a language code: ") + lang).c_str());
        } else if ((strcmp(a, "--output") == 0 || strcmp(a, "-o") == 0) && hasValue) {
            output = argv[++i];
        } else if (a[0] == '-' && a[1] != '\0') {
            return Usage((std::string("unknown option or missing value: ") + a).c_str());
        } else if (input) {
            // Only one positional argument is taken.
            return Usage("give one EPG data file");
        } else {
            input = a;
        }
    }
    if (!input)
        return Usage("no EPG data file given");

    std::string error;
    xmltv::ExportOptions options;
    options.charset = charset;
    options.lang = lang;
    // A null output is passed on, and ExportXmltv then writes to standard output.
    if (!xmltv::ExportXmltv(input, output, options, &error)) {
        fprintf(stderr, "epg2xmltv: %s\n", error.c_str());
        // Any failure after parsing, whether reading, converting or writing, gives status 1.
        return 1;
    }
    return 0;
}

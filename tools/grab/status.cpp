/*
 * Turns the table of exit statuses into the --help text, one row per status, in table order.
 */
#include "tools/grab/status.h"

namespace {

struct StatusText {
    int status;
    const char* meaning;  // lines after the first start with blanks
};

const StatusText kStatuses[] = {
    {kGrabDone, "done"},
    {kGrabFailed, "failed, nothing written"},
    {kGrabUsage, "bad usage"},
    {kGrabIncomplete,
     "incomplete, written: without (all) the themes or summaries asked for,\n"
     "     or a recording that holds less than one whole turn of the titles;\n"
     "     eit: with parts of the event tables or service names missing"},
    {kGrabSectionsLost, "incomplete: the titles lost sections in every turn, nothing written"},
    {kGrabNothingCaptured,
     "nothing captured (no event): an earlier file is kept, else the\n"
     "     header-only file is written"},
    {kGrabPartlyWritten, "failed after writing: the EPG data file was written, the XMLTV not"},
};

}  // namespace

std::string GrabStatusHelp()
{
    std::string out = "Exit status:\n";
    // Each row prints as two blanks, the number and two more blanks, so status 3 begins "  3  ",
    // five characters; continuation lines of a meaning carry five leading blanks of their own so
    // they line up under the first.
    for (const StatusText& s : kStatuses)
        out += "  " + std::to_string(s.status) + "  " + s.meaning + "\n";
    return out;
}

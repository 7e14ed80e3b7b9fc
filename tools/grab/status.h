// The grabber's exit statuses: the constants and, in status.cpp, the one
// table that --help and tools/XMLTV.md tell them from. A new status is a
// constant here and a row there.
#ifndef UDOVOR_GRAB_STATUS_H
#define UDOVOR_GRAB_STATUS_H

#include <string>

const int kGrabDone = 0;
const int kGrabFailed = 1;           // nothing written
const int kGrabUsage = 2;
const int kGrabIncomplete = 3;       // written, but not everything asked for was captured
const int kGrabSectionsLost = 4;     // the titles lost sections in every turn: nothing written
const int kGrabNothingCaptured = 5;  // no event: an earlier file kept, else the header-only one written
const int kGrabPartlyWritten = 6;    // the EPG data file written, then the XMLTV failed

// "Exit status:" and a line or more for each status, for --help.
std::string GrabStatusHelp();

#endif

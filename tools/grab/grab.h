// udovor-grab's run: the plug-in's capture sequence on a demux device or a
// recorded stream, with its progress on the console instead of a label,
// then the EPG data file and, when asked, its XMLTV.
#ifndef UDOVOR_GRAB_GRAB_H
#define UDOVOR_GRAB_GRAB_H

#include <string>
#include <utility>

#include "capture/epgcapture.h"
#include "tools/grab/console.h"

const char kDefaultGrabDevice[] = "/dev/dvb/adapter0/demux0";
const char kDefaultGrabOutput[] = "epg.dat";

// Exit statuses (told in --help and tools/XMLTV.md).
const int kGrabDone = 0;
const int kGrabFailed = 1;           // nothing written
const int kGrabUsage = 2;
const int kGrabIncomplete = 3;       // written without (all) the themes or summaries asked for
const int kGrabSectionsLost = 4;     // the titles lost sections in every turn: nothing written
const int kGrabNothingCaptured = 5;  // no event: an earlier file kept, else the header-only one written

// The largest clock correction taken (seconds either way): more is a wrong
// clock, not a time zone.
const long kMaxGrabClockCorrection = 12 * 3600;

struct GrabOptions {
    std::string device = kDefaultGrabDevice;
    std::string output;  // EPG data file; empty: kDefaultGrabOutput, or a temporary one beside --xmltv only
    std::string xmltv;   // empty: none; "-": standard output
    std::string charset;
    bool noThemes = false;
    bool noSummaries = false;
    long long clock = -1;  // --clock; negative: a recording's own time, a device's the machine's
};

// The capture's errors, status texts and counts as console lines.
class GrabReporter : public CaptureReporter {
public:
    GrabReporter(Console& console, const GrabOptions& options) : console_(console), options_(options) {}
    // The EPG data file the run writes.
    void SetTarget(std::string target) { target_ = std::move(target); }
    // The records whose totals end a step.
    void Follow(const CaptureData& data) { data_ = &data; }
    // Ends the count of the step that ran last.
    void EndStep();
    // The capture held no event and the earlier file was kept.
    bool kept() const { return kept_; }

    void StepStarted(CaptureStep step) override;
    bool StepWanted(CaptureStep step) override;
    void StepFailed(CaptureStep step, bool sectionsLost) override;
    void ClockCorrected(int seconds) override;
    void TurnReread(CaptureStep step, int reread) override;
    void Progress(CaptureStep step, const CaptureProgress& found) override;
    void ChannelWriting(int slot) override;
    void NothingCaptured() override;

protected:
    // "error: " and the text as one line; a number or second text after a blank.
    void ShowError(const ReportText& t) override;
    void ShowLog(const ReportText& t) override;

private:
    Console& console_;
    const CaptureData* data_ = nullptr;
    const GrabOptions& options_;
    std::string target_;
    bool kept_ = false;
    bool counting_ = false;  // the running step has a total to show
    CaptureStep step_ = CaptureStep::kTimeOffset;
};

// Ends the process with kGrabFailed, and without the files it was writing,
// once it has run this long.
void BoundRun(unsigned seconds);

// The whole run; one of the exit statuses above.
int RunGrab(const GrabOptions& options, Console& console);

#endif

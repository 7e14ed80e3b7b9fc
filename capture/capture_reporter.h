// What a capture reports to, whatever its source: the errors the user is to
// see, progress lines, and the progress of its steps. The plug-in's download
// window turns these into its boxes and status label, the grabber into
// console lines, the tests record them. The capture and the demux layer hold
// no diagnostics of their own.
#ifndef UDOVOR_CAPTURE_CAPTURE_REPORTER_H
#define UDOVOR_CAPTURE_CAPTURE_REPORTER_H

// The steps of a capture, in their order for the broadcaster's tables; the
// event tables' source runs kTimeOffset, kServices, kEvents, kSaving.
enum class CaptureStep {
    kTimeOffset,
    kTitles,
    kThemes,
    kChannelNames,
    kSummaries,
    kServices,  // service names (event tables' source)
    kEvents,    // event schedules (event tables' source)
    kSaving,
};

// How a capture, or one of its steps, ended. A step gives kDone, kFailed or
// kSectionsLost; a whole run any of them.
enum class CaptureResult {
    kDone,             // the file written with everything asked for
    kPartial,          // written, without an optional part (themes, some summaries)
    kFailed,           // a step failed: nothing written
    kSectionsLost,     // sections were lost in every turn: nothing written
    kClockRefused,     // the clock correction is beyond the bound: nothing written
    kNothingCaptured,  // no event: the earlier file kept, or the header-only file
                       // written where none was
};

// A reported text: the text and at most one of a number or a second text.
// Each reporter joins them in its own form (the box as "%s%d" / "%s%s", the
// console with a blank between).
struct ReportText {
    ReportText(const char* t) : text(t) {}  // NOLINT: a bare text is a ReportText
    ReportText(const char* t, int n) : text(t), hasNumber(true), number(n) {}
    ReportText(const char* t, const char* d) : text(t), detail(d) {}

    const char* text = nullptr;
    const char* detail = nullptr;  // null: none
    bool hasNumber = false;
    int number = 0;
};

// What a step has found so far. A count a step does not keep stays -1.
struct CaptureProgress {
    int services = -1;  // channels or services found
    int events = -1;    // titles or events found
    int summaries = -1;
    // Sections collected of those known to be sent (the share collected);
    // expected stays -1 while the total is not known.
    int sectionsCollected = -1;
    int sectionsExpected = -1;
};

class CaptureReporter {
public:
    virtual ~CaptureReporter() = default;

    // An error the user is to see (a box in the plug-in).
    void Error(const ReportText& t) { ShowError(t); }
    void Error(const char* text, int number) { ShowError(ReportText(text, number)); }
    void Error(const char* text, const char* detail) { ShowError(ReportText(text, detail)); }
    // A progress line (the console).
    void Log(const ReportText& t) { ShowLog(t); }
    void Log(const char* text, int number) { ShowLog(ReportText(text, number)); }

    // Progress of the steps.
    virtual void StepStarted(CaptureStep /*step*/) {}
    // Whether an optional step (themes, summaries) is to run; asked when
    // its turn comes.
    virtual bool StepWanted(CaptureStep /*step*/) { return true; }
    // After the step's own errors: the step failed (the optional ones let
    // the capture go on). sectionsLost: it lost sections in every turn.
    virtual void StepFailed(CaptureStep /*step*/, bool /*sectionsLost*/) {}
    // The broadcast's UTC against the box clock, in whole hours (seconds).
    virtual void ClockCorrected(int /*seconds*/) {}
    // A turn lost sections and is read again (the reread-th time).
    virtual void TurnReread(CaptureStep /*step*/, int /*reread*/) {}
    // The running step found more: what it has found so far.
    virtual void Progress(CaptureStep /*step*/, const CaptureProgress& /*found*/) {}
    // The writer starts on channel (service) slot `slot`.
    virtual void ChannelWriting(int /*slot*/) {}
    // The capture holds no event, and the earlier file is kept.
    virtual void NothingCaptured() {}

protected:
    virtual void ShowError(const ReportText& t) = 0;
    virtual void ShowLog(const ReportText& t) = 0;
};

#endif

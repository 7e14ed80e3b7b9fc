// A capture reporter for the tests: keeps what the capture told it, the
// errors in the form the error box shows them ("%s%d", "%s%s"), the log
// lines in the console's ("%s %d", "%s %s"), and the step progress.
#ifndef UDOVOR_TESTS_SUPPORT_RECORDING_REPORTER_H
#define UDOVOR_TESTS_SUPPORT_RECORDING_REPORTER_H

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture/capture_reporter.h"

// What a capture told, as plain data.
struct Reported {
    std::vector<std::string> errors;
    std::vector<std::string> logs;
    // Step hooks in order: "start <step>", "fail <step>", "fail <step> lost",
    // "nothing captured".
    std::vector<std::string> steps;
    std::vector<int> clockCorrections;
    std::vector<std::pair<CaptureStep, int>> rereads;
    std::vector<std::pair<CaptureStep, CaptureProgress>> progress;
    std::vector<int> channelsWritten;
};

const char* StepName(CaptureStep step);

class RecordingReporter : public CaptureReporter, public Reported {
public:
    // Steps StepWanted says no to.
    std::set<CaptureStep> unwanted;

    void Clear() { static_cast<Reported&>(*this) = Reported(); }
    const Reported& seen() const { return *this; }

    void StepStarted(CaptureStep step) override { steps.push_back(std::string("start ") + StepName(step)); }
    bool StepWanted(CaptureStep step) override { return unwanted.count(step) == 0; }
    void StepFailed(CaptureStep step, bool sectionsLost) override
    {
        steps.push_back(std::string("fail ") + StepName(step) + (sectionsLost ? " lost" : ""));
    }
    void ClockCorrected(int seconds) override { clockCorrections.push_back(seconds); }
    void TurnReread(CaptureStep step, int reread) override { rereads.emplace_back(step, reread); }
    void Progress(CaptureStep step, const CaptureProgress& found) override { progress.emplace_back(step, found); }
    void ChannelWriting(int slot) override { channelsWritten.push_back(slot); }
    void NothingCaptured() override { steps.push_back("nothing captured"); }

protected:
    void ShowError(const ReportText& t) override;
    void ShowLog(const ReportText& t) override;
};

#endif

/*
 * Names the capture steps for the reporter's records and turns each reported text into one string.
 * Errors have nothing between the text and its detail, and logs have a blank.
 */
#include "tests/support/recording_reporter.h"

#include <cstdio>

#include "common/textsize.h"

namespace {

// Joined as common/diagnostics.h says: one buffer of kTextSize, cut there.
std::string Joined(const ReportText& t, const char* between)
{
    // A number wins over a detail when both are set: text "Lost" with number 3 gives "Lost3" for
    // an error and "Lost 3" for a log. A null text counts as empty.
    char buf[kTextSize];
    const char* text = t.text ? t.text : "";
    if (t.hasNumber)
        snprintf(buf, sizeof buf, "%s%s%d", text, between, t.number);
    else if (t.detail)
        snprintf(buf, sizeof buf, "%s%s%s", text, between, t.detail);
    else
        snprintf(buf, sizeof buf, "%s", text);
    return buf;
}

}  // namespace

const char* StepName(CaptureStep step)
{
    switch (step) {
    case CaptureStep::kTimeOffset:
        return "time offset";
    case CaptureStep::kTitles:
        return "titles";
    case CaptureStep::kThemes:
        return "themes";
    case CaptureStep::kChannelNames:
        return "channel names";
    case CaptureStep::kSummaries:
        return "summaries";
    case CaptureStep::kServices:
        return "services";
    case CaptureStep::kEvents:
        return "events";
    case CaptureStep::kSaving:
        return "saving";
    }
    // Reached only for a value outside the listed steps.
    return "?";
}

void RecordingReporter::ShowError(const ReportText& t)
{
    errors.push_back(Joined(t, ""));
}

void RecordingReporter::ShowLog(const ReportText& t)
{
    logs.push_back(Joined(t, " "));
}

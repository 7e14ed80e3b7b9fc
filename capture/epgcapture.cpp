/*
 * Runs one capture from the broadcaster's tables: the time offset, titles, themes, channel names
 * and summaries in that order, then the save, with each step told to the reporter; an event-table
 * source is handed to RunEit instead. The time offset, titles and channel names are needed, while
 * themes and summaries are optional and their failure only marks the result partial.
 */
#include "capture/epgcapture.h"

#include <sys/stat.h>

#include <cstring>

#include "capture/epgwriter.h"
#include "common/boxenv.h"
#include "common/settings.h"

EpgCapture::EpgCapture(CaptureReporter& reporter) : reporter_(reporter), cap_(new CaptureData)
{
    demuxDevice_[0] = '\0';
    memset(sectionBuffer_, 0, sizeof sectionBuffer_);
    cap_->channelCount = 0;
    cap_->summaryCount = 0;
}

// The records go with cap_.
EpgCapture::~EpgCapture() = default;

void EpgCapture::SetDevicePath(const char* path)
{
    // A null path leaves the device path empty.
    CopyText(demuxDevice_, path ? path : "", sizeof demuxDevice_);
}

namespace {

bool FileExists(const char* name)
{
    struct stat st;
    // A null or empty name counts as absent; the name is looked up through BoxPath.
    return name && *name && stat(BoxPath(name).c_str(), &st) == 0;
}

}  // namespace

void EpgCapture::Found(CaptureStep step, int count)
{
    CaptureProgress found;
    // The count goes to the summaries field for the summaries step, and to events for every other
    // step.
    if (step == CaptureStep::kSummaries)
        found.summaries = count;
    else
        found.events = count;
    reporter_.Progress(step, found);
}

// The time offset, its step told to the reporter: kDone, kFailed, or
// kClockRefused for a correction beyond the bound.
CaptureResult EpgCapture::TimeOffsetStep()
{
    reporter_.StepStarted(CaptureStep::kTimeOffset);
    if (GetTimeOffset() != CaptureResult::kDone) {
        reporter_.StepFailed(CaptureStep::kTimeOffset, false);
        return CaptureResult::kFailed;
    }
    // A negative bound refuses nothing; with a bound of 60, a correction of -90 is refused. A
    // refusal is not told to the reporter as a failed step.
    if (maxClockCorrection_ >= 0 && (clockCorrection_ > maxClockCorrection_ || clockCorrection_ < -maxClockCorrection_))
        return CaptureResult::kClockRefused;
    return CaptureResult::kDone;
}

CaptureResult EpgCapture::Run(const char* fileName)
{
    // The event-table capture leaves the records from the broadcaster's tables untouched.
    if (source_ == EpgSource::kEit)
        return RunEit(fileName);
    // The records of an earlier run are not needed any more.
    cap_->ClearTitles();
    cap_->ClearSummaries();
    cap_->ClearMarkers();

    const CaptureResult offset = TimeOffsetStep();
    if (offset != CaptureResult::kDone)
        return offset;

    reporter_.StepStarted(CaptureStep::kTitles);
    CaptureResult titles = GetTitles();
    if (titles != CaptureResult::kDone) {
        reporter_.StepFailed(CaptureStep::kTitles, titles == CaptureResult::kSectionsLost);
        return titles;
    }

    bool partial = false;
    if (reporter_.StepWanted(CaptureStep::kThemes)) {
        reporter_.StepStarted(CaptureStep::kThemes);
        if (GetThemes() != CaptureResult::kDone) {
            reporter_.StepFailed(CaptureStep::kThemes, false);
            partial = true;
        }
    }

    reporter_.StepStarted(CaptureStep::kChannelNames);
    if (GetChannelNames() != CaptureResult::kDone) {
        reporter_.StepFailed(CaptureStep::kChannelNames, false);
        return CaptureResult::kFailed;
    }

    if (reporter_.StepWanted(CaptureStep::kSummaries)) {
        reporter_.StepStarted(CaptureStep::kSummaries);
        CaptureResult summaries = GetSummaries();
        if (summaries != CaptureResult::kDone) {
            reporter_.StepFailed(CaptureStep::kSummaries, summaries == CaptureResult::kSectionsLost);
            partial = true;
        }
    }

    reporter_.StepStarted(CaptureStep::kSaving);
    long now = static_cast<long>(BoxTime());
    // A capture without a single event would replace a guide with an empty
    // one: the earlier file is kept instead.
    bool empty = !WritesAnyEvent(*cap_, now);
    // The earlier file is kept only when it exists and the capture saw markers; an empty capture
    // without markers, or without an earlier file, is still saved and gives kNothingCaptured.
    if (empty && cap_->AnyMarker() && FileExists(fileName)) {
        reporter_.NothingCaptured();
        reporter_.StepFailed(CaptureStep::kSaving, false);
        return CaptureResult::kNothingCaptured;
    }
    if (Save(fileName, now) != CaptureResult::kDone) {
        reporter_.StepFailed(CaptureStep::kSaving, false);
        return CaptureResult::kFailed;
    }
    // Nothing captured outranks partial.
    return empty ? CaptureResult::kNothingCaptured : partial ? CaptureResult::kPartial : CaptureResult::kDone;
}

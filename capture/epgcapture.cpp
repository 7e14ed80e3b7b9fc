#include "capture/epgcapture.h"

#include <sys/stat.h>

#include <cstring>

#include "capture/epgwriter.h"
#include "common/boxenv.h"
#include "common/settings.h"

EpgCapture::EpgCapture() : cap_(new CaptureData)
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
    CopyText(demuxDevice_, path ? path : "", sizeof demuxDevice_);
}

namespace {

bool FileExists(const char* name)
{
    struct stat st;
    return name && *name && stat(BoxPath(name).c_str(), &st) == 0;
}

}  // namespace

CaptureEnd EpgCapture::Run(const char* fileName)
{
    if (source_ == EpgSource::kEit)
        return RunEit(fileName);
    // The records of an earlier run are not needed any more.
    cap_->ClearTitles();
    cap_->ClearSummaries();
    cap_->ClearMarkers();

    StepStarted(CaptureStep::kTimeOffset);
    if (GetTimeOffset() == -1) {
        StepFailed(CaptureStep::kTimeOffset, false);
        return CaptureEnd::kFailed;
    }
    if (maxClockCorrection_ >= 0 && (clockCorrection_ > maxClockCorrection_ || clockCorrection_ < -maxClockCorrection_))
        return CaptureEnd::kClockRefused;

    StepStarted(CaptureStep::kTitles);
    if (GetTitles() != 0) {
        StepFailed(CaptureStep::kTitles, lostSections_);
        return lostSections_ ? CaptureEnd::kSectionsLost : CaptureEnd::kFailed;
    }

    bool partial = false;
    if (StepWanted(CaptureStep::kThemes)) {
        StepStarted(CaptureStep::kThemes);
        if (GetThemes() != 0) {
            StepFailed(CaptureStep::kThemes, false);
            partial = true;
        }
    }

    StepStarted(CaptureStep::kChannelNames);
    if (GetChannelNames() != 0) {
        StepFailed(CaptureStep::kChannelNames, false);
        return CaptureEnd::kFailed;
    }

    if (StepWanted(CaptureStep::kSummaries)) {
        StepStarted(CaptureStep::kSummaries);
        if (GetSummaries() != 0) {
            StepFailed(CaptureStep::kSummaries, lostSections_);
            partial = true;
        }
    }

    StepStarted(CaptureStep::kSaving);
    long now = static_cast<long>(BoxTime());
    // A capture without a single event would replace a guide with an empty
    // one: the earlier file is kept instead.
    bool empty = !WritesAnyEvent(*cap_, now);
    if (empty && cap_->AnyMarker() && FileExists(fileName)) {
        NothingCaptured();
        StepFailed(CaptureStep::kSaving, false);
        return CaptureEnd::kNothingCaptured;
    }
    if (Save(fileName, now) != 0) {
        StepFailed(CaptureStep::kSaving, false);
        return CaptureEnd::kFailed;
    }
    return empty ? CaptureEnd::kNothingCaptured : partial ? CaptureEnd::kPartial : CaptureEnd::kDone;
}

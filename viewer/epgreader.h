// The download window: captures the broadcaster's guide into an EPG data
// file, and holds the whole capture while it lives. The capture itself is
// EpgCapture's; the window adds the status label and the two buttons, and
// its reporter turns the capture's errors and progress into boxes and the
// label's texts.
#ifndef UDOVOR_VIEWER_EPGREADER_H
#define UDOVOR_VIEWER_EPGREADER_H

#include "capture/epgcapture.h"
#include "common/textsize.h"
#include "host/gui.h"
#include "viewer/boxreporter.h"

const int kDevicePathSize = 30;  // the box's device path: at most 29 characters

class EPGReader : public eWindow {
public:
    EPGReader();
    ~EPGReader() override;
    void SetFilename(const char* name);
    void DoDownloadEPG();

    void statusmsg(const char* text);
    void statusmsg(const char* text, int number);  // "%s%d"

    const char* GetFilename() const { return outputFilename_; }
    eLabel* statusLabel() const { return status_; }
    // What the capture holds.
    CaptureData& capture() { return capture_.capture(); }

private:
    // Boxes for the errors, the label for the progress.
    class Reporter : public BoxReporter {
    public:
        explicit Reporter(EPGReader& window) : window_(window) {}
        void StepStarted(CaptureStep step) override;
        bool StepWanted(CaptureStep step) override;
        void StepFailed(CaptureStep step, bool sectionsLost) override;
        void ClockCorrected(int seconds) override;
        void TurnReread(CaptureStep step, int reread) override;
        void ChannelWriting(int slot) override;
        void NothingCaptured() override;

    private:
        EPGReader& window_;
    };

    Reporter reporter_;
    EpgCapture capture_;
    eLabel* status_;
    eButton* go_;
    eButton* exit_;
    char outputFilename_[kTextSize];
};

#endif

// The download window: captures the broadcaster's guide into an EPG data
// file, and holds the whole capture while it lives. The capture itself is
// EpgCapture's; the window adds the status label and the two buttons, and
// turns the capture's progress into the label's texts and the driver's
// boxes.
#ifndef UDOVOR_VIEWER_EPGREADER_H
#define UDOVOR_VIEWER_EPGREADER_H

#include "capture/epgcapture.h"
#include "common/textsize.h"
#include "host/gui.h"

const int kDevicePathSize = 30;  // the box's device path: at most 29 characters

// The capture first: it then starts the object, so that pointers to its
// member functions taken through EPGReader need no adjustment of the address.
class EPGReader : public EpgCapture, public eWindow {
public:
    EPGReader();
    ~EPGReader() override;
    void SetFilename(const char* name);
    void DoDownloadEPG();

    void statusmsg(const char* text);
    void statusmsg(const char* text, int number);  // "%s%d"

    const char* GetFilename() const { return outputFilename_; }
    eLabel* statusLabel() const { return status_; }

protected:
    void StepStarted(CaptureStep step) override;
    bool StepWanted(CaptureStep step) override;
    void StepFailed(CaptureStep step, bool sectionsLost) override;
    void ClockCorrected(int seconds) override;
    void TurnReread(CaptureStep step, int reread) override;
    void ChannelWriting(int slot) override;
    void NothingCaptured() override;
    void EventsCounted(int services, long events, int percent) override;
    void EventsMissing(const std::string& text) override;

private:
    eLabel* status_;
    eButton* go_;
    eButton* exit_;
    char outputFilename_[kTextSize];
};

#endif

// The plug-in's reporter for a capture's errors: the error box, and log
// lines on the console, in the texts myerror and Log make of them.
#ifndef UDOVOR_VIEWER_BOXREPORTER_H
#define UDOVOR_VIEWER_BOXREPORTER_H

#include "capture/capture_reporter.h"

class BoxReporter : public CaptureReporter {
protected:
    void ShowError(const ReportText& t) override;
    void ShowLog(const ReportText& t) override;
};

#endif

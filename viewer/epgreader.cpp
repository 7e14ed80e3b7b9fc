/*
 * Drives a capture of the guide and shows its progress. The constructor shows the tuning
 * instruction on the label, wires Go to DoDownloadEPG and wires Exit to reject. DoDownloadEPG
 * takes the device path from settings, checks its length, then hands the path to capture_ and runs
 * the capture into outputFilename_. During the run, the capture calls the nested Reporter.
 * StepStarted, ClockCorrected and ChannelWriting set the label, StepFailed and NothingCaptured
 * open boxes through myerror, TurnReread writes only to the log, and StepWanted lets settings skip
 * themes and summaries.
 */
#include "viewer/epgreader.h"

#include <cstdio>
#include <cstring>

#include "widgets/controls.h"
#include "common/diagnostics.h"
#include "common/product.h"
#include "common/settings.h"
#include "common/textsize.h"

// reporter_ is declared before capture_, so it is built first and capture_ receives a reporter
// that already exists.
EPGReader::EPGReader() : eWindow(1), reporter_(*this), capture_(reporter_)
{
    outputFilename_[0] = '\0';

    cmove(ePoint(100, 100));
    cresize(eSize(550, 120));
    setText(kDownloaderTitle);
    // The controls hang from the bottom of the client area: the label sits 100 pixels above it and
    // the buttons 40 above it.
    int h = getClientSize().height();

    status_ = new eLabel(this, 0, 0, "eLabel");
    status_->move(ePoint(10, h - 100));
    status_->resize(eSize(450, 50));
    status_->setText(ReadINIValue("lbGoToChannel", "Assicurarsi di essere su TEST1 e premere Go!"));

    go_ = MakeColourButton(this, ePoint(10, h - 40), eSize(100, 30), "green", "Go!");
    go_->selected.connect(SigC::slot(*this, &EPGReader::DoDownloadEPG));

    exit_ = MakeColourButton(this, ePoint(200, h - 40), eSize(100, 30), "red", ReadINIValue("lbExit", "Exit"));
    exit_->selected.connect(SigC::slot(*this, &EPGReader::reject));
}

// The records go with the capture; the children with the window.
EPGReader::~EPGReader() = default;

void EPGReader::SetFilename(const char* name)
{
    // A null name leaves the output file name empty.
    CopyText(outputFilename_, name ? name : "", sizeof outputFilename_);
}

void EPGReader::statusmsg(const char* text)
{
    status_->setText(text ? text : "");
}

void EPGReader::statusmsg(const char* text, int number)
{
    char buf[kTextSize];
    // For example, "Writing Chan:" with 7 shows "Writing Chan:7", and snprintf cuts the text at
    // kTextSize.
    snprintf(buf, sizeof buf, "%s%d", text ? text : "", number);
    statusmsg(buf);
}

// The text shown, in a box, when a capture without a single event would
// have replaced the guide on the box.
const char kNothingCapturedText[] = "Nothing was captured: the previous guide is kept";
// Shown before "Error GetTitles" when every turn of the titles lost sections.
const char kTitlesLostText[] = "Sections of the titles were lost in every turn";

void EPGReader::DoDownloadEPG()
{
    char device[kTextSize];
    CopyText(device, ReadINIValue("dvbDevice", "/dev/dvb/card0/demux0"), sizeof device);
    // The path is shown on the label before the length check, so a refused path stays visible.
    statusmsg(device);
    // With kDevicePathSize at 30, a path of 29 characters is accepted and one of 30 is refused.
    if (strlen(device) >= static_cast<size_t>(kDevicePathSize)) {
        // A cut path would name another device: refuse it.
        myerror("Device path too long: ", device);
        return;
    }
    capture_.SetDevicePath(device);
    capture_.Run(outputFilename_);
}

void EPGReader::Reporter::StepStarted(CaptureStep step)
{
    // Each label text comes from a settings key with a default, except the fixed saving text.
    switch (step) {
    case CaptureStep::kTimeOffset:
        window_.statusmsg(ReadINIValue("lbReadingTimeOffset", "Reading time offset..."));
        break;
    case CaptureStep::kTitles:
        window_.statusmsg(ReadINIValue("lbReadingTitles", "Reading titles..."));
        break;
    case CaptureStep::kThemes:
        window_.statusmsg(ReadINIValue("lbReadingThemes", "Reading themes..."));
        break;
    case CaptureStep::kChannelNames:
        window_.statusmsg(ReadINIValue("lbReadingChannelNames", "Reading Channel Names..."));
        break;
    case CaptureStep::kSummaries:
        window_.statusmsg(ReadINIValue("lbReadingSummaries", "Reading Summaries..."));
        break;
    case CaptureStep::kServices:  // the event tables' source: not run by this window
    case CaptureStep::kEvents:
        break;
    case CaptureStep::kSaving:
        window_.statusmsg("Saving data...");
        break;
    }
}

// Any nonzero noThemes or noSummaries skips that step, and every other step always runs.
bool EPGReader::Reporter::StepWanted(CaptureStep step)
{
    if (step == CaptureStep::kThemes)
        return ReadINIInt("noThemes", "0") == 0;
    if (step == CaptureStep::kSummaries)
        return ReadINIInt("noSummaries", "0") == 0;
    return true;
}

void EPGReader::Reporter::StepFailed(CaptureStep step, bool sectionsLost)
{
    switch (step) {
    case CaptureStep::kTimeOffset:
        myerror("Error GetTimeOffset");
        break;
    case CaptureStep::kTitles:
        // When sections were lost, two boxes appear in turn: first the lost-sections text, then
        // "Error GetTitles".
        if (sectionsLost)
            myerror(kTitlesLostText);
        myerror("Error GetTitles");
        break;
    case CaptureStep::kThemes:  // the reader's own box says it
        break;
    case CaptureStep::kChannelNames:
        myerror("Error GetChannelNames");
        break;
    case CaptureStep::kSummaries:
        myerror("Error GetSummaries");
        break;
    // The event-table steps report nothing from this window.
    case CaptureStep::kServices:
    case CaptureStep::kEvents:
        break;
    case CaptureStep::kSaving:
        myerror("Cannot save data");
        break;
    }
}

void EPGReader::Reporter::ClockCorrected(int seconds)
{
    // For example, a correction of 3600 shows "UTC Offset = 3600".
    window_.statusmsg("UTC Offset = ", seconds);
}

// Only on the console: a box now would hold up the capture while the
// broadcast goes on.
void EPGReader::Reporter::TurnReread(CaptureStep step, int reread)
{
    // Any step other than the titles is logged under the summaries text.
    Log(step == CaptureStep::kTitles ? "Sections lost, titles read again:" : "Sections lost, summaries read again:",
        reread);
}

void EPGReader::Reporter::ChannelWriting(int slot)
{
    window_.statusmsg("Writing Chan:", slot);
}

void EPGReader::Reporter::NothingCaptured()
{
    myerror(kNothingCapturedText);
}

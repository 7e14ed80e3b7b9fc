/*
 * Runs the grabber. It checks the device path and the character set, opens the device once as a
 * probe, then picks the clock and the EPG file and records the files to remove on timeout. It runs
 * the capture through GrabReporter, optionally converts the result to XMLTV, and maps the outcome
 * to an exit status. GrabReporter turns each capture hook into console lines and tracks the
 * running step and whether a total is due. EndStep therefore prints one total per counted step,
 * whether it is called from StepStarted or after the run. BoundRun arms an alarm whose handler
 * removes the paths left by Leave and then exits.
 */
#include "tools/grab/grab.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "capture/demux.h"
#include "capture/epgwriter.h"
#include "capture/tot.h"
#include "capture/totreading.h"
#include "common/boxenv.h"
#include "common/textsize.h"
#include "epgfile/safesave.h"
#include "tools/epg2xmltv/charset.h"
#include "tools/epg2xmltv/xmltvwriter.h"

namespace {

// A number wins over the detail when both are set; both texts are flattened by OneLine.
std::string Joined(const ReportText& t)
{
    std::string s = OneLine(t.text);
    if (t.hasNumber)
        s += " " + std::to_string(t.number);
    else if (t.detail)
        s += " " + OneLine(t.detail);
    return s;
}

}  // namespace

void GrabReporter::ShowError(const ReportText& t)
{
    console_.Line("error: " + Joined(t));
}

void GrabReporter::ShowLog(const ReportText& t)
{
    console_.Line(Joined(t));
}

void GrabReporter::EndStep()
{
    // counting_ is cleared here, so a second call after the last step prints no second total;
    // without Follow, no total is printed at all.
    if (!counting_ || !data_)
        return;
    counting_ = false;
    const CaptureData& cap = *data_;
    if (step_ == CaptureStep::kTitles)
        console_.Total("titles", cap.titleCount());
    else if (step_ == CaptureStep::kChannelNames)
        console_.Total("channels", cap.channelCount);
    else if (step_ == CaptureStep::kSummaries)
        console_.Total("summaries", cap.summaryCount);
}

void GrabReporter::StepStarted(CaptureStep step)
{
    // The previous step's total is printed before the new step's heading.
    EndStep();
    step_ = step;
    // Only these three steps have a running count and a total.
    counting_ = step == CaptureStep::kTitles || step == CaptureStep::kChannelNames ||
                step == CaptureStep::kSummaries;
    switch (step) {
    case CaptureStep::kTimeOffset:
        console_.Line("reading time offset...");
        break;
    case CaptureStep::kTitles:
        console_.Line("reading titles...");
        break;
    case CaptureStep::kThemes:
        console_.Line("reading themes...");
        break;
    case CaptureStep::kChannelNames:
        console_.Line("reading channel names...");
        break;
    case CaptureStep::kSummaries:
        console_.Line("reading summaries...");
        break;
    case CaptureStep::kServices:  // the event tables' source: not run by the grabber yet
    case CaptureStep::kEvents:
        break;
    case CaptureStep::kSaving:
        console_.Line("writing the guide...");
        break;
    }
}

bool GrabReporter::StepWanted(CaptureStep step)
{
    if (step == CaptureStep::kThemes)
        return !options_.noThemes;
    if (step == CaptureStep::kSummaries)
        return !options_.noSummaries;
    return true;
}

void GrabReporter::StepFailed(CaptureStep step, bool sectionsLost)
{
    switch (step) {
    case CaptureStep::kTimeOffset:
        console_.Line("error: no usable time offset table: not a DVB stream of a known provider?");
        break;
    case CaptureStep::kTitles:
        // A failed titles step shows no total afterwards.
        counting_ = false;
        console_.Line(sectionsLost
                          ? "error: capture incomplete: the titles lost sections in every turn, nothing written"
                          : "error: no guide titles captured: tune to the broadcaster's EPG transponder");
        break;
    case CaptureStep::kThemes:
        console_.Line("warning: themes not captured, categories left empty");
        break;
    case CaptureStep::kChannelNames:
        counting_ = false;
        console_.Line("error: channel names not captured");
        break;
    case CaptureStep::kSummaries:
        console_.Line(sectionsLost
                          ? "warning: capture incomplete: the summaries lost sections in every turn, "
                            "writing what was captured"
                          : "warning: summaries incomplete, writing what was captured");
        break;
    case CaptureStep::kServices:
    case CaptureStep::kEvents:
        break;
    case CaptureStep::kSaving:
        // When NothingCaptured has already said the earlier file was kept, no save error follows.
        if (!kept_)
            console_.Line("error: cannot save the guide to " + target_);
        break;
    }
}

void GrabReporter::ClockCorrected(int seconds)
{
    console_.Line("clock correction: " + std::to_string(seconds) + " s");
}

void GrabReporter::TurnReread(CaptureStep step, int reread)
{
    console_.Line(std::string("sections lost: reading the ") +
                  (step == CaptureStep::kTitles ? "titles" : "summaries") + " again (" + std::to_string(reread) +
                  " of " + std::to_string(kMaxTurnRereads) + ")");
}

void GrabReporter::Progress(CaptureStep step, const CaptureProgress& found)
{
    if (step == CaptureStep::kTitles && found.events >= 0)
        console_.Count("titles", found.events);
    else if (step == CaptureStep::kSummaries && found.summaries >= 0)
        console_.Count("summaries", found.summaries);
}

void GrabReporter::NothingCaptured()
{
    // RunGrab reads this through kept() and returns kGrabNothingCaptured at once.
    kept_ = true;
    console_.Line("error: nothing captured (no event): " + target_ + " kept as it was");
}

void GrabReporter::ChannelWriting(int slot)
{
    // The writer's pass over each channel slot is a running count.
    console_.Count("channel", slot + 1);
}

namespace {

// What a run that ran out of time leaves behind: unlinked by the handler,
// so fixed buffers filled before the alarm can ring.
const int kCleanupSlots = 3;
const size_t kCleanupSize = 4096;
// Each slot stays empty until Leave fills it: slot 0 holds the EPG file's temporary, slot 1 a
// temporary EPG file, slot 2 the XMLTV's temporary.
char g_cleanup[kCleanupSlots][kCleanupSize];
char g_timeoutText[128];

void Leave(int slot, const std::string& path)
{
    // A path too long for its slot is not recorded, so it is not removed on timeout.
    if (path.size() < kCleanupSize)
        memcpy(g_cleanup[slot], path.c_str(), path.size() + 1);
}

extern "C" void OnTimeout(int)
{
    // The handler calls only unlink, write and _exit and reads only the fixed buffers, so it
    // allocates nothing and takes no lock.
    for (int i = 0; i < kCleanupSlots; ++i)
        if (g_cleanup[i][0])
            unlink(g_cleanup[i]);
    ssize_t ignored = write(STDERR_FILENO, g_timeoutText, strlen(g_timeoutText));
    (void)ignored;
    _exit(kGrabFailed);
}

// A temporary EPG data file when only the XMLTV is wanted.
std::string TemporaryEpgFile()
{
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/udovor-grab-XXXXXX";
    // mkstemp creates the file under a unique name that replaces XXXXXX, and its descriptor is
    // closed at once.
    int fd = mkstemp(&name[0]);
    if (fd < 0)
        return std::string();
    close(fd);
    // Only the name is wanted: an empty file there would count as an
    // earlier guide to keep.
    unlink(name.c_str());
    return name;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The UTC of a recording's first TOT, which is when it was recorded; false
// when it has none.
bool RecordingTime(const std::string& path, CaptureReporter& reporter, long long* utc)
{
    uint8_t section[kMaxSectionSize];
    // A TOT carries UTC, and the first one read stands for when the stream was recorded.
    const int n = ReadTotSection(path.c_str(), section, OnFilterFailure::kGiveUp, reporter).length;
    TotInfo tot;
    if (n <= 0)
        return false;
    DecodeTot(section, static_cast<size_t>(n), &tot);
    if (!tot.haveUtc)
        return false;
    *utc = tot.utc;
    return true;
}

std::string UtcText(long long t)
{
    time_t tt = static_cast<time_t>(t);
    struct tm bd;
    char buf[64];
    // Falls back to the raw seconds when the time cannot be broken down or formatted.
    if (!gmtime_r(&tt, &bd) || strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &bd) == 0)
        return std::to_string(t);
    return buf;
}

}  // namespace

void BoundRun(unsigned seconds)
{
    // The message is built now, so the handler only has to write it.
    snprintf(g_timeoutText, sizeof g_timeoutText, "\nudovor-grab: error: gave up after %u s\n", seconds);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnTimeout;
    sigaction(SIGALRM, &sa, nullptr);
    alarm(seconds);
}

int RunGrab(const GrabOptions& o, Console& console)
{
    // kTextSize bounds the device path the capture takes; a longer one is a usage error before
    // anything is opened.
    if (o.device.empty() || o.device.size() >= static_cast<size_t>(kTextSize)) {
        console.Line("error: the device path is empty or too long");
        return kGrabUsage;
    }
    if (!o.xmltv.empty()) {
        // The converter is built only to test the name, so an unknown character set fails as a
        // usage error before the capture rather than after it.
        xmltv::Utf8Converter conv(o.charset.empty() ? xmltv::kDefaultCharset : o.charset.c_str());
        if (!conv.ok()) {
            console.Line("error: unknown character set: " + o.charset);
            return kGrabUsage;
        }
    }

    GrabReporter reporter(console, o);

    // A device that cannot be opened at all is told with the system's reason
    // before the capture's own texts; a recording that is no transport
    // stream has said so itself.
    errno = 0;
    int probe = DemuxOpen(o.device.c_str(), reporter);
    if (probe < 0) {
        int err = errno;
        // A readable regular file that failed to open has already reported why through the
        // reporter, so the system's reason is shown only for other paths.
        if (!(IsRegularFile(o.device) && access(o.device.c_str(), R_OK) == 0))
            console.Line("error: cannot open " + o.device + (err ? std::string(": ") + strerror(err) : std::string()));
        return kGrabFailed;
    }
    DemuxClose(probe);
    console.Line("reading " + o.device);

    // "Now" is the recording's own time, so that a recording of any age
    // gives the file it gave on its day; a device goes by the machine's
    // clock, as the box goes by its own.
    long long recorded = 0;
    // This applies only without --clock and only to a regular file; a recording with no TOT keeps
    // the clock set from o.clock.
    if (o.clock < 0 && IsRegularFile(o.device) && RecordingTime(o.device, reporter, &recorded)) {
        udovor_sim_setup(nullptr, 0, recorded);
        console.Line("clock: the recording's own time, " + UtcText(recorded) + " (its first TOT)");
    }

    bool temporary = o.output.empty() && !o.xmltv.empty();
    // With --xmltv guide.xml alone the EPG file is a temporary one; with no options it is epg.dat;
    // with -o x.dat it is x.dat.
    std::string epg = !o.output.empty() ? o.output : temporary ? TemporaryEpgFile() : kDefaultGrabOutput;
    if (epg.empty()) {
        console.Line(std::string("error: cannot create a temporary file: ") + strerror(errno));
        return kGrabFailed;
    }
    // The paths are recorded before the capture starts, so a timeout during it still removes the
    // half-written files.
    Leave(0, SafeSaveTempName(epg));
    if (temporary)
        Leave(1, epg);
    if (!o.xmltv.empty() && o.xmltv != "-")
        Leave(2, SafeSaveTempName(o.xmltv));

    reporter.SetTarget(epg);
    EpgCapture cap(reporter);
    reporter.Follow(cap.capture());
    cap.SetDevicePath(o.device.c_str());
    cap.SetMaxClockCorrection(kMaxGrabClockCorrection);
    CaptureResult end = cap.Run(epg.c_str());
    // Prints the total of the last counted step, which no later StepStarted would end.
    reporter.EndStep();

    switch (end) {
    case CaptureResult::kDone:
    case CaptureResult::kPartial:
        break;
    case CaptureResult::kNothingCaptured:
        // Without kept(), a header-only file was written, and the run goes on to the XMLTV and the
        // warning below.
        if (reporter.kept())
            return kGrabNothingCaptured;  // the hook said so
        break;
    case CaptureResult::kClockRefused:
        console.Line("error: a clock correction of " + std::to_string(cap.clockCorrection()) +
                     " s is beyond 12 hours: set the machine's clock or give --clock; nothing written");
        return kGrabFailed;
    case CaptureResult::kSectionsLost:
        return kGrabSectionsLost;
    case CaptureResult::kFailed:
        return kGrabFailed;
    }
    bool nothing = end == CaptureResult::kNothingCaptured;

    if (!o.xmltv.empty()) {
        // An existing XMLTV file is kept unchanged when nothing was captured; standard output has
        // no earlier file to keep.
        if (nothing && o.xmltv != "-" && Exists(o.xmltv)) {
            console.Line("error: nothing captured (no event): " + o.xmltv + " kept as it was");
            if (temporary)
                unlink(epg.c_str());
            return kGrabNothingCaptured;
        }
        console.Line("writing XMLTV " + (o.xmltv == "-" ? std::string("to standard output") : o.xmltv) + "...");
        std::string error;
        bool ok = xmltv::ExportXmltv(epg.c_str(), o.xmltv.c_str(), o.charset.empty() ? nullptr : o.charset.c_str(),
                                     &error);
        // The temporary EPG file is removed whether or not the export worked.
        if (temporary)
            unlink(epg.c_str());
        if (!ok) {
            console.Line("error: " + error);
            return kGrabFailed;
        }
    }
    if (nothing) {
        console.Line("warning: nothing captured (no event): the guide written holds no programme");
        return kGrabNothingCaptured;
    }
    console.Line(end == CaptureResult::kPartial ? "done, with parts missing" : "done");
    // kPartial maps to kGrabIncomplete and kDone to kGrabDone.
    return end == CaptureResult::kPartial ? kGrabIncomplete : kGrabDone;
}

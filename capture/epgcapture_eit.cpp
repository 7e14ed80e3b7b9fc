// The capture from the standard event tables: time offset, events and
// service names, the file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "capture/dvb_text.h"
#include "capture/eit_guide.h"
#include "capture/eit_reader.h"
#include "capture/eit_writer.h"
#include "capture/epgcapture.h"
#include "capture/tot.h"
#include "common/boxenv.h"
#include "common/diagnostics.h"
#include "common/settings.h"
#include "epgfile/epgfile.h"

namespace {

// The themes of content_nibble_level_1, labels with their defaults.
struct ThemeLabel {
    int level;
    const char* key;
    const char* text;
};
const ThemeLabel kThemeLabels[] = {
    {0x1, "lbThemeFilm", "Film"},         {0x2, "lbThemeNews", "News"},
    {0x3, "lbThemeShow", "Show"},         {0x4, "lbThemeSport", "Sport"},
    {0x5, "lbThemeChildren", "Children"}, {0x6, "lbThemeMusic", "Music"},
    {0x7, "lbThemeArts", "Arts"},         {0x8, "lbThemeSociety", "Society"},
    {0x9, "lbThemeEducation", "Education"}, {0xA, "lbThemeLeisure", "Leisure"},
};

// Lines of gaps told at the end of an incomplete capture.
const size_t kMissingLines = 10;

const char* EndText(EitReadEnd end)
{
    switch (end) {
    case EitReadEnd::kSignalLost:
        return "the signal was lost";
    case EitReadEnd::kStalled:
        return "sections announced by the broadcast never came";
    case EitReadEnd::kTimeBound:
        return "the capture reached its time bound";
    default:
        return "";
    }
}

bool Exists(const char* name)
{
    struct stat st;
    return name && *name && stat(BoxPath(name).c_str(), &st) == 0;
}

}  // namespace

CaptureEnd EpgCapture::RunEit(const char* fileName)
{
    DvbText text(eit_.charset, eit_.defaultCharset);
    if (!text.ok()) {
        myerror("Unknown character set: ",
                (eit_.charset.empty() ? eit_.defaultCharset : eit_.charset + " / " + eit_.defaultCharset).c_str());
        return CaptureEnd::kFailed;
    }
    TotZone zone;
    if (!eit_.country.empty() && !ParseTotZone(eit_.country.c_str(), &zone)) {
        myerror("Not a country (ISO 3166 alpha-3, region after /): ", eit_.country.c_str());
        return CaptureEnd::kFailed;
    }

    // The event tables' filters first: their sections wait in the demux
    // while the time offset is read, which may take a good part of a turn.
    EitFilters filters(demuxDevice_);

    StepStarted(CaptureStep::kTimeOffset);
    if (GetTimeOffset() == -1) {
        StepFailed(CaptureStep::kTimeOffset, false);
        return CaptureEnd::kFailed;
    }
    if (maxClockCorrection_ >= 0 && (clockCorrection_ > maxClockCorrection_ || clockCorrection_ < -maxClockCorrection_))
        return CaptureEnd::kClockRefused;

    StepStarted(CaptureStep::kEvents);
    EitCollector c;
    EitReadFigures figures;
    const EitReadEnd end = ReadEventTables(filters, c, &figures, [this](const EitCollector& k) {
        const long wanted = k.tracker().SectionsWanted();
        const long seen = std::min(k.tracker().SectionsSeen(), wanted);
        const int percent = wanted > 0 ? static_cast<int>(100 * seen / wanted) : 0;
        EventsCounted(k.services(), k.events(), percent);
    });
    if (end == EitReadEnd::kNoDevice) {
        myerror("DEMUX DEVICE ");
        StepFailed(CaptureStep::kEvents, false);
        return CaptureEnd::kFailed;
    }
    if (c.eit().empty()) {
        myerror("No event information on this transponder");
        StepFailed(CaptureStep::kEvents, false);
        return CaptureEnd::kFailed;
    }
    bool partial = false;
    if (end != EitReadEnd::kComplete) {
        partial = true;
        EventsMissing(std::string("Event tables incomplete: ") + EndText(end) + "\n" +
                      DescribeMissing(c.tracker().Missing(), kMissingLines));
    }
    if (!figures.namesComplete) {
        partial = true;
        EventsMissing("Service names incomplete: no SDT for some transport streams\n");
    }

    StepStarted(CaptureStep::kSaving);
    EitGuideOptions o;
    o.language = eit_.language;
    o.now = static_cast<long>(BoxTime());
    o.maxText = kEpgMaxText;
    for (const ThemeLabel& l : kThemeLabels)
        o.themes[l.level] = ReadINIValue(l.key, l.text);
    const std::vector<GuideChannel> guide = BuildEitGuide(c, text, o);
    if (guide.empty() && Exists(fileName)) {
        NothingCaptured();
        StepFailed(CaptureStep::kSaving, false);
        return CaptureEnd::kNothingCaptured;
    }
    if (WriteEitFile(guide, cap_->offsets, fileName) != 0) {
        StepFailed(CaptureStep::kSaving, false);
        return CaptureEnd::kFailed;
    }
    return guide.empty() ? CaptureEnd::kNothingCaptured : partial ? CaptureEnd::kPartial : CaptureEnd::kDone;
}

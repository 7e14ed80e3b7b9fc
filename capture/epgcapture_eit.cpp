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
#include "common/settings.h"
#include "epgfile/epgfile.h"

namespace {

// The themes of content_nibble_level_1, labels with their defaults.
struct ThemeLabel {
    int level;
    const char* key;
    const char* text;
};
// The level indexes the guide options' themes; key is looked up with ReadINIValue on each run, and
// text is the default when the setting is absent.
const ThemeLabel kThemeLabels[] = {
    {0x1, "lbThemeFilm", "Film"},         {0x2, "lbThemeNews", "News"},
    {0x3, "lbThemeShow", "Show"},         {0x4, "lbThemeSport", "Sport"},
    {0x5, "lbThemeChildren", "Children"}, {0x6, "lbThemeMusic", "Music"},
    {0x7, "lbThemeArts", "Arts"},         {0x8, "lbThemeSociety", "Society"},
    {0x9, "lbThemeEducation", "Education"}, {0xA, "lbThemeLeisure", "Leisure"},
};

// Lines of gaps told at the end of an incomplete capture.
const size_t kMissingLines = 10;

// The reason for an incomplete read. RunEit calls it only after kNoDevice has returned and only
// for an end other than kComplete; any other end gives an empty reason.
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

// A null or empty name gives false, so RunEit then writes an empty guide instead of keeping a
// file.
bool Exists(const char* name)
{
    struct stat st;
    return name && *name && stat(BoxPath(name).c_str(), &st) == 0;
}

}  // namespace

// Checks the settings, reads the time offset, collects the event tables, reports what is missing,
// then builds and writes the guide. It returns kFailed on a bad setting, device, offset or write
// failure. It returns kNothingCaptured for an empty guide: an existing file is then left as it
// was, and without one the empty guide is still written. It returns kPartial when tables or names
// were incomplete, and kDone otherwise.
CaptureResult EpgCapture::RunEit(const char* fileName)
{
    DvbText text(eit_.charset, eit_.defaultCharset);
    if (!text.ok()) {
        const std::string sets = eit_.charset + " / " + eit_.defaultCharset;
        reporter_.Error("Unknown character set: ", sets.c_str());
        return CaptureResult::kFailed;
    }
    TotZone zone;
    // An empty country skips the check; a non-empty one must parse, or the run stops before any
    // filter is opened.
    if (!eit_.country.empty() && !ParseTotZone(eit_.country.c_str(), &zone)) {
        reporter_.Error("Not a country (ISO 3166 alpha-3, region after /): ", eit_.country.c_str());
        return CaptureResult::kFailed;
    }

    // The event tables' filters first: their sections wait in the demux
    // while the time offset is read, which may take a good part of a turn.
    EitFilters filters(demuxDevice_, reporter_);

    // Any result other than kDone ends the run with that same result.
    const CaptureResult offset = TimeOffsetStep();
    if (offset != CaptureResult::kDone)
        return offset;

    reporter_.StepStarted(CaptureStep::kEvents);
    EitCollector c;
    EitReadFigures figures;
    // Sections seen are clamped to those wanted, so more arrivals than announced never show as,
    // say, 120 of 100.
    const EitReadEnd end = ReadEventTables(filters, c, &figures, [this](const EitCollector& k) {
        CaptureProgress p;
        p.services = k.services();
        p.events = static_cast<int>(k.events());
        const long wanted = k.tracker().SectionsWanted();
        p.sectionsCollected = static_cast<int>(std::min(k.tracker().SectionsSeen(), wanted));
        p.sectionsExpected = static_cast<int>(wanted);
        reporter_.Progress(CaptureStep::kEvents, p);
    });
    if (end == EitReadEnd::kNoDevice) {
        reporter_.Error("DEMUX DEVICE ");
        reporter_.StepFailed(CaptureStep::kEvents, false);
        return CaptureResult::kFailed;
    }
    // An empty collection fails whatever the end, so an incomplete read is reported as partial
    // only when some table was kept.
    if (c.eit().empty()) {
        reporter_.Error("No event information on this transponder");
        reporter_.StepFailed(CaptureStep::kEvents, false);
        return CaptureResult::kFailed;
    }
    // What is missing: the reason as an error, each gap as a log line.
    bool partial = false;
    if (end != EitReadEnd::kComplete) {
        partial = true;
        const std::string why = std::string("Event tables incomplete: ") + EndText(end);
        reporter_.Error(why.c_str());
        const std::string gaps = DescribeMissing(c.tracker().Missing(), kMissingLines);
        // Splits at each LF. The last piece has no LF, so eol is npos and substr takes the rest,
        // and at jumps to the end. "a\nb" logs "missing: a" and "missing: b"; an empty text logs
        // nothing.
        for (size_t at = 0; at < gaps.size();) {
            const size_t eol = gaps.find('\n', at);
            const std::string line = "missing: " + gaps.substr(at, eol - at);
            reporter_.Log(line.c_str());
            at = eol == std::string::npos ? gaps.size() : eol + 1;
        }
    }
    if (!figures.namesComplete) {
        partial = true;
        reporter_.Error("Service names incomplete: no SDT for some transport streams");
    }

    reporter_.StepStarted(CaptureStep::kSaving);
    EitGuideOptions o;
    o.language = eit_.language;
    o.now = static_cast<long>(BoxTime());
    o.maxText = kEpgMaxText;
    for (const ThemeLabel& l : kThemeLabels)
        o.themes[l.level] = ReadINIValue(l.key, l.text);
    const std::vector<GuideChannel> guide = BuildEitGuide(c, text, o);
    // An empty guide overwrites nothing that exists.
    if (guide.empty() && Exists(fileName)) {
        reporter_.NothingCaptured();
        reporter_.StepFailed(CaptureStep::kSaving, false);
        return CaptureResult::kNothingCaptured;
    }
    if (WriteEitFile(guide, cap_->offsets, fileName, reporter_) != 0) {
        reporter_.StepFailed(CaptureStep::kSaving, false);
        return CaptureResult::kFailed;
    }
    // An empty guide counts as nothing captured even after it is written; incompleteness outranks
    // kDone.
    return guide.empty() ? CaptureResult::kNothingCaptured : partial ? CaptureResult::kPartial : CaptureResult::kDone;
}

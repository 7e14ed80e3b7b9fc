// The guide a capture of the event tables gives: one channel per service
// with events, named by the SDT, its events in ascending start.
//
// Choices where the tables leave room:
//   - events come from the schedule; a present or following event that no
//     schedule section carries (by event_id) is added, so that a service
//     whose schedule lacks the running event still shows it;
//   - events without a start (all ones) or with a duration that is not BCD
//     are left out, and so are events that ended by now;
//   - overlaps are resolved as the XMLTV importer does: of events with the
//     same start the later one wins (schedule over present/following), an
//     event that runs into the next one ends where the next begins;
//   - a duration beyond the file's 16-bit seconds is held to 65535;
//   - a service the SDT does not name is named by its service id;
//   - channels in the order of the SDT (actual transport stream first),
//     then the services it does not name, by network, stream and id.
#ifndef UDOVOR_CAPTURE_EIT_GUIDE_H
#define UDOVOR_CAPTURE_EIT_GUIDE_H

#include <cstdint>
#include <string>
#include <vector>

#include "capture/dvb_text.h"
#include "capture/eit_collector.h"
#include "capture/eit_texts.h"
#include "epgfile/epgfile.h"

struct GuideEvent {
    int64_t start = 0;  // Unix seconds
    int32_t duration = 0;
    std::string title;
    std::string theme;
    std::string summary;  // empty: none
};

struct GuideChannel {
    uint16_t serviceId = 0;
    std::string name;
    std::vector<GuideEvent> events;
};

struct EitGuideOptions {
    std::string language;  // ISO 639-2, or empty
    long now = 0;          // events that ended by then are left out
    // The theme of each content_nibble_level_1 (empty: none).
    std::string themes[kContentLevels];
    // Texts are cut to this many bytes (at a character's boundary).
    size_t maxText = 0;
};

std::vector<GuideChannel> BuildEitGuide(const EitCollector& c, DvbText& text, const EitGuideOptions& o);

// Cuts s to at most max bytes, not inside a UTF-8 character.
void CutText(std::string* s, size_t max);

#endif

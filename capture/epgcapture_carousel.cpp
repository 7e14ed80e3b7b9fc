// The carousel reads of a capture: one full turn of the title
// carousel and of the summary carousel.
//
// What the broadcast can do to a carousel read, and what happens then:
//   - the signal drops (reads time out): up to kMaxFailedReads failed reads
//     in a row are waited out; then the read gives up as a failed read does;
//   - no summary ever comes: kMaxFailedReadsBeforeFirstSummary end the wait;
//   - the section that began the turn never comes again (its hour or its
//     programme has gone from the carousel meanwhile): after
//     kMaxTurnSections sections the read gives up with a box;
//   - the demux says sections were lost (the reader fell behind): the turn
//     does not count and is read again from the next marker (titles) or the
//     next end mark (summaries), up to kMaxTurnRereads times; then the titles
//     fail, and the summaries end as a failed read does, with what the last
//     turn got;
//   - more titles or summaries than the records hold, markers for hours
//     outside the week's table: dropped.
#include <cstring>
#include <new>

#include "capture/demux.h"
#include "capture/epgcapture.h"
#include "capture/mhw_summaries.h"
#include "capture/mhw_titles.h"

CaptureResult EpgCapture::GetTitles()
{
    CaptureData& cap = *cap_;
    cap.ClearTitles();
    cap.ClearMarkers();

    int handle = OpenTable("DEMUX DEVICE ", kTitlePid, kTitleTableId);
    if (handle < 0)
        return CaptureResult::kFailed;

    int n;
    for (int seen = 0;; ++seen) {
        n = ReadSection(handle);
        if (n == kDemuxLostSections && seen < kMaxTurnSections)
            continue;  // nothing taken yet
        if (n < 0 || seen >= kMaxTurnSections) {
            reporter_.Error("Not on EPG Channel!");
            CloseTable(handle);
            return CaptureResult::kFailed;
        }
        if (IsMarkerSection(sectionBuffer_, static_cast<size_t>(n)))
            break;
    }
    uint8_t first[kTitleSectionSize];
    memcpy(first, sectionBuffer_, kTitleSectionSize);

    bool full = false;
    bool take = true;    // the buffer holds a section not yet taken
    bool lost = false;   // this turn lost sections
    int rereads = 0;
    int failed = 0;
    for (int sections = 0, turnStart = 0;; ++sections) {
        int day, hour;
        if (take && n == static_cast<int>(kTitleSectionSize)) {
            if (IsMarkerSection(sectionBuffer_, kTitleSectionSize)) {
                if (MarkerCell(sectionBuffer_, kTitleSectionSize, &day, &hour))
                    cap.hourMarkers[day][hour] = cap.titleCount();
            } else if (cap.titleCount() < kMaxTitles) {
                TitleRecord* t = cap.NewTitle();
                if (!t) {
                    reporter_.Error("Memory allocation problem");
                    CloseTable(handle);
                    return CaptureResult::kFailed;
                }
                DecodeTitleSection(sectionBuffer_, kTitleSectionSize, cap.dayBase, cap.dayBaseWeekday, t);
                Found(CaptureStep::kTitles, cap.titleCount());
            } else if (!full) {
                full = true;
                reporter_.Log("Title list full, further titles dropped:", cap.titleCount());
            }
        }

        n = ReadSection(handle);
        take = n != kDemuxLostSections;
        if (!take) {
            lost = true;
            failed = 0;
        } else {
            if (n != static_cast<int>(kTitleSectionSize))
                reporter_.Error("Warning, wrong size table : \n", n);
            bool marker = n == static_cast<int>(kTitleSectionSize) &&
                          IsMarkerSection(sectionBuffer_, kTitleSectionSize);
            if (lost && marker) {
                if (rereads >= kMaxTurnRereads) {
                    CloseTable(handle);  // the driver tells
                    return CaptureResult::kSectionsLost;
                }
                // The turn begins again at this marker.
                ++rereads;
                reporter_.TurnReread(CaptureStep::kTitles, rereads);
                cap.ClearTitles();
                cap.ClearMarkers();
                full = false;
                memcpy(first, sectionBuffer_, kTitleSectionSize);
                lost = false;
                turnStart = sections + 1;
                continue;
            }
            if (!lost && (n == 0 || (n == static_cast<int>(kTitleSectionSize) &&
                                     memcmp(sectionBuffer_, first, kTitleSectionSize) == 0)))
                break;
            failed = n < 0 ? failed + 1 : 0;
        }
        if (failed >= kMaxFailedReads) {
            reporter_.Error("Lost the EPG stream while reading titles");
            CloseTable(handle);
            return CaptureResult::kFailed;
        }
        if (sections - turnStart >= kMaxTurnSections) {
            reporter_.Error("The titles carousel did not come round");
            CloseTable(handle);
            return CaptureResult::kFailed;
        }
    }
    CloseTable(handle);
    return CaptureResult::kDone;
}

CaptureResult EpgCapture::GetSummaries()
{
    CaptureData& cap = *cap_;
    cap.ClearSummaries();

    int handle = OpenTable("DEMUX DEVICE ", kSummaryPid, kSummaryTableId);
    if (handle < 0)
        return CaptureResult::kFailed;

    int n;
    int failed = 0;
    for (int seen = 0;; ++seen) {
        n = ReadSection(handle);
        if (n > 0 && IsSummarySection(sectionBuffer_, static_cast<size_t>(n)))
            break;
        if (n != kDemuxLostSections)  // sections are coming: no failed read
            failed = n <= 0 ? failed + 1 : 0;
        if (failed >= kMaxFailedReadsBeforeFirstSummary || seen >= kMaxTurnSections) {
            reporter_.Error("Error reading summaries");
            CloseTable(handle);
            return CaptureResult::kFailed;
        }
    }
    uint8_t endMark[kSummaryHeaderSize];
    memcpy(endMark, sectionBuffer_, kSummaryHeaderSize);

    bool full = false;
    bool lost = false;  // this turn lost sections
    int rereads = 0;
    failed = 0;
    for (int sections = 0, turnStart = 0;; ++sections) {
        if (sections - turnStart > kMaxTurnSections) {
            reporter_.Error("The summaries carousel did not come round");
            CloseTable(handle);
            return CaptureResult::kFailed;
        }
        n = ReadSection(handle);
        if (n == kDemuxLostSections) {
            lost = true;
            failed = 0;
            continue;
        }
        if (n <= 0) {
            if (++failed >= kMaxFailedReads) {
                reporter_.Error("Error reading summaries");
                CloseTable(handle);
                return CaptureResult::kFailed;
            }
            continue;
        }
        failed = 0;
        if (!IsSummarySection(sectionBuffer_, static_cast<size_t>(n)))
            continue;
        bool last = memcmp(sectionBuffer_, endMark, kSummaryHeaderSize) == 0;
        if (last && lost && rereads < kMaxTurnRereads) {
            // The turn begins again after this end mark, which closes it.
            ++rereads;
            reporter_.TurnReread(CaptureStep::kSummaries, rereads);
            cap.ClearSummaries();
            full = false;
            lost = false;
            turnStart = sections + 1;
            continue;
        }
        if (cap.summaryCount < kMaxSummaries) {
            SummaryRecord* s = new (std::nothrow) SummaryRecord;
            if (!s) {
                reporter_.Error("Memory allocation problem");
                CloseTable(handle);
                return CaptureResult::kFailed;
            }
            cap.summaries[cap.summaryCount++].reset(s);
            if (DecodeSummarySection(sectionBuffer_, static_cast<size_t>(n), cap.offsets, s) != 0) {
                reporter_.Error("Memory allocation problem");
                CloseTable(handle);
                return CaptureResult::kFailed;
            }
            Found(CaptureStep::kSummaries, cap.summaryCount);
        } else if (!full) {
            full = true;
            reporter_.Log("Summary list full, further summaries dropped:", cap.summaryCount);
        }
        if (last) {
            CloseTable(handle);
            if (!lost)
                return CaptureResult::kDone;
            // No clean turn within the bound: what the last one got.
            reporter_.Error("Error reading summaries");
            return CaptureResult::kSectionsLost;
        }
    }
}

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
#include "common/diagnostics.h"

int EpgCapture::GetTitles()
{
    CaptureData& cap = *cap_;
    cap.ClearTitles();
    cap.ClearMarkers();
    lostSections_ = false;

    int handle = OpenTable("DEMUX DEVICE ", kTitlePid, kTitleTableId);
    if (handle < 0)
        return -1;

    int n;
    for (int seen = 0;; ++seen) {
        n = ReadSection(handle);
        if (n == kDemuxLostSections && seen < kMaxTurnSections)
            continue;  // nothing taken yet
        if (n < 0 || seen >= kMaxTurnSections) {
            myerror("Not on EPG Channel!");
            CloseTable(handle);
            return -1;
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
                    myerror("Memory allocation problem");
                    CloseTable(handle);
                    return -1;
                }
                DecodeTitleSection(sectionBuffer_, kTitleSectionSize, cap.dayBase, cap.dayBaseWeekday, t);
                TitleCounted(cap.titleCount());
            } else if (!full) {
                full = true;
                Log("Title list full, further titles dropped:", cap.titleCount());
            }
        }

        n = ReadSection(handle);
        take = n != kDemuxLostSections;
        if (!take) {
            lost = true;
            failed = 0;
        } else {
            if (n != static_cast<int>(kTitleSectionSize))
                myerror("Warning, wrong size table : \n", n);
            bool marker = n == static_cast<int>(kTitleSectionSize) &&
                          IsMarkerSection(sectionBuffer_, kTitleSectionSize);
            if (lost && marker) {
                if (rereads >= kMaxTurnRereads) {
                    lostSections_ = true;  // the driver tells
                    CloseTable(handle);
                    return -1;
                }
                // The turn begins again at this marker.
                ++rereads;
                TurnReread(CaptureStep::kTitles, rereads);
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
            myerror("Lost the EPG stream while reading titles");
            CloseTable(handle);
            return -1;
        }
        if (sections - turnStart >= kMaxTurnSections) {
            myerror("The titles carousel did not come round");
            CloseTable(handle);
            return -1;
        }
    }
    CloseTable(handle);
    return 0;
}

int EpgCapture::GetSummaries()
{
    CaptureData& cap = *cap_;
    cap.ClearSummaries();
    lostSections_ = false;

    int handle = OpenTable("DEMUX DEVICE ", kSummaryPid, kSummaryTableId);
    if (handle < 0)
        return -1;

    int n;
    int failed = 0;
    for (int seen = 0;; ++seen) {
        n = ReadSection(handle);
        if (n > 0 && IsSummarySection(sectionBuffer_, static_cast<size_t>(n)))
            break;
        if (n != kDemuxLostSections)  // sections are coming: no failed read
            failed = n <= 0 ? failed + 1 : 0;
        if (failed >= kMaxFailedReadsBeforeFirstSummary || seen >= kMaxTurnSections) {
            myerror("Error reading summaries");
            CloseTable(handle);
            return 1;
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
            myerror("The summaries carousel did not come round");
            CloseTable(handle);
            return 1;
        }
        n = ReadSection(handle);
        if (n == kDemuxLostSections) {
            lost = true;
            failed = 0;
            continue;
        }
        if (n <= 0) {
            if (++failed >= kMaxFailedReads) {
                myerror("Error reading summaries");
                CloseTable(handle);
                return 1;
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
            TurnReread(CaptureStep::kSummaries, rereads);
            cap.ClearSummaries();
            full = false;
            lost = false;
            turnStart = sections + 1;
            continue;
        }
        if (cap.summaryCount < kMaxSummaries) {
            SummaryRecord* s = new (std::nothrow) SummaryRecord;
            if (!s) {
                myerror("Memory allocation problem");
                CloseTable(handle);
                return -1;
            }
            cap.summaries[cap.summaryCount++].reset(s);
            if (DecodeSummarySection(sectionBuffer_, static_cast<size_t>(n), cap.offsets, s) != 0) {
                myerror("Memory allocation problem");
                CloseTable(handle);
                return -1;
            }
            SummaryCounted(cap.summaryCount);
        } else if (!full) {
            full = true;
            Log("Summary list full, further summaries dropped:", cap.summaryCount);
        }
        if (last) {
            CloseTable(handle);
            if (!lost)
                return 0;
            // No clean turn within the bound: what the last one got.
            myerror("Error reading summaries");
            lostSections_ = true;
            return 1;
        }
    }
}

/*
 * Converts times between box and provider-local bases, and resets or checks the capture's hour
 * markers, titles and summaries; -1 marks an hour with no marker.
 */
#include "capture/capture_data.h"

#include <new>

long ToProviderLocal(const TimeOffsets& o, long t)
{
    // E.g. offsets 3600 and 7200 with the change at 1000: t 999 gives 4599, t 1000 gives 8200.
    return t + (t < o.timeOfChange ? o.currentOffset : o.nextOffset);
}

long ToBoxTime(const TimeOffsets& o, long t)
{
    return t - (t < o.timeOfChange ? o.currentOffset : o.nextOffset);
}

void CaptureData::ClearMarkers()
{
    for (auto& day : hourMarkers)
        for (int& entry : day)
            entry = -1;
}

bool CaptureData::AnyMarker() const
{
    for (const auto& day : hourMarkers)
        for (int entry : day)
            if (entry != -1)
                return true;
    return false;
}

TitleRecord* CaptureData::NewTitle()
{
    try {
        titles.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &titles.back();
}

void CaptureData::ClearTitles()
{
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<TitleRecord>().swap(titles);
}

void CaptureData::ClearSummaries()
{
    for (int i = 0; i < summaryCount; ++i)
        summaries[i].reset();
    summaryCount = 0;
}

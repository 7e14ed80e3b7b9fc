/*
 * Reads one TOT from the configured demux device and reports which step failed. The first usable
 * offset entry then gives the provider's local time and the corrected current and next offsets.
 */
#include "capture/transponder_time.h"

#include <cstdint>

#include "capture/demux.h"
#include "capture/tot.h"
#include "capture/totreading.h"
#include "common/boxenv.h"
#include "common/settings.h"
#include "common/textsize.h"

int GetTransponderTime(long* timeOfChange, int* currentOffset, int* nextOffset, CaptureReporter& reporter)
{
    char device[kTextSize];
    // An empty or missing setting falls back to the default device path.
    CopyText(device, ReadINIValue("dvbDevice", "/dev/dvb/card0/demux0"), sizeof device);

    uint8_t section[kMaxSectionSize];
    TotReading read = ReadTotSection(device, section, OnFilterFailure::kReadOn, reporter);
    if (!read.opened) {
        reporter.Error("Cannot open DEMUX DEVICE for T. Time: ", device);
        return -1;
    }
    if (!read.filtered)
        reporter.Error("DMX SET FILTER:");  // not fatal here: the read tells
    const int n = read.length;
    if (n <= 0) {
        reporter.Error("Error while reading Time Offset Table");
        return -1;
    }

    TotInfo tot;
    // A section with no usable entry returns 0 and leaves every output pointer's target unchanged.
    if (DecodeTot(section, static_cast<size_t>(n), &tot) != 0)
        return 0;
    // Example: a box clock two hours behind the broadcast gives +7200, added to both offsets
    // below.
    int correction = ClockCorrection(tot.utc, static_cast<long>(BoxTime()));
    if (timeOfChange)
        *timeOfChange = tot.entry.time_of_change;
    if (currentOffset)
        *currentOffset = EntryLocalOffset(&tot.entry) + correction;
    if (nextOffset)
        *nextOffset = EntryNextOffset(&tot.entry) + correction;
    // The sum is formed in 64 bits before narrowing. Unlike the offsets, the returned time carries
    // no clock correction.
    return static_cast<int>(static_cast<int64_t>(tot.utc) + EntryLocalOffset(&tot.entry));
}

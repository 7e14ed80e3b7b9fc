/*
 * Streams a guide through the EPG file writer: a header with the time offsets, then, per channel,
 * a block of its events in order; WriteEitFile wraps this in the capture file's saving.
 */
#include "capture/eit_writer.h"

#include "capture/epgwriter.h"

#include <string>

#include "epgfile/eventwriter.h"

int WriteEitData(const std::vector<GuideChannel>& guide, const TimeOffsets& offsets, FILE* f,
                 CaptureReporter* reporter)
{
    EpgFileWriter out(f);
    out.Header(offsets.currentOffset, offsets.nextOffset, offsets.timeOfChange);
    int slot = 0;
    for (const GuideChannel& ch : guide) {
        // After a failed write no further channel is begun, and Finish still gives the result.
        if (!out.ok())
            break;
        if (reporter)
            reporter->ChannelWriting(slot++);
        out.OpenChannel(std::to_string(ch.serviceId).c_str(), ch.name.c_str());
        int sequence = 0;
        for (const GuideEvent& g : ch.events) {
            EpgEventOut e;
            // Events are numbered from 0 within each channel, and an empty summary is passed as
            // null.
            e.sequence = sequence++;
            e.start = static_cast<int>(g.start);
            e.duration = g.duration;
            e.localStart = static_cast<int>(ToProviderLocal(offsets, static_cast<long>(g.start)));
            e.title = g.title.c_str();
            e.theme = g.theme.c_str();
            e.summary = g.summary.empty() ? nullptr : g.summary.c_str();
            out.Event(e);
        }
        out.CloseChannel();
    }
    return out.Finish();
}

int WriteEitFile(const std::vector<GuideChannel>& guide, const TimeOffsets& offsets, const char* fileName,
                 CaptureReporter& reporter)
{
    return SaveCaptureFile(fileName, reporter,
                           [&](FILE* f) { return WriteEitData(guide, offsets, f, &reporter); });
}

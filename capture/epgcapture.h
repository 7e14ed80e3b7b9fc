// One capture of the broadcaster's guide, without a screen: the table reads
// (time offset, titles, themes, channel names, summaries), each a whole
// open / filter / read / stop / close on the demux device, the writer of
// the EPG data file, and Run, the one sequence of them. Errors, log lines
// and progress go to the reporter it is given (capture/capture_reporter.h).
#ifndef UDOVOR_CAPTURE_EPGCAPTURE_H
#define UDOVOR_CAPTURE_EPGCAPTURE_H

#include <cstdint>
#include <memory>
#include <string>

#include "capture/capture_data.h"
#include "capture/capture_reporter.h"
#include "capture/tot.h"
#include "common/textsize.h"

const int kSectionBufferSize = 4098;  // a full read and room for a terminator

// The bounds of a carousel read, which must neither wait for ever nor
// pass a turn with holes for a whole one:
//   - this many failed reads in a row (each up to the filter's 5 s
//     time-out) end it, which outlasts a short dropout of the signal;
const int kMaxFailedReads = 5;
//   - waiting for the first summary, fewer end the wait: a filter that went
//     two whole time-outs without one section of the table means that the
//     transponder carries no summaries, and the titles already read are
//     written without them rather than after a long wait (one failed read
//     is still passed over, as a short dropout);
const int kMaxFailedReadsBeforeFirstSummary = 2;
//   - a turn that has not come round after this many sections (more than
//     the records can hold) is given up;
const int kMaxTurnSections = 2 * (kMaxTitles + kMarkerDays * kMarkerHours);
//   - a turn that lost sections is read again this many times at most: a
//     reader that fell behind once (a burst, a box left open while the
//     broadcast went on) gets a clean turn at the next try, while one that
//     loses sections turn after turn (a receiver too slow for the stream,
//     reception that keeps breaking up) would otherwise never end.
const int kMaxTurnRereads = 3;
//   - a single-section read (time offset, channel names, themes) passes over
//     kMaxLostReports reports of lost sections (capture/demux.h).

// Where the guide comes from: the broadcaster's own tables (the default),
// or the standard DVB event tables (EIT, SDT).
enum class EpgSource { kMhw, kEit };

// The settings of a capture from the event tables.
struct EitOptions {
    std::string language;        // ISO 639-2; empty: the first of each text
    std::string charset;         // the box's set; empty: ISO-8859-15
    std::string defaultCharset;  // texts that name no table; empty: ISO/IEC 6937
    std::string country;         // the TOT entry, "DEU" or "ESP/1"; empty: the country table
};

class EpgCapture {
public:
    // reporter outlives the capture.
    explicit EpgCapture(CaptureReporter& reporter);
    ~EpgCapture();
    EpgCapture(const EpgCapture&) = delete;
    EpgCapture& operator=(const EpgCapture&) = delete;

    // The whole capture into fileName: time offset, titles, themes, channel
    // names, summaries, save, each step told to the reporter.
    CaptureResult Run(const char* fileName);
    // The source of the next Runs (the broadcaster's tables unless told).
    void SetSource(EpgSource source, const EitOptions& options = EitOptions())
    {
        source_ = source;
        eit_ = options;
    }
    // A clock correction beyond this many seconds either way is refused
    // (negative: none is).
    void SetMaxClockCorrection(long seconds) { maxClockCorrection_ = seconds; }

    // Table reads, each a whole open / filter / read / stop / close.
    int SetFiltSection(int handle, unsigned short pid, unsigned char tableId);
    // Each kDone, kFailed after its errors, or kSectionsLost (the carousels:
    // sections lost in every turn).
    CaptureResult ParseTOT();
    CaptureResult GetTimeOffset();
    CaptureResult GetChannelNames();
    CaptureResult GetThemes();
    CaptureResult GetTitles();
    CaptureResult GetSummaries();
    CaptureResult SaveEpgData(const char* fileName);

    void ProviderLocalTime2UTC(long* t);
    void UTC2ProviderLocalTime(long* t);
    int timezonecmp(const item_local_time_offset_struct* entry, const char* code, int region);
    void strclean(char* text);

    // What the capture holds.
    CaptureData& capture() { return *cap_; }
    const CaptureData& capture() const { return *cap_; }
    void SetDevicePath(const char* path);
    // The last time offset read's clock correction (seconds).
    int clockCorrection() const { return clockCorrection_; }

private:
    // Opens the device and sets the filter: a handle, or -1 after the
    // failure's box (openFailText when the device cannot be opened).
    int OpenTable(const char* openFailText, uint16_t pid, uint8_t tableId);
    void CloseTable(int handle);
    int ReadSection(int handle);
    // The same, passing over reports of lost sections.
    int ReadOneSection(int handle);
    CaptureResult Save(const char* fileName, long now);
    // The capture from the event tables (capture/epgcapture_eit.cpp).
    CaptureResult RunEit(const char* fileName);
    CaptureResult TimeOffsetStep();
    // The running step's count of records so far.
    void Found(CaptureStep step, int count);

    CaptureReporter& reporter_;
    char demuxDevice_[kTextSize];
    uint8_t sectionBuffer_[kSectionBufferSize];
    int clockCorrection_ = 0;
    long maxClockCorrection_ = -1;
    EpgSource source_ = EpgSource::kMhw;
    EitOptions eit_;
    // The big tables live on the heap: a download window is a local object
    // of its opener.
    std::unique_ptr<CaptureData> cap_;
};

#endif

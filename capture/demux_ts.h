// A recorded MPEG transport stream replayed as an endless broadcast:
//   - every open starts at the beginning of the file; the end wraps round to
//     the beginning, and the wrap is a discontinuity like a jump of the
//     continuity counter: the section being reassembled is dropped, and
//     reassembly starts again at the next packet that starts a section;
//   - sections are reassembled as a real demux does (pointer field, sections
//     across packets, several in one packet, stuffing, adaptation fields,
//     other PIDs and null packets between) and pass the filter under its mask;
//   - a read that finds no matching section in a whole pass of the file fails
//     at once, as the time-out of a real device would;
//   - packets of the filter's PID that went missing inside the file (a jump
//     of the continuity counter) or came with the transport error bit are
//     lost sections: the next read says so, once until a section comes.
#ifndef UDOVOR_CAPTURE_DEMUX_TS_H
#define UDOVOR_CAPTURE_DEMUX_TS_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "capture/capture_reporter.h"
#include "capture/demux.h"

const size_t kTsPacketSize = 188;
const uint8_t kTsSyncByte = 0x47;

// Reports "Not a transport stream: " and the path as an error, and gives
// null, for a file that is empty, not a whole number of packets or not
// synchronised; null without an error when the file cannot be opened. A
// stream found broken later is reported there too, once.
std::unique_ptr<DemuxSource> OpenRecordedStream(const char* path, CaptureReporter& reporter);

#endif

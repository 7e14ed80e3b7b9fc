// A section filter's buffer must hold what comes while its reader does not
// read. The kernel's default (8 KiB) is 3 ms of a 20 Mbit/s feed of guide
// data; a box's GUI thread stops reading for far longer whenever it draws
// (up to about 200 ms), and a carousel turn that loses a section is read
// again, which costs a whole turn. So each table asks for its rate times
// the longest stall it is to absorb, kStallMs.
//
// Rates: the carousels at the most we feed them in the kernel tests, the
// demo broadcast at 20 Mbit/s, where the titles' PID carries 16 % of it
// and the summaries 83 % (on air the guide shares its transponder with
// programmes and runs slower). The single-section tables need only room
// for one section and the next: each comes once a turn, and the reader
// takes the first. The standard event tables (one filter for every EIT
// table id) run at up to some 5 Mbit/s on a satellite with a long
// schedule; their SDT keeps the kernel's default: it is read after them,
// and what overflows meanwhile comes again within seconds.
//
// Memory: the kernel allocates the buffer (vmalloc) when the filter is
// set and frees it when the device is closed. Table reads never overlap,
// so at most one carousel's buffer is held: 520 KiB while the summaries
// are read, 124 KiB for the titles, 156 KiB for the event tables (and 8
// KiB for their SDT beside it), 8 KiB otherwise, and 8 KiB more while a
// listing reads the transponder's time.
#include "capture/filter_buffer.h"

#include "capture/eit.h"
#include "capture/mhw_channels.h"
#include "capture/mhw_summaries.h"
#include "capture/mhw_titles.h"
#include "capture/tot.h"

namespace {

const long kStallMs = 250;  // a 200 ms draw and a margin to catch up

struct TableRate {
    uint16_t pid;
    uint8_t tableId;
    long bitsPerSecond;  // 0: a single-section table
};

const TableRate kTables[] = {
    {kTitlePid, kTitleTableId, 4000000},        // 20 Mbit/s x 16 %, rounded up
    {kSummaryPid, kSummaryTableId, 17000000},   // 20 Mbit/s x 83 %, rounded up
    {kTotPid, kTotTableId, 0},
    {kMhwTablePid, kChannelTableId, 0},
    {kMhwTablePid, kThemeTableId, 0},
    {kEitPid, kEitFilterByte, 5000000},
};

// Whole pages, and never less than the kernel's default.
size_t Buffer(long bitsPerSecond)
{
    const size_t kPage = 4096;
    const size_t bytes = static_cast<size_t>(bitsPerSecond / 8 * kStallMs / 1000);
    const size_t pages = (bytes + kPage - 1) / kPage * kPage;
    return pages > kKernelDefaultBuffer ? pages : kKernelDefaultBuffer;
}

}  // namespace

size_t FilterBufferSize(uint16_t pid, uint8_t tableId)
{
    for (const TableRate& t : kTables)
        if (t.pid == pid && t.tableId == tableId)
            return Buffer(t.bitsPerSecond);
    return 0;
}

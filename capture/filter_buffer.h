// How much each table's filter asks the kernel to keep for a reader that
// is not reading: the one place for the figures, their reasons and the
// memory they cost (capture/filter_buffer.cpp).
#ifndef UDOVOR_CAPTURE_FILTER_BUFFER_H
#define UDOVOR_CAPTURE_FILTER_BUFFER_H

#include <cstddef>
#include <cstdint>

// The kernel's own buffer when none is asked for: two sections of the
// largest size.
const size_t kKernelDefaultBuffer = 2 * 4096;

// The buffer for the filter on pid whose first filter byte (under its
// mask) is tableId: bytes, or 0 for a table not listed here, which keeps
// the kernel's default.
size_t FilterBufferSize(uint16_t pid, uint8_t tableId);

#endif

// The box's section filter record (capture/section_filter.h), field by
// field: what the tests hold against the layout the box's compiler gives.
#ifndef UDOVOR_TESTS_SUPPORT_BOXFILTER_H
#define UDOVOR_TESTS_SUPPORT_BOXFILTER_H

#include <cstdint>

#include "capture/section_filter.h"

// The box's record, field by field, big-endian; padding bytes are zero.
void EncodeBoxFilterRecord(const SectionFilter& f, uint8_t out[kBoxFilterRecordSize]);

#endif

// The size of the system's text buffers: file names, label and message
// texts, the fields of an event, one read of the EPG data file.
#ifndef UDOVOR_COMMON_TEXTSIZE_H
#define UDOVOR_COMMON_TEXTSIZE_H

#include <cstddef>

const size_t kTextSize = 1000;  // at most 999 bytes and the terminator

#endif

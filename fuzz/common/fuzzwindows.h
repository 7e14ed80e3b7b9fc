// The windows' fuzz targets: a quiet stand-in toolkit (error boxes close at
// once) on top of what every target shares.
#ifndef UDOVOR_FUZZ_COMMON_FUZZWINDOWS_H
#define UDOVOR_FUZZ_COMMON_FUZZWINDOWS_H

#include "fuzz/common/fuzzcommon.h"

namespace fuzz {

// Begin(), and every iteration forgets the toolkit's state, so that the
// error boxes of one input never pile up.
void BeginWindows();

}  // namespace fuzz

#endif

#include "fuzz/common/fuzzwindows.h"

#include <climits>

#include "host/standin/runtime.h"

namespace fuzz {

void BeginWindows()
{
    Begin();
    boxtk::reset();
    boxtk::setAutomaticExitLimit(INT_MAX, nullptr);
}

}  // namespace fuzz

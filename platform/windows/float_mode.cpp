#include "platform/core/float_mode.h"

#include <cfenv>
#include <float.h>

void setFloatMode() {
    // Every exception masked, as Windows starts a process, and rounding to nearest. On
    // x86-64 the disc's arithmetic is SSE2's, whose mode these are; the x87's precision
    // does not come into it, and Windows on x86-64 lets no program set it.
    _controlfp(_MCW_EM, _MCW_EM);
    std::fesetround(FE_TONEAREST);
}

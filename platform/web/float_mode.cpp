// The floating-point mode in WebAssembly, which has one: every operation rounds to
// nearest with ties to even and raises no exception, as the disc's arithmetic needs.
// Asked all the same, so that the mode is stated where every system states it.
#include "platform/core/float_mode.h"

#include <cfenv>

void setFloatMode() {
    std::fesetround(FE_TONEAREST);
}

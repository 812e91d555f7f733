// setFloatMode puts back the mode the disc's arithmetic is exact in, whatever mode the
// process was left in (by its loader, or a library it loads): the radius is then the one
// of rounding to nearest, which the exhaustive test proves exact for every phase.
#include <gtest/gtest.h>

#include <cfenv>

#include "demo/disc.h"
#include "platform/core/float_mode.h"

namespace {

// Read at run time, so that the compiler cannot work the sines out in its own mode.
volatile float gPhases[] = {1.5f, 43.5f, 88.25f, 178.25f, 268.0f, 300.125f, 359.0f};

TEST(FloatMode, MakesTheDiscExactWhateverModeCameBefore) {
    for (int inherited : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(inherited);
        setFloatMode();
        for (const volatile float& phase : gPhases) {
            const float radius = discRadius(phase);
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(radius, discRadius(phase)) << "phase " << phase << ", mode " << inherited << " before";
            std::fesetround(inherited);
            setFloatMode();
        }
    }
    std::fesetround(FE_TONEAREST);
}

} // namespace

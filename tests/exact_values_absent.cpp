// The exact disc values need MPFR, which is built for neither Windows nor WebAssembly. The
// digests alone decide whether every value is right; where a block differs, NaN tells the
// exhaustive test that its first differing input cannot be named in this build.
#include <limits>

#include "tests/disc_reference.h"

float exactStartX(int) { return std::numeric_limits<float>::quiet_NaN(); }

float exactRadius(float) { return std::numeric_limits<float>::quiet_NaN(); }

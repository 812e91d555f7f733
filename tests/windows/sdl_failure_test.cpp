// SDL's errors in the fault lines on Windows: a system reason that an earlier call left
// behind is dropped, a reason that can be the failure's is kept.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/sdl/sdl_failure.h"
#include "platform/windows/sdl_failure.h"

namespace {

std::string reasonFor(DWORD code) {
    char reason[400];
    systemReason(code, reason, sizeof reason);
    return reason;
}

TEST(SdlFailure, DropsOnlyTheReasonsAnEarlierCallLeftBehind) {
    const std::string leftByHints = reasonFor(ERROR_ENVVAR_NOT_FOUND);
    const std::string success = reasonFor(ERROR_SUCCESS);
    const std::string memory = reasonFor(ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_NE(leftByHints, "");
    ASSERT_NE(memory, "");
    ASSERT_EQ(leftByHints.find('\r'), std::string::npos) << "the message's line break is SDL's cut";
    struct Case {
        std::string error;
        std::string line;
    };
    const Case cases[] = {
        {"Couldn't create window: " + leftByHints, "Couldn't create window"},
        {"Couldn't create window: " + success, "Couldn't create window"},
        {"Couldn't create window: " + memory, "Couldn't create window: " + memory},
        {"Couldn't create window", "Couldn't create window"},
        {leftByHints, leftByHints},
        {"Couldn't create window: " + leftByHints + " (again)", "Couldn't create window: " + leftByHints + " (again)"},
    };
    for (const Case& c : cases) {
        SDL_SetError("%s", c.error.c_str());
        EXPECT_EQ(std::string(sdlFailure()), c.line) << c.error;
    }
}

} // namespace

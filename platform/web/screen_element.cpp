#include "platform/web/screen_element.h"

#include <emscripten.h>

namespace {

// clang-format off
// The page's own ways in and out of full screen (index.html), which know the browser's
// names for them and what to do where it has none.
EM_JS(int, inFullScreen, (), {
    return Module['fullScreen'].shown() ? 1 : 0;
});

EM_JS(void, requestFullScreen, (), {
    Module['fullScreen'].enter();
});

EM_JS(void, exitFullScreen, (), {
    Module['fullScreen'].leave();
});

EM_JS(int, takeFullScreenTakenAway, (), {
    const taken = Module['fullScreen'].takenAway;
    Module['fullScreen'].takenAway = false;
    return taken ? 1 : 0;
});

EM_JS(void, setPointer, (int visible), {
    Module['canvas'].parentElement.style.cursor = visible ? "" : "none";
});
// clang-format on

} // namespace

void switchFullScreen() {
    if (inFullScreen()) {
        exitFullScreen();
    } else {
        requestFullScreen();
    }
}

bool fullScreenTakenAway() {
    return takeFullScreenTakenAway() != 0;
}

void leaveScreen() {
    exitFullScreen();
    showPointer(true);
}

void showPointer(bool visible) {
    setPointer(visible ? 1 : 0);
}

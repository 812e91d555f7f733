#include "platform/sdl/window_events.h"

#include <initializer_list>

#include "platform/sdl/key_map.h"
#include "platform/process/close_signals.h"

namespace {

void takeWindowEvent(ScreenWindow& screen, const SDL_WindowEvent& event) {
    // Only the focus and the window's being shown decide whether the user is away; an
    // exposure, which another window's moving off the picture also brings, only asks for
    // the whole picture again. A move may have taken the window to another monitor.
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        screen.focused = true;
        screen.focusReported = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        screen.focused = false;
        screen.focusReported = false;
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        screen.moved = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        screen.hidden = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        screen.hidden = false;
        break;
    default:
        break;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        screen.redrawAll = true;
        screen.clearBorders = true;
        break;
    default:
        break;
    }
}

} // namespace

void ignoreUnusedEvents() {
    SDL_StopTextInput();
    for (Uint32 type : {SDL_KEYUP, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN,
                        SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYMAPCHANGED}) {
        SDL_EventState(type, SDL_IGNORE);
    }
}

void takeEvents(ScreenWindow& screen, IncomingKeys& incoming) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_KEYDOWN: {
            // Keys count only while the display has the focus: typed elsewhere, they are
            // another program's.
            if (!screen.focused) {
                break;
            }
            const KeyTranslation key = translateKey(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0);
            if (key.outcome == KeyOutcome::Queue) {
                pushKey(incoming.keys, key.text);
            } else if (key.outcome == KeyOutcome::ToggleFullScreen) {
                incoming.toggle = !incoming.toggle;
            }
            break;
        }
        case SDL_QUIT:
            pushKey(incoming.keys, kCloseRequest);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                pushKey(incoming.keys, kCloseRequest);
            } else {
                takeWindowEvent(screen, event.window);
            }
            break;
        default:
            break;
        }
    }
    if (takeCloseSignal()) {
        pushKey(incoming.keys, kCloseRequest);
    }
}

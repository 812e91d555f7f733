/*
 * Listens to one wl_seat on behalf of a Seat. Its keyboard and pointer come and go with the seat's
 * capabilities, and the keyboard's keymap is compiled with xkbcommon. Each press, under the
 * modifiers the compositor last sent, is translated and then pushed into seat.keys or used to flip
 * seat.toggle. Keys count only while the picture's surface has focus, and while hidePointer is set
 * the pointer is hidden each time it enters that surface. listenToSeat makes the xkb context
 * before the seat's events arrive, and releaseSeat gives everything back and zeroes the Seat.
 */
#include "platform/wayland/seat.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/wayland/key_map.h"

namespace {

// A keymap is the compositor's to give; read within its size, as text, and used only
// where xkbcommon makes one of it.
void takeKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    Seat& seat = *static_cast<Seat*>(data);
    // Another format, or an empty map, is passed over; the file descriptor is closed below either
    // way.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The length stops at the first NUL within size, so the compiler never reads past the
            // mapping.
            xkb_keymap* keymap = xkb_keymap_new_from_buffer(seat.xkb, static_cast<const char*>(text),
                                                            strnlen(static_cast<const char*>(text), size),
                                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            // A failed compile keeps the keymap already in use. A new keymap replaces it together
            // with its state, which has no modifiers until the next modifiers event.
            if (keymap != nullptr) {
                xkb_state_unref(seat.state);
                xkb_keymap_unref(seat.keymap);
                seat.keymap = keymap;
                seat.state = xkb_state_new(keymap);
            }
        }
    }
    close(fd);
}

void enterKeyboard(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    Seat& seat = *static_cast<Seat*>(data);
    // Focus counts only on the picture's own surface.
    seat.focused = surface != nullptr && surface == seat.picture;
}

void leaveKeyboard(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { static_cast<Seat*>(data)->focused = false; }

void pressKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    Seat& seat = *static_cast<Seat*>(data);
    // Releases, presses that come before any keymap, and presses without focus are all dropped.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || seat.state == nullptr || !seat.focused) {
        return;
    }
    // Wayland's key numbers are the kernel's; xkbcommon's, X's, are 8 higher.
    const KeyTranslation translated = translateXkbPress(seat.state, key + 8);
    if (translated.outcome == KeyOutcome::Queue) {
        pushKey(seat.keys, translated.text);
    } else if (translated.outcome == KeyOutcome::ToggleFullScreen) {
        // The flag is flipped rather than set, so an even number of Alt+Enter presses in one pass
        // cancel out.
        seat.toggle = !seat.toggle;
    }
}

void changeModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                     std::uint32_t locked, std::uint32_t group) {
    Seat& seat = *static_cast<Seat*>(data);
    if (seat.state != nullptr) {
        // Keeps the modifiers current for translateXkbPress; the compositor's group goes in as the
        // locked layout.
        xkb_state_update_mask(seat.state, depressed, latched, locked, 0, 0, group);
    }
}

// A held key is not repeated: the first press is all the program asks of it.
void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener kKeyboardListener = {takeKeymap, enterKeyboard, leaveKeyboard, pressKey,
                                                changeModifiers, repeatInfo};

void hideIfInside(Seat& seat) {
    // A null cursor surface hides the pointer, and it must carry the serial of the latest enter.
    if (seat.pointer != nullptr && seat.pointerInside && seat.hidePointer) {
        wl_pointer_set_cursor(seat.pointer, seat.pointerSerial, nullptr, 0, 0);
    }
}

void enterPointer(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t) {
    Seat& seat = *static_cast<Seat*>(data);
    // The serial is kept for hiding, which happens again on each enter onto the picture.
    seat.pointerInside = surface != nullptr && surface == seat.picture;
    seat.pointerSerial = serial;
    hideIfInside(seat);
}

void leavePointer(void* data, wl_pointer*, std::uint32_t, wl_surface*) { static_cast<Seat*>(data)->pointerInside = false; }
void movePointer(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void pressButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void turnWheel(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void endPointerFrame(void*, wl_pointer*) {}
void wheelSource(void*, wl_pointer*, std::uint32_t) {}
void stopWheel(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void wheelSteps(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// Motion, buttons and the wheel are not used; wheelSteps fills the last two slots, which share its
// form.
const wl_pointer_listener kPointerListener = {enterPointer, leavePointer,    movePointer, pressButton, turnWheel,
                                              endPointerFrame, wheelSource, stopWheel, wheelSteps, wheelSteps};

void changeCapabilities(void* data, wl_seat* wlSeat, std::uint32_t capabilities) {
    Seat& seat = *static_cast<Seat*>(data);
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    // A keyboard or pointer is asked for as the seat gains it and given back as the seat loses it,
    // with focus or the pointer's presence cleared at the same time.
    if (keyboard && seat.keyboard == nullptr) {
        seat.keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
    } else if (!keyboard && seat.keyboard != nullptr) {
        wl_keyboard_release(seat.keyboard);
        seat.keyboard = nullptr;
        seat.focused = false;
    }
    if (pointer && seat.pointer == nullptr) {
        seat.pointer = wl_seat_get_pointer(wlSeat);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
    } else if (!pointer && seat.pointer != nullptr) {
        wl_pointer_release(seat.pointer);
        seat.pointer = nullptr;
        seat.pointerInside = false;
    }
}

void nameSeat(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {changeCapabilities, nameSeat};

} // namespace

void listenToSeat(Seat& seat, wl_seat* wlSeat) {
    // The context is made once and kept across seats; each keymap is compiled in it.
    if (seat.xkb == nullptr) {
        seat.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    wl_seat_add_listener(wlSeat, &kSeatListener, &seat);
}

void releaseSeat(Seat& seat) {
    if (seat.keyboard != nullptr) {
        wl_keyboard_release(seat.keyboard);
    }
    if (seat.pointer != nullptr) {
        wl_pointer_release(seat.pointer);
    }
    // The xkb objects go after the keyboard that fed them, and the Seat ends zeroed.
    xkb_state_unref(seat.state);
    xkb_keymap_unref(seat.keymap);
    xkb_context_unref(seat.xkb);
    seat = Seat{};
}

void showPointer(Seat& seat, bool hidden) {
    // Only a change acts. Hiding takes effect at once where the pointer is over the picture, and
    // otherwise at its next enter.
    if (hidden != seat.hidePointer) {
        seat.hidePointer = hidden;
        hideIfInside(seat);
    }
}

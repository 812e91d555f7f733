// The seat's keyboard and pointer as the refresher hears of them: the keys, through
// xkbcommon, with the keyboard's focus; and the pointer, hidden over the picture where the
// program asks. A compositor without a seat, or a seat without a keyboard, leaves only the
// close request to end the run.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "platform/core/key_queue.h"

struct Seat {
    wl_keyboard* keyboard;
    wl_pointer* pointer;
    xkb_context* xkb;
    xkb_keymap* keymap;
    xkb_state* state;
    wl_surface* picture;          // the surface the keys and the pointer count on
    bool focused;                 // the keyboard's focus is on the picture
    bool hidePointer;             // as the program last asked
    bool pointerInside;           // over the picture, since `pointerSerial`
    std::uint32_t pointerSerial;
    KeyQueue keys;                // pressed since the refresher last took them
    bool toggle;                  // Alt+Enter pressed an odd number of times since then
};

// Listens to the seat's devices as they come and go.
void listenToSeat(Seat& seat, wl_seat* wlSeat);
// Lets the devices and the keymap go.
void releaseSeat(Seat& seat);
// The pointer hidden over the picture, or left as the compositor shows it.
void showPointer(Seat& seat, bool hidden);

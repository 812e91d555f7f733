// A Linux desktop's refreshers (platform/desktop/refresher.h), in the order display_choice.h
// gives.
#include "platform/desktop/refresher.h"

#include "platform/linux_desktop/display_choice.h"
#include "platform/sdl/refresh_thread.h"
#include "platform/wayland/wayland_refresher.h"

const Refresher* const* desktopRefreshers() {
    static const Refresher* const waylandFirst[] = {&kWaylandRefresher, &kSdlRefresher, nullptr};
    static const Refresher* const sdlAlone[] = {&kSdlRefresher, nullptr};
    return waylandComesFirst() ? waylandFirst : sdlAlone;
}

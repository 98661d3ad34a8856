#include "platform/sdl/backend.h"

#include "platform/headless_window_system.h"
#include "platform/sdl/sdl_window_system.h"

#include <cstdlib>

namespace platform {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without an X or Wayland display, and no video driver asked for by name, there is nothing to
// open: asking SDL anyway only makes its drivers complain on standard error.
bool DisplayAnnounced() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER");
}

} // namespace

WindowBackend CreateWindowBackend(WindowSystem::TickSource ticks) {
    if (!HeadlessRequested() && DisplayAnnounced()) {
        if (std::unique_ptr<SdlWindowSystem> sdl = SdlWindowSystem::Create(ticks))
            return {std::move(sdl), false};
    }
    // Without a display nobody sees the windows: the run must not take what it learns of them
    // (positions, a fallback screen mode) for the user's desktop.
    return {CreateDisplaylessWindowSystem(std::move(ticks)), true};
}

} // namespace platform

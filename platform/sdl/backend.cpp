#include "platform/sdl/backend.h"

#include "platform/headless_window_system.h"
#include "platform/sdl/sdl_window_system.h"

namespace platform {

WindowBackend CreateWindowBackend(WindowSystem::TickSource ticks) {
    if (!HeadlessRequested()) {
        if (std::unique_ptr<SdlWindowSystem> sdl = SdlWindowSystem::Create(ticks)) return {std::move(sdl), false};
    }
    // Without a display nobody sees the windows: the run must not take what it learns of them
    // (positions, a fallback screen mode) for the user's desktop.
    HeadlessDisplay display;
    display.showsWindows = false;
    return {std::make_unique<HeadlessWindowSystem>(std::move(ticks), display), true};
}

} // namespace platform

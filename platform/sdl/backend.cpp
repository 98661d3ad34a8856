#include "platform/sdl/backend.h"

#include "platform/headless_window_system.h"
#include "platform/sdl/sdl_window_system.h"

namespace platform {

WindowBackend CreateWindowBackend(WindowSystem::TickSource ticks) {
    if (!HeadlessRequested()) {
        if (std::unique_ptr<SdlWindowSystem> sdl = SdlWindowSystem::Create(ticks)) return {std::move(sdl), false};
    }
    return {std::make_unique<HeadlessWindowSystem>(std::move(ticks)), true};
}

} // namespace platform

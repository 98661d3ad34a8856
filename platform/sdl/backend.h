#pragma once

// Which window system the program runs on: headless when HeadlessRequested() or no display can
// be opened, else SDL2.

#include "platform/window_system.h"

#include <memory>

namespace platform {

struct WindowBackend {
    std::unique_ptr<WindowSystem> windows;
    bool headless = true;
};

[[nodiscard]] WindowBackend CreateWindowBackend(WindowSystem::TickSource ticks = {});

} // namespace platform

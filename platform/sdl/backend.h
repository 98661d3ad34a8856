#pragma once

// Which window system the program runs on: headless when QUENDAL_HEADLESS is set or no display
// can be opened, else SDL2 (which also installs its message-box sink and makes the real shell
// active, platform/shell.h).

#include "platform/window_system.h"

#include <memory>

namespace platform {

struct WindowBackend {
    std::unique_ptr<WindowSystem> windows;
    bool headless = true;
};

[[nodiscard]] WindowBackend CreateWindowBackend(WindowSystem::TickSource ticks = {});

} // namespace platform

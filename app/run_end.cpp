#include "app/run_end.h"

#include "game/tb_app.h"
#include "platform/window_system.h"

namespace quendal {

sigset_t RunEndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

EndRunOnDisplayLoss::EndRunOnDisplayLoss(platform::WindowSystem& windows, TbApp& app) : mWindows(windows) {
    // requestQuit only raises flags: safe from the native layer's error path on any thread.
    mWindows.SetDisplayLostHandler([&app] { app.requestQuit(); });
}

EndRunOnDisplayLoss::~EndRunOnDisplayLoss() {
    mWindows.SetDisplayLostHandler(nullptr);
}

} // namespace quendal

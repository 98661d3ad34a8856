#include "platform/sdl/x11_display_loss.h"

#include "platform/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

std::atomic<WindowSystem*> gLossTarget{nullptr};
std::atomic<bool> gLossWritten{false};

// Called by Xlib on the thread whose call met the error, with the display locked by nobody.
// Returning lets Xlib go on to the connection's exit handler.
int OnIoError(Display*) {
    if (!gLossWritten.exchange(true)) std::fputs("quendal: the X display is gone; ending the run\n", stderr);
    if (WindowSystem* windows = gLossTarget.load()) windows->ReportDisplayLost();
    return 0;
}

// Returning from the exit handler leaves the connection marked broken instead of ending the
// process: its calls return at once from then on.
void SurviveIoError(Display*, void*) {}

} // namespace

void ReportX11DisplayLossTo(WindowSystem* windows) {
    gLossTarget.store(windows);
    XSetIOErrorHandler(OnIoError);
}

void SurviveX11DisplayLoss(void* display) {
    if (display != nullptr) XSetIOErrorExitHandler(static_cast<Display*>(display), SurviveIoError, nullptr);
}

void SurviveX11DisplayLossOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11)
        SurviveX11DisplayLoss(info.info.x11.display);
}

} // namespace platform

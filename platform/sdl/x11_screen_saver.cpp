/*
 * Asks the X server about its screen saver and the user's idleness over a private connection,
 * which Open makes and the destructor closes. Each query goes to the server afresh and nothing is
 * cached. The header holds the connection as a void pointer, cast back here, so that X types stay
 * out of it.
 */
#include "platform/sdl/x11_screen_saver.h"

#include "platform/sdl/x11_display_loss.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>

namespace platform {
namespace {

Display* AsDisplay(void* display) {
    return static_cast<Display*>(display);
}

} // namespace

std::unique_ptr<X11ScreenSaver> X11ScreenSaver::Open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // Asked every so often, it may be the first to meet the server gone.
    SurviveX11DisplayLoss(display);
    int eventBase = 0, errorBase = 0;
    // Checked once here, so the queries need not ask again. No object owns the connection yet,
    // hence the close by hand.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11ScreenSaver>(new X11ScreenSaver(display));
}

X11ScreenSaver::~X11ScreenSaver() {
    XCloseDisplay(AsDisplay(mDisplay));
}

int X11ScreenSaver::TimeoutSeconds() const {
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
    XGetScreenSaver(AsDisplay(mDisplay), &timeout, &interval, &preferBlanking, &allowExposures);
    return std::max(0, timeout);
}

bool X11ScreenSaver::Running() const {
    XScreenSaverInfo info{};
    Display* display = AsDisplay(mDisplay);
    // A failed query counts as not running.
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info)) return false;
    return info.state == ScreenSaverOn;
}

std::optional<std::uint32_t> X11ScreenSaver::IdleMilliseconds() const {
    XScreenSaverInfo info{};
    Display* display = AsDisplay(mDisplay);
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info)) return std::nullopt;
    // Keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(info.idle);
}

} // namespace platform

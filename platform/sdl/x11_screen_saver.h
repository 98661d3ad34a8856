#pragma once

// The X server's screen saver through the screen-saver extension, on a connection of our own
// (SDL keeps its connection private). Kept apart from the window code because the X headers'
// macros (None, Cursor, Window) clash with its names.

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class X11ScreenSaver {
public:
    // Null when no X server can be reached or it lacks the extension.
    [[nodiscard]] static std::unique_ptr<X11ScreenSaver> Open();
    ~X11ScreenSaver();
    X11ScreenSaver(const X11ScreenSaver&) = delete;
    X11ScreenSaver& operator=(const X11ScreenSaver&) = delete;

    // Seconds of idleness before the saver starts; 0 when it is off.
    [[nodiscard]] int TimeoutSeconds() const;
    // The saver is showing now.
    [[nodiscard]] bool Running() const;
    // Milliseconds since the last input anywhere on the server.
    [[nodiscard]] std::optional<std::uint32_t> IdleMilliseconds() const;

private:
    explicit X11ScreenSaver(void* display) : mDisplay(display) {}
    void* mDisplay; // Display*
};

} // namespace platform

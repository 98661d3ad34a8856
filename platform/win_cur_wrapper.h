#pragma once

// WinCurWrapper: the one place through which the game reads the system cursor. Coordinate
// modifiers (installed by the in-game interface, for example by a wrong-click penalty that
// slows the cursor) bend what every reader sees; with none installed the position is exactly
// the window system's.
//
// The cursor-polling thread reads the position while the main thread may install or remove a
// modifier, so the list is locked; a modifier's operations run under that lock and must not
// call back into the wrapper.

#include "platform/window.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class WindowSystem;
}

class WinCurWrapper {
public:
    class BaseCoordsModifier {
    public:
        virtual ~BaseCoordsModifier() = default;
        // From the modified coordinates back to the screen's, for moving the cursor.
        virtual void toScreen(int& x, int& y) = 0;
        // From the screen's coordinates to what the game should see.
        virtual void modify(int& x, int& y) = 0;
    };

    // The process-wide wrapper, made on first use.
    [[nodiscard]] static WinCurWrapper& instance();

    virtual ~WinCurWrapper();
    WinCurWrapper(const WinCurWrapper&) = delete;
    WinCurWrapper& operator=(const WinCurWrapper&) = delete;

    // The window system whose cursor is read (null: none; every read then fails). The
    // application sets the one it runs on.
    void setWindowSystem(platform::WindowSystem* windows);

    // The cursor in screen pixels, changed by the first installed modifier; false (and the
    // point untouched) when there is no window system.
    bool getCursorPos(platform::Point& point);
    // Moves the cursor to (x, y), taken back to the screen's coordinates by the first modifier.
    bool setCursorPos(int x, int y);

    // Installing empties the list and makes the modifier the only one; the wrapper owns it.
    void installModifier(std::unique_ptr<BaseCoordsModifier> modifier);
    // Removes and deletes the modifier wherever it stands; false when it is not installed.
    bool removeModifier(BaseCoordsModifier* modifier);
    [[nodiscard]] bool hasModifier() const;

private:
    WinCurWrapper() = default;

    mutable std::mutex mLock;
    platform::WindowSystem* mWindows = nullptr;
    std::vector<std::unique_ptr<BaseCoordsModifier>> mModifiers;
};

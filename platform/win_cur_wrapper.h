#pragma once

// WinCurWrapper: the one place through which the game reads and moves the system cursor.
// Coordinate modifiers (a wrong-click penalty that slows the cursor) bend what every reader
// sees; with none installed the position is exactly the window system's.
//
// The list holds modifiers in installation order, not owned: whoever installs a modifier takes
// it out again (the slow cursor does when it stops or is deleted). Installing empties the list
// first, so at most one modifier is in force; removing erases it wherever it stands. Modifiers
// still listed when the wrapper goes at process exit are deleted with it.
//
// The cursor-polling thread reads the position while the main thread may install or remove a
// modifier, so the list is locked; a modifier's operations run under that lock, must not call
// back into the wrapper, and must read only what is safe to read from that thread.

#include "platform/window.h"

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
        // From the game's coordinates back to the screen's, for moving the cursor; the point
        // stays as it is here.
        virtual void toScreen(int& /*x*/, int& /*y*/) {}
        // From the screen's coordinates to what the game should see; unchanged here.
        virtual void modify(int& /*x*/, int& /*y*/) {}
    };

    // The process-wide wrapper, made on first use and destroyed at exit.
    [[nodiscard]] static WinCurWrapper& instance();

    // Deletes the modifiers still installed.
    virtual ~WinCurWrapper();
    WinCurWrapper(const WinCurWrapper&) = delete;
    WinCurWrapper& operator=(const WinCurWrapper&) = delete;

    // The window system whose cursor is read (null: none; every read then fails). The
    // application sets the one it runs on.
    void setWindowSystem(platform::WindowSystem* windows);

    // The cursor in screen pixels, changed by the first installed modifier's modify; false
    // (and the point untouched) when there is no window system.
    bool getCursorPos(platform::Point& point);
    // Moves the cursor to (x, y), mapped by the first installed modifier's toScreen.
    bool setCursorPos(int x, int y);

    // Empties the list, then appends the modifier (null appends nothing). Not owned.
    void installModifier(BaseCoordsModifier* modifier);
    // Erases the modifier wherever it stands (it is not deleted); false when it is not listed.
    bool removeModifier(BaseCoordsModifier* modifier);
    [[nodiscard]] bool hasModifier() const;
    [[nodiscard]] bool isInstalled(const BaseCoordsModifier* modifier) const;

private:
    WinCurWrapper() = default;

    mutable std::mutex mLock;
    platform::WindowSystem* mWindows = nullptr;
    std::vector<BaseCoordsModifier*> mModifiers;
};

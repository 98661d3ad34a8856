/*
 * Passes cursor reads and moves to the window system, bending the coordinates through the first
 * listed modifier. One mutex guards both the window-system pointer and the modifier list. Reads
 * and moves fail until setWindowSystem has supplied a window system.
 */
#include "platform/win_cur_wrapper.h"

#include "platform/window_system.h"

#include <algorithm>

WinCurWrapper& WinCurWrapper::instance() {
    static WinCurWrapper wrapper;
    return wrapper;
}

WinCurWrapper::~WinCurWrapper() {
    std::vector<BaseCoordsModifier*> leftovers;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        // Emptied under the lock but deleted after it: a modifier whose destructor calls
        // removeModifier can then take the mutex, and simply finds itself no longer listed.
        leftovers.swap(mModifiers);
    }
    for (BaseCoordsModifier* modifier : leftovers)
        delete modifier;
}

void WinCurWrapper::setWindowSystem(platform::WindowSystem* windows) {
    const std::lock_guard<std::mutex> lock(mLock);
    mWindows = windows;
}

bool WinCurWrapper::getCursorPos(platform::Point& point) {
    const std::lock_guard<std::mutex> lock(mLock);
    if (mWindows == nullptr) return false;
    point = mWindows->GetCursorPos();
    // Running under the lock means removeModifier cannot return while modify is in progress, so
    // the owner may delete the modifier afterwards.
    if (!mModifiers.empty()) mModifiers.front()->modify(point.x, point.y);
    return true;
}

bool WinCurWrapper::setCursorPos(int x, int y) {
    platform::WindowSystem* windows = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        if (mWindows == nullptr) return false;
        if (!mModifiers.empty()) mModifiers.front()->toScreen(x, y);
        windows = mWindows;
    }
    // Outside the lock: the move may reach window procedures that read the cursor.
    return windows->SetCursorPos({x, y});
}

void WinCurWrapper::installModifier(BaseCoordsModifier* modifier) {
    const std::lock_guard<std::mutex> lock(mLock);
    // The replaced modifier is dropped, not deleted; its owner's later removeModifier returns
    // false.
    mModifiers.clear();
    if (modifier != nullptr) mModifiers.push_back(modifier);
}

bool WinCurWrapper::removeModifier(BaseCoordsModifier* modifier) {
    const std::lock_guard<std::mutex> lock(mLock);
    const auto it = std::find(mModifiers.begin(), mModifiers.end(), modifier);
    if (it == mModifiers.end()) return false;
    mModifiers.erase(it);
    return true;
}

bool WinCurWrapper::hasModifier() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return !mModifiers.empty();
}

bool WinCurWrapper::isInstalled(const BaseCoordsModifier* modifier) const {
    const std::lock_guard<std::mutex> lock(mLock);
    return std::find(mModifiers.begin(), mModifiers.end(), modifier) != mModifiers.end();
}

#include "platform/win_cur_wrapper.h"

#include "platform/window_system.h"

#include <algorithm>

WinCurWrapper& WinCurWrapper::instance() {
    static WinCurWrapper wrapper;
    return wrapper;
}

WinCurWrapper::~WinCurWrapper() = default;

void WinCurWrapper::setWindowSystem(platform::WindowSystem* windows) {
    const std::lock_guard<std::mutex> lock(mLock);
    mWindows = windows;
}

bool WinCurWrapper::getCursorPos(platform::Point& point) {
    const std::lock_guard<std::mutex> lock(mLock);
    if (mWindows == nullptr)
        return false;
    point = mWindows->GetCursorPos();
    if (!mModifiers.empty())
        mModifiers.front()->modify(point.x, point.y);
    return true;
}

bool WinCurWrapper::setCursorPos(int x, int y) {
    platform::WindowSystem* windows = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        if (mWindows == nullptr)
            return false;
        if (!mModifiers.empty())
            mModifiers.front()->toScreen(x, y);
        windows = mWindows;
    }
    // Outside the lock: the move may reach window procedures that read the cursor.
    return windows->SetCursorPos({x, y});
}

void WinCurWrapper::installModifier(std::unique_ptr<BaseCoordsModifier> modifier) {
    std::vector<std::unique_ptr<BaseCoordsModifier>> old;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        old.swap(mModifiers);
        if (modifier)
            mModifiers.push_back(std::move(modifier));
    }
}

bool WinCurWrapper::removeModifier(BaseCoordsModifier* modifier) {
    std::unique_ptr<BaseCoordsModifier> removed;
    const std::lock_guard<std::mutex> lock(mLock);
    const auto it = std::find_if(mModifiers.begin(), mModifiers.end(),
                                 [modifier](const auto& m) { return m.get() == modifier; });
    if (it == mModifiers.end())
        return false;
    removed = std::move(*it);
    mModifiers.erase(it);
    return true;
}

bool WinCurWrapper::hasModifier() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return !mModifiers.empty();
}

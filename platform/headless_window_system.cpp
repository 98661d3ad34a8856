#include "platform/headless_window_system.h"

#include <cstdlib>

namespace platform {
namespace {

// Left and right twins of a key are two physical keys.
int PhysicalKey(int vk, bool extended) {
    return vk | (extended ? 0x100 : 0);
}

} // namespace

bool HeadlessRequested() {
    const char* value = std::getenv("QUENDAL_HEADLESS");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::unique_ptr<HeadlessWindowSystem> CreateDisplaylessWindowSystem(WindowSystem::TickSource ticks) {
    HeadlessDisplay display;
    display.showsWindows = false;
    return std::make_unique<HeadlessWindowSystem>(std::move(ticks), display);
}

HeadlessWindowSystem::HeadlessWindowSystem(TickSource ticks, HeadlessDisplay display)
    : WindowSystem(std::move(ticks)), mDisplay(display) {}

void HeadlessWindowSystem::SetDisplay(const HeadlessDisplay& display) {
    mDisplay = display;
    NativeDisplayChanged();
}

void HeadlessWindowSystem::SetScreenSaver(const HeadlessScreenSaver& saver) {
    const std::lock_guard<std::mutex> lock(mSaverLock);
    mSaver = saver;
}

int HeadlessWindowSystem::GetScreenSaverTimeout() const {
    const std::lock_guard<std::mutex> lock(mSaverLock);
    return mSaver.timeoutSeconds;
}

bool HeadlessWindowSystem::IsScreenSaverActive() const {
    const std::lock_guard<std::mutex> lock(mSaverLock);
    return mSaver.active;
}

bool HeadlessWindowSystem::IsScreenSaverRunning() const {
    const std::lock_guard<std::mutex> lock(mSaverLock);
    return mSaver.running;
}

WindowSystem::DesktopInfo HeadlessWindowSystem::QueryDesktop() const {
    DesktopInfo info;
    info.size = mDisplay.desktop;
    info.workArea = {0, 0, mDisplay.desktop.width, mDisplay.desktop.height - mDisplay.taskbarHeight};
    info.refreshRate = mDisplay.refreshRate;
    return info;
}

void HeadlessWindowSystem::BackendWarpCursor(Point screen) {
    NativeMouseMove(WindowHandle::None, screen);
}

void HeadlessWindowSystem::InjectKeyDown(int vk, bool extended) {
    NativeKey(GetFocus(), vk, PhysicalKey(vk, extended), 0, extended, true);
}

void HeadlessWindowSystem::InjectKeyUp(int vk, bool extended) {
    NativeKey(GetFocus(), vk, PhysicalKey(vk, extended), 0, extended, false);
}

void HeadlessWindowSystem::InjectKeyPress(int vk, bool extended) {
    InjectKeyDown(vk, extended);
    InjectKeyUp(vk, extended);
}

void HeadlessWindowSystem::InjectText(std::string_view utf8) {
    const WindowHandle focus = GetFocus();
    if (focus != WindowHandle::None) NativeText(focus, utf8);
}

void HeadlessWindowSystem::InjectMouseMove(Point screen) {
    NativeMouseMove(WindowHandle::None, screen);
}

void HeadlessWindowSystem::InjectMouseButton(MouseButton button, bool down) {
    const Point at = GetCursorPos();
    if (down && GetActiveWindow() == WindowHandle::None && GetCapture() == WindowHandle::None) {
        const WindowHandle under = WindowFromPoint(at);
        if (under != WindowHandle::None) NativeActivation(under, true);
    }
    NativeMouseButton(WindowHandle::None, at, button, down);
}

void HeadlessWindowSystem::InjectClick(Point screen, MouseButton button) {
    InjectMouseMove(screen);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
}

void HeadlessWindowSystem::InjectWheel(double notches) {
    NativeWheel(WindowFromPoint(GetCursorPos()), notches);
}

void HeadlessWindowSystem::InjectCloseRequest(WindowHandle window) {
    NativeCloseRequest(window);
}

void HeadlessWindowSystem::InjectActivation(bool active) {
    if (!active) {
        NativeActivation(WindowHandle::None, false);
        return;
    }
    for (WindowHandle h : WindowsInZOrder()) {
        if (IsWindowVisible(h) && !IsIconic(h)) {
            NativeActivation(h, true);
            return;
        }
    }
}

void HeadlessWindowSystem::BackendWaitEvents(std::uint32_t milliseconds) {
    ++mWaits;
    WindowSystem::BackendWaitEvents(milliseconds);
}

void HeadlessWindowSystem::InjectMinimize(WindowHandle window) {
    NativeShowState(window, ShowState::Minimized);
}

void HeadlessWindowSystem::InjectMaximize(WindowHandle window) {
    NativeShowState(window, ShowState::Maximized);
    NativeActivation(window, true);
}

void HeadlessWindowSystem::InjectRestore(WindowHandle window) {
    NativeShowState(window, ShowState::Normal);
    NativeActivation(window, true);
}

void HeadlessWindowSystem::InjectExpose(WindowHandle window) {
    NativeExposed(window);
}

void HeadlessWindowSystem::InjectEndSession() {
    NativeEndSession();
}

} // namespace platform

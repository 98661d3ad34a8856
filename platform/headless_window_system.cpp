#include "platform/headless_window_system.h"

#include "platform/frame_sink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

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
    auto windows = std::make_unique<HeadlessWindowSystem>(std::move(ticks), display);
    if (const char* script = std::getenv("QUENDAL_HEADLESS_INPUT"); script != nullptr && *script != '\0')
        if (!windows->ReadInputScript(script))
            std::fprintf(stderr, "headless input: %s cannot be opened\n", script);
    return windows;
}

// The script's file, what has been read of it and not acted on yet, and the wait under way.
struct HeadlessWindowSystem::InputScript {
    int fd = -1;
    std::string partial;           // the start of a line whose end has not been read yet
    std::deque<std::string> lines; // whole lines not acted on yet
    bool waiting = false;
    std::uint32_t waitUntil = 0;
    InputScript() = default;
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;
    ~InputScript() {
        if (fd >= 0) ::close(fd);
    }
};

HeadlessWindowSystem::HeadlessWindowSystem(TickSource ticks, HeadlessDisplay display)
    : WindowSystem(std::move(ticks)), mDisplay(display) {}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

bool HeadlessWindowSystem::ReadInputScript(const std::string& path) {
    // Not blocking: a FIFO without a writer yet opens at once, and reads never wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    mScript = std::make_unique<InputScript>();
    mScript->fd = fd;
    return true;
}

void HeadlessWindowSystem::BackendPollEvents() {
    if (!mScript) return;
    InputScript& script = *mScript;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(script.fd, chunk, sizeof chunk);
        if (got <= 0) break; // the end for now (more may be appended), or nothing waiting
        script.partial.append(chunk, static_cast<std::size_t>(got));
    }
    for (std::size_t end; (end = script.partial.find('\n')) != std::string::npos;) {
        script.lines.push_back(script.partial.substr(0, end));
        script.partial.erase(0, end + 1);
    }
    while (!script.lines.empty()) {
        const std::uint32_t now = GetTickCount();
        if (script.waiting && static_cast<std::int32_t>(now - script.waitUntil) < 0) return;
        script.waiting = false;
        const std::string line = std::move(script.lines.front());
        script.lines.pop_front();
        std::istringstream words(line);
        std::string command;
        if (words >> command && command == "wait") {
            long milliseconds = 0;
            words >> milliseconds;
            script.waiting = true;
            script.waitUntil = now + static_cast<std::uint32_t>(milliseconds > 0 ? milliseconds : 0);
            continue;
        }
        RunInputLine(line);
    }
}

WindowHandle HeadlessWindowSystem::ScriptWindow() const {
    for (WindowHandle h : WindowsInZOrder())
        if (IsWindowVisible(h)) return h;
    return WindowHandle::None;
}

void HeadlessWindowSystem::RunInputLine(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command[0] == '#') return;
    const auto at = [&](Point& client) {
        int x = 0;
        int y = 0;
        if (!(words >> x >> y)) return false;
        client = ClientToScreen(ScriptWindow(), {x, y});
        return true;
    };
    const auto number = [&](int& value) { return static_cast<bool>(words >> value); };
    Point p{};
    int value = 0;
    const WindowHandle window = ScriptWindow();
    if (command == "move" && at(p)) {
        InjectMouseMove(p);
    } else if (command == "click" && at(p)) {
        InjectClick(p, MouseButton::Left);
    } else if (command == "rclick" && at(p)) {
        InjectClick(p, MouseButton::Right);
    } else if (command == "down" || command == "up") {
        InjectMouseButton(MouseButton::Left, command == "down");
    } else if (command == "rdown" || command == "rup") {
        InjectMouseButton(MouseButton::Right, command == "rdown");
    } else if (command == "wheel" && number(value)) {
        InjectWheel(value);
    } else if (command == "key" && number(value)) {
        InjectKeyPress(value);
    } else if (command == "keydown" && number(value)) {
        InjectKeyDown(value);
    } else if (command == "keyup" && number(value)) {
        InjectKeyUp(value);
    } else if (command == "text") {
        std::string text;
        std::getline(words >> std::ws, text);
        InjectText(text);
    } else if (command == "close" && window != WindowHandle::None) {
        InjectCloseRequest(window);
    } else if (command == "minimize" && window != WindowHandle::None) {
        InjectMinimize(window);
    } else if (command == "restore" && window != WindowHandle::None) {
        InjectRestore(window);
    } else if (command == "activate" && number(value)) {
        InjectActivation(value != 0);
    } else if (command == "snap") {
        std::string path;
        std::getline(words >> std::ws, path);
        if (!WriteFramePng(path, GetHeadlessFrameSink().LastFrame()))
            std::fprintf(stderr, "headless input: %s not written\n", path.c_str());
    } else {
        std::fprintf(stderr, "headless input: line not understood: %s\n", line.c_str());
    }
}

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

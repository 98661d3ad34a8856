#include "platform/headless_window_system.h"

#include "platform/frame_sink.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Left and right twins of a key are two physical keys.
int PhysicalKey(int vk, bool extended) {
    return vk | (extended ? 0x100 : 0);
}

// What one poll reads of the input script at most: an endless file (a writer that never stops)
// costs a bounded slice of each frame and of memory, and the rest waits for the next polls.
constexpr std::size_t kScriptBytesPerPoll = 64 * 1024;

// A script position is held within what a mouse message carries (16 bits a coordinate): far
// outside any desktop, and no sum with a window's origin or scaling to the game's area overflows.
constexpr int kScriptCoordinateMin = -32768;
constexpr int kScriptCoordinateMax = 32767;

// A number of the script: the next word, which must be a whole decimal number ("27", "-3",
// "+5"). A stream read would take "1e9" as 1, "12abc" as 12 and "0x7fffffff" as 0 without a
// word; the script refuses them instead. OutOfRange is a decimal number past what a long long
// holds (its sign in `value`'s: the largest or the smallest).
enum class ScriptNumber { Ok, None, OutOfRange };

ScriptNumber ReadScriptNumber(std::istream& words, long long& value) {
    std::string word;
    if (!(words >> word)) return ScriptNumber::None;
    const char* first = word.data();
    const char* const last = word.data() + word.size();
    if (*first == '+' && first + 1 < last && *(first + 1) != '-') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last) return ScriptNumber::None;
    if (error == std::errc::result_out_of_range) {
        value = *first == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        return ScriptNumber::OutOfRange;
    }
    return error == std::errc() ? ScriptNumber::Ok : ScriptNumber::None;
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
        (void)windows->ReadInputScript(script); // a refusal says why on standard error
    return windows;
}

// The script's file, what has been read of it and not acted on yet, and the wait under way.
struct HeadlessWindowSystem::InputScript {
    int fd = -1;
    std::string partial;           // the start of a line whose end has not been read yet
    bool dropping = false;         // the line being read is too long: skipped up to its end
    std::deque<std::string> lines; // whole lines not acted on yet
    bool waiting = false;
    std::uint32_t budgetTick = 0; // the millisecond the lines below were acted on in
    int linesThisTick = 0;
    // A wait is counted in elapsed milliseconds rather than as a tick to reach: the tick count
    // wraps every 2^32 ms, and a compare by signed difference takes a tick 2^31 ms or more ahead
    // for one already passed. The unsigned step since the last poll is exact as long as polls
    // come less than 2^32 ms apart.
    std::uint64_t waitLeft = 0;
    std::uint32_t waitTick = 0; // the tick the wait was last counted down at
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
    if (fd < 0) {
        std::fprintf(stderr, "headless input: %s cannot be opened\n", path.c_str());
        return false;
    }
    // A script is a file or a FIFO. A directory reads nothing, and a device such as /dev/zero
    // never ends: neither is a script.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
        ::close(fd);
        std::fprintf(stderr, "headless input: %s is not a regular file or a FIFO\n", path.c_str());
        return false;
    }
    mScript = std::make_unique<InputScript>();
    mScript->fd = fd;
    return true;
}

std::size_t HeadlessWindowSystem::InputScriptHeldBytes() const {
    if (!mScript) return 0;
    std::size_t held = mScript->partial.size();
    for (const std::string& line : mScript->lines)
        held += line.size();
    return held;
}

void HeadlessWindowSystem::TakeScriptBytes(const char* data, std::size_t size) {
    InputScript& script = *mScript;
    while (size > 0) {
        const auto* newline = static_cast<const char*>(std::memchr(data, '\n', size));
        const std::size_t piece = newline ? static_cast<std::size_t>(newline - data) : size;
        if (!script.dropping && script.partial.size() + piece > kInputScriptLineLimit) {
            std::fprintf(stderr, "headless input: a line longer than %zu bytes dropped\n",
                         kInputScriptLineLimit);
            script.dropping = true;
            script.partial.clear();
            script.partial.shrink_to_fit();
        }
        if (!script.dropping) script.partial.append(data, piece);
        if (newline == nullptr) return;
        if (!script.dropping) script.lines.push_back(std::move(script.partial));
        script.partial.clear();
        script.dropping = false;
        data += piece + 1;
        size -= piece + 1;
    }
}

void HeadlessWindowSystem::BackendPollEvents() {
    if (!mScript) return;
    InputScript& script = *mScript;
    // More is read only once the lines read before have been acted on (a wait holds them), and a
    // slice at a time: what the script holds stays within a poll's slice and a line.
    if (script.lines.empty()) {
        char chunk[4096];
        for (std::size_t read = 0; read < kScriptBytesPerPoll;) {
            const ssize_t got = ::read(script.fd, chunk, std::min(sizeof chunk, kScriptBytesPerPoll - read));
            if (got <= 0) break; // the end for now (more may be appended), or nothing waiting
            read += static_cast<std::size_t>(got);
            TakeScriptBytes(chunk, static_cast<std::size_t>(got));
        }
    }
    // Every peek polls, and the pump peeks after every message it hands on: lines acted on
    // without a limit would keep one pump going for as long as the script has lines (the loop,
    // and a signal's quit with it, waiting behind it). A few lines a millisecond of the tick
    // clock are far more than a player's input.
    const std::uint32_t tick = GetTickCount();
    if (tick != script.budgetTick) {
        script.budgetTick = tick;
        script.linesThisTick = 0;
    }
    // The lines wait while the game is behind: what the script has queued and the game not
    // taken stays within kInputScriptQueueLimit and one line (a text line is a message a
    // character), however fast the script is written.
    while (!script.lines.empty() && script.linesThisTick < kInputScriptLinesPerTick &&
           QueuedMessageCount() < kInputScriptQueueLimit) {
        const std::uint32_t now = GetTickCount();
        if (script.waiting) {
            const std::uint32_t step = now - script.waitTick;
            script.waitTick = now;
            script.waitLeft -= std::min<std::uint64_t>(script.waitLeft, step);
            if (script.waitLeft > 0) return;
        }
        script.waiting = false;
        ++script.linesThisTick;
        const std::string line = std::move(script.lines.front());
        script.lines.pop_front();
        std::istringstream words(line);
        std::string command;
        if (words >> command && command == "wait") {
            long long milliseconds = 0;
            const ScriptNumber read = ReadScriptNumber(words, milliseconds);
            if (read == ScriptNumber::None || milliseconds < 0) {
                // Nothing to wait for: the lines after it go on at once.
                std::fprintf(
                    stderr,
                    "headless input: wait refused (not a whole number of milliseconds, 0 or more): %s\n",
                    line.c_str());
                continue;
            }
            // A number past any range is the longest wait there is: one without end, said.
            if (read == ScriptNumber::OutOfRange)
                std::fprintf(stderr, "headless input: wait held at the longest, %lld ms: %s\n", milliseconds,
                             line.c_str());
            script.waiting = true;
            script.waitTick = now;
            script.waitLeft = static_cast<std::uint64_t>(milliseconds);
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
    // A position past any range is held at its edge, as every far one is.
    const auto at = [&](Point& client) {
        long long x = 0;
        long long y = 0;
        if (ReadScriptNumber(words, x) == ScriptNumber::None ||
            ReadScriptNumber(words, y) == ScriptNumber::None)
            return false;
        const auto clamp = [](long long v) {
            return static_cast<int>(std::clamp<long long>(v, kScriptCoordinateMin, kScriptCoordinateMax));
        };
        client = ClientToScreen(ScriptWindow(), {clamp(x), clamp(y)});
        return true;
    };
    // A key, a wheel turn or a switch past what an int holds is no number of the line.
    const auto number = [&](int& value) {
        long long read = 0;
        if (ReadScriptNumber(words, read) != ScriptNumber::Ok || read < std::numeric_limits<int>::min() ||
            read > std::numeric_limits<int>::max())
            return false;
        value = static_cast<int>(read);
        return true;
    };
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

#pragma once

// The window system without a display, used by every test and by CI: windows exist only as
// records, the desktop has a configured size, and input is injected. Injected input takes the
// same road as a real back end's events, so queueing, repeat, character and double-click rules
// are the ones the game meets on a real desktop. Time is whatever the tick source says (a
// stepped clock in tests); the clipboard lives in the process.

#include "platform/window_system.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// True when the environment asks for the headless back end: QUENDAL_HEADLESS is set to
// anything but "" or "0".
[[nodiscard]] bool HeadlessRequested();

struct HeadlessDisplay {
    Size desktop{1920, 1080};
    int taskbarHeight = 40; // the work area leaves this much free at the bottom
    int refreshRate = 60;
    // False when this back end stands in for a display that could not be opened: nobody sees
    // its windows (see WindowSystem::CanShowWindows). Tests keep the emulated desktop.
    bool showsWindows = true;
};

// The system screen saver as a test scripts it.
struct HeadlessScreenSaver {
    int timeoutSeconds = 0;
    bool active = false;  // switched on
    bool running = false; // showing now
};

class HeadlessWindowSystem final : public WindowSystem {
public:
    explicit HeadlessWindowSystem(TickSource ticks = {}, HeadlessDisplay display = {});
    ~HeadlessWindowSystem() override;

    // A new desktop size: WM_DISPLAYCHANGE arrives through the pump.
    void SetDisplay(const HeadlessDisplay& display);
    void SetScreenSaver(const HeadlessScreenSaver& saver);

    [[nodiscard]] int GetScreenSaverTimeout() const override;
    [[nodiscard]] bool IsScreenSaverActive() const override;
    [[nodiscard]] bool IsScreenSaverRunning() const override;
    [[nodiscard]] bool CanShowWindows() const override { return mDisplay.showsWindows; }

    // Keys go to the focus window while the application is active, as on a real desktop.
    // `extended` tells the right-hand Control and Alt and the cursor block from their twins.
    void InjectKeyDown(int vk, bool extended = false);
    void InjectKeyUp(int vk, bool extended = false);
    void InjectKeyPress(int vk, bool extended = false); // down, then up
    // Text as a keyboard layout composes it (UTF-8), after the key-down that typed it.
    void InjectText(std::string_view utf8);

    // The mouse, in screen pixels. A press over an inactive application activates the window.
    void InjectMouseMove(Point screen);
    void InjectMouseButton(MouseButton button, bool down);
    void InjectClick(Point screen, MouseButton button = MouseButton::Left); // move, down, up
    void InjectWheel(double notches);

    // The desktop's own actions: the close box (or the window manager's Alt+F4), switching to
    // or from another application (activation goes to the frontmost visible window), the
    // title-bar buttons, a window uncovered, the session ending.
    void InjectCloseRequest(WindowHandle window);
    void InjectActivation(bool active);
    void InjectMinimize(WindowHandle window);
    void InjectMaximize(WindowHandle window);
    void InjectRestore(WindowHandle window);
    void InjectExpose(WindowHandle window);
    void InjectEndSession();

    // How often a caller waited for events (WaitForEvents found nothing queued and slept).
    [[nodiscard]] int WaitCount() const { return mWaits.load(); }

    // Input read from a text file while the program runs: the way a script drives the real
    // executable run headless (QUENDAL_HEADLESS_INPUT, see CreateDisplaylessWindowSystem). The
    // file is read from its start, and lines appended later are read as they come (a FIFO works
    // too); a line is acted on at the pump once it is whole. One command a line, positions in
    // client pixels of the frontmost shown window (the game's main window), keys as
    // virtual-key numbers:
    //   move X Y | click X Y | rclick X Y | down | up | rdown | rup | wheel NOTCHES
    //   key VK | keydown VK | keyup VK | text UTF-8... | close | minimize | restore
    //   activate 0|1 | snap PNG-PATH (the last presented frame, as the headless sink keeps it)
    //   wait MS (the lines after it wait that long on the tick clock)
    // Numbers are whole decimal words ("1e9", "0x7fffffff", "12abc" and "abc" are none).
    // Blank lines and lines starting with '#' are skipped; an unknown command, or one whose
    // numbers are missing or not numbers, is reported on standard error and skipped, and so is a
    // line longer than kInputScriptLineLimit bytes. A wait that is no number or less than 0 is
    // refused the same way (the lines after it do not wait); one past any range is held at the
    // longest wait, without end, and said.
    // Positions are clamped far outside the desktop. One poll reads a bounded slice of the file,
    // and reads on only once the lines read before have been acted on, and lines are acted on
    // at most kInputScriptLinesPerTick a millisecond and only while fewer than
    // kInputScriptQueueLimit messages wait to be taken, so an endless writer neither fills
    // memory nor holds up the pump. False, said on standard error, when the file
    // cannot be opened or is neither a regular file nor a FIFO (a directory, a device).
    bool ReadInputScript(const std::string& path);
    static constexpr std::size_t kInputScriptLineLimit = 4096;
    // Lines acted on at most in one millisecond of the tick clock: a pump ends soon however long
    // the script is.
    static constexpr int kInputScriptLinesPerTick = 16;
    // Messages waiting in the queue at which the script's next line waits for the game.
    static constexpr std::size_t kInputScriptQueueLimit = 1024;
    // Bytes of the script read and not acted on yet (the partial line and the whole lines).
    [[nodiscard]] std::size_t InputScriptHeldBytes() const;

protected:
    [[nodiscard]] DesktopInfo QueryDesktop() const override;
    void BackendWarpCursor(Point screen) override;
    void BackendWaitEvents(std::uint32_t milliseconds) override;
    void BackendPollEvents() override;

private:
    struct InputScript;
    void TakeScriptBytes(const char* data, std::size_t size);
    void RunInputLine(const std::string& line);
    [[nodiscard]] WindowHandle ScriptWindow() const;

    std::unique_ptr<InputScript> mScript;
    std::atomic<int> mWaits{0};
    HeadlessDisplay mDisplay;
    mutable std::mutex mSaverLock;
    HeadlessScreenSaver mSaver;
};

// The back end of a program run without a display (asked for, or none could be opened): the
// emulated desktop, saying that nobody sees its windows, so the run leaves the user's window and
// screen-mode settings alone. Every place that runs the program headless takes it from here.
// When QUENDAL_HEADLESS_INPUT names a file, its lines are the run's input (ReadInputScript): a
// test drives the real executable with it. A player never meets it: a headless run shows nothing.
[[nodiscard]] std::unique_ptr<HeadlessWindowSystem>
CreateDisplaylessWindowSystem(WindowSystem::TickSource ticks = {});

} // namespace platform

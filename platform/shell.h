#pragma once

// Opening a web address in the user's browser and starting helper programs. The real shell
// starts them with posix_spawn and an argument vector, never through a command interpreter,
// so nothing in an address or argument can change what runs. The process starts with the
// recording shell active (tests, headless runs); the SDL back end's start-up makes the real one
// active.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Only web and mail addresses are opened: "http://", "https://", "mailto:" (any letter case),
// without control characters, at most 2048 bytes. Anything else (a local file, a program, a
// scheme some handler would run) is refused.
[[nodiscard]] bool IsOpenableUrl(std::string_view url);

class Shell {
public:
    virtual ~Shell() = default;
    // Opens the address with the desktop's handler; false when refused or nothing started.
    virtual bool OpenUrl(std::string_view url) = 0;
    // Starts the program (a path, not looked up in PATH) with the arguments and returns at
    // once; false when it cannot be started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The real shell: "xdg-open <url>" and the programs themselves. Finished children are reaped.
class SpawnShell final : public Shell {
public:
    bool OpenUrl(std::string_view url) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;
};

// Records every request and answers with a set result (true unless changed). Addresses that
// IsOpenableUrl refuses are refused here too, and recorded as refused.
class RecordingShell final : public Shell {
public:
    struct Request {
        std::string program;                // empty for OpenUrl
        std::vector<std::string> arguments; // the address for OpenUrl
        bool accepted = false;
    };

    bool OpenUrl(std::string_view url) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;

    void SetResult(bool result);
    [[nodiscard]] std::vector<Request> Requests() const;
    void Reset();

private:
    mutable std::mutex mLock;
    std::vector<Request> mRequests;
    bool mResult = true;
};

// The process's recording shell, active until another is set.
[[nodiscard]] RecordingShell& GetRecordingShell();
// The active shell.
[[nodiscard]] Shell& GetShell();
// Makes `shell` active (null: the recording shell) and returns the one active before. The
// shell must outlive its time as the active one.
Shell* SetShell(Shell* shell);

} // namespace platform

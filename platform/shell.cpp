/*
 * Starts programs and opens addresses through whichever shell is active, a process-wide pointer
 * that is null while the recording shell serves. The spawning shell checks its input and hands an
 * argument vector to one shared helper, while the recording one starts nothing and keeps a list
 * under its mutex. Both put addresses through the same check.
 */
#include "platform/shell.h"

#include "platform/text.h"
#include "platform/thread.h"

#include <atomic>
#include <cerrno>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; children are given our environment through it.
extern char** environ;

namespace platform {
namespace {

constexpr std::size_t kMaxUrlBytes = 2048;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test comes first, so a text shorter than the prefix fails without a comparison.
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Starts argv[0] (looked up in PATH only when `search`) and reaps it on a thread of its own
// when it ends, so no zombie stays behind.
bool Spawn(const std::vector<std::string>& args, bool search) {
    // The pointers borrow from args, which must outlive the spawn call. The list has to end in a
    // null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = search ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                              : ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // The spawn functions return the error number itself and not -1.
    if (result != 0) return false;
    StartThread([pid] {
        int status = 0;
        // A signal can interrupt the wait, which must then be repeated or the child would stay
        // unreaped.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::atomic<Shell*> gActiveShell{nullptr};

} // namespace

bool IsOpenableUrl(std::string_view url) {
    if (url.size() > kMaxUrlBytes) return false;
    // Compared as unsigned, since bytes from 0x80 up would be negative in a signed char and be
    // refused as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "mailto:"))
        rest = url.substr(7);
    else
        return false;
    return !rest.empty();
}

bool SpawnShell::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) return false;
    return Spawn({"xdg-open", std::string(url)}, true);
}

bool SpawnShell::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return Spawn(args, false);
}

bool RecordingShell::OpenUrl(std::string_view url) {
    std::lock_guard lock(mLock);
    // A refused address stays refused even when the set result is true.
    const bool accepted = IsOpenableUrl(url) && mResult;
    mRequests.push_back({{}, {std::string(url)}, accepted});
    return accepted;
}

bool RecordingShell::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::lock_guard lock(mLock);
    mRequests.push_back({program, arguments, mResult});
    return mResult;
}

void RecordingShell::SetResult(bool result) {
    std::lock_guard lock(mLock);
    mResult = result;
}

std::vector<RecordingShell::Request> RecordingShell::Requests() const {
    std::lock_guard lock(mLock);
    return mRequests;
}

void RecordingShell::Reset() {
    std::lock_guard lock(mLock);
    mRequests.clear();
    mResult = true;
}

RecordingShell& GetRecordingShell() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static RecordingShell shell;
    return shell;
}

Shell& GetShell() {
    Shell* shell = gActiveShell.load();
    return shell ? *shell : GetRecordingShell();
}

Shell* SetShell(Shell* shell) {
    // Swapped in one atomic step. The caller gets a usable shell to restore later, never null.
    Shell* before = gActiveShell.exchange(shell);
    return before ? before : &GetRecordingShell();
}

} // namespace platform

#include "platform/crash_report.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kPathCapacity = 4096;
// Room for the handler's own frames, the unwinder and the symbol lookup; sanitizer builds
// make every frame larger.
constexpr std::size_t kAltStackSize = 256 * 1024;

// Two path buffers: the handler reads the one the index names, a new folder is written into
// the other before the index flips, so a crash never reads half a path.
char gPaths[2][kPathCapacity];
std::atomic<int> gPathIndex{0};
std::mutex gSetupLock;

std::atomic<CrashHook> gHook{nullptr};
std::atomic<bool> gInstalled{false};
struct sigaction gPrevious[kSignalCount];
stack_t gPreviousStack;
bool gHavePreviousStack = false;
alignas(16) char gMainAltStack[kAltStackSize];

// 0: no crash yet; 1: a report is being written; 2: written (or given up).
std::atomic<int> gCrashState{0};

// --- async-signal-safe output ----------------------------------------------------------------

// Appends to a fixed buffer and writes it whole; remembers whether any write failed.
class SafeWriter {
public:
    explicit SafeWriter(int fd) : mFd(fd) {}
    SafeWriter& Text(const char* text) {
        while (*text != '\0')
            Char(*text++);
        return *this;
    }
    SafeWriter& Char(char c) {
        if (mLength == sizeof mBuffer) Flush();
        mBuffer[mLength++] = c;
        return *this;
    }
    SafeWriter& Decimal(long long value) {
        char digits[24];
        int n = 0;
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) Char('-');
        while (n > 0)
            Char(digits[--n]);
        return *this;
    }
    // "0x" and 16 hexadecimal digits.
    SafeWriter& Hex(std::uintptr_t value) {
        Text("0x");
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
            Char("0123456789abcdef"[(value >> shift) & 0xF]);
        return *this;
    }
    void Flush() {
        std::size_t done = 0;
        while (done < mLength) {
            const ssize_t written = ::write(mFd, mBuffer + done, mLength - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                mFailed = true;
                break;
            }
            done += static_cast<std::size_t>(written);
        }
        mLength = 0;
    }
    [[nodiscard]] bool Failed() const { return mFailed; }

private:
    int mFd;
    char mBuffer[512];
    std::size_t mLength = 0;
    bool mFailed = false;
};

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

std::uintptr_t InstructionPointer(const void* context) {
#if defined(__x86_64__)
    if (context != nullptr)
        return static_cast<std::uintptr_t>(
            static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context != nullptr)
        return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#endif
    return 0;
}

// Writes the report; the result line goes to standard error.
void WriteReport(int signal, const siginfo_t* info, const void* context) {
    const char* path = gPaths[gPathIndex.load(std::memory_order_acquire)];
    SafeWriter error(STDERR_FILENO);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error.Text("Error creating file '").Text(path).Text("'.\n").Flush();
        return;
    }
    SafeWriter out(fd);
    out.Text("Crash report\n");
    out.Text("Signal: ").Decimal(signal).Text(" (").Text(SignalName(signal)).Text(")\n");
    out.Text("Code: ").Decimal(info != nullptr ? info->si_code : 0).Char('\n');
    out.Text("Address: ")
        .Hex(reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr))
        .Char('\n');
    out.Text("Instruction: ").Hex(InstructionPointer(context)).Char('\n');
    out.Text("Process: ").Decimal(::getpid()).Char('\n');
    out.Text("Thread: ").Decimal(static_cast<long long>(::syscall(SYS_gettid))).Char('\n');
    out.Text("Backtrace:\n");
    out.Flush();
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    // One line a frame: object, symbol and offset where known, address.
    ::backtrace_symbols_fd(frames, count, fd);
    const bool failed = out.Failed() || count <= 0;
    const bool closed = ::close(fd) == 0;
    if (failed || !closed)
        error.Text("Error writing dump\n");
    else
        error.Text("Error dumped to '").Text(path).Text("'.\n");
    error.Flush();
}

void CrashSignalHandler(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    int expected = 0;
    if (gCrashState.compare_exchange_strong(expected, 1)) {
        if (CrashHook hook = gHook.load(std::memory_order_acquire)) hook();
        WriteReport(signal, info, context);
        gCrashState.store(2);
    } else {
        // Another thread is writing the report (or this one crashed while writing it): give
        // it a moment to finish before the process goes.
        const timespec pause{0, 10 * 1000 * 1000};
        for (int i = 0; i < 200 && gCrashState.load() == 1; ++i)
            ::nanosleep(&pause, nullptr);
    }
    // The default action ends the process when the signal is delivered again: at once for a
    // raised one once the handler returns (it is blocked meanwhile), by the same fault again
    // for one the processor raised.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void StorePath(std::string_view folder) {
    const int next = 1 - gPathIndex.load(std::memory_order_relaxed);
    std::string path(folder);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path += "crash.dmp";
    if (path.size() >= kPathCapacity) path.resize(kPathCapacity - 1);
    std::memcpy(gPaths[next], path.c_str(), path.size() + 1);
    gPathIndex.store(next, std::memory_order_release);
}

} // namespace

void InstallCrashHandler(std::string_view folder) {
    std::lock_guard<std::mutex> lock(gSetupLock);
    StorePath(folder);
    if (gInstalled.load()) return;
    // The first backtrace loads the unwinder (which allocates); done here, the handler's call
    // only walks the stack.
    void* warm[4];
    (void)::backtrace(warm, 4);

    stack_t stack{};
    stack.ss_sp = gMainAltStack;
    stack.ss_size = sizeof gMainAltStack;
    stack.ss_flags = 0;
    gHavePreviousStack = ::sigaltstack(&stack, &gPreviousStack) == 0;

    struct sigaction action {};
    action.sa_sigaction = &CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one report is written, the other fatal signals wait.
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &gPrevious[i]);
    gCrashState.store(0);
    gInstalled.store(true);
}

void RemoveCrashHandler() {
    std::lock_guard<std::mutex> lock(gSetupLock);
    if (!gInstalled.load()) return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    if (gHavePreviousStack) {
        // Back to the previous stack, or none: our buffer is then no longer in use.
        if (gPreviousStack.ss_flags & SS_DISABLE) {
            stack_t none{};
            none.ss_flags = SS_DISABLE;
            ::sigaltstack(&none, nullptr);
        } else {
            ::sigaltstack(&gPreviousStack, nullptr);
        }
    }
    gHavePreviousStack = false;
    gInstalled.store(false);
}

bool IsCrashHandlerInstalled() {
    return gInstalled.load();
}

void SetCrashReportFolder(std::string_view folder) {
    std::lock_guard<std::mutex> lock(gSetupLock);
    StorePath(folder);
}

std::string GetCrashReportPath() {
    std::lock_guard<std::mutex> lock(gSetupLock);
    const char* path = gPaths[gPathIndex.load(std::memory_order_acquire)];
    return path[0] != '\0' ? std::string(path) : std::string("crash.dmp");
}

namespace {
std::atomic<int> gLiveSignalStacks{0};
} // namespace

int LiveThreadSignalStacks() {
    return gLiveSignalStacks.load(std::memory_order_relaxed);
}

ThreadSignalStack::ThreadSignalStack() {
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
    void* memory = ::mmap(nullptr, guard + kAltStackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    // Stacks grow down: a handler that overruns its stack meets the guard page, not other memory.
    (void)::mprotect(memory, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, &mPrevious) != 0) {
        ::munmap(memory, guard + kAltStackSize);
        return;
    }
    mMemory = memory;
    gLiveSignalStacks.fetch_add(1, std::memory_order_relaxed);
}

ThreadSignalStack::~ThreadSignalStack() {
    if (mMemory == nullptr) return;
    gLiveSignalStacks.fetch_sub(1, std::memory_order_relaxed);
    // The stack that was there before (a sanitizer runtime frees its own at thread exit, and
    // must find its own), or none.
    if (mPrevious.ss_flags & SS_DISABLE) {
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        ::sigaltstack(&none, nullptr);
    } else {
        mPrevious.ss_flags = 0;
        ::sigaltstack(&mPrevious, nullptr);
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
    ::munmap(mMemory, guard + kAltStackSize);
}

void SetCrashHook(CrashHook hook) {
    gHook.store(hook, std::memory_order_release);
}

} // namespace platform

/*
 * Replaces files through a temporary sibling, moves unwanted files out of the way and sweeps up
 * temporaries whose writer has died. Writing and sweeping are tied by the temporary name:
 * WriteFileSafely builds it from the process id and a counter, and tempFileWriter takes it apart
 * again, so the two must change together. Failures come back as false or an empty result, and
 * several branches depend on errno straight after the call that set it.
 */
#include "platform/safe_write.h"

#include "platform/path.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Atomic so that threads writing at once draw different numbers; the process id in the name
// separates processes.
std::atomic<unsigned> gTempCounter{0};

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The writer's process id when the name is "<target>.tmp<pid>-<n>" with a non-empty target and
// both numbers plain decimal digits; 0 otherwise.
pid_t tempFileWriter(std::string_view name) {
    // The last mark counts, as the target's own name may contain one: "a.tmp.tmp12-3" yields 12.
    const std::size_t mark = name.rfind(".tmp");
    if (mark == std::string_view::npos || mark == 0) return 0;
    const std::string_view numbers = name.substr(mark + 4);
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == numbers.size()) return 0;
    const auto allDigits = [](std::string_view text) {
        for (char c : text)
            if (c < '0' || c > '9') return false;
        return true;
    };
    const std::string_view pidText = numbers.substr(0, dash);
    if (!allDigits(pidText) || !allDigits(numbers.substr(dash + 1))) return 0;
    pid_t pid = 0;
    // The digit check has already refused a minus sign, which from_chars would accept; a number
    // too large for pid_t fails here and yields 0.
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size()) return 0;
    return pid;
}

// A process that may still be writing: this one, and any that exists (also one of another
// user, which the signal test may not reach).
bool writerMayBeAlive(pid_t pid) {
    if (pid == ::getpid()) return true;
    // Signal 0 delivers nothing and only tests for existence. A process id since reused by another
    // program therefore keeps the file.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Makes the rename itself durable; a failure here does not undo a completed write.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteFileSafely(std::string_view path, const std::function<bool(std::FILE*)>& writer) {
    const std::string target = ResolvePath(path);
    if (target.empty() || target.back() == '/') return false;

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return false;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++);
        // O_EXCL refuses a name that exists, so no other writer's file is opened; only that case
        // tries the next number.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The mode given to open is cut by the umask, so the old permission bits are set explicitly.
    if (existed) ::fchmod(fd, old.st_mode & 07777);

    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = writer(file);
    // The order matters: fflush hands the stdio buffer to the kernel, and only then can fsync put
    // those bytes on the disk.
    ok = ok && std::ferror(file) == 0 && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose comes first in the expression so that the stream, and the descriptor it owns, is
    // closed even after a failure.
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

bool WriteFileSafely(std::string_view path, std::string_view bytes) {
    return WriteFileSafely(path, [bytes](std::FILE* file) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

std::string KeepFileAside(std::string_view path) {
    const std::string source = ResolvePath(path);
    struct stat st {};
    // lstat looks at the name itself, so a dangling symbolic link also counts as present.
    if (source.empty() || ::lstat(source.c_str(), &st) != 0) return {};
    for (int n = 1; n <= 99; ++n) {
        std::string aside = source + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        // Never replace an earlier broken copy: refuse names that are taken.
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        struct stat taken {}; // a file system without the no-replace flag
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        return ::rename(source.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

std::vector<std::string> RemoveStaleTempFiles(std::string_view folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    const std::string root = ResolvePath(folder);
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    // The saved-state folders are a few levels deep; nothing of ours lies deeper than this.
    constexpr int kMaxDepth = 16;
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Entries directly in the folder have depth 0; those at depth 16 are still examined, but
        // not entered.
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        const fs::path& path = it->path();
        const pid_t pid = tempFileWriter(path.filename().native());
        if (pid <= 0 || writerMayBeAlive(pid)) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) removed.push_back(path.string());
    }
    return removed;
}

} // namespace platform

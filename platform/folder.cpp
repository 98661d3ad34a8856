/*
 * Matches names against wildcard patterns and does the folder work through POSIX calls and
 * std::filesystem. The functions that take a path resolve it first, and a failed system call shows
 * in the return value: false, an empty list or a fallback string. ListFolder cuts its pattern into
 * folder and name pattern, then filters what readdir gives through MatchWildcard, which itself
 * rests on matchGlob.
 */
#include "platform/folder.h"

#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform {
namespace {

// Only A to Z change, whatever the locale, so the bytes of a UTF-8 sequence must match exactly.
unsigned char fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

// Iterative glob with one back-tracking point per '*': linear in practice, never exponential.
bool matchGlob(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first takes an empty run; its place and the name position are kept for a
            // retry.
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Lets the last star take one more character and tries again. For "a*bc" and "abbc",
            // 'c' fails on the second 'b', so the star takes the first 'b' and "bc" then matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may match nothing, can remain.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    if (matchGlob(pattern, name)) return true;
    // Only names without a dot get this second chance: "a.b.*" does not match "a.b".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        return matchGlob(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

std::vector<FolderEntry> ListFolder(std::string_view pattern) {
    std::size_t cut = pattern.size();
    while (cut > 0 && !IsPathSeparator(pattern[cut - 1]))
        --cut;
    const std::string_view namePattern = pattern.substr(cut);
    std::string folder = cut == 0 ? std::string(".") : ResolvePath(pattern.substr(0, cut));

    std::vector<FolderEntry> entries;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return entries;
    // back() needs a non-empty string, which holds here because opendir fails on an empty path.
    if (folder.back() != '/') folder.push_back('/');
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name(e->d_name);
        if (name == "." || name == ".." || !MatchWildcard(namePattern, name)) continue;
        struct stat st {};
        if (::stat((folder + e->d_name).c_str(), &st) != 0) continue; // dangling link or vanished
        FolderEntry entry;
        entry.name = name;
        entry.isFolder = S_ISDIR(st.st_mode);
        entry.size = entry.isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.lastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int c = CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

bool DeleteFile(std::string_view path) {
    const std::string resolved = ResolvePath(path);
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder is unlinked and its target stays.
    if (::lstat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(resolved.c_str()) == 0;
}

bool CreateFolderTree(std::string_view path) {
    const std::string resolved = ResolvePath(path);
    if (resolved.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(resolved, ec);
    // The final state decides, since create_directories also returns false when the folder was
    // already there.
    return std::filesystem::is_directory(resolved, ec);
}

bool RemoveFolderTree(std::string_view path) {
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || resolved == "." || resolved == "/") return false;
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is refused here, as is a missing
    // path.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(resolved, ec))) return false;
    std::filesystem::remove_all(resolved, ec);
    return !ec;
}

std::string CurrentFolder() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            buf.resize(std::char_traits<char>::length(buf.c_str()));
            return buf;
        }
        // ERANGE means the buffer is too small: it doubles from 256 bytes up to 1 MiB, and any
        // other error gives "/".
        if (errno != ERANGE || buf.size() >= (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
}

bool SetCurrentFolder(std::string_view path) {
    return ::chdir(ResolvePath(path).c_str()) == 0;
}

std::string ExecutablePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

} // namespace platform

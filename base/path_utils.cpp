/*
 * Splits and joins path strings that may use either separator, remembers the application data
 * folder, and forwards folder creation, deletion and file times to the platform layer. The string
 * functions work on the text alone and never ask the file system whether a path exists. The data
 * folder is a plain global without a lock, empty until SetAppDataFolder is called.
 */
#include "base/path_utils.h"

#include "platform/file.h"
#include "platform/folder.h"

#include <cctype>
#include <optional>

namespace Kit {

namespace {

std::string gAppDataFolder;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("\\/");
}

} // namespace

std::string GetAppDataFolder() {
    return gAppDataFolder;
}

void SetAppDataFolder(std::string_view path) {
    gAppDataFolder = path;
    // The stored folder ends in a separator, so a file name can be appended directly. An empty
    // path stays empty, because a lone separator would name the root.
    if (!gAppDataFolder.empty() && !IsSeparator(gAppDataFolder.back())) gAppDataFolder.push_back('\\');
}

std::string GetFileDirectory(std::string_view path) {
    const std::size_t slash = LastSeparator(path);
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash));
}

std::string GetFileNameNoExt(std::string_view path) {
    const std::size_t slash = LastSeparator(path);
    const std::size_t dot = path.rfind('.');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // The dot counts only after the last separator: "a.b/c" gives "c", not a cut inside the folder
    // name. Only the last extension goes, so "c.tar.gz" gives "c.tar".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        return std::string(path.substr(nameStart, dot - nameStart));
    return std::string(path.substr(nameStart));
}

std::string RemoveTrailingSlash(std::string_view path) {
    // Removes one separator at most: "a//" becomes "a/", and "/" becomes empty.
    if (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    return std::string(path);
}

// Walks the leading components of relative while editing folder: base "C:\a\b" with "..\c.txt"
// cuts "\a\b\" to "\a\" and gives "C:\a\c.txt".
std::string ResolvePath(std::string_view relative, std::string_view base) {
    if (relative.size() >= 2 && relative[1] == ':') return std::string(relative);
    const bool backslash =
        relative.find('\\') != std::string_view::npos || base.find('\\') != std::string_view::npos;
    const char separator = backslash ? '\\' : '/';

    std::string drive;
    // The drive is set aside so that no ".." can remove it; it is put back in front at the end.
    if (base.size() >= 2 && base[1] == ':' && std::isalpha(static_cast<unsigned char>(base[0]))) {
        drive = std::string(base.substr(0, 2));
        base.remove_prefix(2);
    }
    std::string folder(base);
    if (!folder.empty() && !IsSeparator(folder.back())) folder.push_back(separator);

    // Leading "." and ".." components move within the base folder; the first other
    // component ends the walk and the rest of the relative path is kept as it is.
    for (;;) {
        const std::size_t end = relative.find_first_of("\\/");
        if (end == std::string_view::npos) break;
        const std::string_view component = relative.substr(0, end);
        relative.remove_prefix(end + 1);
        if (component == "..") {
            // The folder always ends in a separator here; its last component lies before it.
            const std::string_view trimmed =
                std::string_view(folder).substr(0, folder.empty() ? 0 : folder.size() - 1);
            const std::size_t previous = LastSeparator(trimmed);
            const std::string_view last =
                previous == std::string_view::npos ? trimmed : trimmed.substr(previous + 1);
            // With nothing left to remove, ".." has to be kept: base "a" with "../../x" empties
            // the folder first, then gives "../x".
            if (folder.empty() || last == "..") {
                folder += "..";
                folder.push_back(separator);
            } else if (folder.size() == 1) {
                // A lone separator is the root: ".." there stays at the root.
            } else if (previous == std::string_view::npos) {
                folder.clear();
            } else {
                folder.resize(previous + 1);
            }
        } else if (component == ".") {
            continue;
        } else if (component.empty()) {
            // A leading separator discards the base folder but not its drive: base "C:\a" with
            // "\x" gives "C:\x".
            folder.assign(1, separator);
            break;
        } else {
            folder += component;
            folder.push_back(separator);
            break;
        }
    }

    std::string result = drive + folder + std::string(relative);
    for (char& c : result) {
        if (IsSeparator(c)) c = separator;
    }
    return result;
}

void MakeDirectories(std::string_view path) {
    if (!path.empty()) platform::CreateFolderTree(path);
}

bool DeleteTree(std::string_view folder) {
    // Keeps "", "/" and "." away from the recursive delete; any other one-character name is
    // refused as well.
    if (folder.size() < 2) return false;
    return platform::RemoveFolderTree(folder);
}

std::int64_t GetFileDate(std::string_view path) {
    const std::optional<std::uint64_t> time = platform::FileLastWriteTime(path);
    // A result of 0 means that no time could be read, the same value as a file dated to the Unix
    // epoch.
    return time ? platform::UnixSecondsFromFileTime(*time) : 0;
}

bool IsWin9x() {
    return false;
}

} // namespace Kit

/*
 * Finds the folder for per-user data: a root given to SetUserDataRoot comes first, then the
 * environment, then the password database, and last a path relative to the working folder.
 * UserDataFolder appends cleaned names to that root. A mutex guards the override, the only shared
 * state; the environment is read again on each call that finds no override.
 */
#include "platform/data_folder.h"

#include "platform/path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex gRootLock;
std::string gRootOverride;

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    // getpwuid_r puts the strings that pw points to into buf, so the path is copied into the
    // returned string before buf goes.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return {};
}

std::string folderName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    // Tested after the replacement: "../x" has already become ".._x" and stays.
    if (out == "." || out == "..") out = "_";
    return out;
}

} // namespace

std::string UserDataRoot() {
    {
        const std::lock_guard<std::mutex> lock(gRootLock);
        if (!gRootOverride.empty()) return gRootOverride;
    }
    // The base directory specification ignores relative values.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return NormalizePath(xdg);
    const std::string home = homeFolder();
    // Without a home folder the data stays beside the working folder rather than in "/".
    return home.empty() ? std::string(".local/share") : NormalizePath(home + "/.local/share");
}

std::string UserDataFolder(std::string_view company, std::string_view product) {
    std::string folder = UserDataRoot();
    for (std::string_view name : {company, product}) {
        if (name.empty()) continue;
        if (folder.back() != '/') folder.push_back('/');
        folder += folderName(name);
    }
    return folder;
}

void SetUserDataRoot(std::string_view root) {
    const std::lock_guard<std::mutex> lock(gRootLock);
    gRootOverride = root.empty() ? std::string() : NormalizePath(root);
}

} // namespace platform

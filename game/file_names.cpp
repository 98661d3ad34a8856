/*
 * Splits and joins path strings by looking for the last dot and the last separator, and lists the
 * files of a folder by extension. extensionDot() decides what counts as an extension, and
 * getExtension(), stripExtension() and the folder listing rely on it, so they agree on names with
 * dots in folders.
 */
#include "game/file_names.h"

#include "base/path_utils.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The position of the last "." of the file name, or kNone.
std::size_t extensionDot(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("/\\");
    // In "a.b/c" the dot at 1 lies before the separator at 3, so the name has no extension.
    if (dot == kNone || (separator != kNone && dot < separator)) return kNone;
    return dot;
}

} // namespace

std::string getExtension(std::string_view path) {
    const std::size_t dot = extensionDot(path);
    return dot == kNone ? std::string() : std::string(path.substr(dot + 1));
}

std::string stripExtension(std::string_view path) {
    // With kNone as the length, substr() returns the whole path.
    return std::string(path.substr(0, extensionDot(path)));
}

std::string replaceExtension(std::string_view path, std::string_view tail) {
    return stripExtension(path) + std::string(tail);
}

std::string replaceSuffix(std::string_view path, std::string_view marker, std::string_view tail) {
    const std::size_t found = path.rfind(marker);
    const std::size_t separator = path.find_last_of("/\\");
    // The marker and everything after it go: "levels/a_b_c.xml" with "_b" and ".dat" gives
    // "levels/a.dat".
    if (found != kNone && (separator == kNone || found > separator))
        return std::string(path.substr(0, found)) + std::string(tail);
    return std::string(path) + std::string(tail);
}

std::string getFileTitle(std::string_view path) {
    return Kit::GetFileNameNoExt(path);
}

void ListFolderFiles(const std::string& folder, std::string_view extension, std::vector<std::string>& files) {
    for (const platform::FolderEntry& entry : platform::ListFolder(folder + "*")) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.') continue;
        // The dot test keeps "name" from matching an empty extension, which "name." does match.
        if (extension == "*" || (extensionDot(entry.name) != kNone &&
                                 platform::EqualsNoCase(getExtension(entry.name), extension)))
            files.push_back(folder + entry.name);
    }
}

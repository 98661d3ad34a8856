#include "platform/path.h"

#include "platform/folder.h"
#include "platform/text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string_view> splitNormalized(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i])) ++i;
        std::size_t j = i;
        while (j < path.size() && !isSeparator(path[j])) ++j;
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j;
    }
    return parts;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& base, std::string_view name) {
    if (base.empty()) return std::string(name);
    std::string out = base;
    if (out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The entry of `folder` that equals `name` without regard to ASCII case, or "" when none does.
std::string findNoCase(const std::string& folder, std::string_view name) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return {};
    std::string best;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view entry(e->d_name);
        if (!EqualsNoCase(entry, name)) continue;
        if (best.empty() || entry < best) best = entry;
    }
    return best;
}

std::string absoluteNormal(std::string_view path) {
    std::string n = NormalizePath(path);
    if (!n.empty() && n[0] == '/') return n;
    return NormalizePath(CurrentFolder() + "/" + n);
}

} // namespace

std::string NormalizePath(std::string_view path) {
    if (path.empty()) return {};
    const bool absolute = isSeparator(path[0]);
    std::vector<std::string_view> out;
    for (std::string_view part : splitNormalized(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty() && out.back() != "..") out.pop_back();
            else if (!absolute) out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0) result.push_back('/');
        result.append(out[i]);
    }
    if (result.empty()) result.push_back('.'); // not `= "."`: GCC 12 warns falsely there
    return result;
}

std::string ResolvePath(std::string_view path) {
    std::string normal = NormalizePath(path);
    if (normal.empty() || exists(normal)) return normal;

    const std::vector<std::string_view> parts = splitNormalized(normal);
    std::string out = normal[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string exact = join(out, parts[i]);
        if (exists(exact)) {
            out = std::move(exact);
            continue;
        }
        const std::string match = findNoCase(out, parts[i]);
        if (match.empty()) {
            // Nothing further exists: keep the rest as the caller spelled it.
            for (; i < parts.size(); ++i) out = join(out, parts[i]);
            return out;
        }
        out = join(out, match);
    }
    return out;
}

bool IsInsideFolder(std::string_view folder, std::string_view path) {
    if (folder.find('\0') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    if (folder.empty() || path.empty()) return false;
    const std::string f = absoluteNormal(folder);
    const std::string p = absoluteNormal(path);
    const std::vector<std::string_view> fp = splitNormalized(f);
    const std::vector<std::string_view> pp = splitNormalized(p);
    if (pp.size() <= fp.size()) return false;
    for (std::size_t i = 0; i < fp.size(); ++i) {
        if (!EqualsNoCase(fp[i], pp[i])) return false;
    }
    return true;
}

} // namespace platform

#include "platform/path.h"

#include "platform/folder.h"
#include "platform/text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

std::vector<std::string_view> splitNormalized(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsPathSeparator(path[i]))
            ++i;
        std::size_t j = i;
        while (j < path.size() && !IsPathSeparator(path[j]))
            ++j;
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

// Folder listings kept for the run, so that a failed probe (the image readers try several
// extensions and alpha companions for every picture) costs a stat and a lookup, not a scan.
// A listing is keyed by the folder's identity (device and inode, so a change of the current
// folder cannot alias two folders) and holds while the folder's modification time is the one
// read with it: every writer of the folder, ours or anyone else's, changes that time. A
// listing read within a second or two of its folder's last change is not kept, since a
// further change in the same tick of the file system's coarse clock would leave the time as
// it was.
struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey&) const = default;
};
struct FolderKeyHash {
    std::size_t operator()(const FolderKey& k) const {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.device) * 0x9E3779B97F4A7C15ull ^
                                          static_cast<std::uint64_t>(k.inode));
    }
};
struct Listing {
    timespec modified{};
    // ASCII-folded name → the spelling chosen for it (the byte-wise smallest).
    std::unordered_map<std::string, std::string> names;
};

constexpr std::int64_t kSettledSeconds = 2;

std::mutex gListingLock;
std::unordered_map<FolderKey, Listing, FolderKeyHash> gListings;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Listing readListing(const std::string& folder, const timespec& modified) {
    Listing listing;
    listing.modified = modified;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return listing;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view entry(e->d_name);
        auto [it, added] = listing.names.try_emplace(ToLowerAscii(entry), entry);
        if (!added && entry < it->second) it->second = entry;
    }
    return listing;
}

// The entry of `folder` that equals `name` without regard to ASCII case, or "" when none does.
std::string findNoCase(const std::string& folder, std::string_view name) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    const FolderKey key{st.st_dev, st.st_ino};
    const std::string folded = ToLowerAscii(name);
    {
        std::lock_guard<std::mutex> guard(gListingLock);
        auto it = gListings.find(key);
        if (it != gListings.end() && sameTime(it->second.modified, st.st_mtim)) {
            auto found = it->second.names.find(folded);
            return found == it->second.names.end() ? std::string() : found->second;
        }
    }
    Listing listing = readListing(folder, st.st_mtim);
    auto found = listing.names.find(folded);
    std::string match = found == listing.names.end() ? std::string() : found->second;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::lock_guard<std::mutex> guard(gListingLock);
    if (now.tv_sec - st.st_mtim.tv_sec > kSettledSeconds)
        gListings.insert_or_assign(key, std::move(listing));
    else
        gListings.erase(key);
    return match;
}

std::string absoluteNormal(std::string_view path) {
    std::string n = NormalizePath(path);
    if (!n.empty() && n[0] == '/') return n;
    return NormalizePath(CurrentFolder() + "/" + n);
}

} // namespace

std::string NormalizePath(std::string_view path) {
    if (path.empty()) return {};
    const bool absolute = IsPathSeparator(path[0]);
    std::vector<std::string_view> out;
    for (std::string_view part : splitNormalized(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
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
            for (; i < parts.size(); ++i)
                out = join(out, parts[i]);
            return out;
        }
        out = join(out, match);
    }
    return out;
}

bool IsInsideFolder(std::string_view folder, std::string_view path) {
    if (folder.find('\0') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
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

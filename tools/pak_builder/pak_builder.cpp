/*
 * Builds a pak archive from a folder and lists an existing one. CollectFolder walks the folder and
 * yields the files sorted by upper-cased name, with the size and time the header needs.
 * BuildArchive encodes the header from that list, then appends the scrambled contents in the same
 * order to a side file, which it renames at the end. The sizes are fixed before the contents are
 * read, so a file that changes in between makes the build fail. Failures are reported as false,
 * mostly with the reason in error.
 */
#include "tools/pak_builder/pak_builder.h"

#include "base/string_utils.h"
#include "platform/file.h"
#include "platform/mapped_file.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

namespace pak_builder {

namespace fs = std::filesystem;

namespace {

// The name as the archive stores it: the file system's UTF-8 bytes with '\\' separators.
// False, with a reason, for a name the archive cannot hold faithfully: bytes that are not
// UTF-8 (the game would ask for the file with other bytes), or a backslash inside a
// component (the reader takes it for a separator).
bool StoredName(const fs::path& relative, std::string& name, std::string& error) {
    name.clear();
    // Walking the path by component drops the platform's own separator: sounds/a.ogg becomes
    // sounds\a.ogg.
    for (const fs::path& component : relative) {
        const std::string part = component.string();
        if (part.find('\\') != std::string::npos) {
            error = "name holds a backslash, which the archive reads as a separator: " + relative.string();
            return false;
        }
        // Bytes that are not valid UTF-8 do not survive the way to wide characters and back
        // unchanged, so comparing the result finds them.
        if (platform::WideToUtf8(platform::Utf8ToWide(part)) != part) {
            error = "name is not UTF-8, so the game cannot ask for it: " + relative.string();
            return false;
        }
        if (!name.empty()) name += '\\';
        name += part;
    }
    return true;
}

// Copies the file's bytes, scrambled, to `out`; false when it no longer has `size` bytes.
bool AppendScrambled(const FolderFile& file, std::ofstream& out, std::string& error) {
    std::ifstream in(file.mPath, std::ios::binary);
    std::vector<std::uint8_t> chunk(1 << 16);
    std::uint64_t copied = 0;
    // The last read comes up short and ends the loop, but its bytes still count. A file of 100000
    // bytes gives 65536, then 34464.
    while (in) {
        in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // Scrambles in place, and just the bytes read this time; the rest of the chunk still holds
        // the previous round.
        Kit::ScramblePakBytes(std::span(chunk).first(got));
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(got));
        copied += got;
    }
    // The header with mSize is already written, so a file that has grown or shrunk since the
    // folder was walked must fail the build, or its data would not match its entry.
    if (copied != file.mEntry.mSize || in.bad()) {
        error = "cannot read all of " + file.mPath;
        return false;
    }
    return true;
}

} // namespace

bool CollectFolder(const std::string& folder, const std::string& skipPath, std::vector<FolderFile>& files,
                   std::string& error) {
    files.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder;
        return false;
    }
    std::vector<std::pair<std::string, FolderFile>> keyed; // upper-cased name, file
    // An error while walking ends the loop and stays in ec, which is checked below; a partly read
    // folder is thus not taken for a complete one.
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Kept apart from ec, where a missing archive would look like a failure of the walk.
        std::error_code notThere; // the archive need not exist yet
        if (!skipPath.empty() && fs::equivalent(it->path(), skipPath, notThere)) continue;
        FolderFile file;
        file.mPath = it->path().string();
        if (!StoredName(it->path().lexically_relative(folder), file.mEntry.mName, error)) return false;
        const std::uintmax_t size = it->file_size(ec);
        if (ec) break;
        // Checked before the size is narrowed to 32 bits below, where a larger value would be cut
        // off silently.
        if (size > Kit::kPakMaxArchiveSize) {
            error = "file of 2 GiB or more: " + file.mPath;
            return false;
        }
        file.mEntry.mSize = static_cast<std::uint32_t>(size);
        // A time that cannot be read is stored as 0 and does not fail the build.
        file.mEntry.mFileTime = platform::FileLastWriteTime(file.mPath).value_or(0);
        // std::move is a mere cast here; the file is moved inside emplace_back, after the
        // upper-cased key has been made from its name.
        keyed.emplace_back(Kit::StringToUpper(file.mEntry.mName), std::move(file));
    }
    if (ec) {
        error = "cannot read folder " + folder + ": " + ec.message();
        return false;
    }
    // Sorting also brings equal keys together, so comparing neighbours is enough to find clashes:
    // A.png and a.png both have the key A.PNG.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        if (keyed[i].first == keyed[i - 1].first) {
            error = "names differ only in letter case: " + keyed[i - 1].second.mEntry.mName + ", " +
                    keyed[i].second.mEntry.mName;
            return false;
        }
    }
    for (auto& [key, file] : keyed)
        files.push_back(std::move(file));
    return true;
}

bool BuildArchive(const std::string& folder, const std::string& archivePath, std::string& error) {
    std::vector<FolderFile> files;
    if (!CollectFolder(folder, archivePath, files, error)) return false;
    std::vector<Kit::PakIndexEntry> entries;
    // Keeps the order of files, since the contents are appended in that order further down.
    for (const FolderFile& file : files)
        entries.push_back(file.mEntry);
    std::vector<std::uint8_t> header;
    // Comes before the side file is opened, so entries the format refuses leave nothing on disk.
    if (!Kit::EncodePakHeader(entries, header, error)) return false;

    // Written aside and renamed, so that a failed build leaves no half archive behind.
    const std::string partPath = archivePath + ".part";
    bool written = false;
    {
        std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + partPath;
            return false;
        }
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        // all_of stops at the first file that fails, so error keeps the reason for that one.
        written = std::all_of(files.begin(), files.end(),
                              [&](const FolderFile& file) { return AppendScrambled(file, out, error); });
        // Closing flushes what is still buffered, so a full disk may show just now; the stream is
        // therefore tested afterwards. It also has to be closed before the rename.
        out.close();
        if (written && !out) {
            error = "cannot write " + partPath;
            written = false;
        }
    }
    std::error_code ec;
    // An existing archive is replaced at this point and stays untouched if anything failed
    // earlier.
    if (written) fs::rename(partPath, archivePath, ec);
    if (!written || ec) {
        // ec is set here just when the rename failed; otherwise error already holds the earlier
        // reason. The message must be made before remove reuses ec.
        if (ec) error = "cannot write " + archivePath + ": " + ec.message();
        fs::remove(partPath, ec);
        return false;
    }
    return true;
}

bool ListArchive(const std::string& archivePath, std::ostream& out, std::string& error) {
    platform::MappedFile file;
    if (!file.Open(archivePath)) {
        error = "cannot read " + archivePath;
        return false;
    }
    const Kit::PakIndex index = Kit::ReadPakIndex(std::span(file.Data(), file.Size()));
    // Entries are printed for an Ok index alone; a damaged one gives its reason and no partial
    // list.
    switch (index.mStatus) {
    case Kit::PakIndexStatus::Ok:
        break;
    case Kit::PakIndexStatus::WrongMagic:
        error = archivePath + " is not a pak archive";
        return false;
    case Kit::PakIndexStatus::WrongVersion:
        error = archivePath + " has an unknown version";
        return false;
    case Kit::PakIndexStatus::Corrupt:
        error = archivePath + " is damaged: " + index.mError;
        return false;
    }
    for (const Kit::PakIndexEntry& entry : index.mEntries)
        out << entry.mSize << '\t' << entry.mName << '\n';
    return static_cast<bool>(out);
}

} // namespace pak_builder

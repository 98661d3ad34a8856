/*
 * Serves files out of mounted archives through stdio-like calls and passes other requests to the
 * file system. MountArchive maps an archive and fills one map from upper-cased name to record;
 * Open normalises a requested name into the same form of key and returns a handle that points at
 * the record, or one that wraps a FILE. The reading calls branch on mRecord: null goes to the C
 * library, otherwise bytes come from the mapping and are unscrambled as they are copied out.
 * Mounting has to be finished before handles are opened, because records are changed in place and
 * the map has no lock.
 */
#include "base/pak_interface.h"

#include "base/logger.h"
#include "base/pak_format.h"
#include "base/string_utils.h"
#include "platform/file.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <limits>
#include <span>

namespace {

// The process-wide block that publishes the shared interface. Constant-initialised, so it is
// valid before any static constructor runs.
constinit std::atomic<PakInterface*> gPakInterfaceP{nullptr};

// The same rule as the keys' Kit::StringToUpper, one character at a time.
char UpperChar(char c) {
    // The cast matters: toupper is undefined for negative values, and the bytes of a UTF-8 name
    // from 0x80 up are negative where char is signed.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Whether `path` begins with `folder` followed by a separator, separators and letter case
// ignored; the length of that prefix, or 0.
std::size_t FolderPrefixLength(const std::string& path, const std::string& folder) {
    if (path.size() <= folder.size()) return 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char a = path[i];
        const char b = folder[i];
        if (IsSeparator(a) && IsSeparator(b)) continue;
        if (UpperChar(a) != UpperChar(b)) return 0;
    }
    // With folder "C:\Game" the path "c:/game/a.txt" gives 8, while "C:\Games\a.txt" gives 0
    // because 's' is no separator.
    return IsSeparator(path[folder.size()]) ? folder.size() + 1 : 0;
}

void FillFindData(const PakRecord& record, PakFindData* findData) {
    const std::size_t slash = record.mFileName.rfind('\\');
    findData->mFileAttributes = 0;
    findData->mFileName = slash == std::string::npos ? record.mFileName : record.mFileName.substr(slash + 1);
    findData->mFileSize = static_cast<std::uint64_t>(record.mSize);
    findData->mCreationTime = record.mFileTime;
    findData->mLastAccessTime = record.mFileTime;
    findData->mLastWriteTime = record.mFileTime;
}

// Reports the next entry of a started file-system search.
bool NextFolderEntry(PakFindState& state, PakFindData* findData) {
    if (state.mNextFolderEntry >= state.mFolderEntries.size()) return false;
    const platform::FolderEntry& entry = state.mFolderEntries[state.mNextFolderEntry++];
    findData->mFileAttributes = entry.isFolder ? kPakFileAttributeFolder : 0;
    findData->mFileName = entry.name;
    findData->mFileSize = entry.size;
    findData->mCreationTime = entry.lastWriteTime;
    findData->mLastAccessTime = entry.lastWriteTime;
    findData->mLastWriteTime = entry.lastWriteTime;
    return true;
}

// Setting mSearchingFolder makes the switch final: from then on FindNext no longer looks at the
// archive map.
bool StartFolderSearch(PakFindState& state, PakFindData* findData) {
    state.mSearchingFolder = true;
    state.mFolderEntries = platform::ListFolder(state.mPattern);
    state.mNextFolderEntry = 0;
    return NextFolderEntry(state, findData);
}

// For archive handles only, since mRecord is dereferenced. The bytes are still scrambled, so
// callers apply kPakScrambleKey to those they use.
const std::uint8_t* EntryData(const PakFileHandle* handle) {
    return handle->mRecord->mCollection->mFile.Data() + handle->mRecord->mStartPos;
}

void LogToGameLog(const std::string& line) {
    // The line is passed as an argument and not as the format, since a '%' in a path would
    // otherwise be taken for a conversion.
    Kit::GetGameLogger()->Log("PakInterface", Kit::Logger::Error, "%s", line.c_str());
}

std::atomic<PakLogFunction> gPakLogFunction{LogToGameLog};

void LogPakProblem(const std::string& line) {
    gPakLogFunction.load()(line);
}

} // namespace

// Builds the result from left to right, so ".." only has to cut the tail already written:
// "data//img/../a.png" grows to "DATA\IMG\", is cut back to "DATA\" and ends as "DATA\A.PNG". On
// false, normalized holds the part written so far.
bool NormalizePakPath(const std::string& path, std::string& normalized) {
    constexpr std::size_t kMaxLength = kPakMaxPath - 1;
    normalized.clear();
    std::size_t i = 0;
    // An absolute path under the working folder is looked up relative to it, since archive
    // names are relative to the data folder the game runs in.
    if ((!path.empty() && path[0] == '/') || (path.size() > 1 && path[1] == ':'))
        i = FolderPrefixLength(path, platform::CurrentFolder());

    // Starts false, so a ".." at the very beginning is copied like other text: "../a" becomes
    // "..\A".
    bool afterSeparator = false;
    while (i < path.size()) {
        const char c = path[i];
        if (IsSeparator(c)) {
            while (i < path.size() && IsSeparator(path[i]))
                ++i;
            if (normalized.size() >= kMaxLength) return false;
            normalized += '\\';
            afterSeparator = true;
            continue;
        }
        if (afterSeparator && c == '.' && i + 1 < path.size() && path[i + 1] == '.') {
            // Drop the last component written, back to the separator before it.
            if (!normalized.empty()) normalized.pop_back();
            const std::size_t previous = normalized.rfind('\\');
            normalized.resize(previous == std::string::npos ? 0 : previous + 1);
            i += 2;
            while (i < path.size() && IsSeparator(path[i]))
                ++i;
            // An empty result counts as following a separator, so in "a/../../b" the second ".."
            // is consumed too and "B" remains.
            afterSeparator = normalized.empty() || normalized.back() == '\\';
            continue;
        }
        if (normalized.size() >= kMaxLength) return false;
        normalized += c == '.' ? c : UpperChar(c);
        afterSeparator = false;
        ++i;
    }
    return true;
}

PakFileHandle* OpenPlainPakFile(const std::string& name, const std::string& mode) {
    std::FILE* file = platform::OpenFile(name.c_str(), mode.c_str());
    if (file == nullptr) return nullptr;
    auto handle = std::make_unique<PakFileHandle>();
    handle->mFile = file;
    return handle.release();
}

int ClosePlainPakFile(PakFileHandle* handle) {
    std::unique_ptr<PakFileHandle> owned(handle);
    std::fclose(owned->mFile);
    return 0;
}

void SetPakLogFunction(PakLogFunction function) {
    // Null is replaced here, so LogPakProblem can call the stored pointer without a check.
    gPakLogFunction.store(function != nullptr ? function : LogToGameLog);
}

PakInterface::PakInterface() {
    // A failed exchange writes the current value into its first argument, hence the local
    // variable.
    PakInterface* none = nullptr;
    gPakInterfaceP.compare_exchange_strong(none, this);
}

PakInterface::~PakInterface() {
    // Clears the pointer only if it names this object, so destroying another instance leaves the
    // shared one published.
    PakInterface* self = this;
    gPakInterfaceP.compare_exchange_strong(self, nullptr);
}

PakInterfaceBase* FindSharedPakInterface() {
    return gPakInterfaceP.load(std::memory_order_acquire);
}

bool PakInterface::MountArchive(const std::string& path) {
    auto collection = std::make_unique<PakCollection>();
    if (!collection->mFile.Open(path)) return false;
    const std::span<const std::uint8_t> file(collection->mFile.Data(), collection->mFile.Size());
    // Keeps the size within 0x7FFFFFFF, so the cast to a signed 32-bit size below cannot wrap.
    if (file.size() > Kit::kPakMaxArchiveSize) {
        LogPakProblem("archive \"" + path + "\" not mounted: 2 GiB or more");
        return false;
    }
    const PakCollection* mounted = collection.get();
    // Kept even if the index turns out to be bad, because the archive's own record, entered next,
    // points to it. Growing the list moves only the unique_ptr, so the raw pointers in the records
    // stay valid.
    mPakCollectionList.push_back(std::move(collection));

    PakRecord& own = mPakRecordMap[Kit::StringToUpper(path)];
    // Start 0 and the full size make the archive readable as one entry, header included.
    own = PakRecord{mounted, path, 0, 0, static_cast<std::int32_t>(file.size())};

    Kit::PakIndex index = Kit::ReadPakIndex(file);
    if (index.mStatus == Kit::PakIndexStatus::Corrupt)
        LogPakProblem("archive \"" + path + "\" not mounted: " + index.mError);
    if (index.mStatus != Kit::PakIndexStatus::Ok) return false;

    // The whole index is valid; only now does any entry replace what earlier archives hold.
    for (Kit::PakIndexEntry& entry : index.mEntries) {
        // An existing record is overwritten in place, so the later archive wins. A handle opened
        // earlier points at this same record and would continue in the new data at its old
        // position.
        PakRecord& record = mPakRecordMap[Kit::StringToUpper(entry.mName)];
        record.mCollection = mounted;
        record.mFileName = std::move(entry.mName);
        record.mFileTime = entry.mFileTime;
        record.mStartPos = static_cast<std::int32_t>(entry.mStart);
        record.mSize = static_cast<std::int32_t>(entry.mSize);
    }
    return true;
}

PakFileHandle* PakInterface::Open(const std::wstring&, const std::wstring&) {
    return nullptr;
}

PakFileHandle* PakInterface::Open(const std::string& name, const std::string& mode) {
    // Any other mode, such as "w" or "r+", goes to the file system even for a name an archive
    // holds. On an entry these three behave alike.
    if (platform::EqualsNoCase(mode, "r") || platform::EqualsNoCase(mode, "rb") ||
        platform::EqualsNoCase(mode, "rt")) {
        std::string key;
        if (NormalizePakPath(name, key)) {
            // Normalising keeps a leading single dot, but stored names have none: "./img/a.png"
            // gives ".\IMG\A.PNG" and is looked up as "IMG\A.PNG".
            if (key.starts_with(".\\")) key.erase(0, 2);
            const auto found = mPakRecordMap.find(key);
            if (found != mPakRecordMap.end()) {
                auto handle = std::make_unique<PakFileHandle>();
                handle->mRecord = &found->second;
                return handle.release();
            }
        }
    }
    return OpenPlainPakFile(name, mode);
}

int PakInterface::Close(PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return ClosePlainPakFile(handle);
    std::unique_ptr<PakFileHandle> owned(handle);
    return 0;
}

int PakInterface::Seek(PakFileHandle* handle, std::int32_t offset, int origin) {
    if (handle->mRecord == nullptr) return std::fseek(handle->mFile, offset, origin);
    // In 64 bits, so that no offset can overflow before the clamp.
    std::int64_t position = handle->mPos;
    if (origin == SEEK_SET)
        position = offset;
    else if (origin == SEEK_CUR)
        position += offset;
    else if (origin == SEEK_END)
        position = static_cast<std::int64_t>(handle->mRecord->mSize) + offset;
    // In an entry of 100 bytes, SEEK_END with 10 gives 110 and lands on 100; SEEK_SET with -5
    // lands on 0. Read relies on this range when it subtracts mPos from mSize.
    position = std::max<std::int64_t>(std::min<std::int64_t>(position, handle->mRecord->mSize), 0);
    handle->mPos = static_cast<std::int32_t>(position);
    return 0;
}

long PakInterface::Tell(PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return std::ftell(handle->mFile);
    return handle->mPos;
}

std::size_t PakInterface::Read(void* destination, std::size_t elementSize, std::size_t count,
                               PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return std::fread(destination, elementSize, count, handle->mFile);
    if (elementSize == 0) return 0;
    const std::size_t remaining = static_cast<std::size_t>(handle->mRecord->mSize - handle->mPos);
    // The division detects that elementSize * count would overflow; such a request exceeds what is
    // left anyway, so it is cut to that.
    const std::size_t wanted =
        count > std::numeric_limits<std::size_t>::max() / elementSize ? remaining : elementSize * count;
    const std::size_t bytes = std::min(wanted, remaining);
    const std::uint8_t* source = EntryData(handle) + handle->mPos;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = source[i] ^ Kit::kPakScrambleKey;
    // A partial last element is copied and passed over but not counted: with 10 bytes left, 5
    // elements of 4 bytes move mPos by 10 and return 2.
    handle->mPos += static_cast<std::int32_t>(bytes);
    return bytes / elementSize;
}

int PakInterface::GetChar(PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return std::fgetc(handle->mFile);
    const std::uint8_t* data = EntryData(handle);
    while (handle->mPos < handle->mRecord->mSize) {
        const int c = data[handle->mPos++] ^ Kit::kPakScrambleKey;
        if (c != '\r') return c;
    }
    return -1;
}

int PakInterface::UngetChar(int character, PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return std::ungetc(character, handle->mFile);
    // One byte is enough even after "\r\n": GetChar passed both bytes, and this returns to the
    // '\n'.
    handle->mPos = std::max(handle->mPos - 1, 0);
    return character;
}

wchar_t* PakInterface::GetLine(wchar_t* buffer, int, PakFileHandle*) {
    return buffer;
}

char* PakInterface::GetLine(char* buffer, int size, PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return std::fgets(buffer, size, handle->mFile);
    if (size < 1 || handle->mPos >= handle->mRecord->mSize) return nullptr;
    const std::uint8_t* data = EntryData(handle);
    int stored = 0;
    while (stored < size - 1 && handle->mPos < handle->mRecord->mSize) {
        const char c = static_cast<char>(data[handle->mPos++] ^ Kit::kPakScrambleKey);
        // A dropped carriage return takes no room in the buffer. From "ab\r\ncd", size 10 gives
        // "ab\n" and leaves mPos at 4; size 3 gives "ab", and the next call gives "\n".
        if (c == '\r') continue;
        buffer[stored++] = c;
        if (c == '\n') break;
    }
    buffer[stored] = 0;
    return buffer;
}

int PakInterface::AtEnd(PakFileHandle* handle) {
    if (handle->mRecord == nullptr) return std::feof(handle->mFile);
    // True as soon as the last byte is consumed, and at once for an empty entry, whereas feof
    // waits for a read that hits the end.
    return handle->mPos >= handle->mRecord->mSize ? 1 : 0;
}

bool PakInterface::MatchNextPakEntry(PakFindState& state, PakFindData* findData) const {
    // Only the first '*' is a wildcard. A pattern without one matches no archive entry, so even an
    // exact name is left to the file system.
    const std::size_t star = state.mPattern.find('*');
    if (star == std::string::npos) return false;
    const std::string_view pattern(state.mPattern);
    const std::string_view prefix = pattern.substr(0, star);
    const std::string_view suffix = pattern.substr(star + 1);

    auto it = mPakRecordMap.begin();
    if (!state.mLastKey.empty()) {
        it = mPakRecordMap.find(state.mLastKey);
        if (it == mPakRecordMap.end()) return false;
        ++it;
    }
    for (; it != mPakRecordMap.end(); ++it) {
        const std::string_view key(it->first);
        if (!key.starts_with(prefix)) continue;
        // "IMAGES\*.PNG" also takes "IMAGES\SUB\A.PNG", since separators are not special here. The
        // suffix ".*" accepts names without a dot too.
        if (suffix.empty() || suffix == ".*" || key.ends_with(suffix)) {
            FillFindData(it->second, findData);
            state.mLastKey = it->first;
            return true;
        }
    }
    return false;
}

PakFindHandle PakInterface::FindFirst(const std::string& pattern, PakFindData* findData) {
    auto state = std::make_unique<PakFindState>();
    // A pattern too long to normalise names no archive entry; the file system may know it.
    const bool normalized = NormalizePakPath(pattern, state->mPattern);
    // The failed call left a cut-off pattern behind, so the caller's own text is restored for the
    // folder search.
    if (!normalized) state->mPattern = pattern;
    if ((normalized && MatchNextPakEntry(*state, findData)) || StartFolderSearch(*state, findData))
        return state.release();
    return kInvalidPakFindHandle;
}

bool PakInterface::FindNext(PakFindHandle find, PakFindData* findData) {
    if (find->mSearchingFolder) return NextFolderEntry(*find, findData);
    if (MatchNextPakEntry(*find, findData)) return true;
    // Folder entries are not compared with the archive entries already reported, so a name present
    // in both can come up twice.
    return StartFolderSearch(*find, findData);
}

bool PakInterface::FindClose(PakFindHandle find) {
    std::unique_ptr<PakFindState> owned(find);
    return true;
}

PakInterface gPakInterface;

bool MountPakFile(const std::string& path) {
    return gPakInterface.MountArchive(path);
}

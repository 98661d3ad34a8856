#pragma once

// The pak file layer: a stdio-like interface that serves files from mounted archives (see
// pak_format.h) and falls through to the file system for every name no archive holds. Image,
// font-descriptor and sound readers open their files through it (pak_file.h); the XML data
// files, settings, logs and profiles do not.
//
// Mounting happens once on the main thread before any file is loaded; afterwards the map is
// only read, so any thread may open and read entries at the same time (one handle per
// thread: each handle carries its own position, and the mapping is read-only).

#include "platform/folder.h"
#include "platform/mapped_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One mounted archive: the read-only mapping of the whole file.
struct PakCollection {
    platform::MappedFile mFile;
};

// One index entry in memory.
struct PakRecord {
    const PakCollection* mCollection = nullptr;
    std::string mFileName;       // exactly as stored in the index
    std::uint64_t mFileTime = 0; // 100-ns intervals since 1601-01-01
    std::int32_t mStartPos = 0;  // offset of the data from the start of the archive file
    std::int32_t mSize = 0;
};

// An open file of this layer, owned by whoever opened it until Close.
struct PakFileHandle {
    const PakRecord* mRecord = nullptr; // null for a plain file
    std::int32_t mPos = 0;              // 0 .. mRecord->mSize
    std::FILE* mFile = nullptr;         // the plain file; null for an archive entry
};

// What an enumeration reports of one file (the layer's stand-in for the system's find data).
struct PakFindData {
    std::uint32_t mFileAttributes = 0; // kPakFileAttributeFolder for folders of the file system
    std::uint64_t mCreationTime = 0;   // file times, 100-ns intervals since 1601-01-01
    std::uint64_t mLastAccessTime = 0;
    std::uint64_t mLastWriteTime = 0;
    std::uint64_t mFileSize = 0;
    std::string mFileName; // the name without its folder
};
inline constexpr std::uint32_t kPakFileAttributeFolder = 0x10;

// An enumeration in progress. Archive entries come first; once they run out, the search of
// the file system takes over.
struct PakFindState {
    bool mSearchingFolder = false;
    std::vector<platform::FolderEntry> mFolderEntries;
    std::size_t mNextFolderEntry = 0;
    std::string mLastKey; // key of the last archive entry reported; empty before the first
    std::string mPattern; // the normalised search pattern
};
using PakFindHandle = PakFindState*;
inline constexpr PakFindHandle kInvalidPakFindHandle = nullptr;

// Longest path the layer looks up in its archives (the buffer size of the original layer,
// terminator included). Longer requests go straight to the file system.
inline constexpr std::size_t kPakMaxPath = 260;

// Normalises a requested path for lookup: an absolute path under the working folder becomes
// relative to it; every run of '/' or '\' becomes one '\'; ".." directly after a separator
// removes the component before it; every other character is upper-cased ('.' and a single-dot
// component stay). False when the result would not fit kPakMaxPath - 1 characters.
[[nodiscard]] bool NormalizePakPath(const std::string& path, std::string& normalized);

// The operations every file reader calls, in this order. Destruction goes through the concrete
// class only.
class PakInterfaceBase {
public:
    // Wide names are not served: always null.
    virtual PakFileHandle* Open(const std::wstring& name, const std::wstring& mode) = 0;
    // A new handle, or null when the name is neither in an archive nor openable as a file.
    virtual PakFileHandle* Open(const std::string& name, const std::string& mode) = 0;
    // Frees the handle; returns 0.
    virtual int Close(PakFileHandle* handle) = 0;
    // origin 0 start, 1 current, 2 end. Archive entries clamp to 0 .. size and return 0.
    virtual int Seek(PakFileHandle* handle, std::int32_t offset, int origin) = 0;
    virtual long Tell(PakFileHandle* handle) = 0;
    // Number of whole elements read.
    virtual std::size_t Read(void* destination, std::size_t elementSize, std::size_t count,
                             PakFileHandle* handle) = 0;
    // 0..255, or -1 at the end. Archive entries never yield a carriage return (13).
    virtual int GetChar(PakFileHandle* handle) = 0;
    // Moves back one byte (not below 0); the character itself is not stored.
    virtual int UngetChar(int character, PakFileHandle* handle) = 0;
    // Wide lines are not served: returns the buffer untouched.
    virtual wchar_t* GetLine(wchar_t* buffer, int size, PakFileHandle* handle) = 0;
    // At most size - 1 bytes up to and including a line feed, carriage returns dropped, then a
    // terminator; null when already at the end.
    virtual char* GetLine(char* buffer, int size, PakFileHandle* handle) = 0;
    // Non-zero once the position has reached the end.
    virtual int AtEnd(PakFileHandle* handle) = 0;
    // Matching archive entries first, in ascending key order, then the file system's files.
    virtual PakFindHandle FindFirst(const std::string& pattern, PakFindData* findData) = 0;
    virtual bool FindNext(PakFindHandle find, PakFindData* findData) = 0;
    virtual bool FindClose(PakFindHandle find) = 0;

protected:
    PakInterfaceBase() = default;
    ~PakInterfaceBase() = default;
};

class PakInterface final : public PakInterfaceBase {
public:
    // The first interface of the process becomes the shared one (FindSharedPakInterface).
    PakInterface();
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps an archive and enters its entries; a later entry of the same name replaces an
    // earlier one. The archive file itself is entered under its upper-cased path as given.
    // False when the file cannot be mapped (nothing registered), or when its magic or version
    // is wrong or its index is damaged: then only the archive's own entry is registered, and a
    // damaged index is logged once.
    bool MountArchive(const std::string& path);

    PakFileHandle* Open(const std::wstring& name, const std::wstring& mode) override;
    PakFileHandle* Open(const std::string& name, const std::string& mode) override;
    int Close(PakFileHandle* handle) override;
    int Seek(PakFileHandle* handle, std::int32_t offset, int origin) override;
    long Tell(PakFileHandle* handle) override;
    std::size_t Read(void* destination, std::size_t elementSize, std::size_t count,
                     PakFileHandle* handle) override;
    int GetChar(PakFileHandle* handle) override;
    int UngetChar(int character, PakFileHandle* handle) override;
    wchar_t* GetLine(wchar_t* buffer, int size, PakFileHandle* handle) override;
    char* GetLine(char* buffer, int size, PakFileHandle* handle) override;
    int AtEnd(PakFileHandle* handle) override;
    PakFindHandle FindFirst(const std::string& pattern, PakFindData* findData) override;
    bool FindNext(PakFindHandle find, PakFindData* findData) override;
    bool FindClose(PakFindHandle find) override;

private:
    bool MatchNextPakEntry(PakFindState& state, PakFindData* findData) const;

    std::vector<std::unique_ptr<PakCollection>> mPakCollectionList; // in mounting order
    std::map<std::string, PakRecord> mPakRecordMap;                 // key: upper-cased name
};

// The process's interface; created before start-up, empty until an archive is mounted.
extern PakInterface gPakInterface;

// The process's shared interface, or null when none has been created.
[[nodiscard]] PakInterfaceBase* FindSharedPakInterface();

// Mounts one archive into gPakInterface (start-up mounts "main.pak" and ignores the result).
bool MountPakFile(const std::string& path);

// Where the layer writes its one line about an archive it refuses: the game log ("game_log.html",
// category "PakInterface", level Error) unless replaced; null restores the game log.
using PakLogFunction = void (*)(const std::string& line);
void SetPakLogFunction(PakLogFunction function);

// Plain-file handles, used by the interface and by the wrappers of pak_file.h when no
// interface exists: the file is opened through the platform's path resolver.
[[nodiscard]] PakFileHandle* OpenPlainPakFile(const std::string& name, const std::string& mode);
// fclose and free the handle; returns 0.
int ClosePlainPakFile(PakFileHandle* handle);

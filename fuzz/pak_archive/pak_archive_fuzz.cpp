// Feeds arbitrary bytes to the archive reader: the index parser must accept only indexes whose
// every entry lies inside the file, and mounting and reading such an archive through the file
// layer must stay inside the mapping (the sanitizers watch every access).

#include "base/pak_format.h"
#include "base/pak_interface.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

// A broken rule ends in abort, which the fuzzer reports as a crash. A rejected index must also
// carry no entries, so the read loop in the entry point then has nothing to open.
void CheckIndex(const Kit::PakIndex& index, std::size_t fileSize) {
    if (index.mStatus != Kit::PakIndexStatus::Ok) {
        if (!index.mEntries.empty()) std::abort();
        return;
    }
    for (const Kit::PakIndexEntry& entry : index.mEntries) {
        if (entry.mStart < index.mIndexLength) std::abort();
        // The sum is taken in 64 bits: in 32 bits a start of 0xFFFFFFF0 plus a size of 0x20 would
        // wrap to 0x10 and pass.
        if (static_cast<std::uint64_t>(entry.mStart) + entry.mSize > fileSize) std::abort();
        if (entry.mName.size() > Kit::kPakMaxNameLength) std::abort();
    }
}

void ReadEntry(PakInterface& pak, const std::string& name) {
    PakFileHandle* handle = pak.Open(name, "rb");
    if (handle == nullptr) return;
    if (handle->mRecord != nullptr) {
        char buffer[97];
        // 97 / 3 gives 32 items of 3 bytes, so a call asks for at most 96 bytes and fits the
        // buffer.
        while (pak.Read(buffer, 3, sizeof buffer / 3, handle) != 0) {
        }
        // For an entry shorter than five bytes this target lies before its start.
        pak.Seek(handle, -5, SEEK_END);
        while (pak.GetChar(handle) != -1) {
        }
        // The character loop ran to the end, so the line loop needs the position set back.
        pak.Seek(handle, 0, SEEK_SET);
        while (pak.GetLine(buffer, sizeof buffer, handle) != nullptr) {
        }
        pak.UngetChar('x', handle);
        (void)pak.AtEnd(handle);
    }
    pak.Close(handle);
}

void Discard(const std::string&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    const Kit::PakIndex index = Kit::ReadPakIndex(std::span(data, size));
    CheckIndex(index, size);

    std::FILE* file = std::fopen(fuzz_support::ScratchPath("pak_archive_fuzz").c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    // Closing flushes the bytes, so the mount below sees the same input as the parser above.
    std::fclose(file);

    SetPakLogFunction(Discard);
    PakInterface pak;
    const bool mounted = pak.MountArchive(fuzz_support::ScratchPath("pak_archive_fuzz"));
    // Mounting must accept exactly the inputs that the direct parse accepted.
    if (mounted != (index.mStatus == Kit::PakIndexStatus::Ok)) std::abort();
    for (const Kit::PakIndexEntry& entry : index.mEntries)
        ReadEntry(pak, entry.mName);

    PakFindData found;
    PakFindHandle find = pak.FindFirst("*.*", &found);
    if (find != kInvalidPakFindHandle) {
        // The cap of 64 steps bounds the search however many names match.
        for (int i = 0; i < 64 && pak.FindNext(find, &found); ++i) {
        }
        pak.FindClose(find);
    }
    return 0;
}

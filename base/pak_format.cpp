/*
 * Reads and builds pak archives: a magic number and version, an index of entries closed by an end
 * mark, then the files' data back to back, with every byte XORed with one key. ReadPakIndex walks
 * the index through an IndexCursor and works out where each entry's data starts. EncodePakHeader
 * writes the same layout, and EncodePakArchive appends the scrambled data behind it. Reading
 * reports failure in the index's status, writing by returning false with an error text.
 */
#include "base/pak_format.h"

namespace Kit {

namespace {

// Reads plain values out of the scrambled file, never past its end.
class IndexCursor {
public:
    explicit IndexCursor(std::span<const std::uint8_t> file) : mFile(file) {}

    [[nodiscard]] std::size_t Position() const { return mPos; }

    // Little-endian unsigned value of `width` bytes (1 to 8); false at the end of the file.
    [[nodiscard]] bool ReadUnsigned(std::size_t width, std::uint64_t& value) {
        // mPos never exceeds the file's size, so the subtraction cannot wrap. A failed read leaves
        // the position and the value as they were.
        if (mFile.size() - mPos < width) return false;
        value = 0;
        // The lowest byte comes first: bytes that unscramble to 0x34, 0x12 give 0x34 | 0x12 << 8 =
        // 0x1234.
        for (std::size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint64_t>(mFile[mPos + i] ^ kPakScrambleKey) << (8 * i);
        mPos += width;
        return true;
    }

    [[nodiscard]] bool ReadText(std::size_t length, std::string& text) {
        if (mFile.size() - mPos < length) return false;
        text.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>(mFile[mPos + i] ^ kPakScrambleKey);
        mPos += length;
        return true;
    }

private:
    std::span<const std::uint8_t> mFile;
    std::size_t mPos = 0;
};

// Starts from a fresh index, so entries parsed before the fault are not handed out.
PakIndex Corrupt(std::string error) {
    PakIndex index;
    index.mStatus = PakIndexStatus::Corrupt;
    index.mError = std::move(error);
    return index;
}

std::string Describe(const char* what, std::size_t entry, const std::string& name) {
    return std::string(what) + " (entry " + std::to_string(entry) + ", \"" + name + "\")";
}

void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)) ^ kPakScrambleKey);
}

} // namespace

PakIndex ReadPakIndex(std::span<const std::uint8_t> file) {
    if (file.size() > kPakMaxArchiveSize) return Corrupt("archive of 2 GiB or more");

    IndexCursor cursor(file);
    std::uint64_t magic = 0;
    std::uint64_t version = 0;
    PakIndex index;
    // A file too short to hold the field gets the same status as one with a wrong value; the
    // version check works likewise.
    if (!cursor.ReadUnsigned(4, magic) || magic != kPakMagic) {
        index.mStatus = PakIndexStatus::WrongMagic;
        return index;
    }
    if (!cursor.ReadUnsigned(4, version) || version != kPakVersion) {
        index.mStatus = PakIndexStatus::WrongVersion;
        return index;
    }

    std::vector<PakIndexEntry> entries;
    // Sum of the sizes so far; the file is below 2 GiB, so any sum that stays inside it fits
    // the signed 32-bit positions, and a sum past it is caught before it can grow further.
    std::uint64_t dataLength = 0;
    for (;;) {
        std::uint64_t flags = 0;
        if (!cursor.ReadUnsigned(1, flags)) return Corrupt("index without end mark");
        // The end mark is a single byte with no name, size or time after it.
        if (flags & kPakEndOfIndex) break;
        PakIndexEntry entry;
        std::uint64_t nameLength = 0;
        std::uint64_t size = 0;
        // The fields are read in file order up to the first that fails, so the error shows an
        // empty name when the name itself is cut off.
        if (!cursor.ReadUnsigned(1, nameLength) || !cursor.ReadText(nameLength, entry.mName) ||
            !cursor.ReadUnsigned(4, size) || !cursor.ReadUnsigned(8, entry.mFileTime))
            return Corrupt(Describe("truncated index", entries.size(), entry.mName));
        if (size > kPakMaxArchiveSize)
            return Corrupt(Describe("entry of 2 GiB or more", entries.size(), entry.mName));
        entry.mSize = static_cast<std::uint32_t>(size);
        entry.mStart = static_cast<std::uint32_t>(dataLength); // made absolute below
        dataLength += size;
        if (dataLength > file.size())
            return Corrupt(Describe("entry data past the end of the file", entries.size(), entry.mName));
        entries.push_back(std::move(entry));
    }

    // Counts everything before the data, end mark included. With a 50-byte index, entries of 10
    // and 20 bytes have relative starts 0 and 10, which become 50 and 60, and the file must hold
    // at least 80 bytes.
    const std::uint64_t indexLength = cursor.Position();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PakIndexEntry& entry = entries[i];
        // The exact test, possible only now that the index length is known; the loop above could
        // compare the data with the whole file only.
        if (indexLength + entry.mStart + entry.mSize > file.size())
            return Corrupt(Describe("entry data past the end of the file", i, entry.mName));
        entry.mStart += static_cast<std::uint32_t>(indexLength);
    }
    index.mStatus = PakIndexStatus::Ok;
    index.mEntries = std::move(entries);
    index.mIndexLength = static_cast<std::uint32_t>(indexLength);
    return index;
}

// XOR undoes itself, so the same call scrambles plain bytes and restores scrambled ones.
void ScramblePakBytes(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& byte : bytes)
        byte ^= kPakScrambleKey;
}

// When this returns false, out may already hold part or all of the header.
bool EncodePakHeader(const std::vector<PakIndexEntry>& entries, std::vector<std::uint8_t>& out,
                     std::string& error) {
    out.clear();
    AppendLittleEndian(out, kPakMagic, 4);
    AppendLittleEndian(out, kPakVersion, 4);
    std::uint64_t dataLength = 0;
    // mStart is not written: the reader derives it from the order and sizes of the entries, so the
    // data must follow in this same order.
    for (const PakIndexEntry& entry : entries) {
        // The length is stored in one byte.
        if (entry.mName.size() > kPakMaxNameLength) {
            error = "name longer than 255 bytes: " + entry.mName;
            return false;
        }
        AppendLittleEndian(out, 0, 1);
        AppendLittleEndian(out, entry.mName.size(), 1);
        for (char c : entry.mName)
            out.push_back(static_cast<std::uint8_t>(c) ^ kPakScrambleKey);
        AppendLittleEndian(out, entry.mSize, 4);
        AppendLittleEndian(out, entry.mFileTime, 8);
        dataLength += entry.mSize;
    }
    AppendLittleEndian(out, kPakEndOfIndex, 1);
    if (out.size() + dataLength > kPakMaxArchiveSize) {
        error = "archive would reach 2 GiB";
        return false;
    }
    return true;
}

bool EncodePakArchive(const std::vector<PakSourceFile>& files, std::vector<std::uint8_t>& out,
                      std::string& error) {
    std::vector<PakIndexEntry> entries;
    entries.reserve(files.size());
    for (const PakSourceFile& file : files) {
        // Tested before the cast below, which would drop the upper bits of a larger size.
        if (file.mData.size() > kPakMaxArchiveSize) {
            error = "file of 2 GiB or more: " + file.mName;
            return false;
        }
        entries.push_back({file.mName, static_cast<std::uint32_t>(file.mData.size()), file.mFileTime, 0});
    }
    if (!EncodePakHeader(entries, out, error)) return false;
    for (const PakSourceFile& file : files) {
        const std::size_t start = out.size();
        out.insert(out.end(), file.mData.begin(), file.mData.end());
        // Covers just the bytes appended now; the header and earlier files are already scrambled,
        // and a second pass would turn them back to plain.
        ScramblePakBytes(std::span(out).subspan(start));
    }
    return true;
}

} // namespace Kit

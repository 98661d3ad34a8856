/*
 * Checks the archive encoder and the index reader against each other, and the reader against
 * archives put together by hand. The encoder lays out a header, one record per file, an end flag
 * and then the file data, with the bytes XORed with one key. The reader turns that back into
 * entries whose start positions count from the beginning of the archive. It answers with a full
 * index or with a status and no entries, so callers never see part of a broken archive.
 */
#include "base/pak_format.h"

#include "tests/base/pak_test_archive.h"

#include <gtest/gtest.h>

namespace {

using Kit::PakIndexStatus;
using pak_test::PlainArchive;

TEST(PakFormat, EncodedArchiveReadsBack) {
    // The files include an empty one between two others, a time that needs 64 bits, and the bytes
    // 0, 13 and 10, which text handling could cut or change.
    const std::vector<Kit::PakSourceFile> files = {
        {"a.txt", 11, {'h', 'i'}},
        {"sub\\empty.bin", 22, {}},
        {"sub\\b.bin", 0x01D0000000000001ull, {0, 13, 10, 255}},
    };
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Kit::EncodePakArchive(files, bytes, error)) << error;
    // Every byte is scrambled, the magic included.
    EXPECT_EQ(bytes[0], 0xC0 ^ Kit::kPakScrambleKey);

    const Kit::PakIndex index = Kit::ReadPakIndex(bytes);
    ASSERT_EQ(index.mStatus, PakIndexStatus::Ok) << index.mError;
    // Header 8, records (1 + 1 + n + 4 + 8) each, end flag 1.
    const std::uint32_t indexLength = 8 + (14 + 5) + (14 + 13) + (14 + 9) + 1;
    EXPECT_EQ(index.mIndexLength, indexLength);
    ASSERT_EQ(index.mEntries.size(), 3u);
    // Data follows the index without gaps, so the starts are 78, 80 and 80. The empty file takes
    // no room and shares its start with the next one.
    const std::uint32_t starts[] = {indexLength, indexLength + 2, indexLength + 2};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].mName);
        EXPECT_EQ(index.mEntries[i].mName, files[i].mName);
        EXPECT_EQ(index.mEntries[i].mSize, files[i].mData.size());
        EXPECT_EQ(index.mEntries[i].mFileTime, files[i].mFileTime);
        EXPECT_EQ(index.mEntries[i].mStart, starts[i]);
    }
    // The data adds 2 + 0 + 4 bytes to the index, which makes 84.
    EXPECT_EQ(bytes.size(), indexLength + 6u);
    EXPECT_EQ(bytes.back() ^ Kit::kPakScrambleKey, 255);
}

TEST(PakFormat, EmptyArchiveIsValid) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Kit::EncodePakArchive({}, bytes, error));
    const Kit::PakIndex index = Kit::ReadPakIndex(bytes);
    EXPECT_EQ(index.mStatus, PakIndexStatus::Ok);
    EXPECT_TRUE(index.mEntries.empty());
    // Just the 8-byte header and the end flag.
    EXPECT_EQ(index.mIndexLength, 9u);
}

struct BadIndexCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PakIndexStatus status;
};

TEST(PakFormat, BrokenArchivesAreRefusedWhole) {
    // This is 2^31, one more than the largest signed 32-bit value.
    const std::uint32_t big = 0x80000000u;
    // The reader checks the magic first, then the version, then the records. A file that ends
    // inside one of these parts gets the status of that part, so an empty file counts as wrong
    // magic.
    const BadIndexCase cases[] = {
        {"empty file", {}, PakIndexStatus::WrongMagic},
        {"short magic", PlainArchive().U8(0xC0).U8(0x4A).Scrambled(), PakIndexStatus::WrongMagic},
        {"wrong magic", PlainArchive().U32(0xBAC04AC1).U32(0).End().Scrambled(), PakIndexStatus::WrongMagic},
        {"unscrambled archive", PlainArchive().Header().End().Plain(), PakIndexStatus::WrongMagic},
        {"wrong version", PlainArchive().U32(Kit::kPakMagic).U32(1).End().Scrambled(),
         PakIndexStatus::WrongVersion},
        {"missing version", PlainArchive().U32(Kit::kPakMagic).Scrambled(), PakIndexStatus::WrongVersion},
        {"no end mark", PlainArchive().Header().Entry("a", 0).Scrambled(), PakIndexStatus::Corrupt},
        {"truncated name", PlainArchive().Header().U8(0).U8(9).Text("abc").Scrambled(),
         PakIndexStatus::Corrupt},
        {"truncated size", PlainArchive().Header().U8(0).U8(1).Text("a").U8(1).Scrambled(),
         PakIndexStatus::Corrupt},
        {"truncated time", PlainArchive().Header().U8(0).U8(1).Text("a").U32(0).U32(0).Scrambled(),
         PakIndexStatus::Corrupt},
        {"data past the end", PlainArchive().Header().Entry("a", 5).End().Data("abcd").Scrambled(),
         PakIndexStatus::Corrupt},
        {"later entry past the end",
         PlainArchive().Header().Entry("a", 2).Entry("b", 3).End().Data("abcd").Scrambled(),
         PakIndexStatus::Corrupt},
        {"size of 2 GiB", PlainArchive().Header().Entry("a", big).End().Scrambled(), PakIndexStatus::Corrupt},
        {"size of 4 GiB - 1", PlainArchive().Header().Entry("a", 0xFFFFFFFFu).End().Scrambled(),
         PakIndexStatus::Corrupt},
        // Each size fits alone; their running sum passes 2 GiB and would wrap a 32-bit offset.
        {"running offset overflow",
         PlainArchive()
             .Header()
             .Entry("a", 0x7FFFFFFF)
             .Entry("b", 0x7FFFFFFF)
             .Entry("c", 2)
             .End()
             .Data("ab")
             .Scrambled(),
         PakIndexStatus::Corrupt},
    };
    for (const BadIndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Kit::PakIndex index = Kit::ReadPakIndex(c.bytes);
        EXPECT_EQ(index.mStatus, c.status);
        // This holds even where earlier records are sound. In "later entry past the end", a fits
        // into the four data bytes, but b would need a fifth, and a is withheld too. In the
        // overflow case the sizes add up to exactly 2^32, which a 32-bit sum would turn into 0.
        EXPECT_TRUE(index.mEntries.empty());
        if (c.status == PakIndexStatus::Corrupt) {
            EXPECT_FALSE(index.mError.empty());
        }
    }
}

TEST(PakFormat, DataMayEndExactlyAtTheEndOfTheFile) {
    const auto bytes = PlainArchive().Header().Entry("a", 2).Entry("b", 2).End().Data("abcd").Scrambled();
    const Kit::PakIndex index = Kit::ReadPakIndex(bytes);
    ASSERT_EQ(index.mStatus, PakIndexStatus::Ok) << index.mError;
    // The index takes 8 + 15 + 15 + 1 = 39 bytes, so b starts at 41 and ends at 43, the size of
    // the file. The bounds check must accept an end equal to the size.
    EXPECT_EQ(index.mEntries[1].mStart + index.mEntries[1].mSize, bytes.size());
}

TEST(PakFormat, EncoderRefusesWhatTheFormatCannotHold) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The name length is stored in one byte, which makes 255 characters the limit. The error text
    // has to mention that number.
    EXPECT_TRUE(Kit::EncodePakHeader({{std::string(255, 'n'), 0, 0, 0}}, bytes, error));
    EXPECT_FALSE(Kit::EncodePakHeader({{std::string(256, 'n'), 0, 0, 0}}, bytes, error));
    EXPECT_NE(error.find("255"), std::string::npos);
    // Cleared so that the last check can only be met by a message from the next call.
    error.clear();
    // Each size is below 2 GiB, but together they come to 0xFFFFFFE0, so the encoder must check
    // the running total as well.
    EXPECT_FALSE(Kit::EncodePakHeader({{"a", 0x7FFFFFF0u, 0, 0}, {"b", 0x7FFFFFF0u, 0, 0}}, bytes, error));
    EXPECT_FALSE(error.empty());
}

} // namespace

/*
 * Checks a file that takes whole lines or nothing: an unfinished last line is dropped first, then
 * lines are appended, and the bytes on disk are compared after success and failure.
 */
#include "platform/line_file.h"

#include "tests/platform/file_size_limit.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using platform::LineFile;
using platform_test::TempFolder;

// Anything but a regular file in the file's place is refused at once: a FIFO must not hang
// the open, and a folder is not written into.
TEST(LineFile, OnlyARegularFileIsOpened) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "folder");
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        SCOPED_TRACE(name);
        LineFile file(tmp / name);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.dropCutTail(), -1);
        EXPECT_EQ(file.appendWhole("x\n"), LineFile::Append::kNotWritten);
    }
    LineFile created(tmp / "new.txt");
    ASSERT_TRUE(created.isOpen());
    EXPECT_EQ(created.appendWhole("one\n"), LineFile::Append::kWritten);
    EXPECT_EQ(tmp.Read("new.txt"), "one\n");
}

TEST(LineFile, AnAppendTheDiskCannotTakeWholeLeavesTheFileAsItWas) {
    TempFolder tmp;
    tmp.Write("log.txt", "whole\ncut");
    LineFile file(tmp / "log.txt");
    ASSERT_TRUE(file.isOpen());
    // The tail "cut" has no line end, so its three bytes go; the second call finds nothing to
    // drop.
    EXPECT_EQ(file.dropCutTail(), 3);
    EXPECT_EQ(file.dropCutTail(), 0);
    {
        // The file holds 6 bytes, so only 4 of the line's 14 fit under the limit and must be taken
        // back. The scope lifts the limit before the next append.
        platform_test::FileSizeLimit full(10);
        EXPECT_EQ(file.appendWhole("a longer line\n"), LineFile::Append::kNotWritten);
    }
    EXPECT_EQ(tmp.Read("log.txt"), "whole\n");
    EXPECT_EQ(file.appendWhole("next\n"), LineFile::Append::kWritten);
    EXPECT_EQ(tmp.Read("log.txt"), "whole\nnext\n");
}

} // namespace

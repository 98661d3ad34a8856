/*
 * Gives a test a folder of its own under the system's temporary directory, emptied when the object
 * is made and deleted with it, and builds the paths of fixtures. Files are written and read in
 * binary mode, so their bytes stay as given.
 */
#include "tests/game/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <iterator>

ScratchFolder::ScratchFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Names of parameterized tests contain slashes, which would otherwise become nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps test programs running side by side apart.
    mRoot = std::filesystem::temp_directory_path() / ("game_tests_" + std::to_string(::getpid()) + "_" + name);
    // A crashed run may have left a folder of the same name.
    std::filesystem::remove_all(mRoot);
    std::filesystem::create_directories(mRoot);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw for a failed removal, which a destructor must
    // not let out.
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
}

std::string ScratchFolder::path(const std::string& name) const { return (mRoot / name).string(); }

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = mRoot / name;
    // Lets the name contain subfolders.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return file.string();
}

std::string ScratchFolder::read(const std::string& name) const {
    std::ifstream in(mRoot / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fixturePath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/game/" + name; }

/*
 * Gives a test its own folder on disk and, separately, a working folder that is put back
 * afterwards. Both work by scope: the constructor sets things up or throws, and the destructor
 * undoes it while ignoring errors, because an exception leaving a destructor would end the
 * process.
 */
#include "tests/platform/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace platform_test {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string templ =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/platform_test_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Resolves symbolic links, so Path() matches paths that the system reports in resolved form.
    mPath = std::filesystem::canonical(templ).string();
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have taken rights off the folder; without write and search permission its
    // contents could not be removed.
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(mPath, ec);
}

std::string TempFolder::operator/(std::string_view relative) const {
    return mPath + "/" + std::string(relative);
}

std::string TempFolder::Write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path p = *this / relative;
    std::filesystem::create_directories(p.parent_path());
    // Opening truncates, so writing the same name again replaces the file.
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::string TempFolder::Read(std::string_view relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& path)
    : mPrevious(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(mPrevious, ec);
}

} // namespace platform_test

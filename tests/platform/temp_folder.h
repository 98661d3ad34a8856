#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test, with small helpers to populate it.

#include <string>
#include <string_view>

namespace platform_test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Absolute path of the folder, without a trailing separator.
    [[nodiscard]] const std::string& Path() const { return mPath; }
    // Path() + "/" + relative.
    [[nodiscard]] std::string operator/(std::string_view relative) const;
    // Writes a file (creating its folders) with the given bytes; returns its path.
    std::string Write(std::string_view relative, std::string_view bytes) const;
    // The whole file, or "<missing>" when it cannot be read.
    [[nodiscard]] std::string Read(std::string_view relative) const;

private:
    std::string mPath;
};

// Changes the working folder for the scope of a test.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& path);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::string mPrevious;
};

} // namespace platform_test

#pragma once

// A scratch folder per test, removed afterwards, and helpers to write and read its files.

#include <filesystem>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The full path of a file in the folder, as a string the game's loaders take.
    [[nodiscard]] std::string path(const std::string& name) const;
    // Writes the bytes to the named file (folders along the way are created) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    [[nodiscard]] std::string read(const std::string& name) const;

private:
    std::filesystem::path mRoot;
};

// The path of a fixture under tests/data/game.
[[nodiscard]] std::string fixturePath(const std::string& name);

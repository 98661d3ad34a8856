#pragma once

// The dialog script: a plain UTF-8 text file (named by the Story element of "cfg.xml") that
// holds every dialog the talking characters play. A dialog is a name line followed by its
// dialog lines up to the next empty line; lines starting with "#" are comments anywhere.
// Lines may be of any length.

#include "game/dialog_line.h"

#include <map>
#include <string>
#include <vector>

namespace story {

class Texts {
public:
    // The program-wide instance, created empty on first use.
    [[nodiscard]] static Texts& instance();

    // Larger script files are not read.
    static constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;

    Texts() = default;
    virtual ~Texts() = default;
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

    // Reads the script file (through the path resolver) and adds its dialogs; a dialog name
    // that occurs again starts that dialog over. A file that cannot be read, or that holds a NUL
    // byte (not text), adds nothing and leaves one log line naming it and the reason. A file
    // read leaves one log line each when it holds no dialog with lines (empty, blank, comments
    // only), when a dialog name has no lines after it (the first is named: a file cut short
    // after a name), and when a line is not UTF-8 (its odd bytes read as U+FFFD).
    void load(const std::string& fileName);
    // Adds the dialogs of script text held in memory, as load does with a file's bytes.
    void loadFromText(std::string_view text);

    // The lines of a dialog, or null. The UTF-8 name is trimmed like the file's names.
    [[nodiscard]] const std::vector<DialogLine>* findDialog(const std::string& name) const;
    [[nodiscard]] std::size_t dialogCount() const { return mDialogs.size(); }
    // The script file last given to load ("" before any), for the lines that name it.
    [[nodiscard]] const std::string& fileName() const { return mFileName; }

private:
    class Reader;
    static void read(std::string_view text, Reader& reader);

    std::map<std::wstring, std::vector<DialogLine>> mDialogs;
    std::string mFileName;
};

} // namespace story

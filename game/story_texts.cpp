/*
 * Splits script bytes into lines and feeds them to a Reader, which fills the dialog map of the
 * Texts it was given. Whether the Reader holds a current dialog decides if the next text line is a
 * name or a dialog line, and an empty line or the end of the text lets go of that dialog. Loading
 * from a file adds checks before this and log lines after it; loading from memory runs the same
 * reading alone. Lookups convert and trim the name the same way, so they match the stored keys.
 */
#include "game/story_texts.h"

#include "base/data_number.h"
#include "base/string_utils.h"
#include "game/read_file.h"

#include <cstdint>
#include <string>
#include <utility>

namespace story {

namespace {

// Blanks, tabs, carriage returns, line feeds and the byte-order mark U+FEFF.
bool isTrimmed(wchar_t c) {
    // The byte-order mark counts as blank so that one at the start of a file does not become part
    // of the first dialog name.
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xFEFF;
}

std::wstring trimScript(std::wstring_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return std::wstring(text.substr(begin, end - begin));
}

// Whether the bytes are well-formed UTF-8 (no stray continuation bytes, no sequence cut short,
// no overlong forms, no surrogates, nothing beyond U+10FFFF).
bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, so leaving them out here means two-byte
        // sequences need no range check later.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // The remaining size counts the lead byte too, so it must exceed the number of
        // continuation bytes.
        if (bytes.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

// The two-state line reader: expecting a dialog name, or expecting dialog lines. It notes what
// a file's log line reports: how many dialogs got lines, the first dialog left without any, and
// the first line that is not UTF-8.
class Texts::Reader {
public:
    // `fileName` is named in the lines of the values a line's tags get wrong.
    Reader(Texts& texts, std::string fileName) : mTexts(texts), mFileName(std::move(fileName)) {}

    void line(std::string_view bytes) {
        ++mLineNumber;
        if (mFirstBadLine == 0 && !isUtf8(bytes)) mFirstBadLine = mLineNumber;
        const std::wstring trimmed = trimScript(utf8ToWide(bytes));
        // Returns without touching the current dialog, so a comment between dialog lines does not
        // end it.
        if (!trimmed.empty() && trimmed[0] == L'#') return;
        if (trimmed.empty()) {
            endDialog();
            return;
        }
        if (mCurrent == nullptr) {
            // A map keeps its elements in place when others are added, so this pointer stays valid
            // while the dialog is read.
            mCurrent = &mTexts.mDialogs[trimmed];
            mCurrent->clear();
            mCurrentName = trimmed;
            mCurrentLine = mLineNumber;
        } else {
            mCurrent->push_back(DialogLine::parse(trimmed, mFileName));
        }
    }
    // Does nothing when no dialog is open, so several empty lines may follow each other.
    void endDialog() {
        if (mCurrent != nullptr) {
            if (!mCurrent->empty()) {
                ++mDialogsWithLines;
            } else if (mEmptyDialogs++ == 0) {
                mFirstEmptyName = mCurrentName;
                mFirstEmptyLine = mCurrentLine;
            }
        }
        mCurrent = nullptr;
    }

    int mDialogsWithLines = 0;
    int mEmptyDialogs = 0;
    std::wstring mFirstEmptyName;
    int mFirstEmptyLine = 0;
    // Lines count from 1, so 0 means none was found.
    int mFirstBadLine = 0;

private:
    Texts& mTexts;
    std::string mFileName;
    std::vector<DialogLine>* mCurrent = nullptr;
    std::wstring mCurrentName;
    int mCurrentLine = 0;
    int mLineNumber = 0;
};

Texts& Texts::instance() {
    static Texts texts;
    return texts;
}

void Texts::load(const std::string& fileName) {
    // Stored before reading, so the name is known even when the load fails.
    mFileName = fileName;
    std::string bytes;
    const ReadFileResult result = readFileBytes(fileName, kMaxFileSize, bytes);
    const std::string named = "story text \"" + fileName + "\"";
    if (result != ReadFileResult::Ok) {
        Kit::LogDataProblem(named + " not read: " + describeReadFileResult(result));
        return;
    }
    // A script is text: a NUL byte says the file is something else (or damaged); nothing of it
    // is taken.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) {
        Kit::LogDataProblem(named + " refused: not a text file (a NUL byte at offset " + std::to_string(nul) +
                            ")");
        return;
    }
    Reader reader(*this, fileName);
    read(bytes, reader);
    if (reader.mDialogsWithLines == 0) Kit::LogDataProblem(named + " holds no dialog with lines");
    if (reader.mEmptyDialogs > 0)
        Kit::LogDataProblem(named + ": dialog \"" + Kit::WideToUtf8(reader.mFirstEmptyName) + "\" (line " +
                            std::to_string(reader.mFirstEmptyLine) + ") has no lines" +
                            (reader.mEmptyDialogs > 1
                                 ? ", nor have " + std::to_string(reader.mEmptyDialogs - 1) + " more"
                                 : std::string()) +
                            " (is the file cut short?)");
    if (reader.mFirstBadLine > 0)
        Kit::LogDataProblem(named + ": line " + std::to_string(reader.mFirstBadLine) +
                            " is not UTF-8; its odd bytes read as U+FFFD");
}

// The reader's counts and first bad line go unreported here, and its file name is empty.
void Texts::loadFromText(std::string_view text) {
    Reader reader(*this, std::string());
    read(text, reader);
}

void Texts::read(std::string_view text, Reader& reader) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // The last line needs no line feed, and a carriage return left at the end of a line is
        // trimmed by the reader.
        reader.line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Text may end without an empty line; the last dialog is then counted only through this call.
    reader.endDialog();
}

// A dialog whose name had no lines gives an empty vector, not null.
const std::vector<DialogLine>* Texts::findDialog(const std::string& name) const {
    const auto found = mDialogs.find(trimScript(utf8ToWide(name)));
    return found == mDialogs.end() ? nullptr : &found->second;
}

} // namespace story

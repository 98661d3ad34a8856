#include "game/story_texts.h"

#include "base/data_number.h"
#include "base/string_utils.h"
#include "game/read_file.h"

namespace story {

namespace {

// Blanks, tabs, carriage returns, line feeds and the byte-order mark U+FEFF.
bool isTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xFEFF; }

std::wstring trimScript(std::wstring_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return std::wstring(text.substr(begin, end - begin));
}

} // namespace

// The two-state line reader: expecting a dialog name, or expecting dialog lines.
class Texts::Reader {
public:
    explicit Reader(Texts& texts) : mTexts(texts) {}

    void line(std::string_view bytes) {
        const std::wstring trimmed = trimScript(utf8ToWide(bytes));
        if (!trimmed.empty() && trimmed[0] == L'#') return;
        if (trimmed.empty()) {
            mCurrent = nullptr;
            return;
        }
        if (mCurrent == nullptr) {
            mCurrent = &mTexts.mDialogs[trimmed];
            mCurrent->clear();
        } else {
            mCurrent->push_back(DialogLine::parse(trimmed));
        }
    }

private:
    Texts& mTexts;
    std::vector<DialogLine>* mCurrent = nullptr;
};

Texts& Texts::instance() {
    static Texts texts;
    return texts;
}

void Texts::load(const std::string& fileName) {
    std::string bytes;
    const ReadFileResult result = readFileBytes(fileName, kMaxFileSize, bytes);
    if (result != ReadFileResult::Ok) {
        Kit::LogDataProblem("story text \"" + fileName + "\" not read: " + describeReadFileResult(result));
        return;
    }
    loadFromText(bytes);
}

void Texts::loadFromText(std::string_view text) {
    Reader reader(*this);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        reader.line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

const std::vector<DialogLine>* Texts::findDialog(const std::string& name) const {
    const auto found = mDialogs.find(trimScript(utf8ToWide(name)));
    return found == mDialogs.end() ? nullptr : &found->second;
}

} // namespace story

#include "game/dialog_line.h"

#include "base/data_number.h"
#include "base/string_utils.h"
#include "game/text_parsing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace story {

namespace {

// A line carries a handful of tags; beyond this many the rest are not read.
constexpr std::size_t kMaxTags = 64;

struct Tags {
    std::vector<std::wstring> closed;
    // Closed tags past kMaxTags, not kept.
    std::size_t extra = 0;
    // The first tag left open (a "[" again, the ":" or the line's end before its "]"), with its
    // "[", and how many were.
    std::wstring firstUnclosed;
    int unclosed = 0;
};

// Tags from the start of the line up to the first ":". A "[" opens a tag (dropping one left
// open), "]" closes it; a ":" inside an open tag ends the collection and loses that tag.
Tags collectTags(std::wstring_view line) {
    Tags tags;
    std::wstring current;
    bool open = false;
    auto dropOpen = [&] {
        if (open && tags.unclosed++ == 0) tags.firstUnclosed = L"[" + current;
    };
    for (const wchar_t c : line) {
        if (c == L':') break;
        if (c == L'[') {
            dropOpen();
            open = true;
            current.clear();
        } else if (c == L']' && open) {
            if (tags.closed.size() < kMaxTags)
                tags.closed.push_back(current);
            else
                ++tags.extra;
            open = false;
        } else if (open) {
            current.push_back(c);
        }
    }
    dropOpen();
    return tags;
}

// Long texts are cut in log lines: a damaged script may hold a line of any length.
std::string shown(std::wstring_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = wideToUtf8(std::wstring(text.substr(0, kShown)));
    if (text.size() > kShown) out += "...";
    return out;
}

std::string inFile(std::string_view file) {
    return file.empty() ? std::string() : " in \"" + std::string(file) + "\"";
}

// A position tag: its first two items as atoi reads them, held inside the data range. A tag whose
// first two items are not both numbers as written ("nan,inf", "1e3,250", or a "snd", "usr," or
// "swapnext" tag written before the position, which a writer meant as something else) says so in
// one line naming it.
IntPair readPosition(const std::wstring& tag, std::string_view file) {
    const std::string text = wideToUtf8(tag);
    const Kit::DataSource where{"dialog position tag", file};
    const IntPair position = parseIntPair(text, where);
    if (!startsWithTwoNumbers(text))
        Kit::LogDataProblem("value \"" + shown(tag) + "\" of \"dialog position tag\"" + inFile(file) +
                            " is not two numbers as written: read as " + std::to_string(position.first) +
                            ", " + std::to_string(position.second));
    return position;
}

std::vector<std::string> splitTag(const std::wstring& tag) {
    std::vector<std::string> items;
    SplitString(items, Kit::WideToNarrowLocale(tag), ",;");
    return items;
}

// Script writers quote file names with single or double quotes; one surrounding pair of either
// kind comes off a name longer than three characters (a shorter one is taken as written).
std::string unquoted(std::string name) {
    if (name.size() > 3 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        return name.substr(1, name.size() - 2);
    return name;
}

} // namespace

DialogLine DialogLine::parse(std::wstring_view line, std::string_view file) {
    DialogLine result;
    const std::size_t colon = line.find(L':');
    result.mSpeaker = std::wstring(line.substr(0, line.find_first_of(L"[:")));
    if (colon != std::wstring_view::npos) result.mText = std::wstring(line.substr(colon + 1));

    bool havePosition = false;
    bool haveNumber = false;
    bool haveKind = false;
    bool haveUserText = false;
    bool haveVoice = false;
    bool haveMirrorV = false;
    bool haveNoMirrorV = false;
    bool haveMirrorH = false;
    bool haveNoMirrorH = false;
    const Tags tags = collectTags(line);
    if (tags.unclosed > 0)
        Kit::LogDataProblem(
            "dialog line \"" + shown(line) + "\"" + inFile(file) + ": tag \"" + shown(tags.firstUnclosed) +
            "\" is not closed" +
            (tags.unclosed > 1 ? ", nor are " + std::to_string(tags.unclosed - 1) + " more" : std::string()) +
            ": left out");
    if (tags.extra > 0)
        Kit::LogDataProblem("dialog line \"" + shown(line) + "\"" + inFile(file) + ": " +
                            std::to_string(kMaxTags + tags.extra) + " tags, only the first " +
                            std::to_string(kMaxTags) + " are read");
    for (const std::wstring& tag : tags.closed) {
        if (!haveKind && (tag == L"yesno" || tag == L"next")) {
            result.mKind = tag;
            haveKind = true;
        }
        if (!havePosition && tag.find(L',') != std::wstring::npos) {
            const IntPair position = readPosition(tag, file);
            result.mPosX = position.first;
            result.mPosY = position.second;
            havePosition = true;
        }
        if (!haveNumber) {
            const int number = Kit::ReadDataInt(wideToUtf8(tag), {"dialog tag", file});
            if (number != 0) {
                result.mNumber = number;
                haveNumber = true;
            }
        }
        if (tag == L"solo") result.mSolo = true;
        if (!haveUserText && tag.starts_with(L"usr,")) {
            result.mUserText = tag.substr(4);
            haveUserText = true;
        }
        if (!haveVoice && tag.starts_with(L"snd")) {
            haveVoice = true;
            const std::vector<std::string> items = splitTag(tag);
            if (items.size() >= 2) {
                result.mVoice = "sounds\\dialogs\\" + unquoted(items[1]);
            }
        }
        if (!result.mSwapNext.mSet && tag.starts_with(L"swapnext")) {
            const std::vector<std::string> items = splitTag(tag);
            SwapNextInfo& swap = result.mSwapNext;
            swap.mSet = true;
            if (items.size() >= 2) swap.mFirstName = unquoted(items[1]);
            // Held inside the data range like every number from a data file. A value in a form
            // the plain reader does not take ("1e30") is still a number: read in full and held
            // (the line says it was out of range); one that is no number keeps the value, with a
            // line.
            if (items.size() >= 3) {
                double value = 0;
                const Kit::DataSource where{"swapnext", file};
                if (Kit::StringToDouble(items[2], value))
                    swap.mValue = static_cast<float>(Kit::BoundDataReal(value, items[2], where));
                else if (const std::optional<double> read = Kit::ReadDataRealIn(
                             items[2], where,
                             {-Kit::kMaxDataReal, Kit::kMaxDataReal, Kit::DataRange::Outside::Clamp},
                             swap.mValue))
                    swap.mValue = static_cast<float>(*read);
            }
            if (items.size() >= 4) swap.mSecondName = unquoted(items[3]);
        }
        haveMirrorV |= tag == L"mirror_v";
        haveNoMirrorV |= tag == L"no_mirror_v";
        haveMirrorH |= tag == L"mirror_h";
        haveNoMirrorH |= tag == L"no_mirror_h";
    }
    if (haveMirrorV) result.mMirrorV = 1;
    if (haveNoMirrorV) result.mMirrorV = 0;
    if (haveMirrorH) result.mMirrorH = 1;
    if (haveNoMirrorH) result.mMirrorH = 0;
    return result;
}

std::string DialogLine::getText() const {
    return wideToUtf8(mText);
}

std::string DialogLine::getKind() const {
    return wideToUtf8(mKind);
}

} // namespace story

#include "game/dialog_line.h"

#include "base/data_number.h"
#include "base/string_utils.h"
#include "game/text_parsing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace story {

namespace {

// Tags from the start of the line up to the first ":". A "[" opens a tag (dropping one left
// open), "]" closes it; a ":" inside an open tag ends the collection and loses that tag.
std::vector<std::wstring> collectTags(std::wstring_view line) {
    std::vector<std::wstring> tags;
    std::wstring current;
    bool open = false;
    for (const wchar_t c : line) {
        if (c == L':') break;
        if (c == L'[') {
            open = true;
            current.clear();
        } else if (c == L']' && open) {
            tags.push_back(current);
            open = false;
        } else if (open) {
            current.push_back(c);
        }
    }
    return tags;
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
    for (const std::wstring& tag : collectTags(line)) {
        if (!haveKind && (tag == L"yesno" || tag == L"next")) {
            result.mKind = tag;
            haveKind = true;
        }
        if (!havePosition && tag.find(L',') != std::wstring::npos) {
            const IntPair position = parseIntPair(wideToUtf8(tag), {"dialog position tag", file});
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
            // Held inside the data range like every number from a data file; a value that is
            // no number leaves the 0 with a line.
            if (items.size() >= 3) {
                double value = 0;
                const Kit::DataSource where{"swapnext", file};
                if (Kit::StringToDouble(items[2], value))
                    swap.mValue = static_cast<float>(Kit::BoundDataReal(value, items[2], where));
                else
                    (void)Kit::CheckDataReal(std::nan(""), items[2], where,
                                             {-Kit::kMaxDataReal, Kit::kMaxDataReal}, 0.0);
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

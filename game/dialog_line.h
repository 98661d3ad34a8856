#pragma once

// One line of a talking-character dialog, parsed from the dialog script:
//   Speaker[tag][tag]...: text
// for example "Anna[next][mirror_h]: Hello". Tags run from the start of the line to the first
// ":"; tag words compare exactly. A tag left open (no "]" before the next "[", the ":" or the
// line's end) is left out, and only the first 64 tags are read, each with one log line for the
// line.

#include <string>
#include <string_view>

namespace story {

// "swapnext" tag: swap the next character's picture.
struct SwapNextInfo {
    bool mSet = false;
    std::string mFirstName;
    float mValue = 1.0f;
    std::string mSecondName;
};

struct DialogLine {
    // The text before the first "[" or ":" of the line.
    std::wstring mSpeaker;
    // Everything after the first ":", as written (the blank after the colon stays). A line
    // without ":" has no text.
    std::wstring mText;
    // "yesno", "next" or empty.
    std::wstring mKind;
    // From the first tag holding a comma; -1 when there is none. A tag whose first two items are
    // not both numbers reads what atoi makes of them, with one log line.
    int mPosX = -1;
    int mPosY = -1;
    // From the first tag whose leading number is not 0; -1 when there is none.
    int mNumber = -1;
    bool mSolo = false;
    // The rest of the first tag beginning with "usr,".
    std::wstring mUserText;
    // -1 not set, 1 mirrored, 0 not mirrored.
    int mMirrorV = -1;
    int mMirrorH = -1;
    SwapNextInfo mSwapNext;
    // "sounds\dialogs\" followed by the file of the "snd" tag; empty without one (or when
    // the tag names no file).
    std::string mVoice;

    // Parses one trimmed, non-empty script line of `file` (named in the log line of a tag's
    // number held to the data range).
    [[nodiscard]] static DialogLine parse(std::wstring_view line, std::string_view file = {});

    [[nodiscard]] const std::wstring& getSpeaker() const { return mSpeaker; }
    [[nodiscard]] std::string getText() const;
    [[nodiscard]] std::string getKind() const;
};

} // namespace story

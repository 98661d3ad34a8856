// The text operations of the drawing context: strings with colour tags and justification,
// and word-wrapped paragraphs.
#include "render/graphics/graphics.h"

#include "base/string_utils.h"
#include "render/fonts/font.h"

#include <algorithm>

namespace Kit {

namespace {

// Draws and measures text in the context's current font, cutting strings into runs at colour tags
// and paragraphs into lines. A paragraph adds up character widths to find its breaks, then passes
// lines through the character limit to the string writer, which draws run by run. The context's
// colour is shared state: a tag changes it for the lines that follow, until the paragraph restores
// its starting colour. Height queries run the same wrapping on a temporary context.
constexpr int kTagLength = 8; // "^RRGGBB^" and "^oldclr^"

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return 0; // any other character counts as 0
}

// The colour a tag at text[i] selects, given the old colour and the current alpha.
Color TagColor(const std::wstring& text, std::size_t i, std::int32_t oldColor, std::int32_t alpha) {
    // No hex digit is an o, so this character tells the two tag forms apart. The caller must
    // guarantee eight characters from i.
    if (text[i + 1] == L'o') {
        if (text.compare(i + 1, 6, L"oldclr") == 0) return Color(oldColor, alpha);
        return Color(0, 0, 0, alpha);
    }
    // Two hex digits make one channel: ^FF8000^ gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0.
    const auto channel = [&](std::size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); };
    return Color(channel(i + 1), channel(i + 3), channel(i + 5), alpha);
}

} // namespace

void Graphics::DrawString(const std::string& text, int x, int y) {
    if (mFont) mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

void Graphics::DrawString(const std::wstring& text, int x, int y) {
    if (mFont) mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::WriteString(const std::string& text, int x, int y, int width, int justification, bool draw,
                          int offset, int length) {
    // Widened first, so offset and length count wide characters, not UTF-8 bytes.
    return WriteString(utf8ToWide(text), x, y, width, justification, draw, offset, length, -1);
}

int Graphics::WriteString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                          int offset, int length, int oldColor) {
    if (!mFont) return 0;
    if (oldColor == -1) oldColor = static_cast<std::int32_t>(mColor.ToInt());
    // Justifying needs the width first, so the same range is measured with draw off, which also
    // ends the recursion. With width 100 and text 40 wide, centred text moves by 30 and
    // right-justified text by 60.
    if (draw && (justification == 0 || justification == 1)) {
        const int w = WriteString(text, x, y, width, -1, false, offset, length, oldColor);
        x += justification == 0 ? (width - w) / 2 : width - w;
    }

    const std::size_t size = text.size();
    // An offset outside the text writes nothing rather than reading past it.
    const std::size_t begin = std::min(static_cast<std::size_t>(std::max(offset, 0)), size);
    // A negative length, or one reaching past the text, runs to its end: offset 4 and length 8 in
    // 10 characters write the last 6.
    std::size_t end = size;
    if (length >= 0 && begin + static_cast<std::size_t>(length) <= size)
        end = begin + static_cast<std::size_t>(length);

    std::wstring run;
    int done = 0;
    std::size_t i = begin;
    while (i < end) {
        const wchar_t c = text[i];
        if (c != L'^' || !mWriteColoredString) {
            run.push_back(c);
            ++i;
            continue;
        }
        // Tested before the tag length, since an escaped ^ may stand fewer than eight characters
        // from the end.
        if (i + 1 < end && text[i + 1] == L'^') {
            run.push_back(L'^');
            i += 2;
            continue;
        }
        if (end - i < static_cast<std::size_t>(kTagLength))
            break; // a cut-off tag and everything after it is dropped
        if (draw) {
            // The run goes out before the colour changes, because DrawString uses the context's
            // current colour.
            DrawString(run, x + done, y);
            SetColor(TagColor(text, i, oldColor, mColor.mAlpha));
        }
        done += mFont->StringWidth(run);
        run.clear();
        i += kTagLength;
    }
    if (draw) DrawString(run, x + done, y);
    return done + mFont->StringWidth(run);
}

int Graphics::WriteWordWrappedLine(const std::wstring& text, int start, int count, int limit, int x, int y,
                                   int width, int justification, int oldColor) {
    // limit is a position in the whole text: with limit 15, 8 characters from 10 are cut to 5, and
    // a line from 15 gives -1.
    if (start + count > limit) {
        count = limit - start;
        if (count < 1) return -1;
    }
    return WriteString(text, x, y, width, justification, true, start, count, oldColor);
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                               int* maxWidth, int maxChars, int* lastWidth) {
    return WriteWordWrapped(rect, utf8ToWide(text), lineSpacing, justification, maxWidth, maxChars,
                            lastWidth);
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing, int justification,
                               int* maxWidth, int maxChars, int* lastWidth) {
    if (!mFont) return 0;
    const Color savedColor = mColor;
    // An opaque colour is passed without its alpha, so that opaque white is not taken for -1.
    std::int32_t oldColor = static_cast<std::int32_t>(mColor.ToInt());
    if ((static_cast<std::uint32_t>(oldColor) >> 24) == 0xFF) oldColor &= 0x00FFFFFF;
    const int length = static_cast<int>(text.size());
    if (maxChars < 0) maxChars = length;
    if (lineSpacing == -1) lineSpacing = mFont->GetLineSpacing();

    int lineY = mFont->GetAscent() - mFont->GetAscentPadding(); // the first baseline
    int startX = lastWidth ? *lastWidth : 0;
    int w = startX;
    int blank = -1;
    int blankWidth = 0;
    int widest = 0;
    int widestFull = 0;
    wchar_t previous = 0;
    wchar_t lastExamined = 0;
    int lineStart = 0;
    int i = 0;
    const auto line = [&](int start, int end) {
        return WriteWordWrappedLine(text, start, end - start, maxChars, rect.mX + startX, rect.mY + lineY,
                                    rect.mWidth, justification, oldColor);
    };

    while (i < length) {
        const wchar_t c = text[i];
        lastExamined = c;
        // Remembers the latest place to break and the line's width up to it, without the blank
        // itself.
        if (c == L' ') {
            blank = i;
            blankWidth = w;
        } else if (c == L'\n') {
            blank = i;
            blankWidth = w;
            w = rect.mWidth + 1; // forces a break here
        } else if (c == L'^' && mWriteColoredString && i + 1 < length) {
            // WriteString consumes eight characters for a tag, so the scan skips as many. For ^^
            // it steps to the second ^, which is measured once.
            if (text[i + 1] != L'^') {
                i += kTagLength; // a tag has no width
                continue;
            }
            ++i;
        }
        w += mFont->CharWidthKern(text[i], previous);
        previous = text[i];

        if (w <= rect.mWidth) {
            ++i;
            continue;
        }
        int lineWidth;
        bool insideWord = false;
        // With no blank to break at, the overflowing character starts the next line. If it is the
        // line's first it is taken anyway, or i would never advance and the loop would not end.
        if (blank < 0) {
            if (i < lineStart + 1) ++i; // a line holds at least one character
            lineWidth = line(lineStart, i);
            if (lineWidth == -1) break;
            if (lastWidth) *lastWidth = lineWidth;
            insideWord = true;
        } else {
            // The clip is in destination pixels, so the baseline is translated first. The extra
            // lineSpacing keeps lines whose baseline lies below the clip but whose glyphs may rise
            // into it: a clip from 0 to 100 with spacing 20 admits baselines 0 to 119.
            const int baseline = static_cast<int>(mTransY + static_cast<float>(rect.mY + lineY));
            if (baseline >= mClipRect.mY && baseline < mClipRect.mY + mClipRect.mHeight + lineSpacing)
                line(lineStart, blank);
            lineWidth = blankWidth;
            const bool newline = text[blank] == L'\n';
            // Scanning goes back to just after the break. Further spaces are swallowed after a
            // wrapped space, so the next line starts with a word; after a line feed they stay as
            // indentation.
            i = blank + 1;
            if (!newline)
                while (i < length && text[i] == L' ')
                    ++i;
        }
        const int full = insideWord ? lineWidth : startX + w;
        if (full > widestFull && lineWidth == 0) lineWidth = full;
        widestFull = std::max(widestFull, full);
        widest = std::max(widest, lineWidth);
        lineY += lineSpacing;
        w = 0;
        startX = 0;
        previous = 0;
        blank = -1;
        lineStart = i;
    }

    if (lineStart < length) {
        const int lineWidth = line(lineStart, length);
        if (lineWidth != -1) {
            widest = std::max(widest, lineWidth);
            if (lastWidth) *lastWidth = lineWidth;
            lineY += lineSpacing;
        }
    } else if (lastExamined == L'\n') {
        // A closing line feed opens an empty line that counts in the height.
        lineY += lineSpacing;
        if (lastWidth) *lastWidth = 0;
    }

    SetColor(savedColor);
    if (widest == 0) widest = w;
    if (maxWidth) *maxWidth = widest;
    // lineY is one spacing past the last baseline. With first baseline 14, spacing 20, descent 4
    // and two lines, the height is 54 + 4 - 20 = 38.
    return lineY + mFont->GetDescent() - lineSpacing;
}

int Graphics::GetWordWrappedHeight(int width, const std::wstring& text, int lineSpacing) {
    Graphics measure;
    // Only the font is carried over; anything the wrapping draws lands on the empty image.
    measure.SetFont(mFont);
    return measure.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, nullptr, -1, nullptr);
}

int Graphics::GetWordWrappedHeight(int width, const std::string& text, int lineSpacing, int* maxWidth) {
    Graphics measure;
    measure.SetFont(mFont);
    return measure.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

} // namespace Kit

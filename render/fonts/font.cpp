/*
 * Supplies metrics from the stored fields and routes text calls to the wide-string versions.
 * CharWidthKern falls back to CharWidth, which measures a one-character string, so a subclass that
 * overrides the wide StringWidth changes these too.
 */
#include "render/fonts/font.h"

#include "base/string_utils.h"

namespace Kit {

std::int32_t Font::GetAscent() {
    return mAscent;
}
std::int32_t Font::GetAscentPadding() {
    return mAscentPadding;
}
std::int32_t Font::GetDescent() {
    // Ascent is part of the height: 20 high with ascent 15 leaves 5 below the baseline.
    return mHeight - mAscent;
}
std::int32_t Font::GetHeight() {
    return mHeight;
}
std::int32_t Font::GetLineSpacingOffset() {
    return mLineSpacingOffset;
}
std::int32_t Font::GetLineSpacing() {
    return mHeight + mLineSpacingOffset;
}

std::int32_t Font::StringWidth(const std::string& text) {
    return StringWidth(utf8ToWide(text));
}
std::int32_t Font::StringWidth(const std::wstring& text) {
    return 0;
}
std::int32_t Font::CharWidth(wchar_t c) {
    return StringWidth(std::wstring(1, c));
}
std::int32_t Font::CharWidthKern(wchar_t c, wchar_t previous) {
    return CharWidth(c);
}

void Font::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                      const Rect& clip) {}

void Font::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                      const Rect& clip) {
    DrawString(g, x, y, utf8ToWide(text), color, clip);
}

} // namespace Kit

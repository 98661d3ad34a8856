#pragma once

// Kit::Font: the font interface the drawing context and the widgets use. Metrics are pixels;
// y in DrawString is the baseline. The base measures everything as 0 and draws nothing;
// Kit::ImageFont is the real one.

#include "base/basic_counted.h"
#include "base/color.h"
#include "base/geometry.h"

#include <cstdint>
#include <string>

namespace Kit {

class Graphics;

class Font : public boost::basic_counted {
public:
    Font() = default;
    // Copies the four metrics; the copy starts with no holders.
    Font(const Font& other) = default;
    Font& operator=(const Font&) = delete;
    ~Font() override = default;

    [[nodiscard]] virtual std::int32_t GetAscent();
    [[nodiscard]] virtual std::int32_t GetAscentPadding();
    [[nodiscard]] virtual std::int32_t GetDescent();
    [[nodiscard]] virtual std::int32_t GetHeight();
    [[nodiscard]] virtual std::int32_t GetLineSpacingOffset();
    [[nodiscard]] virtual std::int32_t GetLineSpacing();
    // UTF-8 text, converted to wide.
    [[nodiscard]] virtual std::int32_t StringWidth(const std::string& text);
    [[nodiscard]] virtual std::int32_t StringWidth(const std::wstring& text);
    [[nodiscard]] virtual std::int32_t CharWidth(wchar_t c);
    // The advance of c drawn after previous (0 for none).
    [[nodiscard]] virtual std::int32_t CharWidthKern(wchar_t c, wchar_t previous);
    virtual void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                            const Rect& clip);
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clip);
    // A new font of the same kind, owned by the caller (usually through an intrusive pointer).
    [[nodiscard]] virtual Font* Duplicate() = 0;

    std::int32_t mAscent = 0;
    std::int32_t mAscentPadding = 0;
    std::int32_t mHeight = 0;
    std::int32_t mLineSpacingOffset = 0;
};

} // namespace Kit

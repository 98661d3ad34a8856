#pragma once

// Kit::ImageFont: a font drawn from glyph images. A descriptor (Kit::FontData, shared by
// copies) defines layers; for its point size, scale and tags a font picks the layers that
// apply (its active layers), builds scaled glyph images where its size differs from a layer's
// own, and draws a string by laying out every glyph of every active layer, bucketing them by
// drawing order, and blitting them through the drawing context.
//
// Kit::SysFont is the font the stock widgets make for themselves: "fonts/Windsor8.txt".

#include "render/fonts/font.h"
#include "render/fonts/paged_char_table.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class FontData;
class FontHost;
class Image;
class MemoryImage;
struct FontLayer;

// One layer as one font uses it: the layer's own image, or a scaled copy the font owns, and
// the glyph rectangles in that image (indexed like the layer's character data).
class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    // An owned image is copied.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer(ActiveFontLayer&& other) noexcept = default;
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    FontLayer* mBaseFontLayer = nullptr;
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false;
    PagedCharTable<Rect> mScaledCharImageRects;

private:
    std::unique_ptr<MemoryImage> mOwnedImage;
    friend class ImageFont;
};

class ImageFont : public Font {
public:
    // Drawing commands one DrawStringEx call can hold; glyphs past them are neither drawn
    // nor measured.
    static constexpr int kMaxRenderCommands = 4096;

    // Reads the descriptor through the application (errors go to its error box).
    ImageFont(FontHost* app, const std::string& path);
    // A font without layers.
    ImageFont();
    // Shares the descriptor; copies size, tags, scale and the active layers when they are
    // current (else they are rebuilt on the next use).
    ImageFont(const ImageFont& other);
    ~ImageFont() override;

    using Font::DrawString;
    using Font::StringWidth;
    [[nodiscard]] std::int32_t StringWidth(const std::wstring& text) override;
    [[nodiscard]] std::int32_t CharWidth(wchar_t c) override;
    [[nodiscard]] std::int32_t CharWidthKern(wchar_t c, wchar_t previous) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clip) override;
    [[nodiscard]] Font* Duplicate() override;

    virtual void GenerateActiveFontLayers();
    // Draws with the context's clip (clip is not used). drawnAreas, when given, receives the
    // rectangle of every glyph drawn; width, the pen's advance.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                              const Rect& clip, std::list<Rect>* drawnAreas, int* width);
    virtual void SetPointSize(int pointSize);
    [[nodiscard]] virtual int GetPointSize();
    virtual void SetScale(double scale);
    [[nodiscard]] virtual int GetDefaultPointSize();
    // Stores the tag upper-cased; false when HasTag (an exact comparison) finds it.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    [[nodiscard]] virtual bool HasTag(const std::string& tag);
    // The descriptor's value of that define as text, empty when undefined.
    [[nodiscard]] virtual std::wstring GetDefine(const std::wstring& name);
    // Rebuilds the active layers when size, scale or tags changed. The metrics follow.
    virtual void Prepare();

    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::string> mTagVector;
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;
    bool mForceScaledImagesWhite = false;

private:
    [[nodiscard]] double Ratio(const FontLayer& layer) const;
    [[nodiscard]] bool LayerApplies(const FontLayer& layer) const;
    // Packs the layer's glyphs, scaled by ratio, into a new image; false when the layer has no
    // image or the packed image would be too large.
    bool BuildScaledLayer(ActiveFontLayer& active, const FontLayer& layer, double ratio);
};

class SysFont : public ImageFont {
public:
    // The face name is what the stock widgets ask for; the font is always Windsor 8.
    explicit SysFont(FontHost* app, const std::string& faceName = std::string());
    [[nodiscard]] Font* Duplicate() override;
};

} // namespace Kit

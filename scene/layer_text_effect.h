#pragma once

// ISpyLayerTextEffect: a text written on a layer: the captions of layer-made buttons, the
// labels of level files (`LayerText`), lines story code changes at run time. It sits for good
// in its layer's attached list, so the layer draws it after its own graphic with the layer's
// parent transform; it never finishes and does nothing in update. Four colours serve the four
// states of a button (normal, over, pressed, disabled); the owner selects one.

#include "scene/effect.h"

#include "base/color.h"
#include "base/geometry.h"
#include "effects/graphic.h"

#include <array>
#include <memory>
#include <string>

namespace Kit {
class ImageFont;
}
namespace graphic {
class ScaledMultilineImageText;
}
namespace quendal::ser {
struct Access;
}

class ISpyLayerTextEffect : public ispy::Effect {
public:
    // How the text is placed.
    static constexpr int kCentred = 0;      // centred on the layer, plus offset
    static constexpr int kLayerTopLeft = 1; // from the layer's top-left, plus offset
    static constexpr int kAbsolute = 2;     // at offset

    // Reads "font", "text", "color", "offset", "with_layer", "abs_pos", "pos" (wins over
    // "abs_pos"), "color_o", "color_p", "color_d" (each the normal colour when absent),
    // "angle" (degrees), "width" and "align"; then makes the text graphic: white, tinted at
    // draw by the state's colour, wrapped at "width" when above 0.
    explicit ISpyLayerTextEffect(const XmlNode& node);
    // A text with nothing yet (what a restore starts from): no font, no text, no text
    // graphic, opaque black in every state, no layers. Without a text graphic it draws and
    // places nothing.
    ISpyLayerTextEffect();
    ~ISpyLayerTextEffect() override;

    [[nodiscard]] bool isFinished() override { return false; }
    // Placed anew when withLayer is set or the text was never placed; then drawn in the
    // colour of the state.
    void draw(Kit::Graphics* g) override;

    // The same layer: nothing (the state stays). Otherwise off the old layer, onto the new one
    // (when not none), and colorState = state (0 normal, 1 over, 2 pressed, 3 disabled).
    void setLayer(ispy::Layer* layer, int state);
    // Places the text at the layer once (none: not placed).
    void placeAtLayer(ispy::Layer* layer);
    void setText(const std::string& text);
    [[nodiscard]] std::string getText() const { return text; }

    [[nodiscard]] ispy::Layer* getLayer() const { return layer; }
    // The caption's own font copy (null without an application).
    [[nodiscard]] Kit::ImageFont* captionFont() const { return font.get(); }
    [[nodiscard]] graphic::ScaledMultilineImageText* getTextGraphic() const;
    [[nodiscard]] int getColorState() const { return colorState; }
    [[nodiscard]] int getMode() const { return mode; }
    [[nodiscard]] bool isPlaced() const { return placed; }
    [[nodiscard]] const Kit::Color& getColor(int state) const {
        return colors[static_cast<std::size_t>(state & 3)];
    }

private:
    friend struct quendal::ser::Access;

    // The layer's rectangle; empty for a layer without a graphic.
    [[nodiscard]] static Kit::Rect boundsOf(ispy::Layer* layer);
    void placeFrom(const Kit::Rect& bounds);

    std::unique_ptr<Kit::ImageFont> font;
    std::string text;
    std::array<Kit::Color, 4> colors{};
    Kit::Point offset{0, 0};
    float angle = 0;
    graphic::GraphicPtr textGraphic;
    int colorState = 0;
    ispy::Layer* layer = nullptr;
    bool fixedWidth = false;
    Kit::Rect bounds{0, 0, 0, 0};
    Kit::Point placedPos{0, 0};
    bool placed = false;
    bool withLayer = false;
    ispy::Layer* followLayer = nullptr;
    int width = 0;
    int mode = kCentred;
};

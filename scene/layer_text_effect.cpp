/*
 * Builds a text graphic from an XML node, ties it to a layer and positions it when it is drawn.
 * The constructor settles font, text, colours and placement mode. After that setLayer moves the
 * effect between layers' attached lists, while placeAtLayer fixes a position from a target layer's
 * rectangle. Drawing keeps that fixed position unless the text moves with its layer or was never
 * placed, in which case the position is worked out again. Placement and drawing read the same mode
 * and offset, so a change to either rule must be made in both.
 */
#include "scene/layer_text_effect.h"

#include "scene/layer.h"

#include "effects/text_graphics.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "render/fonts/image_font.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

Kit::Point toPoint(const IntPair& pair) {
    return Kit::Point(pair.first, pair.second);
}

} // namespace

ISpyLayerTextEffect::ISpyLayerTextEffect(const XmlNode& node) {
    // Without a BaseApp the font stays null and the raw id serves as the text.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr) font = app->createFontCopy(node.getString("font"));
    const std::string id = node.getString("text");
    text = app != nullptr ? app->resolveText(id) : id;
    colors[0] = ParseColor(node.getString("color"));
    if (node.hasAttribute("offset")) offset = toPoint(parseIntPair(node.getString("offset")));
    mode = kCentred;
    withLayer = node.getBool("with_layer");
    // The order of these checks makes the precedence, since each one overwrites offset and mode.
    // With offset 5, 5 and pos 10, 20 the text ends at 10, 20 from the layer's top-left and the 5,
    // 5 is lost.
    if (node.hasAttribute("abs_pos")) {
        offset = toPoint(parseIntPair(node.getString("abs_pos")));
        mode = kAbsolute;
    }
    if (node.hasAttribute("pos")) {
        offset = toPoint(parseIntPair(node.getString("pos")));
        mode = kLayerTopLeft;
    }
    // colors[0] must already be read here, as it is the fallback for the other three.
    colors[1] = node.hasAttribute("color_o") ? ParseColor(node.getString("color_o")) : colors[0];
    colors[2] = node.hasAttribute("color_p") ? ParseColor(node.getString("color_p")) : colors[0];
    colors[3] = node.hasAttribute("color_d") ? ParseColor(node.getString("color_d")) : colors[0];
    angle = node.getFloat("angle") * kDegreesToRadians;
    width = node.getInt("width");
    fixedWidth = width > 0;
    const int align = node.getInt("align");

    // The derived pointer is kept for the settings below; textGraphic owns the object from the
    // next line on.
    auto* graphic = new graphic::ScaledMultilineImageText(font.get());
    textGraphic.reset(graphic);
    graphic->setRotation(angle);
    graphic->setColor(Kit::Color(255, 255, 255, 255));
    graphic->mAlign = align;
    graphic->measure();
    graphic->render();
    if (width > 0) {
        graphic->mWidth = width;
        graphic->measure();
        graphic->render();
    }
    graphic->mColorize = true;
    // The text goes in last, when alignment and wrap width are already set.
    graphic->setText(text);
}

ISpyLayerTextEffect::ISpyLayerTextEffect() {
    colors.fill(Kit::Color(0, 0, 0, 255));
}

ISpyLayerTextEffect::~ISpyLayerTextEffect() {
    // The graphic writes with the font copy, so it goes first.
    textGraphic.reset();
    font.reset();
}

graphic::ScaledMultilineImageText* ISpyLayerTextEffect::getTextGraphic() const {
    // The cast is unchecked, so whatever fills textGraphic must make this type, as the constructor
    // does.
    return static_cast<graphic::ScaledMultilineImageText*>(textGraphic.get());
}

Kit::Rect ISpyLayerTextEffect::boundsOf(ispy::Layer* layer) {
    // The empty rectangle sits at the origin, so a text on such a layer is placed at its bare
    // offset.
    if (layer == nullptr || layer->getGraphic() == nullptr) return Kit::Rect(0, 0, 0, 0);
    return layer->getBounds();
}

void ISpyLayerTextEffect::setLayer(ispy::Layer* newLayer, int state) {
    if (newLayer == layer) return;
    // The old layer lets go while the layer field still names it; the field changes before the new
    // layer takes the effect.
    if (layer != nullptr) layer->detachEffect(this);
    layer = newLayer;
    if (layer != nullptr) layer->attachEffect(this);
    // The mask keeps the index inside the four colours: 5 becomes 1.
    colorState = state & 3;
}

void ISpyLayerTextEffect::placeAtLayer(ispy::Layer* target) {
    if (target == nullptr) {
        // Later draws work the position out again, still from followLayer if an earlier call set
        // it.
        placed = false;
        return;
    }
    // placed is left alone, so a text that was never placed has the same corner set again on each
    // draw.
    if (mode == kAbsolute) {
        if (textGraphic)
            textGraphic->setLeftTop(static_cast<float>(offset.mX), static_cast<float>(offset.mY));
        return;
    }
    bounds = boundsOf(target);
    if (mode == kCentred) {
        // Halves are whole numbers: x 10, width 25 and offset 3 give 10 + 12 + 3 = 25.
        placedPos =
            Kit::Point(bounds.mX + bounds.mWidth / 2 + offset.mX, bounds.mY + bounds.mHeight / 2 + offset.mY);
        placed = true;
        followLayer = target;
        if (textGraphic)
            textGraphic->setCenter(static_cast<float>(placedPos.mX), static_cast<float>(placedPos.mY));
        return;
    }
    // Unlike the centred case, the target is remembered only for a text that moves with it.
    if (withLayer) followLayer = target;
    placedPos = Kit::Point(bounds.mX + offset.mX, bounds.mY + offset.mY);
    placed = true;
    if (textGraphic)
        textGraphic->setLeftTop(static_cast<float>(placedPos.mX), static_cast<float>(placedPos.mY));
}

// Needs a text graphic, which draw checks first. It leaves placed and placedPos untouched, so it
// never counts as a placement.
void ISpyLayerTextEffect::placeFrom(const Kit::Rect& rect) {
    if (mode == kCentred)
        textGraphic->setCenter(static_cast<float>(rect.mX + rect.mWidth / 2 + offset.mX),
                               static_cast<float>(rect.mY + rect.mHeight / 2 + offset.mY));
    else
        textGraphic->setLeftTop(static_cast<float>(rect.mX + offset.mX),
                                static_cast<float>(rect.mY + offset.mY));
}

void ISpyLayerTextEffect::draw(Kit::Graphics* g) {
    if (!textGraphic) return;
    // The layer given to placeAtLayer comes before the one the text is attached to, so a text can
    // hang on one layer and follow another.
    if (withLayer || !placed) {
        if (mode == kAbsolute)
            textGraphic->setLeftTop(static_cast<float>(offset.mX), static_cast<float>(offset.mY));
        else
            placeFrom(boundsOf(followLayer != nullptr ? followLayer : layer));
    }
    textGraphic->setColor(colors[static_cast<std::size_t>(colorState)]);
    textGraphic->draw(g);
}

void ISpyLayerTextEffect::setText(const std::string& newText) {
    text = newText;
    // The string is kept even without a graphic, so getText still returns it.
    if (textGraphic) textGraphic->setText(text);
}

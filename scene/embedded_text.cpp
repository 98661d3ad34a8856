/*
 * Builds text blocks from an element's `Text` children and shows them over an embedded level's
 * content. init runs the base init first, because a text may take its position and wrap width from
 * a layer, and then fills mTexts in document order. drawContent, update and the destructor
 * afterwards walk that list.
 */
#include "scene/embedded_text.h"

#include "scene/layer.h"
#include "scene/sublocation_fader.h"

#include "effects/text_graphics.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "render/fonts/image_font.h"

#include <string>

namespace ispy {

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

void layOut(graphic::ScaledMultilineImageText& text) {
    text.measure();
    text.render();
}

} // namespace

EmbeddedText::~EmbeddedText() {
    for (const auto& text : mTexts)
        text->releaseResources();
}

void EmbeddedText::init(const std::string& name, Object* gate, Level* level, XmlNode node) {
    EmbeddedISpy::init(name, gate, level, node);
    BaseApp* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    for (XmlNode child = node.child("Text"); child.isValid(); child.next()) {
        // release() hands the font copy over as a raw pointer, so from here the text has to delete
        // it; the destructor's releaseResources call does that.
        Kit::Font* font = app != nullptr ? app->createFontCopy(child.getString("font")).release() : nullptr;
        boost::intrusive_ptr<graphic::ScaledMultilineImageText> text(
            new graphic::ScaledMultilineImageText(font));
        const std::string id = child.getString("text");
        text->setText(app != nullptr && app->texts ? app->texts->getText(id) : id);
        text->setRotation(child.getFloat("angle") * kDegreesToRadians);
        text->setColor(ParseColor(child.getString("color")));
        text->mAlign = child.getInt("align");
        layOut(*text);

        float x = static_cast<float>(child.getInt("x"));
        float y = static_cast<float>(child.getInt("y"));
        bool widthAllowed = true;
        if (child.hasAttribute("on_layer")) {
            Layer* layer = findLayer(child.getString("on_layer"));
            graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
            if (graphic != nullptr) {
                // With x = 10, a graphic at 200 and an offset of 5, the text starts at 215.
                x += graphic->mLeftTop.x + graphic->mOffset.x;
                y += graphic->mLeftTop.y + graphic->mOffset.y;
                if (!child.hasAttribute("width")) {
                    text->mWidth = graphic->getWidth();
                    // The wrap width decides the line breaks, so the text is measured and rendered
                    // again after the change.
                    layOut(*text);
                }
            } else {
                // Also reached when the layer exists but has no graphic; the text then keeps its
                // unshifted position and its first layout.
                widthAllowed = false;
            }
        }
        text->setLeftTop(x, y);
        if (widthAllowed && child.hasAttribute("width")) {
            text->mWidth = child.getInt("width");
            layOut(*text);
        }
        if (child.hasAttribute("scale")) text->setScale(child.getFloat("scale"));
        mTexts.push_back(std::move(text));
    }
}

void EmbeddedText::drawContent(Kit::Graphics* g) {
    EmbeddedISpy::drawContent(g);
    for (const auto& text : mTexts)
        text->draw(g);
}

bool EmbeddedText::update(float dt) {
    // Tested before the base update moves the fader, so a fade that ends in this call lets the
    // texts advance from the next one.
    if (mFader && mFader->isIdle())
        for (const auto& text : mTexts)
            text->updateEffectors(dt);
    return EmbeddedISpy::update(dt);
}

} // namespace ispy

#pragma once

// ispy::EmbeddedText (class key "embedded_text"): an embedded sublocation with texts drawn
// over its content, one per `Text` child of its element.

#include "scene/embedded_ispy.h"

#include "effects/text_graphics.h"

#include <vector>

namespace ispy {

class EmbeddedText : public EmbeddedISpy {
public:
    ~EmbeddedText() override;

    // The embedded init, then each `Text`: a multi-line text on a copy of the font "font",
    // the text of the id "text", "angle" (degrees), "color", "align", the top-left ("x", "y"),
    // moved by the graphic position of the layer "on_layer" (whose width is the wrap width
    // without "width"; a name that finds no layer skips "width"), "width", "scale".
    void init(const std::string& name, Object* gate, Level* level, XmlNode node) override;
    // The content, then the texts in order.
    void drawContent(Kit::Graphics* g) override;
    // The texts' effectors advance only while the fader exists and is idle; then the
    // embedded update.
    bool update(float dt) override;

    // Owned; each deletes its font copy when released.
    std::vector<boost::intrusive_ptr<graphic::ScaledMultilineImageText>> mTexts;
};

} // namespace ispy

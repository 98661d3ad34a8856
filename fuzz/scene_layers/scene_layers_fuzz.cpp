// Reads every `Layer` element of arbitrary XML (under the root, or the root itself) into a
// plain layer and a rect layer, then hit-tests, updates, measures and stops them. No
// application exists, so pictures and masks do not load; animations read their frames.

#include "scene/layer.h"
#include "scene/null_layer.h"
#include "scene/rect_layer.h"

#include "game/xml_document.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void exercise(ispy::Layer& layer) {
    const int points[][2] = {{0, 0}, {5, 5}, {-3, 7}, {100, 100}, {2147483647, -2147483647}};
    for (const auto& p : points) {
        (void)layer.hitTest(p[0], p[1]);
        (void)layer.hitTestRect(Kit::Rect(p[0], p[1], 16, 16));
    }
    layer.update(0.01f);
    int left = 0;
    int right = 0;
    layer.getHorizontalExtent(left, right);
    (void)layer.emphasisScale();
    (void)layer.isIdle();
    layer.stopEffectsById(true, "a,b;;c");
    layer.stopEffects(true);
}

void readLayer(const XmlNode& node) {
    ispy::Layer layer;
    layer.load(node, 12.5f, -3.0f);
    exercise(layer);
    ispy::RectLayer rect;
    rect.load(node, 0.0f, 0.0f);
    exercise(rect);
    (void)rect.loadInLevel(nullptr, &node, Vec2f(7, 9));
    exercise(rect);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    const XmlNode top = doc.child("Layer");
    if (top.isValid()) readLayer(top);
    TiXmlElement* root = doc.root().FirstChildElement().ToElement();
    if (root == nullptr) return 0;
    for (XmlNode node(TiXmlHandle(root), "Layer"); node.isValid(); node.next()) readLayer(node);
    return 0;
}

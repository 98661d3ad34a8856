// Reads every `Layer` element of arbitrary XML (under the root, or the root itself) into a
// plain layer and a rect layer, then hit-tests, updates, measures and stops them. The layers
// also join a level, over which every `Group` element builds a layer group that is updated,
// rendered, measured and changed. No application exists, so pictures and masks do not load;
// animations read their frames.

#include "fuzz/reader_probe.h"
#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/null_layer.h"
#include "scene/rect_layer.h"

#include "game/xml_document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

void readGroup(ispy::Level& level, const XmlNode& node) {
    std::unique_ptr<ispy::LayerGroup> group = ispy::LayerGroup::build(level, node);
    exercise(*group);
    (void)group->getImage();
    (void)group->getGraphic();
    (void)group->getMask();
    float fx = 1.5f;
    float fy = -2.5f;
    group->transformPoint(fx, fy);
    for (const auto& layer : level.getLayers())
        group->addLayer(layer.get(), true);
    group->setObject(nullptr);
    group->Visible = !group->Visible;
    group->Active = !group->Active;
    (void)group->update(0.01f);
    if (!level.getLayers().empty()) group->removeLayer(level.getLayers().front().get());
    (void)group->getImage();
    level.addLayer(std::move(group));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    const XmlNode top = doc.child("Layer");
    if (top.isValid()) readLayer(top);
    TiXmlElement* root = doc.root().FirstChildElement().ToElement();
    if (root == nullptr) return 0;
    ispy::Level level;
    for (XmlNode node(TiXmlHandle(root), "Layer"); node.isValid(); node.next()) {
        readLayer(node);
        auto layer = std::make_unique<ispy::Layer>();
        layer->load(node, 0.0f, 0.0f);
        level.addLayer(std::move(layer));
    }
    for (XmlNode node(TiXmlHandle(root), "Group"); node.isValid(); node.next())
        readGroup(level, node);
    (void)level.update(0.01f);
    return 0;
}

// The game's clipped and shared-image layers and the scene holder of the mini-game boards.

#include "hidden_object/game_layers.h"

#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "effects/shared_images_manager.h"
#include "game/app_images.h"
#include "game/creator_registry.h"
#include "game/file_names.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"

// --- ClippedLayer ---------------------------------------------------------------------------------

void ClippedLayer::load(const XmlNode& node, float offsetX, float offsetY) {
    Layer::load(node, offsetX, offsetY);
    // Without the attribute, clipRect keeps the value it had before the load.
    if (node.hasAttribute("clipRect")) clipRect = parseRect(node.getString("clipRect"));
}

void ClippedLayer::draw(Kit::Graphics* g) {
    // The clip belongs to the drawing context, which outlives this call, so it is copied first and
    // put back after the base has drawn; otherwise whatever is drawn next would still be cut to
    // this layer's rectangle.
    const Kit::Rect previous = g->mClipRect;
    g->SetClipRect(clipRect);
    Layer::draw(g);
    g->mClipRect = previous;
}

// --- SharedImageLayer -----------------------------------------------------------------------------

graphic::GraphicPtr SharedImageLayer::loadGraphic(const XmlNode& node) {
    if (!node.hasChild("Frame") && !node.hasChild("Image")) {
        const std::string imagePath = node.getString("path");
        if (tb::SharedImagesManager* shared = tb::GetAppSharedImagesManager())
            return graphic::GraphicPtr(new graphic::SharedImageGraphic(shared->getImage(imagePath)));
        return graphic::GraphicPtr(new graphic::ImageGraphic(loadImage(imagePath)));
    }
    auto* animation = new tb::SharedAnimatedImageGraphic();
    // The holder takes ownership before load runs, so the animation is freed if load throws; the
    // raw pointer serves to reach load.
    graphic::GraphicPtr held(animation);
    animation->load(node);
    return held;
}

// --- IspyLevelContainer ---------------------------------------------------------------------------

IspyLevelContainer::IspyLevelContainer() = default;

// Defined here, where ispy::Level is complete: the header just forward-declares it, and unique_ptr
// needs the full type to delete it.
IspyLevelContainer::~IspyLevelContainer() = default;

void IspyLevelContainer::loadLevel(const std::string& levelPath, XmlDocument& meta) {
    // The old level is destroyed before the new one is built, so a pointer taken earlier from
    // getLevel dangles from here on.
    level.reset();
    path = levelPath;
    metaPath = replaceExtension(levelPath, "_meta.xml");
    level = std::make_unique<ispy::Level>();
    level->load(levelPath, meta, true);
    level->start();
}

namespace ispy {

void registerGameLayerKeys() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerClass<ClippedLayer>("ClippedLayer");
    classes.registerClass<SharedImageLayer>("SharedImageLayer");
}

} // namespace ispy

#pragma once

// The game's own layer kinds and the scene holder of the mini-game boards:
// - ClippedLayer: a layer drawn through its own clip rectangle ("clipRect"); without one it
//   draws nothing.
// - SharedImageLayer: a layer whose pictures come from the application's shared image cache,
//   so that levels showing the same picture many times hold it once.
// - IspyLevelContainer: lets a mini-game board carry a hidden-object level as its scene.
// registerGameLayerKeys puts the two layer kinds under their class keys.

#include "scene/layer.h"

#include "base/geometry.h"

#include <memory>
#include <string>

class XmlDocument;

namespace ispy {
class Level;
}

class ClippedLayer : public ispy::Layer {
public:
    // The layer's own reading, then "clipRect" (x, y, width, height) when present.
    void load(const XmlNode& node, float offsetX, float offsetY) override;
    // Through clipRect; the drawing context's clip is given back afterwards.
    void draw(Kit::Graphics* g) override;

    Kit::Rect clipRect;
};

class SharedImageLayer : public ispy::Layer {
public:
    // Without a "Frame" or "Image" child: the image of "path", from the application's shared
    // image cache when the application has one (the graphic holds a reference), else loaded.
    // Otherwise an animation whose frames come from the shared cache.
    [[nodiscard]] graphic::GraphicPtr loadGraphic(const XmlNode& node) override;
};

class IspyLevelContainer {
public:
    IspyLevelContainer();
    virtual ~IspyLevelContainer();
    IspyLevelContainer(const IspyLevelContainer&) = delete;
    IspyLevelContainer& operator=(const IspyLevelContainer&) = delete;

    // Replaces the held level by a new one loaded from the layout file and its "_meta.xml"
    // companion (read into `meta`, which the caller keeps), then started ("[start]").
    virtual void loadLevel(const std::string& path, XmlDocument& meta);

    [[nodiscard]] ispy::Level* getLevel() const { return level.get(); }
    [[nodiscard]] const std::string& getPath() const { return path; }
    [[nodiscard]] const std::string& getMetaPath() const { return metaPath; }

protected:
    std::unique_ptr<ispy::Level> level;
    std::string path;
    std::string metaPath;
};

namespace ispy {

// "ClippedLayer" and "SharedImageLayer" in the class registry (a later key replaces an
// earlier one).
void registerGameLayerKeys();

} // namespace ispy

#pragma once

// ispy::VideoLayer: a playing video shown as a layer picture (a television, a magic mirror),
// hit anywhere inside its rectangle; and ispy::VideoControlAction ("videocontrol"), which
// lets level scripts pause, play, restart, seek, retarget and retime it.

#include "scene/action.h"
#include "scene/layer.h"
#include "scene/video_player.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace Kit {
class MemoryImage;
}
namespace graphic {
class SharedImageGraphic;
}

namespace ispy {

class VideoLayer : public Layer {
public:
    // byRect set; the 1 × 1 placeholder made.
    VideoLayer();
    ~VideoLayer() override;

    // "path" present: a new player on that file. The graphic shows the player's current frame,
    // or the placeholder when there is no player or no frame (the player is then dropped).
    [[nodiscard]] graphic::GraphicPtr loadGraphic(const XmlNode& node) override;
    // The current frame taken again (a player without one is dropped), then the layer draw.
    void draw(Kit::Graphics* g) override;
    // With a player and not stopped: the player advances by speed × dt; at its end it restarts
    // with loop, else stopped is set. Then the layer update.
    bool update(float dt) override;
    // The layer's attributes, then "stopped", "loop", "speed" (only when present) and "size"
    // (the picture scaled to that size from its top-left).
    void load(const XmlNode& node, float offsetX, float offsetY) override;

    // The player replaced by a new one on that file (none when the slot gives none).
    void openVideo(const std::string& path);
    [[nodiscard]] VideoPlayerInterface* getPlayer() const { return player.get(); }
    void dropPlayer() { player.reset(); }
    [[nodiscard]] Kit::MemoryImage* getPlaceholder() const { return placeholder.get(); }

    bool stopped = false;
    bool loop = false;
    float speed = 1.0f;

private:
    // The frame image, or the placeholder (dropping a player that has no frame).
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> frameOrPlaceholder();

    std::unique_ptr<VideoPlayerInterface> player;
    boost::intrusive_ptr<Kit::MemoryImage> placeholder;
};

class VideoControlAction : public Action {
public:
    // "play", "time", "loop", "speed" (only above 0), "path", "layer"; then the common
    // attributes.
    void load(XmlNode node) override;
    // On the named (expanded) layer of the owner's level, or the target object's current
    // layer; nothing unless that is a video layer. The base execution does not run.
    void execute() override;

    std::string layer;
    std::string path;
    float time = -1.0f;
    int play = -1;
    int loop = -1;
    float speed = 1.0f;
    bool hasTime = false;
    bool hasSpeed = false;
};

// The class key "video_layer", the action key "videocontrol" and the class key
// "layer_button" (registerSceneKeys calls this in its fixed order).
void registerVideoAndButtonKeys();

} // namespace ispy

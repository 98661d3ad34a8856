/*
 * Shows a video as the picture of a layer and applies script commands to it. Players come from a
 * process-wide creator slot. `update` moves the player's clock, and `draw` then fetches the
 * current frame and hands it to the layer's graphic, with a placeholder image standing in when
 * there is none. The action changes the same `stopped`, `loop` and `speed` fields that `update`
 * reads, so its effect shows from the next update.
 */
#include "scene/video_layer.h"

#include "scene/level.h"
#include "scene/object.h"

#include "effects/image_graphics.h"
#include "game/text_parsing.h"
#include "render/images/memory_image.h"

#include <mutex>

namespace ispy {

namespace {

std::mutex gCreatorLock;
VideoPlayerCreator gCreator;

} // namespace

void setVideoPlayerCreator(VideoPlayerCreator creator) {
    std::lock_guard<std::mutex> lock(gCreatorLock);
    gCreator = std::move(creator);
}

std::unique_ptr<VideoPlayerInterface> createVideoPlayer(const std::string& path) {
    // The creator is copied under the lock and called after it is released. A creator that itself
    // calls `setVideoPlayerCreator` would otherwise deadlock, as the mutex is not recursive.
    VideoPlayerCreator creator;
    {
        std::lock_guard<std::mutex> lock(gCreatorLock);
        creator = gCreator;
    }
    return creator ? creator(path) : nullptr;
}

VideoLayer::VideoLayer() : placeholder(new Kit::MemoryImage()) {
    mByRect = true;
    placeholder->Create(1, 1);
}

VideoLayer::~VideoLayer() {
    // The graphic may still show the placeholder; it holds its own count of it.
    player.reset();
}

void VideoLayer::openVideo(const std::string& videoPath) {
    // The old player is destroyed before the new one is made, so this layer never holds two at
    // once.
    player.reset();
    player = createVideoPlayer(videoPath);
}

boost::intrusive_ptr<Kit::Image> VideoLayer::frameOrPlaceholder() {
    boost::intrusive_ptr<Kit::Image> frame = player ? player->currentFrame() : nullptr;
    if (frame) return frame;
    // A player without a frame is given up for good: later draws show the placeholder until
    // `openVideo` makes another.
    player.reset();
    return placeholder;
}

graphic::GraphicPtr VideoLayer::loadGraphic(const XmlNode& node) {
    if (node.hasAttribute("path")) openVideo(node.getString("path"));
    return graphic::GraphicPtr(new graphic::SharedImageGraphic(frameOrPlaceholder()));
}

void VideoLayer::draw(Kit::Graphics* g) {
    boost::intrusive_ptr<Kit::Image> image = frameOrPlaceholder();
    // Images are compared by address, so the graphic is touched only when the player hands out a
    // different image object.
    if (auto* shown = dynamic_cast<graphic::SharedImageGraphic*>(Graphic.get());
        shown != nullptr && shown->mImage != image)
        shown->setImage(image);
    Layer::draw(g);
}

bool VideoLayer::update(float dt) {
    if (player && !stopped) {
        // Speed scales the clock: at speed 2, a dt of 0.5 advances the video by 1 second.
        player->advance(speed * dt);
        if (player->isFinished()) {
            if (loop)
                player->restart();
            else
                stopped = true;
        }
    }
    return Layer::update(dt);
}

void VideoLayer::load(const XmlNode& node, float offsetX, float offsetY) {
    // The base load has to come first, because the size step below works on `Graphic`.
    Layer::load(node, offsetX, offsetY);
    stopped = node.getBool("stopped");
    loop = node.getBool("loop");
    if (node.hasAttribute("speed")) speed = node.getFloat("speed");
    if (node.hasAttribute("size")) {
        const FloatPair size = parseFloatPair(node.getString("size"));
        const int width = Graphic->getWidth();
        const int height = Graphic->getHeight();
        // The corner is read before the scales change and set again afterwards, so the picture
        // grows from its top-left. A 320 × 240 frame with size 640 × 480 gets scale 2 on both
        // axes; a zero dimension skips its division.
        const float left = Graphic->mLeftTop.x + Graphic->mOffset.x;
        const float top = Graphic->mLeftTop.y + Graphic->mOffset.y;
        if (width > 0) Graphic->setXScale(size.first / static_cast<float>(width));
        if (height > 0) Graphic->setYScale(size.second / static_cast<float>(height));
        Graphic->setLeftTop(left, top);
    }
}

void VideoControlAction::load(XmlNode node) {
    if (node.hasAttribute("play")) play = node.getInt("play");
    if (node.hasAttribute("time")) {
        time = node.getFloat("time");
        hasTime = true;
    }
    // Three states: -1 (attribute absent) leaves the layer's looping alone, 0 turns it off and 1
    // turns it on.
    if (node.hasAttribute("loop")) loop = node.getInt("loop") != 0 ? 1 : 0;
    if (node.hasAttribute("speed") && node.getFloat("speed") > 0.0f) {
        speed = node.getFloat("speed");
        hasSpeed = true;
    }
    path = node.getString("path");
    layer = node.getString("layer");
    Action::load(node);
}

void VideoControlAction::execute() {
    Layer* target = nullptr;
    if (!layer.empty()) {
        Level* level = getOwnerLevel();
        if (mOwner == nullptr || level == nullptr) return;
        target = level->findLayer(expandText(layer));
    } else {
        Object* object = getTarget();
        if (object == nullptr) return;
        target = object->currentLayer();
    }
    auto* video = dynamic_cast<VideoLayer*>(target);
    if (video == nullptr) return;
    // The path is handled first so that the seek and the restart below act on the new player, not
    // the replaced one.
    if (!path.empty()) video->openVideo(path);
    if (loop != -1) video->loop = loop != 0;
    if (hasTime && video->getPlayer() != nullptr) video->getPlayer()->seek(time);
    if (hasSpeed) video->speed = speed;
    switch (play) {
    case 0:
        video->stopped = true;
        break;
    case 1:
        // Play resumes from the current position and rewinds only a finished video, which `update`
        // would otherwise stop again at once. Case 2 rewinds in either case.
        if (video->getPlayer() != nullptr && video->getPlayer()->isFinished()) video->getPlayer()->restart();
        video->stopped = false;
        break;
    case 2:
        if (video->getPlayer() != nullptr) video->getPlayer()->restart();
        video->stopped = false;
        break;
    default:
        break;
    }
}

} // namespace ispy

#pragma once

// What a video layer needs of a video player: a clock advanced by the layer, seeking, the end
// of the video, a restart and the picture of the current frame. The media layer's player
// implements it; a video layer gets its players through the creator slot below, so the scene
// model never includes the media layer.

#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <memory>
#include <string>

namespace ispy {

class VideoPlayerInterface {
public:
    virtual ~VideoPlayerInterface() = default;
    // Adds dt seconds to the player's clock.
    virtual void advance(float dt) = 0;
    // Sets the clock and seeks the stream.
    virtual void seek(float seconds) = 0;
    // The video has reached its end.
    [[nodiscard]] virtual bool isFinished() = 0;
    // Reopens the video from its beginning.
    virtual void restart() = 0;
    // The picture of the current frame, or none (a video that did not open).
    [[nodiscard]] virtual boost::intrusive_ptr<Kit::Image> currentFrame() = 0;
};

// Makes a player on a video file; may give none.
using VideoPlayerCreator = std::function<std::unique_ptr<VideoPlayerInterface>(const std::string& path)>;

// The process-wide slot; an empty creator (the start) gives no players, so every video layer
// shows its placeholder.
void setVideoPlayerCreator(VideoPlayerCreator creator);
[[nodiscard]] std::unique_ptr<VideoPlayerInterface> createVideoPlayer(const std::string& path);

} // namespace ispy

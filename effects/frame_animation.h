#pragma once

// graphic::FrameAnimation: the engine of frame animations (character idles, sparkles,
// buttons): frames cut from images and described in XML, a play sequence of frame indices,
// timing at a frame rate with per-frame delays, looping, reverse and ping-pong play, and
// cross-fading between frames. It is not a graphic; AnimatedImageGraphic makes it one.

#include "base/geometry.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class XmlNode;

namespace Kit {
class Graphics;
class KitAppBase;
class Transform2D;
} // namespace Kit

namespace graphic {

class FrameAnimation;

using ImageMap = std::map<std::string, boost::intrusive_ptr<Kit::Image>>;

// Told when the animation starts playing, stops, and wraps or bounces at an end.
class AnimationPlayListener {
public:
    virtual ~AnimationPlayListener() = default;
    virtual void onPlay(FrameAnimation& animation) {}
    virtual void onStop(FrameAnimation& animation) {}
    virtual void onLoop(FrameAnimation& animation) {}
};

// Told after every update.
class AnimationUpdateListener {
public:
    virtual ~AnimationUpdateListener() = default;
    virtual void onUpdate(FrameAnimation& animation) = 0;
};

struct AnimationFrame {
    boost::intrusive_ptr<Kit::Image> mImage;
    // Source rectangle within the image.
    int mX = 0;
    int mY = 0;
    int mW = 0;
    int mH = 0;
    // Top-left relative to the reference frame's top-left (after layout).
    int mOffsetX = 0;
    int mOffsetY = 0;
    // Centre minus the reference frame's centre (after layout).
    float mDx = 0;
    float mDy = 0;
    // Extra seconds the frame stays; 0 for none.
    float mDelay = 0;
};

struct AnimationState {
    int mCurFrame = 0;
    int mPrevFrame = -1;
    float mLastFrameTime = 0;
    float mElapsed = 0;
    float mHold = 0;
    std::uint32_t mFlags = 0;
};

class FrameAnimation {
public:
    // Flag bits: the blend mode in the low four bits, then the play switches.
    static constexpr std::uint32_t kBlendMask = 0xF;
    static constexpr std::uint32_t kReverse = 16;
    static constexpr std::uint32_t kPingPong = 32;
    static constexpr std::uint32_t kLoop = 64;
    static constexpr std::uint32_t kPhase = 4096; // ping-pong going back
    static constexpr std::uint32_t kPlaying = 32768;

    // Nested animation files ("xml" naming a file whose element names another) are followed
    // this deep; a file that names itself would otherwise recurse until the stack ends.
    static constexpr int kMaxFileDepth = 8;
    // Frames one animation may hold; grids and frame lists from files are cut off there.
    static constexpr std::size_t kMaxFrames = 4096;
    // Frames one update may step through.
    static constexpr int kMaxStepsPerUpdate = 10000;

    FrameAnimation() = default;
    FrameAnimation(const FrameAnimation&) = default;
    FrameAnimation& operator=(const FrameAnimation&) = default;
    virtual ~FrameAnimation() = default;

    // Null restores the animation's own map.
    virtual void setImageSource(ImageMap* source) { mImageSource = source; }
    [[nodiscard]] ImageMap* getImageSource() { return mImageSource != nullptr ? mImageSource : &mImageMap; }
    // "xml": that file's "Animation" element instead of this element's frames; else the frames
    // of this element. Then, always from this element, the options; then rewind.
    virtual void load(const XmlNode& node);
    // The element (default "Animation") of the file; nothing when the file does not load.
    virtual void loadFile(const std::string& path, const std::string& elementName);
    [[nodiscard]] virtual bool isEmpty() const { return mSequence.empty(); }
    [[nodiscard]] virtual bool isStopped() const { return (mFlags & kPlaying) == 0; }
    // The current frame at (x, y) + its offset (sub-pixel), with blending.
    virtual void draw(Kit::Graphics* g, float x, float y);
    // The current frame through the transform preceded by its centre displacement.
    virtual void drawTransformed(Kit::Graphics* g, const Kit::Transform2D& transform);
    // The current frame at (x, y) + its offset, whole pixels, with blending.
    virtual void drawAt(Kit::Graphics* g, int x, int y);
    virtual void setFlag(std::uint32_t mask, bool on);
    virtual void update(float dt);
    virtual void rewind();
    virtual void play();
    virtual void stop();
    virtual void setFrame(int n);
    // Ignored at or below 0.001.
    virtual void setFps(float fps);
    [[nodiscard]] virtual int getSmooth() const { return static_cast<int>(mFlags & kBlendMask); }
    [[nodiscard]] virtual int getLength() const { return static_cast<int>(mSequence.size()); }
    virtual void setSmooth(int mode);
    // (x, y) relative to the animation's top-left.
    [[nodiscard]] virtual bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold);
    [[nodiscard]] virtual bool hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold);
    [[nodiscard]] virtual AnimationState getState() const;
    virtual void setState(const AnimationState& state);
    // A frame of the whole image (offset 0, no delay).
    virtual void addFrame(boost::intrusive_ptr<Kit::Image> image);
    // Layout on frame 0, then every frame in order.
    virtual void useAllFrames();
    [[nodiscard]] virtual boost::intrusive_ptr<Kit::Image> getImageByName(Kit::KitAppBase* app,
                                                                          const std::string& name);
    virtual void resetPosition() { mCurFrame = 0; }
    // One frame group: a grid ("rows", "cols", "count") or a single frame ("rect", "offset",
    // "delay") of the image "path" (empty: the previous group's image).
    virtual void parseFrames(Kit::KitAppBase* app, const XmlNode& node, int& referenceIndex);
    virtual void parseFrameList(const XmlNode& node);
    virtual void loadOptions(const XmlNode& node);
    virtual void layout(int referenceIndex);

    // first..last inclusive, stepping down when last < first; −1 means the first or last frame.
    void setRange(int first, int last);
    void setSequence(const std::vector<int>& frames);

    // The frame at a sequence position; null when there is none.
    [[nodiscard]] const AnimationFrame* frameAt(int position) const;
    [[nodiscard]] const AnimationFrame* currentFrame() const { return frameAt(mCurFrame); }

    // Null stands for the own map, so copies never point into the animation copied.
    ImageMap* mImageSource = nullptr;
    ImageMap mImageMap;
    std::vector<AnimationFrame> mFrames;
    Kit::Point mAnchor;
    std::vector<int> mSequence;
    float mHold = 0;
    int mCurFrame = 0;
    int mPrevFrame = -1;
    float mElapsed = 0;
    float mFrameDelay = 1.0f / 12.0f;
    float mLastFrameTime = 0;
    float mFPS = 12;
    std::uint32_t mFlags = kLoop;
    int mRefWidth = 0;
    int mRefHeight = 0;
    int mUnused1 = 0;
    int mUnused2 = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
    AnimationPlayListener* mPlayListener = nullptr;
    AnimationUpdateListener* mUpdateListener = nullptr;

private:
    void loadNested(const XmlNode& node, int depth);
    void loadFileNested(const std::string& path, const std::string& elementName, int depth);
    // Entries that name no frame are dropped (one log line per animation file).
    void dropInvalidEntries();
    [[nodiscard]] bool playingBackward() const;
    enum class DrawKind { Float, Whole, Transformed };
    void drawBlended(Kit::Graphics* g, DrawKind kind, float x, float y, const Kit::Transform2D* transform);
    void drawFrame(Kit::Graphics* g, const AnimationFrame& frame, DrawKind kind, float x, float y,
                   const Kit::Transform2D* transform);
};

} // namespace graphic

#pragma once

// graphic::AnimatedImageGraphic: a frame animation placed, drawn and driven like any picture,
// so layers and effectors treat it as one. tb::SharedAnimatedImageGraphic is the same graphic
// for the shared-image layers.

#include "effects/frame_animation.h"
#include "effects/graphic.h"

#include <string>

namespace graphic {

class AnimatedImageGraphic : public Graphic {
public:
    AnimatedImageGraphic() = default;

    // Effectors, then the animation.
    void update(float dt) override;
    // The first frame's image when that frame shows its whole image, else empty.
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> getImage() const override;
    [[nodiscard]] bool hasImage() const override { return true; }
    void setFrame(int frame) override { mAnimation.setFrame(frame); }
    void setFps(float fps) override { mAnimation.setFps(fps); }
    // From the start.
    void play() override;
    void stop() override { mAnimation.stop(); }
    [[nodiscard]] int getWidth() const override { return mAnimation.mWidth; }
    [[nodiscard]] int getHeight() const override { return mAnimation.mHeight; }
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold) override;
    [[nodiscard]] bool hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) override;

    virtual void loadFile(const std::string& path, const std::string& elementName);
    virtual void load(const XmlNode& node);
    [[nodiscard]] virtual FrameAnimation& getAnimation() { return mAnimation; }
    virtual void setReverse(bool on) { mAnimation.setFlag(FrameAnimation::kReverse, on); }
    virtual void setPingPong(bool on) { mAnimation.setFlag(FrameAnimation::kPingPong, on); }
    virtual void setSmooth(int mode) { mAnimation.setSmooth(mode); }
    virtual void setLoop(bool on) { mAnimation.setFlag(FrameAnimation::kLoop, on); }
    virtual void setPlayListener(AnimationPlayListener* listener) { mAnimation.mPlayListener = listener; }
    virtual void setUpdateListener(AnimationUpdateListener* listener) {
        mAnimation.mUpdateListener = listener;
    }
    [[nodiscard]] virtual int getCurrentFrame() const { return mAnimation.mCurFrame; }
    [[nodiscard]] virtual bool isReverse() const {
        return (mAnimation.mFlags & FrameAnimation::kReverse) != 0;
    }
    [[nodiscard]] virtual bool isPingPong() const {
        return (mAnimation.mFlags & FrameAnimation::kPingPong) != 0;
    }
    [[nodiscard]] virtual bool isLoop() const { return (mAnimation.mFlags & FrameAnimation::kLoop) != 0; }
    [[nodiscard]] virtual int getSmooth() const { return mAnimation.getSmooth(); }
    virtual void rewind() { mAnimation.rewind(); }
    [[nodiscard]] virtual bool isStopped() const { return mAnimation.isStopped(); }
    // Plays on from where the animation stands.
    virtual void startPlaying() { mAnimation.play(); }
    virtual void toggleReverse() { setReverse(!isReverse()); }

    FrameAnimation mAnimation;
};

} // namespace graphic

namespace tb {

// Its animation takes the application's shared images manager as image source.
class SharedAnimatedImageGraphic : public graphic::AnimatedImageGraphic {
public:
    SharedAnimatedImageGraphic();
};

} // namespace tb

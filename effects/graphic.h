#pragma once

// graphic::Graphic: something that draws itself (picture, animation, text, particles ...),
// shared through intrusive handles. The base owns the placement (centre, top-left corner,
// offset, anchor, scale, rotation), the colour and alpha, and the effectors that change
// them over time; subclasses supply size, drawing and hit testing.
//
// Placement invariant, kept by the setters (width and height from getWidth/getHeight):
//   mCenter = mLeftTop + (width × mXScale, height × mYScale) × 0.5
// setCenter and the scale setters keep mCenter and recompute mLeftTop; setLeftTop keeps
// mLeftTop and recomputes mCenter.

#include "base/basic_counted.h"
#include "base/color.h"
#include "base/geometry.h"
#include "base/transform2d.h"
#include "effects/effector.h"
#include "game/vectors.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace Kit {
class Graphics;
}

namespace graphic {

class Graphic;
using GraphicPtr = boost::intrusive_ptr<Graphic>;

// One turn in single precision; rotations are kept in [0, kTwoPi).
inline constexpr float kTwoPi = 6.2831855f;

class Graphic : public boost::basic_counted {
public:
    Graphic() = default;
    // Copies of a graphic are new objects: no holders (the base's copy) and shared effectors.
    Graphic(const Graphic&) = default;
    Graphic& operator=(const Graphic&) = default;
    // Releases every effector.
    ~Graphic() override;

    virtual void releaseResources() {}
    // Updates the effectors by dt seconds.
    virtual void update(float dt) { updateEffectors(dt); }
    virtual void setAlpha(int alpha) { mColor.mAlpha = alpha; }
    [[nodiscard]] virtual boost::intrusive_ptr<Kit::Image> getImage() const { return {}; }
    [[nodiscard]] virtual bool hasImage() const { return false; }
    virtual void setFrame(int frame) {}
    virtual void setFps(float fps) {}
    virtual void play() {}
    virtual void stop() {}
    virtual void setColor(const Kit::Color& color) { mColor = color; }
    // setXScale then setYScale, both as virtual calls.
    virtual void setScale(float scale);
    virtual void setXScale(float scale);
    virtual void setYScale(float scale);
    virtual void setCenter(float x, float y);
    virtual void setLeftTop(float x, float y);
    virtual void setOffset(float x, float y) { mOffset = Vec2f(x, y); }
    [[nodiscard]] virtual Vec2f getOffset() const { return mOffset; }
    // Brought into [0, 2π). Values beyond a few hundred turns are reduced with fmod rather
    // than turn by turn (a huge angle would otherwise loop for ever), and a value that is not
    // finite is stored as 0.
    virtual void setRotation(float radians);
    // Maps a point given relative to the centre of the unscaled picture to the parent's
    // coordinates: translate by mAnchor + (dx, dy), scale, rotate, translate by
    // mOffset + mCenter − mAnchor.
    [[nodiscard]] virtual Kit::Transform2D getTransform(float dx, float dy) const;
    [[nodiscard]] virtual Kit::Transform2D getTransform() const { return getTransform(0, 0); }
    // Scale off 1 or rotation off 0 by 0.0001 or more.
    [[nodiscard]] virtual bool isTransformed() const;
    [[nodiscard]] virtual int getWidth() const { return 0; }
    [[nodiscard]] virtual int getHeight() const { return 0; }
    virtual void draw(Kit::Graphics* g) {}
    virtual void setText(const std::string& text) {}
    // Converted to UTF-8 and handed to the narrow setText.
    virtual void setText(const std::wstring& text);
    [[nodiscard]] virtual std::string getText() const { return {}; }
    [[nodiscard]] virtual std::wstring getWideText() const { return {}; }
    // Placement, colour and the effector list go to the other graphic; the effectors are
    // shared (one more reference each) and keep aiming at their old target.
    virtual void copyStateTo(Graphic& other) const;
    [[nodiscard]] virtual bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold) { return false; }
    [[nodiscard]] virtual bool hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) {
        return false;
    }

    // Aims the effector at this graphic, appends it and processes it once at once, so a
    // window that has begun shows its first value before the next draw.
    void addEffector(EffectorPtr effector);
    // Drops every effector, then adds this one.
    void setEffector(EffectorPtr effector);
    // Drops the entry holding this object; nothing when absent.
    void removeEffector(const EffectorPtr& effector);
    // One pass in order: each effector is updated, and one that has then finished is dropped
    // in the same pass.
    void updateEffectors(float dt);
    // Every effector is forever or finished (true for none).
    [[nodiscard]] bool effectorsFinished() const;
    // Steps the effectors by 0.01 s (one logic tick) until effectorsFinished, within the
    // bound of stepEffectorsToEnd (effector_stepping.h).
    void finishEffectors();
    // A point of the parent's coordinates in the graphic's own unscaled pixels (origin at its
    // top-left corner).
    void screenToLocal(int& x, int& y) const;
    [[nodiscard]] Kit::Rect getScreenRect() const;
    [[nodiscard]] float getScaledHeight() const { return static_cast<float>(getHeight()) * mYScale; }
    // The colour as the graphic hands it to the drawing context: the alpha held to 0..255. An
    // alpha effect may leave −1 or more than 255 in mColor, and the context would read only
    // the low byte of it.
    [[nodiscard]] Kit::Color drawColor() const;
    // Where the centre is drawn: mOffset + mCenter.
    [[nodiscard]] Vec2f getAbsoluteCenter() const {
        return Vec2f(mOffset.x + mCenter.x, mOffset.y + mCenter.y);
    }
    // Takes the other's on-screen position (its offset folded in), rotation, alpha and scales;
    // not its offset, anchor or colour channels.
    void copyPlacement(const Graphic& other);

    std::vector<EffectorPtr> mEffectors;
    Vec2f mCenter;
    Vec2f mLeftTop;
    Vec2f mOffset;
    Vec2f mAnchor;
    Kit::Color mColor{255, 255, 255, 255};
    float mXScale = 1.0f;
    float mYScale = 1.0f;
    float mRotation = 0; // radians

protected:
    // mLeftTop from mCenter, and the reverse, by the placement invariant.
    void leftTopFromCenter();
    void centerFromLeftTop();
};

} // namespace graphic

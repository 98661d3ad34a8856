#pragma once

// ispy::SublocationFader: what draws the change between a scene and a sublocation opening
// over it. This plain fader does no picture work: it has no graphics, so each fade ends at its
// first update. The darkening and blurring kinds, and the handler that grows the close-up out
// of a point of the scene, are made through the creator slot below by the feature that
// builds them; until it is filled the plain fader stands in for every kind.
//
// ispy::SublocationHandler: what the scene's screen does when sublocations open and close
// (sounds, ambient sets, the skip button, help pages); the scene interface hands it out.

#include "effects/graphic.h"
#include "game/xml_node.h"

#include <functional>
#include <memory>
#include <string>

namespace Kit {
class Graphics;
}

namespace ispy {

class SceneInterface;
class SubLocationBase;
class SublocationFader;

// Told when a fade starts, with the fader (it may add effectors to its graphics).
class FadeHandler {
public:
    virtual ~FadeHandler() = default;
    virtual void fadeStartedIn(SublocationFader& fader) = 0;
    virtual void fadeStartedOut(SublocationFader& fader) = 0;
};

class SublocationFader {
public:
    static constexpr int kIdle = 0;
    static constexpr int kFadingIn = 1;
    static constexpr int kFadingOut = 2;
    // What update answers while nothing ends.
    static constexpr int kNothing = -1;

    SublocationFader() = default;
    virtual ~SublocationFader();
    SublocationFader(const SublocationFader&) = delete;
    SublocationFader& operator=(const SublocationFader&) = delete;

    // Idle: kNothing. Otherwise the graphics' effectors advance by t seconds; while one of
    // them has not finished, kNothing; then (after a fade out the pictures are released) the
    // state that ended (1 or 2), and the fader is idle again.
    virtual int update(float t);
    // The back graphic, then, while fading, the front graphic (those that exist).
    virtual void draw(Kit::Graphics* g);
    // The handler is told; the state becomes fading in (out).
    virtual void fadeIn();
    virtual void fadeOut();
    [[nodiscard]] virtual bool isIdle() const { return mState == kIdle; }
    // Before opening: the pictures of the scene and the sublocation. Nothing here.
    virtual void prepare(SceneInterface* sceneInterface, SubLocationBase* sublocation) {}
    virtual void releasePictures() {}
    // Before closing: the sublocation's picture drawn again. Nothing here.
    virtual void repaintFront(SubLocationBase* sublocation) {}

    int mState = kIdle;
    float mTimeIn = 0.0f;
    float mTimeOut = 0.0f;
    graphic::GraphicPtr mBack;
    graphic::GraphicPtr mFront;
    std::unique_ptr<FadeHandler> mMoveHandler;
};

// The creators of the fader kinds and of the move handler. createFader gets "darken" or
// "blur" and the `Fade` element (a darkening fader reads its "color" there); createMoveHandler
// gets the `Fade` element of a "moving" fade ("src_pos", "src_scale"). An empty creator, or
// one answering null, leaves the plain fader and no move handler.
struct SublocationFaderCreators {
    std::function<std::unique_ptr<SublocationFader>(const std::string& kind, const XmlNode& fade)>
        createFader;
    std::function<std::unique_ptr<FadeHandler>(const XmlNode& fade)> createMoveHandler;
};

// Main thread, at start-up (tests set and reset them).
void setSublocationFaderCreators(SublocationFaderCreators creators);
[[nodiscard]] const SublocationFaderCreators& getSublocationFaderCreators();

class SublocationHandler {
public:
    virtual ~SublocationHandler() = default;
    // After the scene interface's list of open sublocations changed: the one now on top (or
    // null), the sublocation that changed and whether it was shown.
    virtual void shown(SubLocationBase* top, SubLocationBase* sublocation, bool shown) = 0;
    virtual void opened(SubLocationBase* sublocation) = 0;
    virtual void closed(SubLocationBase* sublocation) = 0;
};

} // namespace ispy

#pragma once

// What makes scene objects light up. ispy::HoverHighlight plays the highlight effect of one
// object at a time (the one under the pointer, or the idle pick) and lets the ones it let go
// fade out by their own rules. ispy::AutoHighlights waits for the player to be idle, then
// lights a random suitable object for a moment, again and again. The drop target's blink
// while an object is dragged is graphic::BlinkEffector (effects/effectors.h).

#include "effects/effectors.h"

#include <vector>

class XmlNode;

namespace Kit {
class Graphics;
}

namespace ispy {

class HighlightEffect;
class ISpyTaskShower;
class Level;
class Object;
class SceneInterface;

class HoverHighlight {
public:
    HoverHighlight();
    virtual ~HoverHighlight();
    HoverHighlight(const HoverHighlight&) = delete;
    HoverHighlight& operator=(const HoverHighlight&) = delete;

    // True when there is a current highlight, with cursor is set and the effect set the
    // cursor itself.
    [[nodiscard]] virtual bool applyCursor();
    // Releases the current highlight; a null object stops there. An object with a highlight
    // effect makes it current (taking it out of the fading list when it is still there) and
    // starts it, so the same object twice restarts its highlight.
    virtual void setObject(Object* object, bool withCursor);
    // Particles that follow the pointer (special particles with "with_cursor") move there.
    virtual void pointerMoved(int x, int y);
    // The current effect, then the fading ones, oldest first.
    virtual void draw(Kit::Graphics* g);
    // Every effect updates; a fading one leaves the list once it has finished.
    virtual void update(float seconds);
    // The current effect, told to finish, joins the end of the fading list; with cursor is
    // set again either way.
    virtual void release();
    // Release, then every fading effect loses its particles and the list is emptied.
    virtual void clear();
    [[nodiscard]] virtual bool hasCurrent() const;

    [[nodiscard]] HighlightEffect* getCurrent() const { return mCurrent; }
    [[nodiscard]] const std::vector<HighlightEffect*>& getFading() const { return mFading; }
    [[nodiscard]] bool isWithCursor() const { return mWithCursor; }

private:
    // Not owned: the effects belong to their objects.
    std::vector<HighlightEffect*> mFading;
    HighlightEffect* mCurrent = nullptr;
    bool mWithCursor = true;
};

class AutoHighlights {
public:
    // Told when an object is lit and when it goes dark again; the scene interface.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void highlightObject(Object* object, bool on) = 0;
    };

    // "idle_delay" (8) and "play_delay" (2) seconds; the timer starts at the idle delay. The
    // scene answers which level is shown now (an object elsewhere is not lit); without one
    // every level counts. Neither is owned.
    AutoHighlights(const XmlNode& element, Handler* handler, const SceneInterface* scene);
    virtual ~AutoHighlights();
    AutoHighlights(const AutoHighlights&) = delete;
    AutoHighlights& operator=(const AutoHighlights&) = delete;

    // Appends every object of the level that the task list (may be null) does not still need
    // and whose current highlight is marked "auto"; last ← null.
    void fillCandidates(Level& level, ISpyTaskShower* taskList);
    // Nothing without candidates or while disabled. When the timer runs out: a lit object goes
    // dark and the idle wait starts again; otherwise the next object is picked and lit for the
    // play delay, or, with none, the idle wait starts again.
    void update(float seconds);
    // The first occurrence leaves, the order of the rest is kept.
    void removeCandidate(Object* object);
    // The position among the candidates, -1 when absent.
    [[nodiscard]] int indexOf(Object* object) const;
    // current ← null without telling the handler; timer ← idle delay.
    void restartIdle();
    // Among the eligible candidates other than last, in order (n of them), entry
    // (r mod 3n) mod n for r from the runtime's 15-bit generator (drawn even for one entry),
    // which becomes last. With none: last again when it is eligible and a draw modulo 10 is
    // below 3, else nothing; last ← null when it is not eligible.
    [[nodiscard]] Object* pickNext();
    // Active, its current layer visible and in the level the scene shows now.
    [[nodiscard]] bool isEligible(const Object* object) const;

    [[nodiscard]] const std::vector<Object*>& getCandidates() const { return mCandidates; }
    void addCandidate(Object* object) { mCandidates.push_back(object); }
    [[nodiscard]] Object* getCurrent() const { return mCurrent; }
    [[nodiscard]] Object* getLast() const { return mLast; }
    void setLast(Object* object) { mLast = object; }
    [[nodiscard]] float getTimer() const { return mTimer; }
    [[nodiscard]] float getIdleDelay() const { return mIdleDelay; }
    [[nodiscard]] float getPlayDelay() const { return mPlayDelay; }
    [[nodiscard]] bool isDisabled() const { return mDisabled; }
    void setDisabled(bool disabled) { mDisabled = disabled; }

private:
    // Not owned.
    std::vector<Object*> mCandidates;
    Object* mCurrent = nullptr;
    Object* mLast = nullptr;
    float mTimer = 0.0f;
    float mIdleDelay = 8.0f;
    float mPlayDelay = 2.0f;
    bool mDisabled = false;
    Handler* mHandler = nullptr;
    const SceneInterface* mScene = nullptr;
};

} // namespace ispy

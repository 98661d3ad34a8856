/*
 * Lets code written against the highlight classes build and run with nothing shown. HoverHighlight
 * just remembers the object last set, so hasCurrent follows setObject, release and clear, while
 * AutoHighlights ignores its arguments and never calls its handler. The class names are those of
 * hidden_object/highlights.h, so one translation unit cannot include both headers.
 */
#pragma once

// Temporary: the highlight classes' shape, until their own header lands. Nothing here lights
// anything up.

#include "effects/effectors.h"
#include "game/xml_node.h"

#include <vector>

namespace Kit {
class Graphics;
}

namespace ispy {

class ISpyTaskShower;
class Level;
class Object;
class SceneInterface;

class HoverHighlight {
public:
    HoverHighlight() = default;
    virtual ~HoverHighlight() = default;
    [[nodiscard]] virtual bool applyCursor() { return false; }
    // The object is not asked for a highlight effect, so any non-null one makes hasCurrent true.
    virtual void setObject(Object* object, bool withCursor) { mCurrent = object; }
    virtual void pointerMoved(int x, int y) {}
    virtual void draw(Kit::Graphics* g) {}
    virtual void update(float seconds) {}
    virtual void release() { mCurrent = nullptr; }
    virtual void clear() { mCurrent = nullptr; }
    [[nodiscard]] virtual bool hasCurrent() const { return mCurrent != nullptr; }

private:
    Object* mCurrent = nullptr;
};

class AutoHighlights {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void highlightObject(Object* object, bool on) = 0;
    };
    AutoHighlights(const XmlNode& element, Handler* handler, const SceneInterface* scene) {}
    virtual ~AutoHighlights() = default;
    void fillCandidates(Level& level, ISpyTaskShower* taskList) {}
    void update(float seconds) {}
    void removeCandidate(Object* object) {}
    // No candidates are kept, so the answer is that of an absent object.
    [[nodiscard]] int indexOf(Object* object) const { return -1; }
    void restartIdle() {}
};

} // namespace ispy

namespace graphic {

// Adds nothing but the inherited constructors, so it behaves as a plain AlphaEffectorEx.
class BlinkEffector : public AlphaEffectorEx {
public:
    using AlphaEffectorEx::AlphaEffectorEx;
};

} // namespace graphic

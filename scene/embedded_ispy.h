#pragma once

// ispy::EmbeddedISpy: a sublocation that is itself a level. It loads its own pair of level
// files ("xml") or borrows layers of the parent level, and shares objects of the parent; while
// open it is the scene's current level, so clicks, hit tests and flags go to it. Its flags are
// copied from the parent on opening and back on closing.
//
// Objects: those its own files brought belong to it (own objects) unless they are exported to
// the parent, which then owns them; objects shared from the parent stay the parent's. The
// level's object list holds all of them; release empties it and deletes only the own ones.

#include "scene/action_list.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <string>
#include <vector>

class XmlDocument;

namespace ispy {

class EmbeddedISpy : public SubLocationBase, public Level {
public:
    // Embedded levels load inside the level that holds them; a level file that names itself
    // (or a cycle of them) would nest without end. Deeper loads give an empty own level.
    static constexpr int kMaxNesting = 8;

    EmbeddedISpy();
    // Releases first when the level holding it did not.
    ~EmbeddedISpy() override;

    // In order: "no_fade"; with "xml" the own level's files (the parent's default object
    // class; a meta `Params` element through the base load), the shared `Object` children, the
    // meta lists and the exports; without it the `Layer` children taken from the parent and
    // the shared objects; the base init; the offset moving every own layer; the outside
    // object's click (nothing when modal, else hiding this sublocation) and its
    // enabled/active flags from close_outside; the element's own lists.
    void init(const std::string& name, Object* gate, Level* level, XmlNode node) override;
    // Every object releases its data; OnSkip, OpenActions and the own objects are deleted; the
    // object list is emptied without deleting the rest (the parent's).
    void release() override;
    // Opening and closing over the fader (below).
    void setShown(SceneInterface* sceneInterface, bool show) override;
    // The own level takes the interface and starts.
    void attachInterface(SceneInterface* sceneInterface) override;
    // Runs OnSkip with the outside object (deferrable).
    void skip() override;
    // "close_outside" and "hide_on_complete", each when present.
    void loadExtra(XmlNode node) override;

    // The own level's content.
    void drawContent(Kit::Graphics* g) override;
    // The handler is told, then OpenActions run with the level object (deferrable).
    virtual void onOpened();
    // The parent becomes the current level again and takes a copy of the own flags; the
    // handler is told.
    virtual void onClosed();

    // With a fader: it draws first, the content only when it is idle.
    void draw(Kit::Graphics* g) override;
    // The fader first (its end opens or closes); while it runs the level stands still.
    bool update(float dt) override;
    // Null while a fade runs; else the object of the topmost layer hit (when it, the layer
    // and the object are active), or the outside object when no layer is hit.
    [[nodiscard]] Object* objectAt(int x, int y) override;
    // The own sublocations first (false when one had the name); otherwise the parent's while
    // open.
    bool showSublocation(const std::string& name, bool show) override;
    // With hide_on_complete the sublocation hides itself.
    void onComplete() override;

    [[nodiscard]] bool isOpen() const { return mSavedLevel != nullptr; }
    [[nodiscard]] Object* getOwnObject() { return &mOwnObject; }
    [[nodiscard]] const std::vector<Object*>& getOwnObjects() const { return mOwnObjects; }

    // The scene's current level before opening; null while closed.
    Level* mSavedLevel = nullptr;
    // The "outside": what a click beside every layer finds.
    Object mOwnObject;
    ActionList mOnSkip;
    ActionList mOpenActions;
    std::vector<Object*> mOwnObjects;
    bool mNoFade = false;
    bool mCloseOutside = true;
    bool mHideOnComplete = true;

private:
    // The own level's files, unless nested too deep (then one log line names the file).
    void loadOwnLevel(const std::string& path, XmlDocument& meta);
    // The `Object` children: parent objects joining this level (the parent keeps them).
    void shareObjects(Level* parent, const XmlNode& node, const std::string& name);
    void loadLists(const XmlNode& startActions, const XmlNode& onSkip, const XmlNode& openActions);
    // The `Export` and `ExportAll` children of each place, then the exported objects go to
    // the parent.
    void applyExports(Level* parent, const std::vector<XmlNode>& places);
    [[nodiscard]] SceneInterface* interfaceOr(SceneInterface* given) const;

    bool mReleased = false;
};

} // namespace ispy

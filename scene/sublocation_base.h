#pragma once

// ispy::SubLocationBase: the base of every sublocation (a close-up over a scene, or a mini-game
// or embedded scene in its place). The level makes its sublocations from `SubLocation`
// elements by type through the class registry and owns them; it calls init, release, the name,
// set-shown, attach-interface and the ambient name. load reads the settings every kind shares
// (the fade, the goal, modality, tags, offset, the interface's skip button, sounds); the
// embedded level belongs to the kinds built on this base.

#include "game/factory_object.h"
#include "game/xml_node.h"

#include <memory>
#include <string>

namespace Kit {
class Graphics;
}

namespace ispy {

class Level;
class Object;
class SceneInterface;
class SublocationFader;

class SubLocationBase : public im::FactoryObject {
public:
    SubLocationBase();
    ~SubLocationBase() override;
    SubLocationBase(const SubLocationBase&) = delete;
    SubLocationBase& operator=(const SubLocationBase&) = delete;

    // Stores the name, the gate object and the owner level, then loads the element.
    virtual void init(const std::string& name, Object* gate, Level* level, XmlNode node);
    // Called by the level before anything it owns is deleted. Nothing here.
    virtual void release() {}
    // The sublocation's statistics record, settled once: written when `write` (its board reports
    // its level's end: the record goes first, inside that level's block), dropped otherwise (a
    // level never shown). Nothing here.
    virtual void settleStatistics(bool write) {}
    [[nodiscard]] virtual std::string getName() const { return mName; }
    // Opens or closes the sublocation on the scene interface: here only the interface's
    // sublocation handler (when it has one) is told that it opened or closed.
    virtual void setShown(SceneInterface* sceneInterface, bool shown);
    // Hands the scene interface over when the level starts. Nothing here.
    virtual void attachInterface(SceneInterface* sceneInterface) {}
    [[nodiscard]] virtual bool isModal() const { return mModal; }
    virtual void skip() { mSkipped = true; }
    virtual void hook() {}
    [[nodiscard]] virtual std::string goal() const { return mGoal; }
    [[nodiscard]] virtual bool accepts(const std::string& name) const { return true; }
    [[nodiscard]] virtual std::string getAmbientsId() const { return mAmbientsId; }
    virtual void setAmbientsId(const std::string& id) { mAmbientsId = id; }
    // A new fader replaces the old one. The kind: with "effect", "darken" or "blur" (also
    // when empty) through the fader creators, anything else the plain fader; without it the
    // application's default sublocation effect ("darken", else blur). Then "time", "time_in",
    // "time_out" (each when present, in that order) and, when "moving", a move handler from
    // the creators.
    virtual void loadFade(XmlNode node);
    // A `Fade` child (or no fader yet: an empty element) goes to loadFade; the `Goal` "id"
    // through the text table; "modal", "tags", "offset"; the `Interface` child's "tags",
    // "skip" and "skiptime", then loadInterface with it; "ambientsId", "sound_show",
    // "sound_hide"; then loadExtra. Each attribute only when present.
    virtual void load(XmlNode node);
    virtual void loadExtra(XmlNode node) {}
    virtual void loadInterface(XmlNode node) {}
    [[nodiscard]] virtual bool query() { return false; }
    // Draws what the sublocation shows, without its fader: the fader's picture of the
    // close-up. Nothing here.
    virtual void drawContent(Kit::Graphics* g) {}

    [[nodiscard]] Object* getGate() const { return mGate; }
    [[nodiscard]] Level* getOwnerLevel() const { return mOwnerLevel; }

    std::string mAmbientsId;
    // Made by loadFade; every loaded sublocation has one.
    std::unique_ptr<SublocationFader> mFader;
    std::string mName = "sublocation";
    std::string mTags;
    std::string mInterfaceTags;
    Level* mOwnerLevel = nullptr;
    bool mModal = false;
    int mOffsetX = 0;
    int mOffsetY = 0;
    std::string mGoal;
    bool mSkipped = false;
    // The HUD skip button's recharge this sublocation has spent, seconds, kept between
    // openings by the kinds that offer the button.
    float mSkipElapsed = 0.0f;
    bool mSkipAllowed = false;
    float mSkipTime = 0.0f;
    std::string mShowSound = "sublocation_show";
    std::string mHideSound = "sublocation_hide";
    // The object whose click opens the sublocation, when there is one.
    Object* mGate = nullptr;
};

} // namespace ispy

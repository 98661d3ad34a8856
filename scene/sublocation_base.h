#pragma once

// ispy::SubLocationBase: the base of every sublocation (a close-up over a scene, or a mini-game
// or embedded scene in its place). The level makes its sublocations from `SubLocation`
// elements by type through the class registry and owns them; it calls init, release, the name,
// set-shown, attach-interface and the ambient name. Loading the element, the fade and the
// embedded level belong to the kinds built on this base; here load reads nothing.

#include "game/factory_object.h"
#include "game/xml_node.h"

#include <string>

namespace ispy {

class Level;
class Object;
class SceneInterface;
class SublocationFader;

class SubLocationBase : public im::FactoryObject {
public:
    SubLocationBase() = default;
    ~SubLocationBase() override;
    SubLocationBase(const SubLocationBase&) = delete;
    SubLocationBase& operator=(const SubLocationBase&) = delete;

    // Stores the name, the gate object and the owner level, then loads the element.
    virtual void init(const std::string& name, Object* gate, Level* level, XmlNode node);
    // Called by the level before anything it owns is deleted. Nothing here.
    virtual void release() {}
    [[nodiscard]] virtual std::string getName() const { return mName; }
    // Opens or closes the sublocation on the scene interface. Nothing here: the kinds built on
    // this base and the scene's sublocation handler react.
    virtual void setShown(SceneInterface* sceneInterface, bool shown) {}
    // Hands the scene interface over when the level starts. Nothing here.
    virtual void attachInterface(SceneInterface* sceneInterface) {}
    [[nodiscard]] virtual bool isModal() const { return mModal; }
    virtual void skip() { mSkipped = true; }
    virtual void hook() {}
    [[nodiscard]] virtual std::string goal() const { return mGoal; }
    [[nodiscard]] virtual bool accepts(const std::string& name) const { return true; }
    [[nodiscard]] virtual std::string getAmbientsId() const { return mAmbientsId; }
    virtual void setAmbientsId(const std::string& id) { mAmbientsId = id; }
    virtual void loadFade(XmlNode node) {}
    virtual void load(XmlNode node) {}
    virtual void loadExtra(XmlNode node) {}
    virtual void loadInterface(XmlNode node) {}
    [[nodiscard]] virtual bool query() { return false; }

    [[nodiscard]] Object* getGate() const { return mGate; }
    [[nodiscard]] Level* getOwnerLevel() const { return mOwnerLevel; }

    std::string mAmbientsId;
    // Owned; made by loadFade in the kinds that fade.
    SublocationFader* mFader = nullptr;
    std::string mName = "sublocation";
    std::string mTags;
    std::string mInterfaceTags;
    Level* mOwnerLevel = nullptr;
    bool mModal = false;
    int mOffsetX = 0;
    int mOffsetY = 0;
    std::string mGoal;
    bool mSkipped = false;
    bool mSkipAllowed = false;
    float mSkipTime = 0.0f;
    std::string mShowSound = "sublocation_show";
    std::string mHideSound = "sublocation_hide";
    // The object whose click opens the sublocation, when there is one.
    Object* mGate = nullptr;
};

} // namespace ispy

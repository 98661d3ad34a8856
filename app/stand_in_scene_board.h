#pragma once

// A stand-in for the hidden-object board, so that scenes can be played before that board
// exists: it loads the level file of its level record, shows the level through a minimal scene
// interface and answers a left press with the short form of the scene's press: the object
// under the mouse, when clickable and not cooling down, runs its click actions and shows its
// click message. No task list, inventory, hover, drag, hints or sublocations. A level script's
// "FinishLevel" ends the level once every layer is idle. The real board replaces it in the
// wiring when it lands.

#include "app/stand_in_screens.h"
#include "game/finishable_board.h"
#include "game/xml_document.h"
#include "scene/game_interface_hooks.h"
#include "scene/scene_interface.h"

#include <memory>
#include <set>
#include <string>

namespace ispy {
class Level;
class Object;
}

namespace quendal {

// The level key of the board in the class registry: a level record of this type is shown by
// a StandInSceneBoard. No type test of the game's level factory matches it, so the factory
// falls back to the registry.
inline constexpr const char* kStandInSceneType = "TestScene";

// The scene interface in its least form. Messages, small hints, found objects, sublocation and
// spot changes and function calls are written to the product log ("scene: ..."); the
// inventory is a set of names; nothing is ever held on the cursor. The last message or small
// hint is the text the board draws.
class StandInSceneInterface final : public ispy::SceneInterface, public SmallHintHost {
public:
    [[nodiscard]] ispy::Level* getCurrentLevel() const override { return mLevel; }
    void setCurrentLevel(ispy::Level* level) override { mLevel = level; }
    void setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) override;
    void taskObjectFound(const std::string& task, ispy::Object* object) override;
    [[nodiscard]] ispy::Object* findObject(const std::string& name) const override;
    // Logged; true for an object.
    bool findObject(ispy::Object* object) override;
    void showMessage(ispy::Object* object, const std::string& message, const std::string& sound) override;
    void showMessage(ispy::Object* object, const std::string& message) override;
    void addToInventory(ispy::Object* object) override;
    void itemRemoved(ispy::Object* object) override;
    // No functions of its own: logged.
    void callFunction(const std::string& name, ispy::Object* object, const std::string& params) override;
    [[nodiscard]] std::string currentSublocation() const override { return {}; }
    [[nodiscard]] bool isHoverTracking() const override { return mHoverUpdates; }
    void setHoverTracking(bool enabled) override { mHoverUpdates = enabled; }
    void setHoverTrackingTime(float seconds) override {}
    void setSpotActive(bool active) override;
    void dropHeldItem() override {}
    [[nodiscard]] bool hasItem(const std::string& name) const override { return mItems.count(name) != 0; }
    // The current level's object of an item in the inventory, or null.
    [[nodiscard]] ispy::Object* findItem(const std::string& name) const override;
    // No sublocation sounds or skip button here.
    [[nodiscard]] ispy::SublocationHandler* getSublocationHandler() const override { return nullptr; }

    // A press on the scene at (x, y), in level coordinates: the object under it (objectAt of
    // the current level); nothing for none or one not clickable; a cooling-down object swallows
    // the press; otherwise its click actions run and its click message is picked. True when
    // the click actions ran.
    bool press(int x, int y);

    // A "message" action's request: logged as "scene: hint <type> <object> <text>" ("--" for
    // no object, an empty type as "tooltip"); its text is then the one drawn.
    void showSmallHint(const SmallHintRequest& request) override;
    // Logged; nothing is drawn any more.
    void hideSmallHint() override;

    // The text id of the last message shown; empty before the first.
    [[nodiscard]] const std::string& lastMessage() const { return mLastMessage; }
    // The text drawn: the last message resolved, or the last small hint's text.
    [[nodiscard]] const std::string& shownText() const { return mShownText; }

private:
    ispy::Level* mLevel = nullptr;
    std::set<std::string> mItems;
    std::string mLastMessage;
    std::string mShownText;
    bool mHoverUpdates = true;
};

// Loads its level while it is built (on the loading thread), starts it at its first update
// (on the main thread), then updates it every update and draws it with the last message.
class StandInSceneBoard : public StandInBoard, public FinishableBoard {
public:
    StandInSceneBoard();
    ~StandInSceneBoard() override;

    // Loads "xml_cfg_path" of the record with its "_meta.xml" companion into a new level; a
    // level without files is an empty scene.
    void setLevelDescription(const LevelRecord& record) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    // A left press goes to the scene interface's press.
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    // Once, and only when every layer of the level is idle (no effector running, particles
    // done): the level's "[finish]" list runs, the statistics result becomes 1 and the board
    // is left at its next update, where the application hears that the level is finished
    // (not here: this is called from the level's own scripts, in the middle of a click or an
    // update). Otherwise nothing.
    void tryFinishLevel() override;
    // Every layer of the z-order idle, and the level agrees.
    [[nodiscard]] bool allLayersIdle() const;
    [[nodiscard]] bool isFinishing() const { return mFinishing; }

    [[nodiscard]] ispy::Level* getLevel() const { return mLevel.get(); }
    [[nodiscard]] StandInSceneInterface& sceneInterface() { return mInterface; }

private:
    // The interface outlives the level, which points to it.
    StandInSceneInterface mInterface;
    // The level's companion document, kept as the level's owner keeps it.
    std::unique_ptr<XmlDocument> mMeta;
    std::unique_ptr<ispy::Level> mLevel;
    bool mStarted = false;
    bool mFinishing = false;
    bool mLeft = false;
};

} // namespace quendal

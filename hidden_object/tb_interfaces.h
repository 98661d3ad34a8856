#pragma once

// The game's scene interfaces, three layers over ispy::Interface:
//
// - CTbBaseInterface: the penalty switch and wrong-click limit, the five script functions a
//   level calls by name, message bubbles through the in-game interface's message shower, the
//   cursor rules for held items and the bubble, the walking sound between open-world locations
//   and the objectives' goal text when sublocations open and close.
// - CTbIspyInterface: the found-object flight (C2FoundEffect) over nine screen areas, the
//   particles a successful item use shows, and the trails of finished flights.
// - C2InterfaceSpot: a spotlight that darkens everything but a picture around the cursor.
//
// Everything runs on the main thread.

#include "hidden_object/found_effect.h"
#include "hidden_object/interface.h"
#include "hidden_object/interface_pet_data.h"

#include "base/geometry.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class BaseApp;
class C2InterfaceElements;
class GeneralHintInterface;
class LevelButtonsHandler;
class XmlDocument;
struct SmallHintRequest;

class GoalContainer;

namespace Kit {
class Graphics;
} // namespace Kit

class CTbBaseInterface;

// The first pet cut-scene as the scene script starts it: an abstract first-cut-scene widget
// that the pet library implements; it puts itself on the widget manager when it plays.
// The scene interface that started it owns it until the cut-scene takes itself over
// (releaseFromOwner), from then on it deletes itself.
class FirstCutsceneWidget : public Kit::Widget, public FirstPetCutscene {
public:
    // The script's argument (the object the cut-scene's call clicks at its end) and the
    // board's scene level (null on boards without a scene).
    virtual void load(const std::string& callObject, ispy::Level* level) = 0;

    // The owning interface lets go of this cut-scene (nothing when none holds it). True when
    // an owner let go, so the cut-scene now owns itself.
    bool releaseFromOwner();
    // Set by the interface that holds it.
    CTbBaseInterface* owner = nullptr;
};

// What the game's scene interfaces ask of the virtual pet beyond the interface pet data: its
// reaction to a found object and the first pet cut-scene. The pet library installs one; while
// none is installed (or the pet feature is off) both steps are skipped.
class TbInterfacePetHooks {
public:
    virtual ~TbInterfacePetHooks() = default;
    // Whether the pet data has an entry for the level and the object's name.
    [[nodiscard]] virtual bool hasFoundReaction(const std::string& levelName,
                                                const std::string& objectName) = 0;
    virtual void reactToFound(const std::string& levelName, ispy::Object* object) = 0;
    [[nodiscard]] virtual std::unique_ptr<FirstCutsceneWidget> createFirstCutscene() = 0;
};

// The installed hooks (not owned), or null.
[[nodiscard]] TbInterfacePetHooks* tbInterfacePetHooks();
void setTbInterfacePetHooks(TbInterfacePetHooks* hooks);

class CTbBaseInterface : public ispy::Interface, public SmallHintHost, public TaskTotalHost {
public:
    // Cursor numbers of the rules below.
    static constexpr int kCursorNone = 11;
    // Pixels around the message bubble within which the pointer shows the plain cursor.
    static constexpr int kBubbleMargin = 60;

    // A script function: (interface, an integer the functions ignore, argument) → result.
    using TbScriptFunction =
        std::function<bool(CTbBaseInterface& self, int unused, const std::string& argument)>;

    // Reads the wrong-click limit ("Penalties" "maxClicks" of "./globals.xml", 3 when absent),
    // registers the five script functions and switches hover tracking on.
    CTbBaseInterface(BaseApp* app, ispy::Level* level, LevelButtonsHandler* levelButtons = nullptr,
                     GeneralHintInterface* generalHint = nullptr);
    ~CTbBaseInterface() override;

    // --- overrides ---------------------------------------------------------------------------------
    // Through the second hover highlight; a switch-off request does nothing.
    void highlightObject(ispy::Object* object, bool on) override;
    void updateCursor() override;
    // The base, then message 102 (task name) on the HUD's queue when it has listeners, then the
    // pet's reaction.
    void taskObjectFound(const std::string& task, ispy::Object* object) override;
    bool applyHeldItem(ispy::Object* target, ispy::Object* item) override;
    using ispy::Interface::showMessage;
    void showMessage(ispy::Object* owner, const std::string& textId) override;
    // Only while wrong-click processing is on.
    void countWrongClick(int x, int y) override;
    void wrongClick(int x, int y) override;
    // The five script functions; other names do nothing.
    void callFunction(const std::string& name, ispy::Object* object, const std::string& params) override;
    void showIncorrectUse(ispy::Object* object) override;
    void setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) override;
    // The game's penalties live on the board: nothing here.
    void penalty(int x, int y) override;

    // --- SmallHintHost and TaskTotalHost (the scene's "Message" and "SetTotalTasksCount") ------------
    void showSmallHint(const SmallHintRequest& request) override { showRequest(request); }
    // The message shower's hide, when there is one.
    void hideSmallHint() override;
    // The game's task panel: its total, and the counter rewritten.
    void setTotalTasksCount(int total) override;

    // --- added operations --------------------------------------------------------------------------
    // Forwards the request to the message shower when it is the game's.
    virtual void showRequest(const SmallHintRequest& request);
    // setSublocationShown(false) for each open sublocation, in order, over a copy of the list.
    void closeAllSublocations();
    // Runs a registered script function; false for unknown names.
    bool runScriptFunction(const std::string& name, const std::string& argument);

    // --- state -------------------------------------------------------------------------------------
    [[nodiscard]] bool penaltiesEnabled() const { return mPenaltiesEnabled; }
    void setPenaltiesEnabled(bool on) { mPenaltiesEnabled = on; }
    [[nodiscard]] int clickLimit() const { return mClickLimit; }
    [[nodiscard]] bool wrongClickProcessing() const { return mWrongClickProcessing; }
    [[nodiscard]] bool autoItemsTab() const { return mAutoItemsTab; }
    void setAutoItemsTab(bool on) { mAutoItemsTab = on; }
    [[nodiscard]] ParticlesAutoStopWrapper* appliedOkParticles() const { return mAppliedOkParticles.get(); }
    [[nodiscard]] const std::map<std::string, TbScriptFunction>& scriptFunctions() const {
        return mScriptFunctions;
    }
    // The first pet cut-scene the script started last (owned), or null.
    [[nodiscard]] FirstCutsceneWidget* firstCutscene() const { return mFirstCutscene.get(); }
    // Gives up the held cut-scene when it is that one (its pointer is forgotten, nothing is
    // deleted); false otherwise.
    bool releaseFirstCutscene(FirstCutsceneWidget* cutscene);
    // Whose goal text the objectives show when no sublocation with a goal of its own is shown:
    // the sublocation that owns this interface, set by it (null: the current board).
    void setGoalOwner(GoalContainer* owner) { mGoalOwner = owner; }

protected:
    // The in-game interface of the current board, when it is the game's.
    [[nodiscard]] C2InterfaceElements* hud() const;
    // The five script functions.
    static bool enablePenalties(CTbBaseInterface& self, int unused, const std::string& argument);
    static bool switchTab(CTbBaseInterface& self, int unused, const std::string& argument);
    static bool setSmallHint(CTbBaseInterface& self, int unused, const std::string& argument);
    static bool startFirstTamaCutsceneEffect(CTbBaseInterface& self, int unused, const std::string& argument);
    static bool buttonDepress(CTbBaseInterface& self, int unused, const std::string& argument);

    int mClickLimit = 3;
    std::map<std::string, TbScriptFunction> mScriptFunctions;
    bool mPenaltiesEnabled = true;
    bool mWrongClickProcessing = true;
    bool mAutoItemsTab = true;
    std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> mAppliedOkParticles;
    std::unique_ptr<FirstCutsceneWidget> mFirstCutscene;
    GoalContainer* mGoalOwner = nullptr;

private:
    // The applied particles stop (when there are any).
    void stopAppliedParticles();
    // The objectives show the goal text of `sublocation` (when it has one of its own) or the
    // owner's.
    void showGoalText(ispy::SubLocationBase* sublocation, bool shown);
};

class CTbIspyInterface : public CTbBaseInterface, public C2FoundEffect::C2FoundEffectFinishHandler {
public:
    using CTbBaseInterface::CTbBaseInterface;
    ~CTbIspyInterface() override;

    // The base, then "FoundEffect" (prototype and the nine areas with their "Spline" children),
    // "WrongClickProcessing" and "AppliedOkEffect".
    void loadConfig(const XmlDocument& document) override;
    // The base, then the applied particles and the trails.
    void drawTop(Kit::Graphics* g) override;
    void update(float seconds) override;
    // Updates the trails; finished ones go.
    void everyFrame(float seconds) override;
    // The game's found flight (see the .cpp for the steps).
    [[nodiscard]] std::unique_ptr<FoundData> makeFoundAnimation(ispy::Object* object) override;

    // --- C2FoundEffectFinishHandler ----------------------------------------------------------------
    // Takes the finished flight's trail.
    void foundEffectFinished(C2FoundEffect* record) override;

    [[nodiscard]] const C2FoundEffect& foundEffectPrototype() const { return mFoundEffectPrototype; }
    [[nodiscard]] const C2FoundEffect::FlightAreas& flightAreas() const { return mFlightAreas; }
    [[nodiscard]] const std::list<ParticlesWrapperPtr>& trailingParticles() const {
        return mTrailingParticles;
    }
    // Whether makeFoundAnimation uses the base's animation (the interface's default-animation
    // switch; off in the game).
    bool useDefaultAnimation = false;

protected:
    C2FoundEffect mFoundEffectPrototype;
    std::list<ParticlesWrapperPtr> mTrailingParticles;
    C2FoundEffect::FlightAreas mFlightAreas;
};

class C2InterfaceSpot : public CTbIspyInterface {
public:
    // Where the cursor is, in logical coordinates; false when it cannot be read.
    using CursorSource = std::function<bool(Kit::Point& point)>;

    using CTbIspyInterface::CTbIspyInterface;
    ~C2InterfaceSpot() override;

    // The base, then "Spotlight": "path", "x", "y", "useWithCursor", "present".
    void loadLevelSettings(const XmlDocument& meta) override;
    // The base, then the darkness around the spot.
    void draw(Kit::Graphics* g) override;
    void updateCursor() override;
    void setSpotActive(bool active) override;

    // Tests replace where the cursor is read from.
    void setCursorSource(CursorSource source) { mCursorSource = std::move(source); }

    [[nodiscard]] Kit::Image* spotImage() const { return mSpotImage.get(); }
    [[nodiscard]] int spotX() const { return mSpotX; }
    [[nodiscard]] int spotY() const { return mSpotY; }
    [[nodiscard]] bool useWithCursor() const { return mUseWithCursor; }

private:
    [[nodiscard]] bool cursorPoint(Kit::Point& point) const;

    boost::intrusive_ptr<Kit::Image> mSpotImage;
    int mSpotX = 0;
    int mSpotY = 0;
    bool mUseWithCursor = true;
    CursorSource mCursorSource;
};

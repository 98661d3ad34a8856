#pragma once

// ispy::Interface: the layer between the player and a hidden-object scene. The board hands it
// every mouse event, update step and draw call; it asks the level what lies under the pointer,
// runs clicks on objects, lets the player drag objects and use held inventory items, flies
// found objects to the task list or the inventory, counts wrong clicks and marks a run of
// them, keeps the stack of open sublocations and sets the cursor. It owns two hover
// highlights and the idle highlights, and holds the current hint (HintOwner).
//
// Coordinates given to the interface are screen coordinates; the level converts to its own.
// Time for the wrong-click run comes from the injectable clock's millisecond tick, read at
// every update.

#include "hidden_object/highlights.h"
#include "hidden_object/hints.h"
#include "scene/game_interface_hooks.h"
#include "scene/scene_interface.h"

#include "effects/graphic.h"
#include "effects/particles_wrapper.h"
#include "game/vectors.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BaseApp;
class BaseBoard;
class GeneralHintInterface;
class LevelButtonsHandler;
class XmlDocument;

namespace Kit {
class Graphics;
}

namespace graphic {
class SharedImageGraphic;
}

namespace ispy {

class Inventory;
class ISpyTaskShower;
class Layer;
class Level;
class Object;
class SmallHintShower;
class SubLocationBase;
class SublocationHandler;

// Something that takes over the scene's input, update and drawing while it is set (a zoomed
// view, say). Nothing in the game sets one today; the interface keeps the slot.
class ModalInputHandler {
public:
    virtual ~ModalInputHandler() = default;
    virtual void mouseMove(int x, int y) = 0;
    // Whether the press (release) was used.
    virtual bool mouseDown(int x, int y, int clickCount) = 0;
    virtual bool mouseUp(int x, int y, int clickCount) = 0;
    virtual void mouseDrag(int x, int y) = 0;
    virtual void update(float seconds) = 0;
    virtual void draw(Kit::Graphics* g) = 0;
    virtual void drawHud(Kit::Graphics* g) = 0;
    virtual void drawTop(Kit::Graphics* g) = 0;
    // Sets the application's cursor.
    virtual void updateCursor() = 0;
};

class Interface : public SceneInterface,
                  public AutoHighlights::Handler,
                  public HintOwner,
                  public PointerHost {
public:
    // The flag word of the drag record.
    static constexpr int kDragMoving = 0x1;
    static constexpr int kDragSettling = 0x2;
    static constexpr int kDragPressed = 0x8;
    static constexpr int kDragOnArea = 0x100;
    static constexpr int kDragOffArea = 0x200;

    // Cursor numbers given to the application.
    static constexpr int kCursorPointer = 0;
    static constexpr int kCursorDragging = 2;
    static constexpr int kCursorHolding = 13;

    // Where a found object flies when neither the task list nor the inventory gives a place.
    static constexpr int kDefaultFlightX = 250;
    static constexpr int kDefaultFlightY = 730;

    // One found-object flight: the object, its level, its particles (owned) and the layer
    // being animated. Both kinds draw the layer, then the particles, and update the particles,
    // then the layer.
    class FoundData {
    public:
        FoundData(Object* object, Level* level, ParticlesWrapperPtr particles);
        virtual ~FoundData();
        FoundData(const FoundData&) = delete;
        FoundData& operator=(const FoundData&) = delete;

        virtual void draw(Kit::Graphics* g);
        [[nodiscard]] virtual bool isFinished() = 0;
        virtual void update(float seconds);

        [[nodiscard]] Object* getObject() const { return mObject; }
        [[nodiscard]] Layer* getLayer() const { return mLayer; }
        [[nodiscard]] ParticlesWrapper* getParticles() const { return mParticles.get(); }

    protected:
        // The particles restart at the layer's position P (graphic centre plus offset, in
        // screen coordinates), which is answered; the graphic turns about its centre, its alpha
        // becomes 255 and its running effectors finish at once. Nothing without a layer or
        // graphic (P is then (0, 0)).
        Vec2f placeAtObject();
        // Scale 1 → S over 0.75–1.1 s and S → 1 over 1.1–1.45 s, S being 0.5 for a picture
        // wider or taller than 70 pixels, else 2.
        void addPulse(graphic::Graphic& graphic);

        Object* mObject = nullptr;
        Level* mLevel = nullptr;
        ParticlesWrapperPtr mParticles;
        Layer* mLayer = nullptr;
    };

    // The flight of an object that leaves the scene: pulse, then move to the destination,
    // turning once and fading out at the end. Finished when the layer's effectors are.
    class DefaultFoundData : public FoundData {
    public:
        using FoundData::FoundData;
        // fromEffect: the level's own find effect, which does not circle.
        void start(Vec2f destination, bool fromEffect);
        void update(float seconds) override;
        [[nodiscard]] bool isFinished() override;

        // Particles circle P at this radius and angular speed.
        static constexpr float kCircleRadius = 45.0f;
        static constexpr float kCircleSpeed = 3.7699115f;

    private:
        Vec2f mCentre;
        float mAngle = 0;
        bool mCircling = false;
    };

    // A "noremove" object pulses in place; finished when its particles have ended. The layer
    // leaves the record once its effectors have finished.
    class BlinkOnlyFoundData : public FoundData {
    public:
        using FoundData::FoundData;
        virtual void start(int flags);
        void draw(Kit::Graphics* g) override;
        void update(float seconds) override;
        [[nodiscard]] bool isFinished() override;
    };

    // The object being dragged (all positions in screen coordinates).
    struct DragRecord {
        Object* object = nullptr;
        Layer* layer = nullptr;
        Layer* highlight = nullptr;
        Vec2f grab;
        Kit::Rect dropArea;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        Vec2f destination;
        Vec2f start;
        int flags = 0;
        // Where the shadow sat relative to the dragged layer when the drag began.
        Vec2f shadowOffset;
    };

    // The application (may be null: no sounds, texts, images or cursor), the level (may be
    // null until set); the board's level-buttons handler and general-hint display are kept for
    // subclasses. None is owned.
    Interface(BaseApp* app, Level* level, LevelButtonsHandler* levelButtons = nullptr,
              GeneralHintInterface* generalHint = nullptr);
    // Flights, penalty marks, particles, the message shower, the idle and hover highlights
    // and the current hint go; the task list, inventory, level and sublocation handler stay.
    ~Interface() override;
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // --- AutoHighlights::Handler -------------------------------------------------------------------
    // On: the hover highlight shows the object's highlight without the cursor; off: released.
    void highlightObject(Object* object, bool on) override;

    // --- configuration -----------------------------------------------------------------------------
    // "AutoHighlights", "Mask" ("path"), the penalty image, the particles of
    // "interface/ispy_particles.xml" (or the fallback files); an empty document is allowed.
    virtual void loadConfig(const XmlDocument& document);
    // "Interface" / "FindEffect" ("path", "stop") of the level's companion document.
    virtual void loadLevelSettings(const XmlDocument& meta);

    // --- drawing -----------------------------------------------------------------------------------
    virtual void drawParticles(Kit::Graphics* g);
    virtual void drawOverlay(Kit::Graphics* g) {}
    virtual void drawHud(Kit::Graphics* g);
    // The level, then the dragged layer (the modal handler's draw instead while one is set);
    // also the scene picture a sublocation's fader takes.
    void draw(Kit::Graphics* g) override;
    virtual void drawTop(Kit::Graphics* g);

    // --- time --------------------------------------------------------------------------------------
    virtual void update(float seconds);
    // Runs drag settling and the flights in 0.05 s steps until no flight is left and the drag
    // record is clear, pressed or dragging (a drag in the player's hand never settles).
    virtual void finishAnimations();
    virtual void everyFrame(float seconds) {}

    // --- input -------------------------------------------------------------------------------------
    virtual void mouseMove(int x, int y);
    virtual void mouseDrag(int x, int y);
    // clickCount below 1: right button; 3: middle button; else left.
    virtual void mouseDown(int x, int y, int clickCount);
    // The modal handler's answer when it takes the release; else whether the release was used.
    virtual bool mouseUp(int x, int y, int clickCount);
    // False where the play-area mask shuts the point out (alpha 128 or more).
    [[nodiscard]] bool isInPlayArea(int x, int y) const override;
    // The last position a mouse move, press or drag gave the interface.
    [[nodiscard]] std::pair<int, int> getLastPointerPosition() const override { return {mLastX, mLastY}; }
    // The board hands over the widget manager's last mouse position each update (the pointer may
    // rest on an interface widget, where the scene sees no moves).
    void setLastPointerPosition(int x, int y) {
        mLastX = x;
        mLastY = y;
    }
    virtual void setHeldItem(Object* item);
    virtual void startDrag(Object* object);
    void updateCursor() override;
    virtual void resize(int width, int height) {}
    [[nodiscard]] virtual bool canFinish() { return true; }

    // --- objects -----------------------------------------------------------------------------------
    void taskObjectFound(const std::string& task, Object* object) override;
    virtual bool clickObject(Object* object);
    virtual void clickedNoObject(Object* object) {}
    [[nodiscard]] Object* findObject(const std::string& name) const override;
    bool findObject(Object* object) override;
    virtual void foundAnimationDone(Object* object);
    [[nodiscard]] virtual bool isHoldingItem() const { return mHeldItem != nullptr; }
    virtual bool applyHeldItem(Object* target, Object* item);
    void showMessage(Object* owner, const std::string& textId) override;
    // Plays the sound (when its id is not empty), then shows the text as above.
    void showMessage(Object* owner, const std::string& textId, const std::string& sound) override;
    [[nodiscard]] virtual std::unique_ptr<FoundData> makeFoundAnimation(Object* object);
    virtual void clickedNothing(int x, int y, bool consumed);
    virtual void refreshHover(int x, int y);
    // Whether a press at (x, y) would do something in the scene: a layer there that takes the
    // mouse, or an active object there that reacts to a click (a held item applied to it, a task
    // or inventory object, a drag, click actions or a click remark). False outside the play area
    // and while a modal handler has the scene.
    [[nodiscard]] bool takesPressAt(int x, int y);
    // Whether the held item, let go at (x, y), lands on an object that takes it: an active
    // object there with an Apply handler for the item. False without a held item, outside the
    // play area and while a modal handler or a layer with its own mouse handling has the scene.
    [[nodiscard]] bool takesHeldItemAt(int x, int y);
    virtual void countWrongClick(int x, int y);
    virtual void wrongClick(int x, int y);
    virtual void resetWrongClicks() { mWrongClicks = 0; }
    virtual void onPenalty() {}
    void itemRemoved(Object* item) override;
    void addToInventory(Object* object) override;
    [[nodiscard]] virtual bool taskListAccepts(const std::string& task, Object* object);
    void callFunction(const std::string& name, Object* object, const std::string& params) override;
    [[nodiscard]] virtual bool isHintable(Object* object) const;
    virtual bool useHeldItem(bool handled, Object* object, Object* item);
    virtual void showIncorrectUse(Object* object);
    [[nodiscard]] virtual Object* objectToHint();
    void setSublocationShown(SubLocationBase* sublocation, bool shown) override;
    [[nodiscard]] std::string currentSublocation() const override;
    virtual void completeFoundAnimations();
    virtual void penalty(int x, int y);
    virtual void dropHint() { setHint(nullptr); }
    [[nodiscard]] bool isHoverTracking() const override { return mHoverTracking; }
    void setHoverTracking(bool on) override { mHoverTracking = on; }
    void setHoverTrackingTime(float seconds) override { mHoverTrackingTime = seconds; }
    void setSpotActive(bool active) override { mSpotActive = active; }

    // --- the rest of the scene's view --------------------------------------------------------------
    [[nodiscard]] Level* getCurrentLevel() const override { return mLevel; }
    void setCurrentLevel(Level* level) override { mLevel = level; }
    void dropHeldItem() override;
    [[nodiscard]] bool hasItem(const std::string& name) const override;
    [[nodiscard]] Object* findItem(const std::string& name) const override;
    [[nodiscard]] SublocationHandler* getSublocationHandler() const override { return mSublocationHandler; }

    // --- parts set by the board, subclasses or the in-game interface (not owned unless said) ------
    void setSublocationHandler(SublocationHandler* handler) { mSublocationHandler = handler; }
    void setTaskList(ISpyTaskShower* taskList) { mTaskList = taskList; }
    [[nodiscard]] ISpyTaskShower* getTaskList() const { return mTaskList; }
    void setInventory(Inventory* inventory) { mInventory = inventory; }
    [[nodiscard]] Inventory* getInventory() const { return mInventory; }
    // Owned from now on.
    void setMessageShower(std::unique_ptr<SmallHintShower> shower);
    [[nodiscard]] SmallHintShower* getMessageShower() const { return mMessageShower.get(); }
    void setModalHandler(ModalInputHandler* handler) { mModalHandler = handler; }
    [[nodiscard]] ModalInputHandler* getModalHandler() const { return mModalHandler; }
    void setMaxWrongClicks(int count) { mMaxWrongClicks = count; }
    // A script function: runs with the object and the parameter text.
    using ScriptFunction = void (Interface::*)(Object* object, const std::string& params);
    void registerFunction(const std::string& name, ScriptFunction function) { mFunctions[name] = function; }

    // --- state, for subclasses and tests ------------------------------------------------------------
    [[nodiscard]] Object* getHeldItem() const { return mHeldItem; }
    [[nodiscard]] Object* getHoveredObject() const { return mHoveredObject; }
    // The pointer left the scene: no object is hovered any more (nothing is told).
    void forgetHoveredObject() { mHoveredObject = nullptr; }
    [[nodiscard]] Layer* getActiveLayer() const { return mActiveLayer; }
    [[nodiscard]] const DragRecord& getDrag() const { return mDrag; }
    [[nodiscard]] const std::list<std::unique_ptr<FoundData>>& getFoundFlights() const {
        return mFoundFlights;
    }
    [[nodiscard]] const std::vector<SubLocationBase*>& getSublocationStack() const {
        return mSublocationStack;
    }
    [[nodiscard]] SubLocationBase* topSublocation() const;
    [[nodiscard]] const std::vector<graphic::GraphicPtr>& getPenaltyMarks() const { return mPenaltyMarks; }
    [[nodiscard]] int getWrongClicks() const { return mWrongClicks; }
    [[nodiscard]] int getPenaltyCount() const { return mPenaltyCount; }
    [[nodiscard]] bool isClickConsumed() const { return mClickConsumed; }
    [[nodiscard]] float getClockSeconds() const { return mClockSeconds; }
    [[nodiscard]] bool isFoundFromEffect() const { return mFoundFromEffect; }
    [[nodiscard]] ParticlesAutoStopWrapper* getFoundTemplate() const { return mFoundParticles.get(); }
    [[nodiscard]] ParticlesWrapper* getWrongClickParticles() const { return mWrongClickParticles.get(); }
    [[nodiscard]] bool hasMask() const { return mMask != nullptr; }
    [[nodiscard]] bool hasPenaltyImage() const { return mPenaltyImage != nullptr; }
    [[nodiscard]] HoverHighlight& getHoverHighlight() { return *mHoverHighlight; }
    [[nodiscard]] HoverHighlight& getSecondHighlight() { return *mSecondHighlight; }
    [[nodiscard]] AutoHighlights* getAutoHighlights() const { return mAutoHighlights.get(); }
    [[nodiscard]] float getHoverTrackingTime() const { return mHoverTrackingTime; }
    [[nodiscard]] bool isSpotActive() const { return mSpotActive; }
    [[nodiscard]] BaseApp* getApp() const { return mApp; }

protected:
    // The board the application shows now, when it is a board of the board base.
    [[nodiscard]] BaseBoard* currentBoard() const;
    // Steps 7 and 8 of the hover: the hovered object changes to `object`.
    void changeHoveredObject(Object* object);
    // The object under (x, y): the level's, or the one the held item covers when it applies
    // by rectangle.
    [[nodiscard]] Object* objectUnder(int x, int y);
    // The real-time clock advances to the clock's tick now.
    void advanceClock();
    void playSound(const std::string& id) const;
    void setCursor(int number) const;
    // The layer's position (graphic centre plus offset) in screen coordinates.
    [[nodiscard]] Vec2f layerScreenPosition(Layer* layer) const;
    // The layer's graphic centred on the screen point (converted to level coordinates).
    void placeLayer(Layer* layer, Vec2f screenPoint) const;
    // Drag release while moving; settling in update; the end of a drop.
    void releaseDrag(int x, int y);
    void settleDrag(float seconds);
    void completeDrop();
    void restoreShadow();
    void clearDrag();
    [[nodiscard]] bool overDropArea(int x, int y) const;
    // Updates the flights, completing those finished, in list order.
    void stepFlights(float seconds);

    std::vector<SubLocationBase*> mSublocationStack;
    BaseApp* mApp = nullptr;
    boost::intrusive_ptr<Kit::Image> mMask;
    Level* mLevel = nullptr;
    LevelButtonsHandler* mLevelButtons = nullptr;
    GeneralHintInterface* mGeneralHint = nullptr;

    // The real-time clock: milliseconds at the last reading, total milliseconds run, seconds.
    std::uint32_t mClockLastTick = 0;
    std::uint64_t mClockTotalMs = 0;
    float mClockSeconds = 0;
    float mClockStep = 0;
    bool mClockPaused = false;

    ModalInputHandler* mModalHandler = nullptr;
    Layer* mActiveLayer = nullptr;
    std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> mFoundParticles;
    bool mFoundFromEffect = false;
    ISpyTaskShower* mTaskList = nullptr;
    Inventory* mInventory = nullptr;
    std::unique_ptr<SmallHintShower> mMessageShower;
    std::unique_ptr<HoverHighlight> mHoverHighlight;
    std::unique_ptr<HoverHighlight> mSecondHighlight;
    std::unique_ptr<AutoHighlights> mAutoHighlights;
    Object* mHoveredObject = nullptr;
    Object* mHeldItem = nullptr;
    boost::intrusive_ptr<graphic::SharedImageGraphic> mHeldItemPicture;
    DragRecord mDrag;
    int mLastX = 0;
    int mLastY = 0;
    ParticlesWrapperPtr mWrongClickParticles;
    bool mClickConsumed = false;
    int mWrongClicks = 0;
    int mPenaltyCount = 0;
    int mMaxWrongClicks = 3;
    // Milliseconds of the real-time clock at the last wrong click.
    std::uint64_t mLastWrongClickMs = 0;
    boost::intrusive_ptr<Kit::Image> mPenaltyImage;
    std::vector<graphic::GraphicPtr> mPenaltyMarks;
    std::list<std::unique_ptr<FoundData>> mFoundFlights;
    std::map<std::string, ScriptFunction> mFunctions;
    SublocationHandler* mSublocationHandler = nullptr;
    bool mSpotActive = false;
    bool mHoverTracking = false;
    float mHoverTrackingTime = -1.0f;
};

} // namespace ispy

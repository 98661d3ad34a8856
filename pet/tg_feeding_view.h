#pragma once

// TamagotchiStuff::TgFeedingView: the pet laboratory. A hidden-object board whose scene holds
// the pets; it shows their happiness bars and ideas (PetRecord, PetStateLayer), their wishes in
// tooltips (PetToolTipHolder), carries happiness as hearts (HeartsEffect) and keeps the pet
// items in three inventory tabs of its in-game interface, from which the player drops them on
// the pets (CTamaInterface).
//
// Mode 1 (the pet screen): one board per game, made by the pet service from the late data,
// shown over an ordinary hidden-object level through its in-game interface's pet entry; it
// never completes, and its scene is put back from a snapshot at each level start. Mode 2 (a
// pet level): built by the level factory and played like a hidden-object level.
//
// The pet data's messages 300..321 reach onMessage on the main thread; the board listens from
// setViewMode on and stops in leavePetScreen and its destructor.
//
// Sources: tg_feeding_view.cpp (construction, view file, settings, messages, frame),
// tg_feeding_inventories.cpp (the pet inventories and their commands), feeding_tutorial.cpp
// (the feeding tutorial's steps).

#include "base/color.h"
#include "base/geometry.h"
#include "game/message_queue.h"
#include "hidden_object/c2_ispy_board.h"
#include "pet/feeding_view.h"
#include "pet/hearts_effect.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C2Inventory;
class PetOpenEffect;
class TabButton;
namespace Kit {
class Image;
}

namespace TamagotchiStuff {

class LevelState;
class PetRecord;
class PetToolTipHolder;
class TgFeedingView;
class TgPet;

class TgFeedingView : public C2ISpyBoard,
                      public Messaging::MessageListener,
                      public FeedingView,
                      public PetEffectsBoard {
public:
    static constexpr const char* kViewFile = "./tama/tama_view.xml";
    static constexpr const char* kUnlockHighlight = "./ps/interface/btn_highlight2.ps";
    static constexpr int kButtonClose = 126;
    // The level of the pet tutorial and the scene condition of the place it is played at.
    static constexpr const char* kTutorialLevel = "(02)_Tollamberine_03_Verandah";
    // The level's line after the care phase's reward has closed the screen.
    static constexpr const char* kCareRewardedText = "TAMA_CARE_REWARDED";
    // How long a line takes to read: a pause to notice it, then characters a second.
    static constexpr float kReadingPause = 2.0f;
    static constexpr float kReadingCharsPerSecond = 12.0f;
    // Seconds the care's line stays on the band: the closing effect's time (its phone's return
    // and shrink cover the screen), then the time to read the text, at least the band's hang time.
    [[nodiscard]] static float careRewardedSeconds(const std::string& text, const PetOpenEffect* closing,
                                                   float hangTime);
    // The press count of a middle button press.
    static constexpr int kMiddleClick = 3;
    static constexpr const char* kTutorialPlace = "free_animal2_active * tama_mode";
    // The frame counter's blink period and one blink's length.
    static constexpr float kBlinkPeriod = 0.75f;
    static constexpr float kBlinkDuration = 0.5f;
    // The hint-granted particles' emission.
    static constexpr float kHintEmission = 4.0f;
    // The scroll-back presses of one inventory at most.
    static constexpr int kMaxScrollBack = 101;

    struct TooltipPlace {
        int x = 0;
        int y = 0;
        std::string arrowPos;
    };

    // Hidden, sized with its scene interface to the application's screen.
    TgFeedingView(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                  const std::string& storyXml, const std::string& levelName, int mode);
    // The pet inventories (replaced ones too) leave the tab control and go; the snapshot, the
    // tooltip holder, the effects and the bar images go; the pet data forgets the board.
    ~TgFeedingView() override;

    // --- operations, in slot order -----------------------------------------------------------------
    // The level start (see the .cpp for the steps).
    void setViewMode(PetMode mode) override;
    // Stops listening to the pet data, then onTamaClose.
    virtual void leavePetScreen();
    [[nodiscard]] virtual PetMode getViewMode() const { return mMode; }
    [[nodiscard]] virtual PetToolTipHolder* getTooltipHolder() const { return mTooltipHolder.get(); }
    [[nodiscard]] Kit::Image* getWishProgressBack() const { return mWishProgressBack.get(); }
    [[nodiscard]] Kit::Image* getWishProgressFront() const { return mWishProgressFront.get(); }
    virtual void onTamaOpen();
    virtual void onTamaClose();
    [[nodiscard]] PetRecord* findPetRecord(const std::string& name) override;
    // The scene interface's current inventory becomes the category's (none without one); the
    // one that was current lets go of its held item first.
    virtual void selectCategory(int category);
    // Into the inventory of the item's category ("hunger", "health", "play" in that order);
    // without pet inventories into the ordinary one. False when the item has no category.
    virtual bool addPetItemTo(ispy::Object* object, TgItem* item);
    void clearPetInventories() override;
    virtual void restoreSceneState();

    // --- FeedingView ---------------------------------------------------------------------------------
    void scrollInventoriesBack() override;
    [[nodiscard]] ispy::Level* sceneLevel() override { return getLevel(); }
    void addPetItem(ispy::Object* object, TgItem* item) override { (void)addPetItemTo(object, item); }
    [[nodiscard]] bool tutorialRunning() const override { return mTutorialRunning; }
    [[nodiscard]] int tutorialStep() const override { return static_cast<int>(mTutorialStep); }
    [[nodiscard]] Messaging::MessageListener* messageListener() override { return this; }

    // --- PetEffectsBoard -------------------------------------------------------------------------------
    [[nodiscard]] float heartsDuration() const override { return mHeartsDuration; }
    [[nodiscard]] std::vector<std::unique_ptr<HeartsEffect>>& heartsList() override { return mHearts; }

    // --- the board's own parts -------------------------------------------------------------------------
    // The category of an inventory type: "hunger" 0, "play" 1, "health" 2, else -1.
    [[nodiscard]] static int categoryOf(const std::string& type);
    // Every pet inventory presses its scroll-left button while scrolled, at most 101 times.
    void scrollBack();
    // The three pet inventories let go of their held item; the category's takes the named one.
    void takePetItem(int category, const std::string& itemName);
    // For every scene object: no clicker mark, click time 0, marked for clicker reset,
    // unclickable, disabled, both runtime lists emptied.
    void resetScene();
    // The pet's tooltip through the holder (at once when asked); `anchored` false gives it to
    // the widget manager.
    void showPetTooltip(TgPet& pet, PetRecord& record, bool immediately, bool anchored = true);
    // The tutorial's: that pet's tooltip at once, unless it already shows.
    void forcePetTooltip(const std::string& petName);
    // The pet under (x, y) among freed pets' layers; a change resets the hover.
    void hoverTest(int x, int y);
    // The record of the pet whose layer is hit first at (x, y), board coordinates: among the
    // freed pets only, or among all pets.
    [[nodiscard]] PetRecord* petRecordAt(int x, int y, bool freedOnly = true) const;
    // A drag from a pet inventory let go at (x, y): over a pet the held item goes to it as a
    // click there gives it (the scene interface's press and release), so a pet not freed yet
    // refuses it at once; elsewhere it stays held. Whether it went to a pet.
    bool dropHeldItemOnPet(int x, int y);
    [[nodiscard]] C2Inventory* petInventory(int category) const;
    [[nodiscard]] const std::map<int, std::unique_ptr<C2Inventory>>& petInventories() const {
        return mPetInventories;
    }
    [[nodiscard]] const std::map<std::string, std::unique_ptr<PetRecord>>& petRecords() const {
        return mPetRecords;
    }
    [[nodiscard]] PetRecord* hoveredRecord() const { return mHoveredRecord; }
    [[nodiscard]] float hoverTime() const { return mHoverTime; }
    [[nodiscard]] float tooltipDelay() const { return mTooltipDelay; }
    [[nodiscard]] HintGrantedEffect* hintEffect() const { return mHintEffect.get(); }
    [[nodiscard]] LevelState* sceneState() const { return mSceneState.get(); }
    [[nodiscard]] bool questMode() const { return mQuestMode; }
    [[nodiscard]] bool viewLoaded() const { return mViewLoaded; }
    [[nodiscard]] float blinkClock() const { return mBlinkClock; }
    [[nodiscard]] const std::map<std::string, TooltipPlace>& tooltipPlaces() const { return mTooltipPlaces; }

    // --- the feeding tutorial (feeding_tutorial.cpp) ------------------------------------------------
    // The first visit of the tutorial's place teaches feeding with the pet "cavy": a text, the
    // laboratory's tutorial sequences and two wishes forced on the pet. Its steps and what each
    // shows, waits for and goes on to are one table (tutorialSteps); the board's timer, the pet
    // messages and the end of a sequence move them on (tutorialEvent).
    static constexpr const char* kTutorialPet = "cavy";
    static constexpr const char* kTutorialText = "TB_TAMA_TUT_FEEDING_01";
    // In the order they run. The numbers are tutorialStep()'s: the pet data refuses item drops up
    // to kText, and the whole-game runs read them.
    enum class TutorialStep : int {
        kStart = 0,
        kText = 1,
        kCavyWishes = 2,
        kFeed = 3,
        kFed = 4,
        kFedHearts = 5,
        kFoodApplied = 6,
        kPause = 7,
        kPlayWish = 8,
        kPlayWishWait = 9,
        kPlayWishAdded = 10,
        kPlayed = 11,
        kPlayHearts = 12,
        kCavyHappy = 13,
        kEnd = 14,
    };
    // What a step does on entry, after setting its timer and before starting its sequence.
    enum class TutorialEntry {
        kNothing,
        kText,     // the text shown at once, its holder locked
        kTextGone, // the holder unlocked, the text hidden: the sequences' texts come
        kCavyTip,  // the cavy's tooltip forced open
        kPlayWish, // a play wish forced on the cavy
        kTipsGone, // the pet tooltips hidden
        kEnd,      // endFeedingTutorial
    };
    // What moves a step on to its next.
    enum class TutorialWait {
        kAtOnce,   // nothing: the next step follows at once
        kTimer,    // the timer runs out (it counts down at any step while above 0)
        kTooltip,  // a pet's tooltip shows on hover
        kSequence, // the step's sequence ends (a sequence that cannot play ends at once)
        kFulfils,  // 304: an applied item fulfilled a wish
        kShown,    // 316: a pet's shown happiness arrived
        kPlayOver, // 312: a wish expired; the play wish served (looked for every frame) goes
                   // to kPlayed instead
        kForever,  // nothing in play: the step stays until the screen closes
    };
    static constexpr float kKeepTimer = -1.0f;
    struct TutorialStepRow {
        TutorialStep step;
        float timer; // set on entry, in seconds; kKeepTimer: left as it is
        TutorialEntry entry;
        const char* sequence; // the laboratory's tutorial sequence started on entry; "" none
        TutorialWait waitsFor;
        TutorialStep next; // where advanceTutorial goes (kEnd: nowhere)
    };
    static constexpr std::size_t kTutorialStepCount = 15;
    using TutorialTable = std::array<TutorialStepRow, kTutorialStepCount>;
    // The table, indexed by step.
    [[nodiscard]] static const TutorialTable& tutorialSteps();
    [[nodiscard]] static const TutorialStepRow& tutorialRow(TutorialStep step);

    // The cavy's wishes blocked and cleared, a forced hunger wish, the help button disabled,
    // then kStart. Without the cavy nothing starts.
    virtual void startFeedingTutorial();
    // The current step's next, until kEnd.
    virtual void advanceTutorial();
    // Stores the step, then does what its row says: the timer, the entry action, the sequence,
    // and on to the next step at once when it waits for nothing.
    virtual void setTutorialStep(TutorialStep step);
    // kPlayWishWait, every frame: once the play wish is gone the tutorial goes on to kPlayed.
    virtual void checkPlayWish();
    // The cavy's wishes free again, the text gone, the help button enabled; done.
    virtual void endFeedingTutorial();

    // --- overrides ----------------------------------------------------------------------------------
    void onMessage(Messaging::Message& message) override;
    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    [[nodiscard]] std::unique_ptr<ispy::Interface> createInterface(const std::string& type) override;
    [[nodiscard]] bool canFinishScene() override;
    void setHelpTopic() override;
    void ButtonDepress(int id) override;
    void onTutorialFinished() override;
    void onCharDialogFinished() override;
    void onHelpFinished() override;
    void drawOnTop(Kit::Graphics* g) override;
    void dropHeldItem() override;
    // Some pet sheet holds an entry taken into the hand (its slot drawn faded).
    [[nodiscard]] bool sheetHoldsItem() const;
    void executeClickCommand(const std::string& command) override;
    void switchTab(const std::string& name) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    using C2ISpyBoard::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    // The in-game interface's hint button: refused (0) while the pet data's level mode is 1.
    int useHint(const std::string& kind, float unused, bool restart) override;

    // The feeding tutorial's state (the tutorial writes it through its hooks).
    bool mTutorialRunning = false;
    bool mTutorialDone = false;
    TutorialStep mTutorialStep = TutorialStep::kStart;
    float mTutorialTimer = 0;

protected:
    // The pet screen closes through the in-game interface of the board kept under it.
    virtual void closeThroughKeptBoard();
    // The level's message band says the care earned the hint the screen closed for.
    void tellCareRewarded(C2InterfaceElements& kept);
    // That interface; null without a kept board or when it is itself a laboratory.
    [[nodiscard]] virtual C2InterfaceElements* keptInterface() const;

private:
    void readViewFile();
    void readPetInventories(const XmlDocument& meta);
    void readUnlockedStuffButton(const XmlDocument& meta);
    // The end of a sequence: the tutorial's kSequence steps, then the hover test again.
    void sequenceEnded();
    // The hover test where the pointer is now: a pointer resting on a pet, which moved no mouse
    // since the screen opened or the shade left, hovers it.
    void hoverTestAtPointer();
    // The laboratory's tutorial sequence of that name; one that cannot play counts as ended.
    void runTutorialSequence(const std::string& name);
    // The care phase is over during the tutorial: on to kCavyHappy from any step.
    void tutorialCareOver();
    // An event of the running tutorial: the step that waits for it goes on.
    void tutorialEvent(TutorialWait event);
    void enterTutorialStep(TutorialEntry entry);
    // The forced wishes of the tutorial: the type for 1 s, bonus 0.35, no penalty.
    static void forceTutorialWish(TgPet& pet, const std::string& type);
    // The tutorial's text holder (the interface's second one) and its lock.
    void lockTutorialText(bool locked);
    void enableHelpButton(bool enabled);
    // Pet tooltips go (pinned ones only with force).
    void hideTips(bool force);
    void unsubscribeFromPets();
    // The laboratory's tutorial sequence and its skip button, gone at once.
    void stopTutorialSequence();

    PetMode mMode = PetMode::kNone;
    bool mViewLoaded = false;
    bool mQuestMode = false;
    bool mListening = false;
    std::map<std::string, std::unique_ptr<PetRecord>> mPetRecords;
    PetRecord* mHoveredRecord = nullptr;
    // The tutorial forced the hovered record's tooltip with the pointer at mForcedAt.
    bool mForcedHover = false;
    Kit::Point mForcedAt;
    float mHoverTime = 0;
    float mTooltipDelay = 1.0f;
    std::map<std::string, TooltipPlace> mTooltipPlaces;
    std::unique_ptr<PetToolTipHolder> mTooltipHolder;
    int mWishArea[4] = {0, 0, 250, 160};
    int mWishSize[2] = {0, 0};
    int mInsetsBg[4] = {0, 0, 0, 0};
    int mInsetsContents[4] = {0, 0, 0, 0};
    Kit::Color mHealthColourBack{0, 0, 0, 255};
    Kit::Color mHealthColourFront{255, 255, 255, 255};
    boost::intrusive_ptr<Kit::Image> mWishProgressBack;
    boost::intrusive_ptr<Kit::Image> mWishProgressFront;
    boost::intrusive_ptr<Kit::Image> mHealthProgressBack;
    boost::intrusive_ptr<Kit::Image> mHealthProgressFront;
    std::vector<std::unique_ptr<HeartsEffect>> mHearts;
    std::unique_ptr<HintGrantedEffect> mHintEffect;
    float mHeartsDuration = 2.0f;
    float mBlinkClock = 0;
    float mPetHeartsBlinkMinHappiness = 0;
    std::map<int, std::unique_ptr<C2Inventory>> mPetInventories;
    // A later "TamaInv" of the same category replaces the map entry; the earlier one's tab
    // stays in the tab control, so the board keeps it here and deletes it with the others.
    std::vector<std::unique_ptr<C2Inventory>> mReplacedInventories;
    std::unique_ptr<LevelState> mSceneState;
    bool mPetInventoriesAreChildren = false;
};

// The level factory's pet level (mode 2): built on the record's story file like the game's
// hidden-object boards, loaded with the request's interface file, given the record.
[[nodiscard]] std::unique_ptr<BoardInterface> createPetLevelBoard(const BoardRequest& request);

// The pet library's laboratory (mode 1) as the pet data and the in-game interface reach it:
// made from the late data, loaded at once and reset; null while none was made.
[[nodiscard]] std::unique_ptr<TgFeedingView> createLaboratory(BaseApp* app);

} // namespace TamagotchiStuff

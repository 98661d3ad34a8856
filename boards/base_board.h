#pragma once

// BaseBoard: the base of every screen of play. It owns what every board shares: the pause
// overlay and the pause counter, the clock and score display that subclasses install, the goal
// text, the character dialogs, the tutorial and help sequences, the level end with its
// level-finished effect and statistics, the cursor throw and the zoom, the ambient sounds, the
// mini-game hint button and the interface-flag word through which scripts hide parts of the
// in-game interface.
//
// Life cycle: built on the level-loading thread (the constructor only builds objects and reads
// files), added to the widget manager on the main thread (the start dialog begins, its end
// starts the gameplay once), updated 100 times a second (the tutorial starts when its delay
// runs out; focus changes and menus pause and resume), won (levelCompleted) or failed (the
// clock ran out), then the end dialog and beginLeaveLevel; the application picks the next
// level, removes the board and deletes it, and the destructor reports the statistics.
// Everything but the constructor runs on the main thread.
//
// The players, dialogs and menus a board opens live above boards/; it reaches them through the
// narrow interfaces of board_seams.h and the creators of board_seam_creators.h.
//
// Sources: base_board.cpp (life cycle, update, draw, input, pause, flags),
// base_board_level_end.cpp (win, failure, statistics), base_board_story.cpp (dialogs, tutorial,
// help, menus, the hint button), base_board_effects.cpp (cursor throw, zoom).

#include "boards/board_handlers.h"
#include "boards/board_screen_effects.h"
#include "boards/board_seams.h"
#include "boards/common_menu_widget.h"
#include "effects/particles_wrapper.h"
#include "game/board_interface.h"
#include "game/level_record.h"

#include "base/color.h"
#include "base/geometry.h"

#include <memory>
#include <string>

class BaseApp;
class LevelFinishedEffectBase;
class MinigameInterfaceHint;
class PauseWidget;
class XmlDocument;
namespace Ambients {
class AmbientsHolder;
}
namespace ispy {
class Level;
}
namespace Kit {
class Graphics;
class ImageFont;
} // namespace Kit

class BaseBoard;

// What the widgets of a board's in-game interface ask of that interface.
class InGameInterface {
public:
    virtual ~InGameInterface() = default;
    // The board the interface belongs to (null when it has none).
    [[nodiscard]] virtual BaseBoard* interfaceBoard() = 0;
    // The application makes the board current on that level (the pet data and the phone's pet
    // view start it).
    virtual void enterLevel(const std::string& levelName) {}
    // Before shutdown: the page the interface opened leaves the widget manager and goes.
    virtual void dropExtraPage() {}
};

// The five small objects the players report the end of a sequence to; each forwards to one
// operation of the board's CharDialogTutorialFinishedHandler part.
class CharDialogFinishedRedirector : public ToolTipSequenceHandler {
public:
    explicit CharDialogFinishedRedirector(CharDialogTutorialFinishedHandler* handler) : mHandler(handler) {}
    void sequenceFinished(int) override { mHandler->onCharDialogFinished(); }
    void lineDone(int, int, int) override { mHandler->onCharDialogEvent(); }

private:
    CharDialogTutorialFinishedHandler* mHandler;
};

class StartCharDialogFinishedRedirector : public ToolTipSequenceHandler {
public:
    explicit StartCharDialogFinishedRedirector(CharDialogTutorialFinishedHandler* handler)
        : mHandler(handler) {}
    void sequenceFinished(int) override { mHandler->onStartDialogFinished(); }

private:
    CharDialogTutorialFinishedHandler* mHandler;
};

class EndCharDialogFinishedRedirector : public ToolTipSequenceHandler {
public:
    explicit EndCharDialogFinishedRedirector(CharDialogTutorialFinishedHandler* handler)
        : mHandler(handler) {}
    void sequenceFinished(int) override { mHandler->onEndDialogFinished(); }

private:
    CharDialogTutorialFinishedHandler* mHandler;
};

class TutorialFinishedRedirector : public ToolTipSequenceHandler {
public:
    explicit TutorialFinishedRedirector(CharDialogTutorialFinishedHandler* handler) : mHandler(handler) {}
    void sequenceFinished(int) override { mHandler->onTutorialFinished(); }

private:
    CharDialogTutorialFinishedHandler* mHandler;
};

class HelpFinishedRedirector : public ToolTipSequenceHandler {
public:
    explicit HelpFinishedRedirector(CharDialogTutorialFinishedHandler* handler) : mHandler(handler) {}
    void sequenceFinished(int) override { mHandler->onHelpFinished(); }

private:
    CharDialogTutorialFinishedHandler* mHandler;
};

class BaseBoard : public CommonMenuWidget,
                  public InterfaceTimerHandler,
                  public TempDialogHandler,
                  public LevelButtonsHandler,
                  public CharDialogTutorialFinishedHandler,
                  public MinigameInterfaceHintHandler,
                  public LevelFinishedEffectHandler,
                  public TimeUpEffectHandler,
                  public FocusRestartDialogCloseHandler,
                  public LoadingStartEffects::Handler,
                  public DrawOnTopButBelowDialogsHelper::RedirectTo,
                  public GeneralHintListener,
                  public DialogSequenceInterface::DialogButtonsHandler,
                  public ShopBoardInterface,
                  public BoardInterface {
public:
    // Statistics keys.
    static constexpr int kStatTimeLeft = 0;
    static constexpr int kStatHintsUsed = 1;
    static constexpr int kStatHelpPressed = 2;
    static constexpr int kStatResult = 3;
    static constexpr int kStatPenaltyCount = 4;
    // Seconds of clock time after the last help use before the help button reminds.
    static constexpr float kHelpReminderTime = 90.0f;
    // Updates without mouse input before the idle counter runs out again (60 s).
    static constexpr int kIdleTicks = 6000;
    static constexpr const char* kHelpParticles = "ps/help_btn.ps";

    // Both paths may be empty; a document that does not load is skipped (see loadBoardFiles).
    BaseBoard(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml);
    ~BaseBoard() override;

    // --- what the constructor reads, for boards that learn their files later ---------------------
    // The board XML: the character dialogs ("Characters", "Dialog"), the goal text
    // ("GoalText"). The tutorial XML: the "Tutorial" and "Help" sequences and the tutorial
    // delay ("Tutorial" "delay", 2.0 when missing; 1.0 stays without a tutorial file).
    void loadBoardFiles(const std::string& boardXml, const std::string& tutorialXml);

    // --- menu-widget hooks: the answers of a confirmation box ------------------------------------
    // Yes: the menu closed, then back to the level map.
    void onDialogYes() override { closeMenuToMap(); }
    // No: the menu closed.
    void onDialogNo() override { closeMenu(); }
    virtual void closeMenuToMap();
    virtual void closeMenu();

    // --- BoardInterface ---------------------------------------------------------------------------
    [[nodiscard]] Kit::Widget* boardWidget() override { return this; }
    // Keeps the record and loadFromLevelDesc (its name).
    void setLevelDescription(const LevelRecord& record) override;

    // --- BaseBoard's own operations, in the design's order ---------------------------------------------
    virtual bool loadFromLevelDesc(const std::string& name);
    // Ctrl+R: closes an open game menu, reloads the configuration and restarts the level.
    bool handleHotKey(int key) override;
    virtual void resumeAndFinish();
    // The end dialog (mini-game boards call it when their finish effect is done).
    virtual void finishLevel();
    // The gameplay begins (once, after the start dialog). Empty here.
    virtual void startGameplay() {}
    virtual void setLevelName(const std::string& name) { mLevelName = name; }
    // The application is told the level is finished; statistics "time_left" and "result" 1.
    virtual void beginLeaveLevel();
    [[nodiscard]] virtual bool isCompletionStarted() const { return mCompletionStarted; }
    // The play area (subclasses draw it). Empty here.
    virtual void drawBoard(Kit::Graphics* g) {}
    virtual void drawBoardOverlay(Kit::Graphics* g) {}
    [[nodiscard]] virtual bool hasHelp(const std::string& name, bool checkSeen);
    // Marks the help seen; shows only the reminder when help is off, suppressed, or seen
    // before without force (unless the sequence is "always"); otherwise the help action.
    void showHelp(const std::string& name, bool force) override;
    virtual void onWrongClick() {}
    virtual void executeTutorialEvent(const std::string& command) {}
    virtual void executeTutorialClickEvent(const std::string& command) {}
    virtual void executeDialogLineCommands(const std::wstring& commands) {}
    virtual void pauseLevelTimer();
    virtual void resumeLevelTimer();
    // The pause count + 1; the first pause pauses the clock. The reason is not used.
    virtual void pause(int reason);
    // The pause count − 1 with no lower bound (two resumes after one pause leave −1, and the
    // next pause then does not pause the clock); from 1 to 0 the overlay fades and the clock
    // runs again.
    void resume() override;
    virtual void lockInput(bool on);
    // No dialog, tutorial or help running and not paused.
    [[nodiscard]] virtual bool canInteract() const;
    // The board's tutorial or help player is showing its shade (a sequence runs on it).
    [[nodiscard]] bool tutorialShown() const;
    [[nodiscard]] virtual bool isRunning() const { return mPauseCount < 1; }
    // Running, interactive and no level-finished effect playing.
    [[nodiscard]] virtual bool isPlayable() const;
    [[nodiscard]] virtual int getCounter(int key) const { return 0; }
    // The shop's start values (0 here) and its answer (ignored here; no board keeps one yet).
    [[nodiscard]] int getPickerValue(int index) override { return 0; }
    void setPickerValue(int index, int value) override {}
    // The skip button of a scene (the hidden-object board shows one). Empty here.
    virtual void showSkipButton(bool show, float time) {}
    virtual void startTutorial(int index, ToolTipSequenceHandler* handler);
    virtual void startTutorialDefault(int index);
    virtual void onTutorialStarted() {}
    virtual void startCharDialog(int index, ToolTipSequenceHandler* handler, int mode);
    // The level's closing dialog: by "_END" (see base_board_story.cpp). A level the player
    // skipped plays that sequence's "_SKIPPED" variant instead where the dialogs hold one, so a
    // closing line written for a win is never said after a skip.
    virtual void startEndDialog();
    virtual void startStartDialog();
    // The player gave the level up with the skip button (false here); the closing dialog then
    // prefers its "_SKIPPED" variant.
    [[nodiscard]] virtual bool levelSkippedByPlayer() const { return false; }
    // Empty here (mini-game boards raise the journal progress and finish).
    virtual void onFinishEffectDone() {}
    virtual void playLevelWin();
    virtual void createLevelFinishedEffect();
    virtual void onLevelCompleted() {}
    virtual void onCheatWin() {}
    // Whether the scene may end now (the hidden-object board asks it). True here.
    [[nodiscard]] virtual bool canFinishScene() { return true; }
    virtual void finishAfterDialog() { beginLeaveLevel(); }
    [[nodiscard]] virtual std::string getBoardKind() const { return "minigame"; }
    [[nodiscard]] virtual std::string getMinigameKind() const { return std::string(); }
    // A new ambient holder on the application's folders; a non-empty name loads and activates
    // that set.
    virtual void loadAmbients(const std::string& name);
    void saveState(const std::string& path) override {}
    void loadState(const std::string& path) override {}
    // Requests (or withdraws the request for) interface flags: bits 16-23 of the word.
    virtual void setInterfaceFlags(int flags, bool on);
    // Whether any of the flags is applied (bits 0-7, written by the in-game interface).
    [[nodiscard]] virtual bool hasInterfaceFlags(int flags) const;
    virtual void onSublocationEvent(int a, int value, int b) {}
    virtual void lockDrawing(bool on);
    virtual void openRectEditor();
    // The board's scene level (null here; hidden-object boards return theirs).
    [[nodiscard]] virtual ispy::Level* getLevel() { return nullptr; }
    // The in-game interface the board carries, or null (none here; the boards that carry one
    // answer it). The interface's widgets ask it whether their board is playable.
    [[nodiscard]] virtual InGameInterface* inGameInterface() { return nullptr; }

    // --- level end ---------------------------------------------------------------------------------
    // Ends the level as won (ignored when failed, completing already, or while zooming).
    void levelCompleted();

    // --- dialogs and help ----------------------------------------------------------------------------
    void startCharDialogNamed(const std::string& name) override;
    void resetHelpSeen(const std::string& name);
    void resetHelpReminder();
    void showHelpReminder();
    // The full help name of `name` (board kind [+ mini-game kind] + name) and its always flag.
    [[nodiscard]] std::string fullHelpName(const std::string& name, bool* always) const;
    [[nodiscard]] bool hasStartDialog() const;
    void makeMinigameHint(const std::string& kind);

    // --- screen effects -------------------------------------------------------------------------------
    void startCursorThrow();
    void applyCursorThrow() override;
    void startZoom(const Kit::Rect& source, const Kit::Rect& target, float duration, float hold,
                   ZoomHandler* handler) override;

    // --- handler parts -------------------------------------------------------------------------------
    void onTimeRanOut() override;
    void onTempDialogClosed() override;
    void onHelp() override;
    void onShop() override;
    void onConfirmProgress() override;
    void onGameMenu() override;
    void onMenuRequest() override;
    void onMenuClosed() override { resume(); }
    void onShowHelp(const std::string& name, bool force) override { showHelp(name, force); }
    void onResetHelpName() override;
    void onCharDialogFinished() override;
    void onStartDialogFinished() override { startGameplayOnce(); }
    void onEndDialogFinished() override { beginLeaveLevel(); }
    void onHelpFinished() override { resumeLevelTimer(); }
    [[nodiscard]] bool onHintButtonPressed() override { return false; }
    void onLevelFinishedEffectDone() override { onFinishEffectDone(); }
    void onTimeUpEffectDone() override { onFinishEffectDone(); }
    void onFocusRestartDialogClosed() override;
    void onLoadingStartEffectsDone() override;
    void drawOnTop(Kit::Graphics* g) override;

    // --- widget overrides -------------------------------------------------------------------------------
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void KeyDown(int key) override;
    using Kit::Widget::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    void MouseMove(int x, int y) override;
    void GotFocus() override;
    void LostFocus() override;
    void Resize(int x, int y, int width, int height) override;
    using Kit::Widget::Resize;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;

    // --- installed by subclasses (not owned) ------------------------------------------------------------
    void setClock(InterfaceTimerInterface* clock) { mClock = clock; }
    void setScore(InterfaceScoreInterface* score) { mScore = score; }
    void setInterfaceWidget(BaseButtons* widget) { mInterfaceWidget = widget; }

    // --- state, for the board family, the interface loader and tests
    // ----------------------------------------
    [[nodiscard]] int pauseCount() const { return mPauseCount; }
    [[nodiscard]] int inputLockCount() const { return mInputLock; }
    [[nodiscard]] int drawLockCount() const { return mDrawLock; }
    [[nodiscard]] float tutorialDelay() const { return mTutorialDelay; }
    [[nodiscard]] int idleCounter() const { return mIdleCounter; }
    [[nodiscard]] float helpMark() const { return mHelpMark; }
    [[nodiscard]] bool isFailed() const { return mFailed; }
    [[nodiscard]] bool isGameplayStarted() const { return mGameplayStarted; }
    [[nodiscard]] bool isEndDialogRequested() const { return mEndDialogRequested; }
    [[nodiscard]] const std::string& levelName() const { return mLevelName; }
    [[nodiscard]] const LevelRecord& levelRecord() const { return mLevelRecord; }
    [[nodiscard]] DialogSequenceInterface* dialogs() const { return mDialogs.get(); }
    [[nodiscard]] TutorialSequenceInterface* tutorial() const { return mTutorial.get(); }
    [[nodiscard]] TutorialSequenceInterface* help() const { return mHelp.get(); }
    [[nodiscard]] PauseWidget* pauseOverlay() const { return mPauseOverlay.get(); }
    [[nodiscard]] DrawOnTopButBelowDialogsHelper* onTopLayer() const { return mOnTopLayer.get(); }
    [[nodiscard]] LevelFinishedEffectBase* levelFinishedEffect() const { return mLevelFinishedEffect.get(); }
    [[nodiscard]] MinigameInterfaceHint* minigameHint() const { return mMinigameHint.get(); }
    [[nodiscard]] Ambients::AmbientsHolder* ambients() const { return mAmbients.get(); }
    [[nodiscard]] const std::string& ambientSetName() const { return mAmbientSetName; }
    void setAmbientSetName(const std::string& name) { mAmbientSetName = name; }
    [[nodiscard]] BoardZoom* zoom() const { return mZoom.get(); }
    [[nodiscard]] const CursorThrow& cursorThrow() const { return mCursorThrow; }
    [[nodiscard]] bool hasGoal() const { return mGoalPresent; }
    [[nodiscard]] const std::string& goalText() const { return mGoalText; }
    [[nodiscard]] const Kit::Rect& goalRect() const { return mGoalRect; }
    [[nodiscard]] const Kit::Color& goalColor() const { return mGoalColor; }
    [[nodiscard]] bool hasGoalPlate() const { return mGoalPlate; }
    [[nodiscard]] int interfaceFlagWord() const { return mInterfaceFlags; }
    // The in-game interface rewrites the word on each of its updates (applying requests).
    void setInterfaceFlagWord(int word) { mInterfaceFlags = word; }
    [[nodiscard]] StatsParams& stats() { return statsParams(); }

    // Set by the application when it loads the level again (any dialog end then asks for the end
    // dialog).
    bool replay = false;
    // Set by the tutorial's skip button: help then shows only the reminder.
    bool helpSuppressed = false;
    // The destructor reports the statistics while set (and once the board was shown as the
    // application's level, shownAsLevel).
    bool reportStatistics = true;
    // The statistics record goes to the application's statistics now (while reportStatistics
    // is set and the board's level has started), and only once: the flag is cleared. A level
    // change calls it before the next level's start line, since the board itself is deleted
    // only after that. The records of the scene's sublocations go first, inside the level's block
    // (none for a board never shown).
    void reportStatisticsNow();
    // Installed by the tutorial and the dialog player; hidden and shown by the interface loader.
    Kit::Widget* tutorialObject = nullptr;
    Kit::Widget* dialogObject = nullptr;

protected:
    // Sets the gameplay-started flag and calls startGameplay, once.
    void startGameplayOnce();
    [[nodiscard]] BaseApp* gameApp() const { return mApp; }
    // The reminder's button: the interface widget's help button, or null.
    [[nodiscard]] FourStateButton* helpButton() const;
    [[nodiscard]] bool dialogShowing() const;
    [[nodiscard]] bool gameMenuAllowed() const;
    void putOverlayBehind(Kit::Widget* widget);

    int mInputLock = 0;
    std::string mLevelName;
    LevelRecord mLevelRecord;
    CursorThrow mCursorThrow;
    int mPauseCount = 0;
    int mDrawLock = 0;
    std::unique_ptr<PauseWidget> mPauseOverlay;
    InterfaceTimerInterface* mClock = nullptr;
    InterfaceScoreInterface* mScore = nullptr;
    BaseButtons* mInterfaceWidget = nullptr;
    float mHelpMark = 0.0f;
    Kit::Rect mGoalRect;
    std::unique_ptr<Kit::ImageFont> mGoalFont;
    std::string mGoalText;
    Kit::Color mGoalColor;
    // "bg_color" of "GoalText": the goal rectangle is filled with it under the text.
    bool mGoalPlate = false;
    Kit::Color mGoalPlateColor;
    bool mGoalPresent = false;
    std::unique_ptr<DialogSequenceInterface> mDialogs;
    std::unique_ptr<TutorialSequenceInterface> mTutorial;
    std::unique_ptr<TutorialSequenceInterface> mHelp;
    std::unique_ptr<Ambients::AmbientsHolder> mAmbients;
    std::string mAmbientSetName;
    std::unique_ptr<GeneralHintInterface> mGeneralHint;
    std::unique_ptr<MinigameInterfaceHint> mMinigameHint;
    std::unique_ptr<LevelFinishedEffectBase> mLevelFinishedEffect;
    std::unique_ptr<DrawOnTopButBelowDialogsHelper> mOnTopLayer;
    bool mFailed = false;
    int mIdleCounter = 0;
    float mTutorialDelay = 1.0f;
    bool mEndDialogRequested = false;
    bool mGameplayStarted = false;
    int mInterfaceFlags = 0;
    CharDialogFinishedRedirector mCharDialogRedirector{this};
    StartCharDialogFinishedRedirector mStartDialogRedirector{this};
    EndCharDialogFinishedRedirector mEndDialogRedirector{this};
    TutorialFinishedRedirector mTutorialRedirector{this};
    HelpFinishedRedirector mHelpRedirector{this};
    ParticlesWrapperPtr mHelpParticles;
    bool mCompletionStarted = false;
    // finishLevel has run: a level can reach its end by two roads (a mini-game's skip presses
    // continue while its frame update completes the level), and the application hears of it once.
    bool mLevelFinishing = false;
    // beginLeaveLevel has run: the application has heard that the level is over and is moving on.
    bool mLeavingLevel = false;
    std::unique_ptr<BoardZoom> mZoom;

private:
    void loadDialogs(const XmlDocument& document);
    void loadTutorials(const XmlDocument& document);
    // The dialog startEndDialog plays in place of the one at index (see levelSkippedByPlayer).
    [[nodiscard]] int endDialogFor(int index) const;
};

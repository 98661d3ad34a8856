#pragma once

// C2ISpyBoard: the board of every hidden-object level of the game. It joins the hidden-object
// board base (scene and scene interface) with the in-game interface C2InterfaceElements (task
// panel, inventory, objectives, phone, hint, skip and continue buttons), a GoalContainer, the
// level's task-hint table, its open-world location graph, the wrong-click penalties, an
// optional game tutorial ("TbTutorial" in the story document) and the end of the level with
// skip, continue and the unlocked-stuff button.
//
// Life cycle: built and loaded on the level-loading thread by the factory (ISpyBaseBoard's
// loadLevel ends in loadLevelSettings), added to the widget manager on the main thread; the
// start dialog leads to startGameplay; the scene base asks canComplete once the task list is
// empty and then checkSceneEnd on each update until it hands over (once).
//
// Penalties: the board owns one black screen and one slow cursor. They are deleted when the
// board leaves the widget tree and again in the destructor; every later use (pause, the level
// timer's pause, the frame update, a wrong click) finds them gone and skips them.
//
// Sources: c2_ispy_board.cpp (construction, settings, buttons, end of level),
// c2_ispy_board_play.cpp (input, updates, penalties, dialogs, drawing, life cycle),
// c2_ispy_board_hints.cpp (the hint requests).

#include "boards/board_app.h"
#include "game/board_creators.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/goal_container.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/ispy_graph.h"
#include "hidden_object/task_hint_manager.h"
#include "hidden_object/task_shower.h"

#include "base/geometry.h"
#include "game/vectors.h"

#include <memory>
#include <string>
#include <vector>

class BoardInterface;
namespace Messaging {
class MessageQueue;
}
namespace ispy {
class Object;
}
namespace tb {
class ShowObjectAnimHint;
class TbTutorialInterface;
} // namespace tb
namespace tb_ispy {
class PenaltyBlackScreen;
class PenaltySlowCursor;
} // namespace tb_ispy

class C2ISpyBoard : public ISpyBaseBoard,
                    public C2InterfaceElements,
                    public tb_ispy::TaskShowerHintModeHandler,
                    public GoalContainer {
public:
    // Interface button ids the board acts on.
    static constexpr int kButtonMenu = 10;
    static constexpr int kButtonHelp = 11;
    static constexpr int kButtonSkip = 12;
    static constexpr int kButtonCloseSublocation = 13;
    static constexpr int kButtonHint = 23;
    static constexpr int kButtonJournal = 24;
    static constexpr int kButtonContinue = 121;
    static constexpr int kButtonPage = 122;
    // The numeric keypad's plus key: a "ShowObject" hint.
    static constexpr int kKeyHintPlus = 107;
    // Penalty kinds: the cursor throw, the black screen (never chosen), the slow cursor.
    static constexpr int kPenaltyThrow = 0;
    static constexpr int kPenaltyBlackScreen = 1;
    static constexpr int kPenaltySlowCursor = 2;
    // A message bubble at least this old (whole calendar seconds) closes at a click.
    static constexpr long long kBubbleCloseAge = 1;
    static constexpr const char* kGameMenuFile = "interface/game_menu.xml";

    // The board, tutorial and story documents go to the scene base (which reads only the first);
    // the story document's "TbTutorial" element, when present, makes the game tutorial.
    C2ISpyBoard(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                const std::string& storyXml, const std::string& levelName);
    // The interface's widgets, the penalties, the cursor's held image and one lock of the cursor
    // set; then the action carrier, graph, task hints, tutorial and the bases.
    ~C2ISpyBoard() override;
    C2ISpyBoard(const C2ISpyBoard&) = delete;
    C2ISpyBoard& operator=(const C2ISpyBoard&) = delete;

    // --- the board's own operations, in the design's order (the hint ones: c2_ispy_board_hints.cpp) ---
    // A claw, an arrow or a text for the object (null: "HINT_NO_OBJECT_%d"). Answers 0.
    virtual int requestHint(ispy::Object* target, const std::string& kind, bool restart);
    // A hook for derived boards; nothing here.
    virtual void hintHook() {}
    // The hint button of `kind` was used (the float is not used). Answers 0.
    virtual int useHint(const std::string& kind, float unused, bool restart);
    // The hint without a location graph; true when only a text was shown.
    virtual bool showHint(ispy::Object* target, const std::string& kind, bool restart);
    // The hint through the location graph. Answers 0. A hint with nothing to point at gives the
    // button back unspent.
    virtual int showHintViaGraph(ispy::Object* target, const std::string& kind, bool restart);
    // The object's own answer when it names places (a mini-game's move): a claw at each, the
    // recharge restarted; false, with nothing done, when it names none.
    bool showPointsHint(ispy::Object* target, const std::string& kind, bool restart);
    // The HUD's skip button: shown or not with that recharge time.
    virtual void setSkipButton(bool show, float time);
    // The kind of the penalty due now: the slow cursor, or the cursor throw while the spotlight
    // is on, an item is held or custom cursors are off. Never the black screen.
    [[nodiscard]] virtual int choosePenalty();
    // With a "Recharge" (a mini-game on this board) the skip leaves the level, which then counts
    // as skipped by the player; otherwise it skips the open sublocation.
    virtual void onSkipPressed();
    [[nodiscard]] bool levelSkippedByPlayer() const override { return mLevelSkipped; }
    // The help topic: the open sublocation's name + "_help" (an embedded scene without such a
    // help: empty); empty without an open sublocation.
    virtual void setHelpTopic();
    // Reads "ISpyLevelGraph" from the meta document (the interface document is not read) and
    // logs the sublocations it does not list, or the missing graph.
    virtual void loadGraph(const std::string& type, const XmlDocument& meta, const XmlDocument& config);
    // The loader state, level, priority, hovered object and bubble target, from the top left.
    virtual void drawDebugInfo(Kit::Graphics* g);
    // HUD button 122: the extra page of the interface opens for this level.
    virtual void openPage();

    // --- hints (c2_ispy_board_hints.cpp) ---------------------------------------------------------------
    // The HUD's hint button of `kind` was used: useHint (kind, −1, true).
    void onHintRequested(const std::string& kind);
    // The task panel's hint mode picked a task; true when nothing was shown.
    bool onTaskPicked(const std::string& taskName, const std::string& hintKind, bool restart) override;
    // The claw over an object ("hint_showobject").
    [[nodiscard]] std::unique_ptr<tb::ShowObjectAnimHint> makeClawHint(ispy::Object* object);
    // The claw at each of the places (screen, at least one), together; no pulse.
    [[nodiscard]] std::unique_ptr<tb::ShowObjectAnimHint> makeClawHint(const std::vector<Vec2f>& points);
    // The claw or arrow towards another place ("hint_goto"): over the object, or at (x, y)
    // turned by the position's direction; forceClaw draws the claw without an object.
    [[nodiscard]] std::unique_ptr<tb::ShowObjectAnimHint>
    makeArrowHint(ispy::Object* object, const tb_ispy::ISpyGraph::HintPosition* position, float x, float y,
                  bool forceClaw);
    // (rand() mod 10000) × max × 0.0001.
    [[nodiscard]] static float randomFloat(float max);

    // --- ISpyBaseBoard ---------------------------------------------------------------------------------
    // Steps 1–18 of the level settings (goal, task hints, graph, interface, task panel, tutorial,
    // help ids, close button, skip button, "Recharge", cursor throw, actions before the start
    // dialog, "TopSecret" showCondition, "DisableObjectBlinks").
    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    // "C2ISpy_Spot" in the type: the spotlight interface; else the game's scene interface.
    [[nodiscard]] std::unique_ptr<ispy::Interface> createInterface(const std::string& type) override;
    // Waits for the scene to settle; then the next part, the continue button, the unlocked-stuff
    // button (once its condition holds) or the level completed.
    void checkSceneEnd() override;
    void loadLevelFiles(ispy::Level& level, const std::string& levelPath, XmlDocument& meta) override;
    // The location graph once loaded, else null.
    [[nodiscard]] const tb_ispy::ISpyGraph* locationGraph() const override;

    // --- BaseBoard -------------------------------------------------------------------------------------
    bool handleHotKey(int key) override;
    void startGameplay() override;
    void onWrongClick() override;
    void executeTutorialEvent(const std::string& command) override;
    void executeTutorialClickEvent(const std::string& command) override;
    void executeDialogLineCommands(const std::wstring& commands) override;
    void pauseLevelTimer() override;
    void pause(int reason) override;
    [[nodiscard]] bool canInteract() const override;
    void startCharDialog(int index, ToolTipSequenceHandler* handler, int mode) override;
    void startStartDialog() override;
    void onFinishEffectDone() override;
    void createLevelFinishedEffect() override;
    // The task panel's strikes are over and the phone (when any) is idle.
    [[nodiscard]] bool canFinishScene() override;
    void showSkipButton(bool show, float time) override { setSkipButton(show, time); }
    void onCharDialogFinished() override;
    void onStartDialogFinished() override;
    void onEndDialogFinished() override;
    void drawOnTop(Kit::Graphics* g) override;
    void ButtonDepress(int id) override;
    void onGameMenu() override;
    [[nodiscard]] InGameInterface* inGameInterface() override { return this; }
    [[nodiscard]] ispy::Level* getLevel() override { return ISpyBaseBoard::getLevel(); }

    // --- C2InterfaceElements ---------------------------------------------------------------------------
    void dropHeldItem() override;
    [[nodiscard]] std::string tasksLeftText() override;
    void onHintButtonUsed(const std::string& name) override { onHintRequested(name); }
    [[nodiscard]] BaseBoard* getBoard() override { return this; }
    void readSounds(const XmlDocument& /*levelDocument*/) override {}
    // The menu widget's reading of a sounds element stays callable beside the interface's.
    using ISpyBaseBoard::readSounds;
    // The scene interface's message shower.
    [[nodiscard]] ispy::SmallHintShower* getShower() override;

    // --- widget ----------------------------------------------------------------------------------------
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    using ISpyBaseBoard::Resize;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using ISpyBaseBoard::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    using ISpyBaseBoard::MouseUp;
    void MouseUp(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;

    // --- state, for derived boards and tests ------------------------------------------------------------
    [[nodiscard]] const std::string& boardLevelName() const { return mBoardLevelName; }
    [[nodiscard]] bool gameplayStartDone() const { return mGameplayStartDone; }
    [[nodiscard]] tb_ispy::PenaltyBlackScreen* blackScreen() const { return mBlackScreen.get(); }
    [[nodiscard]] tb_ispy::PenaltySlowCursor* slowCursor() const { return mSlowCursor.get(); }
    [[nodiscard]] int currentPenaltyKind() const { return mCurrentPenaltyKind; }
    [[nodiscard]] tb::TbTutorialInterface* gameTutorial() const { return mGameTutorial.get(); }
    [[nodiscard]] const tb_ispy::TaskHintManager& taskHints() const { return mTaskHints; }
    [[nodiscard]] bool isGraphEnabled() const { return mGraphEnabled; }
    [[nodiscard]] const tb_ispy::ISpyGraph& graph() const { return mGraph; }
    [[nodiscard]] ispy::Object* actionsBeforeStartDialog() const { return mActionsBeforeStartDialog.get(); }
    [[nodiscard]] float skipRechargeTime() const { return mSkipRechargeTime; }
    [[nodiscard]] bool isRechargeMode() const { return mRechargeMode; }
    [[nodiscard]] bool objectBlinks() const { return mObjectBlinks; }
    [[nodiscard]] float otherLocationRechargeTime() const { return mOtherLocationRechargeTime; }
    [[nodiscard]] bool isPageOpened() const { return mPageOpened; }
    [[nodiscard]] const std::string& unlockedStuffCondition() const { return mShowCondition; }
    [[nodiscard]] const std::vector<std::string>& alwaysHelpIds() const { return mAlwaysHelp; }

    // Drawing clip, set by derived menu windows.
    Kit::Rect clipRect{0, 0, 0, 0};
    bool clipEnabled = false;

protected:
    // Both penalties stop (when they still exist).
    void stopPenalties();
    // Both penalties are deleted, the slow cursor first.
    void deletePenalties();
    // The game tutorial leaves the pet data's queue (also after the pet's seams are gone).
    void leavePetQueue();
    // The game's scene interface's penalty switch and click limit; enabled and 3 for any other.
    void penaltySettings(bool& enabled, int& limit) const;
    // The black screen swallows input now (kind 1 and above its threshold).
    [[nodiscard]] bool blackScreenBlocks() const;
    // A running phone call waiting for its dialog (state 3) is ended.
    void resumeWaitingPhone();
    // The level's "dlgFinished_" + name action list of the dialog that just ended, if any.
    void runDialogFinishedActions();

    std::string mBoardLevelName;
    bool mGameplayStartDone = false;
    std::unique_ptr<tb_ispy::PenaltyBlackScreen> mBlackScreen;
    std::unique_ptr<tb_ispy::PenaltySlowCursor> mSlowCursor;
    int mCurrentPenaltyKind = kPenaltyThrow;
    std::unique_ptr<tb::TbTutorialInterface> mGameTutorial;
    // The pet data's queue the game tutorial was subscribed to while the board was shown: left
    // through this pointer, since the seam that found it is gone at shutdown while the queue
    // (process-wide) stays.
    Messaging::MessageQueue* mTutorialPetQueue = nullptr;
    tb_ispy::TaskHintManager mTaskHints;
    bool mGraphEnabled = true;
    tb_ispy::ISpyGraph mGraph;
    std::unique_ptr<ispy::Object> mActionsBeforeStartDialog;
    float mSkipRechargeTime = 0;
    bool mRechargeMode = false;
    bool mLevelSkipped = false;
    bool mObjectBlinks = true;
    float mOtherLocationRechargeTime = 5.0f;
    bool mPageOpened = false;
    // "TopSecret" "showCondition": the unlocked-stuff button waits for it; empty: none.
    std::string mShowCondition;
    // "AlwaysHelp" ids of the meta document.
    std::vector<std::string> mAlwaysHelp;
    bool mAlwaysHelpReset = false; // the topics above were reset in the profile
    // The last press closed a message bubble: its release does not reach the scene either.
    bool mSwallowRelease = false;
};

namespace tb_ispy {
// How the level factory builds a game hidden-object board of class `Board`: on the record's
// story file (board and story document; no tutorial document), loaded with the request's
// interface file, then given the record.
template <class Board>
[[nodiscard]] std::unique_ptr<BoardInterface> createGameISpyBoard(const BoardRequest& request) {
    const std::string& story = request.record.story_path;
    auto board = std::make_unique<Board>(boards::gameApp(), story, std::string(), story, request.record.name);
    board->loadLevel(request.record.type, request.record.xml_cfg_path, request.interfaceFile);
    board->setLevelDescription(request.record);
    return board;
}

// The level factory's "C2ISpy" board.
[[nodiscard]] std::unique_ptr<BoardInterface> createC2ISpyBoard(const BoardRequest& request);
} // namespace tb_ispy

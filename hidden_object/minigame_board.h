#pragma once

// C2MinigameBoard: the common base of every mini-game board. It joins the board life cycle of
// BaseBoard, the in-game interface C2InterfaceElements and a GoalContainer, and owns the rules
// every puzzle shares: the level load order (level file, goal, board settings, interface file,
// recharge settings, the board's own loader), skipping with the recharging skip button and
// finishing afterwards (at once or through the continue button), the hint buttons, the interface
// button ids, the game menu, the journal progress at the end and the level-finished effect.
//
// Built by the level factory on the loading thread, which calls loadLevel right after the
// constructor; everything else runs on the main thread.

#include "boards/base_board.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/goal_container.h"

#include <string>

class XmlDocument;
class RechargeSkipButton;

class C2MinigameBoard : public BaseBoard, public C2InterfaceElements, public GoalContainer {
public:
    // Interface button ids the board acts on.
    static constexpr int kButtonMenu = 10;
    static constexpr int kButtonHelp = 11;
    static constexpr int kButtonSkip = 12;
    static constexpr int kButtonHint = 23;
    static constexpr int kButtonJournal = 24;
    static constexpr int kButtonContinue = 121;

    // A level started from the mini-games list (the application has a return level) gets no
    // dialogs and no tutorial; every mini-game board's tutorial delay is 0, so the base's timed
    // tutorial start never fires.
    C2MinigameBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    // A sublocation mini-game reports no level end to the statistics.
    ~C2MinigameBoard() override;

    // --- the mini-game operations ----------------------------------------------------------------
    // Level file, goal, readLevelSettings, interface file and its loading, the task panel's
    // interface, "Recharge", loadBoard. A file that does not load reads as empty; a level file
    // that is missing or damaged is also kept as levelLoadFailure, so the factory refuses the
    // level instead of playing an empty board (an interface file may be absent: its defaults hold).
    void loadLevel(const std::string& levelPath, const std::string& interfacePath,
                   const std::string& levelName) override;
    // Which file kept the last loadLevel from loading, or "" when it loaded.
    [[nodiscard]] std::string levelLoadFailure() const override { return mLevelLoadFailure; }
    // The board's own settings from the level file (nothing here).
    virtual void readLevelSettings(const std::string& levelPath, const XmlDocument& level) {}
    // Makes the board the parent widget of the interface's tab control.
    virtual void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument);
    [[nodiscard]] virtual bool wasSkipped() const { return mSkipped; }
    // The puzzle's per-frame step (nothing here).
    virtual void updateBoard(float seconds) {}
    [[nodiscard]] virtual bool canFinishAfterSkip() { return true; }
    // Restarts the hint's recharge, counts "hints_used" and plays "hint_minigame".
    virtual void useHint(const std::string& name);
    virtual void enableSkip(bool enabled, float rechargeTime);
    // Disables the skip button, marks the puzzle skipped and plays "skip_puzzle"; the board
    // finishes through Update once it is playable.
    virtual void skipPuzzle();

    // --- BaseBoard overrides ------------------------------------------------------------------------
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void UpdateF(float fraction) override;
    void startGameplay() override;
    void executeTutorialEvent(const std::string& command) override;
    void executeTutorialClickEvent(const std::string& command) override;
    void executeDialogLineCommands(const std::wstring& commands) override;
    [[nodiscard]] bool canInteract() const override;
    void startCharDialog(int index, ToolTipSequenceHandler* handler, int mode) override;
    void startEndDialog() override;
    void onFinishEffectDone() override;
    void createLevelFinishedEffect() override;
    void ButtonDepress(int id) override;
    void onGameMenu() override;
    void onCharDialogFinished() override;
    void onStartDialogFinished() override;
    void onEndDialogFinished() override;
    void drawOnTop(Kit::Graphics* g) override;
    [[nodiscard]] InGameInterface* inGameInterface() override { return this; }

    // --- C2InterfaceElements overrides -----------------------------------------------------------------
    // On a sublocation mini-game the skip button of the hidden-object board it was opened from
    // (through that board's interface), or none; otherwise the interface's own.
    [[nodiscard]] RechargeSkipButton* getSkipButton() override;
    void onHintButtonUsed(const std::string& name) override { useHint(name); }
    [[nodiscard]] BaseBoard* getBoard() override { return this; }
    [[nodiscard]] ispy::Level* getLevel() override { return nullptr; }

    // --- state, for derived boards and tests ---------------------------------------------------------------
    [[nodiscard]] bool isSublocation() const { return mSublocation; }
    // A board driven by a scene's sublocation instead of the level switch: it borrows the skip
    // button of the board it plays on and reports no level end to the statistics.
    void setSublocation(bool sublocation) { mSublocation = sublocation; }
    [[nodiscard]] float skipRechargeTime() const { return mSkipRechargeTime; }
    [[nodiscard]] bool isSkipPressed() const { return mSkipPressed; }
    // Only the skip button's press: mSkipped also marks a puzzle that was solved and finishes
    // through the same path.
    [[nodiscard]] bool levelSkippedByPlayer() const override { return mSkipPressed; }
    [[nodiscard]] bool isFinishAfterSkipStarted() const { return mFinishAfterSkipStarted; }
    [[nodiscard]] const std::string& interfacePath() const { return mInterfacePath; }

protected:
    // For a board that has no hint of its own: the interface's hint buttons are not offered. Each
    // is switched off as the interface's "EnableHintButtons" enable="0" does (recharge frozen,
    // button disabled) and hidden, so no press spends a charge on nothing.
    void withdrawHintButtons();

    bool mSkipped = false;
    std::string mInterfacePath;
    std::string mLevelLoadFailure;
    bool mSublocation = false;
    float mSkipRechargeTime = 0.0f;
    bool mSkipPressed = false;
    bool mFinishAfterSkipStarted = false;

private:
    void releaseDialogScreenshot(bool dropReference);
    void stopConnectedCall();
};

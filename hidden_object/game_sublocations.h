#pragma once

// The game's own sublocation kinds:
// - tb_ispy::TbBaseSubloc: the base of the mini-game sublocations. It plays a character dialog
//   when it first opens and another when it is solved, and offers the HUD's skip button with
//   its own recharge, kept between openings.
// - tb_ispy::TbEmbeddedISpy: the game's embedded hidden-object scene. It carries a goal and,
//   with "gateAutoOff", switches its gate off in the outer scene once every task object inside
//   has been found.
// registerGameSublocationCreator gives the creator the start-up wiring puts under
// "embedded_ispy".

#include "game/creator_registry.h"
#include "hidden_object/goal_container.h"
#include "scene/embedded_ispy.h"
#include "scene/sublocation_base.h"

#include <string>

class BaseBoard;
class C2InterfaceElements;
class StatsParams;

namespace tb_ispy {

class TbBaseSubloc : public ispy::SubLocationBase, public GoalContainer {
public:
    // The base's init, then the goal, "StartingDialog" and "EndingDialog" ("id" each),
    // "skip_time" and "noskip", each when present.
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Replaces the base's: the sublocation handler is not told. The default cursor comes back
    // and the interface's hint animation goes; on opening the start step runs once and the
    // skip button is offered with this sublocation's recharge; on closing the recharge spent
    // is kept and the button withdrawn. Without a hint to offer, the hint buttons are withheld
    // while it is open.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // Skipped once, never offered again.
    void skip() override;
    // A hint used while the sublocation is open is the sublocation's.
    [[nodiscard]] bool accepts(const std::string& name) const override { return true; }
    // Whether the sublocation has a hint to show: one that has none withholds the HUD's hint
    // buttons while it is open (setShown), so the player is not offered a press that shows
    // nothing.
    [[nodiscard]] virtual bool offersHint() const { return true; }

    // Plays the start dialog (when named) on the board.
    virtual void start(BaseBoard* board);
    // Plays the end dialog (when named) on the board; the mini-games call it once solved.
    virtual void end(BaseBoard* board);
    [[nodiscard]] virtual bool isEndDone() const { return mEndDialogId.empty() || mEnded; }
    // The statistics' sublocation-ended record for this sublocation.
    virtual void reportStatistics(const StatsParams* params);
    // Once: writeStatistics when `write`. The board calls it as it reports its level's end, so
    // the record stands in that level's block; the mini-game sublocations call it from their
    // destructors for a board that has not.
    void settleStatistics(bool write) override;
    // Keeps the HUD skip button's spent recharge for the next opening.
    virtual void storeSkipProgress();

    [[nodiscard]] const std::string& startDialogId() const { return mStartDialogId; }
    [[nodiscard]] const std::string& endDialogId() const { return mEndDialogId; }
    [[nodiscard]] float skipRechargeTime() const { return mSkipRechargeTime; }
    [[nodiscard]] float skipElapsed() const { return mSkipElapsed; }
    [[nodiscard]] bool isStarted() const { return mStarted; }
    [[nodiscard]] bool isEnded() const { return mEnded; }
    [[nodiscard]] bool isSkippable() const { return mSkippable; }

protected:
    // The board the sublocation plays on: the application's current board, when it is one.
    [[nodiscard]] static BaseBoard* currentBoard();
    // The in-game interface of the current board, or null.
    [[nodiscard]] static C2InterfaceElements* currentInterfaceElements();

    // The sublocation's record (reportStatistics with its counters); none here.
    virtual void writeStatistics() {}

    std::string mStartDialogId;
    std::string mEndDialogId;
    float mSkipRechargeTime = 0.0f;
    bool mStarted = false;
    bool mEnded = false;
    bool mSkippable = true;
    bool mStatisticsSettled = false;
};

class TbEmbeddedISpy : public ispy::EmbeddedISpy, public GoalContainer {
public:
    // The embedded scene's init, then the goal and "gateAutoOff" (when present).
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // The interface's hint animation goes and its message bubble closes, then the embedded
    // scene opens or closes.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;

    // Every object of this level that has a clicker (counts for a task) has been found.
    [[nodiscard]] virtual bool allTaskObjectsFound() const;
    [[nodiscard]] virtual bool gateAutoOff() const { return mGateAutoOff; }
    // Once every task object is found, the gate no longer opens the sublocation.
    virtual void switchGateOffWhenDone();

    bool mGateAutoOff = false;
};

// The creator of "embedded_ispy" for the start-up wiring.
[[nodiscard]] ClassRegistry::Creator embeddedISpyCreator();

} // namespace tb_ispy

#pragma once

// C2ISpySokobanRooms: the hidden-object board of the "SokobanRooms" levels, whose rooms are
// traffic-jam puzzles opened as sublocations. It is the game's hidden-object board with another
// skip button (it solves the open room at once, one room per level), no location graph, the
// inventory tab hidden, and the player's stored hint progress cleared at the start.
//
// The traffic-jam rooms belong to the puzzle library above this one: a room is recognised
// through the narrow TrafficJamRoom interface that its sublocation ("TrafficJam", in
// minigames/puzzles/movepuzzle/) implements. Any other open sublocation, or none, is not a
// traffic-jam room: then the skip button only finishes a level in recharge mode.
//
// Two rules keep such a level from standing still. A room, like every mini-game sublocation,
// takes the skip button over while it is open and withdraws it when it closes: in recharge mode
// the board gives the button back to the corridor, with the recharge it had there. And once every
// room of the level has been solved and closed (by play or by the skip), the scene finishes as a
// scene whose tasks are done: its end waits until the scene is at rest and its tasks, if it has
// any, are done.

#include "hidden_object/c2_ispy_board.h"

#include <memory>
#include <string>

struct BoardRequest;
class BoardInterface;
namespace ispy {
class SubLocationBase;
}

namespace tb_ispy {

// What the board asks of a traffic-jam room (a sublocation that carries a move puzzle).
class TrafficJamRoom {
public:
    // The puzzle's state once it is solved.
    static constexpr int kPuzzleSolved = 2;

    virtual ~TrafficJamRoom() = default;
    [[nodiscard]] virtual int puzzleState() const = 0;
    // Solves the puzzle at once (the puzzle's skip).
    virtual void skipPuzzleAtOnce() = 0;
    // The room has been solved and has run its completion (it closes itself then).
    [[nodiscard]] virtual bool isRoomCompleted() const = 0;
};

// The sublocation as a traffic-jam room, or null for any other kind (and for null).
[[nodiscard]] TrafficJamRoom* trafficJamRoomOf(ispy::SubLocationBase* sublocation);

} // namespace tb_ispy

class C2ISpySokobanRooms : public C2ISpyBoard {
public:
    // As the game's hidden-object board, with the location graph switched off.
    C2ISpySokobanRooms(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                       const std::string& storyXml, const std::string& levelName);

    // Button 12 (skip) is skipRoom; every other id is the base's.
    void ButtonDepress(int id) override;
    // The base's, then the inventory tab "inv" is hidden and the objectives tab selected.
    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    // The base's, then the active profile's hint progress is 0.
    void startGameplay() override;
    // The base's; then, once a room was skipped and the open room's puzzle is solved, the
    // scene-end check. In recharge mode a skip button taken by a room comes back to the
    // corridor once the room has closed; once every room is completed and none is open, the
    // scene finishes.
    void UpdateF(float fraction) override;

    // Once per level, the open traffic-jam room is solved at once and the skip button
    // withdrawn; otherwise, in recharge mode, the scene-end check; else nothing.
    virtual void skipRoom();

    [[nodiscard]] bool isRoomSkipped() const { return roomSkipped; }

protected:
    // The traffic-jam room open now, or null.
    [[nodiscard]] tb_ispy::TrafficJamRoom* openRoom() const;
    // The level has rooms and every one of them is completed.
    [[nodiscard]] bool allRoomsCompleted();
    // In recharge mode, the corridor's skip button: its recharge remembered while no sublocation
    // is open, given back when the last one has closed.
    void keepCorridorSkip();

    bool roomSkipped = false;

private:
    bool mSublocationWasOpen = false;
    float mCorridorRecharge = 0.0f;
    float mCorridorElapsed = 0.0f;
    bool mCorridorSkipKnown = false;
};

namespace tb_ispy {
// The level factory's "SokobanRooms" board (built as `createGameISpyBoard` builds them).
[[nodiscard]] std::unique_ptr<BoardInterface> createSokobanRoomsBoard(const BoardRequest& request);
} // namespace tb_ispy

#pragma once

// The whole-game tests' own board, for the levels of type "TestBoard" of their level lists (the
// game registers no such type): a plain level to play where the test is about the machinery round
// a board (level changes, dialogs, tutorials, the cursor), not a board's look. It is a full board
// (BaseBoard): it reads its level file (the record's "xml_cfg_path": characters and
// dialogs, the goal text, a "Goal" rectangle "x", "y", "w", "h" and a "Shuffle" element with
// "on") and its tutorial file (the level file's name with "_tutorial" before ".xml"). A click
// into the goal rectangle completes the level; when the finish effect is done the level ends
// through the end dialog, as a mini-game board's does. With "Shuffle" on it shows the shuffle
// button and accepts its presses.

#include "boards/base_board.h"

#include "base/geometry.h"

#include <string>

class BaseApp;

namespace tbapp_test {

class TestBoard : public BaseBoard {
public:
    // The running application (null in tests without one).
    explicit TestBoard(BaseApp* app);

    // Reads the level's files (see above), then the board's own description.
    void setLevelDescription(const LevelRecord& record) override;
    // The tutorial file of a level file: "levels/a.xml" → "levels/a_tutorial.xml".
    [[nodiscard]] static std::string tutorialPathFor(const std::string& levelFile);

    // The background, the level's name and the goal's frame.
    void drawBoard(Kit::Graphics* g) override;
    using BaseBoard::MouseDown;
    // A left click into the goal while the board can be played completes the level.
    void MouseDown(int x, int y, int signedClickCount) override;
    void onFinishEffectDone() override { finishLevel(); }
    // Every press is accepted and counted.
    [[nodiscard]] bool onHintButtonPressed() override;

    std::string title;
    Kit::Rect goal;
    bool hasGoalRect = false;
    int shufflePresses = 0;
};

// Registers the class "TestBoard" in the class registry; the fixture calls it after the game's
// own registrations.
void registerTestBoard();

} // namespace tbapp_test

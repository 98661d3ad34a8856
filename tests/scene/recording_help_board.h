#pragma once

// A board for tests of the scene scripts: records the help sequences, character dialogs and
// level-finish requests it receives, one line each. `RecordingFinishableBoard` also takes
// FinishLevel's request; the plain one does not (as a mini-game board would not).

#include "game/board_interface.h"
#include "game/finishable_board.h"

#include <string>
#include <vector>

namespace scene_test {

class RecordingHelpBoard : public WidgetBoard {
public:
    void setLevelDescription(const LevelRecord&) override {}
    void showHelp(const std::string& name, bool force) override {
        mCalls.push_back("showHelp " + name + (force ? " 1" : " 0"));
    }
    void startCharDialogNamed(const std::string& name) override {
        mCalls.push_back("startCharDialogNamed " + name);
    }

    std::vector<std::string> mCalls;
};

class RecordingFinishableBoard : public RecordingHelpBoard, public FinishableBoard {
public:
    void tryFinishLevel() override { mCalls.push_back("tryFinishLevel"); }
};

} // namespace scene_test

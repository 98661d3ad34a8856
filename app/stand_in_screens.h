#pragma once

// Working stand-ins for the screens whose features are not built yet, so that the game starts,
// goes from level to level on data/: a board that shows its level's name and the developer
// level list. Each feature replaces its stand-in in the wiring when it lands.

#include "game/app_wiring.h"
#include "game/board_interface.h"
#include "game/level_record.h"

#include <memory>
#include <string>
#include <vector>

class BaseApp;

namespace quendal {

// A plain screen: a title and lines of text in the application's default font.
class StandInBoard : public WidgetBoard {
public:
    StandInBoard() = default;
    void setLevelDescription(const LevelRecord& record) override;
    void Draw(Kit::Graphics* g) override;
    // Redrawn every update, as a real board is, so what moves over it (the cursor) leaves no
    // trail.
    void Update() override;

    std::string title;
    std::vector<std::string> lines;
    LevelRecord level;
};

// The developer level list: one row per level of the level list; a click shows that level.
class StandInLevelList : public StandInBoard {
public:
    explicit StandInLevelList(BaseApp& app);
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    static constexpr int kTop = 60;
    static constexpr int kRowHeight = 20;

private:
    BaseApp& mApp;
};

} // namespace quendal

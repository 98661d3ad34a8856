#pragma once

// A plain board that shows its level's name and a few lines: what the whole-game tests put
// where a level's own board does not matter.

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

} // namespace quendal

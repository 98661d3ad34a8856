/*
 * Puts the shared board base to work with the least content: a title and an optional goal
 * rectangle read from the level file. Pressing inside the rectangle completes the level, and hint
 * button presses are counted.
 */
#include "app/stand_in_test_board.h"

#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include "base/color.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

namespace quendal {

StandInTestBoard::StandInTestBoard(BaseApp* app) : BaseBoard(app, "", "") {}

std::string StandInTestBoard::tutorialPathFor(const std::string& levelFile) {
    // The last ".xml" is cut off with whatever follows it: "a/b.xml" gives "a/b_tutorial.xml". A
    // name without it gives an empty path.
    const std::size_t dot = levelFile.rfind(".xml");
    if (levelFile.empty() || dot == std::string::npos)
        return std::string();
    return levelFile.substr(0, dot) + "_tutorial.xml";
}

void StandInTestBoard::setLevelDescription(const LevelRecord& record) {
    title = record.name;
    loadBoardFiles(record.xml_cfg_path, tutorialPathFor(record.xml_cfg_path));
    if (!record.xml_cfg_path.empty()) {
        XmlDocument document;
        if (document.load(record.xml_cfg_path)) {
            // Without a "Goal" element hasGoalRect stays false, and then no press completes the
            // level.
            if (const XmlNode node = document.child("Goal"); node.isValid()) {
                goal = Kit::Rect(node.getInt("x"), node.getInt("y"), node.getInt("w"), node.getInt("h"));
                hasGoalRect = true;
            }
            if (document.child("Shuffle").getBool("on"))
                makeMinigameHint("shuffle");
        }
    }
    BaseBoard::setLevelDescription(record);
}

void StandInTestBoard::drawBoard(Kit::Graphics* g) {
    g->SetColor(Kit::Color(24, 28, 40));
    g->FillRect(0, 0, mWidth, mHeight);
    if (hasGoalRect) {
        g->SetColor(Kit::Color(203, 166, 96));
        g->DrawRect(goal.mX, goal.mY, goal.mWidth, goal.mHeight);
    }
    Kit::ImageFont* font = mApp != nullptr ? mApp->getDefaultFont() : nullptr;
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawString(title, 20, 40);
}

void StandInTestBoard::MouseDown(int x, int y, int signedClickCount) {
    // The base board handles the press first, so the tests below see the state it leaves.
    BaseBoard::MouseDown(x, y, signedClickCount);
    if (signedClickCount < 1 || signedClickCount == 3 || !hasGoalRect || !isPlayable() || isCompletionStarted())
        return;
    // The right and bottom edges are outside: with x 100 and w 50, 149 hits and 150 misses.
    if (x >= goal.mX && x < goal.mX + goal.mWidth && y >= goal.mY && y < goal.mY + goal.mHeight)
        levelCompleted();
}

bool StandInTestBoard::onHintButtonPressed() {
    ++shufflePresses;
    return true;
}

} // namespace quendal

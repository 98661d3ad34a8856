/*
 * Turns a level record into a small playable board. Setting the description loads the files that
 * exist and takes the goal rectangle from the level file; drawing and clicking then depend on that
 * rectangle. A click inside it completes the level, and the end of the finish effect finishes it.
 * The board is created by name through the class registry, so registration must come first.
 */
#include "tests/app/test_board.h"

#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/read_file.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include "base/color.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <memory>

namespace tbapp_test {

TestBoard::TestBoard(BaseApp* app) : BaseBoard(app, "", "") {}

std::string TestBoard::tutorialPathFor(const std::string& levelFile) {
    const std::size_t dot = levelFile.rfind(".xml");
    // An empty result stands for no tutorial, and ifPresent passes it on as empty.
    if (levelFile.empty() || dot == std::string::npos) return std::string();
    return levelFile.substr(0, dot) + "_tutorial.xml";
}

namespace {

// The board reads only the files that are there: the main menu's level file and most
// tutorial files do not exist yet, and a missing one is nothing to report.
std::string ifPresent(const std::string& path) {
    std::string bytes;
    // Reading the bytes is the existence test, so a file that fails to read for another reason
    // also counts as absent.
    return !path.empty() && readFileBytes(path, XmlDocument::kMaxFileSize, bytes) == ReadFileResult::Ok
               ? path
               : std::string();
}

} // namespace

void TestBoard::setLevelDescription(const LevelRecord& record) {
    title = record.name;
    const std::string levelFile = ifPresent(record.xml_cfg_path);
    loadBoardFiles(levelFile, ifPresent(tutorialPathFor(levelFile)));
    if (!levelFile.empty()) {
        XmlDocument document;
        // If loading fails, hasGoalRect stays false and no click can complete the level.
        if (document.load(levelFile)) {
            if (const XmlNode node = document.child("Goal"); node.isValid()) {
                goal = Kit::Rect(node.getInt("x"), node.getInt("y"), node.getInt("w"), node.getInt("h"));
                hasGoalRect = true;
            }
            if (document.child("Shuffle").getBool("on")) makeMinigameHint("shuffle");
        }
    }
    BaseBoard::setLevelDescription(record);
}

void TestBoard::drawBoard(Kit::Graphics* g) {
    g->SetColor(Kit::Color(24, 28, 40));
    g->FillRect(0, 0, mWidth, mHeight);
    if (hasGoalRect) {
        g->SetColor(Kit::Color(203, 166, 96));
        g->DrawRect(goal.mX, goal.mY, goal.mWidth, goal.mHeight);
    }
    Kit::ImageFont* font = mApp != nullptr ? mApp->getDefaultFont() : nullptr;
    if (font == nullptr) return;
    g->SetFont(font);
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawString(title, 20, 40);
}

void TestBoard::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    // A double click, count 2, still passes.
    if (signedClickCount < 1 || signedClickCount == 3 || !hasGoalRect || !isPlayable() ||
        isCompletionStarted())
        return;
    // The right and bottom edges are exclusive: x 100 with width 50 accepts 100 to 149.
    if (x >= goal.mX && x < goal.mX + goal.mWidth && y >= goal.mY && y < goal.mY + goal.mHeight)
        levelCompleted();
}

bool TestBoard::onHintButtonPressed() {
    ++shufflePresses;
    return true;
}

void registerTestBoard() {
    getClassRegistry().registerCreator("TestBoard", [] {
        // The cast yields null when there is no BaseApp; drawBoard then skips the title.
        return std::unique_ptr<im::FactoryObject>(new TestBoard(dynamic_cast<BaseApp*>(Kit::gAppBase)));
    });
}

} // namespace tbapp_test

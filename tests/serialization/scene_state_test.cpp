// A hidden-object board's saved state through the scene-state seam the game fills (app/'s
// registrations, as the executable makes them), on the fruit market of a copy of data/: a board
// played and saved comes back as it was left in a fresh board of the same level; a state file
// that is damaged, cut short, foreign, or made for other level files leaves the fresh board as
// it was built (also when the level part read whole and the task list broke), with one warning
// row naming the file.

#include "tests/boards/interface_test_support.h"
#include "tests/support/game_log.h"

#include "game/xml_document.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/scene_state_seam.h"
#include "platform/file.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "serialization/scene_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

const char* const kStateMarket = "levels/tollamberine_01_fruits.xml";

// A hidden-object board on a level of data/ with a plain task list, as the scene interface keeps
// one.
struct StateBoardScene {
    StateBoardScene(BaseApp* app, const std::string& level)
        : board(std::make_unique<ISpyBaseBoard>(app, "")) {
        board->loadLevel("", level, "");
        tasks = std::make_unique<ispy::ISpyTaskShower>(board->getLevel());
        (void)tasks->loadTasks();
        tasks->startTasks(0);
        board->getInterface()->setTaskList(tasks.get());
        board->getLevel()->start();
    }
    ~StateBoardScene() {
        board->getInterface()->setTaskList(nullptr);
        tasks.reset();
        board.reset();
    }
    StateBoardScene(const StateBoardScene&) = delete;
    StateBoardScene& operator=(const StateBoardScene&) = delete;

    // What the board does when the player finds the object.
    void find(const std::string& name) {
        ispy::Object* object = board->getLevel()->findObject(name);
        ASSERT_NE(object, nullptr) << name;
        object->Found = true;
        object->runClick();
        (void)tasks->objectFound("", object);
    }
    // What a state restores and a player sees: the flags, each object's find and layer, each
    // layer's visibility, the listed tasks.
    [[nodiscard]] std::string describe() const {
        const ispy::Level& level = *board->getLevel();
        std::ostringstream out;
        out << "flags: " << level.getFlags().describe() << "\n";
        for (const auto& o : level.getObjects())
            out << "object " << o->getName() << " found=" << o->Found << " active=" << o->Active
                << " layer=" << o->ActiveLayer << "\n";
        for (const auto& layer : level.getLayers())
            out << "layer " << layer->getName() << " visible=" << layer->Visible << "\n";
        for (const ispy::ISpyTaskShower::TaskData* task : tasks->getTasks())
            out << "task " << task->name << " count=" << task->count << "\n";
        return out.str();
    }

    std::unique_ptr<ISpyBaseBoard> board;
    std::unique_ptr<ispy::ISpyTaskShower> tasks;
};

std::string readStateText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeStateText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SavedSceneState : public interface_test::InterfaceAppTest {};

TEST_F(SavedSceneState, APlayedSceneComesBackInAFreshBoardOfItsLevel) {
    ASSERT_TRUE(static_cast<bool>(sceneStateSeam().save)) << "the game's registrations fill the seam";
    std::string played;
    {
        StateBoardScene a(mApp.get(), kStateMarket);
        a.find("pear");
        a.find("grapes");
        played = a.describe();
        a.board->saveState("state.xml");
    }
    EXPECT_NE(readStateText("state.xml").find("boost_serialization"), std::string::npos);
    StateBoardScene b(mApp.get(), kStateMarket);
    ASSERT_NE(b.describe(), played);
    b.board->loadState("state.xml");
    EXPECT_EQ(b.describe(), played);
    EXPECT_EQ(test_support::GameLogText().find("LevelState"), std::string::npos);
}

// A find still flying to the panel when the run ended is counted when the state comes back,
// as its landing would have counted it: its task is done and the task that waited for it opens.
TEST_F(SavedSceneState, AFindStillFlyingWhenSavedLandsWhenLoaded) {
    std::string landed;
    {
        StateBoardScene a(mApp.get(), kStateMarket);
        a.find("pear");
        a.find("grapes");
        ispy::Object* apple = a.board->getLevel()->findObject("apple_1");
        // Clicked: found, its flight under way, its task not told yet.
        apple->Found = true;
        apple->runClick();
        a.board->saveState("flying.xml");
        (void)a.tasks->objectFound("", apple);
        landed = a.describe();
    }
    StateBoardScene b(mApp.get(), kStateMarket);
    b.board->loadState("flying.xml");
    EXPECT_EQ(b.describe(), landed);
}

// The inventory page is no part of the archive: a scene with an item taken keeps no state (it
// starts afresh, as before), and an older state of it goes.
TEST_F(SavedSceneState, ASceneWithAnItemTakenKeepsNoState) {
    StateBoardScene hall(mApp.get(), "levels/sample_hall.xml");
    hall.board->saveState("hall.xml");
    ASSERT_NE(readStateText("hall.xml").find("boost_serialization"), std::string::npos);
    ispy::Object* crowbar = hall.board->getLevel()->findObject("crowbar");
    ASSERT_TRUE(crowbar != nullptr && crowbar->inventory != nullptr);
    crowbar->inventory->Found = true;
    crowbar->Found = true;
    hall.board->saveState("hall.xml");
    EXPECT_FALSE(std::ifstream("hall.xml").good());
}

// Every way a state file can be wrong: the board stays as it was built, one warning names the
// file, and nothing crashes or leaks (the sanitizers watch).
TEST_F(SavedSceneState, AStateFileThatDoesNotFitLeavesTheSceneAsBuilt) {
    std::string good;
    {
        StateBoardScene a(mApp.get(), kStateMarket);
        a.find("pear");
        a.find("grapes");
        a.board->saveState("good.xml");
        good = readStateText("good.xml");
    }
    const std::size_t tasksAt = good.find("<TaskShower");
    ASSERT_NE(tasksAt, std::string::npos);
    std::string foreign;
    {
        StateBoardScene verandah(mApp.get(), "levels/tollamberine_03_verandah.xml");
        verandah.board->saveState("foreign.xml");
        foreign = readStateText("foreign.xml");
    }
    // The level file changed since: its pear renamed.
    std::string renamed = good;
    for (std::size_t at = renamed.find(">pear<"); at != std::string::npos; at = renamed.find(">pear<", at))
        renamed.replace(at, 6, ">plum<");
    ASSERT_NE(renamed, good);
    XmlDocument empty;
    ASSERT_TRUE(empty.save("empty_document.xml"));

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut in the level", good.substr(0, tasksAt / 2)},
        // The level read whole, then the task list breaks: what was read is put back.
        {"cut in the task list", good.substr(0, tasksAt + (good.size() - tasksAt) / 2)},
        {"not an archive", "<Level><Object name=\"pear\" found=\"1\"/></Level>"},
        {"the plain empty document", readStateText("empty_document.xml")},
        {"an empty file", ""},
        {"another level's state", foreign},
        {"an object the level lacks", renamed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("case_") + std::to_string(&c - cases) + ".xml";
        writeStateText(path, c.text);
        StateBoardScene fresh(mApp.get(), kStateMarket);
        const std::string built = fresh.describe();
        const std::size_t rowsBefore = test_support::GameLogText().find(path);
        ASSERT_EQ(rowsBefore, std::string::npos);
        fresh.board->loadState(path);
        EXPECT_EQ(fresh.describe(), built);
        const std::string log = test_support::GameLogText();
        const std::size_t row = log.find(path);
        ASSERT_NE(row, std::string::npos) << "no warning names the file";
        EXPECT_EQ(log.find(path, row + path.size()), std::string::npos) << "more than one row names it";
        // Kept for inspection, not read again.
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_TRUE(platform::FileExists(path + ".bad"));
        // The scene goes on as built: the pear is found as usual.
        fresh.find("pear");
        EXPECT_TRUE(fresh.board->getLevel()->findObject("pear")->Found);
    }
}

} // namespace

// A hidden-object board's saved state through the scene-state seam the game fills (app/'s
// registrations, as the executable makes them), on the fruit market of a copy of data/: a board
// played and saved comes back as it was left in a fresh board of the same level; a state file
// that is damaged, cut short, foreign, or made for other level files leaves the fresh board as
// it was built (also when the level part read whole and the task list broke), with one warning
// row naming the file.

#include "tests/boards/interface_test_support.h"
#include "tests/support/game_log.h"

#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/xml_document.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/scene_state_seam.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "serialization/scene_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
    // The same finds kept for another player (another profile, whatever its name).
    std::string otherPlayers;
    {
        GameProfile* active = mApp->profiles ? mApp->profiles->getActive() : nullptr;
        ASSERT_NE(active, nullptr);
        const std::string mine = active->stateKey;
        active->stateKey = GameProfile::newStateKey();
        ASSERT_NE(active->stateKey, mine);
        StateBoardScene a(mApp.get(), kStateMarket);
        a.find("pear");
        a.find("grapes");
        a.board->saveState("other.xml");
        otherPlayers = readStateText("other.xml");
        active->stateKey = mine;
    }
    // The apples' count as a damaged file may hold it.
    auto withAppleCount = [&](const std::string& count) {
        std::string text = good;
        const std::size_t task = text.find("market_apples</Name>", tasksAt);
        const std::size_t at = task == std::string::npos ? task : text.find("<Count>", task);
        if (at == std::string::npos) return std::string();
        const std::size_t end = text.find("</Count>", at);
        return text.replace(at + 7, end - at - 7, count);
    };
    ASSERT_NE(withAppleCount("3"), "");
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
        {"another player's state", otherPlayers},
        // No apple found yet none left: the basket would open at once.
        {"a task count of 0", withAppleCount("0")},
        {"a negative task count", withAppleCount("-5")},
        // More than the level has: the task would never end.
        {"a task count past the level's", withAppleCount("4")},
        {"the largest task count", withAppleCount("2147483647")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("case_") + std::to_string(&c - cases) + ".xml";
        writeStateText(path, c.text);
        StateBoardScene fresh(mApp.get(), kStateMarket);
        const std::string built = fresh.describe();
        const std::string logBefore = test_support::GameLogText();
        ASSERT_EQ(logBefore.find(path), std::string::npos);
        const std::size_t rowsBeforeText = logBefore.size();
        fresh.board->loadState(path);
        EXPECT_EQ(fresh.describe(), built);
        const std::string log = test_support::GameLogText();
        const std::size_t row = log.find(path);
        ASSERT_NE(row, std::string::npos) << "no warning names the file";
        EXPECT_EQ(log.find(path, row + path.size()), std::string::npos) << "more than one row names it";
        EXPECT_EQ(log.find("Warning", log.find("Warning", rowsBeforeText) + 1), std::string::npos)
            << "more than one warning row";
        // The reason given is this file's: no stale error of the system's (the file exists).
        EXPECT_EQ(log.find("No such file", rowsBeforeText), std::string::npos);
        // Kept for inspection, not read again.
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_TRUE(platform::FileExists(path + ".bad"));
        // The scene goes on as built: the pear is found as usual.
        fresh.find("pear");
        EXPECT_TRUE(fresh.board->getLevel()->findObject("pear")->Found);
    }
}

// An object name of a damaged file may be of any length: the row that refuses the file quotes
// only its start.
TEST_F(SavedSceneState, ARefusedStateQuotesAHugeNameOnlyInPart) {
    std::string text;
    {
        StateBoardScene a(mApp.get(), kStateMarket);
        a.find("pear");
        a.board->saveState("huge.xml");
        text = readStateText("huge.xml");
    }
    const std::string huge(1 << 20, 'q');
    for (std::size_t at = text.find(">pear<"); at != std::string::npos; at = text.find(">pear<", at + 1))
        text.replace(at, 6, ">" + huge + "<");
    writeStateText("huge.xml", text);
    const std::size_t before = test_support::GameLogText().size();
    StateBoardScene fresh(mApp.get(), kStateMarket);
    fresh.board->loadState("huge.xml");
    const std::string log = test_support::GameLogText();
    EXPECT_NE(log.find("huge.xml", before), std::string::npos);
    EXPECT_NE(log.find("qqqq", before), std::string::npos);
    EXPECT_LT(log.size() - before, 8000u) << "the name is quoted whole";
    EXPECT_TRUE(platform::FileExists("huge.xml.bad"));
}

// What sits in the state file's place and is no file (a folder, a FIFO, a link to a device)
// goes aside as a damaged file does, at the load and at the save, so the level's state is kept
// again; a state that cannot be written is told to the player, as a profile that cannot be
// saved is.
TEST_F(SavedSceneState, WhatIsNoFileInTheStatesPlaceGoesAsideAndAFailedWriteIsTold) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } occupants[] = {
        {"a folder", [](const std::string& path) { fs::create_directories(path + "/inner"); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to a device", [](const std::string& path) { fs::create_symlink("/dev/null", path); }},
    };
    for (const auto& occupant : occupants) {
        SCOPED_TRACE(occupant.name);
        for (const bool atLoad : {true, false}) {
            SCOPED_TRACE(atLoad ? "at the load" : "at the save");
            const std::string path = std::string("occupied_") + std::to_string(&occupant - occupants) +
                                     (atLoad ? "_load.xml" : "_save.xml");
            occupant.make(path);
            StateBoardScene scene(mApp.get(), kStateMarket);
            const std::string built = scene.describe();
            if (atLoad) {
                scene.board->loadState(path);
                EXPECT_EQ(scene.describe(), built);
                EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "still in the state's place";
            }
            scene.find("pear");
            scene.board->saveState(path);
            EXPECT_TRUE(platform::FileExists(path)) << "the state is not kept";
            EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".bad")));
            StateBoardScene next(mApp.get(), kStateMarket);
            next.board->loadState(path);
            EXPECT_TRUE(next.board->getLevel()->findObject("pear")->Found);
        }
    }
    EXPECT_EQ(test_support::GameLogText().find("Not saved"), std::string::npos);

    // A folder that cannot be made (a file in its place): the write fails, and the player is told.
    writeStateText("blocked", "a file where the state's folder would be");
    StateBoardScene scene(mApp.get(), kStateMarket);
    scene.find("pear");
    platform::GetHeadlessMessageBoxSink().Reset();
    scene.board->saveState("blocked/state.xml");
    const auto boxes = kit_test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("blocked/state.xml"), std::string::npos) << boxes[0].text;
}

} // namespace

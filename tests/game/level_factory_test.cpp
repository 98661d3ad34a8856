/*
 * Checks which board a level record leads to, and what the factories report when there is none. A
 * test adjusts the creators and the recording owner of its fixture, constructs LevelFactory or
 * LevelFactory2 over a levels file, then creates levels by name. The test creators build boards
 * that remember their slot and interface file, so the choice can be read back from the result. The
 * last tests mainly query the list itself and follow the links from level to level, including
 * links that form a loop.
 */
#include "game/level_factory.h"
#include "game/level_factory2.h"

#include "game/creator_registry.h"
#include "game/game_profiles.h"
#include "game_test_support.h"
#include "test_files.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Gives the slot name the board was built for. The cast of a null board is null too, so "null"
// stands both for no board and for a board that is not a TestBoard.
std::string builtBy(const std::unique_ptr<BoardInterface>& board) {
    auto* test = dynamic_cast<TestBoard*>(board.get());
    return test == nullptr ? "null" : test->slotName;
}

struct FactoryTest : ::testing::Test {
    BoardCreators creators = makeTestCreators();
    RecordingOwner owner;
};

// The rows show that the type need not equal the slot name: XC2ISpyY still gives ISpy. Case
// counts, as Maze gives a board and maze none, and where two tests fit, the earlier one wins.
TEST_F(FactoryTest, TheGamesFactoryPicksTheBoardByTypeInItsOrder) {
    struct Case {
        const char* type;
        const char* slot;
        const char* interfaceFile;
    };
    const Case kCases[] = {
        {"MainMenu", "MainMenu", ""},
        {"MainMenuTb", "MainMenu", ""},
        {"Main", "null", ""},
        {"XC2ISpyY", "ISpy", "interface/tb_ispy/ispy.xml"},
        // Test 2 comes before test 3.
        {"C2ISpySokobanRooms", "ISpy", "interface/tb_ispy/ispy.xml"},
        {"MySokobanRooms", "SokobanRooms", "interface/tb_ispy/ispy_sokoban_rooms.xml"},
        {"C2JigSaw", "JigSaw", "./interface/iface_xmls/iface_minigame_default.xml"},
        {"Maze", "Maze", "./interface/iface_xmls/iface_minigame_default.xml"},
        {"maze", "null", ""},
        {"TBWordSeek", "WordSeek", "interface/iface_xmls/iface_wordseek.xml"},
        {"C2SwapPuzzle", "SwapPuzzle", "./interface/iface_xmls/iface_minigame_default.xml"},
        {"C2PhotoRobot", "PhotoRobot", "interface/iface_xmls/iface_photorobot.xml"},
        {"Match3", "Match3Juicer", "./interface/iface_xmls/iface_minigame_default.xml"},
        {"Match3Many", "Match3Many", "interface/minigames.xml"},
        {"MovePuzzle", "MovePuzzle", "./interface/iface_xmls/iface_minigame_default.xml"},
        {"FindSingle", "FindSingle", "./interface/iface_xmls/iface_minigame_default.xml"},
        {"Movie", "Movie", ""},
        {"FinalMovie", "FinalMovie", ""},
        {"PreExitScreenX", "PreExit", "interface/tb_ispy/ispy_empty.xml"},
        {"ISpy_New_Test", "ISpyNewTest", "interface/ispy_new.xml"},
        {"Nothing", "null", ""},
        {"", "null", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        platform_test::TempFolder folder;
        // Each row gets its own folder and a file with a single level L, so no row can see the
        // record of another.
        const std::string file = folder.Write("levels.xml", std::string("<Level name=\"L\" type=\"") +
                                                                c.type + "\" story_path=\"s\" />");
        LevelFactory2 factory(&owner, file, creators);
        std::unique_ptr<BoardInterface> board = factory.createLevel("L");
        EXPECT_EQ(builtBy(board), c.slot);
        // The interface file is compared only when a board was built; in the rows expecting "null"
        // that column is never looked at.
        if (auto* test = dynamic_cast<TestBoard*>(board.get())) {
            EXPECT_EQ(test->interfaceFile, c.interfaceFile);
        }
    }
}

// Both factories read the same fixture, so each difference comes from the class: Garden is a plain
// Match3 in the base and Match3Juicer in the game's factory, and Hall has a board type only the
// latter knows.
TEST_F(FactoryTest, TheBaseFactoryBuildsThePlainMatch3AndNothingOfTheGamesOwn) {
    LevelFactory factory(&owner, fixturePath("levels.xml"), creators);
    EXPECT_EQ(builtBy(factory.createLevel("Garden")), "Match3");
    EXPECT_EQ(builtBy(factory.createLevel("Heap")), "Match3Many");
    EXPECT_EQ(builtBy(factory.createLevel("Hall")), "null"); // "C2ISpyBoard" is the game's
    EXPECT_EQ(factory.getLevelMusic("Hall"), "sounds/orvelaine_main_theme.ogg");
    LevelFactory2 game(&owner, fixturePath("levels.xml"), creators);
    EXPECT_EQ(builtBy(game.createLevel("Garden")), "Match3Juicer");
    // The same record for which the base factory named a theme: the game's factory answers with an
    // empty string, as it does for an unknown level, while Intro keeps its own music.
    EXPECT_EQ(game.getLevelMusic("Hall"), "");
    EXPECT_EQ(game.getLevelMusic("Intro"), "sounds/intro.ogg");
    EXPECT_EQ(game.getLevelMusic("Nowhere"), "");
}

TEST_F(FactoryTest, TheClassRegistryComesFirstAndOnlyABoardIsUsed) {
    // The factory is not handed this registry, so both sides reach a shared one. Nothing here
    // removes the entries again, which is why the type names must not clash with those of other
    // tests.
    getClassRegistry().registerCreator("FactoryTestBoard", [] { return std::make_unique<TestBoard>(); });
    getClassRegistry().registerCreator("FactoryTestThing",
                                       [] { return std::make_unique<im::FactoryObject>(); });
    platform_test::TempFolder folder;
    // Level A spells its type in lower case and still finds FactoryTestBoard: the registry lookup
    // ignores case, unlike the slot choice.
    const std::string file = folder.Write("levels.xml", "<Level name=\"A\" type=\"factorytestboard\" />"
                                                        "<Level name=\"B\" type=\"FactoryTestThing\" />");
    LevelFactory2 factory(&owner, file, creators);
    std::unique_ptr<BoardInterface> board = factory.createLevel("A");
    ASSERT_NE(board, nullptr);
    // The registered creator takes no request, so the factory has to describe the level to the
    // board afterwards; the name A shows that it did.
    EXPECT_EQ(static_cast<TestBoard*>(board.get())->describedAs, "A");
    // The registry does create an object for this type, but it is no BoardInterface, so the caller
    // gets null.
    EXPECT_EQ(factory.createLevel("B"), nullptr);
}

// A creator that throws, a slot without a creator and an unknown name all end in a null board, and
// no exception reaches the caller.
TEST_F(FactoryTest, FailuresGiveNoBoard) {
    creators.set(BoardSlot::Movie, [](const BoardRequest&) -> std::unique_ptr<BoardInterface> {
        throw std::runtime_error("level file missing");
    });
    creators.set(BoardSlot::Maze, nullptr);
    platform_test::TempFolder folder;
    const std::string file =
        folder.Write("levels.xml", "<Level name=\"M\" type=\"Movie\" /><Level name=\"Z\" type=\"Maze\" />");
    LevelFactory2 factory(&owner, file, creators);
    EXPECT_EQ(factory.createLevel("M"), nullptr); // thrown while building: not logged
    EXPECT_EQ(factory.createLevel("Z"), nullptr); // empty slot
    EXPECT_EQ(factory.createLevel("Q"), nullptr);
    // The name is remembered even though no board came of it, so this tells the level last asked
    // for, not the last one built.
    EXPECT_EQ(factory.lastCreatedLevel(), "Q");
    // Of the three failures only the unknown name is logged, and the line gives the bare file
    // name.
    EXPECT_EQ(owner.log(),
              std::vector<std::string>{"No level with name \"Q\" in levels.xml, can't load level."});

    // An absent file leaves an empty list, and asking for the first level of an empty list gives
    // null.
    LevelFactory missing(&owner, folder / "absent.xml", creators);
    EXPECT_TRUE(missing.records().empty());
    EXPECT_EQ(missing.createFirstLevel(), nullptr);
}

TEST_F(FactoryTest, ABoardWhoseLevelFilesFailedIsRefusedWithItsReason) {
    std::string failure = "levels/hall_meta.xml is missing";
    // The reason is captured by reference and read at each build, so clearing the string later
    // mends the level without a new factory.
    creators.set(BoardSlot::ISpy, [&failure](const BoardRequest& request) -> std::unique_ptr<BoardInterface> {
        auto board = std::make_unique<TestBoard>("ISpy", request);
        board->loadFailure = failure;
        return board;
    });
    platform_test::TempFolder folder;
    const std::string file = folder.Write(
        "levels.xml", "<Level name=\"Hall\" type=\"C2ISpy\" /><Level name=\"M\" type=\"Movie\" />");
    LevelFactory2 factory(&owner, file, creators);
    EXPECT_EQ(factory.createLevel("Hall"), nullptr);
    EXPECT_EQ(factory.loadFailure("Hall"), "levels/hall_meta.xml is missing");
    // Level M was never tried, so it has no reason: failures are kept per level name.
    EXPECT_EQ(factory.loadFailure("M"), "");
    EXPECT_EQ(owner.log(),
              std::vector<std::string>{"Level \"Hall\" not loaded: levels/hall_meta.xml is missing"});
    // Mended, the level is built and the refusal forgotten.
    failure.clear();
    EXPECT_NE(factory.createLevel("Hall"), nullptr);
    EXPECT_EQ(factory.loadFailure("Hall"), "");
}

TEST_F(FactoryTest, ThePetBoardNeedsThePetFeatureAndIsMarkedToLeaveRelaxedModeWhenShown) {
    GameProfiles profiles;
    profiles.addProfile("Ann");
    profiles.selectByIndex(0);
    profiles.getActive()->relaxed = true;
    owner.profiles = &profiles;
    LevelFactory2 factory(&owner, fixturePath("levels.xml"), creators);
    EXPECT_EQ(builtBy(factory.createLevel("Pet")), "null");
    EXPECT_TRUE(profiles.getActive()->relaxed);
    // The factory already exists at this point, so the feature is looked up at each creation and
    // not once at construction.
    owner.petFeature = true;
    std::unique_ptr<BoardInterface> board = factory.createLevel("Pet");
    EXPECT_EQ(builtBy(board), "TamaFeeding");
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->leavesRelaxedModeWhenShown);
    // Built on the loading thread: the profile is left alone until the board is shown.
    EXPECT_TRUE(profiles.getActive()->relaxed);
    EXPECT_FALSE(factory.createLevel("Hall") != nullptr &&
                 factory.createLevel("Hall")->leavesRelaxedModeWhenShown);
}

// The fixture links levels in two ways, by next part and by level after. Where a level has both,
// as Hall does, the chain takes the next part first: Hall, Hall 2, Garden.
TEST_F(FactoryTest, ListQueriesAndTheStoryChain) {
    LevelFactory2 factory(&owner, fixturePath("levels.xml"), creators);
    ASSERT_EQ(factory.records().size(), 10u); // the Comment element is not a level
    EXPECT_EQ(factory.findLevel("Hall")->xml_cfg_path, "levels/hall.xml"); // the first of two
    EXPECT_EQ(factory.findLevel("hall"), nullptr);
    EXPECT_TRUE(factory.hasNextPart("Hall"));
    EXPECT_EQ(factory.getNextPart("Hall"), "Hall 2");
    EXPECT_EQ(factory.getLevelAfter("Hall"), "Garden");
    EXPECT_FALSE(factory.hasLevelAfter("Main Menu"));
    EXPECT_EQ(factory.getLevelAfter("Nowhere"), "");
    // Either link makes a successor, so Hall has two. The relation runs forward only: Intro comes
    // before Hall and is refused.
    EXPECT_TRUE(factory.isSuccessor("Hall", "Hall 2"));
    EXPECT_TRUE(factory.isSuccessor("Hall", "Garden"));
    EXPECT_FALSE(factory.isSuccessor("Hall", "Intro"));

    // Intro -> Hall -> (next part) Hall 2 -> Garden -> Main Menu.
    for (const char* name : {"Intro", "Hall", "Hall 2", "Garden", "Main Menu"})
        EXPECT_TRUE(factory.isOnStoryChain(name)) << name;
    for (const char* name : {"Pet", "Exit", "Nowhere", ""})
        EXPECT_FALSE(factory.isOnStoryChain(name)) << name;
    // The stale entry shows that the call replaces the contents of the vector instead of adding to
    // them.
    std::vector<std::string> before{"stale"};
    factory.collectLevelsBefore("Garden", before);
    EXPECT_EQ(before, (std::vector<std::string>{"Intro", "Hall", "Hall 2"}));
    factory.collectLevelsBefore("Intro", before);
    EXPECT_TRUE(before.empty());
    // Pet is a level but lies off the chain, so the result is empty and not the whole chain.
    factory.collectLevelsBefore("Pet", before);
    EXPECT_TRUE(before.empty());

    EXPECT_EQ(builtBy(factory.createFirstLevel()), "Movie");
}

TEST_F(FactoryTest, AChainThatLoopsEnds) {
    platform_test::TempFolder folder;
    // A leads to B, B to C by its next part, and C back to A, so the loop runs through both kinds
    // of link. The levels have no type, as only the list is queried.
    const std::string file = folder.Write("levels.xml", "<Level name=\"A\" level_after=\"B\" />"
                                                        "<Level name=\"B\" next_part=\"C\" />"
                                                        "<Level name=\"C\" level_after=\"A\" />");
    LevelFactory factory(&owner, file, creators);
    // D is not on the loop, so the search passes A, B and C without a match and would circle
    // forever if it did not stop by itself.
    EXPECT_FALSE(factory.isOnStoryChain("D"));
    std::vector<std::string> before;
    factory.collectLevelsBefore("C", before);
    EXPECT_EQ(before, (std::vector<std::string>{"A", "B"}));
}

} // namespace

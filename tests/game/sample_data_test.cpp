// The game's own data folder: every file start-up reads is read here through the reader the
// game uses, in a copy of data/ (the tests never write into the tree), and what start-up
// relies on is there: texts for every id it asks for, the level list with its story chain,
// the nine text roles, the interface images and the interface sounds.

#include "game/creator_registry.h"
#include "game/game_config.h"
#include "game/game_features_unlock_info.h"
#include "game/globals_config.h"
#include "game/level_factory2.h"
#include "game/level_record.h"
#include "game/level_texts.h"
#include "game/message_font_config.h"
#include "game/preload_list.h"
#include "game/story_chain.h"
#include "game/story_texts.h"
#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game_test_support.h"
#include "platform/file.h"
#include "render/fonts/font_data.h"
#include "render/fonts/image_font.h"
#include "render/images/image_lib.h"
#include "tests/render/fonts/font_test_support.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Works in a copy of data/, as the game does in its working folder.
class SampleData : public ::testing::Test {
protected:
    void SetUp() override {
        mPrevious = fs::current_path();
        const fs::path copy = mPrevious / "data";
        fs::remove_all(copy);
        test_support::CopyGameData(PROJECT_DATA_DIR, copy);
        fs::current_path(copy);
    }
    void TearDown() override { fs::current_path(mPrevious); }

    static std::unique_ptr<ImageLib::Image> Image(const std::string& name) {
        return ImageLib::GetImage(name, true);
    }

private:
    fs::path mPrevious;
};

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_F(SampleData, ConfigurationFilesReadWithTheirValues) {
    const XmlDocument globals("./globals.xml");
    ASSERT_TRUE(globals.isLoaded());
    GlobalsConfig config;
    config.read(globals);
    EXPECT_FALSE(config.petFeatureOff); // the game started on data/ has the pet
    EXPECT_TRUE(config.nextLevelPreload);
    EXPECT_EQ(config.maxClicks, 3);
    EXPECT_EQ(config.blinksCount, 3);
    EXPECT_FLOAT_EQ(config.windowAnimationTime, 0.35f);
    EXPECT_TRUE(config.subLocationCloseOutside);
    EXPECT_EQ(config.subLocationEffect, "blur");
    EXPECT_EQ(config.subLocationBackground.mAlpha, 0xA0);
    EXPECT_EQ(config.ambientsGroup, "ambients/");
    EXPECT_EQ(config.environmentalsGroup, "environmentals/");

    // The unlock information names levels of the list.
    tb::GameFeaturesUnlockInfo unlock;
    unlock.load(globals.child("UnlockInfo"));
    RecordingOwner owner;
    LevelFactory2 factory(&owner, "./levels.xml", makeTestCreators());
    ASSERT_EQ(unlock.pages.size(), 4u);
    for (const auto& page : unlock.pages)
        EXPECT_NE(factory.findLevel(page.unlockedInTheEndOf), nullptr) << page.unlockedInTheEndOf;
    EXPECT_NE(factory.findLevel(unlock.webCamAfterLevel), nullptr);
    EXPECT_NE(factory.findLevel(unlock.sketchesAfterLevel), nullptr);

    // cfg.xml names files that are there; no story music until there is music.
    GameConfig cfg;
    cfg.read(XmlDocument("./cfg.xml"));
    for (const std::string& path : {cfg.textsPath, cfg.levelTextsPath, cfg.charactersMapPath, cfg.storyPath})
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_EQ(cfg.charactersMapPath, "languages/eng_characters_map.xml");
    EXPECT_FALSE(cfg.storyMusicPath.has_value());
    EXPECT_FLOAT_EQ(cfg.pickupMsgPeriod, 10.0f);

    // The preload list: fonts that are there, aliases of those fonts, particle systems and
    // sounds that are there.
    const XmlDocument preloadFile("./preload.xml");
    const PreloadList preload = PreloadList::read(preloadFile.child("Preload"));
    EXPECT_EQ(preload.fonts.size(), 3u);
    for (const std::string& font : preload.fonts)
        EXPECT_TRUE(fs::is_regular_file(font)) << font;
    // "small", "normal", "title", "tooltip", "button", "ispy_names", "tama_pet_idea",
    // "tama_pet_idea_big"
    ASSERT_EQ(preload.fontAliases.size(), 8u);
    for (const auto& alias : preload.fontAliases)
        EXPECT_NE(std::find(preload.fonts.begin(), preload.fonts.end(), alias.font), preload.fonts.end())
            << alias.name;
    ASSERT_EQ(preload.sounds.size(), 3u);
    EXPECT_EQ(preload.sounds[0].id, "open_journal");
    EXPECT_EQ(preload.sounds[1].id, "select_item_hover");
    EXPECT_EQ(preload.sounds[2].id, "tama_pet_happy");
    for (const auto& sound : preload.sounds)
        EXPECT_TRUE(fs::is_regular_file(sound.path)) << sound.id;
    ASSERT_EQ(preload.particles.size(), 2u);
    for (const std::string& path : preload.particles)
        EXPECT_TRUE(fs::is_regular_file(path)) << path;

    // The message boxes' font, colour and text rectangle.
    MessageFontConfig message;
    ASSERT_TRUE(message.read(XmlDocument("interface/fonts.xml")));
    EXPECT_TRUE(fs::is_regular_file(message.messageFontName));
    EXPECT_EQ(message.messageColor.mAlpha, 255);
    EXPECT_GT(message.messageRect.mWidth, 0);
    EXPECT_GT(message.messageRect.mHeight, 0);
}

TEST_F(SampleData, TextTablesHoldEveryIdStartUpAndTheFrameworkAskFor) {
    GameConfig cfg;
    cfg.read(XmlDocument("./cfg.xml"));
    const Texts texts(cfg.textsPath, [] { return std::string("Ann"); });
    for (const char* id :
         {"TITLE_NAME", "DEFAULT_PLAYER", "PLAYER_GAME_OVER", "CREDITS_PAGE_0", "CREDITS_GAMEVERSION",
          "UNSUPPORTED_VIDEO_MODE_XY", "WINDOWED_NOT_AVAILABLE_XY", "FULLSCREEN_NOT_AVAILABLE_XY"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(texts.hasText(id));
        EXPECT_FALSE(texts.findText(id)->empty());
    }
    EXPECT_EQ(texts.getText("DEFAULT_PLAYER"), "Player");
    EXPECT_EQ(texts.getText("PLAYER_GAME_OVER").find("Ann"),
              std::string("You have finished every chapter, ").size());
    // Each display message takes the width and the height, and nothing else.
    for (const char* id :
         {"UNSUPPORTED_VIDEO_MODE_XY", "WINDOWED_NOT_AVAILABLE_XY", "FULLSCREEN_NOT_AVAILABLE_XY"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CountOf(*texts.findText(id), "%d"), 2);
        EXPECT_EQ(CountOf(*texts.findText(id), "%"), 2);
    }
    EXPECT_FALSE(texts.randomIncorrectApplyText().empty());

    // The framework's messages read exactly as its built-in texts, down to the trailing blank
    // that the appended detail follows and the line breaks of the message boxes.
    struct Case {
        const char* id;
        const char* text;
    };
    const Case kFramework[] = {
        {"FATAL_ERROR", "FATAL ERROR"},
        {"FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: "},
        {"PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 32 bit."},
        {"INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: "},
        {"DEMO_FILE_UNREADABLE", "Cannot play the demo file "},
        {"HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation"},
        {"HARDWARE_ACCEL_SWITCHED_ON",
         "Hardware Acceleration was switched on during this session.\r\n"
         "If this resulted in slower performance, it should be switched off.\r\n"
         "Would you like to keep Hardware Acceleration switched on?"},
        {"HARDWARE_ACCEL_NOT_WORKING",
         "Hardware Acceleration may not have been working correctly during this session.\r\n"
         "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
         "Would you like to keep Hardware Acceleration switched on?"},
    };
    for (const Case& c : kFramework)
        EXPECT_EQ(texts.getText(c.id), c.text) << c.id;

    // Every level has a name for the player.
    const LevelTexts levelTexts(cfg.levelTextsPath);
    for (const LevelRecord& record : readLevelRecords("./levels.xml"))
        EXPECT_FALSE(levelTexts.findText(record.name)->empty()) << record.name;
}

TEST_F(SampleData, DialogsAreSpokenByCharactersOfTheNameMap) {
    GameConfig cfg;
    cfg.read(XmlDocument("./cfg.xml"));
    // The character name table: name and picture of every Character; each picture decodes.
    const XmlDocument map(cfg.charactersMapPath);
    ASSERT_TRUE(map.isLoaded());
    std::set<std::wstring> names;
    for (XmlNode character = map.child("Character"); character.isValid(); character.next()) {
        const std::string name = character.getString("name");
        const std::string picture = character.getString("pic_path");
        names.insert(std::wstring(name.begin(), name.end()));
        // An animated figure is a description file; its still picture decodes.
        if (picture.size() > 4 && picture.compare(picture.size() - 4, 4, ".xml") == 0) {
            const XmlDocument figure(picture);
            EXPECT_TRUE(figure.isLoaded()) << picture;
            continue;
        }
        EXPECT_NE(Image(picture), nullptr) << picture;
    }
    ASSERT_FALSE(names.empty());

    story::Texts& dialogs = story::Texts::instance();
    dialogs.load(cfg.storyPath);
    for (const char* name : {"INTRO_GUIDE", "HARBOUR_GUIDE"}) {
        SCOPED_TRACE(name);
        const auto* lines = dialogs.findDialog(name);
        ASSERT_NE(lines, nullptr);
        ASSERT_FALSE(lines->empty());
        for (const story::DialogLine& line : *lines) {
            EXPECT_EQ(names.count(line.getSpeaker()), 1u);
            EXPECT_FALSE(line.getText().empty());
        }
        EXPECT_EQ(lines->back().getKind(), std::string(name) == "INTRO_GUIDE" ? "" : "yesno");
    }
}

TEST_F(SampleData, LevelListHasTheStoryChainItsBoardsAndTheHub) {
    const std::vector<LevelRecord> records = readLevelRecords("./levels.xml");
    std::vector<std::string> names;
    for (const LevelRecord& record : records) {
        // Every level with music names a file of the data folder.
        if (!record.music.empty()) {
            EXPECT_TRUE(platform::FileExists(record.music)) << record.name;
        }
        if (record.name == "PreExitScreen") {
            EXPECT_EQ(record.type, "PreExitScreen");
            continue;
        }
        // The Extras' scenes, off the story chain, on the game's hidden-object board with a story
        // file each.
        if (record.name == "Demo_A" || record.name == "Demo_B" || record.name == "Ambience") {
            const std::string file = record.name == "Demo_A"   ? "levels/demo_a"
                                     : record.name == "Demo_B" ? "levels/demo_b"
                                                               : "levels/ambience";
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, file + ".xml");
            EXPECT_EQ(record.story_path, file + "_story.xml");
            continue;
        }
        if (record.name == "(01)_Tollamberine_01_Fruits") { // the first story level, the fruit market
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, "levels/tollamberine_01_fruits.xml");
            EXPECT_EQ(record.story_path, "levels/tollamberine_01_fruits_story.xml");
            EXPECT_EQ(record.music, "music/level_a.ogg");
            continue;
        }
        if (record.name == "(02)_Tollamberine_03_Verandah") { // the pet's first place, a hidden-object level
            EXPECT_EQ(record.type, "C2ISpy");
            continue;
        }
        if (record.name == "(02)_Tollamberine_02_Harbour") { // the third story level, a hidden-object level
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, "levels/tollamberine_02_harbour.xml");
            EXPECT_EQ(record.story_path, "levels/tollamberine_02_harbour_story.xml");
            continue;
        }
        if (record.name == "Sample Hall" ||
            record.name == "Sample Rooms") { // the game's hidden-object boards
            EXPECT_EQ(record.type, record.name == "Sample Hall" ? "C2ISpy" : "SokobanRooms");
            continue;
        }
        if (record.name == "Sample Match3") { // the match-3 board with end places
            EXPECT_EQ(record.type, "Match3Many");
            EXPECT_EQ(record.xml_cfg_path, "minigames/match3/sample_many.xml");
            continue;
        }
        if (record.name == "Sample Words") { // the word seek
            EXPECT_EQ(record.type, "TBWordSeek");
            EXPECT_EQ(record.xml_cfg_path, "minigames/wordseek/sample_words.xml");
            continue;
        }
        if (record.name == "Sample Swap") { // the swap puzzle
            EXPECT_EQ(record.type, "C2SwapPuzzle");
            EXPECT_EQ(record.xml_cfg_path, "minigames/swap/sample_swap.xml");
            continue;
        }
        if (record.name == "Sample Mahjong") { // the mahjong layer on the game's hidden-object board
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, "minigames/mahjong/sample_mahjong.xml");
            continue;
        }
        if (record.name == "Sample Parking") { // the move puzzle
            EXPECT_EQ(record.type, "MovePuzzle");
            EXPECT_EQ(record.xml_cfg_path, "minigames/movepuzzle/sample_parking.xml");
            continue;
        }
        if (record.name == "Sample Photo Robot") { // the photo robot
            EXPECT_EQ(record.type, "C2PhotoRobot");
            EXPECT_EQ(record.xml_cfg_path, "minigames/photorobot/sample_photo_robot.xml");
            continue;
        }
        if (record.name == "Sample Maze") { // the maze
            EXPECT_EQ(record.type, "Maze");
            EXPECT_EQ(record.xml_cfg_path, "minigames/maze/sample_maze.xml");
            continue;
        }
        if (record.name == "Sample Flask") { // the find-single flask
            EXPECT_EQ(record.type, "FindSingle");
            EXPECT_EQ(record.xml_cfg_path, "minigames/findsingle/sample_flask.xml");
            continue;
        }
        if (record.name == "Sample Study") { // the find-single close-up on the game's hidden-object board
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, "levels/sample_study.xml");
            continue;
        }
        if (record.name == "Sample Jigsaw") { // the jigsaw board
            EXPECT_EQ(record.type, "C2JigSaw");
            EXPECT_EQ(record.xml_cfg_path, "minigames/jigsaw/sample_jigsaw.xml");
            continue;
        }
        if (record.name == "Sample Workshop") { // the wire puzzles on the game's hidden-object board
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, "levels/sample_workshop.xml");
            continue;
        }
        if (record.name ==
            "Sample Atelier") { // the jigsaw layer and sublocation on the game's hidden-object board
            EXPECT_EQ(record.type, "C2ISpy");
            EXPECT_EQ(record.xml_cfg_path, "levels/sample_atelier.xml");
            continue;
        }
        if (record.name == "Sample Juicer") { // the juicer, the game's "Match3"
            EXPECT_EQ(record.type, "Match3");
            EXPECT_EQ(record.xml_cfg_path, "minigames/juicer/sample_juicer.xml");
            continue;
        }
        if (record.name == "Sample Movie") { // the cut-scene, off the story chain
            EXPECT_EQ(record.type, "Movie");
            EXPECT_EQ(record.xml_cfg_path, "movies/sample_movie.xml");
            continue;
        }
        if (record.name == "(03)_Tamagochi_Animal_Quest") { // the pet level, the laboratory
            EXPECT_EQ(record.type, "TbTama_Quest");
            EXPECT_EQ(record.xml_cfg_path, "tb/tama_quest.xml");
            continue;
        }
        if (record.name == "FinalMovie") { // the closing video, the end of the story chain
            EXPECT_EQ(record.type, "FinalMovie");
            EXPECT_EQ(record.xml_cfg_path, "movies/final_movie.xml");
            continue;
        }
        if (record.name == "Main Menu") { // the hub
            EXPECT_EQ(record.type, "MainMenu");
            EXPECT_EQ(record.xml_cfg_path, "tb/main_menu.xml");
            continue;
        }
        names.push_back(record.name);
    }
    // Every level of the list is one of the above: the shipped game has no stand-in boards.
    EXPECT_EQ(names, std::vector<std::string>{});
    for (const LevelRecord& record : records)
        EXPECT_NE(record.type, "TestBoard") << record.name;
    // The fruit market, the verandah, the harbour, the exit screen, the three scenes, the
    // fourteen sample levels, the pet level, the cut-scene, the final movie and the main menu.
    EXPECT_EQ(records.size(), 26u);

    std::vector<std::string> chain;
    walkStoryChain(records, [&](const std::string& name, const LevelRecord* record) {
        EXPECT_NE(record, nullptr) << name;
        chain.push_back(name);
        return true;
    });
    EXPECT_EQ(chain, (std::vector<std::string>{"(01)_Tollamberine_01_Fruits",
                                               "(02)_Tollamberine_03_Verandah",
                                               "(02)_Tollamberine_02_Harbour",
                                               "Sample Hall",
                                               "Sample Rooms",
                                               "Sample Match3",
                                               "Sample Juicer",
                                               "Sample Words",
                                               "Sample Swap",
                                               "Sample Mahjong",
                                               "Sample Parking",
                                               "Sample Photo Robot",
                                               "Sample Maze",
                                               "Sample Flask",
                                               "Sample Study",
                                               "Sample Jigsaw",
                                               "Sample Workshop",
                                               "Sample Atelier",
                                               "(03)_Tamagochi_Animal_Quest",
                                               "FinalMovie"}));

    RecordingOwner owner;
    const BoardCreators creators = makeTestCreators();
    LevelFactory2 factory(&owner, "./levels.xml", creators);
    owner.factory = &factory;
    // The story's hidden-object levels come from the game's hidden-object slot.
    for (const char* name : {"(02)_Tollamberine_03_Verandah", "(02)_Tollamberine_02_Harbour"}) {
        const auto level = factory.createLevel(name);
        auto* test = dynamic_cast<TestBoard*>(level.get());
        ASSERT_NE(test, nullptr) << name;
        EXPECT_EQ(test->slotName, "ISpy");
        EXPECT_EQ(test->levelName, name);
    }
    // So do the Extras' scenes, with the game's scene interface file.
    for (const char* name : {"Demo_A", "Demo_B", "Ambience"}) {
        const auto scene = factory.createLevel(name);
        auto* test = dynamic_cast<TestBoard*>(scene.get());
        ASSERT_NE(test, nullptr) << name;
        EXPECT_EQ(test->slotName, "ISpy");
        EXPECT_EQ(test->levelName, name);
        EXPECT_EQ(test->interfaceFile, "interface/tb_ispy/ispy.xml");
    }
    // The exit screen comes from its own board slot.
    const auto exitScreen = factory.createLevel("PreExitScreen");
    ASSERT_NE(dynamic_cast<TestBoard*>(exitScreen.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TestBoard*>(exitScreen.get())->slotName, "PreExit");
    EXPECT_EQ(dynamic_cast<TestBoard*>(exitScreen.get())->levelName, "PreExitScreen");
    // The first level of the chain, the fruit market, comes from the game's hidden-object slot.
    const auto first = factory.createFirstLevel();
    ASSERT_NE(dynamic_cast<TestBoard*>(first.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TestBoard*>(first.get())->slotName, "ISpy");
    EXPECT_EQ(dynamic_cast<TestBoard*>(first.get())->levelName, "(01)_Tollamberine_01_Fruits");
}

// Each story level whose board carries the in-game interface gives the journal a page of its own
// at its end, one journal value above the level before it, and the journal holds that page (a
// block starting a page at that value). The match-3 board has no in-game interface, the pet's
// laboratory is skipped while the pet is off, and the final movie is no board: those give none.
TEST_F(SampleData, StoryLevelsGiveTheJournalAPageEach) {
    const std::set<std::string> hiddenObject = {"C2ISpy", "SokobanRooms"};
    const std::set<std::string> miniGames = {"Match3",       "TBWordSeek", "C2SwapPuzzle", "MovePuzzle",
                                             "C2PhotoRobot", "Maze",       "FindSingle",   "C2JigSaw"};
    XmlDocument book;
    ASSERT_TRUE(book.load("interface/journal/layout.xml"));
    std::set<float> pagesInTheBook;
    for (XmlNode block = book.child("Block"); block.isValid(); block.next())
        if (block.getBool("page_break")) pagesInTheBook.insert(block.getFloat("level"));

    const std::vector<LevelRecord> records = readLevelRecords("./levels.xml");
    float previous = 0.0f;
    int pages = 0;
    walkStoryChain(records, [&](const std::string& name, const LevelRecord* record) {
        if (record == nullptr) return false;
        std::string document;
        if (hiddenObject.count(record->type) != 0 && name.find("Tamagochi_Animal") == std::string::npos)
            document = record->xml_cfg_path.substr(0, record->xml_cfg_path.size() - 4) + "_meta.xml";
        else if (miniGames.count(record->type) != 0)
            document = record->xml_cfg_path;
        if (document.empty()) return true;
        SCOPED_TRACE(name);
        XmlDocument level;
        EXPECT_TRUE(level.load(document)) << document;
        const XmlNode progress = level.child("JournalProgress");
        EXPECT_TRUE(progress.isValid()) << document << " gives the journal no page";
        if (!progress.isValid()) return true;
        const float page = progress.getFloat("setTo");
        EXPECT_FLOAT_EQ(page, previous + 1.0f) << "one page after the level before";
        EXPECT_EQ(pagesInTheBook.count(page), 1u) << "the journal has no page " << page;
        previous = page;
        ++pages;
        return true;
    });
    EXPECT_EQ(pages, 17);
}

// A player learns how to play a level from its goal text or its "?": every level of the story
// chain but the closing movie has a goal ("GoalText" written by the board, "Goal" on the task
// panel or the objectives) or a help ("Help" with a sequence) in its level, scene or story file,
// and every text they name is in the table.
TEST_F(SampleData, StoryLevelsSayHowToPlayThem) {
    GameConfig cfg;
    cfg.read(XmlDocument("./cfg.xml"));
    const Texts texts(cfg.textsPath, [] { return std::string("Ann"); });
    const std::vector<LevelRecord> records = readLevelRecords("./levels.xml");
    int levels = 0;
    walkStoryChain(records, [&](const std::string& name, const LevelRecord* record) {
        if (record == nullptr) return false;
        if (record->type == "FinalMovie") return true;
        SCOPED_TRACE(name);
        ++levels;
        std::vector<std::string> files = {record->xml_cfg_path, record->story_path};
        if (record->xml_cfg_path.size() > 4)
            files.push_back(record->xml_cfg_path.substr(0, record->xml_cfg_path.size() - 4) + "_meta.xml");
        bool says = false;
        for (const std::string& file : files) {
            XmlDocument document;
            if (file.empty() || !platform::FileExists(file) || !document.load(file)) continue;
            if (const XmlNode goal = document.child("GoalText"); goal.isValid()) {
                says = true;
                EXPECT_TRUE(texts.hasText(goal.getString("text"))) << file << ": " << goal.getString("text");
            }
            if (const XmlNode goal = document.child("Goal"); goal.isValid()) {
                says = true;
                EXPECT_TRUE(texts.hasText(goal.getString("id"))) << file << ": " << goal.getString("id");
            }
            if (document.child("Help").child("Sequence").isValid()) says = true;
        }
        EXPECT_TRUE(says) << name << " has neither a goal text nor a help";
        return true;
    });
    EXPECT_EQ(levels, 19);
}

// A level of the story ends with a closing line before the next one loads: the board file with
// the cast ("Characters") has the level's "_END" dialog among its sequences, or, without
// sequences of its own, in the dialog script. The word seek ends on its clue instead, and the
// closing movie is the story's end.
TEST_F(SampleData, StoryLevelsEndWithAClosingLine) {
    GameConfig cfg;
    cfg.read(XmlDocument("./cfg.xml"));
    story::Texts& script = story::Texts::instance();
    script.load(cfg.storyPath);
    const Texts texts(cfg.textsPath, [] { return std::string("Ann"); });
    const std::vector<LevelRecord> records = readLevelRecords("./levels.xml");
    int levels = 0;
    walkStoryChain(records, [&](const std::string& name, const LevelRecord* record) {
        if (record == nullptr) return false;
        if (record->type == "FinalMovie") return true;
        SCOPED_TRACE(name);
        ++levels;
        const std::string end = name + "_END";
        bool closes = false;
        for (const std::string& file : {record->xml_cfg_path, record->story_path}) {
            XmlDocument document;
            if (file.empty() || !platform::FileExists(file) || !document.load(file)) continue;
            if (document.child("Clue").isValid()) closes = true;
            if (!document.child("Characters").isValid()) continue;
            if (!document.child("Dialog").isValid()) {
                closes = closes || script.findDialog(end) != nullptr;
                continue;
            }
            for (XmlNode sequence = document.child("Dialog").child("Sequence"); sequence.isValid();
                 sequence.next()) {
                if (std::string(sequence.getString("name")) != end) continue;
                closes = true;
                for (XmlNode frames = sequence.child("Frames"); frames.isValid(); frames.next())
                    for (XmlNode frame = frames.child("Frame"); frame.isValid(); frame.next())
                        EXPECT_TRUE(texts.hasText(frame.getString("text"))) << frame.getString("text");
            }
        }
        EXPECT_TRUE(closes) << name << " ends without a closing line";
        return true;
    });
    EXPECT_EQ(levels, 19);
}

TEST_F(SampleData, FontTableGivesNineRolesInLoadingFonts) {
    const XmlDocument fonts("interface/fonts.xml");
    ASSERT_TRUE(fonts.isLoaded());
    fonttest::TestFontHost host;
    for (const char* role : {"numbers", "ispy_names", "tutorial", "tutorial_small", "dialog", "main_button",
                             "mmenu_click", "mmenu_welcome", "button"}) {
        SCOPED_TRACE(role);
        const XmlNode element = fonts.child(role);
        ASSERT_TRUE(element.isValid());
        const std::string path = element.getString("path");
        ASSERT_FALSE(path.empty());
        Kit::ImageFont font(&host, path);
        EXPECT_TRUE(font.mFontData->mInitialized);
        EXPECT_GT(font.StringWidth(L"Moor Glimse"), 0);
        const std::string color = element.getString("color");
        EXPECT_EQ(color.size(), 8u);
        EXPECT_EQ(color.substr(6), "FF");
    }
    EXPECT_EQ(host.mPopups, std::vector<std::string>{});
}

TEST_F(SampleData, InterfaceImagesDecodeAtTheirSizes) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    const Case kImages[] = {
        {"interface/dialog", 96, 96},
        {"interface/dialog_btn", 72, 36},
        {"interface/tooltip_arrow", 64, 28},
        {"interface/tooltip_arrow_vertical", 35, 54},
        {"interface/btn_normal", 200, 48},
        {"interface/btn_hover", 200, 48},
        {"interface/btn_pressed", 200, 48},
        {"interface/char_dialog", 560, 150},
        {"interface/char_dialog_flip_vert", 560, 150},
        {"interface/char_dialog_arrow_top", 40, 84},
        {"interface/char_dialog_arrow_bottom", 40, 84},
        {"interface/cursors/cursor_empty", 32, 32},
    };
    for (const Case& c : kImages) {
        SCOPED_TRACE(c.name);
        const auto image = Image(c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
    }

    // The empty cursor shows nothing.
    const auto empty = Image("interface/cursors/cursor_empty");
    EXPECT_TRUE(
        std::all_of(empty->mBits.begin(), empty->mBits.end(), [](std::uint32_t p) { return p >> 24 == 0; }));

    // The dialog frames are nine-patches: their middle thirds are tiled, so every column of the
    // middle third must equal the others (and every row likewise), or seams show.
    for (const char* name : {"interface/dialog", "interface/dialog_btn"}) {
        SCOPED_TRACE(name);
        const auto image = Image(name);
        const int w = image->GetWidth(), h = image->GetHeight();
        const auto at = [&](int x, int y) { return image->mBits[static_cast<std::size_t>(y) * w + x]; };
        for (int y = 0; y < h; ++y)
            for (int x = w / 3; x < w - w / 3; ++x)
                ASSERT_EQ(at(x, y), at(w / 3, y)) << x << "," << y;
        for (int x = 0; x < w; ++x)
            for (int y = h / 3; y < h - h / 3; ++y)
                ASSERT_EQ(at(x, y), at(x, h / 3)) << x << "," << y;
    }

    // Every cursor of the cursor set decodes, smaller than the display's 96 × 96 cursor (so
    // the cursor widget draws it), with its hot spot on the picture.
    const XmlDocument globals("./globals.xml");
    int cursors = 0;
    for (XmlNode cursor = globals.child("Cursors").child("Cursor"); cursor.isValid();
         cursor.next(), ++cursors) {
        const std::string picture = cursor.getString("img");
        SCOPED_TRACE(picture);
        const auto image = Image(picture);
        ASSERT_NE(image, nullptr);
        EXPECT_LT(image->GetWidth(), 96);
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(cursor.getString("hotSpot"), "%d,%d", &x, &y), 2);
        EXPECT_TRUE(x >= 0 && x < image->GetWidth() && y >= 0 && y < image->GetHeight());
    }
    // The ten of the game and the word seek's "wordseek_text".
    EXPECT_EQ(cursors, 11);
}

// The match-3 board draws its special picture (the outline the key pieces fill) under the
// interface picture: where the two overlap the interface must be see-through, or the outline
// stays hidden behind the panel while the pieces land on it.
TEST_F(SampleData, Match3InterfaceLeavesTheSpecialPictureUncovered) {
    const XmlDocument level("./minigames/match3/sample_many.xml");
    const XmlNode special = level.child("special_pic");
    ASSERT_TRUE(special.isValid());
    const auto outline = Image(special.getString("path"));
    const auto panel = Image(level.child("Interface").getString("path"));
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(panel, nullptr);
    const int left = special.getInt("x"), top = special.getInt("y");
    int covered = 0;
    for (int y = top; y < top + outline->GetHeight(); ++y)
        for (int x = left; x < left + outline->GetWidth(); ++x)
            if (panel->mBits[static_cast<std::size_t>(y) * panel->GetWidth() + x] >> 24 != 0) ++covered;
    EXPECT_EQ(covered, 0);
}

// The level-change transition: a brush-away sweep whose brush starts off the left edge,
// covers the screen's height, moves right (a speed that never finishes would mean no
// transition) and continues the black cover at its left edge.
TEST_F(SampleData, TransitionFileSweepsABrushAcrossTheScreen) {
    const XmlDocument document("./interface/transitions/transition_quendal.xml");
    ASSERT_TRUE(document.isLoaded());
    const XmlNode transition = document.child("Transition");
    ASSERT_TRUE(transition.isValid());
    EXPECT_STREQ(transition.getString("type"), "BrushAway");
    const IntPair position = parseIntPair(transition.getString("brushPos"));
    const IntPair speed = parseIntPair(transition.getString("brushOffset"));
    EXPECT_GT(speed.first, 0);
    EXPECT_EQ(speed.second, 0);
    EXPECT_EQ(position.second, 0);

    const auto brush = Image(transition.getString("brushImg"));
    ASSERT_NE(brush, nullptr);
    const int w = brush->GetWidth();
    EXPECT_EQ(position.first + w, 0); // starts just off the screen
    EXPECT_EQ(brush->GetHeight(), 768);
    // Done in well under two seconds: from off the left edge until it has left the right one.
    EXPECT_LT(static_cast<double>(1024 - position.first) / speed.first, 2.0);
    for (int y = 0; y < brush->GetHeight(); ++y) {
        ASSERT_EQ(brush->mBits[static_cast<std::size_t>(y) * w], 0xFF000000u) << y; // no seam at the cover
        ASSERT_EQ(brush->mBits[static_cast<std::size_t>(y) * w + w - 1] >> 24, 0u)
            << y; // the board shows at the tip
    }
}

// Ogg Vorbis through the integer decoder: the whole stream decodes to a short, quiet mono sound.
struct Decoded {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    long frames = 0;
    int peak = 0;
};

Decoded DecodeOgg(const std::string& path) {
    Decoded result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return result;
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) != 0) {
        std::fclose(file);
        return result;
    }
    result.opened = true; // ov_clear closes the file from here on
    const vorbis_info* info = ov_info(&vf, -1);
    result.channels = info->channels;
    result.rate = info->rate;
    char buffer[4096];
    int section = 0;
    for (;;) {
        const long bytes = ov_read(&vf, buffer, sizeof buffer, &section);
        if (bytes <= 0) {
            if (bytes < 0) result.opened = false;
            break;
        }
        for (long i = 0; i + 1 < bytes; i += 2) {
            const int sample = static_cast<std::int16_t>(static_cast<unsigned char>(buffer[i]) |
                                                         static_cast<unsigned char>(buffer[i + 1]) << 8);
            result.peak = std::max(result.peak, std::abs(sample));
        }
        result.frames += bytes / 2 / std::max(1, result.channels);
    }
    ov_clear(&vf);
    return result;
}

TEST_F(SampleData, InterfaceSoundsAreShortQuietOggVorbis) {
    // The game's nineteen interface sounds and the three phrases of the application base.
    const char* const kSounds[] = {
        "buttonhover",
        "buttonclick",
        "ui_click",
        "popup",
        "pause",
        "level_failed",
        "level_win",
        "select",
        "counter_fly",
        "fireworks",
        "object_fly",
        "type",
        "use_hint",
        "use_hint_goto",
        "use_hint_minigame",
        "phone_ring",
        "penalty",
        "skip_puzzle",
        "shuffle",
        "orvelaine_phrase_1",
        "orvelaine_phrase_2",
        "orvelaine_phrase_3",
    };
    for (const char* name : kSounds) {
        const std::string path = std::string("sounds/") + name + ".ogg";
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_LT(fs::file_size(path), 8u * 1024);
        const Decoded sound = DecodeOgg(path);
        ASSERT_TRUE(sound.opened);
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.rate, 22050);
        EXPECT_GT(sound.frames, 22050 / 50); // at least 20 ms
        EXPECT_LT(sound.frames, 22050);      // under a second
        EXPECT_GT(sound.peak, 1000);         // audible
        EXPECT_LT(sound.peak, 32768 / 3);    // but quiet
    }
}

} // namespace

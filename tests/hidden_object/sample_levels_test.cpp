// The game's two sample hidden-object levels of data/, "Sample Hall" and "Sample Rooms", read
// through the loaders the game uses, on a headless game application started on a copy of data/:
// the level chain, the hall's objects, tasks, cabinet close-up, location graph and task hints,
// its story file, the rooms level and its interface file, and every text, sound and picture
// the scripted play of the hall names.

#include "hidden_object/game_sublocations.h"
#include "hidden_object/ispy_graph.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/task_hint_manager.h"

#include "base/geometry.h"
#include "game/app_log.h"
#include "game/creator_registry.h"
#include "game/game_profiles.h"
#include "game/level_record.h"
#include "game/sound/sound_setup.h"
#include "game/story_chain.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "scene/embedded_ispy.h"
#include "scene/flags.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "tests/boards/interface_test_support.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using interface_test::InterfaceAppTest;

namespace {

class SampleLevels : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        // The game's start-up puts its own embedded scene under "embedded_ispy".
        getClassRegistry().registerCreator("embedded_ispy", tb_ispy::embeddedISpyCreator());
    }
    void TearDown() override {
        ispy::registerSceneKeys();
        InterfaceAppTest::TearDown();
    }

    std::string logText() { return interface_test::takeAppLog(*mApp); }

    // The "id" of every "text" element of the text files.
    static std::set<std::string> textIds(std::initializer_list<const char*> files) {
        std::set<std::string> ids;
        for (const char* file : files) {
            const XmlDocument texts(file);
            EXPECT_TRUE(texts.isLoaded()) << file;
            for (XmlNode text = texts.child("text"); text.isValid(); text.next())
                ids.insert(text.getString("id"));
        }
        return ids;
    }

    // Every "path" of the layout file's layers names a picture that is there.
    static void expectPictures(const std::string& layout) {
        const XmlDocument file(layout);
        ASSERT_TRUE(file.isLoaded()) << layout;
        for (XmlNode layer = file.child("Layer"); layer.isValid(); layer.next()) {
            if (const std::string path = layer.getString("path"); !path.empty()) {
                EXPECT_TRUE(fs::is_regular_file(path)) << layout << ": " << path;
            }
        }
    }
};

const LevelRecord* findRecord(const std::vector<LevelRecord>& records, const std::string& name) {
    const auto it =
        std::find_if(records.begin(), records.end(), [&](const LevelRecord& r) { return r.name == name; });
    return it != records.end() ? &*it : nullptr;
}

TEST_F(SampleLevels, TheStoryChainLeadsThroughTheHallToTheRooms) {
    const std::vector<LevelRecord> records = readLevelRecords("levels.xml");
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
    struct Expected {
        const char* name;
        const char* type;
        const char* layout;
        const char* story;
        const char* after;
    };
    for (const Expected& e :
         {Expected{"(01)_Tollamberine_01_Fruits", "C2ISpy", "levels/tollamberine_01_fruits.xml",
                   "levels/tollamberine_01_fruits_story.xml", "(02)_Tollamberine_03_Verandah"},
          Expected{"(02)_Tollamberine_03_Verandah", "C2ISpy", "levels/tollamberine_03_verandah.xml",
                   "levels/tollamberine_03_verandah_story.xml", "(02)_Tollamberine_02_Harbour"},
          Expected{"(02)_Tollamberine_02_Harbour", "C2ISpy", "levels/tollamberine_02_harbour.xml",
                   "levels/tollamberine_02_harbour_story.xml", "Sample Hall"},
          Expected{"Sample Hall", "C2ISpy", "levels/sample_hall.xml", "levels/sample_hall_story.xml",
                   "Sample Rooms"},
          Expected{"Sample Rooms", "SokobanRooms", "levels/sample_rooms.xml", "levels/sample_rooms_story.xml",
                   "Sample Match3"}}) {
        SCOPED_TRACE(e.name);
        const LevelRecord* record = findRecord(records, e.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, e.type);
        EXPECT_EQ(record->xml_cfg_path, e.layout);
        EXPECT_EQ(record->story_path, e.story);
        // "level_after", not "next_part": continue completes the level.
        EXPECT_EQ(record->level_after, e.after);
        EXPECT_EQ(record->next_part, "");
        EXPECT_TRUE(fs::is_regular_file(record->story_path));
        expectPictures(record->xml_cfg_path);
    }
    // The level names the player reads.
    const XmlDocument levelNames("languages/eng_levels.xml");
    std::set<std::string> named;
    for (XmlNode level = levelNames.child("level"); level.isValid(); level.next())
        named.insert(level.getString("id"));
    EXPECT_TRUE(named.count("Sample Hall"));
    EXPECT_TRUE(named.count("Sample Rooms"));
    EXPECT_TRUE(named.count("Sample Match3"));
    EXPECT_TRUE(named.count("Sample Words"));
    EXPECT_TRUE(named.count("Sample Juicer"));
    // The match-3 sample, on the board with end places, leads to the juicer.
    const LevelRecord* match3 = findRecord(records, "Sample Match3");
    ASSERT_NE(match3, nullptr);
    EXPECT_EQ(match3->type, "Match3Many");
    EXPECT_EQ(match3->xml_cfg_path, "minigames/match3/sample_many.xml");
    EXPECT_EQ(match3->level_after, "Sample Juicer");
    // The word seek, after the juicer; its story file holds its help, tutorial and clue.
    const LevelRecord* words = findRecord(records, "Sample Words");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->type, "TBWordSeek");
    EXPECT_EQ(words->xml_cfg_path, "minigames/wordseek/sample_words.xml");
    EXPECT_EQ(words->story_path, "minigames/wordseek/sample_words_story.xml");
    EXPECT_TRUE(fs::is_regular_file(words->story_path));
    EXPECT_EQ(words->level_after, "Sample Swap");
    // The swap puzzle follows it, on the default mini-game interface, its scene's pictures in place.
    const LevelRecord* swap = findRecord(records, "Sample Swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->type, "C2SwapPuzzle");
    EXPECT_EQ(swap->xml_cfg_path, "minigames/swap/sample_swap.xml");
    EXPECT_TRUE(named.count("Sample Swap"));
    expectPictures(swap->xml_cfg_path);
    EXPECT_TRUE(fs::is_regular_file("minigames/swap/sample_swap_meta.xml"));
    EXPECT_TRUE(fs::is_regular_file("ps/45_select_hint.ps"));
    // The juicer: its level file is the scene (with its companion file) and the board.
    const LevelRecord* juicer = findRecord(records, "Sample Juicer");
    ASSERT_NE(juicer, nullptr);
    EXPECT_EQ(juicer->type, "Match3");
    EXPECT_EQ(juicer->xml_cfg_path, "minigames/juicer/sample_juicer.xml");
    EXPECT_EQ(juicer->story_path, "minigames/juicer/sample_juicer_story.xml");
    EXPECT_TRUE(fs::is_regular_file("minigames/juicer/sample_juicer_meta.xml"));
    EXPECT_TRUE(fs::is_regular_file(juicer->story_path));
    EXPECT_EQ(juicer->level_after, "Sample Words");
    expectPictures(juicer->xml_cfg_path);
    // The mahjong follows the swap puzzle: a scene on the game's hidden-object board whose
    // mahjong layer takes its tile pictures from the scene's own layers.
    EXPECT_EQ(swap->level_after, "Sample Mahjong");
    const LevelRecord* mahjong = findRecord(records, "Sample Mahjong");
    ASSERT_NE(mahjong, nullptr);
    EXPECT_EQ(mahjong->type, "C2ISpy");
    EXPECT_EQ(mahjong->xml_cfg_path, "minigames/mahjong/sample_mahjong.xml");
    EXPECT_EQ(mahjong->story_path, "minigames/mahjong/sample_mahjong_story.xml");
    EXPECT_TRUE(fs::is_regular_file(mahjong->story_path));
    EXPECT_TRUE(fs::is_regular_file("minigames/mahjong/sample_mahjong_meta.xml"));
    EXPECT_TRUE(named.count("Sample Mahjong"));
    expectPictures(mahjong->xml_cfg_path);
    EXPECT_EQ(mahjong->level_after, "Sample Parking");
    // The move puzzle follows the mahjong, its pictures and particles in place.
    const LevelRecord* parking = findRecord(records, "Sample Parking");
    ASSERT_NE(parking, nullptr);
    EXPECT_EQ(parking->type, "MovePuzzle");
    EXPECT_EQ(parking->xml_cfg_path, "minigames/movepuzzle/sample_parking.xml");
    EXPECT_TRUE(named.count("Sample Parking"));
    const XmlDocument parkingLevel(parking->xml_cfg_path);
    const XmlNode parkingNode = parkingLevel.child("Parking");
    ASSERT_TRUE(parkingNode.isValid());
    for (const char* attribute : {"path", "exit"})
        EXPECT_TRUE(fs::is_regular_file(parkingNode.getString(attribute))) << attribute;
    for (XmlNode car = parkingNode.child("Car"); car.isValid(); car.next())
        EXPECT_TRUE(fs::is_regular_file(car.getString("path"))) << car.getString("path");
    EXPECT_TRUE(fs::is_regular_file(parkingNode.child("ParticlesUnderCars").getString("path")));
    EXPECT_EQ(parking->level_after, "Sample Photo Robot");
    // The photo robot follows the move puzzle, on its own interface, its pictures in place.
    const LevelRecord* robot = findRecord(records, "Sample Photo Robot");
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->type, "C2PhotoRobot");
    EXPECT_EQ(robot->xml_cfg_path, "minigames/photorobot/sample_photo_robot.xml");
    EXPECT_TRUE(named.count("Sample Photo Robot"));
    EXPECT_TRUE(fs::is_regular_file("interface/iface_xmls/iface_photorobot.xml"));
    expectPictures(robot->xml_cfg_path);
    EXPECT_EQ(robot->level_after, "Sample Maze");
    // The maze follows the move puzzle: its tile set, decals, looks, particles and footsteps.
    const LevelRecord* mazeRecord = findRecord(records, "Sample Maze");
    ASSERT_NE(mazeRecord, nullptr);
    EXPECT_EQ(mazeRecord->type, "Maze");
    EXPECT_EQ(mazeRecord->xml_cfg_path, "minigames/maze/sample_maze.xml");
    EXPECT_TRUE(named.count("Sample Maze"));
    const XmlDocument mazeLevel(mazeRecord->xml_cfg_path);
    const XmlNode mazeNode = mazeLevel.child("Maze");
    ASSERT_TRUE(mazeNode.isValid());
    for (const char* tile :
         {"ground_light_n", "ground_light_corner_se", "corner_out_nw", "corner_in_se", "wall_gorizont_n_01",
          "wall_vert_e_03", "ground_tile", "global_shadow", "small_circle"})
        EXPECT_TRUE(fs::is_regular_file(std::string("images/maze/") + tile + ".png")) << tile;
    EXPECT_TRUE(fs::is_regular_file(mazeNode.child("StepsSound").getString("path")));
    for (XmlNode decal = mazeNode.child("Images").child("Decal"); decal.isValid(); decal.next())
        EXPECT_TRUE(fs::is_regular_file(decal.getString("path"))) << decal.getString("path");
    for (XmlNode hero = mazeNode.child("Heroes").child("Hero"); hero.isValid(); hero.next())
        for (XmlNode look = hero.child("Look"); look.isValid(); look.next())
            EXPECT_TRUE(fs::is_regular_file(look.getString("path"))) << look.getString("path");
    const XmlNode minimap = mazeNode.child("Minimap");
    for (const char* attribute : {"bkg", "position", "exit"})
        EXPECT_TRUE(fs::is_regular_file(minimap.getString(attribute))) << attribute;
    EXPECT_EQ(mazeRecord->level_after, "Sample Flask");
    // The find-single flask follows the move puzzle, its pictures, outline and path in place.
    const LevelRecord* flask = findRecord(records, "Sample Flask");
    ASSERT_NE(flask, nullptr);
    EXPECT_EQ(flask->type, "FindSingle");
    EXPECT_TRUE(named.count("Sample Flask"));
    const XmlDocument flaskLevel(flask->xml_cfg_path);
    const XmlNode findSingle = flaskLevel.child("FindSingle");
    ASSERT_TRUE(findSingle.isValid());
    for (const char* attribute : {"sndSelection", "sndMatch"})
        EXPECT_TRUE(fs::is_regular_file(findSingle.getString(attribute))) << attribute;
    for (XmlNode object = findSingle.child("Objects").child("Object"); object.isValid(); object.next())
        EXPECT_TRUE(fs::is_regular_file(object.getString("imgPath"))) << object.getString("imgPath");
    EXPECT_TRUE(fs::is_regular_file(findSingle.child("Kolba").getString("splinePath")));
    for (const char* attribute : {"bkg", "front"})
        EXPECT_TRUE(fs::is_regular_file(flaskLevel.child("Layout").getString(attribute))) << attribute;
    EXPECT_TRUE(fs::is_regular_file(flaskLevel.child("FinalEffect").getString("particles")));
    EXPECT_TRUE(fs::is_regular_file(flaskLevel.child("FinalEffect").child("Spline").getString("path")));
    EXPECT_EQ(flask->level_after, "Sample Study");
    // The study follows the flask: a scene whose flask opens a find-single close-up on a flask
    // file of its own, its ending dialog in the level's story file, no recharge mode.
    const LevelRecord* study = findRecord(records, "Sample Study");
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->type, "C2ISpy");
    EXPECT_EQ(study->xml_cfg_path, "levels/sample_study.xml");
    EXPECT_TRUE(named.count("Sample Study"));
    expectPictures(study->xml_cfg_path);
    const XmlDocument studyMeta("levels/sample_study_meta.xml");
    EXPECT_FALSE(studyMeta.child("Recharge").isValid());
    const XmlNode studyFlask = studyMeta.child("SubLocation");
    ASSERT_TRUE(studyFlask.isValid());
    EXPECT_EQ(std::string(studyFlask.getString("type")), "FindSingle");
    EXPECT_GT(studyFlask.getFloat("skip_time"), 0.0f);
    EXPECT_TRUE(studyFlask.child("OnComplete").isValid());
    const XmlDocument studyConfig(studyFlask.getString("config"));
    ASSERT_TRUE(studyConfig.child("FindSingle").isValid());
    EXPECT_FALSE(studyConfig.child("Recharge").isValid());
    for (const char* attribute : {"bkg", "front"})
        EXPECT_TRUE(fs::is_regular_file(studyConfig.child("Layout").getString(attribute))) << attribute;
    EXPECT_TRUE(fs::is_regular_file(studyConfig.child("FindSingle").child("Kolba").getString("splinePath")));
    // No ending dialog of the close-up: it would play before "OnComplete" completes the task, so
    // the guide would talk of the calmed flask over a task not yet struck. The level's end
    // dialog comes second: the board plays its first sequence at the start and the second, when
    // no name ends in "_END" first, at the end.
    EXPECT_FALSE(studyFlask.child("EndingDialog").isValid());
    const XmlDocument studyStory(study->story_path);
    std::vector<std::string> sequences;
    for (XmlNode sequence = studyStory.child("Dialog").child("Sequence"); sequence.isValid(); sequence.next())
        sequences.push_back(sequence.getString("name"));
    EXPECT_EQ(sequences, (std::vector<std::string>{"Sample Study_BEGIN", "Sample Study_END"}));
    EXPECT_EQ(study->level_after, "Sample Jigsaw");
    // The jigsaw follows the study: its scene's layers, spline and particles in place.
    const LevelRecord* jigsaw = findRecord(records, "Sample Jigsaw");
    ASSERT_NE(jigsaw, nullptr);
    EXPECT_EQ(jigsaw->type, "C2JigSaw");
    EXPECT_EQ(jigsaw->xml_cfg_path, "minigames/jigsaw/sample_jigsaw.xml");
    EXPECT_TRUE(named.count("Sample Jigsaw"));
    EXPECT_TRUE(fs::is_regular_file("minigames/jigsaw/sample_jigsaw_meta.xml"));
    expectPictures(jigsaw->xml_cfg_path);
    const XmlDocument jigsawLevel(jigsaw->xml_cfg_path);
    EXPECT_TRUE(fs::is_regular_file(jigsawLevel.child("HereWord").child("Spline").getString("path")));
    EXPECT_TRUE(fs::is_regular_file(jigsawLevel.child("HereWord").child("Particles").getString("path")));
    EXPECT_TRUE(fs::is_regular_file(jigsawLevel.child("JigSaw").child("FixParticles").getString("path")));
    EXPECT_EQ(jigsaw->level_after, "Sample Workshop");
    // The wire puzzles follow the jigsaw, their configurations and pictures in place.
    const LevelRecord* workshop = findRecord(records, "Sample Workshop");
    ASSERT_NE(workshop, nullptr);
    EXPECT_EQ(workshop->type, "C2ISpy");
    EXPECT_EQ(workshop->xml_cfg_path, "levels/sample_workshop.xml");
    EXPECT_TRUE(fs::is_regular_file(workshop->story_path));
    EXPECT_TRUE(named.count("Sample Workshop"));
    expectPictures(workshop->xml_cfg_path);
    const XmlDocument workshopMeta("levels/sample_workshop_meta.xml");
    EXPECT_FALSE(workshopMeta.child("Recharge").isValid());
    for (XmlNode sublocation = workshopMeta.child("SubLocation"); sublocation.isValid(); sublocation.next()) {
        const XmlDocument config(sublocation.getString("config"));
        ASSERT_TRUE(config.isLoaded()) << sublocation.getString("config");
        EXPECT_TRUE(fs::is_regular_file(config.child("Layout").getString("bkg")));
        for (XmlNode wire = config.child("Wire"); wire.isValid(); wire.next())
            for (const char* attribute : {"red", "white", "cred", "cwhite"})
                EXPECT_TRUE(fs::is_regular_file(wire.getString(attribute))) << wire.getString(attribute);
        for (const char* attribute : {"ok", "fail", "sirene"})
            EXPECT_TRUE(fs::is_regular_file(config.child("Lamps").getString(attribute))) << attribute;
    }
    EXPECT_EQ(workshop->level_after, "Sample Atelier");
    // The atelier follows the workshop: its jigsaw layer and its jigsaw sublocation's board file,
    // each piece on a layer of its scene, no recharge mode.
    const LevelRecord* atelier = findRecord(records, "Sample Atelier");
    ASSERT_NE(atelier, nullptr);
    EXPECT_EQ(atelier->type, "C2ISpy");
    EXPECT_EQ(atelier->xml_cfg_path, "levels/sample_atelier.xml");
    EXPECT_TRUE(fs::is_regular_file(atelier->story_path));
    EXPECT_TRUE(named.count("Sample Atelier"));
    expectPictures(atelier->xml_cfg_path);
    const XmlDocument atelierMeta("levels/sample_atelier_meta.xml");
    EXPECT_FALSE(atelierMeta.child("Recharge").isValid());
    const XmlNode easel = atelierMeta.child("SubLocation");
    ASSERT_TRUE(easel.isValid());
    EXPECT_EQ(easel.getString("type"), std::string("C2JigSaw"));
    const std::string easelPath = easel.getString("config");
    const XmlDocument easelLevel(easelPath);
    ASSERT_TRUE(easelLevel.isLoaded()) << easelPath;
    expectPictures(easelPath);
    EXPECT_TRUE(fs::is_regular_file(fs::path(easelPath).replace_extension().string() + "_meta.xml"));
    EXPECT_TRUE(fs::is_regular_file(easelLevel.child("JigSaw").child("FixParticles").getString("path")));
    EXPECT_TRUE(fs::is_regular_file(easelLevel.child("HereWord").child("Spline").getString("path")));
    const XmlDocument atelierLevel(atelier->xml_cfg_path);
    std::set<std::string> sceneLayers;
    XmlNode postcard;
    for (XmlNode layer = atelierLevel.child("Layer"); layer.isValid(); layer.next()) {
        sceneLayers.insert(layer.getString("name"));
        if (std::string(layer.getString("class")) == "jigsaw") postcard = layer;
    }
    ASSERT_TRUE(postcard.isValid());
    for (XmlNode piece = postcard.child("Piece"); piece.isValid(); piece.next()) {
        EXPECT_TRUE(sceneLayers.count(piece.getString("layer"))) << piece.getString("layer");
        EXPECT_TRUE(sceneLayers.count(piece.getString("shadow"))) << piece.getString("shadow");
    }
    EXPECT_TRUE(sceneLayers.count(postcard.child("Appearance").getString("fixed")));
    EXPECT_TRUE(fs::is_regular_file(postcard.child("FixEffect").getString("path")));
    EXPECT_EQ(atelier->level_after, "(03)_Tamagochi_Animal_Quest");
    // The pet level follows on the laboratory's files, a pet level by its name.
    const LevelRecord* pets = findRecord(records, "(03)_Tamagochi_Animal_Quest");
    ASSERT_NE(pets, nullptr);
    EXPECT_EQ(pets->type, "TbTama_Quest");
    EXPECT_EQ(pets->name.compare(5, 16, "Tamagochi_Animal"), 0);
    EXPECT_TRUE(named.count("(03)_Tamagochi_Animal_Quest"));
    expectPictures(pets->xml_cfg_path);
    EXPECT_TRUE(fs::is_regular_file(pets->story_path));
    // The final movie ends the chain and goes back to the main menu.
    EXPECT_EQ(pets->level_after, "FinalMovie");
    const LevelRecord* finalMovie = findRecord(records, "FinalMovie");
    ASSERT_NE(finalMovie, nullptr);
    EXPECT_EQ(finalMovie->type, "FinalMovie");
    EXPECT_EQ(finalMovie->level_after, "");
    const XmlDocument description(finalMovie->xml_cfg_path);
    EXPECT_EQ(std::string(description.child("Movie").getString("path")), "movies/final.avi");
    EXPECT_TRUE(fs::is_regular_file("movies/final.avi"));
    EXPECT_TRUE(description.child("FinalMovieParams").isValid());
}

// The fruit market asks for the pet's first cut-scene once its fruit is found, with the basket
// as the object the call finds at its end; until then the basket, the last task, is hidden and
// locked, so the level cannot end before it asks. The basket clicked finds the last task.
// The width and height of a PNG file from its header (0 × 0 when it is not one).
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N' ||
        header[3] != 'G')
        return {0, 0};
    const auto be32 = [&](int at) {
        return static_cast<int>(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 |
               header[at + 3];
    };
    return {be32(16), be32(20)};
}

// Every object of the story's hidden-object levels lies on the 1024 × 768 screen and clear of the
// interface's panels and buttons as interface/tb_ispy/ispy.xml places them (the task page, the
// phone, the hint, skip and continue buttons, the buttons along the top right), so a player can
// click each one without an interface widget taking the click.
TEST_F(SampleLevels, TheStoryLevelsObjectsLieClearOfTheInterface) {
    struct Panel {
        std::string element;
        Kit::Rect rect;
    };
    std::vector<Panel> panels;
    const XmlDocument ui("interface/tb_ispy/ispy.xml");
    ASSERT_TRUE(ui.isLoaded());
    for (const char* element :
         {"Tasks", "CellPhone", "HintButton", "SkipButton", "Button", "Journal", "ContinueButton"}) {
        for (XmlNode node = ui.child(element); node.isValid(); node.next()) {
            Kit::Rect r(node.getInt("x"), node.getInt("y"), node.getInt("w"), node.getInt("h"));
            if (r.mWidth == 0) {
                std::string image = node.child("Normal").getString("path");
                if (image.empty()) image = node.child("path").getString("normal");
                if (image.size() < 4 || image.compare(image.size() - 4, 4, ".png") != 0) image += ".png";
                std::tie(r.mWidth, r.mHeight) = pngSize(image);
            }
            EXPECT_GT(r.mWidth * r.mHeight, 0) << element;
            panels.push_back({element, r});
        }
    }
    ASSERT_EQ(panels.size(), 9u);
    int objects = 0;
    for (const char* layout : {"levels/tollamberine_01_fruits.xml", "levels/tollamberine_03_verandah.xml",
                               "levels/tollamberine_02_harbour.xml"}) {
        SCOPED_TRACE(layout);
        const XmlDocument file(layout);
        ASSERT_TRUE(file.isLoaded());
        // The first layer is the background; every other one is an object's.
        XmlNode layer = file.child("Layer");
        ASSERT_TRUE(layer.isValid());
        for (layer.next(); layer.isValid(); layer.next()) {
            SCOPED_TRACE(layer.getString("name"));
            const auto [w, h] = pngSize(layer.getString("path"));
            const Kit::Rect r(layer.getInt("x"), layer.getInt("y"), w, h);
            ASSERT_GT(w * h, 0);
            EXPECT_TRUE(r.mX >= 0 && r.mY >= 0 && r.mX + r.mWidth <= 1024 && r.mY + r.mHeight <= 768);
            for (const Panel& panel : panels) {
                const Kit::Rect& p = panel.rect;
                const bool overlaps = r.mX < p.mX + p.mWidth && p.mX < r.mX + r.mWidth &&
                                      r.mY < p.mY + p.mHeight && p.mY < r.mY + r.mHeight;
                EXPECT_FALSE(overlaps) << "under " << panel.element;
            }
            ++objects;
        }
    }
    EXPECT_EQ(objects, 6 + 5 + 5);
}

TEST_F(SampleLevels, TheFruitMarketAsksForThePetsFirstCutsceneBeforeItCanEnd) {
    ispy::Level level;
    XmlDocument meta;
    level.load("levels/tollamberine_01_fruits.xml", meta, true);
    ASSERT_TRUE(meta.isLoaded());
    expectPictures("levels/tollamberine_01_fruits.xml");
    ispy::RecordingSceneInterface scene;
    scene.setCurrentLevel(&level);
    level.setSceneInterface(&scene);

    ispy::ISpyTaskShower tasks(&level);
    EXPECT_EQ(tasks.loadTasks(), 4);
    std::vector<std::pair<std::string, int>> listed;
    for (const ispy::ISpyTaskShower::TaskData* task : tasks.getTasks())
        listed.emplace_back(task->name, task->count);
    EXPECT_EQ(listed,
              (std::vector<std::pair<std::string, int>>{
                  {"market_apples", 3}, {"market_pear", 1}, {"market_grapes", 1}, {"prize_basket", 1}}));
    ASSERT_NE(level.findObject("tama_cutscene_finished"), nullptr);
    ispy::Object* basket = level.findObject("basket");
    ASSERT_NE(basket, nullptr);
    EXPECT_FALSE(basket->currentLayer()->Visible);
    const ispy::DependencyEntry* lock = level.getDependencies().find("prize_basket");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->tasks, (std::vector<std::string>{"market_apples", "market_pear", "market_grapes"}));

    // Two of the three fruit tasks done: nothing yet; the third: the call, once.
    const auto flagsChanged = [&] {
        bool ran = false;
        for (const auto& object : level.getObjects())
            ran = object->onFlagsChanged() || ran;
        return ran;
    };
    (void)level.getFlags().setFlags("[market_apples_completed],[market_pear_completed]");
    EXPECT_FALSE(flagsChanged());
    EXPECT_TRUE(scene.mCalls.empty());
    (void)level.getFlags().setFlags("[market_grapes_completed]");
    EXPECT_TRUE(flagsChanged());
    EXPECT_FALSE(flagsChanged());
    EXPECT_EQ(scene.mCalls,
              (std::vector<std::string>{"callFunction StartFirstTamaCutsceneEffect basket basket"}));
    scene.mCalls.clear();
    // The call's click at its end, or the player's with the pet off, finds the basket.
    EXPECT_TRUE(basket->runClick());
    ASSERT_FALSE(scene.mCalls.empty());
    EXPECT_EQ(scene.mCalls.front(), "taskObjectFound prize_basket basket");
    level.setSceneInterface(nullptr);
}

// The hall as its board reads it: the level with its cabinet close-up, the tasks the task
// list makes of it, the location graph and the task hints of the companion file, the story
// file, and every text and sound the level and its play name.
TEST_F(SampleLevels, TheHallHasWhatItsScriptedPlayNeeds) {
    ispy::Level level;
    XmlDocument meta;
    level.load("levels/sample_hall.xml", meta, true);
    ASSERT_TRUE(meta.isLoaded());
    expectPictures("levels/sample_hall_cabinet.xml");

    // The cabinet: the game's embedded scene, opened by its door, switching the door off once
    // its key is found, with a goal of its own; its key is exported to the hall.
    auto* cabinet = dynamic_cast<tb_ispy::TbEmbeddedISpy*>(level.findSublocation("cabinet"));
    ASSERT_NE(cabinet, nullptr);
    ispy::Object* door = level.findObject("cabinet_door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(cabinet->getGate(), door);
    EXPECT_TRUE(cabinet->gateAutoOff());
    EXPECT_EQ(cabinet->getGoalText(), "Find the key in the cabinet.");
    EXPECT_NE(cabinet->findLayer("cabinet_inside"), nullptr);
    ispy::Object* key = level.findObject("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getLevel(), static_cast<ispy::Level*>(cabinet));
    EXPECT_TRUE(key->hasClicker);

    // The tasks: three coins make one task of three finds (with its plural text), the key
    // counts in the hall, the note has its line too (the level waits for it), the vase is shown by its
    // outline, a plain task that waits for the chest.
    ispy::ISpyTaskShower tasks(&level);
    EXPECT_EQ(tasks.loadTasks(), 4);
    struct Task {
        const char* name;
        int count;
        bool story;
        std::vector<const char*> objects;
    };
    for (const Task& t :
         {Task{"coins", 3, false, {"coin_1", "coin_2", "coin_3"}}, Task{"key", 1, false, {"key"}},
          Task{"note", 1, false, {"note"}}, Task{"vase", 1, false, {"vase"}}}) {
        SCOPED_TRACE(t.name);
        const auto task =
            std::find_if(tasks.getTasks().begin(), tasks.getTasks().end(),
                         [&](const ispy::ISpyTaskShower::TaskData* d) { return d->name == t.name; });
        ASSERT_NE(task, tasks.getTasks().end());
        EXPECT_EQ((*task)->count, t.count);
        EXPECT_EQ((*task)->story, t.story);
        std::list<ispy::Object*> objects;
        for (const char* name : t.objects)
            objects.push_back(level.findObject(name));
        EXPECT_EQ((*task)->objects, objects);
        EXPECT_NE((*task)->displayText, t.name); // the panel's text comes from the level texts
    }
    const auto coins =
        std::find_if(tasks.getTasks().begin(), tasks.getTasks().end(),
                     [](const ispy::ISpyTaskShower::TaskData* d) { return d->name == "coins"; });
    EXPECT_EQ((*coins)->pluralText, "Find the gold coins");
    ispy::Object* vase = level.findObject("vase");
    ASSERT_NE(vase, nullptr);
    EXPECT_EQ(vase->taskViewType, 2);
    EXPECT_NE(vase->contour, nullptr);
    EXPECT_FALSE(vase->currentLayer()->Visible); // hidden in the chest
    for (const char* name : {"note", "vase"}) {  // no clickers: their clicks report the find
        EXPECT_FALSE(level.findObject(name)->hasClicker) << name;
        EXPECT_FALSE(level.findObject(name)->ClickActions.empty()) << name;
    }

    // The crowbar goes to the inventory and fits the chest; the clock speaks under the pointer.
    ispy::Object* crowbar = level.findObject("crowbar");
    ASSERT_NE(crowbar, nullptr);
    EXPECT_TRUE(crowbar->hasInventoryData());
    ispy::Object* chest = level.findObject("chest");
    ASSERT_NE(chest, nullptr);
    ASSERT_EQ(chest->ApplyActions.size(), 1u);
    EXPECT_EQ(chest->ApplyActions[0].Name, "crowbar");
    ASSERT_NE(level.findObject("clock"), nullptr);
    EXPECT_EQ(level.findObject("clock")->hoverMessages.size(), 1u);

    // The graph: the hall and the cabinet, one open world; from the hall the cabinet's key is
    // one click on its door away, from the cabinet the hall is behind the close button. The
    // graph finds every name it is given, so nothing is logged.
    tb_ispy::ISpyGraph graph;
    graph.load(meta.child("ISpyLevelGraph"), &level);
    EXPECT_TRUE(graph.isLocationOpen("[root]"));
    EXPECT_TRUE(graph.isLocationOpen("cabinet"));
    EXPECT_EQ(graph.describeUnlistedSublocations(&level), "");
    ispy::Object* gate = nullptr;
    std::optional<tb_ispy::ISpyGraph::HintPosition> position;
    EXPECT_EQ(graph.findFirstStep(&level, gate, position, key->getLevel()),
              tb_ispy::ISpyGraph::kStepThroughGate);
    EXPECT_EQ(gate, door);
    EXPECT_FALSE(position.has_value());
    EXPECT_EQ(graph.findFirstStep(cabinet, gate, position, &level), tb_ispy::ISpyGraph::kGoBackUsingCross);
    EXPECT_EQ(gate, nullptr);

    // The task hints: while the chest is shut the vase's hint points at the chest with a text;
    // once it is open, at the vase.
    tb_ispy::TaskHintManager hints;
    hints.load(meta);
    ASSERT_EQ(hints.getTasks().count("vase"), 1u);
    ispy::Object* target = nullptr;
    const tb_ispy::TaskHintManager::HintEntry* entry = nullptr;
    hints.lookup(tasks, "vase", target, entry);
    EXPECT_EQ(target, chest);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "SAMPLE_HALL_HINT_CHEST");
    level.getFlags().setFlags("chest_opened");
    hints.lookup(tasks, "vase", target, entry);
    EXPECT_EQ(target, vase);

    // The level's other settings: the task panel adds tasks in mode 1, the phone rings with the
    // coins, and the level has a goal.
    EXPECT_EQ(meta.child("TaskShowerParams").getInt("tasksAddMode"), 1);
    const XmlNode call = meta.child("CellPhoneCall");
    ASSERT_TRUE(call.isValid());
    EXPECT_EQ(std::string(call.getString("condition")), "[coins_completed]");
    EXPECT_TRUE(fs::is_regular_file(call.getString("callerImagePath")));
    ASSERT_TRUE(meta.child("Goal").isValid());

    // The story file: the cast, then the start, end and phone dialogs in that order, each of
    // one "Frames" child but the start dialog's two (a dialog that offers the skip button).
    const XmlDocument story("levels/sample_hall_story.xml");
    ASSERT_TRUE(story.isLoaded());
    EXPECT_TRUE(story.child("Characters").child("character").isValid());
    std::vector<std::string> sequences;
    std::vector<std::string> lines;
    for (XmlNode sequence = story.child("Dialog").child("Sequence"); sequence.isValid(); sequence.next()) {
        sequences.push_back(sequence.getString("name"));
        int frames = 0;
        for (XmlNode child = sequence.child("Frames"); child.isValid(); child.next())
            ++frames;
        EXPECT_EQ(frames, sequences.back() == "Sample Hall_BEGIN" ? 2 : 1) << sequences.back();
        for (XmlNode group = sequence.child("Frames"); group.isValid(); group.next())
            for (XmlNode frame = group.child("Frame"); frame.isValid(); frame.next())
                lines.push_back(frame.getString("text"));
    }
    EXPECT_EQ(sequences,
              (std::vector<std::string>{"Sample Hall_BEGIN", "Sample Hall_END", call.getString("dialog")}));

    // Every text the level and its play name, in the tables the game reads.
    const std::set<std::string> texts = textIds({"languages/eng_texts.xml"});
    std::vector<std::string> needed = {"HINT_NO_OBJECT_0",
                                       "HINT_NO_OBJECT_1",
                                       "HINT_NO_OBJECT_2",
                                       "HINT_CHECK_OTHER_LOCATIONS",
                                       "HINT_PHONE_CALLING",
                                       "SELECT_ITEM_FOR_HINT",
                                       meta.child("Goal").getString("id"),
                                       "SAMPLE_HALL_CABINET_GOAL",
                                       "SAMPLE_HALL_CROWBAR_TIP",
                                       "SAMPLE_HALL_HINT_VASE",
                                       "SAMPLE_HALL_HINT_CHEST"};
    needed.insert(needed.end(), lines.begin(), lines.end());
    for (const char* name : {"clock", "chest"})
        for (const auto* list :
             {&level.findObject(name)->hoverMessages, &level.findObject(name)->clickMessages})
            for (const ispy::Object::Message& message : *list)
                needed.push_back(message.message);
    for (const std::string& id : needed)
        EXPECT_TRUE(texts.count(id)) << id;
    const std::set<std::string> levelTexts = textIds({"languages/eng_levels.xml"});
    for (const char* id : {"coins", "coins_multiple", "key", "note", "vase"})
        EXPECT_TRUE(levelTexts.count(id)) << id;

    // The sounds: the interface's from the game's list, the scene's from the level's own list;
    // every one from a file that is there.
    for (const char* id : {"hint_showobject", "hint_goto", "level_win", "phoneRing", "penalty_freezer"}) {
        const auto sounds = tbInterfaceSounds();
        const auto it = std::find_if(sounds.begin(), sounds.end(),
                                     [&](const InterfaceSound& s) { return s.id == std::string(id); });
        ASSERT_NE(it, sounds.end()) << id;
        EXPECT_TRUE(fs::is_regular_file(it->path)) << id;
    }
    for (const char* id : {"object_found", "wrong_click", "openworld_steps"}) {
        const std::vector<std::string>& ids = level.getSoundIds();
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        EXPECT_TRUE(mApp->sfxSystem->hasSound(id)) << id;
        EXPECT_GT(fs::file_size("sounds/" + std::string(id) + ".ogg"), 0u) << id;
    }

    // Nothing the level names was missing (no graph failure, no missing contour, no missing
    // object or layer of the close-up).
    const std::string log = logText();
    for (const char* part : {"ISpyGraph", "Failed to load contour", "WARNING"})
        EXPECT_EQ(log.find(part), std::string::npos) << part << "\n" << log;
}

// The rooms level and the two interface files of the game's hidden-object boards.
TEST_F(SampleLevels, TheRoomsLevelAndTheInterfaceFiles) {
    ispy::Level rooms;
    XmlDocument meta;
    rooms.load("levels/sample_rooms.xml", meta, true);
    expectPictures("levels/sample_rooms_room.xml");
    // One plain close-up behind its door; recharge mode with a skip time; no graph.
    auto* room = dynamic_cast<ispy::EmbeddedISpy*>(rooms.findSublocation("room"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getGate(), rooms.findObject("room_door"));
    // Beside it the garage, a traffic-jam room (its class lives above this library: here it is
    // only found by name and gate).
    ispy::SubLocationBase* garage = rooms.findSublocation("garage");
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->getGate(), rooms.findObject("garage_door"));
    EXPECT_NE(rooms.findObject("garage_oil"), nullptr);
    EXPECT_EQ(rooms.getSublocations().size(), 2u);
    ASSERT_TRUE(meta.child("Recharge").isValid());
    EXPECT_GT(meta.child("Recharge").getFloat("skip"), 0.0f);
    EXPECT_FALSE(meta.child("ISpyLevelGraph").isValid());

    // The rooms board's interface: skip button, inventory and objectives, no continue button.
    const XmlDocument roomsInterface("interface/tb_ispy/ispy_sokoban_rooms.xml");
    ASSERT_TRUE(roomsInterface.isLoaded());
    for (const char* element : {"SkipButton", "Inventory", "Objectives"})
        EXPECT_TRUE(roomsInterface.child(element).isValid()) << element;
    EXPECT_FALSE(roomsInterface.child("ContinueButton").isValid());

    // The hall board's interface: the flight with a spline file for each of the nine areas,
    // wrong clicks counted, the applied-item sparks, and the penalty cursor of the cursor set.
    const XmlDocument ispy("interface/tb_ispy/ispy.xml");
    ASSERT_TRUE(ispy.isLoaded());
    std::set<int> areas;
    for (XmlNode spline = ispy.child("FoundEffect").child("Spline"); spline.isValid(); spline.next()) {
        areas.insert(spline.getInt("area"));
        EXPECT_TRUE(fs::is_regular_file(spline.getString("path"))) << spline.getString("path");
    }
    EXPECT_EQ(areas, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(ispy.child("WrongClickProcessing").isValid());
    EXPECT_TRUE(ispy.child("WrongClickProcessing").getBool("enabled"));
    EXPECT_TRUE(fs::is_regular_file(ispy.child("AppliedOkEffect").getString("path")));
    EXPECT_GT(ispy.child("AppliedOkEffect").getFloat("stop"), 0.0f);
    const XmlDocument globals("globals.xml");
    bool penaltyCursor = false;
    for (XmlNode cursor = globals.child("Cursors").child("Cursor"); cursor.isValid(); cursor.next())
        penaltyCursor = penaltyCursor || (std::string(cursor.getString("name")) == "pointer_penalty" &&
                                          fs::is_regular_file(std::string(cursor.getString("img")) + ".png"));
    EXPECT_TRUE(penaltyCursor);
}

// The mini-games share one interface file: what its tips say holds on every screen that shows
// them, so none of them names a particular puzzle.
TEST_F(SampleLevels, TheSharedMiniGameInterfaceTipsNameNoPuzzle) {
    const XmlDocument shared("interface/iface_xmls/iface_minigame_default.xml");
    ASSERT_TRUE(shared.isLoaded());
    std::vector<std::string> tipIds;
    const auto collect = [&tipIds](const TiXmlNode* element, const auto& self) -> void {
        for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            if (child->ValueStr() == "Tooltip" && child->Attribute("textId") != nullptr)
                tipIds.emplace_back(child->Attribute("textId"));
            self(child, self);
        }
    };
    collect(shared.root().ToNode(), collect);
    ASSERT_FALSE(tipIds.empty());
    for (const std::string& id : tipIds) {
        std::string text = mApp->texts->getText(id);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* puzzle :
             {"car park", "parking", "flask", "molecule", "maze", "jigsaw", "juicer", "swap", "robot"})
            EXPECT_EQ(text.find(puzzle), std::string::npos) << id << " names \"" << puzzle << "\": " << text;
    }
}

} // namespace

// The match-3 boards in the game: the factory's creators on the executable's wiring.

#include "tests/app/scripted_run.h"

#include "game/level_factory.h"
#include "game/level_factory2.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tbapp_test::GameRunTest;

const std::string kSampleFile = "minigames/match3/sample_many.xml";

class Match3Factory : public GameRunTest {};

TEST_F(Match3Factory, Match3ManyAndTheBaseFactorysMatch3BuildTheMatch3Boards) {
    writeFile("m3_levels.xml", "<Level name=\"Many\" type=\"Match3Many\" xml_cfg_path=\"" + kSampleFile +
                                   "\" />\n<Level name=\"Plain\" type=\"Match3\" xml_cfg_path=\"" + kSampleFile + "\" />");
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    // The game's own factory has no row for "Match3Many" and falls back to the base slots.
    auto game = std::make_unique<LevelFactory2>(app.get(), "m3_levels.xml");
    std::unique_ptr<BoardInterface> many = game->createLevel("Many");
    auto* manyBoard = dynamic_cast<GameMatch3::Match3ManyBoard*>(many.get());
    ASSERT_NE(manyBoard, nullptr);
    EXPECT_TRUE(manyBoard->isLoaded());
    EXPECT_EQ(manyBoard->levelRecord().xml_cfg_path, kSampleFile);
    EXPECT_EQ(manyBoard->levelName(), "Many");
    EXPECT_NE(manyBoard->getEndPlaces(), nullptr);
    EXPECT_EQ(manyBoard->interfaceFile(), "interface/minigames.xml");
    LevelFactory base(app.get(), "m3_levels.xml");
    std::unique_ptr<BoardInterface> plain = base.createLevel("Plain");
    auto* plainBoard = dynamic_cast<GameMatch3::Match3Board*>(plain.get());
    ASSERT_NE(plainBoard, nullptr);
    EXPECT_EQ(dynamic_cast<GameMatch3::Match3ManyBoard*>(plain.get()), nullptr);
    EXPECT_TRUE(plainBoard->isLoaded());
    EXPECT_EQ(plainBoard->interfaceFile(), "interface/minigames.xml");
    many.reset();
    plain.reset();
    app->Shutdown();
}

} // namespace

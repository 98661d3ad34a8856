// "Sample Swap" of data/ played headless on the executable's wiring, through the input queue:
// built by the factory's "C2SwapPuzzle" creator with its scene, the hint button once recharged,
// solved by a scripted player (each loose tile swapped with the tile standing on its home), the closing
// sparks, "Finisher", the continue button; then again finished by the developer key F, and again by the skip.
// Its goal text and the help of its "?".

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "effects/four_state_button.h"
#include "effects/particle_system.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "minigames/tiles/swap/c2_swap_board.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"

#include "platform/crt_random.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using tbapp_test::GameRunTest;

constexpr const char* kSwapLevel = "Sample Swap";

class SwapRun : public GameRunTest {
protected:
    // The game at the main menu, then the swap sample entered by name and shown.
    std::unique_ptr<TbApp> startSample() {
        auto app = startActiveAtTheMainMenu();
        enterSample(*app);
        return app;
    }
    void enterSample(TbApp& app) {
        // The generator seeded here: the shuffle follows.
        platform::SRand(11);
        enterLevelAlone(app, kSwapLevel);
    }
    static C2SwapBoard* board(TbApp& app) { return dynamic_cast<C2SwapBoard*>(app.getCurrentWidget()); }
    static Kit::Point at(const Vec2f& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }
    static bool near(const Vec2f& a, const Vec2f& b) { return std::hypot(a.x - b.x, a.y - b.y) < 10.0f; }

    // The continue button slides in; its click ends the level with "level_win".
    void continueToTheEnd(TbApp& app, C2SwapBoard& b) {
        continueToTheNextLevel(app, continueShown(app, b), kSwapLevel);
    }
};

// The goal is written above the picture, and "?" says how two pieces trade places; clicked
// through, the help leaves the tiles where they lay.
TEST_F(SwapRun, TheGoalAndTheHelpSayHowToPlay) {
    auto app = startSample();
    C2SwapBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(), app->texts->getText("SAMPLE_SWAP_GOAL"));
    TbButton* question = b->interfaceHelpButton();
    ASSERT_NE(question, nullptr) << "the swap puzzle's interface has no \"?\"";
    auto* help = dynamic_cast<TutorialSequence*>(b->help());
    ASSERT_NE(help, nullptr);
    std::vector<Vec2f> before;
    for (const SwapCell& c : b->getCells())
        before.push_back(c.current);
    click(*app, screenCentre(*question));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return help->isRunning(); }, 100))
        << "the press on \"?\" started no help";
    EXPECT_EQ(help->sequenceName(help->currentSequence()), "swap_help");
    const auto& groups = help->groups(help->currentSequence());
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_FALSE(groups.front()->frames.empty());
    EXPECT_EQ(groups.front()->frames.front()->text, app->texts->getText("SAMPLE_SWAP_HELP"));
    // The spot holds every tile.
    for (const SwapCell& c : b->getCells())
        EXPECT_TRUE(groups.front()->spot.Contains(at(c.current).mX, at(c.current).mY));
    EXPECT_TRUE(clickThroughSequence(*app, help));
    EXPECT_FALSE(help->isRunning());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(near(b->getCells()[i].current, before[i])) << i;
    app->Shutdown();
}

// The hint's sparkles are what the player is shown: over each hinted tile of the sunset, bright
// or dark, they change a good part of the tile at once, and still show four seconds later, when
// a player who looked away from the board looks back.
TEST_F(SwapRun, TheHintsSparklesStandOutOverTheirTilesForSeconds) {
    auto app = startSample();
    C2SwapBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    HintButton* hint = b->findButtonById(C2MinigameBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(waitUntil(*app, [&] { return hint->isReady(); }));
    hoverAt(*app, screenCentre(*hint).mX, screenCentre(*hint).mY);
    const std::vector<std::uint32_t> before = drawFrame(*app).pixels;
    click(*app, screenCentre(*hint));
    ASSERT_EQ(b->getSparkles().size(), 2u);
    std::vector<Vec2f> tiles;
    for (const ParticlesWrapperPtr& sparkle : b->getSparkles()) {
        ASSERT_NE(sparkle->getSystem(), nullptr);
        tiles.emplace_back(sparkle->getSystem()->getX(), sparkle->getSystem()->getY());
    }
    // The share of a tile's 160 x 160 pixels that a player sees changed.
    const auto changedShare = [&](const Vec2f& centre) {
        const platform::Frame& frame = drawFrame(*app);
        int changed = 0;
        for (int y = static_cast<int>(centre.y) - 80; y < static_cast<int>(centre.y) + 80; ++y)
            for (int x = static_cast<int>(centre.x) - 80; x < static_cast<int>(centre.x) + 80; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                                      static_cast<std::size_t>(x);
                int most = 0;
                for (const int shift : {0, 8, 16})
                    most = std::max(most, std::abs(static_cast<int>((frame.pixels[i] >> shift) & 0xFF) -
                                                   static_cast<int>((before[i] >> shift) & 0xFF)));
                changed += most > 48 ? 1 : 0;
            }
        return static_cast<float>(changed) / (160.0f * 160.0f);
    };
    seconds(*app, 1.0f);
    for (const Vec2f& tile : tiles)
        EXPECT_GT(changedShare(tile), 0.15f) << "faint at " << tile.x << "," << tile.y;
    seconds(*app, 3.0f);
    for (const Vec2f& tile : tiles)
        EXPECT_GT(changedShare(tile), 0.03f) << "gone at " << tile.x << "," << tile.y;
}

TEST_F(SwapRun, TheSampleIsSolvedByHandThenByTheDeveloperKeyThenBySkipping) {
    auto app = startSample();
    // --- 1. the factory's board with its scene; no tile home; the skip button disabled ---
    C2SwapBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getLevel(), nullptr);
    EXPECT_EQ(b->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    ASSERT_EQ(b->getCells().size(), 6u);
    for (const SwapCell& c : b->getCells())
        EXPECT_FALSE(near(c.current, c.home));
    EXPECT_FLOAT_EQ(b->getSwapDuration(), 0.5f);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->mVisible);
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 20.0f);
    compareFrame(*app, "swap_start");

    // --- 2. the hint once recharged: a sparkle on each tile of the hinted pair, whose swap
    // places at least one of them ---
    HintButton* hint = b->findButtonById(C2MinigameBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->mVisible);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady(); }, 2000));
    EXPECT_TRUE(b->getSparkles().empty());
    (void)takePlays(*app);
    click(*app, screenCentre(*hint));
    EXPECT_TRUE(played(takePlays(*app), "hint_minigame"));
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), 1);
    ASSERT_EQ(b->getSparkles().size(), 2u);
    std::vector<const SwapCell*> hinted;
    for (const ParticlesWrapperPtr& sparkle : b->getSparkles()) {
        ASSERT_NE(sparkle->getSystem(), nullptr);
        const Vec2f at{sparkle->getSystem()->getX(), sparkle->getSystem()->getY()};
        for (const SwapCell& c : b->getCells())
            if (c.cellState == SwapCell::kLoose && near(c.current, at)) hinted.push_back(&c);
    }
    ASSERT_EQ(hinted.size(), 2u);
    EXPECT_TRUE(near(hinted[0]->current, hinted[1]->home) || near(hinted[1]->current, hinted[0]->home));
    seconds(*app, 0.5f);
    compareFrame(*app, "swap_hint");
    click(*app, at(hinted[0]->current));
    click(*app, at(hinted[1]->current));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getMovingTiles().empty(); }, 100));
    EXPECT_TRUE(hinted[0]->cellState == SwapCell::kPlaced || hinted[1]->cellState == SwapCell::kPlaced);

    // --- 3. the scripted player: each loose tile and the tile on its home ---
    (void)takePlays(*app);
    bool framed = false;
    for (int move = 0; move < 10 && b->getSwapState() == 0; ++move) {
        const SwapCell* loose = nullptr;
        const SwapCell* onHome = nullptr;
        for (const SwapCell& c : b->getCells())
            if (c.cellState == SwapCell::kLoose && loose == nullptr) loose = &c;
        ASSERT_NE(loose, nullptr);
        for (const SwapCell& c : b->getCells())
            if (&c != loose && c.cellState == SwapCell::kLoose && near(c.current, loose->home)) onHome = &c;
        ASSERT_NE(onHome, nullptr);
        click(*app, at(loose->current));
        EXPECT_EQ(b->getSelectedCell(), loose);
        if (!framed && move == 1) {
            // Part solved, one tile selected with its sparkle.
            seconds(*app, 0.6f);
            compareFrame(*app, "swap_selected");
            framed = true;
        }
        click(*app, at(onHome->current));
        EXPECT_EQ(b->getMovingTiles().size(), 2u);
        ASSERT_TRUE(stepUntil(
            *app, [&] { return b->getMovingTiles().empty(); }, 100));
        EXPECT_EQ(loose->cellState, SwapCell::kPlaced);
    }
    const std::vector<std::string> plays = takePlays(*app);
    EXPECT_TRUE(played(plays, "swap"));
    EXPECT_TRUE(played(plays, "object_found"));
    EXPECT_TRUE(played(plays, "fireworks"));
    // --- 4. the closing run, "Finisher", the finished mark, continue ---
    ASSERT_EQ(b->getSwapState(), 1);
    EXPECT_EQ(b->getFinalEffect().runners.size(), 4u);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getSwapState() == 2; }, 1000));
    EXPECT_TRUE(b->getLevel()->getFlags().checkCondition("finished"));
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return b->wasSkipped(); }, 10));
    continueToTheEnd(*app, *b);
    const std::string statistics = readFile(app->profiles->getFolder() + "statistics.xml");
    const std::size_t end =
        statistics.find("<LevelEnd ", statistics.find(std::string("name=\"") + kSwapLevel + "\""));
    ASSERT_NE(end, std::string::npos) << statistics;
    const std::string record = statistics.substr(end, statistics.find('\n', end) - end);
    EXPECT_NE(record.find("result=\"1\""), std::string::npos) << record;
    EXPECT_NE(record.find("hints_used=\"1\""), std::string::npos) << record;

    // --- 5. again, finished by F with the developer keys on (Ctrl+Alt+D) ---
    enterSample(*app);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    windows().InjectKeyDown(platform::VK_CONTROL);
    windows().InjectKeyDown(platform::VK_MENU);
    windows().InjectKeyPress('D');
    windows().InjectKeyUp(platform::VK_MENU);
    windows().InjectKeyUp(platform::VK_CONTROL);
    pump(*app);
    ASSERT_TRUE(app->mDeveloperKeysOn);
    windows().InjectKeyPress('F');
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(b->getSwapState(), 2);
    for (const SwapCell& c : b->getCells())
        EXPECT_TRUE(c.placedLayer->Visible);
    continueToTheEnd(*app, *b);
    windows().InjectKeyDown(platform::VK_CONTROL);
    windows().InjectKeyDown(platform::VK_MENU);
    windows().InjectKeyPress('D');
    windows().InjectKeyUp(platform::VK_MENU);
    windows().InjectKeyUp(platform::VK_CONTROL);
    pump(*app);
    ASSERT_FALSE(app->mDeveloperKeysOn);

    // --- 6. again, skipped after 20 s of play: the tiles glide home ---
    enterSample(*app);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 2300));
    (void)takePlays(*app);
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(b->isSkipped());
    EXPECT_FALSE(b->wasSkipped());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getMovingTiles().empty(); }, 150));
    for (const SwapCell& c : b->getCells())
        EXPECT_EQ(c.cellState, SwapCell::kPlaced);
    const std::vector<std::string> skipPlays = takePlays(*app);
    EXPECT_TRUE(played(skipPlays, "skip_puzzle"));
    EXPECT_TRUE(played(skipPlays, "fireworks"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->wasSkipped(); }, 1000));
    continueToTheEnd(*app, *b);
    app->Shutdown();
}

} // namespace

// "Sample Flask" of data/ played headless on the executable's wiring, through the input queue:
// built by the factory's "FindSingle" creator; a click on empty space, a wrong pair, then both
// right pairs, clicked at the molecules' bodies as they are in that frame; the last molecule's
// flight and the trail dying out; the continue button and the next level. Then again, skipped:
// one molecule of the kind to find is left, the same flight runs and the level ends.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameFindSingle::FindSinglePuzzle;
using GameFindSingle::MovingMolecula;
using tbapp_test::GameRunTest;

constexpr const char* kFlaskLevel = "Sample Flask";

class FlaskRun : public GameRunTest {
protected:
    static FindSinglePuzzle* board(TbApp& app) {
        return dynamic_cast<FindSinglePuzzle*>(app.getCurrentWidget());
    }
    // The screen point over the molecule's body now.
    static Kit::Point on(const FindSinglePuzzle& b, const MovingMolecula& m) {
        const physics::Vec p = b.world()->position(m.body());
        return {static_cast<int>(std::lround(p.x / 0.01f)),
                static_cast<int>(std::lround(768.0f - p.y / 0.01f))};
    }
    static std::vector<MovingMolecula*> ofType(const FindSinglePuzzle& b, int type) {
        std::vector<MovingMolecula*> found;
        for (const auto& m : b.molecules())
            if (m->typeIndex() == type) found.push_back(m.get());
        return found;
    }
    void clickOn(TbApp& app, const FindSinglePuzzle& b, const MovingMolecula& m) { click(app, on(b, m)); }
    // Phases 1 and 2 run, the trail dies, the skip path slides the continue button in.
    void flyOffAndContinue(TbApp& app, FindSinglePuzzle& b) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return b.phase() == FindSinglePuzzle::kPhaseFlying; }, 100));
        EXPECT_TRUE(played(takePlays(app), "combination_right"));
        EXPECT_TRUE(b.molecules().empty());
        ASSERT_TRUE(stepUntil(
            app, [&] { return b.phase() == FindSinglePuzzle::kPhaseFading; }, 600));
        EXPECT_FALSE(b.isFinished());
        ASSERT_TRUE(stepUntil(
            app, [&] { return b.isFinished(); }, 1500));
        EXPECT_TRUE(b.particleGraphics().empty());
        continueToTheNextLevel(app, continueShown(app, b), kFlaskLevel);
    }
};

TEST_F(FlaskRun, PairsCollectedByClicksLeaveOneMoleculeThatFliesOffThenTheSkipDoesTheSame) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, kFlaskLevel);
    FindSinglePuzzle* b = board(*app);
    ASSERT_NE(b, nullptr);
    // The goal, from the level's story file, written where the puzzle leaves room.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(),
              "Collect the molecules in pairs until a single one is left: it flies out of the flask.");
    // The molecules drift from the moment the board runs, and the loader's pace decides how many
    // updates it has had by now: the picture is compared outside the flask's glass.
    compareFrameOutside(*app, "flask_start", Kit::Rect(280, 200, 472, 476));
    // The puzzle has no hint to show: the interface's hint button is not offered, and a press
    // where it would stand spends no hint.
    expectNoHintOffered(*app, *b);
    EXPECT_EQ(b->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    ASSERT_EQ(b->molecules().size(), 5u);
    ASSERT_EQ(b->typeToFind(), 1);
    // Group 0 is red, group 1 blue, and the extra molecule blue: a red pair and three blue.
    const std::vector<MovingMolecula*> red = ofType(*b, 0);
    const std::vector<MovingMolecula*> blue = ofType(*b, 1);
    ASSERT_EQ(red.size(), 2u);
    ASSERT_EQ(blue.size(), 3u);

    // --- 1. empty space, then a red and a blue: no group ---
    (void)takePlays(*app);
    clickOn(*app, *b, *red[0]);
    EXPECT_EQ(b->selection().size(), 1u);
    click(*app, 60, 60);
    EXPECT_TRUE(b->selection().empty());
    clickOn(*app, *b, *red[0]);
    clickOn(*app, *b, *blue[0]);
    EXPECT_EQ(b->selection(), std::vector<MovingMolecula*>{blue[0]});
    EXPECT_TRUE(b->removing().empty());

    // --- 2. both right pairs: each plays the selection and the match, and fades ---
    (void)takePlays(*app);
    clickOn(*app, *b, *blue[1]);
    std::vector<std::string> plays = takePlays(*app);
    EXPECT_TRUE(played(plays, "select"));
    EXPECT_TRUE(played(plays, "puzzlematch"));
    EXPECT_EQ(b->removing().size(), 2u);
    clickOn(*app, *b, *red[0]);
    clickOn(*app, *b, *red[1]);
    EXPECT_TRUE(played(takePlays(*app), "puzzlematch"));
    EXPECT_EQ(b->molecules().size(), 1u);
    EXPECT_EQ(b->phase(), FindSinglePuzzle::kPhasePlaying) << "the last pair still fades";

    // --- 3. the blue one flies off, the trail dies out, the level ends ---
    flyOffAndContinue(*app, *b);

    // --- 4. again, skipped once the skip has recharged ---
    enterLevelAlone(*app, kFlaskLevel);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 2300));
    (void)takePlays(*app);
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    ASSERT_EQ(b->molecules().size(), 1u);
    EXPECT_EQ(b->molecules()[0]->typeIndex(), b->typeToFind());
    EXPECT_FALSE(b->wasSkipped());
    flyOffAndContinue(*app, *b);
    app->Shutdown();
}

} // namespace

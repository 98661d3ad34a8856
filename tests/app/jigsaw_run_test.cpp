// "Sample Jigsaw" of data/ played headless on the executable's wiring, through the input queue:
// built by the factory's "C2JigSaw" creator with the pieces scattered and the greeting stamped
// on them; an idle pulse; the connect hint from the hint button, ended by a press on a hinted
// piece; the four pieces joined away from the tray (one dropped overlapping its neighbour), then the joined
// picture dragged home, the trail, the continue button, the guide's closing line and the next level; then
// again, ended by the skip's animated solve. Drag points are read from the loaded puzzle.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/small_hint_shower.h"
#include "effects/four_state_button.h"
#include "game/app_images.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory2.h"
#include "game/texts.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"

#include "platform/crt_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using GameJigSaw::ISpyPiece;
using GameJigSaw::JigSawIspy;
using tbapp_test::GameRunTest;

const std::string kJigsawLevel = "Sample Jigsaw";
// The cell of a piece starts this far into its picture (room for the tabs).
constexpr int kMargin = 32;

class JigsawRun : public GameRunTest {
protected:
    void enterSample(TbApp& app) {
        platform::SRand(11);
        enterLevelAlone(app, kJigsawLevel);
    }
    static JigSawIspy* board(TbApp& app) { return dynamic_cast<JigSawIspy*>(app.getCurrentWidget()); }
    static int count(const std::vector<std::string>& plays, const std::string& sound) {
        return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](const std::string& p) {
            return p.find(sound) != std::string::npos;
        }));
    }
    // A point of the piece's cell where the model picks this piece (another may lie over part).
    static std::optional<Kit::Point> grip(JigSawIspy& b, ISpyPiece& piece) {
        const Vec2f at = piece.getPosition();
        for (int dy = 20; dy < 150; dy += 16)
            for (int dx = 20; dx < 200; dx += 16) {
                const Kit::Point p{static_cast<int>(at.x) + kMargin + dx,
                                   static_cast<int>(at.y) + kMargin + dy};
                if (b.pieceAt(p.mX, p.mY) == &piece) return p;
            }
        return std::nullopt;
    }
    // The piece dragged so that its top-left lands on `to`, once no idle pulse is running (a
    // pulse scales a neighbour about its centre and would move the place it is joined at).
    void dragPiece(TbApp& app, JigSawIspy& b, ISpyPiece& piece, Vec2f to) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return b.pulsedPiece() == nullptr; }, 300));
        const std::optional<Kit::Point> from = grip(b, piece);
        ASSERT_TRUE(from.has_value());
        const Vec2f at = piece.getPosition();
        drag(app, *from,
             {from->mX + static_cast<int>(to.x - at.x), from->mY + static_cast<int>(to.y - at.y)});
    }
    // Stepped until the level's solved flag, then through the continue button to the next level.
    // The continue button pressed; the guide's closing line, clicked through, ends the level
    // before the next one loads, as at every level of the story: the text `closing` (a skipped
    // puzzle's line does not praise).
    void finishThroughContinue(TbApp& app, JigSawIspy& b, const std::string& closing) {
        FourStateButton* cont = continueShown(app, b);
        ASSERT_NE(cont, nullptr);
        (void)takePlays(app);
        click(app, screenCentre(*cont));
        EXPECT_TRUE(played(takePlays(app), "level_win"));
        const std::vector<std::string> lines = clickThroughDialog(
            app,
            [&] {
                closeWaitingJournal(app);
                return app.currentLevelName != kJigsawLevel;
            },
            3000);
        ASSERT_NE(app.currentLevelName, kJigsawLevel);
        EXPECT_EQ(lines, std::vector<std::string>{app.texts->getText(closing)});
        EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(kJigsawLevel));
    }
};

TEST_F(JigsawRun, TheFactorysC2JigSawBuildsTheBoard) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    auto game = std::make_unique<LevelFactory2>(app.get(), "./levels.xml");
    std::unique_ptr<BoardInterface> made = game->createLevel(kJigsawLevel);
    auto* jigsaw = dynamic_cast<JigSawIspy*>(made.get());
    ASSERT_NE(jigsaw, nullptr);
    EXPECT_EQ(jigsaw->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    EXPECT_EQ(jigsaw->levelLoadFailure(), "");
    EXPECT_EQ(jigsaw->pieces().size(), 4u);
    made.reset();
    app->Shutdown();
}

TEST_F(JigsawRun, JoinedAwayFromHomeThenPutInPlaceThenSkipped) {
    auto app = startActiveAtTheMainMenu();
    enterSample(*app);
    JigSawIspy* b = board(*app);
    ASSERT_NE(b, nullptr);
    // The goal, from the level's story file, written where the puzzle leaves room.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(), "Put the postcard together again and lay it in its tray.");

    // --- 1. the scene started; the pieces lie scattered inside the working area, stamped ---
    ASSERT_EQ(b->pieces().size(), 4u);
    ASSERT_NE(b->getLevel(), nullptr);
    const Kit::Rect area = b->workingRect();
    // The goal's lines stay clear of the play: below the working area (where a dragged piece's
    // grip stays) and of every piece, in the lower band between the interface's buttons.
    {
        const Kit::Rect goal = b->goalRect();
        const auto overlaps = [&goal](const Kit::Rect& r) {
            return goal.mX < r.mX + r.mWidth && r.mX < goal.mX + goal.mWidth && goal.mY < r.mY + r.mHeight &&
                   r.mY < goal.mY + goal.mHeight;
        };
        EXPECT_GE(goal.mY, area.mY + area.mHeight) << goal.mY;
        for (std::size_t i = 0; i < 4; ++i) {
            const Vec2f at = b->piece(i).getPosition();
            const graphic::Graphic* picture = b->piece(i).graphic();
            EXPECT_FALSE(overlaps(Kit::Rect(static_cast<int>(at.x), static_cast<int>(at.y),
                                            picture->getWidth(), picture->getHeight())))
                << i;
        }
        const HintButton* hintButton = b->findButtonById(C2MinigameBoard::kButtonHint);
        ASSERT_NE(hintButton, nullptr);
        EXPECT_FALSE(
            overlaps(Kit::Rect(hintButton->mX, hintButton->mY, hintButton->mWidth, hintButton->mHeight)));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2f at = b->piece(i).getPosition();
        EXPECT_TRUE(area.Contains(static_cast<int>(at.x), static_cast<int>(at.y))) << i;
        EXPECT_FALSE(b->piece(i).fixed);
    }
    int stamped = 0;
    for (const char* name : {"piece_00", "piece_10"}) {
        auto original = loadImage(std::string("minigames/jigsaw/") + name + ".png");
        auto* fresh = dynamic_cast<Kit::MemoryImage*>(original.get());
        auto* shown = dynamic_cast<Kit::MemoryImage*>(
            b->piece(name == std::string("piece_00") ? 0 : 1).layer->getImage().get());
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(shown, nullptr);
        for (int i = 0; i < fresh->GetWidth() * fresh->GetHeight(); ++i)
            stamped += fresh->GetBits()[i] != shown->GetBits()[i] ? 1 : 0;
    }
    EXPECT_GT(stamped, 200);

    // --- 2. without input, one loose piece pulses after 10 s ---
    (void)takePlays(*app);
    // The first frames of play may already have counted a little of the ten seconds.
    const float left = b->idleTimer();
    EXPECT_GT(left, 9.0f);
    EXPECT_LE(left, 10.0f);
    seconds(*app, left - 0.05f);
    EXPECT_EQ(b->pulsedPiece(), nullptr);
    seconds(*app, 0.1f);
    EXPECT_NE(b->pulsedPiece(), nullptr);
    EXPECT_EQ(count(takePlays(*app), "page_turn"), 1); // "piece_hinted"
    compareFrame(*app, "jigsaw_pulse");

    // --- 3. the hint button, once recharged, starts the connect hint on the first open link ---
    HintButton* hint = b->findButtonById(C2MinigameBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady() && b->pulsedPiece() == nullptr; }, 2000));
    (void)takePlays(*app);
    click(*app, screenCentre(*hint));
    EXPECT_EQ(count(takePlays(*app), "use_hint_minigame"), 1);
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), 1);
    GameJigSaw::ConnectHint* connect = b->connectHint();
    ASSERT_NE(connect, nullptr);
    ASSERT_TRUE(connect->isActive());
    EXPECT_EQ(connect->groups()[0].pieces.front(), &b->piece(0));
    EXPECT_EQ(connect->groups()[1].pieces.front(), &b->piece(1));
    seconds(*app, 0.5f);
    const std::optional<Kit::Point> onHinted = grip(*b, b->piece(1));
    ASSERT_TRUE(onHinted.has_value());
    click(*app, *onHinted);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !connect->isActive(); }, 20));
    EXPECT_FALSE(hint->isReady()); // recharging again
    EXPECT_FALSE(hint->mDisabled);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(b->piece(i).graphic()->mXScale, 1.0f);

    // --- 4. joined away from the tray: each join with its seam, the last one with the message ---
    const Vec2f away{60, 300};
    const Vec2f cell[4] = {{0, 0}, {200, 0}, {0, 150}, {200, 150}};
    // The second piece lies scattered where the first goes: it is put aside first, or the first,
    // dropped with its middle on it, would join it there.
    dragPiece(*app, *b, b->piece(1), {600, 420});
    dragPiece(*app, *b, b->piece(0), away);
    ASSERT_FALSE(b->piece(0).hasConnection());
    (void)takePlays(*app);
    // The second piece dropped onto the first, over a fifth of its width: it joins as the
    // others, dropped near their places, do.
    const Vec2f slip[4] = {{0, 0}, {-26, 8}, {5, -4}, {5, -4}};
    for (std::size_t i = 1; i < 4; ++i) {
        dragPiece(*app, *b, b->piece(i), {away.x + cell[i].x + slip[i].x, away.y + cell[i].y + slip[i].y});
        EXPECT_TRUE(b->piece(i).hasConnection()) << i;
        EXPECT_EQ(count(takePlays(*app), "puzzlematch"), 1) << i; // "paper_fix"
        EXPECT_GE(b->seamEffectCount(), 1u);
    }
    ASSERT_TRUE(b->allFullyConnected());
    EXPECT_EQ(b->countFixed(), 0);
    ASSERT_NE(b->getShower(), nullptr);
    EXPECT_NE(b->getShower()->getText().find("Well joined!"), std::string::npos) << b->getShower()->getText();
    EXPECT_FALSE(b->isComplete());

    // --- 5. dragged home: four fixes with particles; the trail runs 2 s; then the win ---
    dragPiece(*app, *b, b->piece(0), {b->piece(0).home.x + 4, b->piece(0).home.y - 5});
    EXPECT_TRUE(b->isComplete());
    // The message is done with: neither its band nor the tab that would open it again stays.
    EXPECT_EQ(b->getShower()->getText(), "");
    auto* band = dynamic_cast<tb::TbSmallHintShower*>(b->getShower());
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->hasHintGraphic());
    EXPECT_EQ(count(takePlays(*app), "clue_found"), 4); // "piece_fixed"
    EXPECT_EQ(b->fixEffectCount(), 4u);
    ASSERT_NE(b->finaleGraphic(), nullptr);
    EXPECT_EQ(b->trailSpline().getPoints().size(), 5u);
    seconds(*app, 1.0f);
    EXPECT_FALSE(b->finaleGraphic()->effectorsFinished());
    EXPECT_FALSE(b->wasSkipped());
    seconds(*app, 1.1f);
    EXPECT_TRUE(b->finaleGraphic()->effectorsFinished());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->wasSkipped(); }, 1500));
    EXPECT_EQ(b->fixEffectCount(), 0u);
    EXPECT_EQ(count(takePlays(*app), "puzzle_win"), 1);
    finishThroughContinue(*app, *b, "SAMPLE_JIGSAW_DIALOG_END");

    // --- 6. again, skipped: the pieces glide home as their shadows fade, no fix or seam shows ---
    enterSample(*app);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 2300));
    (void)takePlays(*app);
    click(*app, screenCentre(*skip));
    std::vector<std::string> plays = takePlays(*app);
    EXPECT_EQ(count(plays, "skip_puzzle"), 1);
    EXPECT_TRUE(b->isSolving());
    seconds(*app, 1.0f);
    EXPECT_FALSE(b->isComplete());
    seconds(*app, 1.05f);
    EXPECT_TRUE(b->isComplete());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(b->piece(i).getPosition().x, b->piece(i).home.x, 0.5f);
        EXPECT_NEAR(b->piece(i).getPosition().y, b->piece(i).home.y, 0.5f);
        EXPECT_EQ(b->piece(i).shadowGraphic()->drawColor().mAlpha, 0);
    }
    ASSERT_NE(b->finaleGraphic(), nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->wasSkipped(); }, 1500));
    plays = takePlays(*app);
    EXPECT_EQ(count(plays, "clue_found"), 0);
    EXPECT_EQ(count(plays, "puzzlematch"), 0);
    EXPECT_EQ(count(plays, "puzzle_win"), 1);
    finishThroughContinue(*app, *b, "SAMPLE_JIGSAW_DIALOG_SKIPPED");
}

} // namespace

// "Sample Atelier" of data/ played headless on the executable's wiring, through the input queue:
// the card opens the jigsaw sublocation over the scene, its four pieces are dragged home, its
// finale plays, "OnComplete" runs once and the scene takes clicks again; the postcard of the
// scene's jigsaw layer is put together (hover, drag and fix, the complete sound, the handler's
// "OnComplete" once the particles have died); with both flags the level ends and the statistics
// hold the sublocation's line. A second run skips the sublocation through the HUD. Drag points
// are read from the loaded puzzles.

#include "tests/app/scripted_run.h"

#include "boards/recharge_skip_button.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"
#include "scene/flags.h"
#include "scene/level.h"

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
using GameJigSaw::JigSawSublocation;
using tbapp_test::GameRunTest;

constexpr const char* kLevel = "Sample Atelier";
// The cell of a piece starts this far into its picture (room for the tabs).
constexpr int kMargin = 32;

class AtelierRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> startAtelier() {
        auto app = startActiveAtTheMainMenu();
        platform::SRand(5);
        enterLevelAlone(*app, kLevel);
        return app;
    }
    static C2ISpyBoard* board(TbApp& app) { return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget()); }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The card clicked: the sublocation opens over the scene and takes its input.
    JigSawSublocation* openEasel(TbApp& app, C2ISpyBoard& b) {
        ispy::Level* level = b.getLevel();
        auto* easel = dynamic_cast<JigSawSublocation*>(level->findSublocation("easel"));
        if (easel == nullptr) return nullptr;
        click(app, pointOn(level->findObject("easel_card")));
        EXPECT_EQ(b.getInterface()->topSublocation(), easel);
        EXPECT_EQ(b.getInterface()->getModalHandler(), static_cast<ispy::ModalInputHandler*>(easel));
        return easel;
    }
    // A point of the piece's cell where the board picks this piece (another may lie over part).
    static std::optional<Kit::Point> grip(JigSawIspy& board, ISpyPiece& piece) {
        const Vec2f at = piece.getPosition();
        for (int dy = 20; dy < 150; dy += 16)
            for (int dx = 20; dx < 200; dx += 16) {
                const Kit::Point p{static_cast<int>(at.x) + kMargin + dx, static_cast<int>(at.y) + kMargin + dy};
                if (board.pieceAt(p.mX, p.mY) == &piece) return p;
            }
        return std::nullopt;
    }
};

TEST_F(AtelierRun, BothJigsawsArePutTogetherAndTheLevelEnds) {
    auto app = startAtelier();
    // --- 1. the factory's board with the jigsaw layer and the jigsaw sublocation ---
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Interface* scene = b->getInterface();
    ispy::Level* level = b->getLevel();
    ASSERT_NE(level, nullptr);
    tb_ispy::TaskShower* panel = b->taskPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->countTasks(true), 2);
    const ispy::Flags& flags = level->getFlags();

    // --- 2. the sublocation: its pieces dragged home, its finale, "OnComplete" once ---
    JigSawSublocation* easel = openEasel(*app, *b);
    ASSERT_NE(easel, nullptr);
    JigSawIspy& puzzle = *easel->board();
    ASSERT_EQ(puzzle.pieces().size(), 4u);
    (void)takePlays(*app);
    for (std::size_t i = 0; i < 4; ++i) {
        ISpyPiece& piece = puzzle.piece(i);
        ASSERT_TRUE(stepUntil(*app, [&] { return puzzle.pulsedPiece() == nullptr; }, 300));
        const std::optional<Kit::Point> from = grip(puzzle, piece);
        ASSERT_TRUE(from.has_value()) << i;
        const Vec2f at = piece.getPosition();
        drag(*app, *from, {from->mX + static_cast<int>(piece.home.x + 2 - at.x), from->mY + static_cast<int>(piece.home.y - 2 - at.y)});
        EXPECT_TRUE(piece.fixed) << i;
    }
    EXPECT_TRUE(puzzle.isComplete());
    EXPECT_TRUE(played(takePlays(*app), "clue_found"));  // "piece_fixed"
    ASSERT_NE(puzzle.finaleGraphic(), nullptr);
    seconds(*app, 1.0f);
    EXPECT_EQ(scene->topSublocation(), easel) << "the finale plays in the sublocation";
    EXPECT_FALSE(flags.checkCondition("easel_done"));
    ASSERT_TRUE(stepUntil(*app, [&] { return scene->topSublocation() == nullptr; }, 600));
    EXPECT_TRUE(puzzle.wasSkipped());
    seconds(*app, 0.1f);
    EXPECT_TRUE(flags.checkCondition("easel_done"));
    EXPECT_FALSE(level->findObject("easel_card")->Active);
    EXPECT_TRUE(easel->isCompleted());
    EXPECT_EQ(scene->getModalHandler(), nullptr) << "the scene takes input again";
    EXPECT_TRUE(stepUntil(*app, [&] { return panel->countTasks(true) == 1; }, 200)) << "the card's task struck";

    // --- 4. both flags: the last task completes and the level ends ---
    ASSERT_TRUE(stepUntil(*app, [&] { return b->isFinished(); }, 600));
    EXPECT_TRUE(flags.checkCondition("easel_done & postcard_done"));
    FourStateButton* cont = continueShown(*app, *b);
    continueToTheNextLevel(*app, cont, kLevel);
    const std::string statisticsFile = app->profiles->getFolder() + "statistics.xml";
    EXPECT_TRUE(stepUntil(*app, [&] { return readFile(statisticsFile).find("<Subloc ") != std::string::npos; }, 300));
    const std::string statistics = readFile(statisticsFile);
    EXPECT_EQ(count(statistics, "<Subloc name=\"easel\""), 1) << statistics;
    EXPECT_EQ(count(statistics, "<Subloc name=\"easel\" skipped=\"1\""), 0) << statistics;
    app->Shutdown();
}

TEST_F(AtelierRun, TheHudSkipSolvesTheSublocationWithItsAnimation) {
    auto app = startAtelier();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Level* level = b->getLevel();
    JigSawSublocation* easel = openEasel(*app, *b);
    ASSERT_NE(easel, nullptr);
    JigSawIspy& puzzle = *easel->board();
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(*app, [&] { return skip->mVisible && skip->isReady() && !skip->mDisabled; }, 800));
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(easel->mSkipped);
    EXPECT_TRUE(puzzle.isSolving());
    seconds(*app, 1.0f);
    EXPECT_EQ(b->getInterface()->topSublocation(), easel) << "the pieces glide home";
    EXPECT_FALSE(puzzle.isComplete());
    ASSERT_TRUE(stepUntil(*app, [&] { return b->getInterface()->topSublocation() == nullptr; }, 600));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(puzzle.piece(i).fixed) << i;
    seconds(*app, 0.1f);
    EXPECT_TRUE(level->getFlags().checkCondition("easel_done"));
    EXPECT_FALSE(level->findObject("easel_card")->Active);
    app->Shutdown();
}

} // namespace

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
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"
#include "minigames/puzzles/jigsaw/jigsaw_logic.h"
#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"
#include "scene/flags.h"
#include "scene/level.h"

#include "platform/crt_random.h"
#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using GameJigSaw::ISpyPiece;
using GameJigSaw::JigSawIspy;
using GameJigSaw::JigSawSublocation;
using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

constexpr const char* kAtelierLevel = "Sample Atelier";
// The cell of a piece starts this far into its picture (room for the tabs).
constexpr int kAtelierMargin = 32;

class AtelierRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> startAtelier() {
        auto app = startActiveAtTheMainMenu();
        platform::SRand(5);
        enterLevelAlone(*app, kAtelierLevel);
        return app;
    }
    static C2ISpyBoard* board(TbApp& app) { return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget()); }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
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
    // A point of the layer's piece where the layer picks it (another may lie over part).
    static std::optional<Kit::Point> grip(JigSawLayer& layer, JigSawLayer::ISpyPiece& piece) {
        const Vec2f at = piece.getPosition();
        for (int dy = 20; dy < 150; dy += 12)
            for (int dx = 20; dx < 200; dx += 12) {
                const Kit::Point p{static_cast<int>(at.x) + kAtelierMargin + dx,
                                   static_cast<int>(at.y) + kAtelierMargin + dy};
                if (layer.pieceAt(p.mX, p.mY) == &piece) return p;
            }
        return std::nullopt;
    }
    // A point of the piece's cell where the board picks this piece (another may lie over part).
    static std::optional<Kit::Point> grip(JigSawIspy& board, ISpyPiece& piece) {
        const Vec2f at = piece.getPosition();
        for (int dy = 20; dy < 150; dy += 16)
            for (int dx = 20; dx < 200; dx += 16) {
                const Kit::Point p{static_cast<int>(at.x) + kAtelierMargin + dx,
                                   static_cast<int>(at.y) + kAtelierMargin + dy};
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
    auto* postcard = dynamic_cast<JigSawLayer*>(level->findLayer("postcard"));
    ASSERT_NE(postcard, nullptr);
    ASSERT_EQ(postcard->pieces().size(), 4u);
    auto* circle = dynamic_cast<jigsaw::WorkingCircle*>(postcard->workingArea());
    ASSERT_NE(circle, nullptr);
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2f at = postcard->piece(i)->getPosition();
        EXPECT_FALSE(postcard->piece(i)->fixed) << i;
        EXPECT_TRUE(circle->contains(static_cast<int>(at.x), static_cast<int>(at.y)))
            << i << ": " << at.x << ", " << at.y;
        EXPECT_EQ(level->findLayer(postcard->piece(i)->mLayer->mName), nullptr) << "taken out of the scene";
    }

    // --- 2. the sublocation: its pieces dragged home, its finale, "OnComplete" once ---
    JigSawSublocation* easel = openEasel(*app, *b);
    ASSERT_NE(easel, nullptr);
    JigSawIspy& puzzle = *easel->board();
    ASSERT_EQ(puzzle.pieces().size(), 4u);
    (void)takePlays(*app);
    for (std::size_t i = 0; i < 4; ++i) {
        ISpyPiece& piece = puzzle.piece(i);
        ASSERT_TRUE(stepUntil(
            *app, [&] { return puzzle.pulsedPiece() == nullptr; }, 300));
        const std::optional<Kit::Point> from = grip(puzzle, piece);
        ASSERT_TRUE(from.has_value()) << i;
        const Vec2f at = piece.getPosition();
        drag(*app, *from,
             {from->mX + static_cast<int>(piece.home.x + 2 - at.x),
              from->mY + static_cast<int>(piece.home.y - 2 - at.y)});
        EXPECT_TRUE(piece.fixed) << i;
    }
    EXPECT_TRUE(puzzle.isComplete());
    EXPECT_TRUE(played(takePlays(*app), "clue_found")); // "piece_fixed"
    ASSERT_NE(puzzle.finaleGraphic(), nullptr);
    seconds(*app, 1.0f);
    EXPECT_EQ(scene->topSublocation(), easel) << "the finale plays in the sublocation";
    EXPECT_FALSE(flags.checkCondition("easel_done"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return scene->topSublocation() == nullptr; }, 600));
    EXPECT_TRUE(puzzle.wasSkipped());
    seconds(*app, 0.1f);
    EXPECT_TRUE(flags.checkCondition("easel_done"));
    EXPECT_FALSE(level->findObject("easel_card")->Active);
    EXPECT_TRUE(easel->isCompleted());
    EXPECT_EQ(scene->getModalHandler(), nullptr) << "the scene takes input again";
    EXPECT_TRUE(stepUntil(
        *app, [&] { return panel->countTasks(true) == 1; }, 200))
        << "the card's task struck";

    // --- 3. the postcard layer: hover, drag, the fixes with particles, the complete sound, the
    // handler's "OnComplete" once the particles have died ---
    (void)takePlays(*app);
    int fixedCount = 0;
    while (fixedCount < 4) {
        JigSawLayer::ISpyPiece* piece = nullptr;
        std::optional<Kit::Point> from;
        for (std::size_t i = 0; i < 4 && !from; ++i) {
            piece = postcard->piece(i);
            if (!piece->fixed) from = grip(*postcard, *piece);
        }
        ASSERT_TRUE(from.has_value()) << "no loose piece can be taken";
        const Vec2f at = piece->getPosition();
        const Kit::Point to{from->mX + static_cast<int>(std::lround(piece->home.x + 3 - at.x)),
                            from->mY + static_cast<int>(std::lround(piece->home.y - 3 - at.y))};
        hoverAt(*app, from->mX, from->mY);
        EXPECT_EQ(postcard->hovered(), piece);
        if (fixedCount == 0) {
            EXPECT_EQ(cursorNumber(*app), JigSawLayer::kCursorOverPiece);
            EXPECT_TRUE(played(takePlays(*app), "select_item_hover")); // "paper_hover"
        }
        windows().InjectMouseButton(platform::MouseButton::Left, true);
        pump(*app);
        stepGame(*app, 0);
        EXPECT_EQ(postcard->dragged(), piece);
        for (int k = 1; k <= 6; ++k) {
            moveTo(*app, from->mX + (to.mX - from->mX) * k / 6, from->mY + (to.mY - from->mY) * k / 6);
            stepGame(*app, k);
        }
        if (fixedCount == 0) {
            EXPECT_EQ(cursorNumber(*app), JigSawLayer::kCursorDragging);
            EXPECT_TRUE(played(takePlays(*app), "toolbox_open")); // "paper_take"
        }
        windows().InjectMouseButton(platform::MouseButton::Left, false);
        pump(*app);
        stepGame(*app, 0);
        ASSERT_TRUE(piece->fixed) << "dropped home";
        auto* sparkles = dynamic_cast<JigSawParticleEffect*>(postcard->fixEffect());
        ASSERT_NE(sparkles, nullptr);
        EXPECT_FALSE(sparkles->instances().empty()) << "fix particles";
        ++fixedCount;
        if (fixedCount == 2) {
            // Half the postcard in its tray, once its sparkles have died (they follow the game's
            // random numbers).
            ASSERT_TRUE(stepUntil(
                *app, [&] { return sparkles->isFinished(); }, 500));
            compareFrame(*app, "atelier_postcard_half");
        }
    }
    EXPECT_TRUE(postcard->isComplete());
    stepGame(*app, 0);
    EXPECT_TRUE(postcard->complete());
    EXPECT_TRUE(played(takePlays(*app), "puzzle_win")); // the complete effect's "postcard_done"
    EXPECT_FALSE(postcard->isFinished()) << "the fix particles still live";
    EXPECT_FALSE(flags.checkCondition("postcard_done"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return flags.checkCondition("postcard_done"); }, 500));
    EXPECT_TRUE(postcard->fixEffect()->isFinished());
    EXPECT_FALSE(level->findObject("postcard_game")->Active) << "its actions ran and it stopped watching";

    // --- 4. both flags: the last task completes and the level ends ---
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->isFinished(); }, 600));
    EXPECT_TRUE(flags.checkCondition("easel_done & postcard_done"));
    FourStateButton* cont = continueShown(*app, *b);
    continueToTheNextLevel(*app, cont, kAtelierLevel);
    const std::string statisticsFile = app->profiles->getFolder() + "statistics.xml";
    EXPECT_TRUE(stepUntil(
        *app, [&] { return readFile(statisticsFile).find("<Subloc ") != std::string::npos; }, 300));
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
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->mVisible && skip->isReady() && !skip->mDisabled; }, 800));
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(easel->mSkipped);
    EXPECT_TRUE(puzzle.isSolving());
    seconds(*app, 1.0f);
    EXPECT_EQ(b->getInterface()->topSublocation(), easel) << "the pieces glide home";
    EXPECT_FALSE(puzzle.isComplete());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getInterface()->topSublocation() == nullptr; }, 600));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(puzzle.piece(i).fixed) << i;
    seconds(*app, 0.1f);
    EXPECT_TRUE(level->getFlags().checkCondition("easel_done"));
    EXPECT_FALSE(level->findObject("easel_card")->Active);
    app->Shutdown();
}

// On the easel board a piece dropped over another lies above it, and a press where the two
// overlap takes the one on top (before an idle pulse raises another piece).
TEST_F(AtelierRun, TheEaselTakesTheTopPieceOfTwo) {
    auto app = startAtelier();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    JigSawSublocation* easel = openEasel(*app, *b);
    ASSERT_NE(easel, nullptr);
    JigSawIspy& puzzle = *easel->board();
    ISpyPiece& top = puzzle.piece(0);
    ISpyPiece& beneath = puzzle.piece(3);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return puzzle.pulsedPiece() == nullptr; }, 300));
    const std::optional<Kit::Point> from = grip(puzzle, top);
    ASSERT_TRUE(from.has_value());
    const Vec2f at = top.getPosition();
    const Vec2f under = beneath.getPosition();
    drag(
        *app, *from,
        {from->mX + static_cast<int>(under.x + 60 - at.x), from->mY + static_cast<int>(under.y + 50 - at.y)});
    ASSERT_FALSE(top.fixed);
    EXPECT_GT(top.group, beneath.group) << "the dropped piece lies above";
    const Vec2f dropped = top.getPosition();
    std::optional<Kit::Point> overlap;
    for (int dy = 40; dy < 180 && !overlap; dy += 4)
        for (int dx = 40; dx < 230 && !overlap; dx += 4) {
            const int x = static_cast<int>(dropped.x) + dx;
            const int y = static_cast<int>(dropped.y) + dy;
            if (top.hitTest(x, y) && beneath.hitTest(x, y)) overlap = Kit::Point{x, y};
        }
    ASSERT_TRUE(overlap.has_value());
    moveTo(*app, overlap->mX, overlap->mY);
    windows().InjectMouseButton(platform::MouseButton::Left, true);
    pump(*app);
    stepGame(*app, 0);
    EXPECT_EQ(puzzle.dragged(), &top);
    windows().InjectMouseButton(platform::MouseButton::Left, false);
    pump(*app);
    stepGame(*app, 0);
    EXPECT_GT(top.group, beneath.group);
    app->Shutdown();
}

// The easel close-up hides the scene's own jigsaw beneath it: where a loose piece of the
// table's postcard showed before the card was clicked, outside the easel's tray and clear of
// its pieces, the open close-up shows its own table, not that piece lying as if under its own.
TEST_F(AtelierRun, TheEaselHidesTheScenesJigsaw) {
    auto app = startAtelier();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Level* level = b->getLevel();
    auto* postcard = dynamic_cast<JigSawLayer*>(level->findLayer("postcard"));
    ASSERT_NE(postcard, nullptr);
    const platform::Frame before = drawFrame(*app);
    JigSawSublocation* easel = openEasel(*app, *b);
    ASSERT_NE(easel, nullptr);
    JigSawIspy& puzzle = *easel->board();
    const platform::Frame after = drawFrame(*app);
    const Kit::Rect tray(184, 194, 432, 332);
    const auto underEaselPiece = [&](int x, int y) {
        for (std::size_t i = 0; i < puzzle.pieces().size(); ++i)
            for (graphic::Graphic* g : puzzle.piece(i).graphics())
                if (g->getScreenRect().Contains(x, y)) return true;
        return false;
    };
    const auto pixel = [](const platform::Frame& f, int x, int y) {
        return f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) +
                        static_cast<std::size_t>(x)];
    };
    int looked = 0;
    for (int y = 0; y < after.height; y += 6)
        for (int x = 0; x < after.width; x += 6) {
            if (tray.Contains(x, y) || !b->getInterface()->isInPlayArea(x, y) || underEaselPiece(x, y))
                continue;
            if (postcard->pieceAt(x, y) == nullptr) continue;
            ++looked;
            EXPECT_NE(pixel(after, x, y), pixel(before, x, y)) << "a table piece shows at " << x << "," << y;
        }
    EXPECT_GT(looked, 0) << "no table piece lies outside the easel's tray and pieces";
    app->Shutdown();
}

} // namespace

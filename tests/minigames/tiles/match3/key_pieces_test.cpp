// Key pieces: the set's limit, appearing, the arc flight, the flight sound and the random adder.

#include "effects/time_modifiers.h"
#include "minigames/tiles/match3/key_pieces.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using GameMatch3::KeyPiece;
using GameMatch3::KeyPieces;

namespace {

// Drives a KeyPieces set and single pieces by hand, with no board around them. A piece goes from
// waitingPieces to releasedPieces when it is drawn, is then told to appear() or flyTo(), and moves
// on as update() is ticked. The tests play the board's part themselves: they push a piece into
// collectedPieces when it counts as collected, and they reseed the generators before a draw whose
// outcome they need to know.
class KeyPiecesTest : public match3_test::Match3Test {
protected:
    // Two 40 × 40 pieces and one without "endpos".
    XmlNode piecesNode(const std::string& limit) {
        // limit is pasted in as attribute text, so an empty string yields an element with no
        // max_at_a_time at all, which one test relies on. The two particle children must stay in
        // the element, because the loading test asks the set for both kinds of particles.
        return element("<KeyPieces " + limit + R"( shadow_path="m3/a_shadow.png" appear_scale="0.5" scale="1">
            <piece path="m3/b.png"><endpos x="600" y="40"/></piece>
            <piece path="m3/a.png"><endpos x="620" y="90"/></piece>
            <piece path="m3/c.png"/>
            <KeyPieceOnElementParticles path="ps/fountain.ps"/><KeyPieceFlyParticles path="ps/fountain.ps"/></KeyPieces>)",
                       "KeyPieces");
    }
    static void run(KeyPiece& piece, int ticks) {
        // Steps of 0.01 s rather than one long step, so the effectors pass through their
        // intermediate states: run(piece, 51) is 0.51 s of play.
        for (int i = 0; i < ticks; ++i)
            piece.update(0.01f);
    }
};

} // namespace

TEST_F(KeyPiecesTest, TheSetReadsEveryPieceAndItsLimit) {
    KeyPieces pieces;
    pieces.load(piecesNode(R"(max_at_a_time="1")"));
    // An ASSERT, because the lines below index up to allPieces[2].
    ASSERT_EQ(pieces.allPieces.size(), 3u);
    EXPECT_EQ(pieces.waitingPieces.size(), 3u);
    EXPECT_EQ(pieces.maxAtATime, 1);
    EXPECT_EQ(pieces.allPieces[1]->endX, 620.0f);
    EXPECT_EQ(pieces.allPieces[2]->endX, 0.0f); // no "endpos": (0, 0)
    EXPECT_EQ(pieces.allPieces[2]->endY, 0.0f);
    // Pieces share the one shadow owned by the set and hold a plain pointer to it, so the set has
    // to outlive its pieces' use of it.
    EXPECT_EQ(pieces.allPieces[0]->shadow, pieces.shadow.get());
    EXPECT_EQ(pieces.allPieces[0]->appearScale, 0.5f);
    EXPECT_TRUE(pieces.newOnElementParticles());
    EXPECT_TRUE(pieces.newFlyParticles());

    // The file form reads the same element.
    writeFile("level.xml", R"(<KeyPieces max_at_a_time="2"><piece path="m3/b.png"/></KeyPieces>)");
    const KeyPieces fromFile("level.xml");
    EXPECT_EQ(fromFile.allPieces.size(), 1u);
    EXPECT_EQ(fromFile.maxAtATime, 2);
    // A file that does not exist leaves an empty set and does not stop the load with an error.
    const KeyPieces missing("missing.xml");
    EXPECT_TRUE(missing.allPieces.empty());
}

TEST_F(KeyPiecesTest, OnlyMaxAtATimePiecesRestOnTheBoard) {
    KeyPieces pieces;
    pieces.load(piecesNode(R"(max_at_a_time="1")"));
    // Makes the run repeatable; the expectations below hold whichever piece is drawn.
    platform::SRand(5);
    KeyPiece* first = pieces.takeRandomPiece();
    ASSERT_NE(first, nullptr);
    // The limit counts pieces that are released but not yet collected. With a limit of 1 and first
    // still out, the draw is refused and waitingPieces stays at two.
    EXPECT_EQ(pieces.takeRandomPiece(), nullptr); // one rests
    EXPECT_EQ(pieces.waitingPieces.size(), 2u);
    // Collecting first frees the single place on the board, so the next draw succeeds.
    pieces.collectedPieces.push_back(first);
    KeyPiece* second = pieces.takeRandomPiece();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    pieces.collectedPieces.push_back(second);
    // The third piece goes straight to the collected list, which takes the waiting count from 3
    // through 2 and 1 to 0.
    pieces.collectedPieces.push_back(pieces.takeRandomPiece());
    EXPECT_TRUE(pieces.waitingPieces.empty());

    // No waiting piece: none, whatever the limit.
    pieces.maxAtATime = 100;
    // All three pieces are collected and the limit is 100, so the limit cannot be the cause: the
    // null comes from the empty waiting list.
    EXPECT_EQ(pieces.takeRandomPiece(), nullptr);

    // Without "max_at_a_time" nothing is ever released.
    KeyPieces unlimited;
    unlimited.load(piecesNode(""));
    EXPECT_EQ(unlimited.takeRandomPiece(), nullptr);
}

TEST_F(KeyPiecesTest, TheDrawIsTheRuntimeGeneratorModuloTheWaitingCount) {
    KeyPieces pieces;
    pieces.load(piecesNode(R"(max_at_a_time="3")"));
    // A copy taken before the draw, because takeRandomPiece() removes the drawn piece from the
    // set's own list.
    std::vector<KeyPiece*> waiting = pieces.waitingPieces;
    platform::SRand(42);
    const int r = platform::Rand();
    // Seeding again with the same value makes the set's draw see the very number just read into r.
    platform::SRand(42);
    KeyPiece* taken = pieces.takeRandomPiece();
    // With three pieces waiting the index is r % 3: an r of 7 would take index 1 and leave indexes
    // 0 and 2 waiting.
    EXPECT_EQ(taken, waiting[static_cast<std::size_t>(r) % 3]);
    waiting.erase(waiting.begin() + r % 3);
    EXPECT_EQ(pieces.waitingPieces, waiting); // the others keep their order
    EXPECT_EQ(pieces.releasedPieces, std::vector<KeyPiece*>{taken});
}

TEST_F(KeyPiecesTest, AnAppearingPieceFadesInAndGrowsToItsScale) {
    // The arguments after the path are the resting scale 1.5, the appearing scale 0.5, the end
    // point and the shadow. Here the piece has no shadow.
    KeyPiece piece("m3/b.png", 1.5f, 0.5f, 0, 0, nullptr);
    EXPECT_EQ(piece.graphic->mXScale, 1.5f);
    (void)mApp->takeSounds();
    piece.appear();
    EXPECT_EQ(soundsNaming("object_spawn"), std::vector<std::string>{"play object_spawn"});
    // appear() puts the graphic in its starting state at once, fully transparent and at the
    // appearing scale, so no frame shows it at full size before the first tick.
    EXPECT_EQ(piece.graphic->mColor.mAlpha, 0);
    EXPECT_FLOAT_EQ(piece.graphic->mXScale, 0.5f);
    // The fade is finished well before the growth: alpha must be full by 0.51 s, while the scale
    // is given until 1.01 s. The odd tick beyond the round figure absorbs rounding in the sum of
    // 0.01f steps.
    run(piece, 51);
    EXPECT_EQ(piece.graphic->mColor.mAlpha, 255);
    run(piece, 50);
    EXPECT_FLOAT_EQ(piece.graphic->mXScale, 1.5f);
    EXPECT_FLOAT_EQ(piece.graphic->mYScale, 1.5f);
    EXPECT_TRUE(piece.graphic->effectorsFinished());
}

TEST_F(KeyPiecesTest, TheArcSwingsOutToTheSideAndBackIn) {
    // With a linear curve the two halves are start + sin(πt)(side − start) and
    // side + (1 − cos(π(t − ½)))(end − side).
    match3_test::Canvas canvas(10, 10);
    // Serves as the owner of a graphic; the piece's own flight is not used here.
    KeyPiece carrier("m3/b.png", 1, 1, 0, 0, nullptr);
    // Runs for 1 s from (100, 200) to (300, 600), swinging out to x = 20 on the way. The side lies
    // left of both ends, so the path has to turn back.
    graphic::EffectorPtr arc(new graphic::ArcMoveVerticalEffector(0, 1, false, 100, 200, 300, 600, 20, {}));
    carrier.graphic->addEffector(arc);
    const float pi = 3.14159265f;
    struct Case {
        float t, x, y;
    };
    // y runs linearly, 400 pixels over the second. x follows the sine: at 0.25 it is 100 − 0.7071
    // · 80, about 43.4, and at 0.75 it is 20 + 0.2929 · 280, about 102. At 0.5 both halves meet at
    // the side.
    const Case cases[] = {{0.0f, 100, 200},
                          {0.25f, 100 + std::sin(pi * 0.25f) * -80, 300},
                          {0.5f, 20, 400},
                          {0.75f, 20 + (1 - std::cos(pi * 0.25f)) * 280, 500},
                          {1.0f, 300, 600}};
    float at = 0;
    for (const Case& c : cases) {
        // updateEffectors() takes elapsed time, not a position in time, so the difference to the
        // last case is passed. The first call passes 0 and must already place the graphic at the
        // start point.
        carrier.graphic->updateEffectors(c.t - at);
        at = c.t;
        EXPECT_NEAR(carrier.graphic->mCenter.x, c.x, 0.01f) << c.t;
        EXPECT_NEAR(carrier.graphic->mCenter.y, c.y, 0.01f) << c.t;
    }
}

TEST_F(KeyPiecesTest, AFlightWidensOnTheWayAndEndsAtItsPlace) {
    KeyPiece piece("m3/b.png", 1, 0.5f, 600, 40, nullptr);
    piece.graphic->setCenter(200, 300);
    // Gives the piece particles beforehand, so that the check after flyTo() shows them being
    // dropped.
    piece.setParticles(ParticlesWrapperPtr(new ParticlesWrapper("ps/fountain.ps")));
    piece.flyTo(750);
    EXPECT_TRUE(piece.flying);
    EXPECT_FALSE(piece.particles); // the board gives it the fly particles afterwards
    // The side x is reached where the "inc" progress is ½: 1 − cos(πu/2) = ½ at u = 2/3.
    float maxX = 0;
    float maxScale = 0;
    // 200 ticks of 0.01 s cover the 2 s flight. The maxima are sampled on every tick because both
    // the widening and the swing are gone again by the end.
    for (int tick = 1; tick <= 200; ++tick) {
        piece.update(0.01f);
        maxX = std::max(maxX, piece.graphic->mCenter.x);
        maxScale = std::max(maxScale, piece.graphic->mXScale);
        // Halfway in time the piece is at its widest, stretched in x alone. The eased path lags
        // behind: progress is 1 − cos(π/4), about 0.293, which puts x near 638, still short of the
        // side.
        if (tick == 100) {
            EXPECT_NEAR(piece.graphic->mXScale, 4.0f, 1e-3f);
            EXPECT_EQ(piece.graphic->mYScale, 1.0f);
            EXPECT_LT(piece.graphic->mCenter.x, 750.0f);
        }
        // Two thirds of the 2 s is 1.333 s, so tick 133 is the one closest to the turning point.
        if (tick == 133) {
            EXPECT_NEAR(piece.graphic->mCenter.x, 750.0f, 0.5f);
        }
    }
    EXPECT_NEAR(maxX, 750.0f, 0.05f);
    EXPECT_NEAR(maxScale, 4.0f, 1e-3f);
    // One tick more than the flight's length, since 200 additions of 0.01f may end a hair short of
    // 2 s. Only after the finish are position and scale compared exactly.
    piece.update(0.01f);
    EXPECT_EQ(piece.graphic->mLeftTop, Vec2f(600, 40));
    EXPECT_EQ(piece.graphic->mXScale, 1.0f);
}

TEST_F(KeyPiecesTest, TheFlightSoundIsUpWhileAnyPieceFlies) {
    KeyPiece early("m3/b.png", 1, 1, 600, 40, nullptr);
    KeyPiece late("m3/a.png", 1, 1, 650, 40, nullptr);
    early.flyTo(50);
    // Gives early a lead of 1 s, so in the loop below it lands around tick 100 and late around
    // tick 200.
    run(early, 100);
    late.flyTo(750);
    (void)mApp->takeSounds();
    // The board updates collected pieces in the order collected: the last word of a tick wins.
    std::vector<std::string> lastOfTick;
    for (int tick = 0; tick < 220; ++tick) {
        early.update(0.01f);
        late.update(0.01f);
        const std::vector<std::string> calls = soundsNaming("object_fly");
        // Both pieces share one sound, and its volume is written on every tick, even after both
        // have landed. A tick without a call would leave calls.back() undefined.
        ASSERT_FALSE(calls.empty()) << tick;
        lastOfTick.push_back(calls.back());
    }
    EXPECT_EQ(lastOfTick.front(), "setVolume object_fly 1");
    // By now early has landed and late is still in the air. late is updated second, so its volume
    // of 1 is what remains after the tick.
    EXPECT_EQ(lastOfTick[150], "setVolume object_fly 1");
    // After 220 ticks both flights are over and the last word is silence.
    EXPECT_EQ(lastOfTick.back(), "setVolume object_fly 0");
    EXPECT_EQ(mApp->mSounds->getVolume("object_fly"), 0.0f);
}

TEST_F(KeyPiecesTest, TheOverlayDrawsTheShadowAndAMovingPiece) {
    KeyPieces pieces;
    pieces.load(piecesNode(R"(max_at_a_time="1")"));
    KeyPiece& piece = *pieces.allPieces[0];
    piece.graphic->setCenter(50, 50);
    match3_test::Canvas canvas(100, 100);
    // The shadow is shared by the set, so drawing a piece first has to move it to that piece's
    // centre.
    piece.drawOverlay(&canvas.g);
    EXPECT_EQ(pieces.shadow->mCenter, Vec2f(50, 50));
    // The mask keeps the green channel, to which the shadow adds nothing here; any green in the
    // pixel would come from the piece's own picture.
    EXPECT_EQ(canvas.at(50, 50) & 0x00FF00u, 0u); // at rest: only the shadow
    piece.appear();
    // At 0.6 s the fade is complete but the piece still grows, so it is both visible and moving.
    run(piece, 60);
    // A fresh canvas, so that pixels of the first drawing cannot satisfy the check.
    match3_test::Canvas moving(100, 100);
    piece.drawOverlay(&moving.g);
    EXPECT_NE(moving.at(50, 50) & 0x00FF00u, 0u); // still growing: drawn on top
}

TEST_F(KeyPiecesTest, TheRandomAdderAttachesByItsCoefficient) {
    KeyPieces pieces;
    pieces.load(piecesNode(R"(max_at_a_time="3")"));
    // Kept outside the loops: it stays without a piece through the zero coefficient and is offered
    // one again when the set has run dry.
    std::unique_ptr<GameMatch3::Match3Element> element = mTypes.createElement("a");
    GameMatch3::NewKeyPieceInFalling never(0.0f, &pieces);
    Kit::SeedRand(1);
    for (int i = 0; i < 100; ++i)
        never.tryAttach(element.get());
    EXPECT_EQ(element->keyPiece, nullptr);

    GameMatch3::NewKeyPieceInFalling always(1.0f, &pieces);
    // Each element is destroyed at the end of its round, but the piece it carried belongs to the
    // set and still counts as on the board.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<GameMatch3::Match3Element> next = mTypes.createElement("b");
        always.tryAttach(next.get());
        ASSERT_NE(next->keyPiece, nullptr) << i;
        EXPECT_TRUE(next->keyPiece->particles);
        EXPECT_EQ(next->keyPiece->graphic->mColor.mAlpha, 0); // appearing
        // If this second call drew a piece as well, the three pieces would be used up after two
        // rounds and the ASSERT would fail at i = 2.
        always.tryAttach(next.get());                         // already carries one: nothing
    }
    EXPECT_EQ(pieces.onBoardCount(), 3);
    always.tryAttach(element.get()); // none waiting
    EXPECT_EQ(element->keyPiece, nullptr);
    always.tryAttach(nullptr);
}

TEST_F(KeyPiecesTest, TheTargetIsAFreeElementOfTheShareRowByRandomColumnsThenFromTheLeft) {
    KeyPieces pieces;
    pieces.load(piecesNode(R"(max_at_a_time="3")"));
    constexpr std::uint32_t kSeed = 7;
    // The columns the generator gives a four-wide grid after kSeed, in order.
    platform::SRand(kSeed);
    // Column draws are taken modulo the grid's width of 4.
    const int firstDraw = platform::Rand() % 4;
    int secondDraw = firstDraw;
    int drawsToSecond = 1;
    // Repeats the redraw that a carrying column causes. Draws of 1, 1, 3 would give secondDraw 3
    // and drawsToSecond 3, because the first draw is counted too.
    while (secondDraw == firstDraw) {
        secondDraw = platform::Rand() % 4;
        ++drawsToSecond;
    }
    struct Case {
        const char* name;
        std::size_t collected, total;
        int tries;
        std::vector<int> carriers; // columns of the target row already carrying a piece
        bool emptyRow;             // the target row holds no elements
        int expectRow;
        int expectColumn; // -1: no target
        int expectDraws;  // generator values used
    };
    // The row is collected / total of the way from row 0 to row 3, cut to a whole number: 2/3 · 3
    // is 2, and 1/5 · 3 is 0.6, hence 0. Within that row random columns are tried up to the given
    // number of tries, and then the row is scanned from the left. Neither step leaves the row, so
    // a row with no free element yields null.
    const std::vector<Case> cases = {
        {"none collected: the top row, the first random column", 0, 3, 10000, {}, false, 0, firstDraw, 1},
        {"two of three over rows 0 to 3: row 2", 2, 3, 10000, {}, false, 2, firstDraw, 1},
        {"three of four: 2.25 truncates to row 2", 3, 4, 10000, {}, false, 2, firstDraw, 1},
        {"one of five: 0.6 truncates to row 0", 1, 5, 10000, {}, false, 0, firstDraw, 1},
        {"a column that carries a piece is drawn again",
         0,
         3,
         10000,
         {firstDraw},
         false,
         0,
         secondDraw,
         drawsToSecond},
        {"no tries: the first free element from the left", 0, 3, 0, {0, 1}, false, 0, 2, 0},
        {"every try misses: the first free element from the left",
         0,
         3,
         1,
         {firstDraw},
         false,
         0,
         firstDraw == 0 ? 1 : 0,
         1},
        {"a row of carriers gives none after all its tries", 0, 3, 50, {0, 1, 2, 3}, false, 0, -1, 50},
        {"an empty row gives none after all its tries", 2, 3, 50, {}, true, 2, -1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(4, "abca");
        if (c.emptyRow) rows[static_cast<std::size_t>(c.expectRow)] = "....";
        GameMatch3::Match3Grid& grid = gridFrom(rows);
        // The same piece is hung on every listed column; the choice depends on whether an element
        // carries one, not on which.
        for (int column : c.carriers)
            grid.getCell(column, c.expectRow)->keyPiece = pieces.allPieces.at(0).get();
        platform::SRand(kSeed);
        GameMatch3::Match3Element* target =
            GameMatch3::pickKeyPieceTarget(grid, c.collected, c.total, c.tries);
        // The value that follows the pick reveals how many were used: after reseeding and skipping
        // expectDraws values, the generator must return the same one.
        const int next = platform::Rand();
        platform::SRand(kSeed);
        for (int i = 0; i < c.expectDraws; ++i)
            (void)platform::Rand();
        EXPECT_EQ(next, platform::Rand()) << "the generator was not drawn " << c.expectDraws << " times";
        if (c.expectColumn < 0) {
            EXPECT_EQ(target, nullptr);
        } else {
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->row, c.expectRow);
            EXPECT_EQ(target->column, c.expectColumn);
            // The pick leaves the element untouched; attaching a piece to it is the caller's job.
            EXPECT_EQ(target->keyPiece, nullptr);
        }
        // The grid comes from the fixture while pieces is local to this test, so the borrowed
        // pointers are taken back before the set is destroyed.
        for (int column : c.carriers)
            grid.getCell(column, c.expectRow)->keyPiece = nullptr;
    }
}

// Removal, selection, swap, shuffle-out and the drawers of every element state.

#include "effects/effectors.h"
#include "minigames/tiles/match3/key_pieces.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_remover.h"
#include "minigames/tiles/match3/match3_selection.h"
#include "minigames/tiles/match3/match3_shuffle_remover.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using GameMatch3::Match3Element;
using GameMatch3::Match3Grid;

namespace {

// Drives the machines that take elements out of the grid or exchange them, and checks what they
// report and draw. The tests advance time by hand, mostly in steps of 0.01, or set a machine's
// elapsed time directly; then they read the recorder's log, or the centre, colour and picture that
// the last draw left on an element. Elements handed to a machine belong to it, so tests keep plain
// pointers only to look at them while it still holds them. Expected positions rest on a grid at
// (100, 80) with cells of 50 pixels.
constexpr int kLeft = 100;
constexpr int kMachineTop = 80;
constexpr int kMachineCell = 50;

// One object stands in for the handlers of three machines and writes their calls into a single
// log, so a test can check both the number and the order of reports.
class MachineRecorder : public GameMatch3::Match3RemoverHandler,
                        public GridSwapperHandler,
                        public GameMatch3::Match3ShuffleRemoverHandler {
public:
    explicit MachineRecorder(const GameMatch3::Match3Remover* remover = nullptr) : mRemover(remover) {}
    void onAllRemoved() override { log.push_back("all removed"); }
    void onKeyPieceReleased(GameMatch3::KeyPiece*) override {
        // The number of active entries at the moment of the call tells whether the piece is
        // released before or after its element joins the fading ones. Without a remover the text
        // says 0.
        log.push_back("piece released, holders " +
                      std::to_string(mRemover != nullptr ? mRemover->active.size() : 0));
    }
    void onElementRemoved(Match3Element* element) override { log.push_back("removed " + element->type); }
    void onSwapFinished() override { log.push_back("swap finished"); }
    void onShuffleDone() override { log.push_back("shuffle done"); }
    std::vector<std::string> log;
    // Not owned and may be null; the remover has to be alive whenever a piece is released.
    const GameMatch3::Match3Remover* mRemover;
};

class Match3MachinesTest : public match3_test::Match3Test {
protected:
    void SetUp() override {
        Match3Test::SetUp();
        // Needs the base SetUp first, because mDrawer is created there and the grid drawer takes a
        // plain pointer to it.
        mGridDrawer = std::make_unique<GameMatch3::Match3GridDrawer>(kLeft, kMachineTop, kMachineCell,
                                                                     kMachineCell, mDrawer.get());
    }
    void TearDown() override {
        // Released before the base fixture is torn down, so it does not outlive the picture drawer
        // it points to.
        mGridDrawer.reset();
        Match3Test::TearDown();
    }
    // The limit is attribute text pasted into the tag, such as max_at_a_time="2". The node holds
    // three pieces, the last without an end position.
    XmlNode keyPiecesNode(const std::string& limit) {
        return element("<KeyPieces " + limit + R"( shadow_path="m3/a_shadow.png" appear_scale="0.5" scale="1">
            <piece path="m3/b.png"><endpos x="600" y="40"/></piece>
            <piece path="m3/c.png"><endpos x="620" y="90"/></piece>
            <piece path="m3/a.png"/>
            <KeyPieceOnElementParticles path="ps/fountain.ps"/><KeyPieceFlyParticles path="ps/fountain.ps"/></KeyPieces>)",
                       "KeyPieces");
    }
    std::unique_ptr<GameMatch3::Match3GridDrawer> mGridDrawer;
};

} // namespace

TEST_F(Match3MachinesTest, TheRemoverDeletesInWholeTicksAndReportsEachBatchOnce) {
    MachineRecorder recorder;
    GameMatch3::Match3Remover remover(0.3f, mGridDrawer.get(), &recorder);
    for (int i = 0; i < 10; ++i)
        remover.add(mTypes.createElement("b"));
    int update = 0;
    // The bound of 100 updates ends the loop with a failed check instead of a hang if the remover
    // never empties.
    while (!remover.empty() && update < 100) {
        ++update;
        remover.update(0.01f);
        if (update == 30) {
            EXPECT_TRUE(recorder.log.empty());
        }
    }
    // 30 float steps of 0.01 stay just below 0.3: the 31st update finishes.
    EXPECT_EQ(update, 31);
    // Ten elements give ten "removed" entries and a single "all removed", which comes after the
    // whole batch.
    ASSERT_EQ(recorder.log.size(), 11u);
    EXPECT_EQ(recorder.log.front(), "removed b");
    EXPECT_EQ(recorder.log.back(), "all removed");
    // An empty remover stays silent, so the end of a batch is not reported a second time.
    remover.update(0.01f);
    EXPECT_EQ(recorder.log.size(), 11u);
}

TEST_F(Match3MachinesTest, APieceIsHandedOverBeforeItsElementFades) {
    // Remover and recorder refer to each other, so the remover is built without a handler and gets
    // it once the recorder exists.
    GameMatch3::Match3Remover remover(0.3f, mGridDrawer.get(), nullptr);
    MachineRecorder recorder(&remover);
    remover.handler = &recorder;
    GameMatch3::KeyPiece piece("m3/b.png", 1, 1, 0, 0, nullptr);
    std::unique_ptr<Match3Element> carrier = mTypes.createElement("a");
    carrier->setKeyPiece(&piece);
    // add takes the owner away; this pointer stays valid because the remover keeps the element
    // until its fade is over, and no update runs here.
    Match3Element* fading = carrier.get();
    remover.add(std::move(carrier));
    // The report comes from inside add, before the element is in the active list, hence 0 holders.
    EXPECT_EQ(recorder.log, std::vector<std::string>{"piece released, holders 0"});
    EXPECT_EQ(fading->keyPiece, nullptr);
    match3_test::Canvas canvas;
    remover.draw(&canvas.g);
    // With its piece gone the element fades with the normal picture, not with the empty one used
    // while it carries a piece.
    EXPECT_EQ(fading->graphic->mImage, mDrawer->normalRecord("a")->image);
}

TEST_F(Match3MachinesTest, TheFadeEasesOutAndAZeroTimeIsOverAtOnce) {
    EXPECT_EQ(GameMatch3::fadeAlpha(0.0f), 255);
    // At half time 181 of 255 is left, more than half, so the fade starts slowly and speeds up
    // towards the end.
    EXPECT_EQ(GameMatch3::fadeAlpha(0.5f), 181);
    EXPECT_EQ(GameMatch3::fadeAlpha(1.0f), 0);
    // Progress past 1 is held at alpha 0, so a late tick cannot give a negative value.
    EXPECT_EQ(GameMatch3::fadeAlpha(2.0f), 0);

    struct Case {
        const char* name;
        float animTime, elapsed;
        int alpha;
    };
    // 0.15 of 0.3 is half way and gives 181 as above. A time of zero or less counts as already
    // over, with alpha 0 from the first draw.
    const Case cases[] = {
        {"half way", 0.3f, 0.15f, 181}, {"no anim_time", 0.0f, 0.0f, 0}, {"negative", -1.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMatch3::Match3Remover remover(c.animTime, mGridDrawer.get(), nullptr);
        std::unique_ptr<Match3Element> element = mTypes.createElement("a");
        // The element comes from the type table and not from a grid, so its cell is set by hand;
        // the remover needs it to know where to draw: 100 + 2 * 50 + 25 = 225.
        element->column = 2;
        element->row = 1;
        Match3Element* fading = element.get();
        remover.add(std::move(element));
        // Set directly, so that the fraction is exact and no update can delete the element before
        // it is drawn.
        remover.active[0]->elapsed = c.elapsed;
        match3_test::Canvas canvas(400, 300);
        // Switched on beforehand so that the last check proves draw leaves it off, whatever state
        // it finds.
        canvas.g.SetColorizeImages(true);
        remover.draw(&canvas.g);
        EXPECT_EQ(fading->graphic->mColor.mAlpha, c.alpha);
        EXPECT_EQ(fading->shadowGraphic->mColor.mAlpha, c.alpha);
        EXPECT_EQ(fading->centerX, 225.0f); // drawn in the cell it was matched in
        EXPECT_FALSE(canvas.g.GetColorizeImages());
    }
}

TEST_F(Match3MachinesTest, TheRemoverKnowsWhatFadesWhere) {
    GameMatch3::Match3Remover remover(0.3f, mGridDrawer.get(), nullptr);
    std::unique_ptr<Match3Element> element = mTypes.createElement("a");
    element->column = 2;
    element->row = 4;
    remover.add(std::move(element));
    // Six rows, so that row 5 exists below the fading cell (2,4). The remover reads only the
    // column and row of the elements it is asked about.
    Match3Grid& grid = gridFrom({"abc", "abc", "abc", "abc", "abc", "abc"});
    EXPECT_TRUE(remover.isRemovingAt(2, 4));
    EXPECT_FALSE(remover.isRemovingAt(2, 3));
    EXPECT_TRUE(remover.isRemovingBelow(*grid.getCell(2, 0)));
    // The element's own row counts as below: row 4 is true for a fade in row 4, while row 5 is
    // already past it.
    EXPECT_TRUE(remover.isRemovingBelow(*grid.getCell(2, 4)));
    EXPECT_FALSE(remover.isRemovingBelow(*grid.getCell(2, 5)));
    EXPECT_FALSE(remover.isRemovingBelow(*grid.getCell(1, 0)));
}

TEST_F(Match3MachinesTest, TheSwapperTellsOncePerExchangeAndRemembersTheForwardPair) {
    Match3Grid& grid = gridFrom({"ab", "cc"});
    Match3Element* a = grid.getCell(0, 0);
    Match3Element* b = grid.getCell(1, 0);
    MachineRecorder recorder;
    GridSwapper swapper(&grid, 0.2f, &recorder);
    swapper.start(0, 0, 1, 0);
    // Both cells are empty during the swap, but the elements keep their old column and row until
    // complete writes the new ones.
    EXPECT_EQ(grid.getCell(0, 0), nullptr); // lifted out while it runs
    EXPECT_EQ(a->column, 0);
    // Half a second for a swap of 0.2, so updates go on long after the end and the log must still
    // have one entry.
    for (int i = 0; i < 50; ++i)
        swapper.update(0.01f);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"swap finished"});
    // complete puts the pair into each other's cells and updates their stored positions. The pair
    // is remembered so that a board can undo a swap without a match.
    swapper.complete();
    EXPECT_EQ(letters(grid), (std::vector<std::string>{"ba", "cc"}));
    EXPECT_EQ(a->column, 1);
    EXPECT_EQ(swapper.undoFirst, a);
    // No match: the board swaps the pair back with begin, which keeps the undo pair.
    swapper.begin(swapper.undoFirst->column, swapper.undoFirst->row, swapper.undoSecond->column,
                  swapper.undoSecond->row);
    EXPECT_EQ(swapper.undoFirst, a);
    for (int i = 0; i < 20; ++i)
        swapper.update(0.01f);
    EXPECT_EQ(recorder.log.size(), 2u);
    swapper.complete();
    EXPECT_EQ(letters(grid), (std::vector<std::string>{"ab", "cc"}));
    // Finishing the way back clears the pair. If it stayed, a board that sees an undo pair after a
    // swap without a match would swap back and forth without end.
    EXPECT_EQ(swapper.undoFirst, nullptr);
    EXPECT_EQ(swapper.undoSecond, nullptr);
    swapper.complete(); // idle: nothing changes
    EXPECT_EQ(letters(grid), (std::vector<std::string>{"ab", "cc"}));
    EXPECT_EQ(b->column, 1);
}

TEST_F(Match3MachinesTest, BeginOnAnEmptyCellStartsNothing) {
    Match3Grid& grid = gridFrom({"a.", "cc"});
    MachineRecorder recorder;
    GridSwapper swapper(&grid, 0.2f, &recorder);
    // Cell (1,0) is empty. Both cells have to be filled before either is lifted out, otherwise the
    // element at (0,0) would be lost from the grid.
    swapper.start(0, 0, 1, 0);
    EXPECT_FALSE(swapper.isRunning());
    EXPECT_NE(grid.getCell(0, 0), nullptr);
    for (int i = 0; i < 50; ++i)
        swapper.update(0.01f);
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(Match3MachinesTest, TheSwapDrawerEasesEachElementIntoTheOthersCell) {
    Match3Grid& grid = gridFrom({"ab", "cc"});
    Match3Element* a = grid.getCell(0, 0);
    Match3Element* b = grid.getCell(1, 0);
    struct Case {
        const char* name;
        float animTime, elapsed;
        float aX, bX; // drawn centres
    };
    // Cell centres 125 and 175: a quarter of 50 at half time.
    const Case cases[] = {{"start", 0.2f, 0.0f, 125, 175},
                          {"half time", 0.2f, 0.1f, 137.5f, 162.5f},
                          {"over", 0.2f, 0.3f, 175, 125},
                          {"no anim_time", 0.0f, 0.0f, 175, 125}};
    GameMatch3::Match3GridDrawer drawer(kLeft, kMachineTop, kMachineCell, kMachineCell, mDrawer.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSwapper swapper(&grid, c.animTime, nullptr);
        swapper.start(0, 0, 1, 0);
        // The time is set by hand in place of updates, so each case draws one exact moment of the
        // swap.
        swapper.elapsed = c.elapsed;
        GameMatch3::Match3SwapperDrawer swapDrawer(&swapper, &drawer);
        match3_test::Canvas canvas(300, 200);
        swapDrawer.draw(&canvas.g);
        // At half time the eased fraction is 0.25, so a is drawn near 125 + 0.25 * 50 = 137.5 and
        // b near 175 - 12.5 = 162.5. Once the time is over, or with no time at all, both stand in
        // the other's cell.
        EXPECT_NEAR(a->centerX, c.aX, 1.0f); // whole pixels: the rectangle's x is truncated
        EXPECT_NEAR(b->centerX, c.bX, 1.0f);
        EXPECT_EQ(a->centerY, 105.0f);
        if (c.elapsed == 0.1f) {
            EXPECT_FLOAT_EQ(swapDrawer.easedFraction(), 0.25f);
        }
        // Back into the grid as it was.
        grid.setCell(0, 0, a);
        // start lifted both elements out and this test never calls complete, so without this the
        // next case would find empty cells and start nothing.
        grid.setCell(1, 0, b);
    }
}

TEST_F(Match3MachinesTest, TheSelectionFramesTheCellAndGivesTheTypesSparkle) {
    Match3Grid& grid = gridFrom({"ab", "cc"});
    writePicture("m3/frame.png", 10, 10, 0xFFFFFF00u);
    GameMatch3::Match3Selection selection(
        element(
            R"(<Selection path="m3/frame.png" width="60" height="60"><selection_particle path="ps/fountain.ps"/></Selection>)",
            "Selection"),
        &mTypes, mGridDrawer.get());
    // Sparkles are matched to types by index, so this single one belongs to "a", the first type.
    ASSERT_EQ(selection.sparkles.size(), 1u);
    Match3Element* a = grid.getCell(0, 0);
    selection.select(a);
    ASSERT_TRUE(a->particles);
    match3_test::Canvas canvas(300, 200);
    selection.draw(&canvas.g);
    // cellRect(60, 60, 0, 0) = {95, 75, 60, 60}; the blend rounds 255 down to 254.
    EXPECT_EQ(canvas.at(95, 75), 0xFFFEFE00u);
    EXPECT_EQ(canvas.at(154, 134), 0xFFFEFE00u);
    EXPECT_EQ(canvas.at(94, 75), 0xFF000000u);
    EXPECT_EQ(canvas.at(155, 134), 0xFF000000u);

    // The sparkle stops once and stays on the element until it has died out.
    selection.deselect();
    EXPECT_EQ(selection.selected, nullptr);
    ASSERT_TRUE(a->particles);
    EXPECT_TRUE(a->particles->isStopped());
    // Stopped particles live on for a while, and the element's own update drops them when they are
    // done. 2000 steps are 20 seconds, a limit against an endless loop.
    for (int i = 0; i < 2000 && a->particles; ++i)
        a->update(0.01f);
    EXPECT_FALSE(a->particles);

    // "b" is the second type and the list has one sparkle: selected without one.
    Match3Element* b = grid.getCell(1, 0);
    selection.select(b);
    EXPECT_EQ(selection.selected, b);
    EXPECT_FALSE(b->particles);
    selection.deselect();

    GameMatch3::Match3Selection bare(element(R"(<Selection path="m3/frame.png"/>)", "Selection"), &mTypes,
                                     mGridDrawer.get());
    // A selection without sparkles still works and leaves the element without particles.
    bare.select(a);
    EXPECT_FALSE(a->particles);
}

TEST_F(Match3MachinesTest, FallingElementsAreDrawnAtTheirHeight) {
    Match3Grid& grid = gridFrom({"a", ".", ".", "b"});
    GameMatch3::Match3GridDrawer drawer(kLeft, kMachineTop, kMachineCell, kMachineCell, mDrawer.get());
    GameMatch3::Match3FallingElements falling(&grid, &drawer, nullptr, nullptr, nullptr, nullptr, -100, 0,
                                              100, 10);
    match3_test::Canvas canvas(300, 300);
    // Drawing the grid is what gives the resting elements their centres, so this has to come
    // before restingY is read.
    drawer.draw(&canvas.g, grid);
    const float restingY = grid.getCell(0, 0)->centerY;
    // The element moves from its grid cell into the falling list of column 0, which owns it from
    // now on; that is why the pointer below is taken from there.
    falling.makeFall(0, 0);
    // Heights are screen pixels of the element's cell top. Row 0 rests at 80, so this is 12.7
    // lower, and drawing drops the fraction: 12 pixels.
    falling.fallingColumns[0][0]->y = kMachineTop + 12.7f;
    Match3Element* dropping = falling.fallingColumns[0][0]->element.get();
    falling.draw(&canvas.g);
    EXPECT_EQ(dropping->centerY, restingY + 12);
    // A new element waiting above the screen top is not drawn yet.
    falling.addNewElement(0, mTypes.createElement("c"));
    falling.setStartDelays();
    Match3Element* waiting = falling.fallingColumns[0][1]->element.get();
    falling.draw(&canvas.g);
    // The centre is still at its starting value, which shows that draw skipped the element instead
    // of placing it off screen.
    EXPECT_EQ(waiting->centerX, 0.0f);
}

TEST_F(Match3MachinesTest, AShuffleThrowsEverythingOffAndSendsRestingPiecesBack) {
    GameMatch3::KeyPieces pieces;
    pieces.load(keyPiecesNode(R"(max_at_a_time="2")"));
    Match3Grid& grid = gridFrom({"ab", ".c", ".a"});
    GameMatch3::Match3FallingElements falling(&grid, mGridDrawer.get(), nullptr, nullptr, nullptr, nullptr,
                                              -100, 0, 100, 10);
    // One element leaves the grid and a new one joins it, so two are falling while b, c and a stay
    // in their cells: the five flights expected below.
    falling.makeFall(0, 0);
    falling.addNewElement(0, mTypes.createElement("c"));
    ASSERT_EQ(falling.fallingCount(), 2);

    platform::SRand(3);
    GameMatch3::KeyPiece* collected = pieces.takeRandomPiece();
    GameMatch3::KeyPiece* resting = pieces.takeRandomPiece();
    ASSERT_NE(resting, nullptr);
    // One piece is already collected and on its way, the other still rests on an element. The
    // shuffle may send back only the second.
    pieces.collectedPieces.push_back(collected);
    collected->flyTo(50);
    grid.getCell(1, 1)->setKeyPiece(resting);
    resting->setParticles(pieces.newOnElementParticles());
    resting->appear();

    MachineRecorder recorder;
    Match3ShuffleRemover shuffle(&grid, &falling, mGridDrawer.get(), &pieces);
    // A shuffle that was never started counts as done, so a board can ask before the first one.
    EXPECT_TRUE(shuffle.isDone());
    // Two separate generators are seeded, so that no random choice during the start differs
    // between runs.
    Kit::SeedRand(11);
    platform::SRand(11);
    shuffle.start(&recorder);
    EXPECT_TRUE(shuffle.active);
    EXPECT_EQ(shuffle.graphics.size(), 5u);
    EXPECT_EQ(falling.fallingCount(), 0);
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(grid.countInColumn(x), 0);
    for (const auto& flight : shuffle.graphics) {
        auto* move = dynamic_cast<graphic::MoveEffector*>(flight->mEffectors.at(0).get());
        ASSERT_NE(move, nullptr);
        const Vec2f to = move->mEnd;
        // Each flight ends on the edge of a frame 80 pixels outside an area of 800 by 600: x is
        // -80 or 880 with any y in range, or y is -80 or 680 with any x in range.
        const bool sideways = (to.x == -80 || to.x == 880) && to.y >= -80 && to.y <= 680;
        const bool upDown = (to.y == -80 || to.y == 680) && to.x >= -80 && to.x <= 880;
        EXPECT_TRUE(sideways || upDown) << to.x << "," << to.y;
    }
    EXPECT_FALSE(shuffle.isDone());
    match3_test::Canvas canvas(300, 300);
    // 101 steps of 0.01 go just past one second, one step more than the round number to allow for
    // float rounding.
    for (int i = 0; i < 101; ++i) {
        shuffle.update(0.01f);
        shuffle.draw(&canvas.g);
    }
    EXPECT_TRUE(shuffle.isDone());
    // isDone only tells that the flights are over; finish drops the graphics, ends the active
    // state and calls the handler.
    shuffle.finish();
    EXPECT_FALSE(shuffle.active);
    EXPECT_TRUE(shuffle.graphics.empty());
    EXPECT_EQ(recorder.log, std::vector<std::string>{"shuffle done"});
    // Two of the three pieces were taken, so one was waiting; the resting piece joins at the back
    // and makes two. Its particles and effects are removed so that it can be handed out again like
    // new.
    EXPECT_EQ(pieces.waitingPieces.size(), 2u);
    EXPECT_EQ(pieces.waitingPieces.back(), resting);
    EXPECT_FALSE(resting->particles);
    EXPECT_TRUE(resting->graphic->mEffectors.empty());
    // The collected piece is left alone: it stays released, flying and with its movement still
    // running.
    EXPECT_EQ(pieces.releasedPieces, std::vector<GameMatch3::KeyPiece*>{collected});
    EXPECT_TRUE(collected->flying);
    EXPECT_FALSE(collected->graphic->mEffectors.empty());
    shuffle.finish(); // the handler was forgotten
    EXPECT_EQ(recorder.log.size(), 1u);
}

TEST_F(Match3MachinesTest, TheFlyAwayGraphicMeasuresAndDrawsTheCurrentPicture) {
    std::unique_ptr<Match3Element> element = mTypes.createElement("c");
    element->setParticles(ParticlesWrapperPtr(new ParticlesWrapper("ps/fountain.ps")));
    // The graphic takes over the element and is reference counted, so it must live on the heap and
    // be held by a counting pointer.
    boost::intrusive_ptr<GameMatch3::Match3ElementGraphic> flight(
        new GameMatch3::Match3ElementGraphic(std::move(element), mGridDrawer.get()));
    EXPECT_EQ(flight->getWidth(), 41);
    flight->setCenter(50, 40);
    match3_test::Canvas canvas(100, 100);
    flight->draw(&canvas.g);
    // Drawing carries the graphic's centre over to the element, so moving the graphic is enough to
    // move the picture.
    EXPECT_EQ(flight->element->centerX, 50.0f);
    EXPECT_GE(canvas.at(50, 40) & 0xFFu, 0xF0u); // blue, the picture (not the shadow-less type's nothing)
    // 27 and 73 are 23 pixels from the centre, beyond half of 41, so the picture is drawn at its
    // own size and no wider.
    EXPECT_EQ(canvas.at(27, 40), 0xFF000000u);
    EXPECT_EQ(canvas.at(73, 40), 0xFF000000u);
    // flyAway needs only the grid drawer, so the grid, the falling elements and the pieces may be
    // null here; start would use them.
    Match3ShuffleRemover shuffle(nullptr, nullptr, mGridDrawer.get(), nullptr);
    shuffle.flyAway(mTypes.createElement("a"));
    // Deleted with the shuffle, element and all (the leak check sees it).
}

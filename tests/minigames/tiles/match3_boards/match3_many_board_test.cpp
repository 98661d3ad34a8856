// The board with end places: the slot geometry and its data limits, copies sent while a place
// has room, the counter, the copies hidden under end pictures and dialogs, the goal, and the
// statistic query.

#include "minigames/tiles/match3_boards/match3_many_board.h"
#include "tests/minigames/tiles/match3_boards/match3_board_test_support.h"

#include "boards/minigame_interface_hint.h"
#include "minigames/tiles/hud/interface_items.h"
#include "minigames/tiles/hud/interface_timer.h"
#include "render/graphics/graphics.h"

namespace match3_board_test {
namespace {

using GameMatch3::Match3ManyBoard;
using GameMatch3::Match3ManyEndPlaces;

// Builds the places straight from XML text, so the geometry is tested without a board.
class EndPlacesTest : public interface_test::InterfaceAppTest {
protected:
    Match3ManyEndPlaces places(const std::string& text) {
        return Match3ManyEndPlaces(element(text, "ElementEndPlaces"));
    }
};

// Every slot of the type's place, in filling order.
std::vector<Vec2f> slots(Match3ManyEndPlaces& places, const std::string& type) {
    // Reads each slot before taking it, because taking moves the place on to the next one. The
    // place is full afterwards, which the callers rely on when they check allFull.
    std::vector<Vec2f> out;
    while (places.hasRoom(type)) {
        out.push_back(places.nextSlot(type));
        places.takeSlot(type);
    }
    return out;
}

// Six in two rows makes three per row, 120 / 3 = 40 apart, with rows 40 / 2 = 20 apart. Five in
// two rows makes 5 / 2 = 2 per row, 60 apart, and leaves one over.
TEST_F(EndPlacesTest, SlotsFillRowByRowAndTheRestContinuesTheLastRow) {
    Match3ManyEndPlaces end = places(R"(<ElementEndPlaces end_scale="0.5">
        <place type="six" x="100" y="50" w="120" h="40" amount="6" rows="2"/>
        <place type="five" x="100" y="50" w="120" h="40" amount="5" rows="2"/>
    </ElementEndPlaces>)");
    EXPECT_FLOAT_EQ(end.endScale, 0.5f);
    const std::vector<Vec2f> six = slots(end, "six");
    const std::vector<Vec2f> sixExpected = {{100, 50}, {140, 50}, {180, 50}, {100, 70}, {140, 70}, {180, 70}};
    // Sizes are compared fatally first, since the loop below indexes both vectors.
    ASSERT_EQ(six.size(), sixExpected.size());
    for (std::size_t i = 0; i < six.size(); ++i) {
        EXPECT_FLOAT_EQ(six[i].x, sixExpected[i].x) << i;
        EXPECT_FLOAT_EQ(six[i].y, sixExpected[i].y) << i;
    }
    // Two per row; the fifth continues the second row at x + 2 × (w / 2).
    const std::vector<Vec2f> five = slots(end, "five");
    ASSERT_EQ(five.size(), 5u);
    EXPECT_FLOAT_EQ(five[3].x, 160.0f);
    EXPECT_FLOAT_EQ(five[4].x, 100.0f + 2 * 60.0f);
    EXPECT_FLOAT_EQ(five[4].y, 70.0f);
    // The two slots() calls have used up both places, 6 + 5 = 11.
    EXPECT_TRUE(end.allFull());
    EXPECT_EQ(end.totalFilled(), 11);
    // Taking from a full place changes nothing, so the sum cannot run past the amount.
    end.takeSlot("six");
    EXPECT_EQ(end.totalFilled(), 11);
}

// Zero rows must not lead to a division by zero, and one slot over four rows gives 1 / 4 = 0 per
// row; both places still hand out their full amount.
TEST_F(EndPlacesTest, DataOutsideTheLimitsIsOnlyCounted) {
    Match3ManyEndPlaces end = places(R"(<ElementEndPlaces>
        <place type="norows" x="10" y="20" w="30" h="40" amount="3" rows="0"/>
        <place type="fewslots" x="10" y="20" w="30" h="40" amount="1" rows="4"/>
        <place type="negative" amount="-5" rows="1"/>
        <place type="twice" amount="9" rows="1"/>
        <place type="twice" amount="2" rows="1"/>
    </ElementEndPlaces>)");
    // The negative amount counts as 0, and the second "twice" replaces the first instead of adding
    // to it: 2, not 9 or 11.
    EXPECT_EQ(end.totalAmount(), 3 + 1 + 0 + 2);
    EXPECT_FALSE(end.hasRoom("negative"));
    EXPECT_EQ(slots(end, "norows").size(), 3u);
    EXPECT_EQ(slots(end, "fewslots").size(), 1u);
    EXPECT_EQ(slots(end, "twice").size(), 2u);
    // A type without place has no room and is not added.
    EXPECT_FALSE(end.hasRoom("other"));
    // Taking a slot for an unknown type must not create an entry for it, as indexing a map would.
    end.takeSlot("other");
    EXPECT_EQ(end.places.count("other"), 0u);
    EXPECT_TRUE(end.allFull());
    // With no places at all, nothing is left to fill. The board test without places further down
    // meets its goal the same way.
    EXPECT_TRUE(Match3ManyEndPlaces().allFull());
}

class Match3ManyBoardTest : public Match3BoardTest {
protected:
    // 30 slots over the four types, "a" with `aSlots`.
    static Level manyLevel(int aSlots = 5) {
        // "a" and "d" share ten slots and "b" and "c" have ten each, so the total stays 30 for
        // aSlots from 0 to 10. At 11, "d" would get -1, which counts as 0, and the total would be
        // 31.
        Level level;
        level.keyPieces = false;
        level.endPlaces =
            "<ElementEndPlaces end_scale=\"0.5\">"
            "<place type=\"a\" x=\"600\" y=\"100\" w=\"100\" h=\"40\" amount=\"" +
            std::to_string(aSlots) +
            "\" rows=\"1\"/>"
            "<place type=\"b\" x=\"600\" y=\"150\" w=\"100\" h=\"40\" amount=\"10\" rows=\"2\"/>"
            "<place type=\"c\" x=\"600\" y=\"200\" w=\"100\" h=\"40\" amount=\"10\" rows=\"2\"/>"
            "<place type=\"d\" x=\"600\" y=\"250\" w=\"100\" h=\"40\" amount=\"" +
            std::to_string(10 - aSlots) + "\" rows=\"1\"/></ElementEndPlaces>";
        level.extra = "<Characters/>";
        return level;
    }
};

// Four "a" match at the top left but the place has one slot, so four elements are removed and a
// single copy is sent.
TEST_F(Match3ManyBoardTest, ARunSendsCopiesOnlyWhileThePlaceHasRoom) {
    auto board = makeLevel<Match3ManyBoard>(manyLevel(1));
    setGrid(*board, {"aaaacd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"});
    ASSERT_EQ(board->checkMatches(), 4);
    ASSERT_EQ(board->getCopies().size(), 1u);
    GameMatch3::Match3ElementGraphic* copy = board->getCopies()[0].get();
    EXPECT_EQ(copy->element->type, "a");
    // The slot is taken when the copy is sent, not when it lands: no update has run yet.
    EXPECT_FALSE(board->getEndPlaces()->hasRoom("a"));
    // The copy flies from the first matched cell to the slot, shrinking to the end scale.
    EXPECT_FLOAT_EQ(copy->mCenter.x, static_cast<float>(cellX(0)));
    ASSERT_TRUE(updateUntil(
        *board, [&] { return copy->effectorsFinished(); }, 200));
    // Slot coordinates are the centre of the landed copy, not its corner.
    EXPECT_FLOAT_EQ(copy->mCenter.x, 600.0f);
    EXPECT_FLOAT_EQ(copy->mCenter.y, 100.0f);
    EXPECT_FLOAT_EQ(copy->mXScale, 0.5f);
    // Counts filled slots, not removed elements: 1 although four were matched.
    EXPECT_EQ(board->getItems()->itemsDone, 1);
    EXPECT_EQ(board->getItems()->itemsTotal, 30);
}

// One check finds "aaa" and "bbb" in the top row and "ccc" in the bottom one, 9 elements, and each
// has a free slot.
TEST_F(Match3ManyBoardTest, TheCounterShowsTheSumOfAllPlaces) {
    auto board = makeLevel<Match3ManyBoard>(manyLevel());
    setGrid(*board, {"aaabbb", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdcccd"});
    ASSERT_EQ(board->checkMatches(), 9);
    // The counter is read after an update, not straight after the check.
    board->Update();
    EXPECT_EQ(board->getItems()->itemsDone, 9);
    EXPECT_EQ(board->getItems()->itemsTotal, 30);
    EXPECT_FALSE(board->isCompletionStarted());
}

TEST_F(Match3ManyBoardTest, CopiesHideUnderEndPicturesAndDialogs) {
    auto board = makeLevel<Match3ManyBoard>(manyLevel());
    // A run of "a" sends copies; the first lands in the first slot, (600, 100), at half size.
    setGrid(*board, {"aaabcd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"});
    ASSERT_EQ(board->checkMatches(), 3);
    ASSERT_FALSE(board->getCopies().empty());
    GameMatch3::Match3ElementGraphic* copy = board->getCopies()[0].get();
    ASSERT_TRUE(updateUntil(
        *board, [&] { return copy->effectorsFinished(); }, 200));
    // What Draw puts on the screen at the slot's centre: the copy's red while it shows.
    const auto atSlot = [&] {
        // A fresh black canvas for each call keeps an earlier drawing from showing through. The
        // landed copy is 20 pixels wide around (600, 100), well right of the grid, which ends at x
        // 340.
        auto canvas = interface_test::makeImage(800, 600, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        board->Draw(&g);
        return interface_test::pixelAt(*canvas, 600, 100);
    };
    EXPECT_TRUE(board->copiesVisible());
    EXPECT_EQ(atSlot(), 0xFFFF0000u);
    ASSERT_NE(lastDialogs, nullptr);
    // Puts the recording dialog player into the state of a dialog being shown, without playing
    // one.
    lastDialogs->current = 0;
    lastDialogs->running = true;
    EXPECT_FALSE(board->copiesVisible());
    EXPECT_NE(atSlot(), 0xFFFF0000u);
    // Only the running mark is cleared; current stays 0, so a dialog that has merely been chosen
    // does not hide the copies.
    lastDialogs->running = false;
    EXPECT_TRUE(board->copiesVisible());
    EXPECT_EQ(atSlot(), 0xFFFF0000u);
    // Comes last because the test has no step that takes the end pictures back.
    board->startEndPictures();
    EXPECT_FALSE(board->copiesVisible());
    EXPECT_NE(atSlot(), 0xFFFF0000u);
}

TEST_F(Match3ManyBoardTest, WithoutPlacesTheGoalIsMetAtOnceAndRefillsPlaceNoPiece) {
    Level level;
    level.keyPieces = false;
    auto board = makeLevel<Match3ManyBoard>(level);
    // Called directly in place of a real removal. The level has no key pieces, so none can be
    // placed here, yet the goal must read as met.
    board->onAllRemoved();
    EXPECT_TRUE(board->isKeyPiecePlaced());
    board->Update();
    EXPECT_TRUE(board->isCompletionStarted());
    EXPECT_EQ(board->getItems()->itemsTotal, 0);
}

TEST_F(Match3ManyBoardTest, AFullSetOfPlacesWinsEvenWithPiecesLeft) {
    Level level = manyLevel();
    level.keyPieces = true;
    auto board = makeLevel<Match3ManyBoard>(level);
    // Fills the 30 slots by hand, with no matches and no copies, while the level's one key piece
    // stays unplaced.
    for (const char* type : {"a", "b", "c", "d"})
        while (board->getEndPlaces()->hasRoom(type))
            board->getEndPlaces()->takeSlot(type);
    // Completion starts in the update that finds the places full.
    board->Update();
    EXPECT_TRUE(board->isCompletionStarted());
}

TEST_F(Match3ManyBoardTest, TheStatisticQueryAnswersShufflesLeftAndTimeLeft) {
    auto board = makeLevel<Match3ManyBoard>(manyLevel());
    EXPECT_EQ(board->getCounter(0), 3);
    board->minigameHint()->usesLeft = 1;
    EXPECT_EQ(board->getCounter(0), 1);
    // Of the 180 seconds 169.45 remain. Truncating before the multiplication gives 1690, where the
    // other order would give 1694.
    board->getClock()->elapsedSeconds = 10.55f;
    EXPECT_EQ(board->getCounter(4), 1690); // trunc(169.45) × 10
    // Keys other than 0 and 4, a negative one included, answer 0.
    for (const int key : {1, 2, 3, 5, -1})
        EXPECT_EQ(board->getCounter(key), 0) << key;
}

} // namespace
} // namespace match3_board_test

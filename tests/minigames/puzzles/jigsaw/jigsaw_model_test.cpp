// The jigsaw model's rules on point pieces: loading, picking and raising, dragging inside the
// working area, joining and fixing on release, completion in both modes, bad links in the data,
// and the seam mask of a drop.

#include "tests/minigames/puzzles/jigsaw/jigsaw_test_support.h"

#include "tests/base/data_log_capture.h"

#include "effects/alpha_masks.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using jigsaw_test::loadJigSaw;
using jigsaw_test::PointJigSaw;

constexpr const char* kArea = R"(<WorkingArea x="0" y="0" w="1024" h="768"/>)";

// Drags the piece under `from` so that the point lands on `to`.
void dragBy(PointJigSaw& model, Vec2f from, Vec2f to) {
    model.mouseDown(static_cast<int>(from.x), static_cast<int>(from.y), 1);
    model.mouseDrag(static_cast<int>(to.x), static_cast<int>(to.y));
    model.mouseUp(static_cast<int>(to.x), static_cast<int>(to.y));
}

// Drags piece i so that its top-left lands on p.
void dropAt(PointJigSaw& model, std::size_t i, Vec2f p) {
    const Vec2f at = model.at(i).at;
    dragBy(model, {at.x + 1, at.y + 1}, {p.x + 1, p.y + 1});
}

TEST(JigSawModel, ThresholdIsAtLeastThree) {
    const struct {
        const char* attribute;
        float expected;
    } cases[] = {
        {"", 3.0f}, {R"(threshold="1.5")", 3.0f}, {R"(threshold="10")", 10.0f}, {R"(threshold="nan")", 3.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(loadJigSaw(c.attribute, "")->threshold(), c.expected) << c.attribute;
    EXPECT_TRUE(loadJigSaw("", "")->fixToPlace());
    EXPECT_FALSE(loadJigSaw(R"(no_fix_place="1")", "")->fixToPlace());
}

TEST(JigSawModel, LoadTakesHomesGroupsAndLinkOffsetsFromWherePiecesStand) {
    auto m = loadJigSaw("", std::string(R"(<Piece id="7" x="10" y="20" connect=" 8 ;, 9,"/>
<Piece id="8" x="60" y="20" connect="7"/><Piece id="9" x="10" y="70" connect="7" fixed="1"/>)") +
                                kArea);
    ASSERT_EQ(m->pieces().size(), 3u);
    const auto& p = *m->pieces()[0];
    EXPECT_EQ(p.group, 0);
    EXPECT_EQ(m->pieces()[2]->group, 2);
    EXPECT_TRUE(m->pieces()[2]->fixed);
    EXPECT_FLOAT_EQ(p.home.x, 10);
    ASSERT_EQ(p.links.size(), 2u);
    EXPECT_EQ(p.links[0].id, 8);
    EXPECT_FLOAT_EQ(p.links[0].offsetX, 50);
    EXPECT_FLOAT_EQ(p.links[0].offsetY, 0);
    EXPECT_EQ(p.links[1].id, 9);
    EXPECT_FLOAT_EQ(p.links[1].offsetY, 50);
    EXPECT_EQ(m->workingRect().mWidth, 1024);
}

TEST(JigSawModel, ConnectIdsSplitTrimAndSkipEmptyParts) {
    EXPECT_EQ(GameJigSaw::parseConnectIds(" 1, 2;;3 \t"), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(GameJigSaw::parseConnectIds(" ;, ").empty());
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += std::to_string(i) + ",";
    EXPECT_EQ(static_cast<int>(GameJigSaw::parseConnectIds(many).size()), GameJigSaw::JigSaw::kMaxLinks);
}

// A link naming no piece would otherwise be looked up as a null piece; it is dropped, so it
// neither crashes nor keeps a puzzle without fixing from completing. A duplicated id answers
// with its first piece.
TEST(JigSawModel, UnknownLinksAreDroppedAndDuplicatedIdsKeepTheFirst) {
    auto m = loadJigSaw(R"(no_fix_place="1")", std::string(R"(<Piece id="1" x="0" y="0" connect="2,99"/>
<Piece id="2" x="50" y="0" connect="1"/><Piece id="2" x="500" y="500"/>)") +
                                                   kArea);
    ASSERT_EQ(m->pieces()[0]->links.size(), 1u);
    EXPECT_EQ(m->findPiece(2), m->pieces()[1].get());
    EXPECT_FLOAT_EQ(m->pieces()[0]->links[0].offsetX, 50);
    m->connectPieces();
    EXPECT_TRUE(m->isComplete());
}

// A working area that is no number, lies beyond the data range or has no size would pile every
// piece at one corner and let none be dragged: each bad value says so in one line naming it and
// the file, and the whole area falls back to the logical screen (0, 0, 1024, 768 without an
// application: an empty rectangle).
TEST(JigSawModel, ADamagedWorkingAreaIsRefusedWithALinePerValue) {
    const struct {
        const char* area;
        std::vector<std::string> logged; // one line each, naming the value
        Kit::Rect rect;
    } cases[] = {
        {R"(<WorkingArea x="30" y="40" w="930" h="600"/>)", {}, Kit::Rect(30, 40, 930, 600)},
        {R"(<WorkingArea x="nan" y="40" w="930" h="600"/>)", {"\"nan\" of \"x\""}, Kit::Rect()},
        {R"(<WorkingArea x="30" y="1e20" w="930" h="600"/>)", {"\"1e20\" of \"y\""}, Kit::Rect()},
        {R"(<WorkingArea x="30" y="40" w="-930" h="600"/>)", {"\"-930\" of \"w\""}, Kit::Rect()},
        {R"(<WorkingArea x="30" y="40" w="930" h="0"/>)", {"\"0\" of \"h\""}, Kit::Rect()},
        {R"(<WorkingArea x="30" y="40" w="930" h="6OO"/>)", {"\"6OO\" of \"h\""}, Kit::Rect()},
        {R"(<WorkingArea x="nan" y="1e20" w="-930" h="0"/>)",
         {"\"nan\" of \"x\"", "\"1e20\" of \"y\"", "\"-930\" of \"w\"", "\"0\" of \"h\""},
         Kit::Rect()},
        // The board's area reads "x", "y", "w", "h" only.
        {R"(<WorkingArea rect="nan" x="1" y="2" w="3" h="4"/>)", {}, Kit::Rect(1, 2, 3, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        data_test::DataLogCapture log;
        auto m = loadJigSaw("", std::string(R"(<Piece id="1" x="50" y="50"/>)") + c.area);
        EXPECT_EQ(m->workingRect(), c.rect);
        ASSERT_EQ(log.Lines().size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            EXPECT_NE(log.Lines()[i].find(c.logged[i]), std::string::npos) << log.Lines()[i];
            EXPECT_NE(log.Lines()[i].find("<WorkingArea> in \"test.xml\""), std::string::npos)
                << log.Lines()[i];
        }
    }
}

// A link to the piece itself would join it to itself at any drop (a join sound and seam for
// nothing, a piece that never pulses, a hint pointing a piece at itself, and with no fixing a
// piece counted as joined): dropped with one line for the file.
TEST(JigSawModel, LinksOfAPieceToItselfAreDroppedWithOneLine) {
    data_test::DataLogCapture log;
    auto m = loadJigSaw(R"(no_fix_place="1")", std::string(R"(<Piece id="1" x="0" y="0" connect="1,1,1"/>
<Piece id="2" x="50" y="0" connect="2,1"/>)") + kArea);
    EXPECT_TRUE(m->pieces()[0]->links.empty());
    ASSERT_EQ(m->pieces()[1]->links.size(), 1u);
    EXPECT_EQ(m->pieces()[1]->links[0].id, 1);
    EXPECT_TRUE(log.OneLineWith(
        {"jigsaw file \"test.xml\"", "piece 1 links to itself, as do 1 more pieces", "dropped"}))
        << testing::PrintToString(log.Lines());
    // A drop that joins nothing reports nobody joined.
    dropAt(*m, 0, {500, 500});
    ASSERT_EQ(m->connectLog.size(), 1u);
    EXPECT_TRUE(m->connectLog[0].empty());
    EXPECT_FALSE(m->pieces()[0]->hasConnection());
}

TEST(JigSawModel, PickPrefersTheHigherGroupThenTheLaterPiece) {
    auto m = loadJigSaw(
        "", R"(<Piece id="1" x="0" y="0"/><Piece id="2" x="5" y="5"/><Piece id="3" x="5" y="5"/>)");
    EXPECT_EQ(m->pieceAt(7, 7)->id, 3); // groups 1 and 2: the higher
    m->pieces()[1]->group = 2;
    EXPECT_EQ(m->pieceAt(7, 7)->id, 3); // equal groups: the later
    m->pieces()[1]->group = 5;
    EXPECT_EQ(m->pieceAt(7, 7)->id, 2);
    EXPECT_EQ(m->pieceAt(2, 2)->id, 1);
    EXPECT_EQ(m->pieceAt(100, 100), nullptr);
}

TEST(JigSawModel, APickRaisesTheSetAndRenumbersKeepingFixedPieces) {
    auto m = loadJigSaw("", std::string(R"(<Piece id="1" x="0" y="0"/><Piece id="2" x="100" y="0" fixed="1"/>
<Piece id="3" x="200" y="0"/><Piece id="4" x="300" y="0"/>)") +
                                kArea);
    m->pieces()[1]->group = -1;
    m->pieces()[3]->group = 3;
    m->mouseDown(1, 1, 1);
    EXPECT_EQ(m->dragged(), m->pieces()[0].get());
    EXPECT_EQ(m->pieces()[0]->group, 2);
    EXPECT_EQ(m->pieces()[1]->group, -1);
    EXPECT_EQ(m->pieces()[2]->group, 0);
    EXPECT_EQ(m->pieces()[3]->group, 1);
}

TEST(JigSawModel, DragStaysInsideTheWorkingAreaAndAZeroAreaMovesNothing) {
    auto m = loadJigSaw("", R"(<Piece id="1" x="50" y="50"/><WorkingArea x="20" y="30" w="100" h="100"/>)");
    m->mouseDown(55, 55, 1);
    m->mouseDrag(500, -40); // held to (119, 30), the grab offset kept
    EXPECT_FLOAT_EQ(m->at(0).at.x, 114);
    EXPECT_FLOAT_EQ(m->at(0).at.y, 25);
    m->mouseUp(0, 0);
    EXPECT_EQ(m->dragged(), nullptr);

    // A size left out reads 0: nothing moves.
    auto zero = loadJigSaw("", R"(<Piece id="1" x="50" y="50"/><WorkingArea x="20" y="30"/>)");
    zero->mouseDown(55, 55, 1);
    zero->mouseDrag(20, 30);
    zero->mouseDrag(300, 300);
    EXPECT_FLOAT_EQ(zero->at(0).at.x, 50);
    EXPECT_FLOAT_EQ(zero->at(0).at.y, 50);
}

TEST(JigSawModel, JoinsOnlyStrictlyWithinTheThreshold) {
    // Home offset of 2 from 1 is (100, 0); threshold 10.
    const std::string pieces =
        std::string(R"(<Piece id="1" x="0" y="0" connect="2"/><Piece id="2" x="100" y="0" connect="1"/>)") +
        kArea;
    const struct {
        float dx;
        float dy;
        bool joins;
    } cases[] = {{10, 0, false}, {9, 0, true}, {0, -10, false}, {0, -9, true}, {-9, 9, true}};
    for (const auto& c : cases) {
        auto m = loadJigSaw(R"(threshold="10" no_fix_place="1")", pieces);
        m->at(0).moveTo({400, 400});
        m->at(1).moveTo({600, 600});
        m->clearVisited();
        dropAt(*m, 1, {500 + c.dx, 400 + c.dy});
        EXPECT_EQ(m->pieces()[0]->hasConnection(), c.joins) << c.dx << "," << c.dy;
        EXPECT_EQ(m->isComplete(), c.joins);
        if (c.joins) {
            // The earlier piece stays; the dropped one snaps to it.
            EXPECT_FLOAT_EQ(m->at(1).at.x, 500);
            EXPECT_FLOAT_EQ(m->at(1).at.y, 400);
        }
    }
}

TEST(JigSawModel, ADropFittingTwoNeighboursJoinsAllThreeInOnePass) {
    auto m = loadJigSaw(R"(no_fix_place="1")", std::string(R"(<Piece id="0" x="0" y="0" connect="1"/>
<Piece id="1" x="100" y="0" connect="0,2"/><Piece id="2" x="100" y="100" connect="1"/><Piece id="3" x="900" y="0"/>)") +
                                                   kArea);
    m->at(0).moveTo({300, 300});
    m->at(2).moveTo({402, 399});
    m->at(1).moveTo({10, 600});
    m->clearVisited();
    m->connectLog.clear();
    dropAt(*m, 1, {401, 301});
    ASSERT_EQ(m->connectLog.size(), 1u);
    EXPECT_EQ(m->connectLog[0], (std::vector<int>{0, 2}));
    EXPECT_EQ(m->draggedLog[0], 1);
    EXPECT_FLOAT_EQ(m->at(1).at.x, 400);
    EXPECT_FLOAT_EQ(m->at(2).at.x, 400);
    EXPECT_FLOAT_EQ(m->at(2).at.y, 400);
    // One set, in front of the lone piece.
    EXPECT_EQ(m->pieces()[0]->group, m->pieces()[1]->group);
    EXPECT_EQ(m->pieces()[2]->group, m->pieces()[1]->group);
    EXPECT_GT(m->pieces()[1]->group, m->pieces()[3]->group);
    // Completion without fixing: every link partnered; the piece without links counts.
    EXPECT_TRUE(m->isComplete());
    EXPECT_TRUE(m->fixedLog.empty());
    // A drop that joins nothing still notifies, with an empty set.
    dropAt(*m, 3, {800, 10});
    ASSERT_EQ(m->connectLog.size(), 2u);
    EXPECT_TRUE(m->connectLog[1].empty());
}

TEST(JigSawModel, ASetDroppedNearHomeFixesEveryPieceInListOrder) {
    auto m = loadJigSaw(
        "", std::string(R"(<Piece id="5" x="0" y="0" connect="6"/><Piece id="6" x="100" y="0" connect="5"/>
<Piece id="7" x="500" y="500"/>)") +
                kArea);
    m->at(0).moveTo({300, 300});
    m->at(1).moveTo({600, 600});
    m->clearVisited();
    dropAt(*m, 1, {400, 300});
    EXPECT_EQ(m->fixedLog, (std::vector<int>{7})); // every release runs the fix pass; 7 never left home
    EXPECT_FALSE(m->isComplete());
    // Drop the joined set by its second piece two pixels from home.
    dropAt(*m, 1, {102, 1});
    EXPECT_EQ(m->fixedLog, (std::vector<int>{7, 5, 6}));
    for (const auto& p : m->pieces()) {
        EXPECT_TRUE(p->fixed);
        EXPECT_EQ(p->group, -1);
    }
    EXPECT_FLOAT_EQ(m->at(0).at.x, 0);
    EXPECT_FLOAT_EQ(m->at(1).at.x, 100);
    EXPECT_TRUE(m->isComplete());
    // Fixed pieces are no longer picked.
    m->mouseDown(1, 1, 1);
    EXPECT_EQ(m->dragged(), nullptr);
}

TEST(JigSawModel, SeamMaskHoldsOnlyWhereTheDropMeetsItsNeighbours) {
    const auto solid = [](int w, int h) {
        boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h, 0xFF000000u);
        image->SetBits(bits.data(), w, h, true);
        return image;
    };
    boost::intrusive_ptr<Kit::MemoryImage> dest(new Kit::MemoryImage());
    {
        GroupOverlapMask apart;
        apart.setReference(solid(4, 4), 0, 0);
        apart.addEntry(solid(4, 4), 10, 0);
        const auto centre = GameJigSaw::JigSaw::buildSeamMask(apart, dest.get());
        ASSERT_TRUE(centre.has_value());
        std::uint32_t* bits = dest->GetBits();
        for (int i = 0; i < dest->GetWidth() * dest->GetHeight(); ++i)
            EXPECT_EQ(bits[i] >> 24, 0u);
    }
    GroupOverlapMask touching;
    touching.setReference(solid(4, 4), 0, 0);
    touching.addEntry(solid(4, 4), 2, 1);
    const auto centre = GameJigSaw::JigSaw::buildSeamMask(touching, dest.get());
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(centre->mX, 3); // box (0, 0) – (6, 5)
    EXPECT_EQ(centre->mY, 2);
    ASSERT_EQ(dest->GetWidth(), 6);
    ASSERT_EQ(dest->GetHeight(), 5);
    std::uint32_t* bits = dest->GetBits();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bits[y * 6 + x] == 0xFF000000u, x >= 2 && x < 4 && y >= 1 && y < 4) << x << "," << y;
    GroupOverlapMask none;
    EXPECT_FALSE(GameJigSaw::JigSaw::buildSeamMask(none, dest.get()).has_value());
}

} // namespace

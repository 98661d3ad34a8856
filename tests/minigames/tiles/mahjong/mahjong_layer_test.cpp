// The mahjong layer in small fixture scenes: kinds of 40 × 50 tiles taken from scene layers, one
// or more fields written as rows, the platform's generator seeded. The layout's faults (tiles
// outside the grid, past the kinds or over a taken cell) and the deal's retries are covered too.

#include "minigames/tiles/mahjong/mahjong_layer.h"

#include "effects/effectors.h"
#include "effects/particle_system.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using mahjong::MahjongLayer;
using mahjong::MahjongTile;

// One field: its depth layers, bottom first, each a list of rows.
using FieldRows = std::vector<std::vector<std::string>>;

// One scene to be written out by load(); a test changes only the values it cares about. A tile
// covers two by two grid cells, so the default 8 × 4 grid has room for at most four tiles side by
// side and two one below the other.
struct Layout {
    int kinds = 4;
    std::string failAction = "restart";
    std::string layerClass = "mahjong";
    // The grid size in half tiles. Cells are numbered row by row, row × cx + column, so with cx =
    // 8 cell 16 is the first column of the third row.
    int cx = 8;
    int cy = 4;
    std::vector<FieldRows> fields;
    // Kinds whose "locked" and "selected" pictures exist.
    bool lockedAndSelected = true;
    // The removal trail's particle file.
    std::string fly;
};

// Holds the level the layer under test lives in. Layer and tile pointers a test has obtained stay
// good only until its next load() or TearDown.
class MahjongTest : public interface_test::InterfaceAppTest {
protected:
    // The scene keys and the mahjong layer classes are registered before a test loads its level,
    // which names those classes in its XML. The fixed seed makes random deals repeat from run to
    // run; tests that need other deals seed again.
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        mahjong::registerMahjongLayers();
        platform::SRand(5);
    }
    void TearDown() override {
        // The level goes first, while the application set up by the base fixture is still there.
        mLevel.reset();
        InterfaceAppTest::TearDown();
    }

    // Writes the pictures and the scene file, loads them into a new level and returns its mahjong
    // layer, or null after a recorded failure, as EXPECT does not stop the test. The recorded
    // sounds are emptied at the end, so played() later reports only what came after loading.
    // Nothing is dealt yet: that takes the first update.
    MahjongLayer* load(const Layout& layout) {
        std::ostringstream out;
        for (int k = 0; k < layout.kinds; ++k) {
            // Each kind gets its own colour: kind 0 is 0x302010, kind 1 is 0x604020. From the
            // sixth kind on, red carries out of its byte, but only into alpha bits that are
            // already set, so the pictures stay opaque.
            const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(0x302010 * (k + 1));
            // All three pictures are written for every kind, whatever lockedAndSelected says; that
            // flag only decides whether the item refers to them.
            for (const char* look : {"face", "locked", "selected"}) {
                const std::string name = std::string(look) + std::to_string(k);
                interface_test::writePng("mj/" + name + ".png", 40, 50,
                                         std::vector<std::uint32_t>(40 * 50, colour));
                out << "<Layer name=\"" << name << "\" path=\"mj/" << name << ".png\" x=\"0\" y=\"0\"/>\n";
            }
        }
        out << "<Layer name=\"mahjong\" class=\"" << layout.layerClass << "\">\n";
        // The item size equals the picture size. dx and dy are the offset of each depth layer
        // against the one below: 4 to the right and 4 up.
        out << "  <Items x=\"40\" y=\"50\" fail_action=\"" << layout.failAction << "\" fly=\"" << layout.fly
            << "\" dx=\"4\" dy=\"-4\">\n";
        for (int k = 0; k < layout.kinds; ++k) {
            out << "    <Item layer=\"face" << k << "\"";
            if (layout.lockedAndSelected)
                out << " locked=\"locked" << k << "\" selected=\"selected" << k << "\"";
            out << "/>\n";
        }
        out << "  </Items>\n";
        for (const FieldRows& field : layout.fields) {
            out << "  <Field cx=\"" << layout.cx << "\" cy=\"" << layout.cy
                << "\" x=\"100\" y=\"100\" w=\"400\" h=\"200\">\n";
            // Written bottom first, so the position in the list is the depth index that tileAt()
            // takes.
            for (const auto& rows : field) {
                out << "    <Layer>";
                // The row goes into the attribute unescaped, so a fixture row must not contain
                // quotes, ampersands or angle brackets.
                for (const std::string& row : rows)
                    out << "<Row line=\"" << row << "\"/>";
                out << "</Layer>\n";
            }
            out << "  </Field>\n";
        }
        out << "</Layer>\n";
        writeFile("mj_level.xml", out.str());
        writeFile("mj_level_meta.xml", "<Object name=\"none\"/>");
        // Assigning the new level destroys the one from an earlier load() together with its
        // layers, before the metadata document it was loaded with is replaced on the next line.
        mLevel = std::make_unique<ispy::Level>();
        mMeta = std::make_unique<XmlDocument>();
        EXPECT_TRUE(mLevel->load("mj_level.xml", *mMeta, true));
        auto* layer = dynamic_cast<MahjongLayer*>(mLevel->findLayer("mahjong"));
        EXPECT_NE(layer, nullptr);
        (void)mApp->takeSounds();
        return layer;
    }
    // The first update deals; then until the tiles have landed.
    static void dealAndLand(MahjongLayer& layer) {
        layer.update(0.01f);
        // The step limit, 1000 × 0.01 = 10 s of game time, turns an animation that never ends into
        // a failed expectation instead of a hanging test.
        for (int i = 0; i < 1000 && !layer.getTileAnims().empty(); ++i)
            layer.update(0.01f);
        // The loop stops right after the update that emptied the list, so the layer gets one more
        // step with no animation running.
        layer.update(0.01f);
    }
    // Advances in the same 0.01 s steps as the other helpers. Adding 0.5 rounds to the nearest
    // step count: a product falling just short of 99 would otherwise be cut to 98.
    static void seconds(MahjongLayer& layer, float count) {
        for (int i = 0; i < static_cast<int>(count * 100.0f + 0.5f); ++i)
            layer.update(0.01f);
    }
    // Looks in the current field only. The tests name a tile by its top left cell; the result is
    // null when the depth layer does not exist, as after a lost field has been cleared, or when
    // the tile has been taken away.
    static MahjongTile* tileAt(const MahjongLayer& layer, std::size_t depth, int cell) {
        const auto& layers = layer.getCurrentField().depthLayers;
        return depth < layers.size() ? layers[depth]->at(cell) : nullptr;
    }
    // Presses at the tile's centre. The tile is dereferenced at once, so it must exist; the result
    // of mouseDown is dropped because the tests judge a click by the selection, the sounds and the
    // animations.
    static void click(MahjongLayer& layer, const MahjongTile* tile) {
        (void)layer.mouseDown(tile->x + tile->width / 2, tile->y + tile->height / 2, 1);
    }
    // Returns the names of the sounds played since the last call and empties the record, so
    // calling it also serves to discard earlier sounds. Calls other than "play " are thrown away
    // with it; substr(5) cuts that prefix off.
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    // Counts over all depth layers of the current field. A kind without tiles has no entry, so a
    // loop over the result sees only kinds that were dealt.
    static std::map<int, int> kindCounts(const MahjongLayer& layer) {
        std::map<int, int> counts;
        for (const auto& depth : layer.getCurrentField().depthLayers)
            for (const auto& tile : depth->tiles)
                ++counts[tile->kind];
        return counts;
    }

    std::unique_ptr<ispy::Level> mLevel;
    // Kept as a member so that the document outlives the load() call. Being declared after mLevel
    // it would be destroyed first, which is why TearDown resets the level explicitly.
    std::unique_ptr<XmlDocument> mMeta;
};

// Checks the tiles straight after loading, before any update, so a "*" still carries the
// placeholder kind -10 and has not been dealt a real one.
TEST_F(MahjongTest, RowsBecomeTilesAndBadTilesAreDropped) {
    struct Case {
        const char* name;
        int kinds;
        std::vector<std::string> rows;
        std::vector<int> cells;
        std::vector<int> kindsRead;
    };
    // A tile at cell 0 of the 8 wide grid takes cells 0, 1, 8 and 9, which is why a second one at
    // 1, 8 or 9 is dropped. A tile in column 7 would stick out to the right, and one in the fourth
    // of four rows would stick out below.
    const Case cases[] = {
        {"a doubled character is one tile", 4, {"**"}, {0}, {-10}},
        {"fixed kinds by digit and letter", 11, {"0.9.A.a."}, {0, 2, 4, 6}, {0, 9, 10, 10}},
        {"a kind past the items is dropped", 4, {"0.9.1..."}, {0, 4}, {0, 1}},
        {"outside the grid", 4, {"*......*", "........", "........", "*......."}, {0}, {-10}},
        {"a cell already taken", 4, {"*.......", ".*......"}, {0}, {-10}},
        {"the row below a tile is skipped", 4, {"*.......", "*......."}, {0}, {-10}},
        // "x" is kind 33, past the four kinds; "-" and "?" are no tile.
        {"other characters are no tile", 4, {"-x?*...."}, {3}, {-10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.kinds = c.kinds;
        layout.fields = {{c.rows}};
        MahjongLayer* layer = load(layout);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getFields().size(), 1u);
        // Taken from the field list, not through the current field, as no update has run. at(0)
        // throws if the depth layer is missing instead of reading past the end.
        const auto& tiles = layer->getFields()[0]->depthLayers.at(0)->tiles;
        std::vector<int> cells;
        std::vector<int> kinds;
        for (const auto& tile : tiles) {
            cells.push_back(tile->cell);
            kinds.push_back(tile->kind);
        }
        // Comparing whole vectors also fixes the order: tiles are listed as they are read, row by
        // row from the left.
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(kinds, c.kindsRead);
    }
}

TEST_F(MahjongTest, FieldsAreCentredAndDepthLayersShifted) {
    Layout layout;
    layout.fields = {{{"*.*....."}, {"..*....."}}};
    MahjongLayer* layer = load(layout);
    const mahjong::MahjongField& field = *layer->getFields()[0];
    // 8 × 4 half tiles of 20 × 25: 160 × 100, centred in (100, 100, 400, 200).
    EXPECT_EQ(field.width, 160);
    EXPECT_EQ(field.height, 100);
    // Half of the free room goes on each side: 100 + (400 - 160) / 2 = 220 across and 100 + (200 -
    // 100) / 2 = 150 down.
    EXPECT_EQ(field.x, 220);
    EXPECT_EQ(field.y, 150);
    const MahjongTile& top = *field.depthLayers[1]->tiles[0];
    // One depth step of (4, -4) on top of the field's origin, then column 2 at 20 pixels a half
    // tile.
    EXPECT_EQ(top.x, 220 + 4 + 2 * 20);
    EXPECT_EQ(top.y, 150 - 4);
    // The scene layers the pictures came from are hidden.
    EXPECT_FALSE(mLevel->findLayer("face0")->Visible);
}

// A tile is blocked when both its left and right neighbours are taken or when anything lies on it.
// The kinds are written as digits, so the result does not depend on the random deal.
TEST_F(MahjongTest, BlockingBySidesAndByTheLayerAbove) {
    Layout layout;
    layout.cx = 10;
    // Bottom: three in a row and a lone tile; above: one tile over the lone tile's right half.
    layout.fields = {{{"0.1.2.3.3.", "..........", "0.1.2....."}, {".......1.."}}};
    MahjongLayer* layer = load(layout);
    dealAndLand(*layer);
    struct Case {
        const char* name;
        std::size_t depth;
        int cell;
        bool blocked;
    };
    // The tile above at cell 7 covers columns 7 and 8, so it lies on the right half of the tile at
    // 6 and on the left half of the one at 8. The latter ends at the grid's edge and would be free
    // without it.
    const Case cases[] = {
        {"both sides taken", 0, 2, true},
        {"left side empty", 0, 0, false},
        {"covered on its right half", 0, 6, true},
        {"covered from above", 0, 8, true},
        {"the top tile", 1, 7, false},
        {"second row, both sides", 0, 22, true},
        {"second row, right end", 0, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MahjongTile* tile = tileAt(*layer, c.depth, c.cell);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(!tile->isFree(), c.blocked);
    }

    // A tile above that covers only one quarter of one below (its top-right quarter) blocks
    // it; a tile beside that nothing covers stays free.
    Layout quarter;
    quarter.cx = 10;
    // The lower tile at 22 takes cells 22, 23, 32 and 33, the upper one at 13 takes 13, 14, 23 and
    // 24: they share only cell 23. The tile at 26 has empty cells on both sides.
    quarter.fields = {{{"..........", "..........", "..0...1..."}, {"..........", "...1......"}}};
    layer = load(quarter);
    dealAndLand(*layer);
    const MahjongTile* covered = tileAt(*layer, 0, 22);
    const MahjongTile* open = tileAt(*layer, 0, 26);
    const MahjongTile* above = tileAt(*layer, 1, 13);
    ASSERT_NE(covered, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(above, nullptr);
    EXPECT_FALSE(covered->isFree());
    EXPECT_TRUE(open->isFree());
    EXPECT_TRUE(above->isFree());
}

// Follows the selection through one click after another; played() is called between the steps so
// that each check sees only the sounds of its own click.
TEST_F(MahjongTest, ClicksSelectDeselectMoveAndMatch) {
    Layout layout;
    layout.fields = {{{"0.1.1.0."}}};
    MahjongLayer* layer = load(layout);
    layer->update(0.01f);
    // Clicks are refused while the tiles fly in.
    ASSERT_TRUE(layer->isBusy());
    // The tile is already in the grid and is found by tileAt(), yet the click must not select it
    // before it has landed.
    click(*layer, tileAt(*layer, 0, 0));
    EXPECT_EQ(layer->getSelectedTile(), nullptr);
    dealAndLand(*layer);
    ASSERT_FALSE(layer->isBusy());
    EXPECT_EQ(played(), std::vector<std::string>{"mahjong_deal"});
    // A blocked tile ignores the click.
    click(*layer, tileAt(*layer, 0, 2));
    EXPECT_EQ(layer->getSelectedTile(), nullptr);
    EXPECT_TRUE(played().empty());
    // A free tile is selected with "mahjong_sel"; again, deselected silently.
    MahjongTile* left = tileAt(*layer, 0, 0);
    click(*layer, left);
    EXPECT_EQ(layer->getSelectedTile(), left);
    EXPECT_EQ(played(), std::vector<std::string>{"mahjong_sel"});
    click(*layer, left);
    EXPECT_EQ(layer->getSelectedTile(), nullptr);
    EXPECT_TRUE(played().empty());
    // Tile 0 is of kind 0, tiles 6 and 16 of kind 1: another kind moves the selection.
    layout.fields = {{{"0.1.1.1.", "........", "1.1.0..."}}};
    layer = load(layout);
    dealAndLand(*layer);
    (void)played();
    click(*layer, tileAt(*layer, 0, 0));
    // Both tiles are row ends and therefore free, so it is the differing kind alone that turns the
    // second click into a new selection rather than a match.
    click(*layer, tileAt(*layer, 0, 6));
    EXPECT_EQ(layer->getSelectedTile(), tileAt(*layer, 0, 6));
    EXPECT_EQ(played(), (std::vector<std::string>{"mahjong_sel", "mahjong_sel"}));
    // The same kind matches: both fly out to the lower right for 1.0 s.
    click(*layer, tileAt(*layer, 0, 16));
    EXPECT_EQ(played(), std::vector<std::string>{"mahjong_match"});
    // The pair leaves the grid within the click itself; what flies out afterwards is only the
    // animation.
    EXPECT_EQ(tileAt(*layer, 0, 16), nullptr);
    EXPECT_EQ(layer->getSelectedTile(), nullptr);
    ASSERT_EQ(layer->getTileAnims().size(), 2u);
    const auto* move =
        dynamic_cast<const graphic::MoveEffector*>(layer->getTileAnims().front()->mEffectors[0].get());
    ASSERT_NE(move, nullptr);
    // Only the distance is compared, so the check holds wherever the field was placed.
    EXPECT_FLOAT_EQ(move->mEnd.x - move->mStart.x, 700.0f);
    EXPECT_FLOAT_EQ(move->mEnd.y - move->mStart.y, 700.0f);
    EXPECT_FLOAT_EQ(layer->getCheckTimer(), 1.0f);
    // Checked just before and just after the 1.0 s mark, at 0.99 and 1.01 s, which leaves room for
    // the rounding of a hundred added float steps.
    seconds(*layer, 0.99f);
    EXPECT_EQ(layer->getTileAnims().size(), 2u);
    seconds(*layer, 0.02f);
    EXPECT_TRUE(layer->getTileAnims().empty());
}

TEST_F(MahjongTest, TheDealFliesInLayerByLayerWithOneSound) {
    Layout layout;
    // Each row has 20 characters, that is 10 tiles, and a height of 2 half tiles holds exactly one
    // row of them.
    layout.cx = 20;
    layout.cy = 2;
    // Four depth layers of 10 tiles each.
    const std::vector<std::string> row = {"0.0.1.1.2.2.3.3.0.0."};
    layout.fields = {{row, row, row, row}};
    MahjongLayer* layer = load(layout);
    layer->update(0.01f);
    ASSERT_EQ(layer->getTileAnims().size(), 40u);
    // Searches the effectors of all 40 animations, since the sound must be attached once for the
    // whole deal and not once per tile or per depth layer.
    int sounds = 0;
    for (const auto& anim : layer->getTileAnims())
        for (const auto& effector : anim->mEffectors)
            if (const auto* sound = dynamic_cast<const graphic::SoundEffector*>(effector.get())) {
                ++sounds;
                EXPECT_EQ(sound->mSound, "mahjong_deal");
            }
    EXPECT_EQ(sounds, 1);
    const auto* last =
        dynamic_cast<const graphic::MoveEffector*>(layer->getTileAnims().back()->mEffectors[0].get());
    ASSERT_NE(last, nullptr);
    // Tiles start 0.01 s apart and fly for 0.5 s: the fortieth starts at 39 × 0.01 = 0.39 and
    // lands at 0.89.
    EXPECT_FLOAT_EQ(last->mTimeRange.mStart, 0.39f);
    EXPECT_FLOAT_EQ(last->mTimeRange.mEnd, 0.89f);
    // Hidden until landed.
    EXPECT_NE(tileAt(*layer, 3, 18)->tileFlags & MahjongTile::kHidden, 0);
    dealAndLand(*layer);
    EXPECT_EQ(tileAt(*layer, 3, 18)->tileFlags & MahjongTile::kHidden, 0);
}

// The layout has 18 tiles below and 8 above, so 26 tiles or 13 pairs over three kinds. An odd
// count of any kind would leave a tile that can never be matched.
TEST_F(MahjongTest, ARandomDealGivesEveryKindAnEvenCount) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        platform::SRand(seed);
        Layout layout;
        layout.kinds = 3;
        layout.cx = 12;
        layout.cy = 6;
        layout.fields = {{{"*.*.*.*.*.*.", "............", "*.*.*.*.*.*.", "............", "*.*.*.*.*.*."},
                          {"..*.*.*.*...", "............", "..*.*.*.*..."}}};
        MahjongLayer* layer = load(layout);
        // One update is enough: kinds are given out at the deal, before the tiles have landed.
        layer->update(0.01f);
        for (const auto& [kind, count] : kindCounts(*layer)) {
            // A negative kind would mean that a random tile kept its placeholder and was skipped
            // by the deal.
            EXPECT_GE(kind, 0);
            EXPECT_EQ(count % 2, 0) << kind;
        }
    }
}

// Two tiles, each lying on a tile of its own: the second tile of a dealt pair is never the one on
// top of the first, which could never be taken away with it.
TEST_F(MahjongTest, ATileIsNeverDealtOnItsOwnTwin) {
    // Kinds are paired at random, so a single deal could pass by luck; the rule is tried over
    // forty seeds.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        platform::SRand(seed);
        Layout layout;
        layout.kinds = 4;
        // Two stacks of two, at cells 0 and 2, with the upper tiles exactly over the lower ones.
        layout.fields = {{{"*.*.....", "........"}, {"*.*.....", "........"}}};
        MahjongLayer* layer = load(layout);
        layer->update(0.01f);
        for (const int cell : {0, 2}) {
            const MahjongTile* bottom = tileAt(*layer, 0, cell);
            const MahjongTile* top = tileAt(*layer, 1, cell);
            ASSERT_NE(bottom, nullptr);
            ASSERT_NE(top, nullptr);
            EXPECT_NE(bottom->kind, top->kind) << "cell " << cell;
        }
    }
}

// Plays each fail action on a field that is lost from the start and follows it through the scatter
// and the fade to the field that comes next, or to the end of the layer.
TEST_F(MahjongTest, ALostFieldScattersThenRunsItsFailAction) {
    // Kinds 0 and 1 alternate in one row: only the ends are free, and they differ.
    const FieldRows lost = {{"0.1.0.1."}};
    const FieldRows won = {{"2.2....."}};
    struct Case {
        const char* action;
        std::vector<FieldRows> fields;
        bool finished;
        bool failed;
        std::size_t cursor;
    };
    // The cursor tells the actions apart: "restart" stays at 0, "next" moves on by one, and on the
    // last field that runs past the end, which finishes the layer as failed. "finish" jumps to the
    // number of fields, 2 here, without playing the field that could be won.
    const Case cases[] = {
        {"restart", {lost}, false, false, 0},
        {"next", {lost, won}, false, false, 1},
        {"next", {lost}, true, true, 1},
        {"finish", {lost, won}, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " with " + std::to_string(c.fields.size()) + " fields");
        Layout layout;
        layout.failAction = c.action;
        layout.fields = c.fields;
        MahjongLayer* layer = load(layout);
        dealAndLand(*layer);
        // One second after the deal the check finds no pair.
        seconds(*layer, 1.0f);
        ASSERT_EQ(layer->getState(), MahjongLayer::kLost);
        EXPECT_TRUE(layer->isBusy());
        // The four tiles have left the grid and exist only as animations, hence the four entries
        // checked next.
        EXPECT_TRUE(layer->getCurrentField().depthLayers.empty());
        ASSERT_EQ(layer->getTileAnims().size(), 4u);
        float lastStart = 0.0f;
        int sounds = 0;
        for (const auto& anim : layer->getTileAnims())
            for (const auto& effector : anim->mEffectors) {
                if (const auto* move = dynamic_cast<const graphic::MoveEffector*>(effector.get())) {
                    // The scatter is random, so only its reach can be checked.
                    EXPECT_LE(std::abs(move->mEnd.x - move->mStart.x), 300.0f);
                    EXPECT_LE(std::abs(move->mEnd.y - move->mStart.y), 300.0f);
                    // Overwritten on every pass, so after the loops it holds the start of the last
                    // animation: the fourth tile at 3 × 0.01 = 0.03 s.
                    lastStart = move->mTimeRange.mStart;
                }
                if (const auto* sound = dynamic_cast<const graphic::SoundEffector*>(effector.get())) {
                    EXPECT_EQ(sound->mSound, "mahjong_nomoves");
                    ++sounds;
                }
            }
        EXPECT_FLOAT_EQ(lastStart, 0.03f);
        EXPECT_EQ(sounds, 1);
        // The two states are waited out one after the other, each with its own limit of 10 s,
        // because the action has taken effect only after the fading.
        for (int i = 0; i < 1000 && layer->getState() == MahjongLayer::kLost; ++i)
            layer->update(0.01f);
        for (int i = 0; i < 1000 && layer->getState() == MahjongLayer::kLostFading; ++i)
            layer->update(0.01f);
        EXPECT_EQ(layer->isFinished(), c.finished);
        EXPECT_EQ(layer->isFailed(), c.failed);
        EXPECT_EQ(layer->getFieldCursor(), c.cursor);
        // A finished layer has its cursor past the last field, so the current field is looked at
        // only when play goes on. The tiles seen to be gone above must then be there again, for
        // the same field or the next.
        if (!c.finished) {
            EXPECT_FALSE(layer->getCurrentField().depthLayers.empty());
        }
    }
}

// Each field is a single pair, so two clicks win it, and the same steps run for both fields.
TEST_F(MahjongTest, WonFieldsLeadToTheNextAndTheLayerFinishes) {
    Layout layout;
    layout.fields = {{{"0.0....."}}, {{"1.1....."}}};
    MahjongLayer* layer = load(layout);
    for (int field = 0; field < 2; ++field) {
        SCOPED_TRACE(field);
        // On the second pass the layer is still ending the first field, so the state is awaited
        // first, and then the landing of the tiles, during which clicks are refused.
        for (int i = 0; i < 1000 && layer->getState() != MahjongLayer::kPlaying; ++i)
            layer->update(0.01f);
        for (int i = 0; i < 200 && layer->isBusy(); ++i)
            layer->update(0.01f);
        click(*layer, tileAt(*layer, 0, 0));
        click(*layer, tileAt(*layer, 0, 2));
        (void)played();
        // The match sound has just been discarded, so the winning sound is the only one left to be
        // found.
        for (int i = 0; i < 200 && layer->getState() == MahjongLayer::kPlaying; ++i)
            layer->update(0.01f);
        EXPECT_EQ(layer->getState(), MahjongLayer::kWon);
        EXPECT_EQ(played(), std::vector<std::string>{"mahjong_fin"});
    }
    for (int i = 0; i < 1000 && !layer->isFinished(); ++i)
        layer->update(0.01f);
    EXPECT_TRUE(layer->isFinished());
    EXPECT_FALSE(layer->isFailed());
    // This is the centre of the field's rectangle; once finished, the layer no longer claims the
    // mouse there.
    EXPECT_FALSE(layer->hitTest(300, 200));
}

// Without kinds the "*" tiles cannot be dealt, and without fields there is nothing to play. Both
// must end as finished but not failed, rather than wait for a player.
TEST_F(MahjongTest, LayersWithoutKindsOrFieldsEndAtOnce) {
    Layout layout;
    layout.kinds = 0;
    layout.fields = {{{"*.*....."}}};
    MahjongLayer* layer = load(layout);
    for (int i = 0; i < 300 && !layer->isFinished(); ++i)
        layer->update(0.01f);
    EXPECT_TRUE(layer->isFinished());
    EXPECT_FALSE(layer->isFailed());
    layout.kinds = 2;
    layout.fields = {};
    layer = load(layout);
    layer->update(0.01f);
    EXPECT_TRUE(layer->isFinished());
    EXPECT_FALSE(layer->isFailed());
}

TEST_F(MahjongTest, TheHintNamesAFreePair) {
    Layout layout;
    layout.fields = {{{"0.1.1.0."}}};
    MahjongLayer* layer = load(layout);
    dealAndLand(*layer);
    ispy::HintRequest request;
    ASSERT_TRUE(layer->getHint(request));
    EXPECT_EQ(request.mKind, 20);
    // Only the two ends are free, both of kind 0: their centres.
    ASSERT_EQ(request.mPoints.size(), 2u);
    const MahjongTile* left = tileAt(*layer, 0, 0);
    const MahjongTile* right = tileAt(*layer, 0, 6);
    // The order of the two points is left open by comparing their sum. Each centre lies 20 to the
    // right of its tile's x, which gives the 40.
    EXPECT_FLOAT_EQ(request.mPoints[0].x + request.mPoints[1].x, static_cast<float>(left->x + right->x + 40));
    // With a selection only the partner's centre is added.
    click(*layer, right);
    ispy::HintRequest partner;
    ASSERT_TRUE(layer->getHint(partner));
    ASSERT_EQ(partner.mPoints.size(), 1u);
    EXPECT_FLOAT_EQ(partner.mPoints[0].x, static_cast<float>(left->x + 20));
    EXPECT_FLOAT_EQ(partner.mPoints[0].y, static_cast<float>(left->y + 25));
    // A selected tile without a free partner: the hint shows a whole pair found elsewhere.
    layout.fields = {{{"0.1.1.0.", "........", "2......."}}};
    layer = load(layout);
    dealAndLand(*layer);
    // Kind 2 occurs once, at the start of the third row: the tile is free and can be selected, but
    // it has no partner anywhere.
    const MahjongTile* lone = tileAt(*layer, 0, 16);
    ASSERT_NE(lone, nullptr);
    ASSERT_TRUE(lone->isFree());
    click(*layer, lone);
    ispy::HintRequest elsewhere;
    ASSERT_TRUE(layer->getHint(elsewhere));
    ASSERT_EQ(elsewhere.mPoints.size(), 2u);
    const MahjongTile* end0 = tileAt(*layer, 0, 0);
    const MahjongTile* end1 = tileAt(*layer, 0, 6);
    EXPECT_FLOAT_EQ(elsewhere.mPoints[0].x + elsewhere.mPoints[1].x,
                    static_cast<float>(end0->x + end1->x + 40));
    // No pair, no hint; an empty field has none either.
    layout.fields = {{{"0.1....."}}};
    // Both tiles are free but of different kinds, so freedom alone does not make a hint.
    layer = load(layout);
    dealAndLand(*layer);
    ispy::HintRequest none;
    EXPECT_FALSE(layer->getHint(none));
    EXPECT_TRUE(none.mPoints.empty());
}

// Traces one exchange: six tiles, the player takes the two of kind 0, the computer one of the two
// remaining pairs, and the player the last one.
TEST_F(MahjongTest, TheComputerAnswersEveryPairInTheTurnVariant) {
    Layout layout;
    layout.layerClass = "mahjong_turn";
    layout.fields = {{{"0.1.1.0.", "........", "2.2....."}}, {{"3.3....."}}};
    auto* layer = dynamic_cast<mahjong::MahjongLayerTurn*>(load(layout));
    ASSERT_NE(layer, nullptr);
    dealAndLand(*layer);
    click(*layer, tileAt(*layer, 0, 0));
    click(*layer, tileAt(*layer, 0, 6));
    // With the left 0 and right 0 gone, the tile at cell 4 is open on its right, so only the
    // computer's turn can make the layer ignore the next click.
    EXPECT_EQ(layer->getComputerTurn(), 1);
    // Clicks are ignored on the computer's turn.
    click(*layer, tileAt(*layer, 0, 4));
    EXPECT_EQ(layer->getSelectedTile(), nullptr);
    // After the fly-out the computer takes a pair of its own.
    const int before = layer->getCurrentField().tileCount();
    // Just past the 1.0 s fly-out of the player's pair, after which the computer's move is due.
    seconds(*layer, 1.05f);
    EXPECT_EQ(layer->getComputerTurn(), 0);
    EXPECT_EQ(layer->getCurrentField().tileCount(), before - 2);
    // The player takes the field's last pair: the next field comes once, none skipped.
    const auto& tiles = layer->getCurrentField().depthLayers.at(0)->tiles;
    ASSERT_EQ(tiles.size(), 2u);
    // Which pair is left depends on the computer's choice, so the tiles are read from the list and
    // not by cell. The pointers are taken before the clicks, as the match takes both tiles out of
    // that list.
    MahjongTile* a = tiles[0].get();
    MahjongTile* b = tiles[1].get();
    click(*layer, a);
    click(*layer, b);
    for (int i = 0; i < 1000 && layer->getFieldCursor() == 0; ++i)
        layer->update(0.01f);
    EXPECT_EQ(layer->getFieldCursor(), 1u);
    // The loop above stops at the first change of the cursor; three more seconds would reveal a
    // second advance caused by the same win.
    for (int i = 0; i < 300; ++i)
        layer->update(0.01f);
    EXPECT_EQ(layer->getFieldCursor(), 1u);
    EXPECT_FALSE(layer->isFinished());
}

} // namespace

namespace {

// Kinds without "locked" and "selected" pictures: a blocked tile is the face tinted grey, the
// selected tile the face drawn twice, the second time additively.
TEST_F(MahjongTest, MissingPicturesFallBackToTintAndAdditiveDraw) {
    Layout layout;
    layout.lockedAndSelected = false;
    // Three tiles of one kind share one face: the middle one is blocked by its neighbours, the
    // left one gets selected and the right one stays plain as the reference.
    layout.fields = {{{"0.0.0..."}}};
    MahjongLayer* layer = load(layout);
    dealAndLand(*layer);
    const MahjongTile* selected = tileAt(*layer, 0, 0);
    const MahjongTile* blocked = tileAt(*layer, 0, 2);
    const MahjongTile* plain = tileAt(*layer, 0, 4);
    click(*layer, selected);
    ASSERT_EQ(layer->getSelectedTile(), selected);
    ASSERT_FALSE(blocked->isFree());
    // An opaque black canvas adds nothing of its own, so the additive drawing can be compared with
    // the face alone.
    auto canvas = interface_test::makeImage(1024, 768, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    layer->draw(&g);
    const auto at = [&](const MahjongTile* t) {
        return interface_test::pixelAt(*canvas, t->x + 20, t->y + 25);
    };
    const auto channel = [](std::uint32_t argb, int shift) {
        return static_cast<int>((argb >> shift) & 0xFF);
    };
    // The plain face, as the renderer blends it (within a step of the file's 0x302010).
    const std::uint32_t face = at(plain);
    // Red, green and blue in turn. For red the face has 48, so the blocked tile should show 48 ×
    // 150 / 255 = 28 and the selected one 96; the doubled values stay far below 255 and are not
    // cut off.
    for (const int shift : {16, 8, 0}) {
        SCOPED_TRACE(shift);
        EXPECT_NEAR(channel(face, shift), channel(0xFF302010u, shift), 1);
        // 150 / 255 of the face.
        EXPECT_NEAR(channel(at(blocked), shift), channel(face, shift) * 150 / 255, 2);
        // The face added onto itself.
        EXPECT_NEAR(channel(at(selected), shift), 2 * channel(face, shift), 2);
    }
}

} // namespace

namespace {

TEST_F(MahjongTest, TheRemovalTrailKeepsTheFlyOutAliveUntilItsLastParticle) {
    Layout layout;
    layout.fly = "ps/sparkle.ps";
    // The pair of kind 1 stays behind, so taking the first pair does not win the field while the
    // trail is being watched.
    layout.fields = {{{"0.0.....", "........", "1.1....."}}};
    MahjongLayer* layer = load(layout);
    dealAndLand(*layer);
    click(*layer, tileAt(*layer, 0, 0));
    click(*layer, tileAt(*layer, 0, 2));
    ASSERT_EQ(layer->getTileAnims().size(), 2u);
    // A shared copy keeps the animation alive after the layer has dropped it from its list, so its
    // final state can still be read at the end.
    const MahjongLayer::ItemAnimPtr anim = layer->getTileAnims().front();
    ASSERT_TRUE(anim->trail);
    // Half way through the 1.0 s flight, when the trail is still giving off particles.
    seconds(*layer, 0.5f);
    ASSERT_NE(anim->trail->getSystem(), nullptr);
    // Summed over all emitters, as it does not matter which of them has particles at this moment.
    int live = 0;
    for (const auto& emitter : anim->trail->getSystem()->emitters())
        live += emitter->liveCount();
    EXPECT_GT(live, 0);
    // The animation ends only once the move has ended and the stopped trail has no particle
    // left (sparks that leave the screen die early).
    const auto listed = [&] {
        // Compared by identity: the partner's animation may leave the list earlier or later, so
        // the size of the list would not tell.
        for (const auto& running : layer->getTileAnims())
            if (running == anim) return true;
        return false;
    };
    for (int i = 0; i < 1000 && listed(); ++i)
        layer->update(0.01f);
    EXPECT_FALSE(listed());
    EXPECT_TRUE(anim->effectorsFinished());
    EXPECT_TRUE(anim->trail->isStopped());
    EXPECT_TRUE(anim->trail->isFinished());
}

} // namespace

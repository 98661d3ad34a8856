// The scene's jigsaw layer in a small fixture level: four 40 × 40 pieces "p1" … "p4" whose homes
// form a square at (100, 100) … (140, 140), each with a shadow "s1" … "s4" 4 pixels down and
// right, and a layer "frame"; every fixture layer logs its name when drawn. The layer is made
// through the level's layer creation from a "Layer" element, as a level file makes it. A game
// application is made but not started: its sound-effect system and cursor requests are recorded,
// and particle files are read from the test's folder.

#include "minigames/puzzles/jigsaw/jigsaw_layer.h"

#include "effects/image_graphics.h"
#include "game/creator_registry.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/minigame_object.h"
#include "scene/scene_keys.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Logs its name before it draws its picture, so whatever the layer's own draw sets off afterwards,
// such as puzzle pieces shown together with "frame", comes later in the log. The list is not
// owned: it belongs to the fixture and is shared by the fixture layers of a level, which is how
// the log gives their order against each other.
class LoggingLayer : public ispy::Layer {
public:
    explicit LoggingLayer(std::vector<std::string>* log) : mLog(log) {}
    void draw(Kit::Graphics* g) override {
        mLog->push_back(getName());
        Layer::draw(g);
    }
    std::vector<std::string>* mLog;
};

// A hint look that counts how often it is hidden.
class CountingHint : public JigSawHintEffect {
public:
    // Replaces the base's hide without calling it, so a call leaves no trace but the count.
    void hide() override { ++hides; }
    int hides = 0;
};

// Homes of the pieces, linked as a square: 1 – 2 above 3 – 4.
constexpr const char* kSquare = R"(<Piece id="1" layer="p1" shadow="s1" connect="2,3"/>
<Piece id="2" layer="p2" shadow="s2" connect="1,4"/>
<Piece id="3" layer="p3" shadow="s3" connect="1,4"/>
<Piece id="4" layer="p4" shadow="s4" connect="2,3"/>)";
// Tests that drag need an area: with no "WorkingArea" element the rectangle has size 0 and clamps
// each drag point to (-1, -1).
constexpr const char* kScreenArea = R"(<WorkingArea x="0" y="0" w="1024" h="768"/>)";
// The connect pass's sound apart from the fix sound, and no hover sound.
constexpr const char* kSounds = R"(<Sounds connect="join" hover=""/>)";

// Indexed from 0, while ids and layer names count from 1: kHomes[1] is the home of piece 2. The
// step of 40 equals the picture size, so neighbours touch edge to edge and the link from piece 1
// to piece 2 has the offset (40, 0).
const Vec2f kHomes[] = {{100, 100}, {140, 100}, {100, 140}, {140, 140}};

// Holds the level, the application and the drawing target of one test. A test calls load(),
// usually spread() to take chance out of the positions, then sends mouse calls or dropAt(), and
// reads the outcome through played() and drawn().
class JigSawLayerTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        namespace fs = std::filesystem;
        // The copy goes to paths relative to the working folder, because level elements name
        // particle files that way ("ps/sparkle.ps"). Without an overwrite option fs::copy fails on
        // a file that is already there, so the working folder must not hold these files yet.
        for (const char* folder : {"ps", "particles"})
            fs::copy(fs::path(PROJECT_DATA_DIR) / folder, fs::path(folder), fs::copy_options::recursive);
        // Classes are looked up by the name in a "class" attribute, so the registrations have to
        // come before the first load(). The hint class is registered under a name of its own for
        // the test that counts hides.
        ispy::registerSceneKeys();
        jigsaw::registerJigSawLayer();
        getClassRegistry().registerClass<CountingHint>("test_counting_hint");
        mApp = std::make_unique<interface_test::TestApp>(mWiring);
        mApp->createSfxSystem();
        // A fixed seed makes the scatter of loose pieces the same in each run.
        platform::SRand(3);
        mTarget = interface_test::makeImage(64, 64, 0xFF000000u);
        mGraphics = std::make_unique<Kit::Graphics>(mTarget.get());
    }
    // Takes things down in the reverse order of their making: the level with its layers, then the
    // graphics, then the application, and the base class last.
    void TearDown() override {
        mLevel.reset();
        mGraphics.reset();
        mApp.reset();
        HeadlessAppTest::TearDown();
    }

    // Gives the level a 40 × 40 picture with its top-left at the given point. For a puzzle piece
    // this point matters beyond drawing: the jigsaw layer takes the piece's home from where the
    // picture stands when the layer is loaded.
    void addLayer(const std::string& name, Vec2f at, std::uint32_t colour) {
        auto layer = std::make_unique<LoggingLayer>(&mDrawn);
        layer->setName(name);
        layer->Graphic.reset(new graphic::SharedImageGraphic(interface_test::makeImage(40, 40, colour)));
        layer->Graphic->setLeftTop(at.x, at.y);
        mLevel->addLayer(std::move(layer));
    }
    // The fixture level, then the jigsaw layer of that element content.
    JigSawLayer& load(const std::string& children, const std::string& attributes = "") {
        // Each call replaces the level, which destroys the one before it together with its jigsaw
        // layer. A reference returned by an earlier load() must not be used after the next one.
        mLevel = std::make_unique<ispy::Level>();
        addLayer("frame", Vec2f(0, 0), 0xFF808080u);
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            addLayer("s" + n, Vec2f(kHomes[i].x + 4, kHomes[i].y + 4), 0x80000000u);
            // The colour factor stays within 24 bits, at most 0x304050 × 4 = 0xC10140, so the
            // opaque alpha of 0xFF is not disturbed.
            addLayer("p" + n, kHomes[i], 0xFF000000u | (0x304050u * static_cast<std::uint32_t>(i + 1)));
        }
        XmlDocument doc;
        EXPECT_TRUE(doc.loadFromText(
            R"(<Layer name="jig" class="jigsaw" )" + attributes + ">" + children + "</Layer>", "test.xml"));
        // The pieces' and shadows' layers must already be in the level here, as the jigsaw layer
        // finds them by name while it is created. The document dies with this function, so
        // whatever the layer needs from its element is read in this call.
        std::unique_ptr<ispy::Layer> made = mLevel->createLayer(doc.child("Layer"));
        auto* layer = dynamic_cast<JigSawLayer*>(made.get());
        // An EXPECT, since gtest's ASSERT macros return without a value and this function has one
        // to return. The raw pointer stays good after the move below, which hands over ownership
        // but leaves the object where it is.
        EXPECT_NE(layer, nullptr);
        mLevel->addLayer(std::move(made));
        (void)mApp->takeSounds();
        // Sounds and cursor requests from loading are dropped, so a test compares just what it
        // causes itself.
        mApp->mCursors.clear();
        return *layer;
    }
    // Every loose piece to a spot of its own, far from home and from each other.
    static void spread(JigSawLayer& layer) {
        // Spots go by index: piece 1 to (400, 500), piece 2 to (500, 500) and so on. The 60 pixels
        // left between 40-wide pieces are far above the snapping threshold of 3, so nothing joins
        // by accident.
        for (std::size_t i = 0; i < layer.pieces().size(); ++i)
            if (!layer.pieces()[i]->fixed)
                layer.pieces()[i]->moveTo(Vec2f(400.0f + 100.0f * static_cast<float>(i), 500));
        // Positions set by hand are followed by clearVisited() before the next mouse event, here
        // and in the tests that call moveTo() directly.
        layer.clearVisited();
    }
    static Vec2f position(JigSawLayer& layer, std::size_t i) { return layer.piece(i)->getPosition(); }
    // Piece i taken 5 right and below its corner and released with its corner at p.
    static void dropAt(JigSawLayer& layer, std::size_t i, Vec2f p) {
        // Press and release are both 5 right and below a corner, so the grab offset cancels out
        // and the piece's corner ends at p. The positions used with it are whole numbers, so the
        // casts lose nothing.
        const Vec2f at = position(layer, i);
        // The move has to come first: a press takes the piece that the last move found, not the
        // one under the press point.
        layer.mouseMove(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
        (void)layer.mouseDown(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5, 1);
        layer.mouseDrag(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5);
        (void)layer.mouseUp(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5, 1);
    }
    std::vector<std::string> played() {
        std::vector<std::string> out;
        // Taking the record empties it, so each call of played() covers the time since the one
        // before. The rfind from position 0 is a prefix test; other recorded calls are passed over
        // and the five characters of "play " are cut off.
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    // Draws this one layer, not the whole level. The result is a copy, so it stays valid when the
    // next call clears the shared log.
    std::vector<std::string> drawn(ispy::Layer& layer) {
        mDrawn.clear();
        layer.draw(mGraphics.get());
        return mDrawn;
    }

    // Declared before mApp, so it is built before and destroyed after the application made from
    // it.
    AppWiring mWiring;
    std::unique_ptr<interface_test::TestApp> mApp;
    std::unique_ptr<ispy::Level> mLevel;
    std::vector<std::string> mDrawn;
    boost::intrusive_ptr<Kit::MemoryImage> mTarget;
    std::unique_ptr<Kit::Graphics> mGraphics;
};

// One piece is fixed, one has no shadow, and the area lies away from the homes, so a piece that
// was not scattered could not pass for one that was.
TEST_F(JigSawLayerTest, PiecesLeaveTheLevelAndOnlyLooseOnesAreScatteredInsideTheArea) {
    JigSawLayer& layer = load(R"(<Piece id="1" layer="p1" shadow="s1" fixed="1" connect="2"/>
<Piece id="2" layer="p2" shadow="s2" connect="1"/><Piece id="3" layer="p3"/><Piece id="4" layer="p4" shadow="s4"/>
<WorkingArea rect="500 300 400 400"/>)");
    EXPECT_EQ(layer.getName(), "jig");
    ASSERT_EQ(layer.pieces().size(), 4u);
    for (const char* name : {"p1", "s1", "p2", "s2", "p3", "p4", "s4"})
        EXPECT_EQ(mLevel->findLayer(name), nullptr) << name;
    EXPECT_NE(mLevel->findLayer("s3"), nullptr); // named by no piece
    EXPECT_EQ(layer.piece(2)->mShadow, nullptr);

    EXPECT_EQ(position(layer, 0), kHomes[0]);
    EXPECT_EQ(layer.piece(0)->home, kHomes[0]);
    // Starts at 1 to leave out the fixed piece. The area spans x from 500 to 900 and y from 300 to
    // 700, so a 40 × 40 piece may have its corner anywhere from (500, 300) to (860, 660).
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec2f at = position(layer, i);
        EXPECT_EQ(layer.piece(i)->home, kHomes[i]);
        EXPECT_GE(at.x, 500.0f);
        EXPECT_LE(at.x + 40.0f, 900.0f);
        EXPECT_GE(at.y, 300.0f);
        EXPECT_LE(at.y + 40.0f, 700.0f);
        // The shadow came along.
        const graphic::Graphic* shadow =
            layer.piece(i)->mShadow ? layer.piece(i)->mShadow->getGraphic() : nullptr;
        // Piece 3 names no shadow and is passed over. For the others the distance of (4, 4) from
        // the fixture must survive the scatter.
        if (shadow != nullptr) {
            EXPECT_EQ(Vec2f(shadow->mLeftTop.x - at.x, shadow->mLeftTop.y - at.y), Vec2f(4, 4));
        }
        EXPECT_TRUE(layer.hitTest(static_cast<int>(at.x) + 20, static_cast<int>(at.y) + 20));
    }

    // The fixed piece is not taken: no hover, no pick, and outside the area no hit.
    layer.mouseMove(120, 120);
    EXPECT_EQ(layer.hovered(), nullptr);
    // The layer answers true even when the press takes nothing, unlike the engine beneath it,
    // whose mouseDown returns false then. What was taken shows in dragged().
    EXPECT_TRUE(layer.mouseDown(120, 120, 1));
    EXPECT_EQ(layer.dragged(), nullptr);
    EXPECT_FALSE(layer.hitTest(120, 120));
    EXPECT_TRUE(layer.hitTest(510, 690)); // the area, with no piece there
    // One pixel left of the area, whose first column is 500.
    EXPECT_FALSE(layer.hitTest(499, 690));

    // Hidden, as the level then draws it: neither the area nor a piece takes the mouse.
    const Vec2f loose = position(layer, 1);
    layer.Visible = false;
    EXPECT_FALSE(layer.hitTest(510, 690));
    EXPECT_FALSE(layer.hitTest(static_cast<int>(loose.x) + 20, static_cast<int>(loose.y) + 20));
}

// Piece 1 names a layer the level lacks and piece 9 names none, so neither is made. The rest keep
// file order, which puts id 2 at index 0. Of its links 1, 4 and 77 just 4 survives, with offsetY
// 140 − 100 = 40, the difference of the two homes.
TEST_F(JigSawLayerTest, APieceWithoutItsLayerIsNotMadeAndLinksToItAreDropped) {
    JigSawLayer& layer = load(R"(<Piece id="1" layer="missing" connect="2"/><Piece id="9" connect="2"/>
<Piece id="2" layer="p2" connect="1,4,77"/><Piece id="4" layer="p4" connect="2"/>)" +
                              std::string(kScreenArea));
    ASSERT_EQ(layer.pieces().size(), 2u);
    EXPECT_EQ(layer.piece(0)->id, 2);
    ASSERT_EQ(layer.piece(0)->links.size(), 1u);
    EXPECT_EQ(layer.piece(0)->links[0].id, 4);
    EXPECT_EQ(layer.piece(0)->links[0].offsetY, 40.0f);
}

// A snapped piece moves to the drawing of the layer named by "fixed" and leaves the jigsaw's own
// drawing. If the name is absent or unknown the jigsaw layer goes on drawing it, behind the loose
// pieces.
TEST_F(JigSawLayerTest, FixedPiecesAreDrawnWithTheNamedLayerAfterItsGraphic) {
    struct Case {
        const char* name;
        const char* appearance;
        std::vector<std::string> jigsaw; // what the jigsaw layer draws once piece 2 is home
        std::vector<std::string> frame;  // what "frame" draws
    };
    const Case cases[] = {
        {"on the named layer",
         R"(<Appearance fixed="frame"/>)",
         {"s1", "p1", "s3", "p3", "s4", "p4"},
         {"frame", "s2", "p2"}},
        {"no appearance", "", {"s2", "p2", "s1", "p1", "s3", "p3", "s4", "p4"}, {"frame"}},
        {"a layer the level lacks",
         R"(<Appearance fixed="nowhere"/>)",
         {"s2", "p2", "s1", "p1", "s3", "p3", "s4", "p4"},
         {"frame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JigSawLayer& layer =
            load(std::string(R"(<Piece id="1" layer="p1" shadow="s1"/><Piece id="2" layer="p2" shadow="s2"/>
<Piece id="3" layer="p3" shadow="s3"/><Piece id="4" layer="p4" shadow="s4"/>)") +
                 kScreenArea + c.appearance);
        spread(layer);
        // One pixel off the home (140, 100) on each axis, which is within the default threshold of
        // 3, so the piece snaps and becomes fixed.
        dropAt(layer, 1, Vec2f(141, 99));
        ASSERT_TRUE(layer.piece(1)->fixed);
        // Groups back to front, the snapped piece's −1 first; a shadow before its piece.
        EXPECT_EQ(drawn(layer), c.jigsaw);
        EXPECT_EQ(drawn(*mLevel->findLayer("frame")), c.frame);
    }
}

// Shadows of a group come first so that none of them falls across a joined neighbour. With piece 1
// at (400, 500) and a link offset of (40, 0), piece 2 belongs at (440, 500); released at (441,
// 501) it is one pixel off on each axis and joins. Both are far from home, so nothing snaps.
TEST_F(JigSawLayerTest, PiecesOfOneGroupDrawBothShadowsBeforeEitherPiece) {
    JigSawLayer& layer = load(std::string(kSquare) + kScreenArea + kSounds);
    spread(layer);
    // Piece 2 dropped right of piece 1 (which stands at (400, 500)): the two join and come to
    // the front.
    dropAt(layer, 1, Vec2f(441, 501));
    // The group is checked because the sound proves nothing: "join" is played by each drop's
    // connect pass, whether or not pieces join.
    ASSERT_EQ(layer.piece(0)->group, layer.piece(1)->group);
    EXPECT_EQ(drawn(layer), (std::vector<std::string>{"s3", "p3", "s4", "p4", "s1", "s2", "p1", "p2"}));
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_take", "join"}));
}

TEST_F(JigSawLayerTest, OriginalOrderDrawsFixedPiecesByTheirFlagAndThoseFixedInTheFileTwice) {
    JigSawLayer& layer =
        load(R"(<Piece id="1" layer="p1" shadow="s1" fixed="1"/><Piece id="2" layer="p2" shadow="s2"/>
<Appearance original_order="1"/>)" +
             std::string(kScreenArea));
    spread(layer);
    // Fixed in the file: drawn first as fixed, and again with its load group.
    EXPECT_EQ(drawn(layer), (std::vector<std::string>{"s1", "p1", "s1", "p1", "s2", "p2"}));
    dropAt(layer, 1, Vec2f(140, 100));
    ASSERT_TRUE(layer.piece(1)->fixed);
    // The first four names are the fixed pass, which goes by the flag and puts both shadows before
    // both pieces. Piece 1 then comes again with the group it got at load. Piece 2 does not, as
    // snapping took it out of its group.
    EXPECT_EQ(drawn(layer), (std::vector<std::string>{"s1", "s2", "p1", "p2", "s1", "p1"}));
}

TEST_F(JigSawLayerTest, EveryPressHidesTheHintAlsoOneThatTakesNothing) {
    JigSawLayer& layer =
        load(std::string(kSquare) + kScreenArea + R"(<HintEffect class="test_counting_hint"/>)");
    spread(layer);
    auto* hint = dynamic_cast<CountingHint*>(layer.hintEffect());
    ASSERT_NE(hint, nullptr);
    layer.mouseMove(10, 10);
    EXPECT_TRUE(layer.mouseDown(10, 10, 1));
    EXPECT_EQ(layer.dragged(), nullptr);
    // The press at (10, 10) found no piece and still hid the hint. The release further down leaves
    // the count at 2, so hiding belongs to the press alone.
    EXPECT_EQ(hint->hides, 1);
    layer.mouseMove(405, 505);
    EXPECT_TRUE(layer.mouseDown(405, 505, 1));
    EXPECT_EQ(layer.dragged(), layer.piece(0));
    EXPECT_EQ(hint->hides, 2);
    EXPECT_TRUE(layer.mouseUp(405, 505, 1));
    EXPECT_EQ(hint->hides, 2);
}

TEST_F(JigSawLayerTest, TheCursorShowsDraggingThenHoverThenNormal) {
    JigSawLayer& layer = load(std::string(kSquare) + kScreenArea);
    spread(layer);
    EXPECT_TRUE(layer.afterMouseButton());
    layer.mouseMove(405, 505);
    EXPECT_TRUE(layer.afterMouseButton());
    (void)layer.mouseDown(405, 505, 1);
    EXPECT_TRUE(layer.afterMouseButton());
    layer.mouseDrag(305, 305);
    EXPECT_TRUE(layer.afterMouseButton());
    (void)layer.mouseUp(305, 305, 1);
    EXPECT_TRUE(layer.afterMouseButton()); // hovered stays until the next move
    layer.mouseMove(10, 10);
    EXPECT_TRUE(layer.afterMouseButton());
    // The requests in call order: 0 with nothing under the mouse, 1 over a piece, 2 after the
    // press, 2 during the drag, 1 after the release while the piece still counts as hovered, and 0
    // once a move has left it.
    EXPECT_EQ(mApp->mCursors, (std::vector<int>{0, 1, 2, 2, 1, 0}));
    EXPECT_TRUE(layer.wantsMouse());
}

TEST_F(JigSawLayerTest, FinishedOnlyOnceTheCompleteSoundPlayedAndTheFixParticlesDied) {
    JigSawLayer& layer = load(R"(<Piece id="1" layer="p1"/><Piece id="2" layer="p2"/>
<FixEffect class="jigsaw_fx_particle" path="ps/sparkle.ps" stop="0.2" sound="burst"/>
<CompleteEffect sound="all_done"/>)" +
                              std::string(kScreenArea) + kSounds);
    spread(layer);
    ASSERT_NE(dynamic_cast<JigSawParticleEffect*>(layer.fixEffect()), nullptr);
    // Released exactly at home, the piece is fixed at once. The fix effect's own sound "burst" is
    // played in place of the default fix sound.
    dropAt(layer, 0, kHomes[0]);
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_take", "join", "burst"})); // no "paper_fix"
    // Ten updates of 0.01 add up to 0.1, short of the effect's stop value of 0.2, so the effect
    // cannot be finished yet.
    for (int i = 0; i < 10; ++i)
        layer.update(0.01f);
    EXPECT_FALSE(layer.fixEffect()->isFinished());

    dropAt(layer, 1, kHomes[1]);
    // complete() is set by an update, not by the drop that solves the puzzle; isComplete() asks
    // about the pieces directly and would already be true here.
    EXPECT_FALSE(layer.complete());
    layer.update(0.01f); // the first update that finds the puzzle solved
    EXPECT_TRUE(layer.complete());
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_take", "join", "burst", "all_done"}));
    EXPECT_FALSE(layer.isFinished()); // the particles of the fixes still live
    int ticks = 0;
    // The cap keeps a failing test from looping for ever. Ten updates or fewer would mean the
    // layer had not waited for the particles.
    while (!layer.isFinished() && ticks < 1000) {
        layer.update(0.01f);
        ++ticks;
    }
    EXPECT_TRUE(layer.isFinished());
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(layer.fixEffect()->isFinished());
    EXPECT_TRUE(played().empty()); // the complete effect started once
}

TEST_F(JigSawLayerTest, AFixEffectWithoutClassMakesFixingSilentAndInvisible) {
    JigSawLayer& layer = load(std::string(kSquare) + kScreenArea + kSounds +
                              R"(<FixEffect sound="burst" path="ps/sparkle.ps"/>)");
    spread(layer);
    // typeid on a reference to the object gives its exact class, so a subclass standing in the
    // default's place would be noticed. The "sound" and "path" of the element have no effect
    // without a class: no "burst" is played, and no default fix sound either.
    const auto& fix = *layer.fixEffect();
    EXPECT_EQ(typeid(fix), typeid(JigSawVisualEffect));
    dropAt(layer, 0, kHomes[0]);
    ASSERT_TRUE(layer.piece(0)->fixed);
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_take", "join"}));
    EXPECT_TRUE(layer.fixEffect()->isFinished());
}

// A class name counts for a slot only if it makes an object of that slot's kind. Otherwise, as
// with an absent or unregistered class, the slot gets its default, so no effect pointer is null.
// "Jigsaw_FX_Particle" shows that letter case does not matter.
TEST_F(JigSawLayerTest, EffectClassesOfAnotherKindGiveTheDefaultKind) {
    struct Case {
        const char* name;
        const char* effects;
        // References, because std::type_info cannot be copied. The objects typeid refers to live
        // until the program ends, so holding references is allowed.
        const std::type_info& fix;
        const std::type_info& connect;
        const std::type_info& hint;
        const std::type_info& complete;
    };
    const Case cases[] = {
        {"none", "", typeid(JigSawVisualEffect), typeid(JigSawVisualEffect), typeid(JigSawHintEffect),
         typeid(JigSawCompleteEffect)},
        {"their own kinds",
         R"(<FixEffect class="jigsaw_fx_particle"/><ConnectEffect class="Jigsaw_FX_Particle"/><HintEffect class="jigsaw_hint"/>)",
         typeid(JigSawParticleEffect), typeid(JigSawParticleEffect), typeid(JigSawHintEffect),
         typeid(JigSawCompleteEffect)},
        {"other kinds",
         R"(<FixEffect class="jigsaw_hint"/><ConnectEffect class="area_circle"/><HintEffect class="jigsaw_fx_particle"/>
<CompleteEffect class="jigsaw"/>)",
         typeid(JigSawVisualEffect), typeid(JigSawVisualEffect), typeid(JigSawHintEffect),
         typeid(JigSawCompleteEffect)},
        {"unregistered", R"(<FixEffect class="fireworks"/><CompleteEffect class="fireworks"/>)",
         typeid(JigSawVisualEffect), typeid(JigSawVisualEffect), typeid(JigSawHintEffect),
         typeid(JigSawCompleteEffect)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JigSawLayer& layer = load(std::string(kSquare) + kScreenArea + c.effects);
        const auto& fix = *layer.fixEffect();
        const auto& connect = *layer.connectEffect();
        const auto& hint = *layer.hintEffect();
        const auto& complete = *layer.completeEffect();
        EXPECT_EQ(typeid(fix), c.fix);
        EXPECT_EQ(typeid(connect), c.connect);
        EXPECT_EQ(typeid(hint), c.hint);
        EXPECT_EQ(typeid(complete), c.complete);
        EXPECT_EQ(layer.fixEffect()->mOwner, &layer);
    }
}

TEST_F(JigSawLayerTest, HintsPointAtAPairToJoinThenAtAPieceAndItsHome) {
    JigSawLayer& layer = load(std::string(kSquare) + kScreenArea + kSounds);
    spread(layer);
    const auto centre = [&](std::size_t i) { return layer.piece(i)->graphic()->getAbsoluteCenter(); };

    // A negative further integer: no answer, the record untouched.
    ispy::HintRequest refused;
    // The kind and point set below are markers: a refusal must leave them as they were.
    refused.mExtra = -1;
    refused.mKind = 7;
    refused.mPoints.push_back(Vec2f(1, 2));
    EXPECT_FALSE(layer.getHint(refused));
    EXPECT_EQ(refused.mKind, 7);
    EXPECT_EQ(refused.mPoints, (std::vector<Vec2f>{Vec2f(1, 2)}));

    // Piece 1's first link is still open: its neighbour's centre, then its own.
    ispy::HintRequest pair;
    EXPECT_EQ(pair.mExtra, 0);
    EXPECT_TRUE(layer.getHint(pair));
    EXPECT_EQ(pair.mKind, JigSawLayer::kHintKind);
    EXPECT_EQ(pair.mPoints, (std::vector<Vec2f>{centre(1), centre(0)}));

    // Every link joined away from home: the first loose piece, and the centre of its home.
    for (std::size_t i = 0; i < 4; ++i)
        layer.piece(i)->moveTo(Vec2f(kHomes[i].x + 300, kHomes[i].y + 300));
    layer.clearVisited();
    // Piece 4 is put down where it already stands. The pieces are at their exact distances from
    // each other, so this one drop joins the whole square, and 300 pixels from home none of them
    // snaps.
    dropAt(layer, 3, Vec2f(kHomes[3].x + 300, kHomes[3].y + 300));
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(layer.piece(i)->isFullyConnected()) << i;
    ispy::HintRequest loose;
    EXPECT_TRUE(layer.getHint(loose));
    EXPECT_EQ(loose.mKind, JigSawLayer::kHintKind);
    // The second point is the middle of piece 1's home: (100, 100) plus half of 40 on each axis.
    EXPECT_EQ(loose.mPoints, (std::vector<Vec2f>{centre(0), Vec2f(120, 120)}));

    // All joined and home: nothing to show.
    dropAt(layer, 0, kHomes[0]);
    ASSERT_TRUE(layer.isComplete());
    ispy::HintRequest none;
    EXPECT_FALSE(layer.getHint(none));
    EXPECT_EQ(none.mKind, 0);
    EXPECT_TRUE(none.mPoints.empty());
}

TEST_F(JigSawLayerTest, ALayerLoadedWithoutAnElementIsEmptyAndDoneAtItsFirstUpdate) {
    // Neither a level nor an element is required. The mouse calls, the hint and the drawing must
    // cope with an empty list of pieces, and an empty puzzle counts as solved, but not before an
    // update has looked at it.
    for (const bool withLevel : {false, true}) {
        SCOPED_TRACE(withLevel);
        mLevel = std::make_unique<ispy::Level>();
        JigSawLayer layer;
        EXPECT_TRUE(layer.loadInLevel(withLevel ? mLevel.get() : nullptr, nullptr, Vec2f()));
        EXPECT_TRUE(layer.hitTest(10, 10)); // the new rectangle covers the screen
        layer.mouseMove(10, 10);
        EXPECT_TRUE(layer.mouseDown(10, 10, 1));
        layer.mouseDrag(20, 20);
        EXPECT_TRUE(layer.mouseUp(20, 20, 1));
        EXPECT_FALSE(layer.isFinished());
        EXPECT_TRUE(layer.update(0.01f));
        EXPECT_TRUE(layer.isFinished());
        ispy::HintRequest request;
        EXPECT_FALSE(layer.getHint(request));
        layer.draw(mGraphics.get());
        layer.release();
    }
}

TEST_F(JigSawLayerTest, APictureWithAnOffsetStaysWhereItIsPut) {
    // A level whose piece picture carries an offset.
    mLevel = std::make_unique<ispy::Level>();
    addLayer("p1", Vec2f(100, 100), 0xFF3040C0u);
    addLayer("s1", Vec2f(104, 104), 0x80000000u);
    // Set before the layer is created, because creation reads the picture's place for the home and
    // the shadow's distance.
    mLevel->findLayer("p1")->Graphic->setOffset(10, 5);
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        R"(<Layer class="jigsaw"><Piece id="1" layer="p1" shadow="s1" fixed="1"/></Layer>)", "t.xml"));
    std::unique_ptr<ispy::Layer> made = mLevel->createLayer(doc.child("Layer"));
    auto* layer = dynamic_cast<JigSawLayer*>(made.get());
    ASSERT_NE(layer, nullptr);
    JigSawLayer::ISpyPiece& piece = *layer->piece(0);
    // A position is the picture's left-top plus its offset: (100 + 10, 100 + 5). The shadow at
    // (104, 104) has no offset of its own, which makes its distance (104 − 110, 104 − 105) = (-6,
    // -1).
    EXPECT_EQ(piece.getPosition(), Vec2f(110, 105));
    EXPECT_EQ(piece.mShadowOffset, Vec2f(-6, -1));
    // Moved twice to the same spot: if the offset were added again with each move, the second
    // round would end 10 right and 5 below. The shadow belongs at (300 − 6, 200 − 1).
    for (int i = 0; i < 2; ++i) {
        piece.moveTo(Vec2f(300, 200));
        layer->clearVisited();
        EXPECT_EQ(piece.getPosition(), Vec2f(300, 200));
        const graphic::Graphic& shadow = *piece.mShadow->getGraphic();
        EXPECT_EQ(Vec2f(shadow.mOffset.x + shadow.mLeftTop.x, shadow.mOffset.y + shadow.mLeftTop.y),
                  Vec2f(294, 199));
    }
    mLevel->addLayer(std::move(made));
}

// --- in a level file, on the started game application ---------------------------------------------

class JigSawLevelTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        jigsaw::registerJigSawLayer();
        platform::SRand(9);
    }
    // The level is destroyed while the application still exists; the base class takes that down
    // afterwards.
    void TearDown() override {
        mLevel.reset();
        InterfaceAppTest::TearDown();
    }
    std::unique_ptr<ispy::Level> mLevel;
};

TEST_F(JigSawLevelTest, ALevelFileMakesTheLayerWhoseEndItsMinigameObjectReportsOnce) {
    interface_test::writePng("jl/piece.png", 40, 40, std::vector<std::uint32_t>(1600, 0xFF2040C0u));
    interface_test::writePng("jl/shadow.png", 40, 40, std::vector<std::uint32_t>(1600, 0x80000000u));
    interface_test::writePng("jl/frame.png", 8, 8, std::vector<std::uint32_t>(64, 0xFF808080u));
    // connect="" matters to the sound count at the end: the default connect sound is "paper_fix"
    // too and would be counted with the fix effect's.
    writeFile("jl/level.xml", R"(<Layer name="frame" path="jl/frame.png" x="0" y="0"/>
<Layer name="s1" path="jl/shadow.png" x="104" y="104"/>
<Layer name="p1" path="jl/piece.png" x="100" y="100"/>
<Layer name="s2" path="jl/shadow.png" x="144" y="104"/>
<Layer name="p2" path="jl/piece.png" x="140" y="100"/>
<Layer name="jig" class="jigsaw">
  <Piece id="1" layer="p1" shadow="s1" connect="2"/>
  <Piece id="2" layer="p2" shadow="s2" connect="1"/>
  <WorkingArea class="area_circle" center="250,250" radius="250"/>
  <Sounds hover="" pick="" connect=""/>
  <Appearance fixed="frame"/>
  <FixEffect class="jigsaw_fx_particle" path="ps/sparkle.ps" stop="0.2" sound="paper_fix"/>
  <CompleteEffect sound="level_win"/>
</Layer>
)");
    writeFile("jl/level_meta.xml", R"(<Object name="watch" class="minigame_handler" minigame="jig">
  <OnComplete><Action name="changeflag" set="jig_done"/></OnComplete>
</Object>)");
    mLevel = std::make_unique<ispy::Level>();
    XmlDocument meta;
    ASSERT_TRUE(mLevel->load("jl/level.xml", meta, true));
    auto* layer = dynamic_cast<JigSawLayer*>(mLevel->findLayer("jig"));
    ASSERT_NE(layer, nullptr);
    auto* watch = dynamic_cast<ispy::MinigameObject*>(mLevel->findObject("watch"));
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->mMinigame, layer);
    ASSERT_EQ(layer->pieces().size(), 2u);
    EXPECT_EQ(mLevel->findLayer("p1"), nullptr);
    EXPECT_EQ(layer->fixedLayer(), mLevel->findLayer("frame"));
    for (std::size_t i = 0; i < 2; ++i) {
        // Scattered within the circle's reach of 250 − the half diagonal 28.28.
        const Vec2f at = layer->piece(i)->getPosition();
        // 250 − 28.28 = 221.72; the bound is a little higher to leave room for float rounding.
        EXPECT_LE(std::hypot(at.x - 250.0f, at.y - 250.0f), 221.8f) << i;
    }
    (void)mApp->takeSounds();

    // Both pieces home, one after the other, the level running between long enough for the
    // first burst's particles to come out.
    for (std::size_t i = 0; i < 2; ++i) {
        const Vec2f at = layer->piece(i)->getPosition();
        const Vec2f home = layer->piece(i)->home;
        // Scattered corners have fractions that the casts drop, so a piece may land up to a pixel
        // from home, well within the threshold of 3. The release points lie inside the circle,
        // (105, 105) about 205 from its centre, so they are not pulled elsewhere.
        layer->mouseMove(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
        (void)layer->mouseDown(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5, 1);
        layer->mouseDrag(static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5);
        (void)layer->mouseUp(static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5, 1);
        for (int t = 0; t < 20; ++t)
            mLevel->update(0.01f);
    }
    ASSERT_TRUE(layer->isComplete());
    EXPECT_TRUE(layer->complete());
    int ticks = 0;
    // The object's action raises the flag once the layer is finished, which takes longer than
    // being solved, as the particles have to die first.
    while (!mLevel->getFlags().hasFlag("jig_done") && ticks < 1000) {
        mLevel->update(0.01f);
        ++ticks;
    }
    EXPECT_TRUE(mLevel->getFlags().hasFlag("jig_done"));
    EXPECT_GT(ticks, 5); // the fix particles died first
    std::vector<std::string> plays = mApp->takeSounds();
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play paper_fix"), 2);
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play level_win"), 1);
    // The flag is cleared and the level run on: a second report of the same end would raise it
    // again.
    mLevel->getFlags().clearFlags("jig_done");
    for (int t = 0; t < 10; ++t)
        mLevel->update(0.01f);
    EXPECT_FALSE(mLevel->getFlags().hasFlag("jig_done"));
}

} // namespace

// The layer family: reading `Layer` elements, hit tests with and without mask and through a
// parent transform, the effects a layer carries, and the null and rect layers.

#include "scene/effect.h"
#include "scene/layer.h"
#include "scene/null_layer.h"
#include "scene/rect_layer.h"
#include "scene/scene_keys.h"
#include "scene/spec_layer.h"

#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "game/creator_registry.h"
#include "game/xml_document.h"
#include "render/images/image_lib.h"
#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"
#include "tests/scene/scene_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using effects_test::makeImage;
using effects_test::RecordingEffector;
using scene_test::RecordingEffect;

namespace {

// Walks the `Layer` children of `Layers` and returns the first whose name matches, so a duplicate
// further down is not reached. ADD_FAILURE is not fatal: the caller goes on with an empty node,
// and the printed name tells which layer was asked for.
XmlNode layerNamed(const XmlDocument& doc, const std::string& name) {
    for (XmlNode node = doc.child("Layers").child("Layer"); node.isValid(); node.next())
        if (name == node.getString("name")) return node;
    ADD_FAILURE() << "no layer " << name;
    return {};
}

// A 4 × 1 picture whose pixels have the alphas 0, 128, 129 and 255.
boost::intrusive_ptr<Kit::MemoryImage> alphaRamp() {
    // The alpha is the top byte of each word (0x80 is 128, 0x81 is 129), and a pixel's column is
    // its index here. The middle two values sit on either side of a threshold of 128, which the
    // hit tests below rely on.
    return makeImage(4, 1, std::vector<std::uint32_t>{0x00FFFFFFu, 0x80FFFFFFu, 0x81FFFFFFu, 0xFFFFFFFFu});
}

// Shifts scene points by (−100, −50) into the layer, and layer points back.
class ShiftingParent : public ispy::TransformProvider {
public:
    void transformPoint(int& x, int& y) override {
        x -= 100;
        y -= 50;
    }
    // The argument type alone picks the direction: ints go from scene to layer, so (113, 60)
    // becomes (13, 10), while floats go from layer to scene, so (10, 10) becomes (110, 60).
    // Swapping the two signs would break both the hit tests and the bounds.
    void transformPoint(float& x, float& y) override {
        x += 100;
        y += 50;
    }
    Kit::Graphics* transformGraphics(Kit::Graphics* g) override { return g; }
};

} // namespace

TEST(LayerLoad, AttributesInReadingOrder) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load(std::string(TEST_DATA_DIR) + "/scene/layers.xml"));
    struct Case {
        const char* name;
        int alphaRef;
        bool transparent;
        bool visible;
        bool byRect;
        bool additive;
        Vec2f position;
    };
    // The expected threshold stays within 0 to 255. A layer comes out Transparent in the rows that
    // end at 255, since no alpha can lie above that, and in the "transparent" row; 254 is still
    // hittable in principle and stays false.
    const Case cases[] = {
        {"defaults", 128, false, true, false, false, Vec2f(10, 20)},
        {"placed", 128, false, true, false, false, Vec2f(15, 12.5f)},
        {"opaque ref", 255, true, true, false, false, Vec2f(10, 20)},
        {"ref below", 0, false, true, false, false, Vec2f(10, 20)},
        {"ref above", 255, true, true, false, false, Vec2f(10, 20)},
        {"ref 254", 254, false, true, false, false, Vec2f(10, 20)},
        {"transparent", 128, true, true, false, false, Vec2f(10, 20)},
        {"visible 1", 128, false, true, false, false, Vec2f(10, 20)},
        {"visible 0", 128, false, false, false, false, Vec2f(10, 20)},
        {"visible true", 128, false, false, false, false, Vec2f(10, 20)},
        {"by rect", 128, false, true, true, true, Vec2f(10, 20)},
        {"words", 128, false, true, false, false, Vec2f(10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh layer for each row: attributes missing from an element leave the earlier values
        // in place, so a shared layer would carry one row's flags into the next.
        ispy::Layer layer;
        // 10 and 20 are the base position handed in by the caller; rows that expect (10, 20) show
        // the base coming through unchanged.
        layer.load(layerNamed(doc, c.name), 10, 20);
        EXPECT_EQ(layer.getName(), c.name);
        EXPECT_EQ(layer.mAlphaRef, c.alphaRef);
        EXPECT_EQ(layer.Transparent, c.transparent);
        EXPECT_EQ(layer.Visible, c.visible);
        EXPECT_EQ(layer.mByRect, c.byRect);
        EXPECT_EQ(layer.Additive, c.additive);
        EXPECT_TRUE(layer.Draw);
        EXPECT_TRUE(layer.Active);
        EXPECT_EQ(layer.mPosition, c.position);
        // The position is held twice, in the layer and as the left top of its graphic, and loading
        // must leave the two equal.
        EXPECT_EQ(layer.Graphic->mLeftTop, c.position);
        EXPECT_FALSE(layer.mMask);
        EXPECT_NE(dynamic_cast<graphic::ImageGraphic*>(layer.getGraphic()), nullptr);
    }
}

TEST(LayerLoad, OptionalAttributesKeepWhatAnEarlierReadingSet) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.loadFromText(R"(<Layers><Layer name="a" by_rect="1" alpha_ref="7" additive="1" visible="0"/>
                                    <Layer name="b"/></Layers>)",
                         "layers.xml"));
    ispy::Layer layer;
    layer.load(layerNamed(doc, "a"), 0, 0);
    // The second element has nothing but a name, so whatever differs from a new layer's defaults
    // afterwards must stem from the first reading.
    layer.load(layerNamed(doc, "b"), 0, 0);
    EXPECT_TRUE(layer.mByRect);
    EXPECT_EQ(layer.mAlphaRef, 7);
    EXPECT_TRUE(layer.Additive);
    EXPECT_FALSE(layer.Visible); // only a present, false "visible" changes it
}

TEST(LayerLoad, FrameOrImageChildrenMakeAnAnimationWhateverPathSays) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Layers><Layer name="frames" path="pic.png" anchor_x="0" anchor_y="0">
                                        <Frame path="a.png"/></Layer>
                                    <Layer name="images" path="pic.png"><Image path="a.png"/></Layer></Layers>)",
                                 "layers.xml"));
    // Both elements also carry a `path`, which by itself would give a plain picture; a single
    // `Frame` or `Image` child is enough to override it.
    for (const char* name : {"frames", "images"}) {
        SCOPED_TRACE(name);
        ispy::Layer layer;
        layer.load(layerNamed(doc, name), 0, 0);
        EXPECT_NE(dynamic_cast<graphic::AnimatedImageGraphic*>(layer.getGraphic()), nullptr);
    }
}

TEST(LayerHitTest, AlphaAboveTheThresholdHitsAndTheGuardsComeFirst) {
    ispy::Layer layer;
    layer.Graphic = graphic::GraphicPtr(new graphic::SharedImageGraphic(alphaRamp()));
    // Puts pixel column x of the ramp at scene x 10 + x, on the single row y = 10.
    layer.setPosition(10, 10);
    // alpha 128 is exactly the threshold and does not hit; 129 does.
    const bool expected[] = {false, false, true, true};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(layer.hitTest(10 + x, 10), expected[x]) << x;
    // One past the right edge: the picture covers x 10 to 13.
    EXPECT_FALSE(layer.hitTest(14, 10));
    layer.mByRect = true;
    // The pixel at (10, 10) has alpha 0, so this hit can come from the rectangle alone.
    EXPECT_TRUE(layer.hitTest(10, 10));
    layer.Transparent = true;
    // Column 3 is fully opaque and mByRect is still set, so a miss here shows that Transparent is
    // checked before either kind of test.
    EXPECT_FALSE(layer.hitTest(13, 10));
    EXPECT_FALSE(layer.hitTestRect(Kit::Rect(10, 10, 4, 1)));
    layer.Transparent = false;
    layer.Visible = false;
    EXPECT_FALSE(layer.hitTest(13, 10));
    layer.Visible = true;
    // Back to testing by pixels; with mByRect left on, the alphas under the rectangles below would
    // not decide the result.
    layer.mByRect = false;
    // The rectangle spans x 8 to 12 and y 9 to 10, partly outside the picture. One pixel above the
    // threshold is enough, here alpha 129 at (12, 10); a rectangle one column narrower loses it.
    EXPECT_TRUE(layer.hitTestRect(Kit::Rect(8, 9, 5, 2)));  // covers (12, 10)
    EXPECT_FALSE(layer.hitTestRect(Kit::Rect(8, 9, 4, 2))); // only alphas 0 and 128
}

TEST(LayerHitTest, MaskReplacesThePictureAndSitsAtItsOffset) {
    ispy::Layer layer;
    // The picture is opaque over the whole area tested, so each miss below proves that the mask is
    // asked instead of the picture.
    layer.Graphic = graphic::GraphicPtr(new graphic::SharedImageGraphic(makeImage(10, 10, 0xFFFFFFFFu)));
    layer.setPosition(0, 0);
    layer.mMask = alphaRamp();
    layer.mMaskOffset = Vec2f(2.9f, 3); // truncated to (2, 3)
    struct Case {
        int x, y;
        bool alpha;
        bool byRect;
    };
    // The mask lies over x 2 to 5 on row 3, so (4, 3) reads mask column 2 with alpha 129 and (3,
    // 3) reads column 1 with alpha 128. The last four points are just outside the mask and miss in
    // both modes, though the picture is there.
    const Case cases[] = {{2, 3, false, true},  {3, 3, false, true},  {4, 3, true, true},
                          {5, 3, true, true},   {6, 3, false, false}, {1, 3, false, false},
                          {4, 2, false, false}, {4, 4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        layer.mByRect = false;
        EXPECT_EQ(layer.hitTest(c.x, c.y), c.alpha);
        layer.mByRect = true; // the whole mask rectangle hits
        EXPECT_EQ(layer.hitTest(c.x, c.y), c.byRect);
    }
    // The loop leaves mByRect set, which would let the second rectangle hit too.
    layer.mByRect = false;
    EXPECT_TRUE(layer.hitTestRect(Kit::Rect(0, 0, 5, 4)));  // reaches mask (2, 0)
    EXPECT_FALSE(layer.hitTestRect(Kit::Rect(0, 0, 4, 4))); // mask (0..1, 0): alphas 0 and 128
}

TEST(LayerHitTest, ThroughTheParentTransform) {
    ShiftingParent parent;
    ispy::Layer layer;
    layer.Graphic = graphic::GraphicPtr(new graphic::SharedImageGraphic(alphaRamp()));
    layer.setPosition(10, 10);
    // setParent hands back the parent it replaces: null on this first call, and the address of
    // `parent` when it is cleared at the end.
    EXPECT_EQ(layer.setParent(&parent), nullptr);
    // The parent turns (13, 10) into (-87, -40), far outside the picture, although the point would
    // hit without a parent.
    EXPECT_FALSE(layer.hitTest(13, 10));
    EXPECT_TRUE(layer.hitTest(113, 60));
    EXPECT_TRUE(layer.hitTestRect(Kit::Rect(112, 60, 1, 1)));
    // Bounds go the other way, from layer to scene: the left top (10, 10) becomes (110, 60) and
    // the size is unchanged.
    EXPECT_EQ(layer.getBounds(), Kit::Rect(110, 60, 4, 1));
    // The mask is tested after the same shift into the layer: 113 reaches column 3 with alpha 255,
    // and 111 reaches column 1 with alpha 128, which is not above the threshold.
    layer.mMask = alphaRamp();
    EXPECT_TRUE(layer.hitTest(113, 60));
    EXPECT_FALSE(layer.hitTest(111, 60));
    EXPECT_EQ(layer.setParent(nullptr), &parent);
}

TEST(LayerEffects, AttachedTwiceIsHeldOnceAtTheEndAndFinishedOnesLeave) {
    ispy::Layer layer;
    RecordingEffect a, b, c;
    layer.attachEffect(&a);
    layer.attachEffect(&b);
    // Attaching an effect that is already held moves it to the end instead of adding a second
    // entry, so the order becomes b, a.
    layer.attachEffect(&a);
    EXPECT_EQ(layer.AssignedEffects, (std::vector<ispy::Effect*>{&b, &a}));
    layer.attachEffect(&c);
    // These two must be marked unfinished to survive the update; b keeps the flag it was built
    // with and is dropped by it.
    a.mFinished = false;
    c.mFinished = false;
    layer.update(0.5f);
    EXPECT_EQ(layer.AssignedEffects, (std::vector<ispy::Effect*>{&a, &c})); // b reported finished
    EXPECT_EQ(a.mUpdated, 0.5f);
    layer.detachEffect(&a);
    EXPECT_EQ(layer.AssignedEffects, (std::vector<ispy::Effect*>{&c}));
}

TEST(LayerEffects, StopEffectsFinishingReachesEndStatesElseKeepsThePresentLook) {
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish);
        ispy::Layer layer;
        layer.Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10));
        auto* effector = new RecordingEffector(0, 2, false, nullptr);
        // This second reference keeps the effector alive once stopEffects has emptied the
        // graphic's list, so the raw pointer can still be used to read the log.
        const graphic::EffectorPtr held(effector);
        layer.Graphic->addEffector(held);
        layer.Graphic->addEffector(graphic::EffectorPtr(new graphic::Effector(0, 1, true)));
        layer.update(0.5f);
        // Half a second out of a length of 2 gives a progress of 0.25, which the recording
        // effector writes as the x scale.
        EXPECT_FLOAT_EQ(layer.Graphic->mXScale, 0.25f);
        EXPECT_FALSE(layer.isIdle());
        RecordingEffect attached;
        // Left unfinished, so that it is stopEffects that takes it off the layer.
        attached.mFinished = false;
        layer.attachEffect(&attached);

        layer.stopEffects(finish);
        // Finishing drives the scale to its end value of 1; otherwise it stays at the 0.25 reached
        // by the update.
        EXPECT_FLOAT_EQ(layer.Graphic->mXScale, finish ? 1.0f : 0.25f);
        EXPECT_TRUE(layer.Graphic->mEffectors.empty());
        EXPECT_TRUE(held->isFinished());
        // Without finishing, the last log entry is still the one from the update, so stopping
        // applied no further step. The attached effect, by contrast, is finished once in both
        // cases.
        EXPECT_EQ(effector->mLog.back(), finish ? "finish" : "apply 0.50");
        EXPECT_EQ(attached.mFinishes, 1);
        EXPECT_TRUE(layer.AssignedEffects.empty());
        EXPECT_TRUE(layer.isIdle());
    }
}

// Effectors left on a layer that is then hidden never advance (hidden layers are not updated):
// they do not keep it busy, or the scene could never settle.
TEST(LayerEffects, AHiddenLayerIsIdleWhateverEffectorsItHolds) {
    ispy::Layer layer;
    layer.Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10));
    layer.Graphic->addEffector(graphic::EffectorPtr(new RecordingEffector(1, 3, false, nullptr)));
    layer.Visible = true;
    EXPECT_FALSE(layer.isIdle());
    layer.Visible = false;
    EXPECT_TRUE(layer.isIdle());
    layer.Visible = true; // shown again, its effectors run on
    EXPECT_FALSE(layer.isIdle());
}

TEST(LayerEffects, StopEffectsByIdTerminatesEachEntryOfEachId) {
    ispy::Layer layer;
    RecordingEffect twice, other, kept;
    twice.mEffectId = "glow";
    other.mEffectId = "shine";
    kept.mEffectId = "Glow"; // ids compare exactly
    // `twice` goes in two times on purpose: unlike attachEffect, addNamedEffect keeps duplicates,
    // and both entries must be ended.
    for (ispy::Effect* e : {static_cast<ispy::Effect*>(&twice), static_cast<ispy::Effect*>(&kept),
                            static_cast<ispy::Effect*>(&other), static_cast<ispy::Effect*>(&twice)})
        layer.addNamedEffect(e);
    // Ids may be parted by semicolons or commas. Spaces around them are dropped and empty entries
    // skipped, so this string names just "glow" and "shine".
    layer.stopEffectsById(true, " glow ;; shine,");
    // Two entries mean two terminations of the same object, each passing on the `true` given to
    // stopEffectsById.
    EXPECT_EQ(twice.mTerminations, (std::vector<bool>{true, true}));
    EXPECT_EQ(other.mTerminations, (std::vector<bool>{true}));
    EXPECT_TRUE(kept.mTerminations.empty());
    EXPECT_EQ(layer.NamedEffects, (std::vector<ispy::Effect*>{&kept}));
    EXPECT_EQ(twice.mTerminatedWith, layer.getGraphic());
}

TEST(LayerMeasures, EmphasisScaleExtentAndPosition) {
    struct Case {
        int w, h;
        float scale;
    };
    // The limit is 70 on both sides: 70 by 70 is still doubled, while a single side of 71 is
    // enough to get 0.5.
    const Case cases[] = {{70, 70, 2.0f}, {1, 1, 2.0f}, {71, 10, 0.5f}, {10, 71, 0.5f}};
    for (const Case& c : cases) {
        ispy::Layer layer;
        layer.Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(c.w, c.h));
        EXPECT_EQ(layer.emphasisScale(), c.scale) << c.w << "x" << c.h;
    }
    ispy::Layer layer;
    layer.Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(20, 10));
    layer.setPosition(5.5f, 3);
    layer.setOffset(1, 1);
    layer.Graphic->setXScale(1.5f); // about the centre: the top-left x becomes 0.5
    int left = 0, right = 0;
    layer.getHorizontalExtent(left, right);
    // The width grows from 20 to 30 about the centre, moving the left edge from 5.5 to 0.5. The
    // offset of 1 makes that 1.5, and the extent is reported in whole pixels as 1 to 31.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 31);
    layer.moveBy(10, 0);
    // mPosition takes the move alone (5.5 + 10); neither the offset nor the scale enters it.
    // getPosition is a different measure, the centre of the graphic.
    EXPECT_EQ(layer.mPosition, Vec2f(15.5f, 3));
    EXPECT_EQ(layer.getPosition(), layer.Graphic->getAbsoluteCenter());
}

TEST(SmallLayers, NullSpecAndRectLayers) {
    ispy::NullLayer top("[top]");
    // An opaque picture covers the tested point, so the misses and the missing image below come
    // from the kind of layer and not from an empty graphic.
    top.Graphic = graphic::GraphicPtr(new graphic::SharedImageGraphic(makeImage(4, 4, 0xFFFFFFFFu)));
    EXPECT_EQ(top.getName(), "[top]");
    EXPECT_FALSE(top.Draw);
    EXPECT_FALSE(top.hitTest(1, 1));
    EXPECT_FALSE(top.getImage());

    ispy::SpecLayer spec("game");
    spec.Graphic = top.Graphic;
    EXPECT_FALSE(spec.hitTest(1, 1));
    // Unlike the point test, the rectangle test still looks at the graphic, so the two may
    // disagree for this layer.
    EXPECT_TRUE(spec.hitTestRect(Kit::Rect(0, 0, 2, 2)));
    EXPECT_FALSE(spec.getImage());
    ispy::HintRequest request;
    EXPECT_FALSE(spec.getHint(request));
    EXPECT_TRUE(spec.isRunning());
    spec.Visible = false;
    EXPECT_FALSE(spec.isRunning());

    XmlDocument doc;
    ASSERT_TRUE(
        doc.loadFromText(R"(<Layer name="spot" rect="10, 20;30 40" visible="0" transparent="1"/>)", "r.xml"));
    // The keys must be registered before the factory is asked for them; the lookup then accepts
    // the three spellings.
    ispy::registerSceneKeys();
    for (const char* key : {"rect", "RECT", "Rect"}) {
        auto made = createFactoryObject(key);
        ASSERT_NE(dynamic_cast<ispy::RectLayer*>(made.get()), nullptr) << key;
    }
    ispy::RectLayer rect;
    rect.load(doc.child("Layer"), 5.9f, -1.5f);
    EXPECT_EQ(rect.getName(), "spot");
    // The base is cut towards zero before it is added: 5.9 gives 5 and -1.5 gives -1, hence 15 and
    // 19. Adding first would give 18.5 for y, which cuts to 18. The `rect` text may mix commas,
    // semicolons and spaces.
    EXPECT_EQ(rect.mRect, Kit::Rect(15, 19, 30, 40));
    EXPECT_FALSE(rect.Visible);
    EXPECT_FALSE(rect.update(1));
    // Edges: left and top inside, right and bottom outside; visibility is not consulted.
    const struct {
        int x, y;
        bool hit;
    } points[] = {{15, 19, true}, {44, 58, true}, {45, 19, false}, {15, 59, false}, {14, 30, false}};
    for (const auto& p : points)
        EXPECT_EQ(rect.hitTest(p.x, p.y), p.hit) << p.x << "," << p.y;
    ispy::RectLayer inLevel;
    XmlNode node = doc.child("Layer");
    // A null level is accepted here. The base is cut in the same way: -2.5 gives -2, so 10 becomes
    // 8, and 20 + 3 is 23.
    EXPECT_TRUE(inLevel.loadInLevel(nullptr, &node, Vec2f(-2.5f, 3)));
    EXPECT_EQ(inLevel.mRect, Kit::Rect(8, 23, 30, 40));
    EXPECT_TRUE(inLevel.Visible); // the base attributes are not read here
}

namespace {

class LayerAppTest : public kit_test::HeadlessAppTest {};

} // namespace

TEST_F(LayerAppTest, PictureAndMaskComeFromTheApplicationAndMaskOffsetsUseLayerCoordinates) {
    kit_test::DisplayApp app(false);
    // The application has to be up before the layer is loaded, since the picture and mask are
    // fetched through it.
    app.Init();
    ImageLib::Image picture(4, 4);
    picture.mBits.assign(16, 0xFFFFFFFFu);
    ASSERT_TRUE(ImageLib::WritePNGImage("pic.png", picture));
    ImageLib::Image mask(2, 1);
    // Two pixels side by side, the first opaque and the second clear; their colour is black in
    // both, so alpha alone tells them apart.
    mask.mBits = {0xFF000000u, 0x00000000u};
    ASSERT_TRUE(ImageLib::WritePNGImage("mask.png", mask));

    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        R"(<Layer name="m" path="pic.png" x="10" y="20" mask="mask.png" mask_x="11" mask_y="22"/>)",
        "m.xml"));
    ispy::Layer layer;
    // The base of 100 is added to x, putting the picture's left top at (110, 20) and the mask's at
    // (111, 22).
    layer.load(doc.child("Layer"), 100, 0);
    ASSERT_TRUE(layer.getImage());
    EXPECT_EQ(layer.getImage()->mWidth, 4);
    ASSERT_TRUE(layer.mMask);
    // mask_x 11 beside x 10: one pixel right of the picture's left edge, whatever the offset.
    EXPECT_EQ(layer.mMaskOffset, Vec2f(1, 2));
    EXPECT_TRUE(layer.hitTest(111, 22));
    EXPECT_FALSE(layer.hitTest(112, 22)); // the mask's transparent pixel, over an opaque picture
    EXPECT_FALSE(layer.hitTest(110, 20)); // outside the mask

    XmlDocument missing;
    ASSERT_TRUE(missing.loadFromText(R"(<Layer name="m" path="pic.png" mask="none.png"/>)", "n.xml"));
    // Loads into the same layer on purpose: a mask that cannot be found must clear the one held
    // from the first reading, or (1, 1) would be judged by the old mask.
    layer.load(missing.child("Layer"), 0, 0);
    EXPECT_FALSE(layer.mMask); // the picture's own test applies
    EXPECT_TRUE(layer.hitTest(1, 1));
}

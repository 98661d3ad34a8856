// The highlight effect and the highlight registry: definitions copied by "type" with their own
// particle systems, spawn masks built once per source picture, the minimum mask side, the
// colour tint and its restore, what draw leaves to the interface, the registry's first-wins
// rule and its empty state.

#include "scene/highlight_effect.h"
#include "scene/highlight_registry.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "effects/image_graphics.h"
#include "game/app_wiring.h"
#include "game/xml_document.h"
#include "render/images/image_lib.h"
#include "tests/effects/effects_test_support.h"
#include "tests/platform/temp_folder.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// One white 4 × 4 square spawned per update, each living 0.05 s, at most five.
constexpr const char* kHighlightSquares =
    "<System><ParticleEmitter><GeneralSettings name=\"sq\" maxParticles=\"5\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.05\" maxLifeTime=\"0.05\"/>"
    "<VisualParams partType=\"0\" startSize0=\"4\" startSize1=\"4\" endSize=\"4\""
    " color1R=\"1\" color1G=\"1\" color1B=\"1\" color1A=\"1\" color2R=\"1\" color2G=\"1\""
    " color2B=\"1\" color2A=\"1\" color3R=\"1\" color3G=\"1\" color3B=\"1\" color3A=\"1\"/>"
    "<MovingAandDynamic posType=\"1\"/><GravityAndPhisic/></ParticleEmitter></System>";

// A level with the object "vase" whose one look is a 300 × 200 opaque picture centred at
// (150, 100); the registry is emptied before and after.
class HighlightTest : public ::testing::Test {
protected:
    // Moves into the temporary folder first, so that relative paths such as "sq.ps" lead there.
    // The registry is shared by the whole process and is emptied so that definitions from an
    // earlier test cannot be found.
    HighlightTest() : mInFolder(mFolder.Path()) {
        ispy::deleteHighlightRegistry();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before an effect reads it.
        std::ofstream("sq.ps", std::ios::binary) << kHighlightSquares;
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "vase";
        layer->Graphic.reset(new graphic::SharedImageGraphic(effects_test::makeImage(300, 200, 0xFF808080u)));
        layer->Graphic->setCenter(150, 100);
        // The level takes the layer over, and the returned pointer is kept for the tests to use.
        mLayer = mLevel.addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName("vase");
        object->addLayer(mLayer);
        mObject = mLevel.addObject(std::move(object));
    }
    ~HighlightTest() override { ispy::deleteHighlightRegistry(); }

    // An effect owned by the vase, loaded from a `Highlight` element.
    std::unique_ptr<ispy::HighlightEffect> make(const std::string& xml) {
        // Lives until the end of this call, so the effect has to take what it needs from the
        // element while loading.
        XmlDocument doc;
        const XmlNode node = scene_test::parseElement(doc, xml, "Highlight");
        auto effect = std::make_unique<ispy::HighlightEffect>(mObject);
        // Loads but does not start the effect, so a test can look at the loaded values first.
        effect->load(mObject, node);
        return effect;
    }

    // Loads `xml` (a `Profiles` element) into the registry; what went to standard output.
    std::string loadRegistry(const std::string& xml) {
        XmlDocument doc;
        const XmlNode node = scene_test::parseElement(doc, xml, "Profiles");
        // Has to be paired with GetCapturedStdout, as Google Test allows one capture of a stream
        // at a time.
        testing::internal::CaptureStdout();
        ispy::getHighlightRegistry().loadProfiles(node);
        return testing::internal::GetCapturedStdout();
    }

    platform_test::TempFolder mFolder;
    // Declared after mFolder, and members are destroyed in reverse order, so the old current
    // folder is back before the temporary one goes away.
    platform_test::ScopedCurrentFolder mInFolder;
    ispy::Level mLevel;
    ispy::Layer* mLayer = nullptr;
    ispy::Object* mObject = nullptr;
};

TEST_F(HighlightTest, RegistryKeepsTheFirstDefinitionOfANameAndReportsTheSecond) {
    // Names are compared with case: "glow" and "Glow" are two definitions, and the third element
    // is the one duplicate. Different cursor numbers show which element was kept.
    const std::string out = loadRegistry(R"(<Profiles><Defaults maskscale="0.25"/>
        <Highlight name="glow" cursor="5"/>
        <Highlight name="Glow" cursor="6"/>
        <Highlight name="glow" cursor="7"/></Profiles>)");
    // The whole output is compared, which also proves that "Glow" was not reported.
    EXPECT_EQ(out, "ERROR:: duplicated highlight effect detected (glow)\n");
    ispy::HighlightRegistry& registry = ispy::getHighlightRegistry();
    EXPECT_FLOAT_EQ(registry.maskscale, 0.25f);
    ASSERT_EQ(registry.size(), 2u);
    ASSERT_NE(ispy::findHighlightDefinition("glow"), nullptr);
    EXPECT_EQ(ispy::findHighlightDefinition("glow")->cursorId, 5);
    EXPECT_EQ(ispy::findHighlightDefinition("Glow")->cursorId, 6);
    EXPECT_EQ(ispy::findHighlightDefinition("GLOW"), nullptr);
    // A new effect starts from the registry's mask scale.
    EXPECT_FLOAT_EQ(ispy::HighlightEffect().maskScale, 0.25f);
}

TEST_F(HighlightTest, AMissingFileLeavesAnEmptyRegistryWithMaskScaleOne) {
    (void)loadRegistry(R"(<Profiles><Defaults maskscale="3"/><Highlight name="a"/></Profiles>)");
    // The first load left a scale of 3 and a definition "a"; both have to be gone, so that the
    // values below come from a new registry.
    ispy::deleteHighlightRegistry();
    // The temporary folder has no such file, so this document is empty and the registry is handed
    // a node without content, which it must accept.
    const XmlDocument missing("./interface/highlights.xml");
    ispy::getHighlightRegistry().loadProfiles(missing.child("Profiles"));
    EXPECT_EQ(ispy::getHighlightRegistry().size(), 0u);
    EXPECT_FLOAT_EQ(ispy::getHighlightRegistry().maskscale, 1.0f);
    EXPECT_EQ(ispy::findHighlightDefinition("a"), nullptr);
}

TEST_F(HighlightTest, TheApplicationSlotFillsAndDeletesTheRegistry) {
    // Goes through the interface that the application uses, and checks that it works on the same
    // registry as the free functions.
    std::unique_ptr<HighlightRegistryService> service = ispy::createHighlightRegistryService();
    XmlDocument doc;
    service->loadProfiles(
        scene_test::parseElement(doc, R"(<Profiles><Highlight name="a"/></Profiles>)", "Profiles"));
    EXPECT_NE(ispy::findHighlightDefinition("a"), nullptr);
    service->clear();
    EXPECT_EQ(ispy::findHighlightDefinition("a"), nullptr);
}

TEST_F(HighlightTest, TypeCopiesADefinitionFirstAndEachCopyOwnsItsSystems) {
    (void)loadRegistry(R"(<Profiles><Highlight name="sparks" cursor="13" auto="1">
        <MaskedParticles path="sq.ps" scale="0.5" minMaskSide="8" alpharef="40"/>
        <SpecialParticles path="sq.ps" with_cursor="1"/><Outline path="sq.ps" width="5"/>
        <Colorize color="FF000080" additive="1"/></Highlight></Profiles>)");
    // Points at the registry's own entry, with which the copies are compared below.
    const ispy::HighlightEffect* definition = ispy::findHighlightDefinition("sparks");
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(definition->maskedParticles, nullptr);

    // The type is applied before the element's other attributes and children: cursor 13 becomes 2
    // and the outline width 5 becomes 1, while the rest stays as copied.
    auto first = make(R"(<Highlight type="sparks" cursor="2"><Outline width="1"/></Highlight>)");
    auto second = make(R"(<Highlight type="sparks"/>)");
    // The later attributes override what was copied.
    EXPECT_EQ(first->cursorId, 2);
    EXPECT_EQ(first->outlineWidth, 1);
    EXPECT_EQ(second->cursorId, 13);
    EXPECT_EQ(second->outlineWidth, 5);
    // The scale 0.5 comes from the MaskedParticles element of the definition. The owner is the
    // vase that loaded the copy and is not taken from the definition.
    for (const ispy::HighlightEffect* copy : {first.get(), second.get()}) {
        EXPECT_EQ(copy->flags, definition->flags);
        EXPECT_FLOAT_EQ(copy->maskScale, 0.5f);
        EXPECT_EQ(copy->minMaskSide, 8);
        EXPECT_EQ(copy->alphaRef, 40);
        EXPECT_TRUE(copy->additive);
        EXPECT_TRUE(copy->isAuto());
        EXPECT_EQ(copy->getOwner(), mObject);
    }
    // Each copy has systems of its own.
    for (auto member : {&ispy::HighlightEffect::maskedParticles, &ispy::HighlightEffect::specialParticles,
                        &ispy::HighlightEffect::outlineParticles}) {
        ASSERT_NE((first.get()->*member), nullptr);
        ASSERT_NE((second.get()->*member), nullptr);
        EXPECT_NE((first.get()->*member).get(), (definition->*member).get());
        EXPECT_NE((first.get()->*member).get(), (second.get()->*member).get());
    }

    // A type naming no definition leaves the effect as loaded so far.
    auto plain = make(R"(<Highlight type="nothing_here" on_layer="1"/>)");
    // An unknown type brings no flags and no cursor (-1), but the attributes of the element itself
    // are still read, as on_layer shows.
    EXPECT_EQ(plain->flags, 0);
    EXPECT_EQ(plain->cursorId, -1);
    EXPECT_TRUE(plain->onLayer);
}

TEST_F(HighlightTest, CopyingClearsTheOwnMaskBitAndCopiesTheMask) {
    // Four black pixels that differ in alpha alone: 0x00, 0x80, 0xFF and 0x10 in the top byte. The
    // mask takes that byte, so 0x80000000 becomes 0x80.
    std::vector<std::uint32_t> pixels = {0x00000000u, 0x80000000u, 0xFF000000u, 0x10000000u};
    ImageLib::Image picture(2, 2);
    picture.mBits = pixels;
    ASSERT_TRUE(ImageLib::WritePNGImage("mask.png", picture));
    auto definition = make(R"(<Highlight><MaskedParticles mask="mask.png"/></Highlight>)");
    // Masking leaves the three bits of interest, so other flags could be set without failing this
    // check.
    EXPECT_EQ(definition->flags & 0xA2, 0xA2);
    EXPECT_EQ(definition->mask, (std::vector<std::uint8_t>{0x00, 0x80, 0xFF, 0x10}));
    // A mask that does not load leaves the mask as it was.
    definition->setMaskFromImage("no_such_mask.png");
    EXPECT_EQ(definition->mask.size(), 4u);

    ispy::HighlightEffect copy;
    copy.copyFrom(definition.get());
    // This is 0xA2 without 0x80: the copy takes the mask's contents but not the bit that marks the
    // mask as its own.
    EXPECT_EQ(copy.flags, 0x22);
    EXPECT_EQ(copy.mask, definition->mask);
    EXPECT_EQ(copy.maskWidth, 2);
    // Equal contents at different addresses: the copy has its own buffer and stays valid without
    // the source.
    EXPECT_NE(copy.mask.data(), definition->mask.data());
}

TEST_F(HighlightTest, SpawnMasksAreBuiltOncePerSourcePictureAndFitTheMinimumSide) {
    // The small scale pushes the scaled picture under the minimum side, so the fallback size is
    // what gets tested.
    auto effect = make(R"(<Highlight><MaskedParticles path="sq.ps" scale="0.1" minMaskSide="64"/>
        <Outline width="2"/></Highlight>)");
    effect->start();
    EXPECT_TRUE(effect->isActive());
    EXPECT_EQ(effect->maskBuilds(), 1);
    // 300 × 200 scaled by 0.1 is 30 × 20, below 64: the picture fitted into 64 × 64.
    EXPECT_EQ(effect->maskImageWidth(), 64);
    EXPECT_EQ(effect->maskImageHeight(), 42);
    ASSERT_NE(effect->outlineImage, nullptr);
    // The outline needs room on both sides: 300 + 2 × 2 = 304.
    EXPECT_EQ(effect->outlineImage->mWidth, 304);

    // Covers a start after a finish and a start while already active; both have to reuse the
    // masks, as the picture is still the same.
    effect->finish();
    effect->start();
    effect->start();
    EXPECT_EQ(effect->maskBuilds(), 1);
    // Another picture builds them anew.
    static_cast<graphic::SharedImageGraphic*>(mLayer->Graphic.get())
        ->setImage(effects_test::makeImage(40, 40, 0xFFFFFFFFu));
    effect->start();
    EXPECT_EQ(effect->maskBuilds(), 2);
    // Scaled by 0.1 this picture would be 4 × 4, again under 64. It keeps its own 40 × 40, so
    // fitting into the minimum side does not enlarge a smaller picture.
    EXPECT_EQ(effect->maskImageWidth(), 40);
}

TEST_F(HighlightTest, DataCannotSizeTheMaskImageBeyondItsBound) {
    // The scale asks for 300 million by 200 million pixels. Each side is cut to the bound
    // separately, so both end up equal and the proportions are given up.
    auto effect = make(R"(<Highlight><MaskedParticles path="sq.ps" scale="1000000"/></Highlight>)");
    effect->start();
    EXPECT_EQ(effect->maskImageWidth(), ispy::HighlightEffect::kMaxMaskSide);
    EXPECT_EQ(effect->maskImageHeight(), ispy::HighlightEffect::kMaxMaskSide);
}

TEST_F(HighlightTest, ColorizeRestoresOnFinishAndAdditiveNeverChangesTheColour) {
    const Kit::Color own(10, 20, 30, 255);
    mLayer->Graphic->setColor(own);
    auto tint = make(R"(<Highlight><Colorize color="FF0000FF"/></Highlight>)");
    tint->start();
    // The colour text is read in the order red, green, blue, alpha: FF0000FF is opaque red.
    EXPECT_EQ(mLayer->Graphic->mColor, Kit::Color(255, 0, 0, 255));
    tint->start(); // a second start keeps the colour to give back
    tint->finish();
    // Had the second start stored the colour it found, red would be given back here in place of
    // the layer's own.
    EXPECT_EQ(mLayer->Graphic->mColor, own);

    // The additive tint is painted as a pass of its own, so the layer's colour has to stay the
    // same at each stage: after start, after draw and after finish.
    auto additive = make(R"(<Highlight><Colorize color="00FF00FF" additive="1"/></Highlight>)");
    additive->start();
    EXPECT_EQ(mLayer->Graphic->mColor, own);
    effects_test::Canvas canvas(400, 300);
    additive->draw(&canvas.g);
    EXPECT_EQ(mLayer->Graphic->mColor, own);
    // The tint went over the picture: green (times the grey picture) added to black.
    const std::uint32_t tinted = effects_test::pixelAt(*canvas.image, 150, 100);
    EXPECT_GT(tinted & 0x0000FF00u, 0u);
    // Red and blue at zero also show that draw did not paint the grey picture itself, whose three
    // channels are equal.
    EXPECT_EQ(tinted & 0x00FF00FFu, 0u);
    additive->finish();
    EXPECT_EQ(mLayer->Graphic->mColor, own);
}

TEST_F(HighlightTest, WithoutOnLayerDrawLeavesTheParticlesToTheInterface) {
    auto offLayer = make(R"(<Highlight><SpecialParticles path="sq.ps"/></Highlight>)");
    offLayer->start();
    // Starting hands the effect to the owner's layer, which is how drawing reaches it.
    ASSERT_EQ(mLayer->AssignedEffects.size(), 1u);
    // An update is needed before there is anything to draw, because the squares are spawned there.
    // The 0.02 s are less than their life of 0.05 s, so they are still present.
    offLayer->update(0.02f);
    effects_test::Canvas drawn(400, 300);
    offLayer->draw(&drawn.g);
    EXPECT_EQ(drawn.drawn().mWidth, 0) << "draw painted particles";
    // The same particles appear through this second call, so the empty canvas before it came from
    // draw leaving them out.
    offLayer->drawParticles(&drawn.g);
    EXPECT_GT(drawn.drawn().mWidth, 0);
    EXPECT_TRUE(drawn.drawn().Contains(150, 100));

    // With on_layer the roles of the two calls are swapped: draw paints the particles and
    // drawParticles paints none. Exactly one of them does so in either mode, so a caller using
    // both never doubles them.
    auto onLayer = make(R"(<Highlight on_layer="1"><SpecialParticles path="sq.ps"/></Highlight>)");
    onLayer->start();
    onLayer->update(0.02f);
    effects_test::Canvas byLayer(400, 300);
    onLayer->drawParticles(&byLayer.g);
    EXPECT_EQ(byLayer.drawn().mWidth, 0);
    onLayer->draw(&byLayer.g);
    EXPECT_GT(byLayer.drawn().mWidth, 0);
}

TEST_F(HighlightTest, FinishedOnlyAfterFinishOnceEveryParticleDied) {
    auto effect = make(R"(<Highlight><SpecialParticles path="sq.ps"/><Outline path="sq.ps"/></Highlight>)");
    effect->start();
    effect->update(0.02f);
    EXPECT_FALSE(effect->isFinished());
    effect->finish();
    // Active and finished are separate states: finish ends the first at once, while the second
    // waits for the particles to die.
    EXPECT_FALSE(effect->isActive());
    EXPECT_FALSE(effect->isFinished()); // the special system's squares still live
    // Ten steps of 0.01 s make 0.1 s, twice the life of a square.
    for (int i = 0; i < 10; ++i)
        effect->update(0.01f);
    EXPECT_TRUE(effect->isFinished());

    // Killing the particles stops every system at once.
    auto killed = make(R"(<Highlight><SpecialParticles path="sq.ps"/></Highlight>)");
    killed->start();
    killed->update(0.02f);
    killed->finish();
    // No update follows, so the effect must count as finished without time passing.
    killed->killParticles();
    EXPECT_TRUE(killed->isFinished());
}

TEST_F(HighlightTest, AnEffectWithoutAnOwnerLayerDoesNothingOnStart) {
    XmlDocument doc;
    const XmlNode node = scene_test::parseElement(
        doc, R"(<Highlight cursor="3"><Colorize color="FF0000FF"/></Highlight>)", "Highlight");
    // Built without an object, so start has no layer to work on and must leave the effect
    // inactive. The cursor is refused too, although the element sets one.
    ispy::HighlightEffect ownerless;
    ownerless.load(nullptr, node);
    ownerless.start();
    EXPECT_FALSE(ownerless.isActive());
    EXPECT_FALSE(ownerless.applyCursor());

    // The second way to have no layer: an owner exists, but it has no look.
    ispy::Object bare(&mLevel);
    ispy::HighlightEffect noLayer(&bare);
    noLayer.load(nullptr, node);
    noLayer.start();
    EXPECT_FALSE(noLayer.isActive());
    // The vase's layer is in the same level, so this shows that the effect did not attach itself
    // to some other object's layer.
    EXPECT_TRUE(mLayer->AssignedEffects.empty());
}

TEST_F(HighlightTest, ObjectsReadOneHighlightOrOnePerLook) {
    auto second = std::make_unique<ispy::Layer>();
    second->mName = "vase_broken";
    second->Graphic.reset(new effects_test::SizedGraphic(10, 10));
    mLevel.addLayer(std::move(second));
    XmlDocument doc;
    // Each object is loaded from its own XML text, and the level must already hold the layers that
    // the text names.
    auto load = [&](const std::string& xml) {
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->load(&mLevel, scene_test::parseElement(doc, xml, "Object"));
        return object;
    };
    auto single =
        load(R"(<Object name="one"><Layer name="vase" active="1"/><Highlight type="t" auto="1"/></Object>)");
    ASSERT_EQ(single->highlightEffects.size(), 1u);
    EXPECT_EQ(single->currentHighlight(), single->highlightEffects[0].get());
    EXPECT_EQ(single->currentHighlight()->getOwner(), single.get());
    // The type name is kept on the object even though no definition "t" is registered.
    EXPECT_EQ(single->currentHighlightType(), "t");
    EXPECT_TRUE(single->hasAutoHighlight());
    // A disabled object reports no highlight, although its effect is still stored.
    single->Enabled = false;
    EXPECT_FALSE(single->hasHighlight());

    auto perLook = load(R"(<Object name="two"><Layer name="vase" active="1"/>
        <Layer name="vase_broken"><Highlight type="b"/></Layer></Object>)");
    // One entry for each look, and an empty one where a look has no Highlight element, so that the
    // index of the active look also fits the effects and the types.
    ASSERT_EQ(perLook->highlightEffects.size(), 2u);
    EXPECT_EQ(perLook->highlightTypes, (std::vector<std::string>{"", "b"}));
    EXPECT_EQ(perLook->currentHighlight(), nullptr);
    EXPECT_FALSE(perLook->hasHighlight());
    // Changing the active look is enough to change the highlight; nothing is loaded again.
    perLook->ActiveLayer = 1;
    EXPECT_EQ(perLook->currentHighlight(), perLook->highlightEffects[1].get());
    EXPECT_EQ(perLook->currentHighlightType(), "b");

    auto none = load(R"(<Object name="three"><Layer name="vase"/></Object>)");
    // With no Highlight element at all, the lookups still have to answer with null and an empty
    // type.
    EXPECT_EQ(none->currentHighlight(), nullptr);
    EXPECT_EQ(none->currentHighlightType(), "");
    perLook->releaseData();
    EXPECT_TRUE(perLook->highlightEffects.empty());
}

} // namespace

// The composite file effect on a headless application: the parts a file gives (an `Object`
// without `Target` on the level object of its name, layers, shown graphics, misspelt types),
// their resolution with the log line for a missing layer, restarts that replace the running
// clones, and graphic parts drawn on the owner's layer.

#include "scene/composite_group_effect.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "base/mersenne_twister.h"
#include "effects/image_graphics.h"
#include "effects/particle_graphic.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A fade of 1 s, clones delayed by up to 5 s.
constexpr const char* kFade =
    R"(<Action name="starteffect"><Effect name="composite" timeout="0" timeoutrand="5">)"
    R"(<Effect name="alpha" start="0" end="1" src="255" dst="0"/></Effect></Action>)";

std::string objectElement(const std::string& attributes, const std::string& target) {
    return "<Object " + attributes + ">" + target + kFade + "</Object>";
}

class CompositeFile : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ispy::registerSceneKeys();
        mApp = std::make_unique<kit_test::LoggingDisplayApp>();
        mApp->Init();
        mApp->mLog.clear();
        std::ofstream("scene.xml", std::ios::binary)
            << objectElement(R"(name="lamp")", "")                           // no Target: the object "lamp"
            << objectElement("", R"(<Target type="object" object="door"/>)") // an object part
            << objectElement("", R"(<Target type="layer" layer="sky"/>)")    // a layer part
            << objectElement("", R"(<Target type="layer" layer="moon"/>)")   // a layer that is missing
            << objectElement("", R"(<Target type="imgae" path="x.png"/>)")   // misspelt: no part
            << objectElement("",
                             R"(<Target type="image" path="x.png" target_layer=""/>)") // the owner's layer
            << objectElement("", R"(<Target type="particle" path="none.ps" target_layer="sky"/>)")
            << objectElement("", R"(<Target type="animation" target_layer="sky"/>)");
        for (const char* name : {"lamp", "door", "sky", "owner"}) {
            auto layer = std::make_unique<ispy::Layer>();
            layer->mName = name;
            layer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10));
            mLayers.push_back(mLevel.addLayer(std::move(layer)));
        }
        for (const char* name : {"lamp", "owner"}) {
            auto object = std::make_unique<ispy::Object>(&mLevel);
            object->setName(name);
            object->addLayer(mLevel.findLayer(name));
            mObjects.push_back(mLevel.addObject(std::move(object)));
        }
    }
    // The level's pictures and the application go before the headless surroundings do.
    void TearDown() override {
        mLevelHolder.reset();
        mApp.reset();
        HeadlessAppTest::TearDown();
    }

    std::unique_ptr<ispy::CompositeGroupEffect> make(const std::string& path) {
        XmlDocument doc;
        XmlNode node = scene_test::parseElement(
            doc, R"(<Effect name="composite_file" path=")" + path + "\"/>", "Effect");
        std::unique_ptr<ispy::Effect> made = ispy::createEffect("composite_file", node, nullptr, 0, 0);
        return std::unique_ptr<ispy::CompositeGroupEffect>(
            dynamic_cast<ispy::CompositeGroupEffect*>(made.release()));
    }

    std::unique_ptr<kit_test::LoggingDisplayApp> mApp;
    std::unique_ptr<ispy::Level> mLevelHolder = std::make_unique<ispy::Level>();
    ispy::Level& mLevel = *mLevelHolder;
    std::vector<ispy::Layer*> mLayers;
    std::vector<ispy::Object*> mObjects;
};

TEST_F(CompositeFile, PartsAreMadeByTargetTypeAndResolvedByTheOwner) {
    auto effect = make("scene.xml");
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->mObjectParts.size(), 2u);
    ASSERT_EQ(effect->mLayerParts.size(), 2u);
    ASSERT_EQ(effect->mGraphicParts.size(), 3u);
    EXPECT_EQ(effect->mObjectParts[0]->mTargetName, "lamp");
    EXPECT_EQ(effect->mObjectParts[1]->mTargetName, "door");
    EXPECT_NE(dynamic_cast<ispy::CompositeEffectImage*>(effect->mGraphicParts[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<graphic::ParticleGraphic*>(effect->mGraphicParts[1]->mGraphic.get()), nullptr);
    EXPECT_NE(dynamic_cast<ispy::CompositeEffectAnimation*>(effect->mGraphicParts[2].get()), nullptr);
    EXPECT_TRUE(mApp->mLog.empty()); // the misspelt type says nothing

    effect->setOwner(mObjects[1]);
    EXPECT_EQ(effect->mObjectParts[0]->getOwner(), mObjects[0]);
    EXPECT_EQ(effect->mObjectParts[1]->getOwner(), nullptr); // no object "door"
    EXPECT_EQ(effect->mLayerParts[0]->mLayer, mLevel.findLayer("sky"));
    EXPECT_EQ(effect->mLayerParts[1]->mLayer, nullptr);
    EXPECT_EQ(effect->mGraphicParts[0]->mLayer, mLevel.findLayer("owner"));
    EXPECT_EQ(effect->mGraphicParts[1]->mLayer, mLevel.findLayer("sky"));
    EXPECT_EQ(mApp->mLog, std::vector<std::string>{"No layer with name \"moon\", effect won't work."});
}

TEST_F(CompositeFile, EachStartReplacesTheRunningClones) {
    Kit::SeedRand(5);
    auto effect = make("scene.xml");
    effect->setOwner(mObjects[1]);
    graphic::Graphic* lamp = mLevel.findLayer("lamp")->getGraphic();
    graphic::Graphic* sky = mLevel.findLayer("sky")->getGraphic();
    ispy::Layer* ownerLayer = mLevel.findLayer("owner");
    EXPECT_TRUE(effect->isFinished());
    effect->start();
    EXPECT_FALSE(effect->isFinished());
    ASSERT_EQ(lamp->mEffectors.size(), 1u);
    ASSERT_EQ(sky->mEffectors.size(), 1u);
    const graphic::EffectorPtr first = lamp->mEffectors[0];
    // The image part is drawn on the owner's layer; the others on "sky".
    EXPECT_EQ(ownerLayer->AssignedEffects, std::vector<ispy::Effect*>{effect->mGraphicParts[0].get()});
    EXPECT_EQ(mLevel.findLayer("sky")->AssignedEffects.size(), 2u);

    effect->start();
    ASSERT_EQ(lamp->mEffectors.size(), 1u);
    EXPECT_NE(lamp->mEffectors[0], first);
    EXPECT_NE(lamp->mEffectors[0]->mTimeRange.mEnd, first->mTimeRange.mEnd); // a new random delay
    EXPECT_EQ(sky->mEffectors.size(), 1u);
    EXPECT_EQ(ownerLayer->AssignedEffects.size(), 1u);
    ASSERT_EQ(effect->mGraphicParts[0]->mGraphic->mEffectors.size(), 1u);

    // The clones run out on their graphics (at most 1 s of fade after a 5 s delay).
    for (int i = 0; i < 700; ++i) {
        for (ispy::Layer* layer : mLayers)
            layer->update(0.01f);
    }
    EXPECT_TRUE(effect->isFinished());
    EXPECT_TRUE(ownerLayer->AssignedEffects.empty());

    effect->start();
    effect->stop();
    EXPECT_TRUE(lamp->mEffectors.empty());
    EXPECT_TRUE(ownerLayer->AssignedEffects.empty());
    EXPECT_TRUE(effect->mGraphicParts[0]->mGraphic->mEffectors.empty());
    EXPECT_TRUE(effect->isFinished());
}

TEST_F(CompositeFile, WithoutOwnerOrFileThereIsNothingToRun) {
    auto effect = make("scene.xml");
    effect->start(); // parts never resolved
    EXPECT_TRUE(effect->isFinished());
    for (ispy::Layer* layer : mLayers) {
        EXPECT_TRUE(layer->getGraphic()->mEffectors.empty());
        EXPECT_TRUE(layer->AssignedEffects.empty());
    }
    auto missing = make("missing.xml");
    EXPECT_TRUE(missing->mObjectParts.empty() && missing->mLayerParts.empty() &&
                missing->mGraphicParts.empty());
    missing->setOwner(mObjects[1]);
    missing->start();
    EXPECT_TRUE(missing->isFinished());
}

} // namespace

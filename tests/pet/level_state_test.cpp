// The laboratory's scene snapshot: what a visit changes is gone at the next restore, the
// layers give up their particles, and restoring is repeatable.

#include "tests/pet/pet_fixture.h"

#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "pet/level_state.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

using namespace TamagotchiStuff;

namespace pet_test {
namespace {

// A scene is captured, changed as a visit would change it, and restored, and the two states are
// compared as text. SetUp builds one object with two layers plus a flag and a timer, and
// describe() turns all of that into a single string. Capturing also moves the layers' particles
// into the snapshot, so the reference text has to be taken after captureScene.
class LevelStateTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        for (const char* name : {"door", "lamp"}) {
            auto layer = std::make_unique<ispy::Layer>();
            layer->setName(name);
            mLayers.push_back(mScene.addLayer(std::move(layer)));
        }
        auto* animated = new graphic::AnimatedImageGraphic();
        // Four frames make frame 3 a valid choice for the visit, distinct from the starting one.
        for (int i = 0; i < 4; ++i) {
            animated->mAnimation.mFrames.emplace_back();
            animated->mAnimation.mSequence.push_back(i);
        }
        mLayers[1]->Graphic = animated;
        mLayers[1]->setPosition(40, 50);
        mLayers[0]->mParticles = ParticlesWrapperPtr(new ParticlesWrapper("./ps/none.ps"));
        auto object = std::make_unique<ispy::Object>();
        object->setName("door");
        object->addLayer(mLayers[0]);
        object->addLayer(mLayers[1]);
        mDoor = mScene.addObject(std::move(object));
        // The visit removes this flag and timer, so a restore has to bring entries back as well as
        // delete new ones.
        mScene.getFlags().setFlags("lit");
        mScene.startTimer("tick", 5, 5, 1);
    }

    // What a restore must bring back, as text.
    [[nodiscard]] std::string describe() {
        std::string text = mScene.getFlags().hasFlag("lit") ? "lit;" : "";
        text += mScene.getFlags().hasFlag("visited") ? "visited;" : "";
        for (const auto& timer : mScene.getTimers())
            text += timer.Id + ";";
        text += std::to_string(mDoor->isClickable(false)) + std::to_string(mDoor->ActiveLayer);
        // Each layer listed here must have a Graphic, since it is dereferenced without a check.
        // Effectors are compared by count only.
        for (ispy::Layer* layer : mLayers) {
            const graphic::Graphic& g = *layer->Graphic;
            text += ";" + layer->getName() + " " + std::to_string(layer->Visible) +
                    std::to_string(layer->Active) + " " + std::to_string(g.mLeftTop.x) + "," +
                    std::to_string(g.mLeftTop.y) + " a" + std::to_string(g.mColor.mAlpha) + " s" +
                    std::to_string(g.mXScale) + " e" + std::to_string(g.mEffectors.size()) + " p" +
                    std::to_string(layer->mParticles != nullptr);
        }
        // The cast is unchecked and relies on SetUp having given the second layer an animated
        // graphic.
        text += " f" +
                std::to_string(
                    static_cast<graphic::AnimatedImageGraphic&>(*mLayers[1]->Graphic).mAnimation.mCurFrame);
        return text;
    }

    ispy::Level mScene;
    std::vector<ispy::Layer*> mLayers;
    ispy::Object* mDoor = nullptr;
};

TEST_F(LevelStateTest, AVisitIsUndoneAndRestoringTwiceEqualsOnce) {
    LevelState state;
    captureScene(state, mScene);
    // The layers gave up their particles to the snapshot.
    EXPECT_EQ(mLayers[0]->mParticles, nullptr);
    ASSERT_EQ(state.layers.size(), mScene.getLayers().size());
    EXPECT_NE(state.layers[0]->particles, nullptr);
    // Taken before the capture, this text would show the first layer with particles and could
    // never match a restored scene.
    const std::string before = describe();

    // The visit: a flag, a timer, an unclickable object on its other look, a moved, faded
    // and still-fading layer on another frame.
    mScene.getFlags().setFlags("visited");
    mScene.getFlags().clearFlags("lit");
    mScene.startTimer("visit", 1, 1, 0);
    mScene.stopTimer("tick");
    mDoor->Active = false;
    mDoor->Enabled = false;
    mDoor->ActiveLayer = 1;
    mLayers[1]->Visible = false;
    mLayers[1]->setPosition(300, 10);
    mLayers[1]->Graphic->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, 10, false, 255, 0)));
    // One update changes the alpha while the effector stays attached. A restore must therefore
    // drop the effector as well as reset the colour, or the layer would go on fading.
    mLayers[1]->Graphic->update(1);
    mLayers[1]->Graphic->setScale(2);
    static_cast<graphic::AnimatedImageGraphic&>(*mLayers[1]->Graphic).mAnimation.setFrame(3);
    // Without this check, a visit that describe() cannot see would let the comparisons below pass
    // for nothing.
    ASSERT_NE(describe(), before);

    restoreScene(state, mScene);
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(mDoor->isClickable(false));
    EXPECT_FALSE(mScene.getFlags().hasFlag("visited"));
    // The particles stay with the snapshot.
    EXPECT_EQ(mLayers[0]->mParticles, nullptr);

    // The second restore shows that the first did not use up the snapshot.
    restoreScene(state, mScene);
    EXPECT_EQ(describe(), before);
}

TEST_F(LevelStateTest, LayersAndObjectsThatLeftTheSceneAreSkipped) {
    LevelState state;
    captureScene(state, mScene);
    // The returned vector now owns the object and keeps mDoor valid, though the scene no longer
    // lists it.
    std::vector<std::unique_ptr<ispy::Object>> gone = mScene.takeObjects();
    mDoor->Enabled = false;
    restoreScene(state, mScene);
    // The value set after the capture survives, so the restore did not write through to an object
    // outside the scene.
    EXPECT_FALSE(mDoor->Enabled);
}

} // namespace
} // namespace pet_test

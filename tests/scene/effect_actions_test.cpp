// The effect, animation and cursor actions: starting effects on a target found late,
// stopping a layer's effects with and without finishing them, reconfiguring and playing a
// frame animation, and hiding and showing the cursor through the application's cursor set.

#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/scene/action_fixture.h"
#include "tests/scene/scene_test_support.h"

#include "scene/effect_actions.h"
#include "scene/layer.h"
#include "scene/scene_keys.h"

#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_wiring.h"
#include "game/base_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using scene_test::makeAction;

// Each test gets a fresh fixture, so objects, flags and layers made in one test never reach the
// next. The constructor finishes before the test body, which puts the key registration ahead of
// the first action a test builds.
class EffectActions : public ::testing::Test {
protected:
    EffectActions() {
        ispy::registerSceneKeys();
        owner = scene.add("owner");
    }
    // An object whose one look is a new layer of the same name.
    ispy::Object* object(const std::string& name) {
        // The level takes the layer over and hands back a plain pointer, which is what the object
        // stores. The name is set first because the local pointer is empty after the move. Object
        // and layer share the name, so a test can reach the same picture through target or through
        // target_layer.
        auto look = std::make_unique<ispy::Layer>();
        look->setName(name);
        ispy::Object* made = scene.add(name);
        made->addLayer(scene.level.addLayer(std::move(look)));
        return made;
    }

    scene_test::ScriptScene scene;
    ispy::Object* owner = nullptr;
};

TEST_F(EffectActions, StartEffectWhoseTargetComesLaterGetsItsOwnerWhenItRuns) {
    // The effect described by the action's own attributes and the child element both end up in
    // Effects, the attribute one first. That gives the size of two, and makes Effects[0] the one
    // that carries the id "glow".
    auto action = makeAction(R"(<Action name="starteffect" target="lamp" effect="plain" effect_id="glow">
        <Effect name="other"/>
    </Action>)",
                             owner);
    // The cast to a reference throws if the action has another type, so a wrong registration ends
    // the test here instead of going on with a bad pointer.
    auto& start = dynamic_cast<ispy::StartEffectAction&>(*action);
    ASSERT_EQ(start.Effects.size(), 2u);
    for (const auto& effect : start.Effects)
        EXPECT_EQ(effect->getOwner(), nullptr);

    // Still missing: only the base execution.
    action->execute();
    for (const auto& effect : start.Effects)
        EXPECT_EQ(effect->getOwner(), nullptr);

    // The lamp is added after the action was loaded, so the second execute can only find it by
    // looking the name up again at run time.
    ispy::Object* lamp = object("lamp");
    action->execute();
    for (const auto& effect : start.Effects)
        EXPECT_EQ(effect->getOwner(), lamp);
    // Started: the effect with an id registered on the lamp's layer.
    EXPECT_EQ(lamp->currentLayer()->NamedEffects, std::vector<ispy::Effect*>{start.Effects[0].get()});

    // Found at load: owned by the target from the start.
    auto early = makeAction(R"(<Action name="starteffect" target="lamp" effect="plain"/>)", owner);
    EXPECT_EQ(dynamic_cast<ispy::StartEffectAction&>(*early).Effects[0]->getOwner(), lamp);

    // Active is cleared by hand so that the check on reset does not depend on what the executions
    // before it left there.
    action->Active = false;
    action->reset();
    EXPECT_TRUE(action->Active);
}

TEST_F(EffectActions, StopEffectsFinishesOrFreezesTheLayersEffectors) {
    struct Case {
        const char* xml;
        int alpha;
    };
    // An alpha of 255 is the end of the fade and 64 is where it stood when stopped. The last row
    // gives no finish at all and expects 64, so leaving it out acts like finish="0".
    const Case cases[] = {
        {R"(<Action name="stopeffects" target="vase" finish="1"/>)", 255},
        {R"(<Action name="stopeffects" target="vase" finish="0"/>)", 64},
        {R"(<Action name="stopeffects" target_layer="vase" finish="1"/>)", 255},
        {R"(<Action name="stopeffects" target_layer="{which}"/>)", 64},
    };
    scene.flags().setVariable("which", "vase");
    ispy::Object* vase = object("vase");
    // All cases share this one picture. Each adds its own fade and relies on the case before
    // having emptied mEffectors; the alpha left over, 255 or 64, is overwritten when the new fade
    // is updated.
    graphic::Graphic* picture = vase->currentLayer()->getGraphic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        picture->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, 1, false, 0, 255)));
        // The fade runs from 0 to 255, and a step of 0.25 takes it a quarter of the way: 63.75,
        // which is within 1 of 64. Stopping it midway is what lets finishing and freezing give
        // different results.
        picture->update(0.25f);
        ASSERT_NEAR(picture->mColor.mAlpha, 64, 1);
        makeAction(c.xml, owner)->execute();
        EXPECT_TRUE(picture->mEffectors.empty());
        EXPECT_NEAR(picture->mColor.mAlpha, c.alpha, 1);
    }

    // By effect id: only the effects registered under a listed id end.
    scene_test::RecordingEffect glow;
    glow.mEffectId = "glow";
    scene_test::RecordingEffect spin;
    spin.mEffectId = "spin";
    vase->currentLayer()->addNamedEffect(&glow);
    vase->currentLayer()->addNamedEffect(&spin);
    // The ids are separated by a semicolon, with a space allowed after it. "other" matches nothing
    // and does no harm, while finish="1" reaches the effect as the true recorded in mTerminations.
    makeAction(R"(<Action name="stopeffects" target="vase" effects="glow; other" finish="1"/>)", owner)
        ->execute();
    EXPECT_EQ(glow.mTerminations, std::vector<bool>{true});
    EXPECT_TRUE(spin.mTerminations.empty());
    EXPECT_EQ(vase->currentLayer()->NamedEffects, std::vector<ispy::Effect*>{&spin});
    // The layer holds plain pointers to effects that are locals of this test. They are destroyed
    // before the fixture's scene, so the remaining entry is removed while it still points to a
    // live object.
    vase->currentLayer()->NamedEffects.clear();
}

TEST_F(EffectActions, StopEffectsDescribesWhereItsLayerCameFrom) {
    object("vase");
    // When both attributes are given, the text names the layer form, so target_layer goes before
    // target. A name that finds nothing yields the failure text and not an exception.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<Action name="stopeffects" target="vase"/>)", "StopEffects: vase (vase)"},
        {R"(<Action name="stopeffects" target="vase" target_layer="vase"/>)", "StopEffects: layer vase"},
        {R"(<Action name="stopeffects" target="nobody"/>)", "StopEffects: failed (no object or layer"},
        {R"(<Action name="stopeffects" target_layer="gone"/>)", "StopEffects: failed (no object or layer"},
    };
    for (const auto& [xml, text] : cases)
        EXPECT_EQ(makeAction(xml, owner)->describe(), text) << xml;
    // Nothing to stop: the base execution alone.
    auto once = makeAction(R"(<Action name="stopeffects" target="nobody" once="1"/>)", owner);
    // With once="1" the base execution switches the action off, so Active turning false shows that
    // it ran although there was no layer to stop.
    once->execute();
    EXPECT_FALSE(once->Active);
}

struct AnimationCase {
    const char* name;
    const char* attributes;
    bool playingBefore;
    int frameBefore;
    bool playingAfter;
    int frameAfter;
    std::vector<int> sequence; // empty: the six frames in order
    bool reverse, loop;
    // Rows that leave this out expect 12, the rate the strip has when neither the test nor the
    // action sets one.
    float fps = 12.0f;
};

TEST_F(EffectActions, AnimationReconfiguresRewindsAndPlaysOnlyWhatIsGiven) {
    const std::vector<int> all = {0, 1, 2, 3, 4, 5};
    // Frames here are positions in the sequence, not picture numbers: range="2 5" gives {2, 3, 4,
    // 5} and frame 0, which is picture 2. A new range, sequence or direction rewinds, to 0
    // forwards and to the last position, 5 of 0 to 5, in reverse. An explicit frame is applied
    // after that rewind, so frame="1" with rev="1" ends at 1. Loop, fps and play alone leave the
    // position as it was.
    const AnimationCase cases[] = {
        {"play 0 only stops", R"(play="0")", true, 3, false, 3, all, false, true},
        {"play 1 only plays on from where it stands", R"(play="1")", false, 3, true, 3, all, false, true},
        {"rev on a playing animation", R"(rev="1")", true, 2, true, 5, all, true, true},
        {"a range on a stopped animation", R"(range="2 5")", false, 3, false, 0, {2, 3, 4, 5}, false, true},
        {"a range given backwards", R"(range="4, 1" play="1")", false, 0, true, 0, {4, 3, 2, 1}, false, true},
        {"a sequence keeps playing", R"(sequence="5;0,5")", true, 4, true, 0, {5, 0, 5}, false, true},
        {"frame survives the rewind", R"(frame="4")", true, 1, true, 4, all, false, true},
        {"frame in reverse", R"(frame="1" rev="1" play="0")", true, 3, false, 1, all, true, true},
        {"loop and fps alone leave it running", R"(loop="0" fps="24")", true, 2, true, 2, all, false, false,
         24.0f},
        {"fps with a reconfiguration", R"(fps="6" range="0 1")", true, 1, true, 0, {0, 1}, false, true, 6.0f},
        {"pp stops, rewinds and plays again", R"(pp="1" loop="1")", true, 4, true, 0, all, false, true},
        {"by layer name", R"(layer="{strip}" play="0")", true, 3, false, 3, all, false, true},
    };
    scene.flags().setVariable("strip", "reel");
    ispy::Object* reel = object("reel");
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer's GraphicPtr takes this strip over below and replaces the one from the
        // previous case, so no state carries over. The plain pointer stays usable for the checks
        // because the layer keeps the strip.
        auto* strip = new graphic::AnimatedImageGraphic();
        for (int i = 0; i < 6; ++i)
            strip->mAnimation.addFrame(effects_test::makeImage(4, 4, 0xFF000000u + i));
        strip->mAnimation.useAllFrames();
        reel->currentLayer()->Graphic = graphic::GraphicPtr(strip);
        // The sequence is filled before this, so positions up to 4 exist. Nothing updates the
        // strip afterwards, so a frame that differs at the end was moved by the action and not by
        // time.
        strip->setFrame(c.frameBefore);
        if (c.playingBefore) strip->startPlaying();

        // The row that names a layer gets no target, so that the strip must be found through the
        // layer name alone, with {strip} expanded to "reel".
        const bool named = std::string(c.attributes).find("layer=") != std::string::npos;
        makeAction(std::string(R"(<Action name="animation" )") + (named ? "" : R"(target="reel" )") +
                       c.attributes + "/>",
                   owner)
            ->execute();
        EXPECT_EQ(!strip->isStopped(), c.playingAfter);
        EXPECT_EQ(strip->getCurrentFrame(), c.frameAfter);
        EXPECT_EQ(strip->mAnimation.mSequence, c.sequence);
        EXPECT_EQ(strip->isReverse(), c.reverse);
        EXPECT_EQ(strip->isLoop(), c.loop);
        EXPECT_FLOAT_EQ(strip->mAnimation.mFPS, c.fps);
    }
}

TEST_F(EffectActions, AnimationOnAStillImageOrWithoutALayerDoesOnlyItsBaseExecution) {
    ispy::Object* still = object("still");
    still->currentLayer()->Graphic =
        graphic::GraphicPtr(new graphic::ImageGraphic(effects_test::makeImage(4, 4, 0)));
    const char* cases[] = {
        R"(<Action name="animation" target="still" play="1" range="0 3" once="1"/>)",
        R"(<Action name="animation" target="nobody" play="1" once="1"/>)",
        R"(<Action name="animation" layer="nothing" play="1" once="1"/>)",
    };
    for (const char* xml : cases) {
        // The action is kept in a variable because Active is read after execute. The once="1" in
        // each row is what makes the base execution visible.
        auto action = makeAction(xml, owner);
        action->execute();
        EXPECT_FALSE(action->Active) << xml;
    }
}

// The application's cursor set, as the cursor container keeps its one-level lock.
class RecordingCursors : public CursorService {
public:
    [[nodiscard]] Kit::Widget* widget() override { return nullptr; }
    void loadCursors(const XmlNode&) override {}
    void setCursor(int number, bool) override { mCurrent = number; }
    void showCursor(bool) override {}
    void setCustomCursors(bool) override {}
    [[nodiscard]] int currentCursor() const override { return mCurrent; }
    [[nodiscard]] bool isLocked() const override { return mLocks > 0; }
    // The count is set to 1 and not raised, so taking the lock twice still needs a single release.
    void takeLock(int savedId) override {
        mCalls.push_back("take " + std::to_string(savedId));
        mLocks = 1;
        mSaved = savedId;
    }
    void releaseLock() override {
        mCalls.push_back("release");
        // The test for a positive count comes first, so a release without a lock is recorded but
        // neither drives the count below zero nor changes the cursor. Dropping from 1 to 0
        // restores the saved cursor.
        if (mLocks > 0 && --mLocks == 0) mCurrent = mSaved;
    }

    int mCurrent = 2;
    int mSaved = -1;
    int mLocks = 0;
    std::vector<std::string> mCalls;
};

class CursorApp : public BaseApp {
public:
    explicit CursorApp(AppWiring& wiring) : BaseApp("", wiring) {}
    void SetCursor(int number) override {
        mShown.push_back(number);
        // While the lock is held the number is recorded in mShown but does not reach the cursor
        // set.
        if (cursors && !cursors->isLocked()) cursors->setCursor(number, false);
    }
    std::vector<int> mShown;
};

class MoveRecordingWidget : public Kit::Widget {
public:
    void MouseMove(int x, int y) override { mMoves.push_back(std::to_string(x) + "," + std::to_string(y)); }
    std::vector<std::string> mMoves;
};

class CursorChange : public kit_test::HeadlessAppTest {};

TEST_F(CursorChange, TwoHidesAndOneShowBringTheCursorBack) {
    // This fixture is not EffectActions, so the keys are registered and the scene built here.
    ispy::registerSceneKeys();
    scene_test::ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    AppWiring wiring;
    CursorApp app(wiring);
    auto service = std::make_unique<RecordingCursors>();
    RecordingCursors* cursors = service.get();
    app.cursors = std::move(service);
    auto board = std::make_unique<MoveRecordingWidget>();
    MoveRecordingWidget* widget = board.get();
    app.setCurrentWidget(std::move(board));
    ASSERT_NE(app.GetWidgetManager(), nullptr);
    // A known last position is planted so that the moves sent to the board can be recognised as
    // "300,200".
    app.GetWidgetManager()->mLastMouseX = 300;
    app.GetWidgetManager()->mLastMouseY = 200;

    makeAction(R"(<Action name="cursorchange" show="0"/>)", owner)->execute();
    // The second hide adds neither a cursor change nor another lock, yet it still sends a move:
    // two hides and one show make three moves.
    makeAction(R"(<Action name="cursorchange" show="0"/>)", owner)->execute();
    EXPECT_EQ(app.mShown, std::vector<int>{11});
    EXPECT_EQ(cursors->mCalls, std::vector<std::string>{"take 2"});
    // The cursor comes back as 2, the number saved by the first hide, and not as the 5 given in
    // cursorId.
    makeAction(R"(<Action name="cursorchange" show="1" cursorId="5" cursorName="hand"/>)", owner)->execute();
    EXPECT_FALSE(cursors->isLocked());
    EXPECT_EQ(cursors->mCurrent, 2);
    // Every show or hide lets the board pick its cursor again.
    EXPECT_EQ(widget->mMoves, (std::vector<std::string>{"300,200", "300,200", "300,200"}));

    // Toggle hides when free and shows when held; other texts do nothing.
    makeAction(R"(<Action name="cursorchange" show="toggle"/>)", owner)->execute();
    EXPECT_TRUE(cursors->isLocked());
    makeAction(R"(<Action name="cursorchange" show="yes"/>)", owner)->execute();
    EXPECT_TRUE(cursors->isLocked());
    makeAction(R"(<Action name="cursorchange" show="toggle"/>)", owner)->execute();
    EXPECT_FALSE(cursors->isLocked());
    EXPECT_EQ(cursors->mCalls, (std::vector<std::string>{"take 2", "release", "take 2", "release"}));
    // The three moves from before plus one for each toggle make five; show="yes" adds none.
    EXPECT_EQ(widget->mMoves.size(), 5u);
}

} // namespace

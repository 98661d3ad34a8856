// The layer and object actions over a small level: layer fades and transparency, object
// state, the switch to the next look or another object, removal, the drawing order, clones
// from a section file and click cool-downs.

#include "tests/scene/action_fixture.h"

#include "scene/layer.h"
#include "scene/layer_actions.h"
#include "scene/scene_keys.h"

#include "effects/effectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using scene_test::makeAction;

// Builds actions from XML snippets, executes them on a small level and compares the layers,
// objects and flags that result. The fixture supplies the scene and an "owner" object, which is
// handed to the actions as the object they belong to. Fades only start during an action, so a test
// checks the state right after execution, steps the graphics with settle(), then checks the final
// state. Several tests set once="1" as a probe: the action's own Active flag goes false when the
// base execution ran and stays true when it did not. The drawing order cases build a scene of
// their own for each row, since every row assumes the same starting order.
class LayerActions : public ::testing::Test {
protected:
    LayerActions() {
        ispy::registerSceneKeys();
        owner = scene.add("owner");
    }

    // The level takes ownership; the returned pointer is a plain reference that is good until the
    // layer is removed from the level.
    ispy::Layer* layer(const std::string& name, bool visible = true) {
        auto made = std::make_unique<ispy::Layer>();
        made->setName(name);
        made->Visible = visible;
        return scene.level.addLayer(std::move(made));
    }
    // An object whose looks are new layers of those names; the first is shown.
    ispy::Object* object(const std::string& name, const std::vector<std::string>& looks) {
        ispy::Object* made = scene.add(name);
        // Exactly one look is visible at the start, which matches an object whose current look is
        // index 0. An empty list gives an object without looks.
        for (std::size_t i = 0; i < looks.size(); ++i)
            made->addLayer(layer(looks[i], i == 0));
        return made;
    }
    // The action is a temporary that is gone when the statement ends, so whatever a test checks
    // afterwards must live in the level, the object or the flags.
    void run(std::string_view xml) { makeAction(xml, owner)->execute(); }
    // Steps every layer's graphic until its fades are over.
    void settle() {
        // One step of 5 seconds outlasts the fades run here; the longest is a delay of 1 plus a
        // fade of 1, over at 2 seconds. Each layer must still have its graphic, so a test that
        // resets graphics cannot call this.
        for (const auto& each : scene.level.getLayers())
            each->getGraphic()->update(5.0f);
    }
    // The first name is the lowest layer and the last one is on top.
    std::vector<std::string> zOrder() const {
        std::vector<std::string> names;
        for (const auto& each : scene.level.getLayers())
            names.push_back(each->getName());
        return names;
    }

    scene_test::ScriptScene scene;
    ispy::Object* owner = nullptr;
};

TEST_F(LayerActions, LayerStateFadesAndSetsTransparencyOfTheNamedLayerWhateverTheTarget) {
    struct Case {
        const char* name;
        const char* attributes;
        bool visibleBefore, transparentBefore;
        bool fading;
        bool visibleAfter, transparentAfter;
    };
    // Just the exact texts "1" and "0" start a fade. For "visible", both "toggle" and "true" are
    // ignored, while "transparent" does accept "toggle" and flips the present value, as the two
    // toggle rows show from either side.
    const Case cases[] = {
        {"fade in", R"(visible="1")", false, false, true, true, false},
        {"fade out", R"(visible="0" delay="0.5")", true, false, true, false, false},
        {"instant", R"(visible="0" fade_time="0")", true, false, false, false, false},
        {"visible toggle does nothing", R"(visible="toggle")", false, false, false, false, false},
        {"other text does nothing", R"(visible="true")", true, false, false, true, false},
        {"transparent on", R"(transparent="1")", true, false, false, true, true},
        {"transparent off", R"(transparent="0")", true, true, false, true, false},
        {"transparent toggle", R"(transparent="toggle")", true, true, false, true, false},
        {"target is not used", R"(target="nobody" visible="1" transparent="toggle")", false, false, true,
         true, true},
        {"expanded name", R"(layer="{which}" visible="1")", false, false, true, true, false},
    };
    // The last case names its layer through this variable, so {which} must become "door" before
    // the lookup.
    scene.flags().setVariable("which", "door");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ispy::Layer* door = layer("door", c.visibleBefore);
        door->Transparent = c.transparentBefore;
        // The case that brings its own layer attribute must not get the default one as well,
        // because an XML element may not carry the same attribute twice.
        const bool named = std::string(c.attributes).find("layer=") != std::string::npos;
        run(std::string(R"(<Action name="layerstate" )") + (named ? "" : R"(layer="door" )") + c.attributes +
            "/>");
        // A fade runs: visible but inactive until it ends. An instant one has already ended.
        EXPECT_EQ(door->Active, !c.fading);
        if (c.fading) {
            EXPECT_TRUE(door->Visible);
        }
        // An instant fade counts here too: with fade_time="0" the flags are already final and
        // Active is true, yet the finished effector stays on the graphic until the next update
        // takes it off. Hence one effector for each "1" or "0", and none for other texts.
        const bool faded = std::string(c.attributes).find("visible=\"1\"") != std::string::npos ||
                           std::string(c.attributes).find("visible=\"0\"") != std::string::npos;
        EXPECT_EQ(door->getGraphic()->mEffectors.size(), faded ? 1u : 0u);
        // The final flags are set when the fade ends, so the checks below hold only after this
        // step.
        settle();
        EXPECT_EQ(door->Visible, c.visibleAfter);
        EXPECT_TRUE(door->Active);
        EXPECT_EQ(door->Transparent, c.transparentAfter);
        // Each round adds a new layer called "door"; removing the old one makes the next round's
        // lookup by name find its own layer.
        scene.level.removeLayer("door", false);
    }
}

TEST_F(LayerActions, LayerStateKeepsRunningEffectorsAndDescribesItself) {
    ispy::Layer* door = layer("door");
    // A 10 second effector that is still running when the action comes. The fade is added beside
    // it, giving two, whereas switchlayer replaces what it finds.
    door->getGraphic()->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, 10, false, 255, 255)));
    run(R"(<Action name="layerstate" layer="door" visible="0"/>)");
    EXPECT_EQ(door->getGraphic()->mEffectors.size(), 2u);

    struct Case {
        const char* xml;
        const char* text;
    };
    // Times are printed with one decimal, so the delay of 0.25 appears as 0.2. The transparent
    // codes run against the attribute text: "1" prints 0, "0" prints 1, "toggle" prints 2 and
    // other text prints 3. A missing "transparent" prints no tr part, and visible="toggle" prints
    // no v part. When neither delay nor fade_time is given the pair reads 0.0 and 1.0.
    const Case cases[] = {
        {R"(<Action name="layerstate" layer="door" visible="1" delay="0.25" fade_time="2"/>)",
         "LayerState: door (v=1 (0.2, 2.0), )"},
        {R"(<Action name="layerstate" layer="door" visible="0" transparent="toggle"/>)",
         "LayerState: door (v=0 (0.0, 1.0), tr=2)"},
        {R"(<Action name="layerstate" layer="door" transparent="1"/>)", "LayerState: door (tr=0)"},
        {R"(<Action name="layerstate" layer="door" transparent="0"/>)", "LayerState: door (tr=1)"},
        {R"(<Action name="layerstate" layer="door" transparent="yes" visible="toggle"/>)",
         "LayerState: door (tr=3)"},
        {R"(<Action name="layerstate" layer="gone" visible="1"/>)",
         "LayerState: failed: no layer (v=1 (0.0, 1.0), )"},
        {R"(<Action name="layerstate"/>)", "LayerState: failed: no layer ()"},
    };
    // The actions are described without being executed, so the rows do not affect one another and
    // their order is free.
    for (const Case& c : cases)
        EXPECT_EQ(makeAction(c.xml, owner)->describe(), c.text) << c.xml;
    // Without an owner there is no level to look in.
    EXPECT_EQ(makeAction(cases[2].xml, nullptr)->describe(), "LayerState: failed: no layer (tr=0)");
}

TEST_F(LayerActions, ALayerWithoutAPictureTakesTheVisibilityAtOnce) {
    // A layer whose picture did not load has no graphic to carry a fade.
    ispy::Object* sign = object("sign", {"sign_a", "sign_b"});
    // Dropping the graphics by hand puts the looks in the state of a failed load. The actions
    // below must then set the flags directly, without adding an effector.
    for (ispy::Layer* look : sign->getLayers())
        look->Graphic.reset();
    // With a graphic, the default fade of 1 second would leave the layer visible and inactive at
    // this point.
    run(R"(<Action name="layerstate" layer="sign_a" visible="0"/>)");
    EXPECT_FALSE(sign->getLayers()[0]->Visible);
    EXPECT_TRUE(sign->getLayers()[0]->Active);
    // The current look is sign_a, so the switch moves on to sign_b, again with no fade to wait
    // for.
    run(R"(<Action name="switchlayer" target="sign"/>)");
    EXPECT_FALSE(sign->getLayers()[0]->Visible);
    EXPECT_TRUE(sign->getLayers()[1]->Visible);
}

TEST_F(LayerActions, ObjectStateSetsActiveAndFadesTheCurrentLook) {
    ispy::Object* box = object("box", {"box_closed", "box_open"});
    // "active" understands "toggle" and turns the object off, while "visible" ignores it, so no
    // effector appears on the look.
    run(R"(<Action name="objectstate" target="box" active="toggle" visible="toggle"/>)");
    EXPECT_FALSE(box->Active);
    EXPECT_TRUE(box->getLayers()[0]->getGraphic()->mEffectors.empty());
    // The fade is over at 2 seconds, the delay of 1 plus the fade of 1, well inside the single
    // step of settle().
    run(R"(<Action name="objectstate" target="box" active="1" visible="0" fade_time="1" delay="1"/>)");
    EXPECT_TRUE(box->Active);
    EXPECT_EQ(box->getLayers()[0]->getGraphic()->mEffectors.size(), 1u);
    settle();
    EXPECT_FALSE(box->getLayers()[0]->Visible);
    // Already hidden: nothing to fade.
    run(R"(<Action name="objectstate" target="box" visible="0"/>)");
    EXPECT_TRUE(box->getLayers()[0]->getGraphic()->mEffectors.empty());
    // A missing target: the base execution alone.
    auto once = makeAction(R"(<Action name="objectstate" target="nobody" active="0" once="1"/>)", owner);
    // The flag once="1" turns the action off through the base execution, which therefore still
    // runs when the target is missing; box shows that no other object was touched.
    once->execute();
    EXPECT_FALSE(once->Active);
    EXPECT_TRUE(box->Active);
}

TEST_F(LayerActions, SwitchLayerCyclesThroughTheLooksAndReplacesEffectors) {
    ispy::Object* lamp = object("lamp", {"one", "two", "three"});
    const std::vector<ispy::Layer*> looks = lamp->getLayers();
    // This effector lasts 10 seconds, longer than one settle(), so it would still be there in the
    // first round if the switch added its fade instead of replacing.
    looks[0]->getGraphic()->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0, 10, false, 255, 255)));
    auto action = makeAction(R"(<Action name="switchlayer" target="lamp" fade_time="0.5"/>)", owner);
    // Starting from look 0, the steps go to 1 and 2, wrap round to 0 and go on to 1. The same
    // action object is executed each time, since the position is kept in the object's ActiveLayer.
    const int expected[] = {1, 2, 0, 1};
    for (int step : expected) {
        SCOPED_TRACE(step);
        action->execute();
        // The index moves as soon as the action runs, before either fade has advanced.
        EXPECT_EQ(lamp->ActiveLayer, step);
        // Old look fading out, new one fading in; the long effector of look one was replaced.
        for (ispy::Layer* look : looks)
            EXPECT_LE(look->getGraphic()->mEffectors.size(), 1u);
        settle();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(looks[static_cast<std::size_t>(i)]->Visible, i == step) << i;
            EXPECT_TRUE(looks[static_cast<std::size_t>(i)]->Active) << i;
        }
    }
}

TEST_F(LayerActions, SwitchLayerToAnotherObjectHidesTheTargetAndShowsTheOther) {
    ispy::Object* closed = object("door_closed", {"closed"});
    ispy::Object* open = object("door_open", {"open"});
    // The helper shows the first look of each object, so the second door has to be hidden by hand
    // to give the switch something to show.
    open->getLayers()[0]->Visible = false;
    run(R"(<Action name="switchlayer" target="door_closed" layer="door_open"/>)");
    // Both fades start in the same execution, one on each object's look.
    EXPECT_EQ(closed->getLayers()[0]->getGraphic()->mEffectors.size(), 1u);
    EXPECT_EQ(open->getLayers()[0]->getGraphic()->mEffectors.size(), 1u);
    settle();
    EXPECT_FALSE(closed->getLayers()[0]->Visible);
    EXPECT_TRUE(open->getLayers()[0]->Visible);

    // The other object is missing: only the target's look fades out.
    run(R"(<Action name="switchlayer" target="door_open" layer="no_such_object"/>)");
    settle();
    EXPECT_FALSE(open->getLayers()[0]->Visible);
    // A target without looks, and a missing target: only the base execution.
    object("empty", {});
    auto once = makeAction(R"(<Action name="switchlayer" target="empty" once="1"/>)", owner);
    // An object without looks has nothing to switch, but once="1" still takes effect.
    once->execute();
    EXPECT_FALSE(once->Active);
    auto missing = makeAction(R"(<Action name="switchlayer" target="nobody" once="1"/>)", owner);
    missing->execute();
    EXPECT_FALSE(missing->Active);
}

TEST_F(LayerActions, RemoveLayerTakesTheLayerOutOrLetsItRetire) {
    layer("a");
    ispy::Layer* b = layer("b");
    layer("c", false);
    // Without "finish" even a visible layer leaves the level at once.
    run(R"(<Action name="removelayer" layer="a"/>)");
    EXPECT_EQ(zOrder(), (std::vector<std::string>{"b", "c"}));
    run(R"(<Action name="removelayer" layer="b" finish="1"/>)");
    // A visible layer removed with finish="1" is listed as retiring and also keeps its place in
    // the drawing order, which is why "b" still appears in the checks below.
    EXPECT_EQ(scene.level.getRetiringLayers(), std::vector<ispy::Layer*>{b});
    // Hidden: leaves at once even with finish.
    run(R"(<Action name="removelayer" layer="c" finish="1"/>)");
    EXPECT_EQ(zOrder(), (std::vector<std::string>{"b"}));
    run(R"(<Action name="removelayer" layer="nothing"/>)");
    EXPECT_EQ(zOrder(), (std::vector<std::string>{"b"}));
}

TEST(ZOrderAction, MovesTheLayerBeforeAfterOrOnTop) {
    ispy::registerSceneKeys();
    struct Case {
        const char* attributes;
        std::vector<std::string> order;
    };
    // Each row starts from a, b, c, d. Moving a behind c gives b, c, a, d. The order text is read
    // without regard to case. "above" puts the layer on top of the whole level, not just over the
    // one named, and so does a reference layer that is missing. Without src_layer the target's
    // layer is moved, here b of "thing". A missing source or target leaves the order alone.
    const Case cases[] = {
        {R"(src_layer="a" layer="c" order="AFTER")", {"b", "c", "a", "d"}},
        {R"(src_layer="d" layer="b" order="Before")", {"a", "d", "b", "c"}},
        {R"(src_layer="{moved}" layer="c" order="above")", {"b", "c", "d", "a"}},
        {R"(src_layer="a" layer="missing" order="before")", {"b", "c", "d", "a"}},
        {R"(target="thing" layer="c" order="after")", {"a", "c", "b", "d"}},
        {R"(src_layer="missing" layer="a" order="after")", {"a", "b", "c", "d"}},
        {R"(target="nobody" layer="d" order="after")", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        scene_test::ScriptScene scene;
        scene.flags().setVariable("moved", "a");
        ispy::Object* owner = scene.add("owner");
        ispy::Object* thing = scene.add("thing");
        for (const char* name : {"a", "b", "c", "d"}) {
            auto made = std::make_unique<ispy::Layer>();
            made->setName(name);
            ispy::Layer* added = scene.level.addLayer(std::move(made));
            // This gives "thing" a single layer, the one moved by the row that names a target
            // instead of src_layer.
            if (std::string(name) == "b") thing->addLayer(added);
        }
        makeAction(std::string(R"(<Action name="zorder" )") + c.attributes + "/>", owner)->execute();
        std::vector<std::string> names;
        for (const auto& each : scene.level.getLayers())
            names.push_back(each->getName());
        EXPECT_EQ(names, c.order);
    }
    // Nothing at all without an owner, not even the base execution.
    auto once =
        makeAction(R"(<Action name="zorder" src_layer="a" layer="d" order="after" once="1"/>)", nullptr);
    once->execute();
    EXPECT_TRUE(once->Active);
}

TEST_F(LayerActions, CloneObjectNamesEachCloneAfterTheFirstFreeSuffixAndStoresIt) {
    {
        // The inner block closes the stream, so the text is on disk before the action opens the
        // file by its relative name.
        std::ofstream section("coins.xml");
        section
            << R"(<Coin><Layer name="coin_look"/><Object name="coin"><Layer name="coin_look"/></Object></Coin>)";
    }
    // An object called "coin" already exists, so the clones need a suffix.
    object("coin", {"coin_look"});
    auto clone = makeAction(
        R"(<Action name="cloneobject" xml="coins.xml" section="Coin" object="{base}" var="made"/>)", owner);
    // The variable is set after the action was made, so {base} has to be expanded at execution.
    scene.flags().setVariable("base", "coin");
    clone->execute();
    EXPECT_EQ(scene.flags().getVariable("made"), "coin_1");
    clone->execute();
    EXPECT_EQ(scene.flags().getVariable("made"), "coin_2");
    // The four are owner, coin and the two clones, with new objects added at the end.
    ASSERT_EQ(scene.level.getObjects().size(), 4u);
    EXPECT_EQ(scene.level.getObjects()[2]->getName(), "coin_1");
    EXPECT_EQ(scene.level.getObjects()[3]->getName(), "coin_2");

    // Without "object" the clone keeps the name the section gave it.
    run(R"(<Action name="cloneobject" xml="coins.xml" section="Coin"/>)");
    // The base name is the section's own "coin", and since coin_1 and coin_2 are taken the clone
    // gets the next suffix.
    EXPECT_EQ(scene.level.getObjects().back()->getName(), "coin_3");

    // Nothing at all (not even the base execution) without the target, a file or a section.
    const char* nothing[] = {
        R"(<Action name="cloneobject" target="nobody" xml="coins.xml" section="Coin" once="1"/>)",
        R"(<Action name="cloneobject" section="Coin" once="1"/>)",
        R"(<Action name="cloneobject" xml="coins.xml" section="NoSuchSection" once="1"/>)",
        R"(<Action name="cloneobject" xml="missing.xml" section="Coin" once="1"/>)",
    };
    for (const char* xml : nothing) {
        auto action = makeAction(xml, owner);
        action->execute();
        EXPECT_TRUE(action->Active) << xml;
    }
    // The four objects from before plus coin_3; the failed attempts added nothing.
    EXPECT_EQ(scene.level.getObjects().size(), 5u);
}

TEST_F(LayerActions, IgnoreKeepsTheLongerCoolDownUnlessReset) {
    struct Case {
        const char* attributes;
        float before, after;
    };
    // A plain time only lengthens the wait: 5 against 8 keeps 8, 5 against 2 gives 5. With
    // reset="1" the new time is taken as it is, even 0. A time of -1 replaces a running 8 without
    // reset, and a timer that stands at -1 gives way to 5.
    const Case cases[] = {
        {R"(time="5")", 8.0f, 8.0f},   {R"(time="5" reset="1")", 8.0f, 5.0f},
        {R"(time="5")", 2.0f, 5.0f},   {R"(time="5")", -1.0f, 5.0f},
        {R"(time="-1")", 8.0f, -1.0f}, {R"(time="0" reset="1")", 8.0f, 0.0f},
    };
    ispy::Object* box = scene.add("box");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        box->IgnoreTimer = c.before;
        auto action = makeAction(
            std::string(R"(<Action name="ignore" target="box" once="1" )") + c.attributes + "/>", owner);
        action->execute();
        EXPECT_FLOAT_EQ(box->IgnoreTimer, c.after);
        // No base execution: "once" does nothing.
        EXPECT_TRUE(action->Active);
    }
}

} // namespace

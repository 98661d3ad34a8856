// Objects: reading the Object element, handler matching, flag and function handlers, message
// filters, hints, cool-downs, layer switching and link resolution.

#include "action_fixture.h"
#include "recording_scene_interface.h"

#include "scene/idle_wrappers.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/xml_document.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh level and fills it from short XML texts: layer adds the looks, load adds
// the objects, and the test then calls an object's methods and reads the results from its fields,
// its layers' graphics or the level's flags. Layers have to be added before the objects that name
// them, because load looks them up by name and skips those it cannot find. Many handlers use the
// changeflag action, whose set and invert attributes leave a visible trace: set turns a flag on,
// invert toggles it, so a second run shows.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ispy::registerSceneKeys(); }

    ispy::Layer* layer(const std::string& name) {
        auto made = std::make_unique<ispy::Layer>();
        made->mName = name;
        return level.addLayer(std::move(made));
    }

    // An object of the level loaded from the `Object` element in `xml`.
    ispy::Object* load(const std::string& xml) {
        XmlDocument document;
        const XmlNode node = scene_test::parseElement(document, xml, "Object");
        auto object = std::make_unique<ispy::Object>();
        ispy::Object* raw = object.get();
        // Ownership moves to the level before the element is read, so the raw pointer stays valid
        // as long as the level keeps the object.
        level.addObject(std::move(object));
        raw->load(&level, node);
        return raw;
    }

    ispy::Level level;
};

TEST_F(ObjectTest, LayersOwnNameNoneActiveAndSeveralActive) {
    ispy::Layer* own = layer("key");
    // With no Layer element the object takes the layer that shares its name, and the layer gets a
    // pointer back to it.
    ispy::Object* key = load(R"(<Object name="key"/>)");
    ASSERT_EQ(key->getLayers().size(), 1u);
    EXPECT_EQ(key->currentLayer(), own);
    EXPECT_EQ(own->mObject, key);
    EXPECT_TRUE(own->Visible);

    ispy::Layer* a = layer("a");
    ispy::Layer* b = layer("b");
    ispy::Object* none =
        load(R"(<Object name="n"><Layer name="a"/><Layer name="missing"/><Layer name="b"/></Object>)");
    // The unknown name is dropped, so three elements give two layers. With none marked active the
    // index is still 0, yet both layers are hidden: currentLayer alone does not tell whether
    // anything shows.
    EXPECT_EQ(none->getLayers().size(), 2u);
    EXPECT_EQ(none->ActiveLayer, 0);
    EXPECT_FALSE(a->Visible);
    EXPECT_FALSE(b->Visible);

    ispy::Layer* c = layer("c");
    ispy::Layer* d = layer("d");
    ispy::Layer* e = layer("e");
    ispy::Object* several = load(
        R"(<Object name="s"><Layer name="c" active="1"/><Layer name="d"/><Layer name="e" active="1"/></Object>)");
    // Of several layers marked active the last one wins, here e at index 2. Only d, which is not
    // marked, is hidden.
    EXPECT_EQ(several->ActiveLayer, 2);
    EXPECT_EQ(several->currentLayer(), e);
    EXPECT_TRUE(c->Visible); // keeps what its own data gave it
    EXPECT_FALSE(d->Visible);
    EXPECT_TRUE(e->Visible);

    // Neither the listed name nor the object's own name has a layer here, so the list is empty and
    // callers of currentLayer must expect null.
    ispy::Object* lost = load(R"(<Object name="lost"><Layer name="nowhere"/></Object>)");
    EXPECT_EQ(lost->currentLayer(), nullptr);
}

TEST_F(ObjectTest, PlainAttributesAndTheirDefaults) {
    layer("shadowed");
    ispy::Object* object = load(R"(<Object name="o" active="0" noremove="1" special_find="1" shadow="shadowed"
        tags="t1" multitask="1" type="7" initial_flags="start,go" visible="0">
        <Clicker/><ApplyByRect/><HideCursorOnUse/><NoUseInventory/></Object>)");
    EXPECT_FALSE(object->Active);
    EXPECT_TRUE(object->isNoRemove());
    EXPECT_TRUE(object->specialFind);
    EXPECT_EQ(object->shadow, level.findLayer("shadowed"));
    EXPECT_EQ(object->tags, "t1");
    EXPECT_TRUE(object->multitask);
    EXPECT_EQ(object->getType(), 7);
    // The attribute is a comma-separated list that goes into the level's flags, not the object's;
    // "go" is its second entry.
    EXPECT_TRUE(level.getFlags().hasFlag("go"));
    EXPECT_TRUE(object->hasClicker);
    EXPECT_EQ(object->taskName, "o");
    EXPECT_TRUE(object->isApplyByRect());
    EXPECT_TRUE(object->hidesCursorOnUse());
    EXPECT_FALSE(object->usesInventory());

    ispy::Object* plain = load(R"(<Object name="p"/>)");
    EXPECT_TRUE(plain->Active);
    EXPECT_TRUE(plain->usesInventory());
    EXPECT_EQ(plain->taskViewType, ispy::Object::kViewText);
    EXPECT_FALSE(plain->isCoolingDown());
}

TEST_F(ObjectTest, TaskViewTypeContourWithoutPictureStaysContour) {
    EXPECT_EQ(load(R"(<Object name="a" taskViewType="contour"/>)")->taskViewType, ispy::Object::kViewContour);
    EXPECT_FALSE(level.findObject("a")->contour);
    EXPECT_EQ(load(R"(<Object name="b" taskViewType="text"/>)")->taskViewType, ispy::Object::kViewText);
    // The word is compared with its case, so "Contour" is not recognised and the view falls back
    // to text.
    EXPECT_EQ(load(R"(<Object name="c" taskViewType="Contour"/>)")->taskViewType, ispy::Object::kViewText);
}

// Positions in the Drag element are moved by the level's offset and end up as whole numbers: x is
// 1 + 10.5 = 11.5, kept as 11, and y is 2 + 20 = 22. The destination 5,6 becomes 15,26 in the same
// way. The drop area's corner moves too, but its width stays 30.
TEST_F(ObjectTest, DragEffectWordsAndOffsets) {
    level.setOffset(Vec2f(10.5f, 20.0f));
    struct Case {
        const char* effect;
        int bits;
    };
    // Effect words are case-sensitive, and an empty or unknown word means fly. That is why
    // "Special" ends up as kEffectFly while "special" has its own value.
    const Case cases[] = {{"", ispy::Object::kEffectFly},
                          {"fly", ispy::Object::kEffectFly},
                          {"Fly", ispy::Object::kEffectFly},
                          {"switch", ispy::Object::kEffectSwitch},
                          {"special", ispy::Object::kEffectSpecial},
                          {"Special", ispy::Object::kEffectFly}};
    int n = 0;
    for (const Case& c : cases) {
        ispy::Object* object =
            load("<Object name=\"d" + std::to_string(n++) + "\"><Drag effect=\"" + c.effect +
                 "\" multi=\"1\" target=\"1,2\" drop_area=\"1,2,30,40\" destination=\"5,6\"/></Object>");
        ASSERT_TRUE(object->drag) << c.effect;
        // The effect and the switches share one integer. The mask picks out the effect, and its
        // complement must leave exactly the bits for multi="1" and for the given target.
        EXPECT_EQ(object->drag->flags & ispy::Object::kEffectMask, c.bits) << c.effect;
        EXPECT_EQ(object->drag->flags & ~ispy::Object::kEffectMask,
                  ispy::Object::kMulti | ispy::Object::kTarget);
        EXPECT_EQ(object->drag->target, (IntPair{11, 22}));
        EXPECT_EQ(object->drag->destination, (IntPair{15, 26}));
        EXPECT_EQ(object->drag->dropArea.mX, 11);
        EXPECT_EQ(object->drag->dropArea.mY, 22);
        EXPECT_EQ(object->drag->dropArea.mWidth, 30);
    }
}

TEST_F(ObjectTest, InventoryTooltipTaskNameAndCompleteness) {
    ispy::Object* noClicker = load(R"(<Object name="coin"><Inventory/></Object>)");
    // The default tooltip is the Clicker's task name plus "_tip". Without a Clicker that name is
    // empty and only the suffix is left, although taskName itself falls back to the object's name.
    EXPECT_EQ(noClicker->inventory->tooltip, "_tip");
    EXPECT_EQ(noClicker->taskName, "coin");
    EXPECT_FALSE(noClicker->inventory->Active); // no parts

    ispy::Object* grouped =
        load(R"(<Object name="g"><Clicker task_name="gems"/><Inventory group="x"/></Object>)");
    // A task name given by the Clicker wins over the inventory group, so "x" is not used for
    // either value.
    EXPECT_EQ(grouped->inventory->tooltip, "gems_tip");
    EXPECT_EQ(grouped->taskName, "gems");

    ispy::Object* group = load(R"(<Object name="h"><Inventory group="shards" tooltip="tt"><Task name="t1"/>
        <Part object="p1" present="1"/><Part object="p2"/></Inventory></Object>)");
    // Without a Clicker the group becomes the task name, ahead of the object's own name. The
    // explicit tooltip replaces the built one.
    EXPECT_EQ(group->taskName, "shards");
    EXPECT_EQ(group->inventory->tooltip, "tt");
    EXPECT_EQ(group->inventory->Tasks, std::vector<std::string>{"t1"});
    // An inventory item becomes active once all its parts are found. Here p1 is present but p2 is
    // not, and the item without parts above does not count as complete either.
    EXPECT_FALSE(group->inventory->Active);

    ispy::Object* found =
        load(R"(<Object name="f"><Inventory present="1"><Part/><Part/></Inventory></Object>)");
    // present="1" on the Inventory element itself marks its parts as found, so the item is
    // complete straight after loading.
    EXPECT_TRUE(found->inventory->Active);
    EXPECT_TRUE(found->inventory->parts[1].PartFound);
}

TEST(ObjectMatching, HandlerNames) {
    ispy::Object item;
    item.setName("key");
    item.taskName = "keys";
    struct Case {
        const char* name;
        bool withItem, withoutItem;
    };
    // An empty name matches anything, even no item; every other name needs one. A star compares
    // with taskName instead of the name, so "*key" fails against "keys". A leading comma marks a
    // list, so ",a,key" matches, while "a,key" is taken as one whole name and does not.
    const Case cases[] = {
        {"", true, true},       {"key", true, false},    {"Key", false, false},  {"*keys", true, false},
        {"*key", false, false}, {",a,key", true, false}, {",a,b", false, false}, {"a,key", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ispy::Object::matches(c.name, &item), c.withItem) << c.name;
        EXPECT_EQ(ispy::Object::matches(c.name, nullptr), c.withoutItem) << c.name;
    }
}

TEST(ObjectMatching, MessageItemFilters) {
    ispy::Object key;
    key.setName("key");
    key.taskName = "keys";
    ispy::Object coin;
    coin.setName("coin");
    coin.taskName = "coins";
    struct Case {
        const char* filter;
        bool none, withKey, withCoin;
    };
    // Message filters add two forms: "[none]" passes only without an item, and a leading "!" turns
    // the test round. A negated filter therefore also passes when there is no item, while "*keys"
    // and "key" need a matching one.
    const Case cases[] = {
        {"", true, true, true},        {"[none]", true, false, false}, {"!key", true, false, true},
        {"!*keys", true, false, true}, {"*keys", false, true, false},  {"key", false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ispy::Object::passesItemFilter(c.filter, nullptr), c.none) << c.filter;
        EXPECT_EQ(ispy::Object::passesItemFilter(c.filter, &key), c.withKey) << c.filter;
        EXPECT_EQ(ispy::Object::passesItemFilter(c.filter, &coin), c.withCoin) << c.filter;
    }
}

TEST_F(ObjectTest, TwoMatchingApplyEntriesBothRunAndEmptyHoverRunsAlways) {
    ispy::Object* box = load(R"(<Object name="box">
        <Apply object="key" action="changeflag" set="first"><Object name="key" action="changeflag" set="second"/>
          <Object name="coin" action="changeflag" set="coin"/></Apply>
        <Hover object="" action="changeflag" invert="hovered"/></Object>)");
    ispy::Object* key = load(R"(<Object name="key"/>)");
    // The Apply element is an entry itself and so are the Object elements inside it. Both entries
    // for "key" run rather than just the first, and the one for "coin" is left out. Without an
    // item no entry matches and the result is false.
    EXPECT_TRUE(box->applyObject(key));
    EXPECT_TRUE(level.getFlags().hasFlag("first"));
    EXPECT_TRUE(level.getFlags().hasFlag("second"));
    EXPECT_FALSE(level.getFlags().hasFlag("coin"));
    EXPECT_FALSE(box->applyObject(nullptr));

    // The entry toggles its flag, so each run is visible: on without an item, off again with the
    // key. Leaving with hover(false) runs nothing, or the flag would come back on.
    box->hover(true, nullptr);
    EXPECT_TRUE(level.getFlags().hasFlag("hovered"));
    box->hover(true, key);
    EXPECT_FALSE(level.getFlags().hasFlag("hovered"));
    box->hover(false, key);
    EXPECT_FALSE(level.getFlags().hasFlag("hovered"));
}

TEST_F(ObjectTest, FlagHandlersAutoRemoveTheWholeConditionAndOnceBecomesDone) {
    ispy::Object* watcher =
        load(R"(<Object name="w"><FlagChanged state="a&amp;b" auto_remove="1" action="changeflag" set="seen">
        <Flags state="a" once="1" action="changeflag" invert="once"/></FlagChanged></Object>)");
    // The "x" is put there first to show that auto_remove appends to the comma-separated list
    // instead of replacing it.
    level.getFlags().FlagsToRemove = "x";
    level.getFlags().setFlags("a");
    // Only the inner entry holds with "a" alone, so it runs and sets "once". The outer condition
    // a&b adds nothing to the removal list until "b" is set as well, and then it adds the whole
    // condition text.
    EXPECT_TRUE(watcher->onFlagsChanged());
    EXPECT_EQ(level.getFlags().FlagsToRemove, "x"); // a&b does not hold yet
    EXPECT_TRUE(level.getFlags().hasFlag("once"));
    level.getFlags().setFlags("b");
    EXPECT_TRUE(watcher->onFlagsChanged());
    EXPECT_EQ(level.getFlags().FlagsToRemove, "x,a&b");
    EXPECT_TRUE(level.getFlags().hasFlag("once")); // the once entry is done: not toggled back
    // Index 0 is the FlagChanged element itself and index 1 the Flags element inside it.
    EXPECT_NE(watcher->FlagActions[1].State & ispy::NamedAction::kDone, 0);
}

TEST_F(ObjectTest, CallFunctionStopsAtADoneEntryAndTimersRunEveryMatch) {
    ispy::Object* object = load(R"(<Object name="f"><Functions>
        <Function name="go" once="1" action="changeflag" invert="one"/>
        <Function name="go" action="changeflag" invert="two"/></Functions>
        <OnTimer timer_id="t" action="changeflag" invert="t1"><Timer timer_id="t" action="changeflag" invert="t2"/></OnTimer>
        </Object>)");
    // The first call runs both entries with this name. In the second call the once entry is
    // already done and ends the search, so the later entry does not run: "two" stays set instead
    // of being toggled off.
    EXPECT_TRUE(object->callFunction("go"));
    EXPECT_TRUE(level.getFlags().hasFlag("one"));
    EXPECT_TRUE(level.getFlags().hasFlag("two"));
    EXPECT_FALSE(object->callFunction("go")); // the done first entry stops the search
    EXPECT_TRUE(level.getFlags().hasFlag("two"));
    EXPECT_FALSE(object->callFunction("other"));

    // Timers work differently from functions: the OnTimer element and the Timer inside it share an
    // id, and one call runs both. An id that nothing uses gives false.
    EXPECT_TRUE(object->onTimer("t"));
    EXPECT_TRUE(level.getFlags().hasFlag("t1"));
    EXPECT_TRUE(level.getFlags().hasFlag("t2"));
    EXPECT_FALSE(object->onTimer("u"));
}

TEST_F(ObjectTest, ShowMessageChoosesTheFirstPassingRecordThroughTheInterface) {
    ispy::Object* door = load(R"(<Object name="door"><Messages>
        <Click object="[none]" condition="open" message="m_open" sound="s1"/>
        <Click object="!key" message="m_not_key"/>
        <Hover message="m_hover"/></Messages></Object>)");
    ispy::Object* key = load(R"(<Object name="key"/>)");
    ispy::Object* coin = load(R"(<Object name="coin"/>)");
    EXPECT_FALSE(door->showMessage(true, nullptr)); // no interface
    ispy::RecordingSceneInterface scene;
    level.setSceneInterface(&scene);
    // The first argument picks click (true) or hover (false) records, which are tried in order.
    // While "open" is not set, the first click record fails and "!key" takes both no item and the
    // coin. The key passes neither, so nothing is shown for it.
    EXPECT_TRUE(door->showMessage(true, nullptr));
    EXPECT_TRUE(door->showMessage(true, coin));
    EXPECT_FALSE(door->showMessage(true, key));
    level.getFlags().setFlags("open");
    // With the condition met the earlier record now wins, although the second would pass too. The
    // hover record has no filter and accepts the key.
    EXPECT_TRUE(door->showMessage(true, nullptr));
    EXPECT_TRUE(door->showMessage(false, key));
    // Four lines for five calls with an interface, because the refused key leaves none. A line
    // ends in a space where the record has no sound.
    EXPECT_EQ(scene.mCalls,
              (std::vector<std::string>{"showMessage door m_not_key ", "showMessage door m_not_key ",
                                        "showMessage door m_open s1", "showMessage door m_hover "}));
}

TEST_F(ObjectTest, HintsPointAtTheObjectOrGiveTheText) {
    ispy::Object* object = load(R"(<Object name="h"><Hint flags="a" msg="hint_a" unlocked="done">
        <Message flags="b" msg=":lvl:hint b"/></Hint></Object>)");
    ispy::HintRequest request;
    // A false canHint does not mean that getHint fails: with no hint text whose flags hold, the
    // request points at the object instead.
    EXPECT_FALSE(object->canHint());
    EXPECT_TRUE(object->getHint(request));
    EXPECT_EQ(request.mKind, 32);
    EXPECT_EQ(request.mValue, 25000);
    EXPECT_EQ(request.mObject, object);

    // The inner Message needs only "b", so its text is chosen even though the outer hint's flag
    // "a" is still missing.
    level.getFlags().setFlags("b");
    EXPECT_TRUE(object->canHint());
    EXPECT_FALSE(object->isDefaultHint());
    ispy::HintRequest text;
    EXPECT_TRUE(object->getHint(text));
    EXPECT_EQ(text.mKind, 2);
    EXPECT_EQ(object->hintText(), ":lvl:hint b");

    // The flag named by unlocked withdraws the hint, even though "b" still holds.
    level.getFlags().setFlags("done");
    EXPECT_FALSE(object->canHint());

    // An object without a Hint element behaves like one whose hints do not apply: canHint is
    // false, but getHint still points at it.
    ispy::Object* without = load(R"(<Object name="x"/>)");
    EXPECT_FALSE(without->canHint());
    ispy::HintRequest none;
    EXPECT_TRUE(without->getHint(none));
    EXPECT_EQ(none.mKind, 32);
}

TEST(ObjectCoolDown, LongerWinsNegativeClearsZeroHolds) {
    ispy::Object object;
    // A shorter time does not cut a longer one: after 5 and then 2 the timer stays at 5, and one
    // second later it is 4. Only a negative value clears it early.
    object.setCoolDown(5);
    object.setCoolDown(2);
    EXPECT_FLOAT_EQ(object.IgnoreTimer, 5.0f);
    object.update(1.0f);
    EXPECT_FLOAT_EQ(object.IgnoreTimer, 4.0f);
    EXPECT_TRUE(object.isCoolingDown());
    object.setCoolDown(-3);
    EXPECT_FALSE(object.isCoolingDown());

    object.setCoolDown(0);
    object.update(10.0f);
    EXPECT_TRUE(object.isCoolingDown()); // a cool-down of 0 holds until cleared
    object.setCoolDown(-1);
    EXPECT_FALSE(object.isCoolingDown());

    // A positive time that runs out ends the cool-down, even when the step overshoots: 0.5 less
    // 1.0 is below zero. It does not turn into the endless hold that setting 0 gives.
    object.setCoolDown(0.5f);
    object.update(1.0f);
    EXPECT_FALSE(object.isCoolingDown());
}

TEST_F(ObjectTest, SwitchSelectAndNextLayer) {
    ispy::Layer* a = layer("a");
    ispy::Layer* b = layer("b");
    ispy::Object* object = load(R"(<Object name="o"><Layer name="a" active="1"/><Layer name="b"/></Object>)");
    // An unknown layer name is ignored and the current look stays.
    object->switchLayer("missing", false, 0);
    EXPECT_EQ(object->currentLayer(), a);
    object->switchLayer("b", false, 0);
    EXPECT_EQ(object->currentLayer(), b);
    EXPECT_FALSE(a->Visible);
    EXPECT_TRUE(b->Visible);
    object->nextLayer(false);
    // The object is already on its last layer, index 1. With false nextLayer stops there, with
    // true it goes round to index 0.
    EXPECT_EQ(object->ActiveLayer, 1);
    object->nextLayer(true);
    EXPECT_EQ(object->ActiveLayer, 0);

    // A timed switch puts one effector on the old layer's graphic and one on the new one's.
    // Updating both by 2 seconds takes them past the 1 second switch. Afterwards only b is
    // visible, and both layers must be active again.
    object->switchLayer("b", true, 1.0f);
    EXPECT_EQ(a->Graphic->mEffectors.size(), 1u);
    EXPECT_EQ(b->Graphic->mEffectors.size(), 1u);
    a->Graphic->update(2.0f);
    b->Graphic->update(2.0f);
    EXPECT_FALSE(a->Visible);
    EXPECT_TRUE(b->Visible);
    EXPECT_TRUE(a->Active);
    EXPECT_TRUE(b->Active);
}

TEST_F(ObjectTest, ResolveLinksFindsPartsAndHidesOrForgetsTheDragHighlight) {
    ispy::Layer* glow = layer("glow");
    ispy::Object* puzzle =
        load(R"(<Object name="p"><Inventory><Part object="piece"/><Part object="gone"/></Inventory>
        <Drag highlight="glow"/></Object>)");
    ispy::Object* other = load(R"(<Object name="q"><Drag highlight="nowhere"/></Object>)");
    ispy::Object* piece = load(R"(<Object name="piece"/>)");
    // Parts name other objects, which may be loaded later, as "piece" is here. Links are therefore
    // resolved once all objects are in the level; a part whose object does not exist keeps a null
    // pointer.
    puzzle->resolveLinks();
    other->resolveLinks();
    EXPECT_EQ(puzzle->inventory->parts[0].object, piece);
    EXPECT_EQ(puzzle->inventory->parts[1].object, nullptr);
    // A highlight layer that exists is hidden and its name kept. A name without a layer is
    // cleared, so later code can test for an empty string.
    EXPECT_FALSE(glow->Visible);
    EXPECT_EQ(puzzle->drag->highlight, "glow");
    EXPECT_TRUE(other->drag->highlight.empty());
}

TEST_F(ObjectTest, DropRunsTheDragActionsAndCompletesUnlessMulti) {
    ispy::Object* single = load(R"(<Object name="s"><Drag action="changeflag" set="dropped"/></Object>)");
    ispy::Object* multi = load(R"(<Object name="m"><Drag multi="1"/></Object>)");
    ispy::Object* none = load(R"(<Object name="n"/>)");
    // A drop runs the Drag element's action and marks the drag as completed. With multi="1" it is
    // left uncompleted, and an object without a Drag element just gives false.
    EXPECT_TRUE(single->runDrop());
    EXPECT_TRUE(single->drag->Completed);
    EXPECT_TRUE(level.getFlags().hasFlag("dropped"));
    EXPECT_FALSE(multi->runDrop());
    EXPECT_FALSE(multi->drag->Completed);
    EXPECT_FALSE(none->runDrop());
}

TEST_F(ObjectTest, ClickableNeedsEnabledAndActiveUnlessIgnored) {
    ispy::Object* object =
        load(R"(<Object name="o" active="0"><Click action="changeflag" set="clicked"/></Object>)");
    // The argument lets a caller overlook Active, but not Enabled. runClick checks neither, as the
    // click below runs on an object that is both disabled and inactive, so asking isClickable
    // first is up to the caller.
    EXPECT_FALSE(object->isClickable(false));
    EXPECT_TRUE(object->isClickable(true));
    object->Enabled = false;
    EXPECT_FALSE(object->isClickable(true));
    EXPECT_TRUE(object->runClick());
    EXPECT_TRUE(level.getFlags().hasFlag("clicked"));
}

} // namespace

namespace {

// Counts its starts.
class StartCountingEffect : public ispy::Effect {
public:
    void start() override { ++sStarts; }
    // Static because the creator registry makes the effects and the test holds no pointers to
    // them; the count covers all instances.
    static int sStarts;
};
int StartCountingEffect::sStarts = 0;

TEST_F(ObjectTest, PlacementOfTheCurrentLookAndEffectsStartingOnHoverAndIdle) {
    // The name has to be registered before load, which creates the effects from the names in the
    // XML.
    EffectFactory().registerCreator("object_test_counting",
                                    [] { return std::unique_ptr<ispy::Effect>(new StartCountingEffect); });
    ispy::Layer* look = layer("look");
    ispy::Object* object = load(R"(<Object name="look" rotation="90" dx="3" dy="-2" scale="2" alpha="100">
        <Effects><Hover effect="object_test_counting"/>
          <Idle><Effect name="object_test_counting"/><Effect name="object_test_counting"/><Group/></Idle></Effects>
        </Object>)");
    // Placement attributes go to the graphic of the current layer. Rotation is given in degrees
    // and stored in radians: 90 becomes 1.5707963.
    EXPECT_NEAR(look->Graphic->mRotation, 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(look->Graphic->mCenter.x, 3.0f);
    EXPECT_FLOAT_EQ(look->Graphic->mCenter.y, -2.0f);
    EXPECT_FLOAT_EQ(look->Graphic->mXScale, 2.0f);
    EXPECT_EQ(look->Graphic->mColor.mAlpha, 100);
    EXPECT_EQ(object->HoverEffects.size(), 1u);
    // The group's wrapper first, then the effects of the `Idle` element, plain without timing.
    ASSERT_EQ(object->IdleEffects.size(), 3u);
    EXPECT_NE(dynamic_cast<ispy::GroupIdleWrapper*>(object->IdleEffects[0].get()), nullptr);

    // The count is shared and lasts beyond a test, so it is reset to measure only the starts
    // below.
    StartCountingEffect::sStarts = 0;
    object->startIdleEffects();
    // The two plain idle effects start, and the empty group adds nothing. Hovering out starts no
    // effect, while hovering in starts the single hover effect and brings the count to 3.
    EXPECT_EQ(StartCountingEffect::sStarts, 2);
    object->hover(false, nullptr);
    EXPECT_EQ(StartCountingEffect::sStarts, 2);
    object->hover(true, nullptr);
    EXPECT_EQ(StartCountingEffect::sStarts, 3);
}

TEST_F(ObjectTest, VisibilityFadesCarryTheShadow) {
    ispy::Layer* look = layer("look");
    ispy::Layer* shade = layer("shade");
    ispy::Object* object = load(R"(<Object name="look" shadow="shade"/>)");
    object->fadeVisibility(0.0f, 1.0f, true); // already visible: nothing
    EXPECT_TRUE(look->Graphic->mEffectors.empty());

    // The shadow layer follows the object's visibility, here at once and below with an effector of
    // its own, so both graphics have to be updated for the fade to finish.
    object->setVisible(false);
    EXPECT_FALSE(look->Visible);
    EXPECT_FALSE(shade->Visible);

    object->fadeVisibility(0.0f, 1.0f, true);
    ASSERT_EQ(look->Graphic->mEffectors.size(), 1u);
    ASSERT_EQ(shade->Graphic->mEffectors.size(), 1u);
    look->Graphic->update(1.5f);
    shade->Graphic->update(1.5f);
    EXPECT_TRUE(look->Visible);
    EXPECT_TRUE(shade->Visible);
    EXPECT_EQ(look->Graphic->mColor.mAlpha, 255);

    // This fades the shadow alone. The layer ends hidden but still active, and the object's look
    // is untouched.
    object->fadeShadow();
    shade->Graphic->update(1.0f);
    EXPECT_FALSE(shade->Visible);
    EXPECT_TRUE(shade->Active);
    EXPECT_TRUE(look->Visible);
}

} // namespace

namespace {

TEST_F(ObjectTest, SoundsAndHintTextsGoThroughTheApplication) {
    ispy::Object* object = load(R"(<Object name="o"><Drag sound_pickup="up" sound_drop="down"/>
        <Hint><Message flags="b" msg=":lvl:Look under the rug"/></Hint></Object>)");
    ispy::Object* silent = load(R"(<Object name="s"><Drag/></Object>)");
    object->playPickupSound(); // no application: nothing plays, nothing fails

    platform_test::TempFolder folder;
    // The application is created after the switch to the temporary folder. Locals are destroyed in
    // reverse order, so it is also gone before the folder is.
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    AppWiring wiring;
    BaseApp app("", wiring);
    auto sounds = std::make_unique<scene_test::RecordingSounds>();
    // The application takes ownership in the next line, so the pointer for reading the calls is
    // taken first. It is valid while the application keeps these sounds.
    scene_test::RecordingSounds* calls = sounds.get();
    app.sfxSystem = std::move(sounds);

    object->playPickupSound();
    object->playDropSound(false);
    object->playDropSound(true);
    silent->playPickupSound();
    silent->playDropSound(true);
    // The drop sound plays for either argument, and the object without sound attributes adds no
    // call, not even one with an empty name.
    EXPECT_EQ(calls->mCalls, (std::vector<std::string>{"play up", "play down", "play down"}));

    level.getFlags().setFlags("b");
    ispy::HintRequest request;
    EXPECT_TRUE(object->getHint(request));
    EXPECT_EQ(request.mKind, ispy::HintRequest::kShowText);
    // With an application present the request carries the text without its ":lvl:" prefix.
    EXPECT_EQ(request.mText, "Look under the rug");
}

} // namespace

// The level-effect base: creation and loading, the target layer, the common start, and the
// position specs.

#include "scene/effect.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/sound/recording_sound_system.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"
#include "tests/platform/temp_folder.h"
#include "tests/scene/scene_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using scene_test::RecordingEffect;

namespace {

// Remembers the offset it had when it was loaded.
class OffsetEffect : public RecordingEffect {
public:
    // The base setOffset is not called; the value is just kept so that load can take a copy of it.
    void setOffset(float x, float y) override { mOffset = Vec2f(x, y); }
    void load(ispy::Object* owner, const XmlNode& node) override {
        Effect::load(owner, node);
        // If load came before setOffset, this copy would not hold the offset passed to
        // loadEffects, which is how the list test proves the order of the two calls.
        mOffsetAtLoad = mOffset;
    }
    Vec2f mOffset;
    Vec2f mOffsetAtLoad;
};

// Walks the sibling Effect elements in document order and returns the first with the name. On a
// miss it records a failure without stopping the test, and the caller goes on with an invalid
// node.
XmlNode effectNamed(const XmlDocument& doc, const std::string& name) {
    for (XmlNode node = doc.child("Effects").child("Effect"); node.isValid(); node.next())
        if (name == node.getString("name")) return node;
    ADD_FAILURE() << "no effect " << name;
    return {};
}

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
        // document.
        ASSERT_TRUE(mDoc.load(std::string(TEST_DATA_DIR) + "/scene/effects.xml"));
        // The list test's casts to OffsetEffect depend on this creator; a name without a creator
        // yields a plain Effect there.
        EffectFactory().registerCreator("scene_test_effect",
                                        [] { return std::unique_ptr<ispy::Effect>(new OffsetEffect); });
    }

    // A layer of that name with a picture of the size, its centre at (cx, cy).
    ispy::Layer* addLayer(const std::string& name, float cx, float cy) {
        // The level owns the layer and the returned pointer is only borrowed. The graphic is
        // attached before its centre is set, since the centre belongs to the graphic.
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10));
        layer->Graphic->setCenter(cx, cy);
        return mLevel.addLayer(std::move(layer));
    }
    // The object refers to a layer that the level already owns, so callers add the layer first and
    // pass its pointer here.
    ispy::Object* addObject(const std::string& name, ispy::Layer* layer) {
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName(name);
        object->addLayer(layer);
        return mLevel.addObject(std::move(object));
    }

    XmlDocument mDoc;
    ispy::Level mLevel;
};

// Records the position hook's calls.
class HookLevel : public ispy::Level {
public:
    // The position is left untouched on purpose of the tests: what resolveTargetPosition returns
    // is then its own arithmetic, while the members show whether and with what the hook was
    // called.
    void adjustTargetPosition(Vec2f& position, ispy::Layer* target, ispy::Layer* named,
                              const std::string& extra) override {
        mCalls.push_back(extra);
        mNamed = named;
        mTarget = target;
    }
    std::vector<std::string> mCalls;
    ispy::Layer* mNamed = nullptr;
    ispy::Layer* mTarget = nullptr;
};

} // namespace

TEST_F(EffectTest, ListsTakeTheAttributesEffectFirstThenTheChildren) {
    ispy::EffectList list;
    // This entry sits at index 0 with an empty id, so the four loaded effects start at index 1 and
    // the total is five.
    list.push_back(std::make_unique<ispy::Effect>()); // the list is appended to
    ispy::Object owner(&mLevel);
    ispy::loadEffects(list, &owner, mDoc.child("Effects").child("List"), 3, 4);
    ASSERT_EQ(list.size(), 5u);
    const char* ids[] = {"", "from attribute", "first child", "nameless", "unregistered"};
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->getEffectId(), ids[i]) << i;
    for (std::size_t i : {1u, 2u}) {
        auto* made = dynamic_cast<OffsetEffect*>(list[i].get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->mOffsetAtLoad, Vec2f(3, 4)); // setOffset came before load
        EXPECT_EQ(made->getOwner(), &owner);
    }
    // An element without a usable type name still fills its place in the list, as a plain Effect
    // that is finished from the start. Its id is read all the same.
    for (std::size_t i : {3u, 4u}) {
        EXPECT_EQ(list[i]->getTypeName(), "ispy::Effect");
        EXPECT_TRUE(list[i]->isFinished());
    }
    EXPECT_EQ(list[1]->getTypeName(), "(anonymous namespace)::OffsetEffect");
}

TEST_F(EffectTest, LoadLeavesAbsentTargetAndSoundAsTheyWere) {
    ispy::Effect effect;
    effect.load(nullptr, effectNamed(mDoc, "braced"));
    EXPECT_EQ(effect.mTargetLayer, "door_{room}");
    EXPECT_EQ(effect.mSound, "creak");
    EXPECT_EQ(effect.getEffectId(), "open");
    // The same effect is loaded a second time from an element without target or sound. Those two
    // keep their earlier values, but the id is overwritten with an empty one.
    effect.load(nullptr, effectNamed(mDoc, "bare"));
    EXPECT_EQ(effect.mTargetLayer, "door_{room}");
    EXPECT_EQ(effect.mSound, "creak");
    EXPECT_EQ(effect.getEffectId(), "");
}

TEST_F(EffectTest, TargetLayerIsExpandedOnlyWhenItHoldsABrace) {
    ispy::Layer* kitchen = addLayer("door_kitchen", 0, 0);
    ispy::Layer* quoted = addLayer("it's", 0, 0);
    ispy::Layer* own = addLayer("own", 0, 0);
    ispy::Object* owner = addObject("owner", own);
    // The variable is set before the layers are asked for; the braced name "door_{room}" then
    // becomes "door_kitchen".
    mLevel.getFlags().setVariable("room", "kitchen");

    ispy::Effect braced, plain, bare, ownerless;
    braced.load(owner, effectNamed(mDoc, "braced"));
    plain.load(owner, effectNamed(mDoc, "quoted"));
    bare.load(owner, effectNamed(mDoc, "bare"));
    ownerless.load(nullptr, effectNamed(mDoc, "braced"));
    EXPECT_EQ(braced.getTargetLayer(), kitchen);
    EXPECT_EQ(plain.getTargetLayer(), quoted); // expansion would have dropped the quote
    EXPECT_EQ(bare.getTargetLayer(), own);     // empty: the owner's current layer
    // Without an owner there is no layer to be had, even though "door_kitchen" exists in the
    // level.
    EXPECT_EQ(ownerless.getTargetLayer(), nullptr);
    // The owner has one layer, at index 0, so index 1 selects none and the fallback to the current
    // layer gives null.
    owner->ActiveLayer = 1; // out of range: no current layer
    EXPECT_EQ(bare.getTargetLayer(), nullptr);
}

TEST_F(EffectTest, StartedTwiceRegistersTwiceAndIsTerminatedOncePerEntry) {
    ispy::Layer* layer = addLayer("door_kitchen", 0, 0);
    ispy::Object* owner = addObject("owner", layer);
    mLevel.getFlags().setVariable("room", "kitchen");
    RecordingEffect effect;
    effect.load(owner, effectNamed(mDoc, "braced"));
    effect.start();
    // Registration does not look for duplicates. Two starts leave two entries for the same effect,
    // and stopping by id ends it once for each, hence two recorded values of false.
    effect.start();
    EXPECT_EQ(layer->NamedEffects, (std::vector<ispy::Effect*>{&effect, &effect}));
    layer->stopEffectsById(false, "open");
    EXPECT_EQ(effect.mTerminations, (std::vector<bool>{false, false}));
    EXPECT_TRUE(layer->NamedEffects.empty());

    ispy::Effect noLayer; // a target that is not found registers nowhere
    noLayer.load(owner, effectNamed(mDoc, "braced"));
    // The variable changes after load and before start. No layer is called "door_attic", so an
    // empty list shows that the name is expanded when the effect starts and not when it is loaded.
    mLevel.getFlags().setVariable("room", "attic");
    noLayer.start();
    EXPECT_TRUE(layer->NamedEffects.empty());
}

TEST_F(EffectTest, StartPlaysTheSoundThroughTheApplication) {
    ispy::Effect effect;
    effect.load(nullptr, effectNamed(mDoc, "braced"));
    effect.start(); // no application: nothing plays, nothing fails

    platform_test::TempFolder folder;
    // Declared after the temporary folder and so destroyed before it: the current folder is
    // restored before the temporary one goes away.
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    AppWiring wiring;
    // The effect is never handed the application; having one constructed is enough for start to
    // reach its sound system.
    BaseApp app("", wiring);
    auto sounds = std::make_unique<RecordingSoundSystem>();
    RecordingSoundSystem* played = sounds.get();
    app.sfxSystem = std::move(sounds);
    effect.start();
    // One call is expected although start ran twice, so the sound from the start without an
    // application is dropped and not played later.
    EXPECT_EQ(played->calls(), (std::vector<std::string>{"play creak"}));
}

TEST(PositionSpec, SplitsKindExtraAndName) {
    struct Case {
        const char* spec;
        const char* kind;
        const char* extra;
        const char* name;
    };
    // The first colon ends the head, and a comma counts only before it. So "obj,top:door:frame"
    // gives the extra "top" and the name "door:frame", while in "layer:a,b" the comma stays in the
    // name.
    const Case cases[] = {
        {"abs", "abs", "", ""},
        {"obj:door", "obj", "", "door"},
        {"obj,top:door:frame", "obj", "top", "door:frame"},
        {"layer:a,b", "layer", "", "a,b"},
        {"rel,x", "rel", "x", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        const ispy::PositionSpec parts = ispy::splitPositionSpec(c.spec);
        EXPECT_EQ(parts.mKind, c.kind);
        EXPECT_EQ(parts.mExtra, c.extra);
        EXPECT_EQ(parts.mName, c.name);
    }
}

TEST(PositionSpec, PlacementEdgeCases) {
    HookLevel level;
    auto layer = std::make_unique<ispy::Layer>();
    layer->mName = "hall_door";
    layer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10));
    layer->Graphic->setCenter(40, 30);
    ispy::Layer* door = level.addLayer(std::move(layer));
    auto lampLayer = std::make_unique<ispy::Layer>();
    lampLayer->mName = "lamp_look";
    lampLayer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(4, 4));
    lampLayer->Graphic->setCenter(5, 7);
    ispy::Layer* lampLook = level.addLayer(std::move(lampLayer));
    auto lamp = std::make_unique<ispy::Object>(&level);
    lamp->setName("lamp");
    lamp->addLayer(lampLook);
    level.addObject(std::move(lamp));
    level.getFlags().setVariable("room", "hall");

    const Vec2f p(3, 4);
    const Vec2f origin(100, 200);
    struct Case {
        const char* spec;
        const char* kind;
        const char* extra;
        const char* name;
        Vec2f out;
        ispy::Layer* named;
        const char* hookExtra;
    };
    // A found layer adds its centre to p: the lamp gives (5, 7) + (3, 4) = (8, 11) and hall_door
    // (40, 30) + (3, 4) = (43, 34). "center" is no known kind and falls back to the origin, (100,
    // 200) + (3, 4) = (103, 204). A null hookExtra means that the hook must not be called.
    const Case cases[] = {
        // The text after an "abs" colon is a name, never numbers.
        {"abs:12,34", "abs", "", "12,34", Vec2f(3, 4), nullptr, nullptr},
        {"obj,top:lamp", "obj", "top", "lamp", Vec2f(8, 11), lampLook, "top"},
        {"layer:{room}_door", "layer", "", "{room}_door", Vec2f(43, 34), nullptr, nullptr},
        {"center", "center", "", "", Vec2f(103, 204), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        const ispy::PositionSpec parts = ispy::splitPositionSpec(c.spec);
        EXPECT_EQ(parts.mKind, c.kind);
        EXPECT_EQ(parts.mExtra, c.extra);
        EXPECT_EQ(parts.mName, c.name);
        // The level is shared by all rows, so the record is emptied to keep one row's hook call
        // out of the next.
        level.mCalls.clear();
        level.mNamed = nullptr;
        Vec2f out(-1, -1);
        EXPECT_TRUE(ispy::resolveTargetPosition(c.spec, p, origin, door, &level, out));
        EXPECT_EQ(out, c.out);
        if (c.hookExtra != nullptr) {
            EXPECT_EQ(level.mCalls, std::vector<std::string>{c.hookExtra});
            EXPECT_EQ(level.mNamed, c.named);
            EXPECT_EQ(level.mTarget, door);
        } else {
            EXPECT_TRUE(level.mCalls.empty());
        }
    }
}

TEST(PositionSpec, ResolvesAgainstObjectsLayersAndTheBase) {
    HookLevel level;
    auto layer = std::make_unique<ispy::Layer>();
    layer->mName = "shelf";
    layer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10));
    layer->Graphic->setCenter(50, 60);
    // The offset counts towards the layer's place: centre (50, 60) plus offset (1, 2) plus p (10,
    // 0) makes the (61, 62) expected for the vase and the shelf.
    layer->setOffset(1, 2);
    ispy::Layer* shelf = level.addLayer(std::move(layer));
    auto object = std::make_unique<ispy::Object>(&level);
    object->setName("vase");
    object->addLayer(shelf);
    level.addObject(std::move(object));
    level.getFlags().setVariable("which", "vase");

    const Vec2f p(10, 0);
    const Vec2f base(100, 100);
    // A value that none of the resolved rows produces, so a failed lookup can be seen to leave the
    // output as it was.
    const Vec2f kept(-7, -7);
    struct Case {
        const char* spec;
        bool resolved;
        Vec2f out;
    };
    const Case cases[] = {
        {"abs", true, Vec2f(10, 0)},          {"obj:vase", true, Vec2f(61, 62)},
        {"obj:{which}", true, Vec2f(61, 62)}, {"layer:shelf", true, Vec2f(61, 62)},
        {"rel", true, Vec2f(110, 100)},       {"", true, Vec2f(110, 100)},
        {"obj:nobody", false, kept},          {"layer:nothing", false, kept},
        {"OBJ:vase", true, Vec2f(110, 100)}, // kinds compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        Vec2f out = kept;
        EXPECT_EQ(ispy::resolveTargetPosition(c.spec, p, base, shelf, &level, out), c.resolved);
        EXPECT_EQ(out, c.out);
    }
    // None of the specs above has a comma part, and without one the hook is not called.
    EXPECT_TRUE(level.mCalls.empty());

    Vec2f out = kept;
    // The target layer may be null when the spec names a layer itself. The "front" part is enough
    // to bring in the hook, which receives the named layer.
    EXPECT_TRUE(ispy::resolveTargetPosition("layer,front:shelf", p, base, nullptr, &level, out));
    EXPECT_EQ(out, Vec2f(61, 62)); // the hook leaves it unchanged
    EXPECT_EQ(level.mCalls, (std::vector<std::string>{"front"}));
    EXPECT_EQ(level.mNamed, shelf);
    out = kept;
    // Without a level there is nowhere to look the object up, so the call reports failure and does
    // not write the output.
    EXPECT_FALSE(ispy::resolveTargetPosition("obj:vase", p, base, nullptr, nullptr, out));
    EXPECT_EQ(out, kept);
}

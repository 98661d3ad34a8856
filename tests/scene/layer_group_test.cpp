// Layer groups: building from a `Group` element (members, assign, anchors, "visible"), the
// visible and active push, objects, hit tests, rendering the members into one image, a group
// without members, a group fading out, and the "changegroup" action.

#include "scene/layer_group.h"

#include "tests/scene/action_fixture.h"

#include "scene/group_action.h"
#include "scene/layer_fade_effector.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using effects_test::makeImage;
using effects_test::pixelAt;
using Layers = std::vector<ispy::Layer*>;

// Builds small levels, groups some of their layers and checks what the group passes on to its
// members: visible and active flags, owning object, anchors, alpha and parent transforms. Members
// are ordinary layers of the level, which owns, updates and draws them; the group refers to them
// and pushes its own flags only when those have changed. The free helpers add pictures, filled
// boxes and groups, and members must be in the level before a group is built because it finds them
// by name. Later tests run fades and the "changegroup" action on a group, stepping the level to
// let changes reach the members.
ispy::Layer* addPicture(ispy::Level& level, const std::string& name, float x, float y, int width, int height,
                        std::uint32_t argb = 0xFFFFFFFFu) {
    auto layer = std::make_unique<ispy::Layer>();
    layer->mName = name;
    layer->Graphic = graphic::GraphicPtr(new graphic::SharedImageGraphic(makeImage(width, height, argb)));
    layer->setPosition(x, y);
    return level.addLayer(std::move(layer));
}

// A filled rectangle of a size, drawn on whole pixels at its top-left.
class BoxGraphic : public graphic::Graphic {
public:
    // The size is fixed and reported unscaled; scaling enters only when the box is drawn.
    BoxGraphic(int width, int height, const Kit::Color& fill) : mWidth(width), mHeight(height), mFill(fill) {}
    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }
    void draw(Kit::Graphics* g) override {
        g->SetColor(mFill);
        // The place is the offset plus the top-left, cut to whole pixels so that tests can compare
        // exact pixels. The alpha of the graphic is not applied, only the fill colour.
        g->FillRect(static_cast<int>(mOffset.x + mLeftTop.x), static_cast<int>(mOffset.y + mLeftTop.y),
                    static_cast<int>(static_cast<float>(mWidth) * mXScale),
                    static_cast<int>(static_cast<float>(mHeight) * mYScale));
    }

private:
    int mWidth;
    int mHeight;
    Kit::Color mFill;
};

// Like addPicture, but with a graphic that draws itself and has no image behind it.
ispy::Layer* addGroupBox(ispy::Level& level, const std::string& name, float x, float y, int width, int height,
                         const Kit::Color& fill) {
    auto layer = std::make_unique<ispy::Layer>();
    layer->mName = name;
    layer->Graphic = graphic::GraphicPtr(new BoxGraphic(width, height, fill));
    layer->setPosition(x, y);
    return level.addLayer(std::move(layer));
}

// The document is local and gone on return, so the group has to take all it needs while it is
// built. The cast relies on build() making a LayerGroup. The group is added last and so lies above
// the members already in the level.
ispy::LayerGroup* addGroup(ispy::Level& level, const std::string& xml) {
    XmlDocument document;
    EXPECT_TRUE(document.loadFromText(xml, "group.xml")) << xml;
    return static_cast<ispy::LayerGroup*>(
        level.addLayer(ispy::LayerGroup::build(level, document.child("Group"))));
}

// Shifts scene points by (−100, −50) into the layer, and layer points back.
class ShiftingGroupParent : public ispy::TransformProvider {
public:
    // The two overloads go in opposite directions: whole numbers from scene to layer, so (120, 70)
    // becomes (20, 20).
    void transformPoint(int& x, int& y) override {
        x -= 100;
        y -= 50;
    }
    // Fractional points go from layer to scene, so (3, 4) becomes (103, 54).
    void transformPoint(float& x, float& y) override {
        x += 100;
        y += 50;
    }
    // The context is handed back unchanged, so this parent moves points but not drawing.
    Kit::Graphics* transformGraphics(Kit::Graphics* g) override { return g; }
};

// Counts the drawing contexts asked of it.
class CountingParent : public ShiftingGroupParent {
public:
    // One count for each draw that goes through this parent, which shows whose transform was used.
    Kit::Graphics* transformGraphics(Kit::Graphics* g) override {
        ++asked;
        return g;
    }
    int asked = 0;
};

TEST(LayerGroup, BuildsItsMembersAndHidesThemAsOneWhileAMemberMayShowItselfLater) {
    ispy::Level level;
    ispy::Layer* a = addPicture(level, "a", 0, 0, 10, 10);
    ispy::Layer* b = addPicture(level, "b", 20, 0, 10, 10);
    ispy::Layer* c = addPicture(level, "c", 40, 0, 10, 10);
    // The unknown name is skipped and the second mention of "a" is ignored, leaving a, b and c in
    // the order of the element.
    ispy::LayerGroup* group =
        addGroup(level, R"(<Group name="grp" visible="0"><Layer name="a"/><Layer name="missing"/>
        <Layer name="b" assign="0"/><Layer name="c" assign="1"/><Layer name="a"/></Group>)");
    EXPECT_EQ(group->getName(), "grp");
    EXPECT_EQ(group->getMembers(), (Layers{a, b, c}));
    // The meta graphic lists the members' graphics in the same order, so setting a value on it
    // reaches each of them.
    EXPECT_EQ(group->getMetaGraphic().mChildren,
              (std::vector<graphic::Graphic*>{a->Graphic.get(), b->Graphic.get(), c->Graphic.get()}));
    // getGraphic() answers with the first member's graphic, while the group's Graphic field is the
    // one that reaches the whole group.
    EXPECT_EQ(group->getGraphic(), a->getGraphic());
    // A member counts as assigned unless the element says assign="0".
    EXPECT_EQ(a->GroupFlags, ispy::Layer::kAssignedToGroup);
    EXPECT_EQ(b->GroupFlags, 0);
    EXPECT_EQ(c->GroupFlags, ispy::Layer::kAssignedToGroup);

    // "visible" false hides every member at load.
    for (ispy::Layer* member : {a, b, c})
        EXPECT_FALSE(member->Visible);
    // A member shown afterwards stays shown until the group's state changes.
    a->Visible = true;
    // Several updates with an unchanged group state: if the flag were pushed on each update, a
    // would be hidden again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(level.update(0.01f));
        EXPECT_TRUE(group->update(0.01f));
    }
    EXPECT_TRUE(a->Visible);
    EXPECT_FALSE(b->Visible);
    // A changed flag differs from the one last pushed, so the next update sends it to the members,
    // whatever each of them showed before.
    group->Visible = true;
    group->update(0);
    for (ispy::Layer* member : {a, b, c})
        EXPECT_TRUE(member->Visible);
    // The group's flag has not changed since the last push, so a member hidden by itself stays
    // hidden.
    b->Visible = false;
    level.update(0.01f);
    EXPECT_FALSE(b->Visible);

    // The active state is pushed the same way.
    group->Active = false;
    level.update(0.01f);
    for (ispy::Layer* member : {a, b, c})
        EXPECT_FALSE(member->Active);
    c->Active = true;
    level.update(0.01f);
    EXPECT_TRUE(c->Active);
}

TEST(LayerGroup, OnlyAssignedMembersTakeTheGroupsObject) {
    ispy::Level level;
    ispy::Layer* a = addPicture(level, "a", 0, 0, 10, 10);
    ispy::Layer* b = addPicture(level, "b", 20, 0, 10, 10);
    ispy::LayerGroup* group =
        addGroup(level, R"(<Group name="grp"><Layer name="a"/><Layer name="b" assign="0"/></Group>)");
    ispy::Object own(&level);
    ispy::Object shared(&level);
    // b gets its own object before the group does, so the check can tell an untouched member from
    // an overwritten one.
    b->setObject(&own);
    group->setObject(&shared);
    EXPECT_EQ(a->getObject(), &shared);
    EXPECT_EQ(b->getObject(), &own);
    EXPECT_EQ(group->getObject(), &shared);
}

TEST(LayerGroup, APointOverAMemberHitsTheMember) {
    ispy::Level level;
    ispy::Layer* a = addPicture(level, "a", 0, 0, 10, 10);
    ispy::Layer* b = addPicture(level, "b", 20, 0, 10, 10);
    ispy::LayerGroup* group =
        addGroup(level, R"(<Group name="grp"><Layer name="a"/><Layer name="b"/></Group>)");
    // As the topmost layer the group is asked first; if it reported a hit, it would hide its
    // members from the mouse.
    ASSERT_EQ(level.getLayers().back().get(), group); // above its members
    EXPECT_EQ(level.layerAt(5, 5), a);
    EXPECT_EQ(level.layerAt(25, 5), b);
    // The pictures cover x from 0 to 9 and from 20 to 29, so 15 lies in the gap.
    EXPECT_EQ(level.layerAt(15, 5), nullptr);
    EXPECT_FALSE(group->hitTest(5, 5));
}

TEST(LayerGroup, AnchorsMakeOnePointEveryMembersPivot) {
    ispy::Level level;
    // The level's offset is added to the anchor attributes: 110 + 10 and 40 + 20 give the pivot
    // (120, 60).
    level.setOffset(Vec2f(10, 20));
    ispy::Layer* a = addPicture(level, "a", 100, 50, 40, 20);
    ispy::Layer* b = addPicture(level, "b", 0, 0, 10, 10);
    b->Graphic->setOffset(3, 4);
    addGroup(level,
             R"(<Group name="grp" anchor_x="110" anchor_y="40"><Layer name="a"/><Layer name="b"/></Group>)");
    // The point (120, 60): a's centre of (20, 10) from its top-left (100, 50) is the pivot.
    EXPECT_FLOAT_EQ(a->Graphic->mAnchor.x, 0.0f);
    EXPECT_FLOAT_EQ(a->Graphic->mAnchor.y, 0.0f);
    // An anchor is the picture's centre less the pivot as seen from its top-left. b is drawn at
    // (3, 4), so this is 5 - 117 = -112, and the next is 5 - 56 = -51.
    EXPECT_FLOAT_EQ(b->Graphic->mAnchor.x, 5.0f - (120.0f - 3.0f));
    EXPECT_FLOAT_EQ(b->Graphic->mAnchor.y, 5.0f - (60.0f - 4.0f));

    // Without "anchor_x" the anchors stay.
    ispy::Level other;
    ispy::Layer* c = addPicture(other, "c", 100, 50, 40, 20);
    // anchor_y alone is not enough: the attribute is ignored and the default anchor remains.
    addGroup(other, R"(<Group name="grp" anchor_y="40"><Layer name="c"/></Group>)");
    EXPECT_FLOAT_EQ(c->Graphic->mAnchor.x, 0.0f);
    EXPECT_FLOAT_EQ(c->Graphic->mAnchor.y, 0.0f);
}

TEST(LayerGroup, GetImageRendersEveryMemberIntoOneImage) {
    ispy::Level level;
    addGroupBox(level, "red", 10, 10, 2, 2, Kit::Color(255, 0, 0));
    addGroupBox(level, "blue", 13, 11, 1, 1, Kit::Color(0, 0, 255));
    ispy::LayerGroup* group =
        addGroup(level, R"(<Group name="grp"><Layer name="red"/><Layer name="blue"/></Group>)");
    const ispy::Layer::ImagePtr image = group->getImage();
    ASSERT_TRUE(image);
    auto* memory = dynamic_cast<Kit::MemoryImage*>(image.get());
    ASSERT_NE(memory, nullptr);
    // The image spans both boxes together: x from 10 to 14 gives 4, y from 10 to 12 gives 2.
    ASSERT_EQ(memory->mWidth, 4);
    ASSERT_EQ(memory->mHeight, 2);
    // Red fills the left two columns. Blue lies at (13, 11), which is (3, 1) from the corner (10,
    // 10). Pixels that no member covers stay fully transparent.
    const std::uint32_t expected[2][4] = {{0xFFFF0000u, 0xFFFF0000u, 0, 0},
                                          {0xFFFF0000u, 0xFFFF0000u, 0, 0xFF0000FFu}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(*memory, x, y), expected[y][x]) << x << ", " << y;

    // Scaled graphics from data may cover any area: the sides are bounded.
    level.findLayer("blue")->Graphic->setXScale(1.0e6f);
    // The 1 by 1 box would now ask for a million pixels a side, so both sides of the image stop at
    // the limit.
    level.findLayer("blue")->Graphic->setYScale(1.0e6f);
    const ispy::Layer::ImagePtr huge = group->getImage();
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->mWidth, ispy::LayerGroup::kMaxImageSide);
    EXPECT_EQ(huge->mHeight, ispy::LayerGroup::kMaxImageSide);
}

TEST(LayerGroup, WithoutMembersItHasNoParentAndItsForwardsDoNothing) {
    ispy::Level level;
    ispy::LayerGroup* group = addGroup(
        level,
        R"(<Group name="empty" anchor_x="5" anchor_y="5" visible="0"><Layer name="missing"/></Group>)");
    EXPECT_TRUE(group->getMembers().empty());
    EXPECT_EQ(group->getGraphic(), nullptr);
    EXPECT_EQ(group->getParent(), nullptr);
    // The attributes apply to the group itself even when it has nobody to pass them to.
    EXPECT_FALSE(group->Visible);
    EXPECT_TRUE(group->Active);
    int left = 7;
    int right = 9;
    // With no first member to ask, the arguments must come back just as they went in, which is why
    // they start with recognisable values.
    group->getHorizontalExtent(left, right);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, 9);
    EXPECT_FALSE(group->getMask());
    int x = 1;
    int y = 2;
    group->transformPoint(x, y);
    float fx = 3;
    float fy = 4;
    group->transformPoint(fx, fy);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(fx, 3.0f);
    EXPECT_EQ(fy, 4.0f);
    EXPECT_FALSE(group->getImage());
    EXPECT_TRUE(group->update(0.01f));
    effects_test::Canvas canvas;
    // Drawing has no first member, and so no parent, to consult; the call must simply return.
    group->draw(&canvas.g);

    // With a first member behind a parent transform the group takes it and forwards to it.
    ShiftingGroupParent parent;
    ispy::Layer* member = addPicture(level, "member", 120, 70, 20, 10);
    // The parent is set before the member joins, so the group can take it over when its first
    // member arrives.
    member->setParent(&parent);
    // The second argument says whether the member is assigned to the group; with false its
    // GroupFlags stay 0.
    group->addLayer(member, false);
    EXPECT_EQ(group->getParent(), &parent);
    // The member's state became the one last pushed; the group's own (hidden) is pushed at once.
    EXPECT_FALSE(member->Visible);
    EXPECT_EQ(member->GroupFlags, 0);
    group->transformPoint(x, y);
    // 1 - 100 and 2 - 50: the call now goes through to the member's parent.
    EXPECT_EQ(x, -99);
    EXPECT_EQ(y, -48);
    group->transformPoint(fx, fy);
    EXPECT_EQ(fx, 103.0f);
    EXPECT_EQ(fy, 54.0f);
    group->getHorizontalExtent(left, right);
    // The extent is the member's own, 120 to 120 + 20, not shifted by the parent.
    EXPECT_EQ(left, 120);
    EXPECT_EQ(right, 140);
}

TEST(LayerGroup, DrawsNeitherItsMembersNorItsMetaGraphic) {
    ispy::Level level;
    addGroupBox(level, "a", 2, 2, 5, 5, Kit::Color(255, 255, 255));
    ispy::LayerGroup* group = addGroup(level, R"(<Group name="grp"><Layer name="a"/></Group>)");
    effects_test::Canvas canvas;
    // The members are layers of the level and are drawn by it, so a group that drew them as well
    // would draw them twice.
    group->draw(&canvas.g);
    EXPECT_EQ(canvas.drawn(), Kit::Rect());
    level.draw(&canvas.g);
    EXPECT_EQ(canvas.drawn(), Kit::Rect(2, 2, 5, 5));
}

TEST(LayerGroup, DrawsThroughTheParentItsFirstMemberHasNow) {
    ispy::Level level;
    CountingParent atBuild;
    CountingParent later;
    ispy::Layer* a = addGroupBox(level, "a", 2, 2, 5, 5, Kit::Color(255, 255, 255));
    a->setParent(&atBuild);
    ispy::LayerGroup* group = addGroup(level, R"(<Group name="grp"><Layer name="a"/></Group>)");
    // Changing the parent after the build shows that the group asks its first member at each draw
    // and does not keep the one it saw when built.
    a->setParent(&later);
    effects_test::Canvas canvas;
    group->draw(&canvas.g);
    EXPECT_EQ(atBuild.asked, 0);
    EXPECT_EQ(later.asked, 1);
    // Out from under any parent, the group draws straight onto the scene's context.
    a->setParent(nullptr);
    group->draw(&canvas.g);
    // The sum is still the single request from the first draw.
    EXPECT_EQ(atBuild.asked + later.asked, 1);
}

TEST(LayerGroup, AFadeOutOfTheGroupHidesItsMembersWhenItEnds) {
    ispy::Level level;
    ispy::Layer* a = addPicture(level, "a", 0, 0, 10, 10);
    ispy::Layer* b = addPicture(level, "b", 20, 0, 10, 10);
    ispy::LayerGroup* group =
        addGroup(level, R"(<Group name="grp"><Layer name="a"/><Layer name="b"/></Group>)");
    // The fade is put on the Graphic field, so its alpha reaches both members, while its flags are
    // set on the group and are pushed on from there. Using getGraphic() would fade the first
    // member alone.
    group->Graphic->addEffector(graphic::EffectorPtr(new ispy::LayerFadeEffector(group, 0, 0.05f, false)));
    level.update(0.01f);
    // While it fades the members are shown and take no clicks.
    for (ispy::Layer* member : {a, b}) {
        EXPECT_TRUE(member->Visible);
        EXPECT_FALSE(member->Active);
    }
    // Ten steps of 0.01 go well past the end of the window at 0.05.
    for (int i = 0; i < 10; ++i)
        level.update(0.01f);
    EXPECT_FALSE(group->Visible);
    for (ispy::Layer* member : {a, b}) {
        EXPECT_FALSE(member->Visible);
        // The fade gives the group its active flag back, and that change is pushed like the
        // visible one.
        EXPECT_TRUE(member->Active);
        EXPECT_EQ(member->Graphic->mColor.mAlpha, 0);
    }
}

// A "layerstate" fade names the group: the fade goes to the group's own graphic, so every
// member fades, and its end inside the group's update reaches the members there.
TEST(LayerGroup, ALayerstateFadeOfTheGroupFadesEveryMemberAndHidesOrShowsThemAtItsEnd) {
    ispy::registerSceneKeys();
    scene_test::ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    ispy::Layer* a = addPicture(scene.level, "a", 0, 0, 10, 10);
    ispy::Layer* b = addPicture(scene.level, "b", 20, 0, 10, 10);
    ispy::LayerGroup* group =
        addGroup(scene.level, R"(<Group name="grp"><Layer name="a"/><Layer name="b"/></Group>)");
    struct Step {
        const char* visible;
        int alphaHalfWay;
        bool visibleAfter;
        int alphaAfter;
    };
    // The order counts: the second step fades in the members that the first one left hidden at
    // alpha 0.
    for (const Step& step : {Step{"0", 127, false, 0}, Step{"1", 127, true, 255}}) {
        SCOPED_TRACE(step.visible);
        scene_test::makeAction(
            std::string(R"(<Action name="layerstate" layer="grp" fade_time="0.1" visible=")") + step.visible +
                "\"/>",
            owner)
            ->execute();
        // Five steps of 0.01 are half of the 0.1 second fade, so alpha is near 127 either way. One
        // update changes it by about 25, and the tolerance of 30 allows for being one update off.
        for (int i = 0; i < 5; ++i)
            scene.level.update(0.01f);
        for (ispy::Layer* member : {a, b}) {
            EXPECT_TRUE(member->Visible);
            EXPECT_NEAR(member->Graphic->mColor.mAlpha, step.alphaHalfWay, 30);
        }
        // Together with the first five this makes 0.15 seconds, past the end of the fade.
        for (int i = 0; i < 10; ++i)
            scene.level.update(0.01f);
        EXPECT_EQ(group->Visible, step.visibleAfter);
        for (ispy::Layer* member : {a, b}) {
            EXPECT_EQ(member->Visible, step.visibleAfter);
            EXPECT_EQ(member->Graphic->mColor.mAlpha, step.alphaAfter);
        }
    }
}

// Hidden at once (a fade too short to show): the members hear of it at the next level update,
// although a hidden group is not updated; shown at once, likewise.
TEST(LayerGroup, AGroupHiddenOrShownAtOnceTakesItsMembersAlongAtTheNextUpdate) {
    ispy::registerSceneKeys();
    scene_test::ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    ispy::Layer* a = addPicture(scene.level, "a", 0, 0, 10, 10);
    ispy::Layer* b = addPicture(scene.level, "b", 20, 0, 10, 10);
    ispy::LayerGroup* group =
        addGroup(scene.level, R"(<Group name="grp"><Layer name="a"/><Layer name="b"/></Group>)");
    // Hiding comes first, so that showing has hidden members to bring back.
    for (const char* visible : {"0", "1"}) {
        SCOPED_TRACE(visible);
        scene_test::makeAction(
            std::string(R"(<Action name="layerstate" layer="grp" fade_time="0" visible=")") + visible +
                "\"/>",
            owner)
            ->execute();
        // The action has already set the group's flag; this single update is what carries it to
        // the members.
        scene.level.update(0.01f);
        EXPECT_EQ(group->Visible, *visible == '1');
        for (ispy::Layer* member : {a, b})
            EXPECT_EQ(member->Visible, *visible == '1');
    }
}

// Starts from an empty group with an owner and three ungrouped pictures, so each test decides the
// membership through the action alone.
class ChangeGroup : public ::testing::Test {
protected:
    void SetUp() override {
        ispy::registerSceneKeys();
        owner = scene.add("owner");
        a = addPicture(scene.level, "a", 0, 0, 10, 10);
        b = addPicture(scene.level, "b", 20, 0, 10, 10);
        c = addPicture(scene.level, "c", 40, 0, 10, 10);
        group = addGroup(scene.level, R"(<Group name="grp"/>)");
        // There are no members to receive the object yet; those assigned later take it when they
        // join.
        group->setObject(owner);
        scene.flags().setVariable("which", "c");
    }
    void run(const std::string& xml) { scene_test::makeAction(xml, owner)->execute(); }

    scene_test::ScriptScene scene;
    ispy::Object* owner = nullptr;
    ispy::Layer* a = nullptr;
    ispy::Layer* b = nullptr;
    ispy::Layer* c = nullptr;
    ispy::LayerGroup* group = nullptr;
};

TEST_F(ChangeGroup, AddsAndRemovesNamedLayers) {
    // Names are split at commas, spaces and semicolons. A leading plus assigns the layer to the
    // group, so a takes the group's object and b does not. {which} becomes c, and the unknown
    // name, the empty piece and the lone plus are skipped.
    auto action = scene_test::makeAction(
        R"(<Action name="changegroup" group="grp" add="+a, b; {which};missing;;+" once="1"/>)", owner);
    EXPECT_NE(dynamic_cast<ispy::GroupAction*>(action.get()), nullptr);
    action->execute();
    EXPECT_EQ(group->getMembers(), (Layers{a, b, c}));
    EXPECT_EQ(a->GroupFlags, ispy::Layer::kAssignedToGroup);
    EXPECT_EQ(a->getObject(), owner);
    EXPECT_EQ(b->GroupFlags, 0);
    EXPECT_EQ(b->getObject(), nullptr);
    // No base execution: "once" takes no part.
    EXPECT_TRUE(action->Active);
    // Adding again changes nothing.
    action->execute();
    EXPECT_EQ(group->getMembers().size(), 3u);

    run(R"(<Action name="changegroup" group="grp" remove="b;missing"/>)");
    // The remaining members keep their order, and the meta graphic drops b's graphic along with
    // the member, so later fades of the group no longer reach it.
    EXPECT_EQ(group->getMembers(), (Layers{a, c}));
    EXPECT_EQ(group->getMetaGraphic().mChildren,
              (std::vector<graphic::Graphic*>{a->Graphic.get(), c->Graphic.get()}));

    // A layer that is no group, or a missing one, is left alone.
    run(R"(<Action name="changegroup" group="a" add="b"/>)");
    run(R"(<Action name="changegroup" group="nothing" add="b"/>)");
    EXPECT_EQ(group->getMembers(), (Layers{a, c}));
}

TEST_F(ChangeGroup, AGroupNeverHoldsItself) {
    // A group may hold another group, which is then a member like any other layer.
    ispy::LayerGroup* outer = addGroup(scene.level, R"(<Group name="outer"><Layer name="grp"/></Group>)");
    EXPECT_EQ(outer->getMembers(), (Layers{group}));
    // grp may not take itself, nor outer, which already holds it; either would make a circle that
    // a setter passed down the children could not leave. The plain layer a in the same list is
    // still added.
    run(R"(<Action name="changegroup" group="grp" add="grp, outer, a"/>)");
    EXPECT_EQ(group->getMembers(), (Layers{a}));
    // a is already reached through grp, and outer's members stay as they were.
    run(R"(<Action name="changegroup" group="outer" add="a"/>)");
    EXPECT_EQ(outer->getMembers(), (Layers{group}));
    // Setters of the outer meta graphic reach the members of the inner one.
    outer->Graphic->setAlpha(40);
    EXPECT_EQ(a->Graphic->mColor.mAlpha, 40);
}

} // namespace

// The button layer on the game's application (its sound-effect system and cursor recorded):
// looks and states through enter, press, leave and release, the click actions only on a
// release over the normal look, and buttons with missing looks or no owner.

#include "scene/layer_button.h"

#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "effects/image_graphics.h"
#include "tests/boards/interface_test_support.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Calls a button layer's mouse methods directly and checks which look is shown, which state it
// reports, and which sounds and cursors the application recorded. SetUp puts four small pictures
// into the level, load() builds a button that refers to them by name, and own() gives it an object
// whose click sets a flag. The order matters: the pictures must exist before the button is loaded,
// and the button must be in the level before an object can claim it by name.
class LayerButtonTest : public interface_test::InterfaceAppTest {
protected:
    // The base set-up comes first because the recording application is used at the end. Clearing
    // the cursors there lets a test compare the full list from its first mouse call on.
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        for (const char* name : {"n", "h", "d", "x"}) {
            auto look = std::make_unique<ispy::Layer>();
            look->mName = name;
            look->Graphic.reset(
                new graphic::SharedImageGraphic(interface_test::makeImage(20, 10, 0xFFFFFFFFu)));
            look->Graphic->setLeftTop(100, 100);
            mLevel.addLayer(std::move(look));
        }
        mApp->mCursors.clear();
    }

    // The pointer is taken before the layer is moved into the level and stays good afterwards,
    // since only the ownership changes hands.
    ispy::LayerButton* load(const std::string& attributes) {
        const XmlNode node = element(R"(<Layer class="layer_button" name="b" )" + attributes + "/>", "Layer");
        std::unique_ptr<ispy::Layer> layer = mLevel.createLayer(node);
        auto* button = dynamic_cast<ispy::LayerButton*>(layer.get());
        EXPECT_NE(button, nullptr);
        mLevel.addLayer(std::move(layer));
        return button;
    }
    // An object of the level owning the button whose click sets the flag "clicked".
    ispy::Object* own(ispy::LayerButton* button) {
        auto object = std::make_unique<ispy::Object>(&mLevel);
        // Loading looks the button up as "b", the name load() gives it, and makes the new object
        // its owner, which the check below confirms.
        object->load(&mLevel, element(R"(<Object name="o"><Layer name="b" active="1"/>
            <Click><Action name="changeflag" set="clicked"/></Click></Object>)",
                                      "Object"));
        EXPECT_EQ(button->getObject(), object.get());
        return mLevel.addObject(std::move(object));
    }
    // The values are in the order normal, hover, down, disabled as the tests assign the names.
    [[nodiscard]] std::vector<bool> visible() {
        std::vector<bool> shown;
        for (const char* name : {"n", "h", "d", "x"})
            shown.push_back(mLevel.findLayer(name)->Visible);
        return shown;
    }
    [[nodiscard]] bool clicked() const { return mLevel.getFlags().checkCondition("clicked"); }

    ispy::Level mLevel;
};

TEST_F(LayerButtonTest, LoadHidesTheOtherLooksAndShowsTheNormalOne) {
    ispy::LayerButton* button = load(R"(normal="n" hover="h" down="d" disabled="x" sound_hover="hi")");
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(button->getShownLayer(), mLevel.findLayer("n"));
    EXPECT_EQ(button->hoverSound, "hi");
    EXPECT_EQ(button->clickSound, "buttonclick");
    EXPECT_TRUE(button->wantsMouse());
    // The picture is 20 by 10 at (100, 100), so x from 100 to 119 is inside and 99 is just outside
    // the left edge.
    EXPECT_TRUE(button->hitTest(110, 105));
    EXPECT_FALSE(button->hitTest(99, 105));
    button->setDisabled(false);
    EXPECT_EQ(button->getState(), ispy::LayerButton::kDisabled);
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(LayerButtonTest, AReleaseOverTheNormalLookRunsTheClickOnce) {
    ispy::LayerButton* button = load(R"(normal="n" hover="h" down="d")");
    own(button);
    button->mouseEnter();
    EXPECT_EQ(button->getState(), ispy::LayerButton::kHover);
    // The last value is true because this button names no disabled look, so nothing hid "x".
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false, true}));
    button->mouseMove(105, 105);
    EXPECT_TRUE(button->mouseDown(105, 105, 1));
    EXPECT_EQ(button->getState(), ispy::LayerButton::kDown);
    EXPECT_EQ(visible()[2], true);
    // After the release the button goes back to normal, not hover, although the pointer is still
    // over it.
    EXPECT_TRUE(button->mouseUp(105, 105, 1));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(button->getState(), ispy::LayerButton::kNormal);
    EXPECT_EQ(button->getShownLayer(), mLevel.findLayer("n"));
    // The button names no sounds, so the defaults play: one for the enter and one for the
    // completed click.
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"play buttonhover", "play buttonclick"}));
    EXPECT_EQ(mApp->mCursors, (std::vector<int>{13, 13}));

    // A release without a press runs nothing.
    mLevel.getFlags().clearFlags("clicked");
    (void)button->mouseUp(105, 105, 1);
    EXPECT_FALSE(clicked());
}

TEST_F(LayerButtonTest, AReleaseOutsideTheNormalLookReturnsToNormalWithoutTheClick) {
    ispy::LayerButton* button = load(R"(normal="n" hover="h" down="d")");
    own(button);
    button->mouseEnter();
    (void)button->mouseDown(105, 105, 1);
    // Leaving shows the normal look but does not end the press, which is what lets the next enter
    // bring back the pressed look.
    button->mouseLeave();
    EXPECT_EQ(mApp->mCursors.back(), 0);
    EXPECT_EQ(button->getShownLayer(), mLevel.findLayer("n"));
    // Coming back while pressed shows the pressed look again.
    button->mouseEnter();
    EXPECT_EQ(button->getShownLayer(), mLevel.findLayer("d"));
    button->mouseLeave();
    (void)button->mouseUp(300, 300, 1);
    EXPECT_FALSE(clicked());
    // The release ends the press even though it happens far from the button and runs no click.
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->getShownLayer(), mLevel.findLayer("n"));
}

TEST_F(LayerButtonTest, MissingHoverLookOrOwnerAndNoLooksAtAll) {
    ispy::LayerButton* noHover = load(R"(normal="n" down="d")");
    noHover->mouseEnter();
    // With no hover look the normal one stays up, while the hover sound is played all the same.
    EXPECT_EQ(noHover->getShownLayer(), mLevel.findLayer("n"));
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"play buttonhover"}));
    // Without an owning object nothing runs.
    (void)noHover->mouseDown(105, 105, 1);
    (void)noHover->mouseUp(105, 105, 1);
    // The flag could only be set by an owner's click actions, and this button was never given one.
    EXPECT_FALSE(clicked());

    // Looks that name no layer: never hit, and every state change leaves it as it is.
    ispy::LayerButton* empty = load(R"(normal="gone" hover="gone_too")");
    // Names that match no layer leave the button with no shown look at all, so the mouse calls
    // below must cope with a null one.
    EXPECT_EQ(empty->getShownLayer(), nullptr);
    EXPECT_FALSE(empty->hitTest(105, 105));
    empty->mouseEnter();
    (void)empty->mouseDown(105, 105, 1);
    (void)empty->mouseUp(105, 105, 1);
    empty->mouseLeave();
    EXPECT_EQ(empty->getShownLayer(), nullptr);
    EXPECT_FALSE(empty->hitTest(105, 105));
}

} // namespace

// Scene buttons on a small level built in code: the look shown for each state, presses and
// releases of either kind, the level flag of the enabled state, the "Click" actions of a
// disabled button, the container's hovering with a press held, buttons on a close-up's own
// level, and a button whose look names no layer.

#include "hidden_object/ispy_button.h"

#include "effects/image_graphics.h"
#include "framework/widgets/button_listener.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keeps the listener calls as text in the order they arrive, so one comparison checks which calls
// came, how many and in what order.
class RecordingButtonListener : public Kit::ButtonListener {
public:
    void ButtonPress(int id) override { calls.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id) override { calls.push_back("depress " + std::to_string(id)); }
    // Leaves the list empty, so each check sees only the calls made since the previous take().
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

// Button "a" (looks a, a_hover, a_pressed, a_off) at (0, 0) and button "b" (one look) at
// (100, 0), each 40 × 20.
class ISpyButtonTest : public board_test::BoardTest {
protected:
    // The layers have to exist before load() runs, because the buttons find their looks by layer
    // name.
    void SetUp() override {
        BoardTest::SetUp();
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
        for (const char* name : {"a", "a_hover", "a_pressed", "a_off"})
            addLayer(name, 0);
        addLayer("b", 100);
    }
    // The container goes first, while the level whose layers its buttons refer to still exists. A
    // layer also points back at its button, so neither may be used once the other is gone.
    void TearDown() override {
        mContainer.reset();
        mLevel.reset();
        BoardTest::TearDown();
    }

    void addLayer(const std::string& name, int x) { addLayerTo(*mLevel, name, x); }
    // Takes the level as a parameter so that a close-up can be filled the same way as mLevel. The
    // level owns the layer after the move.
    static void addLayerTo(ispy::Level& level, const std::string& name, int x) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic.reset(new graphic::SharedImageGraphic(interface_test::makeImage(40, 20, 0xFF808080u)));
        layer->Graphic->setLeftTop(static_cast<float>(x), 0.0f);
        level.addLayer(std::move(layer));
    }
    ispy::Layer* layer(const char* name) { return mLevel->findLayer(name); }
    bool flag(const std::string& name) { return mLevel->getFlags().hasFlag(name); }

    // Replaces the container of an earlier call, so references and button pointers taken from that
    // one are no longer valid. The layers must already be in mLevel.
    ISpyButtonContainer& load(const std::string& buttons) {
        mContainer = std::make_unique<ISpyButtonContainer>();
        mContainer->loadButtons(element("<Buttons>" + buttons + "</Buttons>", "Buttons"), "Button",
                                mLevel.get(), &mListener);
        return *mContainer;
    }

    // Names no sounds, which lets a test read the default ones.
    static constexpr const char* kButtonA =
        R"(<Button id="7" layer="a" hover="a_hover" pressed="a_pressed" disabled="a_off"/>)";
    // An empty sound_pressed differs from a missing one: it silences the press instead of choosing
    // the default sound.
    static constexpr const char* kButtonB =
        R"(<Button id="8" layer="b" sound_pressed="" sound_hover="ding"/>)";

    std::unique_ptr<ispy::Level> mLevel;
    std::unique_ptr<ISpyButtonContainer> mContainer;
    RecordingButtonListener mListener;
};

// Takes one button through normal, hovered, pressed, hovered, normal, disabled and normal again.
// Each step starts from the state the previous one left, so the order matters.
TEST_F(ISpyButtonTest, LooksFollowTheStateAndTheFlagTheEnabledState) {
    ISpyButtonContainer& container = load(kButtonA);
    ISpyButton* a = container.findButton(7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(container.findButton(9), nullptr);
    EXPECT_EQ(a->pressSound(), "buttonclick");
    EXPECT_EQ(a->hoverSound(), "buttonhover");
    // The link also runs from the layer back to its button, here for a look that is not on show
    // yet.
    EXPECT_EQ(layer("a_hover")->button, a);

    // Joins the names of all visible looks, so comparing with a single name also proves that the
    // other three are hidden.
    const auto shown = [&] {
        std::string names;
        for (const char* name : {"a", "a_hover", "a_pressed", "a_off"})
            if (layer(name)->Visible) names += std::string(names.empty() ? "" : " ") + name;
        return names;
    };
    EXPECT_EQ(shown(), "a");
    EXPECT_TRUE(flag("ispybtn_7"));

    EXPECT_TRUE(container.containerMouseMove(10, 10));
    EXPECT_EQ(shown(), "a_hover");
    EXPECT_EQ(mApp->mCursors.back(), 13);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play buttonhover"});
    a->mouseDown(10, 10, 1);
    EXPECT_EQ(shown(), "a_pressed");
    // The pointer is still over the button at the release, so the hover look comes back and not
    // the normal one.
    a->mouseUp(10, 10, 1);
    EXPECT_EQ(shown(), "a_hover");
    EXPECT_EQ(mListener.take(), (std::vector<std::string>{"press 7", "depress 7"}));

    EXPECT_FALSE(container.containerMouseMove(300, 300));
    EXPECT_EQ(shown(), "a");
    EXPECT_EQ(mApp->mCursors.back(), 0);

    // Disabling changes the look and drops the level flag at once, without waiting for a mouse
    // move.
    a->setDisabled(true);
    EXPECT_EQ(shown(), "a_off");
    EXPECT_FALSE(flag("ispybtn_7"));
    // The same point was accepted while the button was enabled; now both the move and the hit test
    // refuse it.
    EXPECT_FALSE(a->mouseMove(10, 10));
    EXPECT_FALSE(a->hitTest(10, 10));
    a->setDisabled(false);
    EXPECT_TRUE(flag("ispybtn_7"));
    EXPECT_EQ(shown(), "a");
}

// Presses and releases fall into two kinds, left and other, and a depress is sent only when both
// are of the same kind.
TEST_F(ISpyButtonTest, AReleaseOfTheOtherKindSendsNoDepress) {
    ISpyButtonContainer& container = load(kButtonA);
    ISpyButton* a = container.findButton(7);
    struct Case {
        const char* name;
        int down, up;
        bool depress;
    };
    // The codes need not be equal, only their kinds: 3 then -1 are both "other" and 2 then 1 are
    // both left, so each pair sends a depress, while -1 then 1 does not.
    const Case cases[] = {
        {"left, left", 1, 1, true},    {"right, right", -1, -1, true}, {"middle, right", 3, -1, true},
        {"right, left", -1, 1, false}, {"left, right", 1, -1, false},  {"double left, left", 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(container.containerMouseMove(10, 10));
        a->mouseDown(10, 10, c.down);
        // Codes below 1 and the code 3 count as the other kind, so -1 and 3 give kPressOther while
        // 1 and 2 give kPressLeft.
        EXPECT_EQ(a->pressKind(),
                  c.down < 1 || c.down == 3 ? ISpyButton::kPressOther : ISpyButton::kPressLeft);
        a->mouseUp(10, 10, c.up);
        // A release of the wrong kind ends the press too, so nothing is carried into the next
        // case.
        EXPECT_EQ(a->pressKind(), ISpyButton::kPressNone);
        const std::vector<std::string> expected = c.depress ? std::vector<std::string>{"press 7", "depress 7"}
                                                            : std::vector<std::string>{"press 7"};
        EXPECT_EQ(mListener.take(), expected);
    }
}

TEST_F(ISpyButtonTest, ADisabledButtonRunsItsClickActionsButNotifiesNothing) {
    ISpyButtonContainer& container = load(
        R"(<Button id="3" layer="a" btnDisabled="1"><Click><Action name="changeflag" set="clicked"/></Click></Button>)");
    ISpyButton* a = container.findButton(3);
    ASSERT_TRUE(a->isDisabled());
    EXPECT_FALSE(flag("ispybtn_3"));
    // No disabled look: the last shown stays (none yet).
    EXPECT_FALSE(layer("a")->Visible);
    EXPECT_FALSE(container.containerMouseMove(10, 10));
    // The container does not hover a disabled button, so the press and release are handed to the
    // button directly.
    a->mouseDown(10, 10, 1);
    a->mouseUp(10, 10, 1);
    EXPECT_TRUE(flag("clicked"));
    EXPECT_TRUE(mListener.take().empty());
}

TEST_F(ISpyButtonTest, APressedButtonKeepsTheMoveAndAMissingHoverLookKeepsTheNormalOne) {
    ISpyButtonContainer& container = load(std::string(kButtonA) + kButtonB);
    ISpyButton* a = container.findButton(7);
    ISpyButton* b = container.findButton(8);
    // Button b covers x from 100 to 140, so 110 falls on it, while 300 lies to the right of both
    // buttons.
    EXPECT_EQ(container.buttonAt(110, 10), b);
    EXPECT_EQ(container.buttonAt(300, 10), nullptr);
    ASSERT_TRUE(container.containerMouseMove(10, 10));
    a->mouseDown(10, 10, 1);
    // Over b with the press held: a keeps the move, b is not hovered.
    EXPECT_TRUE(container.containerMouseMove(110, 10));
    EXPECT_EQ(container.hoveredButton(), a);
    EXPECT_FALSE(b->isHovered());
    EXPECT_FALSE(a->isHovered());
    // The release at x 110 is outside a, which ends at 40, so the press finishes without a
    // depress.
    a->mouseUp(110, 10, 1);
    EXPECT_EQ(mListener.take(), std::vector<std::string>{"press 7"});

    (void)mApp->takeSounds();
    // The same point that a held on to a moment ago now reaches b, because no press is held any
    // more.
    EXPECT_TRUE(container.containerMouseMove(110, 10));
    EXPECT_EQ(container.hoveredButton(), b);
    EXPECT_TRUE(b->isHovered());
    // Button b names no hover look, so its normal layer has to stay visible while it is hovered.
    EXPECT_TRUE(layer("b")->Visible);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play ding"});
    // An empty press sound plays nothing.
    b->mouseDown(110, 10, 1);
    b->mouseUp(110, 10, 1);
    EXPECT_TRUE(mApp->takeSounds().empty());
    EXPECT_EQ(mListener.take(), (std::vector<std::string>{"press 8", "depress 8"}));
}

TEST_F(ISpyButtonTest, AButtonOfAnEmbeddedLevelLivesThereAndOneWithoutALayerIsNeverHit) {
    // The close-up "drawer" with its own look "c" at (200, 0).
    auto drawer = std::make_unique<ispy::EmbeddedISpy>();
    drawer->mName = "drawer";
    addLayerTo(*drawer, "c", 200);
    // Taken before the move below, which leaves drawer empty.
    ispy::EmbeddedISpy* closeUp = drawer.get();
    mLevel->addSublocation(std::move(drawer));

    // Buttons 4 and 5 name the same layer and differ only in the level attribute, so the different
    // results come from the level lookup alone.
    ISpyButtonContainer& container = load(R"(<Button id="4" layer="c" level="drawer"/>)"
                                          R"(<Button id="5" layer="c" level="no_such_sublocation"/>)"
                                          R"(<Button id="6" layer="nowhere" hover="nowhere_either"/>)");
    // The level attribute picks the close-up's level: its flag and its layer.
    EXPECT_TRUE(closeUp->getFlags().hasFlag("ispybtn_4"));
    EXPECT_FALSE(flag("ispybtn_4"));
    EXPECT_EQ(closeUp->findLayer("c")->button, container.findButton(4));
    EXPECT_TRUE(container.findButton(4)->hitTest(210, 10));
    // An unknown sublocation keeps the container's level, where "c" is no layer.
    EXPECT_TRUE(flag("ispybtn_5"));
    EXPECT_FALSE(container.findButton(5)->hitTest(210, 10));

    // No layer shown: never hit, never hovered, and a press over its place does nothing.
    ISpyButton* lost = container.findButton(6);
    // A button whose layers cannot be found is still created and can be looked up by its id.
    ASSERT_NE(lost, nullptr);
    // Tries the origin, a point where the other tests place a button, and negative coordinates, so
    // a button without a look cannot pass for one lying at (0, 0).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{10, 10}, std::pair{-5, -5}}) {
        EXPECT_FALSE(lost->hitTest(x, y));
        EXPECT_FALSE(lost->mouseMove(x, y));
    }
    EXPECT_FALSE(lost->isHovered());
    EXPECT_EQ(container.buttonAt(300, 300), nullptr);
    EXPECT_TRUE(mListener.take().empty());
}

} // namespace

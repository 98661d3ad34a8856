// The game's message shower: bubbles for objects, small hints without, the side a bubble hangs
// on, what asking again does, timed messages, and bubbles that let clicks through.

#include "boards/tb_message_shower.h"
#include "effects/image_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "scene/game_interface_hooks.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/boards/interface_test_support.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using interface_test::InterfaceAppTest;
using interface_test::makeImage;

namespace {

// The game's scene interface as the shower reads it: the last mouse position.
class PointerScene : public ispy::RecordingSceneInterface, public PointerHost {
public:
    [[nodiscard]] std::pair<int, int> getLastPointerPosition() const override { return mouse; }
    [[nodiscard]] bool isInPlayArea(int, int) const override { return true; }
    void updateCursor() override {}
    std::pair<int, int> mouse{0, 0};
};

class MessageShowerTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mLevel.setSceneInterface(&mScene);
        mHigh = addObject("high", 300, 200, true);
        mLow = addObject("low", 300, 600, true);
        mBare = addObject("bare", 100, 700, false); // a layer without a picture
        mNoLayer = mLevel.addObject(std::make_unique<ispy::Object>(&mLevel));
        mShower = std::make_unique<tb::TbMessageShower>();
        mShower->load(element(R"(<SmallHints showTime="0.2" hideTime="0.2" hangTime="4"/>)", "SmallHints"));
    }
    void TearDown() override {
        mShower.reset();
        deleteQueued();
        InterfaceAppTest::TearDown();
    }

    ispy::Object* addObject(const std::string& name, float x, float y, bool withPicture) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        if (withPicture) {
            layer->Graphic.reset(new graphic::SharedImageGraphic(makeImage(40, 40, 0xFF808080u)));
            layer->Graphic->setCenter(x, y);
        } else {
            layer->setPosition(x, y);
        }
        ispy::Layer* added = mLevel.addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName(name);
        object->addLayer(added);
        return mLevel.addObject(std::move(object));
    }

    static SmallHintRequest request(ispy::Object* target, const std::string& text, int flags = 0,
                                    const std::string& kind = "") {
        SmallHintRequest r;
        r.target = target;
        r.text = text;
        r.flags = flags;
        r.kind = kind;
        return r;
    }

    ispy::Level mLevel;
    PointerScene mScene;
    ispy::Object* mHigh = nullptr;
    ispy::Object* mLow = nullptr;
    ispy::Object* mBare = nullptr;
    ispy::Object* mNoLayer = nullptr;
    std::unique_ptr<tb::TbMessageShower> mShower;
};

TEST_F(MessageShowerTest, BubbleHangsBelowItsPointInTheUpperHalfAndAboveInTheLower) {
    struct Case {
        const char* name;
        SmallHintRequest request;
        std::pair<int, int> mouse;
        int anchorX, anchorY;
        const char* side;
    };
    SmallHintRequest at{request(nullptr, "There", SmallHintRequest::kPosition)};
    at.x = 10;
    at.y = 383; // the last row of the upper half of 768
    SmallHintRequest middle = at;
    middle.y = 384;
    const Case cases[] = {
        {"object in the upper half", request(mHigh, "Up"), {0, 0}, 300, 200, "top"},
        {"object in the lower half", request(mLow, "Down"), {0, 0}, 300, 600, "bottom"},
        {"a layer without a picture: its position", request(mBare, "Bare"), {0, 0}, 100, 700, "bottom"},
        {"a position given, no object", at, {0, 0}, 10, 383, "top"},
        {"the middle row belongs to the lower half", middle, {0, 0}, 10, 384, "bottom"},
        {"at the mouse, over the object's place",
         request(mHigh, "Mouse", SmallHintRequest::kAtMouse),
         {500, 700},
         500,
         700,
         "bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mShower->reset();
        mScene.mouse = c.mouse;
        mShower->showRequest(c.request);
        EXPECT_FALSE(mShower->isShowingHint()); // a bubble, not the band
        EXPECT_TRUE(mShower->mTips.empty());    // after the holder's delay
        mShower->update(0.99f);
        EXPECT_TRUE(mShower->mTips.empty());
        mShower->update(0.02f);
        ASSERT_EQ(mShower->mTips.size(), 1u);
        EXPECT_EQ(mShower->mTips[0].arrowSide, c.side);
        EXPECT_EQ(mShower->mTips[0].anchorX, c.anchorX);
        EXPECT_EQ(mShower->mTips[0].anchorY, c.anchorY);
        EXPECT_EQ(mShower->mTips[0].text, c.request.text);
        EXPECT_EQ(mShower->mOwner, c.request.target);
    }
}

TEST_F(MessageShowerTest, TheSameRemarkAgainDoesNotStartANewBubble) {
    // Another remark, or another object, waits the holder's whole delay again.
    mShower->showRequest(request(mHigh, "Old lamp"));
    EXPECT_FLOAT_EQ(mShower->mShowCountdown, 1.0f);
    mShower->update(0.6f);
    mShower->showRequest(request(mLow, "Old lamp"));
    EXPECT_FLOAT_EQ(mShower->mShowCountdown, 1.0f);

    // The same remark for the same object counts as unchanged: what was pending is cleared
    // with everything else, and nothing new is scheduled.
    mShower->update(0.6f);
    mShower->showRequest(request(mLow, "Old lamp"));
    EXPECT_LT(mShower->mShowCountdown, 0.0f);
    EXPECT_EQ(mShower->mOwner, nullptr);
    mShower->update(2.0f);
    EXPECT_TRUE(mShower->mTips.empty());

    // The same holds with the bubble on screen: asking again takes it away at once.
    mShower->showRequest(request(mLow, "Old lamp"));
    mShower->update(1.01f);
    ASSERT_EQ(mShower->mTips.size(), 1u);
    mShower->showRequest(request(mLow, "Old lamp"));
    EXPECT_TRUE(mShower->mTips.empty());
    EXPECT_LT(mShower->mShowCountdown, 0.0f);
}

TEST_F(MessageShowerTest, NothingToPointAtGivesASmallHint) {
    struct Case {
        const char* name;
        SmallHintRequest request;
    };
    const Case cases[] = {
        {"a tooltip asked for without an object", request(nullptr, "Hello", 0, "tooltip")},
        {"no kind, no object", request(nullptr, "Hello")},
        {"an object without a current layer", request(mNoLayer, "Hello", 0, "tooltip")},
        {"at the mouse without a scene to ask", request(nullptr, "Hello", SmallHintRequest::kAtMouse)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mShower->reset();
        mShower->showRequest(c.request);
        EXPECT_TRUE(mShower->isShowingHint());
        EXPECT_EQ(mShower->mText, "Hello");
        EXPECT_EQ(mShower->mOwner, c.request.target);
        EXPECT_LT(mShower->mShowCountdown, 0.0f); // no bubble pending
        mShower->update(1.5f);
        EXPECT_TRUE(mShower->mTips.empty());
        // Without a time the band stays for the default hang time (4 s).
        EXPECT_FLOAT_EQ(mShower->mHangTime, 4.0f);
    }
    // The plain message operation: an object's message is a bubble timed by the default hang
    // time, a message without one a small hint.
    mShower->reset();
    mShower->showMessage(nullptr, "Plain");
    EXPECT_TRUE(mShower->isShowingHint());
    EXPECT_FLOAT_EQ(mShower->mMessageCountdown, 4.0f);
    mShower->showMessage(mHigh, "Lamp");
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Closing); // the band makes way
    EXPECT_FLOAT_EQ(mShower->mShowCountdown, 1.0f);
    EXPECT_EQ(mShower->mOwner, mHigh);
}

TEST_F(MessageShowerTest, ATimedMessageGoesAfterItsTimeWhateverThePointerDoes) {
    SmallHintRequest timed = request(mHigh, "Brief", SmallHintRequest::kTime);
    timed.time = 2.0f;
    mShower->showRequest(timed);
    EXPECT_FLOAT_EQ(mShower->mHangTime, 2.0f);
    mShower->update(1.01f);
    ASSERT_EQ(mShower->mTips.size(), 1u);
    // The pointer stays on the object: leaving is not reported, and a timed message ignores
    // it anyway.
    mShower->objectGone(mHigh);
    EXPECT_EQ(mShower->mOwner, mHigh);
    mShower->update(0.9f);
    ASSERT_EQ(mShower->mTips.size(), 1u);
    mShower->update(0.1f); // 2.01 s
    EXPECT_TRUE(mShower->mTips.empty());
    EXPECT_EQ(mShower->mOwner, nullptr);
    EXPECT_LT(mShower->mMessageCountdown, 0.0f);

    // A timed small hint closes its band at the same moment.
    SmallHintRequest band = request(nullptr, "Band", SmallHintRequest::kTime);
    band.time = 0.5f;
    mShower->showRequest(band);
    mShower->update(0.3f);
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Open);
    mShower->update(0.3f);
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Closing);

    // An untimed bubble goes when the pointer leaves its object: the holder hides it soon.
    mShower->showRequest(request(mLow, "Stay"));
    mShower->update(1.01f);
    ASSERT_EQ(mShower->mTips.size(), 1u);
    mShower->objectGone(mHigh); // another object: nothing
    EXPECT_EQ(mShower->mOwner, mLow);
    mShower->objectGone(mLow);
    EXPECT_EQ(mShower->mOwner, nullptr);
    mShower->update(0.29f);
    EXPECT_EQ(mShower->mTips.size(), 1u);
    mShower->update(0.02f);
    EXPECT_TRUE(mShower->mTips.empty());
}

TEST_F(MessageShowerTest, TheSameSmallHintAgainWhileShownGoesAway) {
    mShower->showRequest(request(nullptr, "Look closer", 0, "smallhint"));
    mShower->update(0.25f);
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Open);
    // Cleared first, then unchanged: the band closes and is not opened again.
    mShower->showRequest(request(nullptr, "Look closer", 0, "smallhint"));
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Closing);
    mShower->update(0.25f);
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Hidden);
    EXPECT_FALSE(mShower->isShowingHint());
    // Asked for once the band is gone, it shows again; another text replaces it at once.
    mShower->showRequest(request(nullptr, "Look closer", 0, "smallhint"));
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Opening);
    mShower->showRequest(request(nullptr, "Elsewhere", 0, "smallhint"));
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Opening);
    EXPECT_EQ(mShower->mText, "Elsewhere");
    // An empty text changes nothing.
    mShower->showRequest(request(nullptr, "", 0, "smallhint"));
    EXPECT_EQ(mShower->mText, "Elsewhere");
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Opening);
}

// A small hint that has gone up leaves its tab at the top of the screen: a click on it opens the
// band with the last message again, and a click on the open band closes it.
TEST_F(MessageShowerTest, TheTabOfAGoneSmallHintOpensItAgain) {
    SmallHintRequest band = request(nullptr, "Sparks!", SmallHintRequest::kTime);
    band.time = 0.5f;
    mShower->showRequest(band);
    mShower->update(0.3f);
    mShower->update(0.3f);
    mShower->update(0.3f);
    ASSERT_EQ(mShower->mState, tb::TbSmallHintShower::Hidden);
    ASSERT_FALSE(mShower->isShowingHint());
    // Just under the top edge, where the band's bottom (and its tab) waits.
    EXPECT_TRUE(mShower->clickTest(200, 2));
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Opening);
    EXPECT_EQ(mShower->mText, "Sparks!");
    mShower->update(0.25f);
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Open);
    EXPECT_TRUE(mShower->isShowingHint());
    EXPECT_TRUE(mShower->clickTest(200, 2));
    EXPECT_EQ(mShower->mState, tb::TbSmallHintShower::Closing);
    // Far below the band nothing is taken.
    EXPECT_FALSE(mShower->clickTest(200, 400));
}

TEST_F(MessageShowerTest, BubblesLetClicksThrough) {
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    ASSERT_NE(manager, nullptr);
    mShower->showRequest(request(mHigh, "Through me"));
    mShower->update(1.01f);
    ASSERT_EQ(mShower->mTips.size(), 1u);
    for (Kit::Widget* widget : {mShower->mTips[0].frame, mShower->mTips[0].arrow}) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->mParent, manager);
        EXPECT_FALSE(widget->mMouseVisible);
        EXPECT_FALSE(widget->WantsFocus());
        int wx = 0;
        int wy = 0;
        const Kit::Widget* hit = manager->GetAnyWidgetAt(widget->mX + widget->mWidth / 2,
                                                         widget->mY + widget->mHeight / 2, &wx, &wy);
        EXPECT_NE(hit, mShower->mTips[0].frame);
        EXPECT_NE(hit, mShower->mTips[0].arrow);
    }
}

TEST_F(MessageShowerTest, LoadTakesTheHangTimeAndTheBubblesLookAndAHolderHideIsAFullReset) {
    tb::TbMessageShower shower;
    shower.load(
        element(R"(<SmallHints hangTime="6.5"><tooltip forcedWidth="200" char_delay="0.01"/></SmallHints>)",
                "SmallHints"));
    EXPECT_FLOAT_EQ(shower.mDefaultHangTime, 6.5f);
    EXPECT_EQ(shower.mForcedWidth, 200);
    EXPECT_FLOAT_EQ(shower.mCharDelay, 0.01f);

    shower.showRequest(request(nullptr, "Band", 0, "smallhint"));
    shower.showRequest(request(mHigh, "Bubble"));
    EXPECT_EQ(shower.mOwner, mHigh);
    shower.hideNow(); // through the holder
    EXPECT_EQ(shower.mOwner, nullptr);
    EXPECT_EQ(shower.mState, tb::TbSmallHintShower::Hidden);
    EXPECT_LT(shower.mShowCountdown, 0.0f);
    EXPECT_LT(shower.mMessageCountdown, 0.0f);
}

} // namespace

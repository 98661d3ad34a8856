// The laboratory's tooltips: frame and arrow placement, the wish icons' layout and fades, the
// "no wishes" text, the holder's delays and hide-all, hearts from wish messages, the appear box.

#include "tests/pet/pet_fixture.h"

#include "effects/effectors.h"
#include "effects/natural_cubic_spline.h"
#include "framework/widgets/widget.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "pet/hearts_effect.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "render/images/memory_image.h"

#include <gmock/gmock.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace TamagotchiStuff;

namespace pet_test {
namespace {

// Drives the laboratory tooltips without a running game: a holder is given a request, the tests
// then step either the holder or its frame by hand and read the widgets' positions and alphas. The
// fixture also stands in as the board that receives hearts, so a heart sent by a frame lands in a
// list the tests can inspect. Wishes reach a frame through the pet itself, so adding or removing
// one changes a tooltip that is already up. Layout settings are shared with the tested code and
// are set before a tooltip is shown. The last test builds frames and arrows from the shipped data
// instead and checks the ideas' paths against them.
constexpr const char* kTooltipPets = R"(<Tamagotchi><Pets><Pet name="cavy" /></Pets></Tamagotchi>)";

// Fixture and hearts board in one object: installHeartsView(this) hands the fixture itself to the
// tooltips, and the overrides below answer their questions.
class PetTooltipsTest : public PetTest, public PetEffectsBoard {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines after it already use mApp and the pet
        // data.
        PetTest::SetUp();
        // The game's logical screen, which the tooltips keep to.
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        loadPets(kTooltipPets);
        useTexts({"TAMA_NO_WISHES"});
        // These three types have a description with an icon. "sleep" is deliberately not among
        // them for the slots test, which expects a slot without an icon for it.
        for (const char* type : {"hunger", "play", "health"}) {
            auto desc = std::make_unique<TgWishDesc>();
            desc->type = type;
            boost::intrusive_ptr<Kit::MemoryImage> icon(new Kit::MemoryImage());
            icon->Create(20, 20);
            desc->icon = icon;
            data().setWishDesc(std::move(desc));
        }
        // The tests' running times follow from these values: after 0.5 s of updates a slide is
        // complete and the shorter appearing fade is over as well.
        wishMoveDur = 0.5f;
        wishAppearDur = 0.2f;
        wishPulsingDuration = 1.0f;
        wishPulsingScale = 1.2f;
        wishFixedPositions = false;
        installHeartsView(this);
    }
    void TearDown() override {
        // The view is taken away before the hearts and the fixture go, so the tooltips keep no
        // pointer to a dead board. The holder goes before DeleteQueuedWidgets, so whatever its
        // destruction queues is deleted while the application still exists.
        installHeartsView(nullptr);
        mHolder.reset();
        mApp->DeleteQueuedWidgets();
        mHearts.clear();
        PetTest::TearDown();
    }

    PetRecord* findPetRecord(const std::string&) override { return nullptr; }
    [[nodiscard]] float heartsDuration() const override { return 2.0f; }
    std::vector<std::unique_ptr<HeartsEffect>>& heartsList() override { return mHearts; }

    // A pet tooltip with easy numbers. The left insets 5 and 10 put the wish origin at x 15, and
    // the area 250 wide makes the frame 5 + 10 + 250 = 265 across. No delay and no pin are set,
    // which the holder test relies on.
    TamaMessageParams petRequest() {
        TamaMessageParams r;
        r.owner = &mOwner;
        r.outerInsets[0] = r.outerInsets[1] = 5;
        r.innerInsets[0] = r.innerInsets[1] = 10;
        r.pointX = 400;
        r.pointY = 300;
        r.placement = "top";
        r.pet = &pet("cavy");
        r.wishArea[2] = 250;
        r.wishArea[3] = 160;
        // Width of one wish view. Half of it, 25, appears in each expected centre below.
        r.wishSize[0] = 50;
        return r;
    }
    TgWishParams wish(const std::string& type) {
        TgWishParams params;
        params.type = type;
        params.wishDuration = 10;
        return params;
    }
    // Runs frame updates for that many seconds.
    static void run(PetTooltipFrameDialog& frame, float seconds) {
        // One Update counts as 0.01 s. The added 0.5 rounds to the nearest count: a product such
        // as 15.99 would otherwise be cut to 15 updates instead of 16.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i)
            frame.Update();
    }
    // Centres of the wish views in list order, views that are fading out included. They count from
    // the frame's left edge, which is why the hearts test adds frame.mX to get a place on the
    // screen.
    static std::vector<float> xs(const PetTooltipFrameDialog& frame) {
        std::vector<float> out;
        for (const auto& entry : frame.mWishViews)
            out.push_back(entry.view->getAbsoluteCenter().x);
        return out;
    }

    // Declared before the holder, so it is destroyed after it and outlives the tooltips parented
    // to it.
    Kit::Widget mOwner;
    std::unique_ptr<PetToolTipHolder> mHolder = std::make_unique<PetToolTipHolder>();
    std::vector<std::unique_ptr<HeartsEffect>> mHearts;
};

// The frame is moved back onto the screen only along the side that faces the point. In the
// pointing direction it may run off: "left" ends at x 10 − 40 − 200 = −230 and "bottom" at y 100 −
// 37 − 80 = −17, while "top" and "bottom" have their x raised to 0.
TEST_F(PetTooltipsTest, FramePlacementsOnTheScreen) {
    struct Case {
        const char* placement;
        Kit::Rect expected;
    };
    // A 200 × 80 frame pointing at (10, 100).
    const Case cases[] = {
        {"top", {0, 136, 200, 80}},              // below the point
        {"bottom", {0, 100 - 37 - 80, 200, 80}}, // its bottom edge 37 above the point
        {"left", {10 - 40 - 200, 53, 200, 80}},  // its right edge 40 left of the point
        {"right", {51, 53, 200, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        PetTooltipFrameDialog frame(nullptr, "", 0);
        frame.place(c.placement, 200, 80, 10, 100);
        EXPECT_EQ(Kit::Rect(frame.mX, frame.mY, frame.mWidth, frame.mHeight), c.expected);
        EXPECT_EQ(frame.mVertical, c.placement[0] == 't' || c.placement[0] == 'b');
    }
    // Kept on the 1024 × 768 screen; a frame larger than the screen keeps to its right or bottom
    // edge.
    const struct {
        const char* placement;
        int width, height, x, y;
        Kit::Point expected;
    } kept[] = {
        {"top", 200, 80, 1020, 100, {1024 - 200, 136}},
        {"left", 200, 80, 500, 760, {260, 768 - 80}},
        {"top", 1100, 80, 500, 100, {1024 - 1100, 136}},
        {"left", 200, 800, 500, 300, {260, 768 - 800}},
    };
    // Where both limits cannot hold, the right or bottom one wins: a frame 1100 wide ends at x
    // 1024 − 1100 = −76, not 0, and one 800 high at y 768 − 800 = −32.
    for (const auto& c : kept) {
        SCOPED_TRACE(std::string(c.placement) + " " + std::to_string(c.width) + " × " +
                     std::to_string(c.height));
        PetTooltipFrameDialog frame(nullptr, "", 0);
        frame.place(c.placement, c.width, c.height, c.x, c.y);
        EXPECT_EQ(Kit::Point(frame.mX, frame.mY), c.expected);
    }
}

// "top" and "bottom" take the upright 30 × 40 picture, "left" and "right" the 40 × 30 one.
// Unclamped, the arrow stands at (x − 28, y + 7) for "top", (x − 7, y − 47) for "bottom", (x − 50,
// y − 23) for "left" and (x + 12, y − 23) for "right". The clamps seen here keep x within 30 to
// 750 for "top" and 15 to 740 for "bottom", and y within 21 to 549 for "left".
TEST_F(PetTooltipsTest, ArrowPlacementsWithTheirClamps) {
    boost::intrusive_ptr<Kit::MemoryImage> horizontal(new Kit::MemoryImage());
    horizontal->Create(40, 30);
    boost::intrusive_ptr<Kit::MemoryImage> vertical(new Kit::MemoryImage());
    vertical->Create(30, 40);
    struct Case {
        const char* placement;
        int x, y;
        Kit::Rect expected;
    };
    const Case cases[] = {
        {"top", 400, 300, {372, 307, 30, 40}},  {"top", 10, 300, {30, 307, 30, 40}},
        {"top", 900, 300, {750, 307, 30, 40}},  {"bottom", 400, 300, {393, 253, 30, 40}},
        {"bottom", 0, 300, {15, 253, 30, 40}},  {"bottom", 1000, 300, {740, 253, 30, 40}},
        {"left", 400, 300, {350, 277, 40, 30}}, {"left", 400, 0, {350, 21, 40, 30}},
        {"left", 400, 700, {350, 549, 40, 30}}, {"right", 400, 300, {412, 277, 40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        PetTooltipArrowWidget arrow(0.3f, horizontal, vertical, Kit::Rect(0, 0, 1024, 768));
        arrow.place(c.x, c.y, c.placement, nullptr);
        EXPECT_EQ(Kit::Rect(arrow.mX, arrow.mY, arrow.mWidth, arrow.mHeight), c.expected);
    }
}

// With n views the free width is split into n + 1 equal gaps: (250 − 50 n) / (n + 1). For one view
// that is 100, so its centre lies 100 + 25 from the wish origin.
TEST_F(PetTooltipsTest, WishesSpreadEvenlySlideInAndCloseUpWhenOneLeaves) {
    TgPet& cavy = pet("cavy");
    cavy.addWish(wish("hunger"));
    mHolder->showTooltipNow(petRequest());
    PetTooltipFrameDialog& frame = *mHolder->tips()[0].frame;
    EXPECT_EQ(frame.mParent, &mOwner);
    // The wish origin is the area inside both insets: x 15. One view sits in the middle.
    EXPECT_THAT(xs(frame), ::testing::ElementsAre(15 + 100 + 25));

    // The tooltip is already up; the frame takes in both wishes without being shown again.
    cavy.addWish(wish("play"));
    cavy.addWish(wish("health"));
    ASSERT_EQ(frame.mWishViews.size(), 3u);
    // The new one starts at the area's right end and fades in.
    EXPECT_FLOAT_EQ(frame.mWishViews[2].view->getAbsoluteCenter().x, 15 + 250 - 25);
    EXPECT_EQ(frame.mWishViews[2].view->mColor.mAlpha, 0);
    // Exactly the move duration, so the older views have slid to their new places and the new one
    // has finished its own slide and fade.
    run(frame, 0.5f);
    // spacing (250 − 150) / 4 = 25: centres at 25 + 25, 100 + 25, 175 + 25 from the origin.
    EXPECT_THAT(xs(frame),
                ::testing::Pointwise(::testing::FloatNear(0.5f), std::vector<float>{65, 140, 215}));
    EXPECT_EQ(frame.mWishViews[2].view->mColor.mAlpha, 255);

    // Removal has two stages. The view is first marked and fades while it keeps its place in the
    // list, and it is dropped when the fade ends.
    cavy.removeWish("play");
    ASSERT_EQ(frame.mWishViews.size(), 3u) << "it fades out first";
    EXPECT_TRUE(frame.mWishViews[1].removing);
    // Half the alpha after 0.15 s means a fade of about 0.3 s. The next 0.16 s carries it just
    // past the end, to 0.31 s, where the view must be gone.
    run(frame, 0.15f);
    EXPECT_NEAR(frame.mWishViews[1].view->mColor.mAlpha, 127, 10);
    run(frame, 0.16f);
    ASSERT_EQ(frame.mWishViews.size(), 2u);
    // The remaining two views get a full move duration to close the gap.
    run(frame, 0.5f);
    // (250 − 100) / 3 = 50: centres at 75 and 175 from the origin.
    EXPECT_THAT(xs(frame), ::testing::Pointwise(::testing::FloatNear(0.5f), std::vector<float>{90, 190}));
}

// The text fades over one second each way: 0.5 s gives about half the alpha, and the next 0.52 s
// goes two updates past the end. The tolerance of 10 alpha steps is about 0.04 s of that fade.
TEST_F(PetTooltipsTest, NoWishesTextFadesInWhenTheLastWishLeavesAndOutForANewOne) {
    TgPet& cavy = pet("cavy");
    mHolder->showTooltipNow(petRequest());
    PetTooltipFrameDialog& frame = *mHolder->tips()[0].frame;
    ASSERT_TRUE(frame.mNoWishesText);
    EXPECT_EQ(frame.mNoWishesText->getText(), "TAMA_NO_WISHES");
    // A tooltip opened with no wishes shows the text at full strength at once; the fades are for
    // later changes.
    EXPECT_EQ(frame.mNoWishesText->mColor.mAlpha, 255);

    cavy.addWish(wish("hunger"));
    run(frame, 0.5f);
    EXPECT_NEAR(frame.mNoWishesText->mColor.mAlpha, 127, 10);
    run(frame, 0.52f);
    EXPECT_EQ(frame.mNoWishesText->mColor.mAlpha, 0);

    // The text starts to return together with the removal. Had it waited for the icon's own fade
    // of about 0.3 s, it would be far below half after 0.5 s.
    cavy.removeWish("hunger");
    run(frame, 0.5f);
    EXPECT_NEAR(frame.mNoWishesText->mColor.mAlpha, 127, 10);
    run(frame, 0.52f);
    EXPECT_EQ(frame.mNoWishesText->mColor.mAlpha, 255);
}

// A tip's frame and size exist as soon as it is added, but frame and arrow get their parent when
// the delay has run out. The updates add up to 0.01, 0.46 and 0.56 s against a delay of 0.5 s, so
// the text tip appears at the third.
TEST_F(PetTooltipsTest, HolderDelaysPinsAndForce) {
    TamaMessageParams message;
    message.owner = &mOwner;
    message.text = "hello";
    message.contentWidth = 100;
    message.contentHeight = 40;
    message.placement = "left";
    message.pinned = true;
    message.delay = 0.5f;
    mHolder->addTooltip(message);
    mHolder->addTooltip(petRequest());
    ASSERT_EQ(mHolder->tips().size(), 2u);
    // A text tip takes its content width as it is, since no insets were set; the pet tip adds its
    // insets to the wish area.
    EXPECT_EQ(mHolder->tips()[0].frame->mWidth, 100);
    EXPECT_EQ(mHolder->tips()[1].frame->mWidth, 5 + 10 + 250);
    EXPECT_FALSE(mHolder->tips()[0].shown);
    EXPECT_EQ(mHolder->tips()[0].frame->mParent, nullptr);
    mHolder->update(0.01f);
    EXPECT_TRUE(mHolder->tips()[1].shown) << "no delay: shown at the first update";
    mHolder->update(0.45f);
    EXPECT_FALSE(mHolder->tips()[0].shown);
    mHolder->update(0.1f);
    EXPECT_TRUE(mHolder->tips()[0].shown);
    EXPECT_EQ(mHolder->tips()[0].frame->mParent, &mOwner);
    EXPECT_EQ(mHolder->tips()[0].arrow->mParent, &mOwner);

    // Without force the unpinned pet tip goes and the pinned one stays; with force the pinned one
    // goes too. Hiding also takes the widgets out of their owner, which ends with no children.
    mHolder->hideAllTips(false);
    ASSERT_EQ(mHolder->tips().size(), 1u);
    EXPECT_TRUE(mHolder->tips()[0].pinned);
    mHolder->hideAllTips(true);
    EXPECT_TRUE(mHolder->tips().empty());
    EXPECT_TRUE(mOwner.mWidgets.empty());
}

// A wish message carries a change of happiness that a heart may deliver later. The frame answers
// through takenOver: true when a heart was sent and now carries the change, false when the sender
// must apply it itself.
TEST_F(PetTooltipsTest, WishMessagesSendHeartsThroughTheViewOnly) {
    TgPet& cavy = pet("cavy");
    TgWishParams penalised = wish("hunger");
    penalised.penalty = 0.1f;
    penalised.penaltyInterval = 0.1f;
    TgPetWish* hunger = cavy.addWish(penalised);
    TgPetWish* play = cavy.addWish(wish("play"));
    mHolder->showTooltipNow(petRequest());
    PetTooltipFrameDialog& frame = *mHolder->tips()[0].frame;

    // 313 at shown happiness 0 sends nothing.
    cavy.setHappiness(0, false);
    PetWishMsgData penalty;
    penalty.delta = -0.1f;
    penalty.mayTakeOver = true;
    penalty.wish = hunger;
    TamaPetWishMsg atZero(kMsgWishPenalty, "cavy", &penalty);
    frame.onMessage(atZero);
    EXPECT_TRUE(mHearts.empty());
    EXPECT_FALSE(penalty.takenOver);
    cavy.setHappiness(0.5f, false);
    // The same message again, now with happiness to lose. It points at penalty, so the frame's
    // answer is read from there.
    frame.onMessage(atZero);
    ASSERT_EQ(mHearts.size(), 1u);
    EXPECT_TRUE(penalty.takenOver);
    EXPECT_EQ(mHearts[0]->mRequest.kind, 1);
    EXPECT_EQ(mHearts[0]->mRequest.particleFile, "./ps/tama/hearts_rare.ps");

    // 310: from the wish's icon on the screen, kind 2.
    cavy.fulfilWish("play", true, true);
    ASSERT_EQ(mHearts.size(), 2u);
    // The second of two icons: spacing (250 − 100) / 3 = 50, centre 175 from the origin.
    const float iconX = static_cast<float>(frame.mX) + 15 + 175;
    EXPECT_FLOAT_EQ(mHearts[1]->mRequest.from.first, iconX);
    EXPECT_EQ(mHearts[1]->mRequest.kind, 2);
    (void)play;

    // Without a view the change stays with the pet.
    installHeartsView(nullptr);
    // The message allows a take-over, but there is no board to send a heart to. Claiming the
    // change here would lose it.
    PetWishMsgData lost;
    lost.delta = 0.2f;
    lost.mayTakeOver = true;
    TamaPetWishMsg noView(kMsgWishFulfilled, "cavy", &lost);
    frame.onMessage(noView);
    EXPECT_FALSE(lost.takenOver);
    // Another pet's message is ignored.
    installHeartsView(this);
    // With the view back, the pet's name is the one reason left to ignore the message, so the
    // count must stay at two.
    TamaPetWishMsg other(kMsgWishFulfilled, "hare", &lost);
    frame.onMessage(other);
    EXPECT_EQ(mHearts.size(), 2u);
}

// The box is a straight blend between the start rectangle and the area inside the insets, here 210
// − 10 by 110 − 10. Halfway, the width is 40 + (200 − 40) / 2 = 120 and the height 20 + (100 − 20)
// / 2 = 60. The corner stays at (5, 5) throughout because the box may not cross the insets.
TEST_F(PetTooltipsTest, TheAppearBoxGrowsFromTheStartRectInsideTheFullBox) {
    boost::intrusive_ptr<Kit::MemoryImage> frameImage(new Kit::MemoryImage());
    frameImage->Create(60, 30);
    PetTooltipFrameDialog frame(frameImage, "", 0.3f);
    EXPECT_EQ(frame.mStartRect, Kit::Rect(0, 0, 40, 20));
    frame.mBackgroundInsets = Kit::Insets(5, 5, 5, 5);
    frame.place("top", 210, 110, 10, 100); // at (0, 136); the point lies above its left part
    EXPECT_EQ(frame.appearBox(0), Kit::Rect(5, 5, 40, 20));
    EXPECT_EQ(frame.appearBox(0.5f), Kit::Rect(5, 5, 120, 60));
    EXPECT_EQ(frame.appearBox(1), Kit::Rect(5, 5, 200, 100));
}

TEST_F(PetTooltipsTest, WishSlotsAcrossThePublishedAreaPlaceFixedWishes) {
    // Area and size are set before the slots are loaded, since the slots' places are worked out
    // from them.
    publishedWishArea = Kit::Rect(10, 20, 250, 160);
    publishedWishSize[0] = 50;
    write(
        "slots.xml",
        R"(<PetTooltips><WishSlot wishId="hunger" /><WishSlot wishId="play" /><WishSlot wishId="sleep" /></PetTooltips>)");
    const XmlDocument document("slots.xml");
    loadWishSlots(document.child("PetTooltips"));
    // Three slots of 50 in 250 leave gaps of 25, so the centres are x 60, 135 and 210, and y is
    // the middle of the area, 20 + 80 = 100. An entry without a wish description still takes up
    // its slot.
    ASSERT_EQ(wishSlots().size(), 3u);
    EXPECT_FLOAT_EQ(wishSlots()[0].x, 10 + 25 + 25);
    EXPECT_FLOAT_EQ(wishSlots()[2].x, 10 + 75 + 100 + 25);
    EXPECT_FLOAT_EQ(wishSlots()[1].y, 100);
    EXPECT_TRUE(wishSlots()[0].icon);
    EXPECT_FALSE(wishSlots()[2].icon) << "no such wish description";
    EXPECT_EQ(findWishSlot("play"), &wishSlots()[1]);
    EXPECT_EQ(findWishSlot("health"), nullptr);

    // From here wishes go to the slot with their type instead of being spread evenly. "play" takes
    // the second slot, 135 + 15 = 150, though it is the first wish; "health" has no slot and is
    // logged.
    wishFixedPositions = true;
    pet("cavy").addWish(wish("play"));
    pet("cavy").addWish(wish("health"));
    mHolder->showTooltipNow(petRequest());
    PetTooltipFrameDialog& frame = *mHolder->tips()[0].frame;
    ASSERT_EQ(frame.mWishViews.size(), 2u);
    // Slot x plus both left insets; the wish without a slot stays where it was made.
    EXPECT_FLOAT_EQ(frame.mWishViews[0].view->getAbsoluteCenter().x, 10 + 50 + 50 + 25 + 15);
    EXPECT_FLOAT_EQ(frame.mWishViews[1].view->getAbsoluteCenter().x, 0);
    EXPECT_THAT(mApp->mLog, ::testing::Contains(::testing::HasSubstr("\"health\"")));
    // These settings outlive the test. Loading a document without slots empties the slot list, and
    // the lines after it put the shared values back.
    write("empty.xml", "<PetTooltips />");
    const XmlDocument empty("empty.xml");
    loadWishSlots(empty.child("PetTooltips"));
    wishFixedPositions = false;
    publishedWishArea = Kit::Rect();
    publishedWishSize[0] = 0;
}

// The shipped laboratory: a pet's ideas (a refused item's "Not for me!" among them) rise along
// the pet's spline clear of the pet's tooltip, which shows while the item is held over the pet,
// and of the pet inventories' sheets, which the interface draws over the scene. At every point of
// the way the text (the idea wrap width across, a line of the 16-point idea font high, before it
// shrinks) stays on the screen and off the tooltip's frame and arrow and the sheets.
TEST_F(PetTooltipsTest, TheShippedIdeasRiseClearOfTheirPetsTooltip) {
    const std::string data = std::string(PROJECT_DATA_DIR) + "/";
    // Reads four numbers separated by spaces; any that are missing stay 0.
    const auto four = [](const std::string& text) {
        std::array<int, 4> values{};
        std::istringstream in(text);
        for (int& value : values)
            in >> value;
        return values;
    };
    // A PNG's width and height stand big-endian at bytes 16 to 23.
    const auto picture = [&](const std::string& name) {
        std::ifstream in(data + name, std::ios::binary);
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        const auto word = [&](int at) {
            return static_cast<int>(header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 |
                                    header[at + 3]);
        };
        // A blank picture of the right size is enough, as placement uses the dimensions and not
        // the pixels.
        boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
        image->Create(word(16), word(20));
        return image;
    };
    const XmlDocument view(data + "tama/tama_view.xml");
    const XmlDocument meta(data + "tb/laboratory_meta.xml");
    const XmlNode tips = view.child("TamaLargeView").child("PetTooltips");
    ASSERT_TRUE(tips.isValid());
    const auto bg = four(tips.getString("insetsBg"));
    const auto inner = four(tips.getString("insetsContents"));
    const auto area = four(tips.child("WishArea").getString("rect"));
    // The same sum as for petRequest, with the insets of both sides and the wish area's own offset
    // counted in.
    const int width = bg[0] + bg[2] + inner[0] + inner[2] + area[0] + area[2];
    const int height = bg[1] + bg[3] + inner[1] + inner[3] + area[1] + area[3];
    const auto across = picture("tama/tooltip_arrow.png");
    const auto upright = picture("tama/tooltip_arrow_v.png");

    int pets = 0;
    for (XmlNode tip = tips.child("Tooltip"); tip.isValid(); tip.next(), ++pets) {
        const std::string name = tip.getString("name");
        SCOPED_TRACE(name);
        const IntPair point = parseIntPair(tip.getString("pos"));
        // Frame and arrow are placed by the game's own code from the shipped point and side, so a
        // change to either the data or the placing rules is checked against the paths.
        PetTooltipFrameDialog frame(nullptr, "", 0);
        frame.place(tip.getString("arrowPos"), width, height, point.first, point.second);
        PetTooltipArrowWidget arrow(0, across, upright, Kit::Rect(0, 0, 1024, 768));
        arrow.place(point.first, point.second, tip.getString("arrowPos"), nullptr);
        std::vector<Kit::Rect> covered = {Kit::Rect(frame.mX, frame.mY, frame.mWidth, frame.mHeight),
                                          Kit::Rect(arrow.mX, arrow.mY, arrow.mWidth, arrow.mHeight)};
        // The inventory sheets do not depend on the pet but are collected again for each, as every
        // path must clear them all.
        for (XmlNode sheet = meta.child("TamaInv"); sheet.isValid(); sheet.next()) {
            const std::string page = sheet.child("Decor").getString("path");
            const auto size = picture(page);
            covered.emplace_back(sheet.getInt("x"), sheet.getInt("y"), size->GetWidth(), size->GetHeight());
        }
        // Frame, arrow and three sheets make five. Without this check a renamed element would
        // leave nothing to collide with.
        ASSERT_GE(covered.size(), 5u) << "the three sheets";

        const im::NaturalCubicSpline way(data + "splines/tama/idea_" + name + ".xml");
        ASSERT_GE(way.getPointCount(), 2);
        const float length = way.lengthOfSegments(way.getSegmentCount());
        constexpr int kLine = 20;
        constexpr int kWide = PetStateLayer::kIdeaWrapWidth;
        // Walks the path by length in steps of 2 pixels, which is small beside the 20-pixel line.
        for (float s = 0; s <= length; s += 2) {
            const Kit::Point at = way.pointAt(s);
            // The text is centred on the path, so it reaches half its width to either side of the
            // point.
            const Kit::Rect text(at.mX - kWide / 2, at.mY - kLine / 2, kWide, kLine);
            ASSERT_TRUE(text.mX >= 0 && text.mY >= 0 && text.mX + text.mWidth <= 1024 &&
                        text.mY + text.mHeight <= 768)
                << "the idea at (" << at.mX << ", " << at.mY << ") leaves the screen";
            for (const Kit::Rect& box : covered) {
                const Kit::Rect both = text.Intersection(box);
                // An overlap needs both a positive width and a positive height; boxes that merely
                // touch are clear. ASSERT stops at the first bad point instead of reporting each
                // step of the way.
                ASSERT_TRUE(both.mWidth <= 0 || both.mHeight <= 0)
                    << "the idea at (" << at.mX << ", " << at.mY << ") runs under (" << box.mX << ", "
                    << box.mY << ", " << box.mWidth << ", " << box.mHeight << ")";
            }
        }
    }
    // Guards against a loop that found no tooltips and so checked nothing.
    EXPECT_EQ(pets, 2);
}

} // namespace
} // namespace pet_test

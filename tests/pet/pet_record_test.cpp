// The laboratory's pet records (idle picks, mood transitions), the state layer (bar, blink,
// auto-hide, rising ideas and their 320) and the wish view (fill and pulse).

#include "tests/pet/pet_fixture.h"

#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "effects/text_graphics.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/wish_view.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/framework/fixed_font.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

using namespace TamagotchiStuff;

namespace pet_test {
namespace {

// The tests load a pet record from a small XML text into a scene built in memory, then step the
// record or its state layer by hand and read the fields that result. The pets go into the shared
// pet data first, since the state layer looks its pet up there by name and takes happiness and
// ideas from it. Time passes only through the step given to an update call, so fades, blinks and
// rising lines can be checked at exact moments. The idea tests extend the record fixture with
// texts, a spline file and a fixed-width font, and the last test exercises the wish view without a
// record.
constexpr const char* kRecordPets = R"(<Tamagotchi>
  <Pets><Pet name="cavy" /><Pet name="hare" /></Pets>
</Tamagotchi>)";

// Source frame i of the pet layer's animation has x = i: a picked animation is known by the x
// of its first frame.
constexpr const char* kCavy = R"(<Pet name="cavy">
  <Anim name="norm_idle1" frames="0,0" chance="1" />
  <Anim name="norm_idle2" frames="1,1" chance="3" />
  <Anim name="sad_idle1" frames="2,2" chance="5" />
  <Anim name="happy_idle1" frames="3,3" />
  <Anim name="sad_to_norm" frames="4,4" />
  <Anim name="norm_to_happy" frames="5,5" />
  <Status rect="100 200 60 20"><Happiness rect="110 210 80 10" /></Status>
</Pet>)";

// The scene holds one layer and one object, both named "cavy", because the record finds its parts
// by the pet's name.
class PetRecordTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        loadPets(kRecordPets);
        auto layer = std::make_unique<ispy::Layer>();
        layer->setName("cavy");
        auto* animated = new graphic::AnimatedImageGraphic();
        // Frames 0 to 7 cover the indices 0 to 5 in kCavy and the 6 that the first test inserts.
        for (int i = 0; i < 8; ++i) {
            graphic::AnimationFrame frame;
            frame.mX = i;
            animated->mAnimation.mFrames.push_back(frame);
            animated->mAnimation.mSequence.push_back(i);
        }
        layer->Graphic = animated;
        // A plain pointer that does not own the graphic, so it is valid only while the layer stays
        // in mScene.
        mGraphic = animated;
        // The layer must be in the scene before load(), which looks it up and appends the state
        // layer behind it.
        mScene.addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>();
        object->setName("cavy");
        mScene.addObject(std::move(object));
    }

    // Loads a "Pet" element into mRecord against the scene.
    void load(const std::string& pet) {
        // The parsed document lives only until this method returns, so later steps rely on what
        // mRecord took from it.
        write("pet.xml", pet);
        const XmlDocument document("pet.xml");
        mRecord.loadFromXml(document.child("Pet"), mScene, nullptr, nullptr);
    }

    // The picked animation's first source frame, then the animation is stopped so the next
    // update picks again; -1 when nothing plays.
    int pick() {
        // The update picks only while the graphic is stopped. If a test leaves it playing, the
        // result is the first frame of the running animation and not a new pick.
        mRecord.update();
        if (mGraphic->isStopped()) return -1;
        const int frame = mGraphic->mAnimation.mFrames.empty() ? -1 : mGraphic->mAnimation.mFrames[0].mX;
        mGraphic->stop();
        return frame;
    }

    // Declared before mRecord, so the record is destroyed first, while the layer and object it
    // refers to still exist.
    ispy::Level mScene;
    graphic::AnimatedImageGraphic* mGraphic = nullptr;
    PetRecord mRecord;
};

TEST_F(PetRecordTest, LoadingCutsTheTableAddsTheStubActionAndAppendsTheStateLayer) {
    load(std::string(kCavy).insert(std::string(kCavy).find("</Pet>"),
                                   R"(<Anim name="norm_idle2" frames="6,6" chance="2" />)"));
    EXPECT_EQ(mRecord.mLayer, mScene.findLayer("cavy"));
    EXPECT_EQ(mRecord.mObject, mScene.findObject("cavy"));
    // Seven "Anim" elements give six entries, since one name occurs twice. The size is checked
    // before the lookups because operator[] would add a missing name.
    ASSERT_EQ(mRecord.mAnimations.size(), 6u);
    // The later "norm_idle2" replaced the first.
    EXPECT_EQ(mRecord.mAnimations["norm_idle2"].mFrames[0].mX, 6);
    EXPECT_EQ(mRecord.mChances["norm_idle2"], 2);
    // "happy_idle1" has no chance attribute, which reads as 0.
    EXPECT_EQ(mRecord.mChances["happy_idle1"], 0);
    ASSERT_EQ(mRecord.mObject->ApplyActions.size(), 1u);
    EXPECT_EQ(mRecord.mObject->ApplyActions[0].Name, "stub_named_action_for_tama");
    ASSERT_NE(mRecord.mStateLayer, nullptr);
    EXPECT_EQ(mScene.getLayers().back().get(), mRecord.mStateLayer);
    EXPECT_EQ(mRecord.mStateLayer->mPet, data().findPet("cavy"));
    EXPECT_EQ(mRecord.mStateLayer->mStatusRect, Kit::Rect(100, 200, 60, 20));
    // The bar takes the shown happiness and not the target, which can be ahead of it.
    EXPECT_FLOAT_EQ(mRecord.mStateLayer->mBar->mValue, pet("cavy").mShownHappiness);
}

// The pet data knows "hare", but the scene has no layer of that name, so loading leaves the tables
// empty and logs the name.
TEST_F(PetRecordTest, ANameWithoutAnimatedLayerHasNoAnimationsAndNeverPicks) {
    write("pet.xml", R"(<Pet name="hare"><Anim name="norm_idle1" frames="0,0" /></Pet>)");
    const XmlDocument document("pet.xml");
    PetRecord hare;
    hare.loadFromXml(document.child("Pet"), mScene, nullptr, nullptr);
    EXPECT_TRUE(hare.mAnimations.empty());
    EXPECT_EQ(hare.mStateLayer, nullptr);
    // There is no graphic to play on here, so both calls must get by without one.
    hare.setMoodLevel(true, kMoodNorm);
    hare.update();
    EXPECT_THAT(mApp->mLog, ::testing::Contains(::testing::HasSubstr("\"hare\"")));
}

TEST_F(PetRecordTest, IdlePicksFollowTheMoodAndTheChances) {
    load(kCavy);
    // A second sad idle, marked with x = 7, gives the sad mood two animations to choose between.
    mRecord.mAnimations["sad_idle2"] = mRecord.mAnimations["sad_idle1"];
    mRecord.mAnimations["sad_idle2"].mFrames[0].mX = 7;
    // When the candidates' chances are all 0, the pick falls back to equal shares instead of
    // picking nothing: 0.5 each for the two sad idles.
    mRecord.mChances["sad_idle1"] = 0;
    mRecord.mChances["sad_idle2"] = 0;
    struct Case {
        int mood;
        bool allChancesZero;
        std::map<int, double> shares; // first source frame -> expected share of the picks
    };
    // A share is the chance divided by the sum for that mood: chances 1 and 3 give 1/4 and 3/4. A
    // single candidate gets 1 even with chance 0, and the five idles of the last case get 1/5
    // each.
    const Case cases[] = {
        {kMoodNorm, false, {{0, 0.25}, {1, 0.75}}},
        {kMoodSad, false, {{2, 0.5}, {7, 0.5}}},
        {kMoodHappy, false, {{3, 1.0}}},
        // No mood yet: every "_idle" animation and never a transition.
        {kMoodNone, true, {{0, 0.2}, {1, 0.2}, {2, 0.2}, {3, 0.2}, {7, 0.2}}},
    };
    // With 4000 picks the standard deviation of a share is at most about 0.008 (for a share of
    // 0.5), so the tolerance of 0.03 leaves random failures rare.
    constexpr int kPicks = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mood);
        // This overwrites the record's chances for good, so the case that needs it stands last in
        // the table.
        if (c.allChancesZero)
            for (auto& [name, chance] : mRecord.mChances)
                chance = 0;
        mRecord.setMoodLevel(false, c.mood);
        std::map<int, int> counts;
        for (int i = 0; i < kPicks; ++i)
            ++counts[pick()];
        // A -1 from pick() fails here too, as no case lists it.
        for (const auto& [frame, count] : counts)
            EXPECT_TRUE(c.shares.count(frame)) << "picked frame " << frame;
        // For a frame that was not picked, counts[frame] yields 0, which is far below any listed
        // share.
        for (const auto& [frame, share] : c.shares)
            EXPECT_NEAR(counts[frame] / double(kPicks), share, 0.03) << "frame " << frame;
    }
}

TEST_F(PetRecordTest, TransitionsPlayOnceAndTheNextPickTakesTheFirstIdle) {
    load(kCavy);
    mRecord.setMoodLevel(false, kMoodNorm);
    ASSERT_NE(pick(), -1);
    // The graphic is set running again so that the mood change has to replace an animation in
    // progress, not just fill a stopped graphic.
    mGraphic->play();

    mRecord.setMoodLevel(true, kMoodHappy);
    EXPECT_FALSE(mGraphic->isStopped());
    EXPECT_EQ(mGraphic->mAnimation.mFrames[0].mX, 5); // "norm_to_happy"
    EXPECT_TRUE(mRecord.mInTransition);
    mRecord.update(); // still playing: no pick
    EXPECT_EQ(mGraphic->mAnimation.mFrames[0].mX, 5);
    // Stopping by hand stands for the transition reaching its end.
    mGraphic->stop();

    // To the same mood: no "norm_to_norm", so the animation only stops; the next pick takes
    // the first idle by name order, whatever the chances say.
    mRecord.setMoodLevel(false, kMoodNorm);
    mGraphic->play();
    mRecord.setMoodLevel(true, kMoodNorm);
    EXPECT_TRUE(mGraphic->isStopped());
    for (int i = 0; i < 20; ++i) {
        // The flag is what forces the first idle. With chances 1 and 3 a weighted pick would give
        // 0 twenty times running with probability 0.25 to the 20th, so luck cannot pass this loop.
        mRecord.mInTransition = true;
        EXPECT_EQ(pick(), 0);
    }
    // The pick after a transition clears the flag, so later picks go by the chances again.
    EXPECT_FALSE(mRecord.mInTransition);
}

TEST_F(PetRecordTest, BarHeartsTargetBlinkAndAutoHide) {
    load(kCavy);
    PetStateLayer& state = *mRecord.mStateLayer;
    // Level mode 0: the bar starts hidden at alpha 0, sized by the Happiness rect.
    EXPECT_FALSE(state.mShown);
    EXPECT_EQ(state.mBar->mColor.mAlpha, 0);
    EXPECT_EQ(state.mBar->getWidth(), 80);
    // A tenth along the 80-pixel bar from its left end at 110, at its centre height.
    EXPECT_FLOAT_EQ(state.heartsTarget().x, 118);
    // The rect's y of 210 plus half its height of 10.
    EXPECT_FLOAT_EQ(state.heartsTarget().y, 215);

    // Five samples 0.125 s apart span the 0.5 s blink: the scale drops by 0.1 a sample to 0.8 at
    // 0.25 s and is back at 1 at the end. Updating the bar directly keeps the layer's own fading
    // out of the result.
    state.blink(0, 0.5f);
    std::vector<float> scales;
    for (int i = 0; i < 5; ++i) {
        scales.push_back(state.mBar->mXScale);
        state.mBar->update(0.125f);
    }
    EXPECT_THAT(scales, ::testing::Pointwise(::testing::FloatNear(0.001f),
                                             std::vector<float>{1.0f, 0.9f, 0.8f, 0.9f, 1.0f}));

    TgPet& cavy = pet("cavy");
    state.mShown = true;
    // A fade of duration 0 is complete after the next update, however short its step.
    state.fade(true, 0);
    state.update(0.01f);
    EXPECT_EQ(state.mBar->mColor.mAlpha, 255);
    petStateHapFillSpeed = 0.5f;
    cavy.addHappiness(0.1f);
    state.setHideWhenProgressFinished(true, 1.0f);
    // The pet updates before the layer, which reads the shown value. At 0.5 a second, 0.1 s covers
    // 0.05 of the 0.1 just added, so hiding has to wait.
    cavy.update(0.1f);
    state.update(0.1f);
    EXPECT_TRUE(state.mAutoHide) << "the shown value is still on its way";
    EXPECT_EQ(state.mBar->mColor.mAlpha, 255);
    // One second is more than enough for the remaining 0.05. The layer then starts its one-second
    // fade within the same update: alpha is below 255 after 0.5 s, and 0.5 + 0.6 s brings it to 0.
    cavy.update(1.0f);
    state.update(0.5f);
    EXPECT_FALSE(state.mAutoHide);
    EXPECT_FLOAT_EQ(state.mBar->mValue, cavy.mTargetHappiness);
    EXPECT_LT(state.mBar->mColor.mAlpha, 255);
    state.update(0.6f);
    EXPECT_EQ(state.mBar->mColor.mAlpha, 0);
}

TEST_F(PetRecordTest, BarOfAFreedPetShowsInLevelMode1) {
    // Mode and freed flag are set before load(), because the layer decides its visibility while
    // loading: alpha is 255 with no update in between.
    data().mLevelMode = PetMode::kPetScreen;
    pet("cavy").mFreed = true;
    load(kCavy);
    EXPECT_TRUE(mRecord.mStateLayer->mShown);
    EXPECT_EQ(mRecord.mStateLayer->mBar->mColor.mAlpha, 255);
}

// Texts and spline file are written before load(), so they are in place whichever step reads them.
// The wrap font comes after it, because the state layer that holds the pointer does not exist
// earlier.
class IdeaTest : public PetRecordTest {
protected:
    void SetUp() override {
        PetRecordTest::SetUp();
        // A word takes 20 * 6 = 120 pixels and two with a space 41 * 6 = 246, so at 150 pixels the
        // first text gives three lines, one word on each.
        write(
            "texts.xml",
            R"(<text id="TB_IDEA_APPLY_SET_ME_FREE_FIRST" value="twenty-characters-ab twenty-characters-cd twenty-characters-ef" />
<text id="TB_IDEA_APPLY_NOT_FOR_PET" value="No" />)");
        mApp->texts = std::make_unique<Texts>("texts.xml");
        write("splines/tama/idea_cavy.xml", R"(<NaturalCubicSpline isClosed="0" granularity="10">
  <Point x="100" y="200" /><Point x="110" y="150" /><Point x="100" y="100" /></NaturalCubicSpline>)");
        load(kCavy);
        mState = mRecord.mStateLayer;
        mState->mWrapFont = &mFont;
    }
    // Counts over everything mListener has recorded, so a test that wants a count from a certain
    // moment clears mReceived first.
    [[nodiscard]] int clearIdeaMessages() const {
        int n = 0;
        for (const Received& r : mListener.mReceived)
            if (r.id == kMsgClearIdea && r.text == "cavy") ++n;
        return n;
    }
    PetStateLayer* mState = nullptr;
    // 6 pixels a character: a 20-character word and the next never share a 150-pixel line.
    kit_test::FixedFont mFont;
};

TEST_F(IdeaTest, TheSameIdeaQueuesOnceAndANewOneReplacesTheWaitingOnes) {
    // The pet stores the idea and the layer's showIdea() reads it from there, so the pet's call
    // has to come first.
    pet("cavy").showIdea(3);
    mState->showIdea();
    mState->showIdea();
    ASSERT_EQ(mState->ideaQueue().size(), 1u);
    EXPECT_EQ(mState->ideaQueue()[0].textId, "TB_IDEA_APPLY_SET_ME_FREE_FIRST");
    // No update has run, so the first idea is still waiting in full when the second arrives. The
    // size stays 1 because the new entry takes its place.
    pet("cavy").showIdea(4);
    mState->showIdea();
    ASSERT_EQ(mState->ideaQueue().size(), 1u);
    EXPECT_EQ(mState->ideaQueue()[0].textId, "TB_IDEA_APPLY_NOT_FOR_PET");
}

TEST_F(IdeaTest, LinesRiseAsBubblesTwoSecondsApartAnd320FollowsTheLast) {
    pet("cavy").showIdea(3);
    mState->showIdea();
    ASSERT_EQ(mState->ideaQueue().size(), 1u);
    const std::size_t lines = mState->ideaQueue()[0].lines.size();
    ASSERT_EQ(lines, 3u) << "the text wraps into three lines at 150 pixels";
    mListener.mReceived.clear();

    // Bubble starts, by the update (10 ms steps) they came in.
    std::vector<int> starts;
    std::size_t bubbles = 0;
    int lastFaded = -1;
    // 1500 steps are 15 s. The last line starts near step 401 and lasts 700 steps, so the run
    // normally ends near step 1101 and the limit only stops a hang.
    for (int step = 1; step <= 1500; ++step) {
        mState->update(0.01f);
        // A start shows as a growing bubble count. This works because the first bubble, which
        // lasts until about step 701, outlives the last start near step 401, so no loss can hide a
        // gain.
        if (mState->ideaBubbles().size() > bubbles) starts.push_back(step);
        bubbles = mState->ideaBubbles().size();
        if (bubbles == 0 && lastFaded < 0) lastFaded = step;
        if (clearIdeaMessages() > 0) break;
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 1);
    EXPECT_NEAR(starts[1] - starts[0], 200, 1);
    EXPECT_NEAR(starts[2] - starts[1], 200, 1);
    // 320 once, when the last bubble (7 s after its start) has gone.
    EXPECT_EQ(clearIdeaMessages(), 1);
    // Had 320 come while a bubble was still up, the loop would have ended with lastFaded at -1 and
    // this check would fail.
    EXPECT_NEAR(lastFaded, starts[2] + 700, 2);
    EXPECT_TRUE(mState->ideaQueue().empty());
}

TEST_F(IdeaTest, BubblesFollowTheSplineOrStayAtTheLayerWithout) {
    pet("cavy").showIdea(4);
    mState->showIdea();
    mState->update(0.01f);
    ASSERT_EQ(mState->ideaBubbles().size(), 1u);
    // The reference stays valid through the loop below, which ends at step 350 of the bubble's
    // 700.
    graphic::Graphic& bubble = *mState->ideaBubbles()[0];
    EXPECT_EQ(bubble.getText(), "No");
    for (int i = 0; i < 349; ++i)
        mState->update(0.01f);
    // Half way through its life: along the spline, shrunk toward 0.7, fully shown.
    EXPECT_LT(bubble.getAbsoluteCenter().y, 180);
    // The scale runs from 1 to 0.7 over 7 s. One step and 349 more make 3.5 s, so it stands at 1 -
    // 0.3 / 2 = 0.85.
    EXPECT_NEAR(bubble.mXScale, 0.85f, 0.01f);
    EXPECT_EQ(bubble.mColor.mAlpha, 255);

    // The file goes before the second record loads, so that record finds no spline. Both records
    // share the pet, whose idea is still code 4, so the new layer can show it at once.
    std::filesystem::remove("splines/tama/idea_cavy.xml");
    PetRecord other;
    write("pet2.xml", kCavy);
    const XmlDocument document("pet2.xml");
    other.loadFromXml(document.child("Pet"), mScene, nullptr, nullptr);
    other.mStateLayer->showIdea();
    other.mStateLayer->update(1.0f);
    ASSERT_EQ(other.mStateLayer->ideaBubbles().size(), 1u);
    const Vec2f at = other.mStateLayer->ideaBubbles()[0]->getAbsoluteCenter();
    EXPECT_EQ(at.x, other.mStateLayer->getPosition().x);
    EXPECT_EQ(at.y, other.mStateLayer->getPosition().y);
}

// Ideas are white and rise over a pale wall and sky: each line stands on a dark band a little
// larger than its box, which fades in and out with it.
TEST_F(IdeaTest, EachLineStandsOnADarkBandThatFadesWithIt) {
    pet("cavy").showIdea(4);
    mState->showIdea();
    mState->update(0.01f);
    ASSERT_EQ(mState->ideaBubbles().size(), 1u);
    graphic::Graphic& bubble = *mState->ideaBubbles()[0];
    // The size the idea font gives the line (the test application has no font files).
    auto* line = dynamic_cast<graphic::ScaledImageText*>(&bubble);
    ASSERT_NE(line, nullptr);
    // The size must be set by hand before drawing, since the band is measured from the line's box.
    line->mOWidth = 60;
    line->mOHeight = 20;
    // Each call draws on a fresh white image, so a darkened pixel comes from this draw alone. The
    // white text itself leaves no trace on it.
    const auto drawn = [&] {
        boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
        image->Create(320, 320);
        std::fill_n(image->GetBits(), 320 * 320, 0xFFFFFFFFu);
        Kit::Graphics g(image.get());
        mState->draw(&g);
        return image;
    };
    const auto brightness = [](std::uint32_t argb) {
        return static_cast<int>(((argb >> 16) & 0xFFu) + ((argb >> 8) & 0xFFu) + (argb & 0xFFu)) / 3;
    };
    // Just shown, fading in: barely there.
    const Kit::Rect first = bubble.getScreenRect();
    // Without a width the probe points below would not lie beside a real box.
    ASSERT_GT(first.mWidth, 0);
    {
        const auto image = drawn();
        EXPECT_GE(brightness(image->GetBits()[static_cast<std::size_t>(first.mY + first.mHeight / 2) * 320 +
                                              static_cast<std::size_t>(first.mX - 2)]),
                  240);
    }
    // One more second completes the fade-in and is well before the end of the 7 s.
    for (int i = 0; i < 100; ++i)
        mState->update(0.01f);
    ASSERT_EQ(bubble.drawColor().mAlpha, 255);
    // The bubble has risen and shrunk meanwhile, so the box is measured again.
    const Kit::Rect box = bubble.getScreenRect();
    const auto image = drawn();
    const auto at = [&](int x, int y) {
        return brightness(image->GetBits()[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)]);
    };
    const int middle = box.mY + box.mHeight / 2;
    // The probes sit just inside the band's outer edges and then two pixels outside, which allows
    // for rounding while still fixing the padding.
    EXPECT_LT(at(box.mX - PetStateLayer::kIdeaBandPadX + 1, middle), 128) << "the band left of the text";
    EXPECT_LT(at(box.mX + box.mWidth + PetStateLayer::kIdeaBandPadX - 2, middle), 128) << "and right of it";
    EXPECT_EQ(at(box.mX - PetStateLayer::kIdeaBandPadX - 2, middle), 255) << "no further";
}

TEST_F(PetRecordTest, WishViewFillsAndPulsesOnlyWhenFull) {
    wishPulsingDuration = 0.4f;
    wishPulsingScale = 1.2f;
    TgWishParams params;
    params.type = "hunger";
    params.wishDuration = 10;
    TgPetWish wish(params);
    auto desc = std::make_unique<TgWishDesc>();
    desc->type = "hunger";
    boost::intrusive_ptr<Kit::MemoryImage> icon(new Kit::MemoryImage());
    icon->Create(20, 30);
    desc->icon = icon;
    // The description must be registered before setup(), which finds the icon through the wish's
    // type.
    data().setWishDesc(std::move(desc));
    WishView view;
    view.setup(&wish);
    ASSERT_TRUE(view.mIcon);
    EXPECT_EQ(view.mChildren, std::vector<graphic::Graphic*>{view.mIcon.get()});
    EXPECT_EQ(view.mIcon->mOrientation, graphic::ProgressGraphic::VERTICAL_UP);

    wish.elapsed = 5;
    view.update(0.01f);
    EXPECT_FLOAT_EQ(view.mIcon->mValue, 0.5f);
    // At 5 of 10 seconds the wish is not full, so the call has no effect and the pulse counts as
    // done.
    view.pulse();
    EXPECT_FALSE(view.mPulsed);
    EXPECT_TRUE(view.isPulseDone());

    wish.elapsed = 10;
    view.update(0.01f);
    EXPECT_EQ(view.mTimeUp, 1);
    view.pulse();
    EXPECT_TRUE(view.mPulsed);
    EXPECT_FALSE(view.isPulseDone());
    // Half of the 0.4 s pulse, where the scale peaks at 1.2. The next step goes to 0.41 s, a
    // little past the end to absorb rounding.
    view.update(0.2f);
    EXPECT_NEAR(view.mXScale, 1.2f, 0.01f);
    view.update(0.21f);
    EXPECT_TRUE(view.isPulseDone());

    // A frozen view keeps its fill; a wish of no duration is full at once.
    view.mFrozen = true;
    wish.elapsed = 0;
    view.update(0.01f);
    EXPECT_FLOAT_EQ(view.mIcon->mValue, 1.0f);
    // Elapsed over duration has no value for a duration of 0, so the view must treat this case as
    // full with its time up.
    params.wishDuration = 0;
    TgPetWish instant(params);
    WishView second;
    second.setup(&instant);
    second.update(0.01f);
    EXPECT_FLOAT_EQ(second.mIcon->mValue, 1.0f);
    EXPECT_EQ(second.mTimeUp, 1);
}

} // namespace
} // namespace pet_test

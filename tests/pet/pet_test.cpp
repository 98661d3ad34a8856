// Pets and their messages: the order and fields of what a pet posts, moods and thresholds,
// wish timers and penalties, ideas and the idea count, regrowth and the shown value.

#include "tests/pet/pet_fixture.h"

#include <gmock/gmock.h>

using namespace TamagotchiStuff;
using ::testing::ElementsAre;

namespace pet_test {
namespace {

// The tests act on one loaded pet, through its own methods or by applying an item, and compare the
// messages it posts with an exact list of ids in order. A listener records each message's fields
// as it arrives and can run a handler inside the dispatch, which lets a test remove wishes or take
// a message over midway. The view has a separate listener for ideas. Wish timers and the happiness
// value advance through two different calls, so a test runs just the one it is about. Adding a
// wish posts a message too, so a test either clears the record afterwards or lists the 308 first.
constexpr const char* kOnePet = R"(<Tamagotchi>
  <Items>
    <Item name="apple" forWish="hunger" forPets="cavy"><IspyObj level="L1" names="apple_obj" /></Item>
    <Item name="ball" forWish="play" forPets="cavy, hare"><IspyObj level="L1" names="ball_obj" /></Item>
  </Items>
  <Pets><Pet name="cavy" freedOnLevel="L1" /></Pets>
</Tamagotchi>)";

// The prewait keeps the default of TgWishParams, so a test that needs one sets the field itself.
TgWishParams wish(const std::string& type, float bonus, float duration = 10, float penalty = 0.1f) {
    TgWishParams params;
    params.type = type;
    params.bonus = bonus;
    params.wishDuration = duration;
    params.penalty = penalty;
    return params;
}

class PetMessagesTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        loadPets(kOnePet);
    }
};

TEST_F(PetMessagesTest, LoadedPetIsNormAtTheLowEndAndItsLoadMessagesReachNobody) {
    EXPECT_TRUE(mListener.mReceived.empty());
    EXPECT_EQ(pet("cavy").mMoodLevel, kMoodNorm);
    // The norm range begins 0.0001 above the sad ceiling of 0.3.
    EXPECT_FLOAT_EQ(pet("cavy").mTargetHappiness, 0.3001f);
}

TEST_F(PetMessagesTest, ItemFulfillingAWishGives304Then310And309AndTheMoodLaterFromUpdate) {
    TgPet& cavy = pet("cavy");
    TgPetWish* hunger = cavy.addWish(wish("hunger", 0.7f));
    // Drops the 308 of the added wish, so that the list below holds the item's messages alone.
    mListener.mReceived.clear();

    EXPECT_EQ(data().applyItem("cavy", "apple"), TgData::kApplied);
    ASSERT_THAT(mListener.ids(), ElementsAre(304, 310, 309));
    const Received& item = mListener.mReceived[0];
    EXPECT_FALSE(item.isTama);
    EXPECT_EQ(item.value, 0);
    EXPECT_EQ(item.object, nullptr);
    const Received& fulfilled = mListener.mReceived[1];
    EXPECT_EQ(fulfilled.text, "cavy");
    EXPECT_FLOAT_EQ(fulfilled.delta, 0.7f);
    EXPECT_TRUE(fulfilled.mayTakeOver);
    EXPECT_EQ(fulfilled.wish, hunger);
    // The listener read the removed wish's type during 309: ASan checks it was still alive.
    const Received& removed = mListener.mReceived[2];
    EXPECT_EQ(removed.object, hunger);
    EXPECT_EQ(removed.wishType, "hunger");
    EXPECT_THAT(mView.mCalls, ElementsAre("drop"));
    // 0.3001 + 0.7 would be 1.0001, so the target is held at 1.
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 1.0f);
    // Applying the item moves the target but leaves the mood to a later update, although 1 lies in
    // the happy range.
    EXPECT_EQ(cavy.mMoodLevel, kMoodNorm);

    mListener.mReceived.clear();
    // At 100 a second, 0.1 s could cover 10, so one update closes the gap of about 0.7. The mood
    // message comes before 316, which tells that the shown value has arrived.
    petStateHapFillSpeed = 100;
    cavy.update(0.1f);
    ASSERT_THAT(mListener.ids(), ElementsAre(314, 316));
    EXPECT_EQ(mListener.mReceived[0].value, kMoodHappy);
    EXPECT_EQ(mListener.mReceived[0].text, "cavy");
    EXPECT_EQ(mListener.mReceived[1].text, "cavy");
}

TEST_F(PetMessagesTest, TurningHappyThroughSetHappinessFulfilsEachWishBeforeTheMoodMessage) {
    TgPet& cavy = pet("cavy");
    TgPetWish* hunger = cavy.addWish(wish("hunger", 0.1f));
    TgPetWish* play = cavy.addWish(wish("play", 0.2f));
    mListener.mReceived.clear();
    (void)sounds();

    // Unlike an item, this call changes the mood at once, with no update needed. The wishes go in
    // the order they were added, and their 310s may not be taken over.
    cavy.setHappiness(1.0f, true);
    ASSERT_THAT(mListener.ids(), ElementsAre(315, 310, 309, 310, 309, 314));
    EXPECT_FLOAT_EQ(mListener.mReceived[0].delta, 1.0f - 0.3001f);
    EXPECT_EQ(mListener.mReceived[0].wish, nullptr);
    EXPECT_EQ(mListener.mReceived[1].wish, hunger);
    EXPECT_FALSE(mListener.mReceived[1].mayTakeOver);
    EXPECT_EQ(mListener.mReceived[3].wish, play);
    EXPECT_EQ(mListener.mReceived[5].value, kMoodHappy);
    EXPECT_EQ(cavy.liveWishCount(), 0u);
    EXPECT_THAT(sounds(), ElementsAre("play tama_pet_happy"));
}

TEST_F(PetMessagesTest, DisabledListenersReceiveNothingAndTheSameValuePostsNo315) {
    TgPet& cavy = pet("cavy");
    cavy.setHappiness(cavy.mTargetHappiness, true);
    EXPECT_TRUE(mListener.mReceived.empty());

    mListener.setEnabled(false);
    cavy.setHappiness(0.1f, true);
    cavy.addWish(wish("hunger", 0));
    EXPECT_TRUE(mListener.mReceived.empty());
    // 0.1 is in the sad range: the pet changed as usual and only the delivery was held back.
    EXPECT_EQ(cavy.mMoodLevel, kMoodSad);
}

TEST_F(PetMessagesTest, ListenerMayRemoveWishesWhileTheTimersRun) {
    TgPet& cavy = pet("cavy");
    cavy.addWish(wish("hunger", 0, 1));
    cavy.addWish(wish("play", 0, 1));
    // Every expiry removes both wishes from inside the dispatch.
    mListener.mOnMessage = [&](Messaging::Message& message) {
        // The first 312 leads to the removal of both wishes, so the timer loop must skip the
        // second one, which is why a single 312 is listed. It also must not free a wish it is
        // still working on.
        if (message.mId == kMsgWishExpired) {
            cavy.removeWish("hunger");
            cavy.removeWish("play");
        }
    };
    cavy.updateWishes(2);
    // The handler captures this test's local by reference, so it is taken off before the test
    // ends.
    mListener.mOnMessage = nullptr;
    EXPECT_THAT(mListener.ids(), ElementsAre(308, 308, 312, 309, 309));
    EXPECT_EQ(cavy.liveWishCount(), 0u);
}

TEST_F(PetMessagesTest, ThresholdsAndRanges) {
    const TgPet& cavy = pet("cavy");
    struct Case {
        float value;
        int level;
    };
    // The values stand on both sides of each boundary. The upper ends 0.3, 0.99 and 1 belong to
    // the mood below them, and a value above 1 has no mood.
    for (const Case& c :
         {Case{0, kMoodSad}, Case{0.3f, kMoodSad}, Case{0.3001f, kMoodNorm}, Case{0.99f, kMoodNorm},
          Case{0.9901f, kMoodHappy}, Case{1.0f, kMoodHappy}, Case{1.01f, kMoodNone}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(cavy.happinessLevel(c.value), c.level);
    }
    EXPECT_EQ(cavy.moodRange(kMoodSad), std::make_pair(0.0f, 0.3f));
    EXPECT_FLOAT_EQ(cavy.moodRange(kMoodNorm).first, 0.3001f);
    EXPECT_FLOAT_EQ(cavy.moodRange(kMoodHappy).first, 0.9901f);
    // An unknown mood gets the whole range instead of an error.
    EXPECT_EQ(cavy.moodRange(7), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(moodLevelName(kMoodNorm), "norm");
    EXPECT_EQ(moodLevelFromName("grumpy"), kMoodNone);
}

TEST_F(PetMessagesTest, TurningHappyAppliesEveryBonusEvenWhenA310IsTakenOver) {
    TgPet& cavy = pet("cavy");
    cavy.setHappiness(0.5f, true);
    cavy.addWish(wish("hunger", 0.1f));
    cavy.addWish(wish("play", 0.2f));
    mListener.mOnMessage = [](Messaging::Message& message) {
        // The id check has to come before the cast, which is valid only for messages of that type.
        if (message.mId == kMsgWishFulfilled) static_cast<TamaPetWishMsg&>(message).data()->takenOver = true;
    };
    // Setting the mood directly keeps other happiness changes out of the sum: 0.5 + 0.1 + 0.2 =
    // 0.8. The listener's takenOver has no say here, unlike with a penalty.
    cavy.setMoodLevel(kMoodHappy, false, false);
    mListener.mOnMessage = nullptr;
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.8f);
    EXPECT_EQ(cavy.liveWishCount(), 0u);
}

TEST_F(PetMessagesTest, PenaltyFloorAtOneStopsPrewaitAndPenalties) {
    TgPet& cavy = pet("cavy");
    TgWishParams params = wish("hunger", 0, 1, 0.1f);
    params.prewaitCountdown = 0.5f;
    TgPetWish* hunger = cavy.addWish(params);
    cavy.mPenaltyFloor = 1;
    cavy.updateWishes(1);
    // The wish expired in the call before. These three seconds would outlast the 0.5 s prewait,
    // yet with the floor at 1 neither the prewait nor the happiness moves.
    cavy.updateWishes(3);
    EXPECT_FLOAT_EQ(hunger->prewaitCountdown, 0.5f);
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.3001f);
    EXPECT_THAT(mListener.ids(), ElementsAre(308, 312));

    // With the floor back at 0 the prewait runs out first, then one penalty per interval.
    cavy.mPenaltyFloor = 0;
    cavy.updateWishes(0.5f);
    cavy.updateWishes(1);
    EXPECT_THAT(mListener.ids(), ElementsAre(308, 312, 313));
    // 0.3001 - 0.1 is already in the sad range, but no 314 is listed, because updateWishes()
    // leaves the mood to update(). The penalty posts no 315 either.
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.2001f);
}

TEST_F(PetMessagesTest, ZeroDurationPostsNo312AndPenalisesInTheSameFrame) {
    TgPet& cavy = pet("cavy");
    TgPetWish* hunger = cavy.addWish(wish("hunger", 0, 0, 0.1f));
    cavy.updateWishes(1);
    ASSERT_THAT(mListener.ids(), ElementsAre(308, 313));
    // The message carries the penalty as a negative change.
    EXPECT_FLOAT_EQ(mListener.mReceived[1].delta, -0.1f);
    EXPECT_TRUE(mListener.mReceived[1].mayTakeOver);
    EXPECT_EQ(mListener.mReceived[1].wish, hunger);
}

TEST_F(PetMessagesTest, PenaltyCostsHappinessUnlessTakenOver) {
    for (const bool takeOver : {false, true}) {
        SCOPED_TRACE(takeOver);
        TgPet& cavy = pet("cavy");
        // Both rounds use the same pet, so the happiness is reset here and the wish removed at the
        // end. Otherwise the first round's penalty would carry over.
        cavy.setHappiness(0.5f, true);
        cavy.addWish(wish("hunger", 0, 0, 0.1f));
        mListener.mOnMessage = [&](Messaging::Message& message) {
            if (message.mId == kMsgWishPenalty)
                static_cast<TamaPetWishMsg&>(message).data()->takenOver = takeOver;
        };
        cavy.updateWishes(1);
        mListener.mOnMessage = nullptr;
        EXPECT_FLOAT_EQ(cavy.mTargetHappiness, takeOver ? 0.5f : 0.4f);
        cavy.removeWish("hunger");
    }
}

TEST_F(PetMessagesTest, IdeasByResultCode) {
    struct Case {
        int code;
        const char* textId;
    };
    const Case cases[] = {
        {3, "TB_IDEA_APPLY_SET_ME_FREE_FIRST"},
        {4, "TB_IDEA_APPLY_NOT_FOR_PET"},
        {5, "TB_IDEA_APPLY_NOT_FOR_PET"},
        {6, "TB_IDEA_APPLY_NO_WISH_TO_APPLYTO"},
        {0, nullptr},
        {1, nullptr},
        {2, nullptr},
        {7, nullptr},
    };
    TgPet& cavy = pet("cavy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Starting from a set idea shows that a code without a text clears it. Its own 318 is then
        // dropped from the view's record.
        cavy.showIdea(3);
        mView.mListener.mReceived.clear();
        cavy.showIdea(c.code);
        if (c.textId == nullptr) {
            EXPECT_EQ(cavy.idea(), nullptr);
            EXPECT_TRUE(mView.mListener.mReceived.empty());
        } else {
            ASSERT_NE(cavy.idea(), nullptr);
            EXPECT_EQ(cavy.idea()->textId, c.textId);
            ASSERT_THAT(mView.mListener.ids(), ElementsAre(318));
            EXPECT_EQ(mView.mListener.mReceived[0].text, "cavy");
        }
    }
    // 318 goes to the view only, not out on the pet data's queue.
    EXPECT_TRUE(mListener.mReceived.empty());
}

TEST_F(PetMessagesTest, IdeaCountCountsTheTextsFrom01Upward) {
    useTexts({"TB_IDEA_CAVY_01", "TB_IDEA_CAVY_02", "TB_IDEA_CAVY_03", "TB_IDEA_CAVY_04", "TB_IDEA_CAVY_05",
              "TB_IDEA_CAVY_07", "TB_IDEA_HARE_02"});
    // The count is taken while a pet loads, so the pet loaded before the texts existed has to go
    // first.
    data().clear();
    loadPets(R"(<Tamagotchi><Pets><Pet name="cavy" /><Pet name="hare" /></Pets></Tamagotchi>)");
    // Counting stops at the first gap: 01 to 05 give 5 and 07 is not reached. "hare" has no 01, so
    // its 02 does not count.
    EXPECT_EQ(pet("cavy").mIdeaCount, 5);
    EXPECT_EQ(pet("hare").mIdeaCount, 0);
}

TEST_F(PetMessagesTest, RegrowthStopsAtTheCapAndTheShownValueFollowsAtTheFillSpeed) {
    TgPet& cavy = pet("cavy");
    cavy.setHappiness(0.5f, true);
    cavy.mGrowthRate = 0.1f;
    cavy.mGrowthCap = 0.6f;
    petStateHapFillSpeed = 0.05f;
    mListener.mReceived.clear();

    // The target grows before the shown value follows. In the other order the shown value would
    // stay at 0.5 for this update.
    cavy.update(2); // target 0.5 + 0.2, held at 0.6; shown 0.5 + 0.1
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.6f);
    EXPECT_FLOAT_EQ(cavy.mShownHappiness, 0.6f);
    ASSERT_THAT(mListener.ids(), ElementsAre(316));

    // The shown value drops to 0.2 as well: the next update gives 0.2 + 0.05 = 0.25, where a start
    // from 0.6 would give 0.55.
    cavy.setHappiness(0.2f, true);
    mListener.mReceived.clear();
    cavy.mGrowthCap = 0.4f;
    cavy.update(1); // target 0.3; shown 0.25
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.3f);
    EXPECT_FLOAT_EQ(cavy.mShownHappiness, 0.25f);
    EXPECT_TRUE(mListener.mReceived.empty());
    cavy.mGrowthOn = false;
    // Two seconds could cover 0.1 but the gap is 0.05, so the shown value stops at the target and
    // posts 316 once.
    cavy.update(2); // no regrowth; shown reaches 0.3
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.3f);
    EXPECT_THAT(mListener.ids(), ElementsAre(316));
}

} // namespace
} // namespace pet_test

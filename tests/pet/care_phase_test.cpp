// The care phase: phone calls, opening the pet screen, the pet clock, wish spawning, spawn
// pauses and the sad-pet balancing.

#include "tests/pet/pet_fixture.h"

#include <gmock/gmock.h>

using namespace TamagotchiStuff;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace pet_test {
namespace {

// cavy and hare are freed on L3, mole never; apple serves cavy's hunger, ball hare's play.
constexpr const char* kCarePets = R"(<Tamagotchi>
  <Items>
    <Item name="apple" forWish="hunger" forPets="cavy"><IspyObj level="L1" names="apple_a" /></Item>
    <Item name="ball" forWish="play" forPets="hare"><IspyObj level="L1" names="ball_a" /></Item>
  </Items>
  <Pets><Pet name="cavy" freedOnLevel="L1" /><Pet name="hare" freedOnLevel="L1" /><Pet name="mole" /></Pets>
  <PhoneSettings alertsPreWait="5" alertPeriod="20" />
</Tamagotchi>)";

constexpr const char* kCareTables = R"(<WishSpawnSchemes>
  <WishSpawnScheme id="default"><WishSpawn type="hunger" period="4" wishDuration="6" /></WishSpawnScheme>
  <WishSpawnScheme id="calm"><WishSpawn type="play" period="1" /></WishSpawnScheme>
</WishSpawnSchemes>
<TamaWishSpawnPausesPerLevel>
  <TamaLevel name="L2">
    <ChangeSpawnPause name="cavy" time="0" pause="2" pauseRnd="0" />
    <ChangeSpawnPause name="cavy" time="5" pause="3" pauseRnd="0" />
  </TamaLevel>
</TamaWishSpawnPausesPerLevel>)";

class CarePhaseTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        useChain({"L1", "L2"});
        write("tama/tama_wish_tables.xml", kCareTables);
        loadPets(kCarePets);
    }
    // Starts L2 in phone mode with a balancing of the given limits.
    void start(int maxSadPets, int maxWishes, const std::string& factors = "sad,1;norm,1;happy,1") {
        write("tama/tama_balancing.xml",
              "<BalancingRules><Level name=\"L1\" maxSadPets=\"" + std::to_string(maxSadPets) +
                  "\" maxWishesForPet=\"" + std::to_string(maxWishes) +
                  "\" targetCommonHap=\"0.9\" wishCastTimeFactors=\"" + factors + "\" /></BalancingRules>");
        data().startLevel(PetMode::kPetScreen, "L2");
        mListener.mReceived.clear();
    }
    // The phone's pet view holds the waiting call where the player sees it (its 303).
    void seeCall() {
        Messaging::Message hold(kMsgPhoneHold, 0, nullptr, false);
        data().deliver(hold);
    }
    [[nodiscard]] std::vector<std::string> messagesOf(int id) {
        std::vector<std::string> out;
        for (const Received& r : mListener.mReceived)
            if (r.id == id) out.push_back(r.text);
        return out;
    }
};

TEST_F(CarePhaseTest, PhoneCallsComeAfterThePrewaitThenEveryPeriod) {
    start(2, 1);
    data().update(4.9f);
    EXPECT_THAT(mListener.mReceived, IsEmpty());
    data().update(0.2f);
    ASSERT_THAT(mListener.ids(), ElementsAre(302));
    const Received& call = mListener.mReceived[0];
    EXPECT_EQ(call.object, &data().mPhone);
    EXPECT_EQ(call.value, 0);
    EXPECT_EQ(data().mPendingCall, call.text);
    EXPECT_THAT(data().mCalledPets, IsEmpty()) << "not seen yet";
    EXPECT_FLOAT_EQ(data().mPhone.countdown, 20);
    EXPECT_EQ(data().mCallCount, 1);

    // The call waits for its answer: no other call comes meanwhile, and the next period counts
    // from the answer.
    data().update(100);
    EXPECT_EQ(mListener.mReceived.size(), 1u);
    data().enterTamaMode("L2");
    data().petScreenClosed();
    mListener.mReceived.clear();
    data().update(19.9f);
    EXPECT_EQ(mListener.mReceived.size(), 0u);
    data().update(0.2f);
    EXPECT_EQ(mListener.mReceived.size(), 1u);

    // The laboratory's own level has no phone.
    data().startLevel(PetMode::kPetLevel, "L2");
    mListener.mReceived.clear();
    data().update(100);
    EXPECT_THAT(mListener.mReceived, IsEmpty());
}

TEST_F(CarePhaseTest, ASadFreedPetIsAlwaysTheCaller) {
    start(2, 1);
    pet("hare").setHappiness(0.2f, true);
    mListener.mReceived.clear();
    for (int i = 0; i < 8; ++i) {
        data().update(30);
        data().mPendingCall.clear();
    }
    EXPECT_EQ(messagesOf(302), std::vector<std::string>(8, "hare"));
}

TEST_F(CarePhaseTest, EndingTheCarePhaseKeepsTheNextCallAtLeast30SecondsAway) {
    for (const auto& [left, after] : {std::pair{12.0f, 30.0f}, std::pair{45.0f, 45.0f}}) {
        SCOPED_TRACE(left);
        start(2, 1);
        data().mPhone.countdown = left;
        data().leaveTamaMode();
        EXPECT_FLOAT_EQ(data().mPhone.countdown, after);
        EXPECT_EQ(data().mCareState, TgData::kCareOver);
        ASSERT_THAT(mListener.ids(), ElementsAre(301));
        EXPECT_EQ(mListener.mReceived[0].text, "");
    }
}

TEST_F(CarePhaseTest, OpeningWithNoSadPetsAllowedMakesOnlyTheCallerSad) {
    start(0, 1);
    data().update(6);
    seeCall();
    const std::string caller = data().mCalledPets.at(0);
    mListener.mReceived.clear();
    data().enterTamaMode("L2");
    EXPECT_EQ(data().mCareState, TgData::kCareRunning);
    EXPECT_THAT(mListener.ids(), ElementsAre(315, 314, 305));
    EXPECT_EQ(mListener.mReceived[1].text, caller);
    const std::string other = caller == "cavy" ? "hare" : "cavy";
    EXPECT_EQ(pet(caller).mMoodLevel, kMoodSad);
    EXPECT_EQ(pet(other).mMoodLevel, kMoodNorm);
    // The 314 ran the balancing: sad (1) >= 0, so every pet not sad has floor 1.
    EXPECT_EQ(pet(other).mPenaltyFloor, 1);
    EXPECT_EQ(pet("mole").mPenaltyFloor, 1);
    EXPECT_EQ(pet(caller).mPenaltyFloor, 0);
}

// A call makes its pet sad only once the player has seen it on the phone: the opening answers
// the waiting call either way. A call seen and passed by ends with its level; one never seen
// (no phone, the screen held all along) waits for the next level.
TEST_F(CarePhaseTest, OnlyACallThePlayerSawMakesItsPetSad) {
    start(0, 1);
    data().update(6);
    const std::string caller = data().mPendingCall;
    ASSERT_FALSE(caller.empty());
    data().enterTamaMode("L2");
    EXPECT_EQ(data().countSadPets(), 0) << "an unseen call makes nobody sad";
    EXPECT_TRUE(data().mPendingCall.empty()) << "the opening answered it";
    data().petScreenClosed();

    // Unseen, the call goes on to the next level; seen there, it ends with that level.
    data().mPhone.countdown = 0;
    data().update(0.1f);
    const std::string waiting = data().mPendingCall;
    ASSERT_FALSE(waiting.empty());
    data().startLevel(PetMode::kPetScreen, "L2");
    EXPECT_EQ(data().mPendingCall, waiting);
    seeCall();
    EXPECT_THAT(data().mCalledPets, ElementsAre(waiting));
    data().startLevel(PetMode::kPetScreen, "L2");
    EXPECT_TRUE(data().mPendingCall.empty());
    EXPECT_THAT(data().mCalledPets, IsEmpty());
    data().enterTamaMode("L2");
    EXPECT_EQ(data().countSadPets(), 0);

    // Seen and answered: the caller is sad.
    data().petScreenClosed();
    data().mPhone.countdown = 0;
    data().update(0.1f);
    seeCall();
    const std::string seen = data().mPendingCall;
    data().enterTamaMode("L2");
    EXPECT_EQ(pet(seen).mMoodLevel, kMoodSad);
    EXPECT_FLOAT_EQ(pet(seen).mShownHappiness, 0.3f);
}

// A care phase ended keeps the next call a whole period away. A pet left needing care when the
// screen closes calls within 20 s, and is the caller; a call's answer never raises a pet that is
// already lower.
TEST_F(CarePhaseTest, AfterACareTheNextCallIsAPeriodAwayAndANeedyPetCallsSoon) {
    start(0, 1);
    pet("cavy").setHappiness(0.95f, true);
    pet("hare").setHappiness(0.95f, true);
    data().enterTamaMode("L2");
    data().mPhone.alertPeriod = 200;
    data().mPhone.countdown = 12;
    data().leaveTamaMode();
    EXPECT_FLOAT_EQ(data().mPhone.countdown, 200) << "a whole period after a care";

    pet("hare").setHappiness(0.2f, true);
    data().enterTamaMode("L2");
    data().petScreenClosed();
    EXPECT_FLOAT_EQ(data().mPhone.countdown, 20);
    mListener.mReceived.clear();
    data().update(20.1f);
    EXPECT_EQ(messagesOf(302), std::vector<std::string>{"hare"});
    seeCall();
    data().enterTamaMode("L2");
    EXPECT_FLOAT_EQ(pet("hare").mShownHappiness, 0.2f) << "the answer never raises a lower pet";
    EXPECT_EQ(pet("hare").mMoodLevel, kMoodSad);
}

TEST_F(CarePhaseTest, OpeningMakesUpToMaxSadPetsSad) {
    start(2, 1);
    pet("cavy").showIdea(6);
    data().enterTamaMode("L2");
    EXPECT_EQ(data().countSadPets(), 2);
    EXPECT_EQ(pet("mole").mMoodLevel, kMoodNorm); // not freed
    EXPECT_EQ(pet("cavy").idea(), nullptr);
    EXPECT_THAT(messagesOf(305), ElementsAre(""));
}

TEST_F(CarePhaseTest, CarePhaseEndsWhenEveryFreedPetIsContent) {
    start(2, 0);
    data().enterTamaMode("L2");
    EXPECT_EQ(data().countSadPets(), 2);
    petStateHapFillSpeed = 10;
    data().tick(0.1f);
    EXPECT_EQ(data().mCareState, TgData::kCareRunning);
    pet("cavy").setHappiness(0.95f, true);
    pet("hare").setHappiness(0.9f, true);
    mListener.mReceived.clear();
    data().tick(0.1f);
    EXPECT_EQ(data().mCareState, TgData::kCareOver);
    EXPECT_THAT(mListener.ids(), ElementsAre(301));
    EXPECT_FLOAT_EQ(data().mLevelTime, 0.2f);
}

// The opening a call brought answers it: the caller is made sad once. Opened again without a
// new call the screen finds the pets as the care left them, and content pets that needed no
// care there earn nothing: the phase runs on until the screen closes. The next call's opening
// makes its caller sad again.
TEST_F(CarePhaseTest, AnOpeningAnswersItsCallAndContentPetsEarnNoReward) {
    start(0, 0);
    petStateHapFillSpeed = 10;
    data().update(6);
    seeCall();
    const std::string caller = data().mCalledPets.at(0);
    data().enterTamaMode("L2");
    EXPECT_EQ(pet(caller).mMoodLevel, kMoodSad);
    EXPECT_THAT(data().mCalledPets, IsEmpty());
    data().tick(0.1f);
    pet(caller).setHappiness(1.0f, true);
    mListener.mReceived.clear();
    data().tick(0.1f);
    EXPECT_THAT(mListener.ids(), Contains(301)) << "the care it needed earns the reward";
    data().mCareState = TgData::kCareOver; // the screen closed

    mListener.mReceived.clear();
    data().enterTamaMode("L2");
    for (int i = 0; i < 20; ++i)
        data().tick(0.1f);
    EXPECT_FLOAT_EQ(pet(caller).mShownHappiness, 1.0f) << "no call since the care";
    EXPECT_EQ(data().mCareState, TgData::kCareRunning);
    EXPECT_THAT(mListener.ids(), Not(Contains(301)));

    data().mCareState = TgData::kCareOver;
    data().update(data().mPhone.countdown + 0.1f);
    seeCall();
    const std::string next = data().mCalledPets.at(0);
    data().enterTamaMode("L2");
    EXPECT_EQ(pet(next).mMoodLevel, kMoodSad);
}

TEST_F(CarePhaseTest, WithoutBalancingOnlyTheCallerTurnsSadAndOnlyClosingEndsThePhase) {
    write("tama/tama_balancing.xml", "<BalancingRules />");
    data().startLevel(PetMode::kPetScreen, "L2");
    ASSERT_EQ(data().balancing(), nullptr);
    data().update(6);
    seeCall();
    const std::string caller = data().mCalledPets.at(0);
    const std::string other = caller == "cavy" ? "hare" : "cavy";
    data().enterTamaMode("L2");
    EXPECT_EQ(data().countSadPets(), 1);
    EXPECT_EQ(pet(caller).mMoodLevel, kMoodSad);
    EXPECT_EQ(pet(other).mPenaltyFloor, 0); // the balancing leaves the floors alone
    EXPECT_EQ(pet("mole").mPenaltyFloor, 0);
    petStateHapFillSpeed = 10;
    pet("cavy").setHappiness(1.0f, true);
    pet("hare").setHappiness(1.0f, true);
    mListener.mReceived.clear();
    for (int i = 0; i < 20; ++i)
        data().tick(0.1f);
    EXPECT_EQ(data().mCareState, TgData::kCareRunning);
    EXPECT_THAT(mListener.ids(), Not(Contains(301)));
    EXPECT_EQ(pet("cavy").liveWishCount() + pet("hare").liveWishCount(), 0); // no wish spawns either
    data().leaveTamaMode();
    EXPECT_EQ(data().mCareState, TgData::kCareOver);
}

TEST_F(CarePhaseTest, WishesSpawnFromTheSchemeAndReArmFromThePeriod) {
    start(2, 1);
    data().mCareState = TgData::kCareOver;
    pet("hare").mWishesBlocked = true;
    // Random phase: the first hunger wish comes within one period.
    for (int i = 0; i < 41 && pet("cavy").liveWishCount() == 0; ++i)
        data().tick(0.1f);
    ASSERT_EQ(pet("cavy").liveWishCount(), 1u);
    EXPECT_THAT(messagesOf(308), ElementsAre("cavy"));
    const SpawnSlot& slot = data().mSpawnStates["cavy"].slots.at(0);
    EXPECT_FLOAT_EQ(slot.period, 4);
    EXPECT_FLOAT_EQ(slot.elapsed, 0);
    // With the wish still live its slot re-arms instead of spawning a second one.
    data().tick(4.5f);
    EXPECT_EQ(pet("cavy").liveWishCount(), 1u);
    EXPECT_FLOAT_EQ(data().mSpawnStates["cavy"].slots.at(0).elapsed, 0);
    EXPECT_EQ(pet("hare").liveWishCount(), 0u);
}

// With its most live wishes the pet's wish timers stand still, however long the wish stays (also
// past its expiry): once it is fulfilled the next wish of the slot comes a whole period later,
// not at once.
TEST_F(CarePhaseTest, AtItsMostWishesAPetsTimersStandStillSoTheNextWishComesAPeriodAfterTheFulfilment) {
    start(2, 1);
    data().mCareState = TgData::kCareOver;
    pet("hare").mWishesBlocked = true;
    for (int i = 0; i < 41 && pet("cavy").liveWishCount() == 0; ++i)
        data().tick(0.1f);
    ASSERT_EQ(pet("cavy").liveWishCount(), 1u);
    for (int i = 0; i < 100; ++i)
        data().tick(0.1f);
    EXPECT_FLOAT_EQ(data().mSpawnStates["cavy"].slots.at(0).elapsed, 0)
        << "ten seconds, the wish expired meanwhile";
    ASSERT_EQ(data().applyItem("cavy", "apple"), 0);
    ASSERT_EQ(pet("cavy").liveWishCount(), 0u);
    mListener.mReceived.clear();
    for (int i = 0; i < 39; ++i)
        data().tick(0.1f);
    EXPECT_TRUE(messagesOf(308).empty()) << "3.9 s after the fulfilment";
    data().tick(0.2f);
    EXPECT_THAT(messagesOf(308), ElementsAre("cavy")) << "the period of 4 s after it";
}

TEST_F(CarePhaseTest, WishesThatCannotSpawn) {
    struct Case {
        const char* name;
        int maxWishes;
        const char* factors;
        const char* scheme;
    };
    const Case cases[] = {
        {"no wishes allowed", 0, "sad,1;norm,1;happy,1", "default"},
        {"no factor for the mood runs backwards", 1, "sad,1;happy,1", "default"},
        {"no item serves the type", 1, "sad,1;norm,1;happy,1", "calm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(2, c.maxWishes, c.factors);
        data().mCareState = TgData::kCareRunning;
        // Refresh the cast factor for this level's balancing.
        pet("cavy").setMoodLevel(kMoodNorm, false, false);
        const auto& list = data().mSpawnSchemes[c.scheme];
        data().mSpawnStates["cavy"].setScheme(c.scheme, list, false);
        for (int i = 0; i < 20; ++i)
            data().tick(1);
        EXPECT_EQ(pet("cavy").liveWishCount(), 0u);
    }
}

TEST_F(CarePhaseTest, SchemeSwitchesWaitWhileWishesAreBlocked) {
    start(2, 1);
    data().mCareState = TgData::kCareOver;
    PetSpawnState& state = data().mSpawnStates["cavy"];
    state.switches.push_back(SchemeSwitch{1, "calm"});
    pet("cavy").mWishesBlocked = true;
    data().tick(2);
    EXPECT_EQ(state.scheme, "default");
    pet("cavy").mWishesBlocked = false;
    data().tick(0.01f);
    EXPECT_EQ(state.scheme, "calm");
    EXPECT_THAT(state.switches, IsEmpty());
    ASSERT_EQ(state.slots.size(), 1u);
    EXPECT_FLOAT_EQ(state.slots[0].elapsed, 0);
}

TEST_F(CarePhaseTest, ASchemeTheTablesLackGivesNoSlotsUntilASwitch) {
    write("tama/tama_wish_tables.xml", R"(<WishSpawnSchemes>
  <WishSpawnScheme id="calm"><WishSpawn type="play" period="1" /></WishSpawnScheme>
</WishSpawnSchemes>
<TamaSettingsPerLevel>
  <TamaLevel name="L2"><SwitchScheme name="cavy" time="2" scheme="calm" /></TamaLevel>
</TamaSettingsPerLevel>)");
    start(2, 1);
    data().mCareState = TgData::kCareOver;
    PetSpawnState& state = data().mSpawnStates["cavy"];
    EXPECT_EQ(state.scheme, "default");
    EXPECT_THAT(state.slots, IsEmpty());
    data().tick(1);
    EXPECT_THAT(state.slots, IsEmpty());
    data().tick(1.5f);
    EXPECT_EQ(state.scheme, "calm");
    EXPECT_EQ(state.slots.size(), 1u);
}

TEST_F(CarePhaseTest, TurningHappyStartsTheSpawnPauseAndSadnessClearsIt) {
    start(2, 1);
    data().mCareState = TgData::kCareOver;
    pet("cavy").setHappiness(1.0f, true);
    EXPECT_FLOAT_EQ(data().mSpawnStates["cavy"].pause, 2);
    data().mLevelTime = 6;
    pet("cavy").setHappiness(0.5f, true);
    pet("cavy").setHappiness(1.0f, true);
    EXPECT_FLOAT_EQ(data().mSpawnStates["cavy"].pause, 3);
    EXPECT_FLOAT_EQ(data().spawnPauseFor("hare"), 0);
    data().makePetSad(pet("cavy"));
    EXPECT_FLOAT_EQ(data().mSpawnStates["cavy"].pause, 0);
    EXPECT_EQ(pet("cavy").mMoodLevel, kMoodSad);
}

TEST_F(CarePhaseTest, SadPetBalancing) {
    // Five freed pets; happiness below 0.5301 counts as at risk.
    data().clear();
    loadPets(R"(<Tamagotchi><Pets><Pet name="a" freedOnLevel="L1" /><Pet name="b" freedOnLevel="L1" />
      <Pet name="c" freedOnLevel="L1" /><Pet name="d" freedOnLevel="L1" /><Pet name="e" freedOnLevel="L1" />
      </Pets></Tamagotchi>)");
    struct Case {
        const char* name;
        int maxSad;
        std::vector<float> happiness;
        std::vector<float> floorsBefore;
        std::vector<float> floorsAfter;
    };
    const Case cases[] = {
        {"enough sad pets", 1, {0.2f, 0.5f, 0.8f, 0.8f, 0.8f}, {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}},
        {"too few at risk", 4, {0.2f, 0.5f, 0.5f, 0.8f, 0.8f}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
        {"extra at-risk pets closed", 2, {0.2f, 0.5f, 0.5f, 0.5f, 0.8f}, {0, 0, 0, 0, 0}, {0, 0, 1, 1, 0}},
        {"closed at-risk pets reopened", 3, {0.2f, 0.5f, 0.5f, 0.5f, 0.8f}, {1, 1, 1, 0, 1}, {1, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.maxSad, 1);
        for (std::size_t i = 0; i < 5; ++i) {
            TgPet& p = *data().pets()[i];
            p.setHappiness(c.happiness[i], true);
            p.mPenaltyFloor = c.floorsBefore[i];
        }
        std::vector<TgPet*> atRisk;
        EXPECT_EQ(data().collectAtRiskPets(atRisk),
                  static_cast<int>(std::count_if(c.happiness.begin(), c.happiness.end(),
                                                 [](float h) { return h == 0.5f; })));
        data().balanceSadPets();
        std::vector<float> floors;
        for (const auto& p : data().pets())
            floors.push_back(p->mPenaltyFloor);
        EXPECT_EQ(floors, c.floorsAfter);
    }
}

} // namespace
} // namespace pet_test

// The pet data: its files, the level start (balancing, phone settings, wish tables, pets,
// inventory) and item application with its result codes.

#include "tests/pet/pet_fixture.h"

#include "hidden_object/c2_ispy_board_seams.h"
#include "pet/pet_services.h"
#include "scene/level.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace TamagotchiStuff;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace pet_test {
namespace {

// Pets freed on L1 (cavy), on L3 (hare) and never (mole); items for each wish type.
constexpr const char* kPets = R"(<Tamagotchi hintRefillSpeed="3.5">
  <Items>
    <Item name="apple" forWish="hunger" forPets="cavy ; hare,,">
      <Inventory needHideCursor="1" />
      <IspyObj level="L1" names="apple_a, apple_b" />
      <IspyObj level="L3" names="apple_c" />
    </Item>
    <Item name="ball" forWish="play" forPets="hare"><IspyObj level="L2" names="ball_a" /></Item>
    <Item name="pill" forWish="health" forPets="cavy" />
  </Items>
  <Pets>
    <Pet name="cavy" freedOnLevel="L1" />
    <Pet name="hare" freedOnLevel="L3" />
    <Pet name="mole" />
  </Pets>
  <Wishes>
    <Wish type="hunger" icon="a.png" iconInactive="b.png" />
    <Wish type="hunger" icon="c.png" iconInactive="d.png" />
  </Wishes>
  <PhoneSettings alertsPreWait="5" alertPeriod="20" alertPeriodRnd="0" alertDuration="3" roomViewPeriod="7" />
</Tamagotchi>)";

constexpr const char* kBalancing = R"(<BalancingRules>
  <Level name="L1" maxSadPets="2" targetCommonHap="0.9" maxWishesForPet="2" wishPenaltyPrewait="1.5"
         wishCastTimeFactors="sad,2; norm,1;happy,0.5;grumpy,9;lonely"
         penaltyPetAndItemIncompatible="0.1" penaltyWrongPetAlthoughWishAndItemSuite="0.2" />
  <Level name="L2" tryCopyFrom="L1" maxSadPets="9" />
  <Level name="L3" maxSadPets="3" />
  <Level name="L5" tryCopyFrom="L4" maxSadPets="9" />
  <Level name="Side" maxSadPets="7" />
</BalancingRules>)";

constexpr const char* kTables = R"(<WishSpawnSchemes>
  <WishSpawnScheme id="default"><WishSpawn type="hunger" period="4" wishDuration="6" penalty="0.1" bonus="0.2" /></WishSpawnScheme>
  <WishSpawnScheme id="calm"><WishSpawn type="play" period="9" penaltyPrewait="2" /></WishSpawnScheme>
</WishSpawnSchemes>
<TamaWishSpawnPausesPerLevel>
  <TamaLevel name="default"><ChangeSpawnPause name="cavy" time="0" pause="1" pauseRnd="0" /></TamaLevel>
  <TamaLevel name="L2"><ChangeSpawnPause name="cavy" time="0" pause="2" pauseRnd="0" /></TamaLevel>
  <TamaLevel name="L2"><ChangeSpawnPause name="cavy" time="5" pause="3" pauseRnd="0" /></TamaLevel>
  <TamaLevel name="Side" />
</TamaWishSpawnPausesPerLevel>
<TamaSettingsPerLevel>
  <TamaLevel name="default"><SwitchScheme name="cavy" time="0" scheme="default-switch" /></TamaLevel>
  <TamaLevel name="L1"><SwitchScheme name="cavy" time="10" scheme="calm" /></TamaLevel>
  <TamaLevel name="L3"><SwitchScheme name="cavy" time="20" scheme="calm" /></TamaLevel>
</TamaSettingsPerLevel>)";

class PetDataTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        useChain({"L1", "L2", "L3", "L4", "L5"}, {"Side"});
        write("tama/tama_balancing.xml", kBalancing);
        write("tama/tama_wish_tables.xml", kTables);
        loadPets(kPets);
        mView.mLevel = &mLevel;
    }
    void start(PetMode mode, const std::string& level) {
        data().startLevel(mode, level);
        mListener.mReceived.clear();
        mView.mCalls.clear();
    }
    [[nodiscard]] std::vector<std::string> freedPets() {
        std::vector<std::string> names;
        for (const auto& p : data().pets())
            if (p->mFreed) names.push_back(p->mName);
        return names;
    }
    [[nodiscard]] std::vector<std::string> switches(const std::string& name) {
        std::vector<std::string> out;
        for (const SchemeSwitch& s : data().mSpawnStates[name].switches)
            out.push_back(s.scheme + "@" + std::to_string(static_cast<int>(s.time)));
        return out;
    }
    [[nodiscard]] std::vector<float> pauses(const std::string& name) {
        std::vector<float> out;
        for (const SpawnPauseChange& p : data().mSpawnStates[name].pauseChanges)
            out.push_back(p.pause);
        return out;
    }

    ispy::Level mLevel;
};

TEST_F(PetDataTest, ReadsThePetFile) {
    EXPECT_TRUE(data().mLoaded);
    EXPECT_FLOAT_EQ(data().mHintRefillSpeed, 3.5f);
    ASSERT_EQ(data().items().size(), 3u);
    const TgItem& apple = *data().items()[0];
    EXPECT_THAT(apple.mForPets, ElementsAre("cavy", "hare"));
    ASSERT_NE(apple.mInventory, nullptr);
    EXPECT_TRUE(apple.mNeedUseInventory);
    EXPECT_TRUE(apple.mNeedHideCursor);
    ASSERT_EQ(apple.mSpots.size(), 3u);
    EXPECT_EQ(apple.mSpots[2].level, "L3");
    EXPECT_EQ(apple.mSpots[2].objectName, "apple_c");
    EXPECT_EQ(data().items()[2]->mInventory, nullptr);
    EXPECT_EQ(data().findItem("L1", "apple_b"), &apple);
    EXPECT_EQ(data().findItem("L2", "apple_b"), nullptr);
    EXPECT_EQ(data().findItemByName("ball"), data().items()[1].get());
    EXPECT_EQ(data().findPet("mole")->freedOnLevel(), "");
    ASSERT_NE(data().wishDesc("hunger"), nullptr);
    EXPECT_EQ(data().wishDesc("play"), nullptr);
    EXPECT_TRUE(data().hasItemForWish(pet("cavy"), "hunger"));
    EXPECT_FALSE(data().hasItemForWish(pet("cavy"), "health")); // no spot
    EXPECT_FALSE(data().hasItemForWish(pet("cavy"), "play"));   // not for cavy
}

TEST_F(PetDataTest, AMissingElementLeavesAnEmptyModel) {
    data().clear();
    data().loadFromXml(XmlNode());
    EXPECT_TRUE(data().mLoaded);
    EXPECT_THAT(data().pets(), IsEmpty());
    data().startLevel(PetMode::kPetScreen, "L2");
    data().update(100);
    data().enterTamaMode("L2");
    EXPECT_EQ(data().mCareState, TgData::kCareIdle);
    EXPECT_THAT(mListener.mReceived, IsEmpty());
}

TEST_F(PetDataTest, FreedPetsFollowTheStoryChainBeforeTheLevel) {
    struct Case {
        const char* level;
        std::vector<std::string> freed;
        int places;
    };
    const Case cases[] = {
        {"L1", {}, 1},               // cavy waits for L1 itself
        {"L2", {"cavy"}, 2},         // nobody waits: freed + 1
        {"L3", {"cavy"}, 2},         // hare waits for L3
        {"L4", {"cavy", "hare"}, 3}, // mole is never freed
        {"Side", {}, 1},             // off the chain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(PetMode::kPetScreen, c.level);
        EXPECT_EQ(freedPets(), c.freed);
        EXPECT_EQ(data().hasActivePets(), !c.freed.empty());
        EXPECT_EQ(data().countPetPlaces(c.level), c.places);
    }
}

TEST_F(PetDataTest, LevelStartResetsThePets) {
    start(PetMode::kPetScreen, "L4");
    TgPet& cavy = pet("cavy");
    cavy.addWish(TgWishParams());
    cavy.mPenaltyFloor = 1;
    cavy.mWishesBlocked = true;
    cavy.setHappiness(0.1f, true);
    mListener.mReceived.clear();

    data().startLevel(PetMode::kPetLevel, "L4");
    EXPECT_EQ(cavy.liveWishCount(), 0u);
    EXPECT_EQ(cavy.mPenaltyFloor, 0);
    EXPECT_FALSE(cavy.mWishesBlocked);
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.99f);
    EXPECT_EQ(cavy.mMoodLevel, kMoodNorm);
    EXPECT_FALSE(cavy.mWishesOnPhone);
    EXPECT_EQ(cavy.mGrowthRate, 0);
    EXPECT_EQ(cavy.mGrowthCap, 0);
    EXPECT_FLOAT_EQ(pet("mole").mGrowthRate, 0.05f);
    EXPECT_FLOAT_EQ(pet("mole").mGrowthCap, 0.99f);
    // The wish went without a message; the happiness reset reports 315 and 314 for cavy only.
    EXPECT_THAT(mListener.ids(), ElementsAre(315, 314));
    EXPECT_THAT(mView.mCalls, ElementsAre("clear", "scroll", "mode 2"));
}

TEST_F(PetDataTest, PhoneSettingsAndBalancingAreReadAtLevelStart) {
    start(PetMode::kPetScreen, "L2");
    EXPECT_FLOAT_EQ(data().mPhone.countdown, 5);
    EXPECT_FLOAT_EQ(data().mPhone.alertPeriod, 20);
    EXPECT_FLOAT_EQ(data().mPhone.alertDuration, 3);
    EXPECT_FLOAT_EQ(data().mPhone.roomViewPeriod, 7);
    const TgBalancing* balancing = data().balancing();
    ASSERT_NE(balancing, nullptr); // L1's, copied by L2
    EXPECT_EQ(balancing->maxSadPets, 2);
    EXPECT_EQ(balancing->maxWishesForPet, 2);
    EXPECT_FLOAT_EQ(balancing->targetCommonHap, 0.9f);
    EXPECT_FLOAT_EQ(data().defaultPenaltyPrewait(), 1.5f);
    struct Case {
        int level;
        float factor;
    };
    for (const Case& c :
         {Case{kMoodSad, 2}, Case{kMoodNorm, 1}, Case{kMoodHappy, 0.5f}, Case{kMoodNone, 9}, Case{5, -1}}) {
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(balancing->castTimeFactor(c.level), c.factor);
    }
    // The spawn entries take the level's prewait unless they give their own.
    EXPECT_FLOAT_EQ(data().mSpawnSchemes["default"][0].penaltyPrewait, 1.5f);
    EXPECT_FLOAT_EQ(data().mSpawnSchemes["calm"][0].penaltyPrewait, 2);
    EXPECT_FLOAT_EQ(pet("cavy").mCastFactor, 1);
}

TEST_F(PetDataTest, BalancingLookupWithTryCopyFromAndOffTheChain) {
    // L5 copies from L4, which has no element: the nearest chain level before L4 with one, L3.
    start(PetMode::kPetScreen, "L5");
    ASSERT_NE(data().balancing(), nullptr);
    EXPECT_EQ(data().balancing()->maxSadPets, 3);
    // L4 has none: the nearest before it.
    start(PetMode::kPetScreen, "L4");
    ASSERT_NE(data().balancing(), nullptr);
    EXPECT_EQ(data().balancing()->maxSadPets, 3);
    // Off the chain only the level's own element counts.
    start(PetMode::kPetScreen, "Side");
    ASSERT_NE(data().balancing(), nullptr);
    EXPECT_EQ(data().balancing()->maxSadPets, 7);
    EXPECT_EQ(data().balancing()->maxWishesForPet, 0);
    EXPECT_THAT(data().balancing()->castTimeFactors, IsEmpty());
    start(PetMode::kPetScreen, "Nowhere");
    EXPECT_EQ(data().balancing(), nullptr);
}

TEST_F(PetDataTest, PausesAndSwitchesFallBack) {
    struct Case {
        const char* level;
        std::vector<float> pauses;
        std::vector<std::string> switches;
    };
    const Case cases[] = {
        {"L1", {1}, {"calm@10"}},           // L1's own switch; pauses from "default"
        {"L2", {2, 3}, {"calm@10"}},        // both L2 pause entries; switch from L1 on the chain
        {"L4", {1}, {"calm@20"}},           // nearest chain level first: L3
        {"Side", {}, {"default-switch@0"}}, // a TamaLevel without entries still matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(PetMode::kPetScreen, c.level);
        EXPECT_EQ(pauses("cavy"), c.pauses);
        EXPECT_EQ(switches("cavy"), c.switches);
        EXPECT_EQ(data().mSpawnStates["cavy"].scheme, "default");
        EXPECT_EQ(data().mSpawnStates["cavy"].slots.size(), 1u);
    }
}

TEST_F(PetDataTest, InventoryCollectsPassedSpotsInPhoneModeOnly) {
    start(PetMode::kPetScreen, "L3");
    // L1's two apple spots and L2's ball, each as its own object of the view's level.
    EXPECT_EQ(mLevel.getObjects().size(), 3u);
    data().startLevel(PetMode::kPetScreen, "L3");
    EXPECT_THAT(mView.mCalls, ElementsAre("clear", "add apple", "add apple", "add ball", "scroll", "mode 1"));
    const ispy::Object& added = *mLevel.getObjects().back();
    EXPECT_EQ(added.mName, "ball");
    EXPECT_EQ(added.mLevel, &mLevel);

    mView.mCalls.clear();
    data().startLevel(PetMode::kPetLevel, "L3");
    EXPECT_THAT(mView.mCalls, ElementsAre("clear", "scroll", "mode 2"));

    // A found object goes to the pet inventory once; its own inventory data is dropped.
    ispy::Object found;
    found.inventory = std::make_unique<ispy::Object::InventoryData>();
    data().collectItem("apple_c", "L3", &found);
    data().collectItem("apple_c", "L3", nullptr);
    EXPECT_THAT(mView.mCalls, ElementsAre("clear", "scroll", "mode 2", "add apple"));
    EXPECT_EQ(found.inventory, nullptr);
    EXPECT_TRUE(mLevel.getObjects().back()->hideCursorOnUse);
}

TEST_F(PetDataTest, NothingHappensWithTheFeatureOff) {
    petFeatureOff = true;
    data().startLevel(PetMode::kPetScreen, "L4");
    EXPECT_EQ(data().mLevelMode, PetMode::kNone);
    EXPECT_FALSE(data().hasActivePets());
    EXPECT_THAT(mView.mCalls, IsEmpty());
}

TEST_F(PetDataTest, ApplyItemResultCodes) {
    struct Case {
        const char* name;
        const char* pet;
        const char* item;
        std::vector<std::string> wishes; // live wishes of the pet before
        int result;
        float happiness; // target after, from 0.5
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"no wish of the type, even with another", "cavy", "pill", {"hunger"}, TgData::kNoWish, 0.5f, {}},
        {"another pet's item it wishes for", "cavy", "ball", {"play"}, TgData::kWishedButOtherPets, 0.3f, {}},
        {"another pet's item", "cavy", "ball", {"hunger"}, TgData::kNotForPet, 0.4f, {}},
        {"two wishes of the type",
         "cavy",
         "apple",
         {"hunger", "hunger"},
         TgData::kApplied,
         0.7f,
         {304, 310, 309, 309}},
        {"unknown pet", "dodo", "apple", {"hunger"}, TgData::kNoPet, 0.5f, {}},
        {"unknown item", "cavy", "stone", {"hunger"}, TgData::kNoItem, 0.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(PetMode::kPetScreen, "L2");
        TgPet& cavy = pet("cavy");
        cavy.setHappiness(0.5f, true);
        for (const std::string& type : c.wishes) {
            TgWishParams params;
            params.type = type;
            params.bonus = 0.2f;
            cavy.addWish(params);
        }
        mListener.mReceived.clear();
        EXPECT_EQ(data().applyItem(c.pet, c.item), c.result);
        EXPECT_FLOAT_EQ(cavy.mTargetHappiness, c.happiness);
        EXPECT_EQ(cavy.liveWishCount(), c.result == TgData::kApplied ? 0u : c.wishes.size());
        EXPECT_EQ(mListener.ids(), c.messages);
    }
}

TEST_F(PetDataTest, TheTutorialsFirstStepsBlockItemsBeforeTheNameChecks) {
    start(PetMode::kPetScreen, "L2");
    mView.mTutorialRunning = true;
    for (const int step : {0, 1}) {
        mView.mTutorialStep = step;
        EXPECT_EQ(data().applyItem("dodo", "stone"), TgData::kTutorialBlocks);
    }
    mView.mTutorialStep = 2;
    EXPECT_EQ(data().applyItem("dodo", "stone"), TgData::kNoPet);
}

TEST_F(PetDataTest, ForwardsPetMessagesAndActsOnIdeas) {
    start(PetMode::kPetScreen, "L2");
    TgPet& cavy = pet("cavy");
    // 317 asks the pet to show an idea; 320 clears it; both are forwarded too.
    TamaMsg show("cavy", kMsgShowIdea, 6);
    data().deliver(show);
    ASSERT_NE(cavy.idea(), nullptr);
    TamaMsg clearIdea("cavy", kMsgClearIdea, 0);
    data().deliver(clearIdea);
    EXPECT_EQ(cavy.idea(), nullptr);
    Messaging::Message hold(kMsgPhoneHold);
    data().deliver(hold);
    EXPECT_THAT(mListener.ids(), ElementsAre(317, 320, 303));
}

TEST_F(PetDataTest, NamesThatMatchNothingAreSkippedAndLogged) {
    write("tama/tama_balancing.xml", R"(<BalancingRules>
  <Level name="Self" tryCopyFrom="Self" maxSadPets="1" />
  <Level name="A" tryCopyFrom="B" /><Level name="B" tryCopyFrom="A" />
</BalancingRules>)");
    write("tama/tama_wish_tables.xml", R"(<WishSpawnSchemes />
<TamaWishSpawnPausesPerLevel><TamaLevel name="default"><ChangeSpawnPause name="ghost" time="0" pause="1" /></TamaLevel></TamaWishSpawnPausesPerLevel>
<TamaSettingsPerLevel><TamaLevel name="default"><SwitchScheme name="ghost" time="0" scheme="calm" /></TamaLevel></TamaSettingsPerLevel>)");
    PetApp* app = mApp.get();
    struct Case {
        const char* level;
        const char* balancingLine;
    };
    const Case cases[] = {
        {"Self", "Pets: the balancing of \"Self\" copies itself through \"Self\"; no balancing"},
        {"A", "Pets: the balancing of \"A\" copies itself through \"A\"; no balancing"},
        {"Nowhere", "Pets: no balancing for \"Nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        app->mLog.clear();
        start(PetMode::kPetScreen, c.level);
        EXPECT_EQ(data().balancing(), nullptr);
        EXPECT_THAT(app->mLog, ElementsAre(c.balancingLine, "Pets: a spawn pause names no pet: \"ghost\"",
                                           "Pets: a scheme switch names no pet: \"ghost\""));
        EXPECT_TRUE(data().mSpawnStates["cavy"].pauseChanges.empty());
        EXPECT_TRUE(data().mSpawnStates["cavy"].switches.empty());
    }

    app->mLog.clear();
    data().collectItem("no_such_object", "Self", nullptr);
    TamaMsg show("ghost", kMsgShowIdea, 6);
    data().deliver(show);
    TamaMsg clearIdea("ghost", kMsgClearIdea, 0);
    data().deliver(clearIdea);
    TamagotchiStuff::installFeedingView(nullptr);
    pet("cavy").showIdea(6); // no pet view: nothing to tell
    TamagotchiStuff::installFeedingView(&mView);
    EXPECT_THAT(app->mLog, ElementsAre("Pets: \"no_such_object\" on \"Self\" is no item spot",
                                       "Pets: message 317 names no pet: \"ghost\"",
                                       "Pets: message 320 names no pet: \"ghost\"",
                                       "Pets: no pet view for the idea of \"cavy\""));
}

} // namespace
} // namespace pet_test

namespace pet_test {
namespace {

// The boards' tutorial rules and the phone's pet view listen to the pet data through the pet
// service's seams. When the game's pet service goes first (the application empties the pet before
// it deletes the last board), those listeners could no longer unsubscribe when they go later:
// the pet data lets go of them with the service, so a later game never reaches them.
TEST_F(PetDataTest, TheGoingPetServiceLetsGoOfEveryListener) {
    RecordingListener late;
    {
        TamagotchiStuff::TgPetService service;
        const auto& seam = c2ISpyBoardSeams().petMessageQueue;
        ASSERT_TRUE(seam);
        seam()->subscribeRange(300, 321, false, &late);
    }
    EXPECT_FALSE(c2ISpyBoardSeams().petMessageQueue);
    loadPets(R"(<Tamagotchi><Pets><Pet name="cavy" /></Pets></Tamagotchi>)");
    TamagotchiStuff::TamaMsg message("cavy", kMsgHappinessShown, 0);
    data().onMessage(message);
    EXPECT_TRUE(late.mReceived.empty());
}

} // namespace
} // namespace pet_test

namespace pet_test {
namespace {

// data/'s pet file against data/'s levels: every item spot names an object of its level, and
// every kind of item there is for a pet (a pet wishes for each kind that has an item) lies on the
// level where the pet is freed or earlier: the pet screen holds the items of the levels before a
// level from its start, so no wish asks for what the player cannot have (the verandah's feeding
// tutorial, which may come before its own finds, among them).
TEST(ShippedPetData, ItemSpotsNameObjectsAndEveryPetsItemsComeNoLaterThanThePet) {
    const std::string dir = std::string(PROJECT_DATA_DIR) + "/";
    const XmlDocument levels(dir + "levels.xml");
    std::map<std::string, std::pair<std::string, std::string>> records; // name -> (file, after)
    std::vector<std::string> chain;
    for (XmlNode level = levels.child("Level"); level.isValid(); level.next()) {
        records[level.getString("name")] = {level.getString("xml_cfg_path"), level.getString("level_after")};
        if (chain.empty()) chain.push_back(level.getString("name"));
    }
    while (records.count(chain.back()) && !records[chain.back()].second.empty() &&
           chain.size() < records.size())
        chain.push_back(records[chain.back()].second);
    const auto position = [&](const std::string& level) {
        return static_cast<std::size_t>(std::find(chain.begin(), chain.end(), level) - chain.begin());
    };
    const auto metaHasObject = [&](const std::string& level, const std::string& object) {
        std::string file = records[level].first;
        file.insert(file.rfind(".xml"), "_meta");
        const XmlDocument meta(dir + file);
        for (XmlNode node = meta.child("Object"); node.isValid(); node.next())
            if (node.getString("name") == object) return true;
        return false;
    };

    const XmlDocument pets(dir + "tama/tama.xml");
    const XmlNode root = pets.child("Tamagotchi");
    std::map<std::string, std::size_t> freedOn;
    for (XmlNode pet = root.child("Pets").child("Pet"); pet.isValid(); pet.next())
        freedOn[pet.getString("name")] = position(pet.getString("freedOnLevel"));
    EXPECT_LT(freedOn["cavy"], position("(02)_Tollamberine_03_Verandah"))
        << "the tutorial's pet is freed before its place";
    // (pet, wish type) -> the earliest chain position of a spot of an item serving it.
    std::map<std::pair<std::string, std::string>, std::size_t> earliest;
    for (XmlNode item = root.child("Items").child("Item"); item.isValid(); item.next()) {
        const std::string forPets = item.getString("forPets");
        for (XmlNode spot = item.child("IspyObj"); spot.isValid(); spot.next()) {
            const std::string level = spot.getString("level");
            const std::string name = spot.getString("names");
            SCOPED_TRACE(std::string(item.getString("name")) + " on " + level);
            ASSERT_TRUE(records.count(level)) << "a level of the list";
            EXPECT_TRUE(metaHasObject(level, name)) << name;
            for (const auto& [pet, freed] : freedOn) {
                if (forPets.find(pet) == std::string::npos) continue;
                auto& first =
                    earliest.try_emplace({pet, item.getString("forWish")}, chain.size()).first->second;
                first = std::min(first, position(level));
            }
        }
    }
    ASSERT_FALSE(earliest.empty());
    for (const auto& [key, at] : earliest)
        EXPECT_LE(at, freedOn[key.first])
            << key.first << "'s " << key.second << " comes after the pet is freed";
}

} // namespace
} // namespace pet_test

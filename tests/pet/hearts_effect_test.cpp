// The laboratory's hearts (happiness carried to a pet, once per cloud) and the hint-granted
// clouds over the freed pets' bars.

#include "tests/pet/pet_fixture.h"

#include "effects/particle_system_cache.h"
#include "pet/hearts_effect.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "scene/level.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>

using namespace TamagotchiStuff;

namespace pet_test {
namespace {

// Happiness travels to a pet inside a flying cloud, and these tests check when and how much of it
// arrives. The fixture is itself the board the hearts functions work on: it supplies the pet
// records, the flight time and the shared list of running effects. startHearts completes a request
// and adds to that list, updateHearts moves the clouds and drops finished ones, and fading out or
// closing delivers the happiness by another route. The last test covers the hint-granted clouds,
// which keep their own list.
constexpr const char* kHeartsPets =
    R"(<Tamagotchi><Pets><Pet name="cavy" /><Pet name="hare" /><Pet name="lynx" /></Pets></Tamagotchi>)";

class HeartsTest : public PetTest, public PetEffectsBoard {
protected:
    // The factory supplies a real particle cache, so the clouds load the files copied below and
    // their particles have to die out over time. It is set before the base setup runs.
    void SetUp() override {
        mWiring.createParticleCache = [](BaseApp& app) {
            return std::unique_ptr<ParticleSystemCacheService>(new ParticleSystemCache(&app));
        };
        PetTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories("ps/tama");
        // Sparkles live up to 1.2 s after the emission stopped.
        fs::copy_file(fs::path(PROJECT_DATA_DIR) / "ps/sparkle.ps", "ps/tama/hearts.ps");
        fs::copy_file(fs::path(PROJECT_DATA_DIR) / "ps/sparkle.ps", "ps/tama/hint_earned.ps");
        loadPets(kHeartsPets);
        // Only two of the three pets get a record; lynx stays without one for the missing-record
        // cases. The bar spans x 100 to 180 and y 300 to 310, so its centre height is 305.
        for (const char* name : {"cavy", "hare"}) {
            write("pet.xml",
                  std::string("<Pet name=\"") + name +
                      R"("><Status rect="0 0 10 10"><Happiness rect="100 300 80 10" /></Status></Pet>)");
            const XmlDocument document("pet.xml");
            auto record = std::make_unique<PetRecord>();
            record->loadFromXml(document.child("Pet"), mScene, nullptr, nullptr);
            mRecords[name] = std::move(record);
        }
        // Both pets start from 0.5, the value the loops below compare with exactly to notice the
        // first change.
        pet("cavy").setHappiness(0.5f, false);
        pet("hare").setHappiness(0.5f, false);
    }
    void TearDown() override {
        // Members outlive TearDown, so the clouds are released here, before the base class takes
        // its setup apart.
        mHearts.clear();
        PetTest::TearDown();
    }

    // An unknown pet gives null, which the hearts code must accept.
    PetRecord* findPetRecord(const std::string& name) override {
        auto it = mRecords.find(name);
        return it != mRecords.end() ? it->second.get() : nullptr;
    }
    [[nodiscard]] float heartsDuration() const override { return 2.0f; }
    std::vector<std::unique_ptr<HeartsEffect>>& heartsList() override { return mHearts; }

    HeartsRequest request(const std::string& pet, int kind, float happiness) {
        HeartsRequest r;
        r.from = {500.7f, 100.2f};
        r.to = {600, 200};
        r.petName = pet;
        r.particleFile = "./ps/tama/hearts.ps";
        r.happiness = happiness;
        r.kind = kind;
        return r;
    }

    ispy::Level mScene;
    std::map<std::string, std::unique_ptr<PetRecord>> mRecords;
    std::vector<std::unique_ptr<HeartsEffect>> mHearts;
};

TEST_F(HeartsTest, RequestsAreCompletedFromThePetsBar) {
    startHearts(*this, request("cavy", 2, 0.1f));
    startHearts(*this, request("cavy", 1, 0.1f));
    startHearts(*this, request("lynx", 1, 0.1f)); // no record: its own points
    ASSERT_EQ(mHearts.size(), 3u);
    EXPECT_FLOAT_EQ(mHearts[0]->mRequest.duration, 2.0f);
    // Kind 2 ends at the bar's left end, at its centre height.
    EXPECT_EQ(mHearts[0]->mRequest.to, std::make_pair(100.0f, 305.0f));
    EXPECT_EQ(mHearts[0]->mRequest.from, std::make_pair(500.7f, 100.2f));
    // Kind 1 starts a tenth along the bar.
    EXPECT_EQ(mHearts[1]->mRequest.from, std::make_pair(108.0f, 305.0f));
    EXPECT_EQ(mHearts[2]->mRequest.from, std::make_pair(500.7f, 100.2f));
    EXPECT_EQ(mHearts[2]->mRequest.to, std::make_pair(600.0f, 200.0f));
    EXPECT_THAT(mApp->mLog, ::testing::Contains(::testing::HasSubstr("\"lynx\"")));
    // The cloud starts at from and ends its flight at to, cut to whole pixels.
    EXPECT_FLOAT_EQ(mHearts[0]->mCloud->mCenter.x, 500);
    mHearts[0]->mCloud->update(2.0f);
    EXPECT_NEAR(mHearts[0]->mCloud->mCenter.x, 100, 0.5f);
    EXPECT_NEAR(mHearts[0]->mCloud->mCenter.y, 305, 0.5f);
}

TEST_F(HeartsTest, HappinessArrivesOnceAfterTheFlightWhileParticlesStillFly) {
    startHearts(*this, request("cavy", 2, 0.2f));
    TgPet& cavy = pet("cavy");
    int step = 0;
    // The loop stops on the update that changes the target, so step counts the updates needed. The
    // limit of 300 keeps a failure from hanging the test.
    for (; step < 300 && cavy.mTargetHappiness == 0.5f; ++step)
        updateHearts(*this, 0.01f);
    // The 2 s flight ended after 200 steps (one more for the summed float steps); the
    // happiness came on that frame.
    EXPECT_NEAR(step, 200, 1);
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.7f);
    ASSERT_EQ(mHearts.size(), 1u) << "the last particles still fly";
    // The effect outlives its delivery: it is marked as arrived and stays listed until its
    // particles are gone.
    EXPECT_TRUE(mHearts[0]->mArrived);
    EXPECT_TRUE(mHearts[0]->mCloud->getWrapper()->isStopped());
    for (int i = 0; i < 500 && !mHearts.empty(); ++i)
        updateHearts(*this, 0.01f);
    EXPECT_TRUE(mHearts.empty());
    // Still 0.5 + 0.2 after all the later updates, so the waiting effect did not deliver again.
    EXPECT_FLOAT_EQ(cavy.mTargetHappiness, 0.7f);
}

TEST_F(HeartsTest, AFadedOutCloudStillAddsItsHappinessOneSecondLater) {
    startHearts(*this, request("cavy", 1, 0.2f));
    startHearts(*this, request("cavy", 2, 0.1f));
    startHearts(*this, request("hare", 1, 0.1f));
    updateHearts(*this, 0.1f);
    // The fade must match both pet and kind: the second cloud shares only the pet and the third
    // only the kind, so neither may be touched.
    fadeOutHearts(*this, "cavy", 1);
    int step = 0;
    for (; step < 200 && pet("cavy").mTargetHappiness == 0.5f; ++step)
        updateHearts(*this, 0.01f);
    // One second is counted from the fade. Waiting for the normal end of the 2 s flight would have
    // taken about 190 steps after the first 0.1 s.
    EXPECT_NEAR(step, 100, 1);
    EXPECT_FLOAT_EQ(pet("cavy").mTargetHappiness, 0.7f);
    EXPECT_EQ(mHearts[0]->mCloud->mColor.mAlpha, 0);
    // The others fly on.
    EXPECT_FALSE(mHearts[1]->mArrived);
    EXPECT_FLOAT_EQ(pet("hare").mTargetHappiness, 0.5f);
}

TEST_F(HeartsTest, ClosingAddsTheHappinessOfCloudsStillOnTheirWay) {
    startHearts(*this, request("cavy", 2, 0.3f));
    startHearts(*this, request("cavy", 2, 0.4f));
    startHearts(*this, request("hare", 2, -0.9f));
    // Closing does not wait for the flights. Cavy would reach 0.5 + 0.3 + 0.4 = 1.2 and is held at
    // 1, while hare would fall to 0.5 - 0.9 = -0.4 and is held at 0.
    applyAndClearHearts(*this);
    EXPECT_TRUE(mHearts.empty());
    EXPECT_FLOAT_EQ(pet("cavy").mTargetHappiness, 1.0f);
    EXPECT_FLOAT_EQ(pet("hare").mTargetHappiness, 0.0f);
}

TEST_F(HeartsTest, HintGrantedCloudsStandOnEveryFreedPetsBar) {
    HintGrantedEffect none;
    none.start(*this);
    EXPECT_TRUE(none.empty()) << "no freed pet: the screen closes at once";

    pet("cavy").mFreed = true;
    pet("lynx").mFreed = true; // no record: skipped
    HintGrantedEffect effect;
    effect.start(*this);
    ASSERT_EQ(effect.mClouds.size(), 1u);
    const Vec2f bar = mRecords["cavy"]->mStateLayer->mBar->getAbsoluteCenter();
    EXPECT_EQ(effect.mClouds[0]->getAbsoluteCenter().x, bar.x);
    // One long step ends just short of the 4 s of emission, so the effect must still be running.
    // The loop then allows up to 10 s more for the particles to die.
    effect.update(3.9f);
    EXPECT_FALSE(effect.empty());
    for (int i = 0; i < 100 && !effect.empty(); ++i)
        effect.update(0.1f);
    EXPECT_TRUE(effect.empty()) << "emission stops after 4 s and the particles die";
}

} // namespace
} // namespace pet_test

// The pet laboratory on data/ with the pet switched on, headless, on the executable's wiring.
// The pet level "(03)_Tamagochi_Animal_Quest" (mode 2) is built ahead by the factory's pet slot
// while "Sample Workshop" before it is played, leaving the profile's relaxed mode alone until it
// is shown; its view file is read at the level start, the records made, the level's script fades
// the freed cavy's bar in, and the three coins found end it and go on to the final movie.

#include "tests/app/scripted_run.h"

#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface_pet_data.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_pet.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tbapp_test::GameRunTest;
using namespace TamagotchiStuff;

constexpr const char* kPetLevel = "(03)_Tamagochi_Animal_Quest";

class PetLaboratoryRun : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }
    static TgData& pets() { return TgData::instance(); }
};

TEST_F(PetLaboratoryRun, ThePetLevelIsBuiltAheadShownPlayedByItsCoinsAndGoesOn) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(app->isPetFeatureOn());
    GameProfile* profile = app->profiles->getActive();
    ASSERT_NE(profile, nullptr);
    profile->relaxed = true;

    // --- 1. the level before it is played while the pet level's board is built ahead ---
    app->nextLevelPreload = true;
    app->goToLevel("Sample Workshop", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Workshop"));
    ASSERT_TRUE(stepUntilJournalGone(*app));
    ASSERT_EQ(app->levelLoader->getLevelName(), kPetLevel);
    app->levelLoader->endDelay();
    runUpdates(*app, [&] { return app->levelLoader->isFinished(); });
    ASSERT_TRUE(app->levelLoader->isFinished());
    ASSERT_NE(dynamic_cast<TgFeedingView*>(app->levelLoader->getResult()), nullptr);
    EXPECT_TRUE(profile->relaxed) << "a pet board built ahead leaves relaxed mode to the level being played";
    seconds(*app, 0.5f);
    EXPECT_TRUE(profile->relaxed);

    // --- 2. shown: the view file, the records, the bars fading in ---
    app->goToLevel(kPetLevel, 0);
    ASSERT_TRUE(stepUntilShown(*app, kPetLevel));
    ASSERT_TRUE(stepUntilJournalGone(*app));
    auto* board = dynamic_cast<TgFeedingView*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(profile->relaxed) << "the pet level switches relaxed mode off once it is shown";
    EXPECT_EQ(board->getViewMode(), 2);
    EXPECT_EQ(pets().mLevelMode, 2);
    EXPECT_TRUE(board->viewLoaded());
    ASSERT_EQ(board->petRecords().size(), 2u);
    PetRecord* cavy = board->findPetRecord("cavy");
    ASSERT_NE(cavy, nullptr);
    ASSERT_NE(cavy->mStateLayer, nullptr);
    seconds(*app, 1.5f);
    EXPECT_TRUE(cavy->mStateLayer->mShown);
    ASSERT_TRUE(cavy->mStateLayer->mBar);

    // --- 3. the three coins found, the panel's line struck, continue, the next level ---
    ispy::Level* level = board->getLevel();
    ASSERT_NE(level, nullptr);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ispy::Object* coin = level->findObject("coin_" + std::to_string(i));
        ASSERT_NE(coin, nullptr);
        click(*app, pointOn(coin));
        EXPECT_TRUE(played(takePlays(*app), "object_found"));
        EXPECT_EQ(board->getInterface()->getFoundFlights().size(), static_cast<std::size_t>(i));
    }
    // The level ends once the flights have landed and the coins' line is struck through.
    ASSERT_TRUE(stepUntil(*app, [&] { return board->isFinished(); }, 600));
    continueToTheNextLevel(*app, continueShown(*app, *board), kPetLevel);
    EXPECT_EQ(app->currentLevelName, "FinalMovie");
}

} // namespace

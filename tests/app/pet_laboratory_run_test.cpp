// The pet laboratory on data/ with the pet switched on, headless, on the executable's wiring:
// the pet level "(03)_Tamagochi_Animal_Quest" built by the factory's pet slot, its view file read
// at the level start, the records made, and the level's script fading the freed cavy's bar in.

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

TEST_F(PetLaboratoryRun, ThePetLevelIsBuiltByThePetSlotAndItsScriptShowsTheBars) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(app->isPetFeatureOn());
    enterLevelAlone(*app, kPetLevel);
    auto* board = dynamic_cast<TgFeedingView*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getViewMode(), 2);
    EXPECT_EQ(pets().mLevelMode, 2);
    EXPECT_TRUE(board->viewLoaded());
    ASSERT_EQ(board->petRecords().size(), 2u);
    // The level's start fades the freed cavy's bar in.
    PetRecord* cavy = board->findPetRecord("cavy");
    ASSERT_NE(cavy, nullptr);
    ASSERT_NE(cavy->mStateLayer, nullptr);
    seconds(*app, 1.5f);
    EXPECT_TRUE(cavy->mStateLayer->mShown);
    ASSERT_TRUE(cavy->mStateLayer->mBar);
}

} // namespace

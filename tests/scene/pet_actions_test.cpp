// The pet actions over a recording pet service: the switches, happiness set and added, an
// unknown pet, the short mood change, the state view (and its absence), and the message
// tooltip with its request and the text for an unknown id.

#include "scene/pet_actions.h"

#include "tests/scene/action_fixture.h"
#include "tests/scene/recording_pet_service.h"

#include "scene/scene_keys.h"

#include "framework/widgets/widget_manager.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using scene_test::makeAction;
using scene_test::RecordingPetService;
using scene_test::RecordingSounds;
using scene_test::ScriptScene;
using Trace = std::vector<std::string>;

// Each test runs action XML against one recording pet service and then reads back what the service
// and the sounds noted. The members are built in the order they are declared and destroyed in
// reverse, so the temporary folder exists before inFolder takes its path, and wiring outlives the
// app built from it.
class PetActionsTest : public ::testing::Test {
protected:
    // The service goes into the wiring before the app is constructed from it. The sound recorder
    // is installed afterwards, because it replaces the app's sfxSystem.
    void SetUp() override {
        ispy::registerSceneKeys();
        pets = std::make_shared<RecordingPetService>();
        wiring.petScripts = pets;
        app = std::make_unique<BaseApp>("", wiring);
        auto recorder = std::make_unique<RecordingSounds>();
        // The plain pointer has to be taken before the move below, which leaves recorder empty.
        sounds = recorder.get();
        app->sfxSystem = std::move(recorder);
        owner = scene.add("owner");
        // Lets the XML name the pet as "{chosen}", so the tests that use it also cover variables
        // being replaced in the pet attribute.
        scene.flags().setVariable("chosen", "Fluffy");
    }

    // Builds a new action for every call and executes it once, so nothing carries over between
    // runs except what the service, the sounds and the scene hold.
    void run(const std::string& xml) { makeAction(xml, owner)->execute(); }

    platform_test::TempFolder folder;
    platform_test::ScopedCurrentFolder inFolder{folder.Path()};
    AppWiring wiring;
    // Shared with the wiring, so the recorder can still be read after a test drops the wiring's
    // own pointer.
    std::shared_ptr<RecordingPetService> pets;
    std::unique_ptr<BaseApp> app;
    // Not owned: the recorder belongs to app->sfxSystem and is valid only as long as it stays
    // installed there.
    RecordingSounds* sounds = nullptr;
    ScriptScene scene;
    ispy::Object* owner = nullptr;
};

// Runs the pet attributes one case at a time and compares all four recorded values, so a switch
// that also touched happiness or the mood would show up.
TEST_F(PetActionsTest, PetActionChangesTheNamedPet) {
    struct Case {
        const char* name;
        const char* xml;
        bool growthOn;
        bool shortMoodChanges;
        float happiness;
        bool moodUpdated;
    };
    // The pet starts with growth and short mood changes on, happiness 0.2.
    const Case cases[] = {
        {"hapGrowthOn 1 changes nothing", R"(hapGrowthOn="1")", true, true, 0.2f, false},
        {"hapGrowthOn 0 switches growth off", R"(hapGrowthOn="0")", false, true, 0.2f, false},
        {"disableShortMoodChanges 1", R"(disableShortMoodChanges="1")", true, false, 0.2f, false},
        {"disableShortMoodChanges 0", R"(disableShortMoodChanges="0")", true, true, 0.2f, false},
        {"happ then happAdd, kept within 1", R"(happ="0.5" happAdd="0.7")", true, true, 1.0f, true},
        {"happAdd below 0", R"(happAdd="-0.7")", true, true, 0.0f, false},
        {"happ with mood untied", R"(happ="0.4" hapAndMoodTied="0")", true, true, 0.4f, false},
        {"happ with mood tied", R"(happ="0.4" hapAndMoodTied="1" mood="happy" forceTieHapAndMood="1")", true,
         true, 0.4f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPetService::Pet& pet = pets->pet("Fluffy");
        // Resets the map's pet in place, so the reference stays good. Without the reset, growth
        // switched off by the second case would still be off in the third.
        pet = RecordingPetService::Pet();
        pet.happiness = 0.2f;
        // The case that should allow short mood changes starts with them forbidden; otherwise the
        // default of true would pass even if the action did nothing. The std::string makes this a
        // comparison of text, not of two pointers.
        pet.shortMoodChanges = c.name != std::string("disableShortMoodChanges 0");
        run(std::string(R"(<Action name="TamaPetAction" pet="{chosen}" )") + c.xml + "/>");
        EXPECT_EQ(pet.growthOn, c.growthOn);
        EXPECT_EQ(pet.shortMoodChanges, c.shortMoodChanges);
        // With both attributes the set comes first: 0.5 + 0.7 = 1.2, held to 1. Starting from 0.2,
        // adding -0.7 gives -0.5, held to 0.
        EXPECT_FLOAT_EQ(pet.happiness, c.happiness);
        // Only setHappiness writes this flag, so happAdd alone leaves it false. A happ without
        // hapAndMoodTied does update the mood, which makes tied the default.
        EXPECT_EQ(pet.moodUpdated, c.moodUpdated);
    }
}

TEST_F(PetActionsTest, AnUnknownPetOrNoServiceOnlyPlaysTheSound) {
    pets->pet("Fluffy").happiness = 0.2f;
    run(R"(<Action name="TamaPetAction" pet="Nobody" happ="0.9" hapGrowthOn="0" sound="purr"/>)");
    run(R"(<Action name="TamaStartShortMoodChange" pet="Nobody" happ="0.9" sound="purr"/>)");
    run(R"(<Action name="TamaShowPetState" pet="Nobody" method="show" happ="0.9" sound="purr"/>)");
    EXPECT_EQ(sounds->mCalls, (Trace{"play purr", "play purr", "play purr"}));
    // Looking up "Nobody" must not create it. The check reads the map directly, since the pet()
    // helper would add a missing name.
    EXPECT_EQ(pets->pets.size(), 1u);
    EXPECT_FLOAT_EQ(pets->pet("Fluffy").happiness, 0.2f);
    EXPECT_TRUE(pets->calls.empty());

    // The app is already built, so the actions have to notice that the service has gone from the
    // wiring when they run.
    wiring.petScripts.reset();
    run(R"(<Action name="TamaPetAction" pet="Fluffy" happ="0.9" sound="purr"/>)");
    run(R"(<Action name="TamaShowMsg" textId="hello" sound="purr"/>)");
    // Three sounds from the first part plus one from each of the two actions run without a
    // service.
    EXPECT_EQ(sounds->mCalls.size(), 5u);
    EXPECT_FLOAT_EQ(pets->pet("Fluffy").happiness, 0.2f);
    EXPECT_TRUE(pets->calls.empty());
}

TEST_F(PetActionsTest, AShortMoodChangeNeedsTheSwitchOnAndSetsTheMood) {
    RecordingPetService::Pet& pet = pets->pet("Fluffy");
    pet.happiness = 0.2f;
    pet.shortMoodChanges = false;
    run(R"(<Action name="TamaStartShortMoodChange" pet="Fluffy" happ="0.8" hapAndMoodTied="0" hapGrowthOn="0"
               sound="purr"/>)");
    EXPECT_FLOAT_EQ(pet.happiness, 0.2f);
    // The counter proves that no set happened at all, which the value alone could not if the same
    // number were written again.
    EXPECT_EQ(pet.happinessSets, 0);
    EXPECT_EQ(sounds->mCalls, Trace{"play purr"});

    pet.shortMoodChanges = true;
    run(R"(<Action name="TamaStartShortMoodChange" pet="Fluffy" happ="0.8" hapAndMoodTied="0" hapGrowthOn="0"/>)");
    EXPECT_FLOAT_EQ(pet.happiness, 0.8f);
    // The mood is updated even though the action says hapAndMoodTied="0"; the short change does
    // not follow that attribute.
    EXPECT_TRUE(pet.moodUpdated);
    // Its other pet attributes are read, not applied.
    EXPECT_TRUE(pet.growthOn);
    // Without happ there is nothing to set, so the count stays at 1 from the run before.
    run(R"(<Action name="TamaStartShortMoodChange" pet="Fluffy"/>)");
    EXPECT_EQ(pet.happinessSets, 1);
}

TEST_F(PetActionsTest, ShowPetStateDrivesTheViewEntryAndThenThePet) {
    // Adds only the view entry; the pet itself is made by pet() inside the loop.
    pets->addState("Fluffy");
    struct Case {
        const char* name;
        const char* xml;
        Trace calls;
    };
    const Case cases[] = {
        {"show", R"(method="show" duration="0.5")", {"setActive 1", "fade 1 0.50"}},
        {"hide when finished, duration 1 by default",
         R"(method="hideWhenProgressFinished")",
         {"setActive 1", "hideWhenProgressFinished 1 1.00"}},
        {"no method", R"(duration="2")", {}},
        {"another word", R"(method="hide")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pets->calls.clear();
        RecordingPetService::Pet& pet = pets->pet("Fluffy");
        // happAdd accumulates, so each case starts from 0 to end at exactly 0.25, including those
        // whose method is missing or unknown.
        pet.happiness = 0;
        run(std::string(R"(<Action name="TamaShowPetState" pet="{chosen}" happAdd="0.25" )") + c.xml + "/>");
        EXPECT_EQ(pets->calls, c.calls);
        EXPECT_FLOAT_EQ(pet.happiness, 0.25f);
    }

    // A pet without a state entry, or no pet view: the pet changes still apply.
    pets->calls.clear();
    // Rex gets a pet but no addState, so findPetState returns null for it while findPet succeeds.
    pets->pet("Rex").happiness = 0;
    run(R"(<Action name="TamaShowPetState" pet="Rex" method="show" happAdd="0.5"/>)");
    // Fluffy still has its entry; the missing view alone makes findPetState return null.
    pets->hasView = false;
    run(R"(<Action name="TamaShowPetState" pet="Fluffy" method="show" happAdd="0.5"/>)");
    EXPECT_TRUE(pets->calls.empty());
    EXPECT_FLOAT_EQ(pets->pet("Rex").happiness, 0.5f);
    // 0.25 left by the last loop case plus 0.5 from this action.
    EXPECT_FLOAT_EQ(pets->pet("Fluffy").happiness, 0.75f);
}

TEST_F(PetActionsTest, ShowMsgHandsATooltipRequestToThePetView) {
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before Texts reads it.
    std::ofstream("texts.xml") << R"(<text id="tama_hello" value="Hello!"/>)";
    app->texts = std::make_unique<Texts>("texts.xml");
    run(R"(<Action name="TamaShowMsg" point="300, 200" arrowPos="left" textId="tama_hello" sound="blip"/>)");
    run(R"(<Action name="TamaShowMsg" textId="tama_missing"/>)");
    run(R"(<Action name="TamaHideMsg" sound="blip"/>)");
    // Each message asks for the pet data before handing over its tooltip. TamaHideMsg adds no
    // line, only its sound.
    EXPECT_EQ(pets->calls, (Trace{"ensurePetData", "addTooltip", "ensurePetData", "addTooltip"}));
    EXPECT_EQ(sounds->mCalls, (Trace{"play blip", "play blip"}));
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(pets->tooltips.size(), 2u);
    const TamaMessageParams& shown = pets->tooltips[0];
    EXPECT_EQ(shown.owner, static_cast<Kit::WidgetContainer*>(app->GetWidgetManager()));
    EXPECT_EQ(shown.anchor, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown.outerInsets[i], 0);
        EXPECT_EQ(shown.innerInsets[i], 20);
    }
    EXPECT_EQ(shown.delay, 0.0f);
    EXPECT_EQ(shown.pointX, 300);
    EXPECT_EQ(shown.pointY, 200);
    EXPECT_EQ(shown.placement, "left");
    EXPECT_TRUE(shown.pinned);
    EXPECT_EQ(shown.pet, nullptr);
    EXPECT_EQ(shown.text, "Hello!");
    EXPECT_EQ(shown.contentWidth, 200);
    EXPECT_EQ(shown.contentHeight, 100);
    EXPECT_EQ(pets->tooltips[1].text, "Undefined text: tama_missing");
    // With point and arrowPos left out, the request carries zero and an empty placement.
    EXPECT_EQ(pets->tooltips[1].pointX, 0);
    EXPECT_EQ(pets->tooltips[1].placement, "");

    // Without a pet view the tooltip goes nowhere.
    pets->hasView = false;
    run(R"(<Action name="TamaShowMsg" textId="tama_hello"/>)");
    // The check is on the stored tooltips, not on calls, because the recorder notes an addTooltip
    // call even when it has no view.
    EXPECT_EQ(pets->tooltips.size(), 2u);
}

} // namespace

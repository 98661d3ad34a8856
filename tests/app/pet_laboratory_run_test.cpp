// The pet laboratory on data/ with the pet switched on, headless, on the executable's wiring.
//
// Mode 2: the pet level "(03)_Tamagochi_Animal_Quest" is built ahead by the factory's pet slot
// while "Sample Atelier" before it is played, leaving the profile's relaxed mode alone until it
// is shown; its view file is read at the level start, the records made, the level's script fades
// the freed cavy's bar in, and the three coins found end it and go on to the final movie.
//
// Mode 1: the game starts through its splash, so the late data builds the pet screen on the
// loading thread (under "-nologo" the late data runs before the pet data exists). Over "Sample
// Hall" the first pet call, brought by the clock, is answered by a click on the phone's pet; a
// resting pointer shows a pet's tooltip with its wishes, the food tab's pear (the levels before
// the hall gave the tabs their items) dropped on a hungry pet flies hearts, the pets are cared for item by
// item from the tabs until the care phase ends with the hall's hint recharged and the screen closed, and the
// next start of the hall puts the pet screen's scene back.
//
// The feeding tutorial's first visit on the verandah, as the screen walk looks at a level: its
// text stands where the tutorial puts it (pointing up at (320, 240), its box below), and the
// laboratory's cavy sits there, so the arrow's tip lies on the cavy and the box leaves the cavy
// to be hovered; every tip of the sequences after it points into its spot, on the screen.

#include "tests/app/pet_run.h"
#include "tests/app/screen_check.h"

#include "boards/c2_tooltip_holder.h"
#include "boards/objectives.h"
#include "boards/small_hint_shower.h"
#include "boards/tooltip_widgets.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "story/tutorial/tutorial_sequence.h"

#include "boards/recharging_button.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "pet/feeding_view.h"
#include "pet/pet_messages.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_item.h"
#include "pet/tg_pet.h"
#include "pet/tg_wish.h"
#include "render/fonts/image_font.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TamagotchiStuff;

constexpr const char* kPetLevel = "(03)_Tamagochi_Animal_Quest";

using pet_run::PetMessages;

class PetLaboratoryRun : public pet_run::PetRun {};

TEST_F(PetLaboratoryRun, ThePetLevelIsBuiltAheadShownPlayedByItsCoinsAndGoesOn) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(app->isPetFeatureOn());
    GameProfile* profile = app->profiles->getActive();
    ASSERT_NE(profile, nullptr);
    profile->relaxed = true;

    // --- 1. the level before it is played while the pet level's board is built ahead ---
    app->nextLevelPreload = true;
    app->goToLevel("Sample Atelier", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Atelier"));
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
    EXPECT_EQ(board->getViewMode(), PetMode::kPetLevel);
    EXPECT_EQ(pets().mLevelMode, PetMode::kPetLevel);
    EXPECT_TRUE(board->viewLoaded());
    ASSERT_EQ(board->petRecords().size(), 2u);
    PetRecord* cavy = board->findPetRecord("cavy");
    ASSERT_NE(cavy, nullptr);
    ASSERT_NE(cavy->mStateLayer, nullptr);
    seconds(*app, 1.5f);
    EXPECT_TRUE(cavy->mStateLayer->mShown);
    ASSERT_TRUE(cavy->mStateLayer->mBar);
    // Each bar stands over its pet, where the view file puts it, not in the screen's corner.
    for (const char* name : {"cavy", "marten"}) {
        SCOPED_TRACE(name);
        PetRecord* record = board->findPetRecord(name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mLayer, nullptr);
        ASSERT_TRUE(record->mStateLayer != nullptr && record->mStateLayer->mBar);
        const Kit::Rect pet = record->mLayer->getBounds();
        const graphic::Graphic& bar = *record->mStateLayer->mBar;
        const float left = bar.mLeftTop.x + bar.mOffset.x;
        const float top = bar.mLeftTop.y + bar.mOffset.y;
        EXPECT_GE(left, static_cast<float>(pet.mX));
        EXPECT_LE(left + static_cast<float>(bar.getWidth()), static_cast<float>(pet.mX + pet.mWidth));
        EXPECT_GE(top, static_cast<float>(pet.mY - 40)) << "just above the pet";
        EXPECT_LT(top, static_cast<float>(pet.mY + pet.mHeight));
    }
    // The level says what it is: the pets are cared for through the phone, not here.
    ASSERT_TRUE(board->objectives() != nullptr && board->objectives()->mCurrentText);
    const std::string goal = board->objectives()->mCurrentText->getText();
    EXPECT_NE(goal.find("their wishes come when they call your phone"), std::string::npos) << goal;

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
    // The level ends once the flights have landed and the coins' line is struck through; the
    // struck line counts what is left: none.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->isFinished(); }, 600));
    std::vector<std::string> lines;
    for (const auto& view : board->taskPanel()->views)
        if (view && view->graphic) lines.push_back(view->graphic->getText());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Find the gold\ncoins : 0"), lines.end())
        << ::testing::PrintToString(lines);
    continueToTheNextLevel(*app, continueShown(*app, *board), kPetLevel);
    EXPECT_EQ(app->currentLevelName, "FinalMovie");
}

TEST_F(PetLaboratoryRun, ThePetScreenOpensOverTheHallIsCaredForAndCloses) {
    // Through the splash: the late data builds the pet screen on the loading thread.
    TbApp app("", mWiring);
    app.Init();
    ASSERT_TRUE(app.isPetFeatureOn());
    app.LoadingThreadCompleted();
    windows().InjectActivation(true);
    pump(app);
    ASSERT_TRUE(stepUntilShown(app, "Main Menu", 6000));
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->getViewMode(), PetMode::kPetScreen);
    // The pet's idea fonts are names of the preload list's fonts (no descriptor of their own is
    // looked for), and every idea of the text table fits one line of the wrap width in the font
    // that measures it, so it rises as one bubble, not as lines that drift apart.
    EXPECT_EQ(app.getFont("tama_pet_idea"), app.getFont("fonts/Windsor15.txt"));
    EXPECT_EQ(app.getFont("tama_pet_idea_big"), app.getFont("fonts/Windsor16.txt"));
    {
        const XmlDocument table(std::string(PROJECT_DATA_DIR) + "/languages/eng_texts.xml");
        int ideas = 0;
        for (XmlNode text = table.child("text"); text.isValid(); text.next()) {
            const std::string id = text.getString("id");
            if (id.rfind("TB_IDEA_", 0) != 0) continue;
            ++ideas;
            EXPECT_EQ(wrapTextLines(app.getFont("tama_pet_idea"), app.texts->getText(id),
                                    PetStateLayer::kIdeaWrapWidth)
                          .size(),
                      1u)
                << id << ": " << app.texts->getText(id);
        }
        EXPECT_GE(ideas, 3) << "the refusals at least";
    }

    PetMessages& heard = mHeard;
    pets().subscribeRange(300, 321, false, &heard);
    enterLevelAlone(app, "Sample Hall");
    auto* hall = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(pets().mLevelMode, PetMode::kPetScreen);
    EXPECT_FALSE(hall->getLevel()->getFlags().checkCondition("[no_tamagotchi]"));
    // The start dialog, played through. The finds of the levels before the hall wait in the pet
    // screen's tabs: the pear, the seeds and the fish in its food, the tea in its medicine.
    (void)clickThroughDialog(app, [&] { return hall->gameplayStartDone(); });
    ASSERT_TRUE(hall->gameplayStartDone());
    C2Inventory* food = lab->petInventory(0);
    ASSERT_NE(food, nullptr);
    ASSERT_EQ(food->entries().size(), 3u);
    EXPECT_EQ(food->entries().front()->name, "pear");
    ASSERT_NE(lab->petInventory(2), nullptr);
    ASSERT_EQ(lab->petInventory(2)->entries().size(), 1u);
    EXPECT_EQ(lab->petInventory(2)->entries().front()->name, "herb_tea");

    // --- 1. after the first call, the click on the phone's pet opens the screen ---
    ASSERT_TRUE(stepUntil(
        app, [&] { return heard.heard(kMsgPhoneCall); }, 3000));
    ASSERT_FALSE(pets().mCalledPets.empty());
    const std::string caller = pets().mCalledPets.front();
    click(app, onPhonePet(*hall));
    ASSERT_TRUE(hall->isPetViewOpen());
    TamaOpenEffect* effect = openEffect(*hall);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(stepUntil(
        app, [&] { return effect->stage == 4; }, 400));
    EXPECT_EQ(pets().mCareState, 2);
    EXPECT_TRUE(lab->getLevel()->getFlags().hasFlag("lab_open")) << "\"OnTamaOpen\" ran";
    EXPECT_EQ(pets().findPet(caller)->mMoodLevel, kMoodSad);
    EXPECT_EQ(app.GetWidgetManager()->HasWidget(lab), true);

    // --- 2. wishes come; the pointer resting on a pet with a hunger wish shows its tooltip ---
    TgPet* hungry = nullptr;
    ASSERT_TRUE(stepUntil(
        app,
        [&] {
            for (const auto& pet : pets().pets())
                if (pet->mFreed && pet->findWish("hunger") != nullptr) hungry = pet.get();
            return hungry != nullptr;
        },
        3000));
    PetRecord* record = lab->findPetRecord(hungry->mName);
    ASSERT_NE(record, nullptr);
    const Kit::Point onPet = pointOn(lab->getLevel()->findObject(hungry->mName));
    hoverAt(app, onPet.mX, onPet.mY);
    EXPECT_EQ(lab->hoveredRecord(), record);
    PetToolTipHolder* tips = lab->getTooltipHolder();
    ASSERT_NE(tips, nullptr);
    seconds(app, 0.3f);
    EXPECT_TRUE(tips->tips().empty() || !tips->tips().front().shown) << "not before the delay";
    seconds(app, 0.5f);
    ASSERT_EQ(tips->tips().size(), 1u);
    EXPECT_TRUE(tips->tips().front().shown);
    PetTooltipFrameDialog* tip = tips->tips().front().frame;
    ASSERT_NE(tip, nullptr);
    const auto iconOf = [&](const std::string& type) {
        for (const auto& entry : tip->mWishViews)
            if (entry.wish != nullptr && entry.wish->type == type && !entry.removing) return true;
        return false;
    };
    EXPECT_TRUE(iconOf("hunger"));
    // The bubble stands above the pet and its arrow points down at the pet, clear of the pet's
    // bar: on the screen the arrow's ink narrows row by row from its top to its tip.
    PetTooltipArrowWidget* arrow = tips->tips().front().arrow;
    ASSERT_NE(arrow, nullptr);
    seconds(app, 0.3f);
    {
        const platform::Frame& frame = drawFrame(app);
        const Kit::Point at = arrow->GetAbsPos();
        const auto inkInRow = [&](int y) {
            int ink = 0;
            for (int x = at.mX; x < at.mX + arrow->mWidth; ++x) {
                const std::uint32_t p = frame.At(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 240) ++ink;
            }
            return ink;
        };
        const int topRow = inkInRow(at.mY + 1);
        const int middleRow = inkInRow(at.mY + arrow->mHeight / 2);
        const int tipRow = inkInRow(at.mY + arrow->mHeight - 2);
        EXPECT_GT(topRow, middleRow) << "the arrow points down";
        EXPECT_GT(middleRow, tipRow) << "the arrow points down";
        EXPECT_GT(tipRow, 0);
        EXPECT_LT(std::abs(at.mX + arrow->mWidth / 2 - tip->mPointX), 12)
            << "the tip above the tooltip's point";
        ASSERT_NE(record->mStateLayer, nullptr);
        EXPECT_LE(at.mY + arrow->mHeight, record->mStateLayer->getBounds().mY) << "clear of the pet's bar";
    }

    // --- 3. the three tabs' headers on the screen; the food tab, the pear dragged onto the pet
    // (pressed, carried and let go there): hearts fly, the happiness rises on arrival ---
    for (const std::string& fault : pet_run::headersNotDrawn(drawFrame(app), *lab))
        ADD_FAILURE() << fault;
    click(app, screenCentre(*food->button()));
    EXPECT_EQ(lab->tabControl().mCurrent, food->button());
    const float before = hungry->mTargetHappiness;
    drag(app, onFirstEntry(*food), onPet);
    ASSERT_EQ(lab->heartsList().size(), 1u) << "the release over the pet gave the pear";
    EXPECT_FLOAT_EQ(hungry->mTargetHappiness, before) << "the happiness waits for the hearts";
    EXPECT_FALSE(iconOf("hunger")) << "the served wish's icon fades";
    ASSERT_TRUE(stepUntil(
        app, [&] { return lab->heartsList().empty(); }, 400));
    EXPECT_GT(hungry->mTargetHappiness, before);

    // --- 4. every freed pet content: the hall's hint recharges, the screen closes ---
    // The rest of the care phase as a player plays it: each wish, as it comes, gets an item of its
    // tab meant for the pet, carried onto the pet.
    BaseRechargingButton* hint = hall->getShowObjectRecharger();
    ASSERT_NE(hint, nullptr);
    const float charge = hint->getElapsed();
    ASSERT_TRUE(careUntilContent(app, *lab, 3000));
    EXPECT_TRUE(hint->isReady() || hint->getElapsed() > charge) << "301 advances the hall's hint";
    EXPECT_NE(hall->hintEarnedEffect(), nullptr);
    EXPECT_NE(lab->hintEffect(), nullptr);
    ASSERT_TRUE(stepUntil(
        app, [&] { return !hall->isPetViewOpen(); }, 1500));
    EXPECT_EQ(pets().mCareState, 1);
    EXPECT_TRUE(lab->getLevel()->getFlags().hasFlag("lab_closed"));

    // --- 5. the hall restarted: the pet screen's scene is put back from its snapshot ---
    pets().unsubscribeAll(&heard);
    enterLevelAlone(app, "Sample Hall");
    EXPECT_FALSE(lab->getLevel()->getFlags().hasFlag("lab_closed"));
    EXPECT_FALSE(lab->getLevel()->getFlags().hasFlag("lab_open"));
    EXPECT_TRUE(lab->getLevel()->getFlags().hasFlag("tama_mode"));
    pets().unsubscribeAll(&heard);
}

TEST_F(PetLaboratoryRun, TheFeedingTutorialsTextPointsAtTheCavyAndEveryTipIntoItsSpot) {
    auto app = startThroughTheSplash();
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    C2ISpyBoard* board = enterAndStart(*app, "(02)_Tollamberine_03_Verandah");
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.count(kMsgPhoneCall) > 0; }, 1500));
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(lab->tutorialRunning());

    // Every update from here on is looked at as the screen walk looks at one.
    tbapp_test::ScreenCheck check;
    std::vector<std::string> faults;
    int updates = 0;
    const auto lookUntil = [&](const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound && !done(); ++i) {
            tbapp_test::stepGame(*app, updates++);
            for (std::string& fault : check.look(*app))
                faults.push_back(std::move(fault));
        }
        return done();
    };
    const auto rest = [&] {
        (void)lookUntil([] { return false; }, tbapp_test::ScreenCheck::kRestUpdates + 10);
    };
    // A sequence clicked through as a player does: on its tip, once the tip has been read.
    const auto readThrough = [&](int bound) {
        auto* player = dynamic_cast<TutorialSequence*>(lab->tutorial());
        const auto showing = [player] {
            return player != nullptr && (player->isRunning() || player->mParent != nullptr);
        };
        for (int i = 0; i < bound && showing(); ++i) {
            rest();
            const auto& tips = player->holder().tips();
            if (showing() && !tips.empty() && tips.back().frame != nullptr)
                click(*app, screenCentre(*tips.back().frame));
        }
        return !showing();
    };

    // --- 1. the text: its arrow's tip on the cavy, its box clear of it ---
    ASSERT_TRUE(lookUntil([&] { return lab->tutorialStep() == 1; }, 800));
    rest();
    tb::C2ToolTipHolder* text = lab->tooltipHolder2();
    ASSERT_TRUE(text != nullptr && text->tips().size() == 1u);
    auto* arrow = dynamic_cast<ToolTipArrowWidget*>(text->tips().front().arrow);
    Kit::Widget* box = text->tips().front().frame;
    ASSERT_TRUE(arrow != nullptr && box != nullptr);
    EXPECT_EQ(text->tips().front().anchorX, 320);
    EXPECT_EQ(text->tips().front().anchorY, 240);
    ispy::Level* scene = lab->getLevel();
    ispy::Object* cavy = scene->findObject("cavy");
    ASSERT_NE(cavy, nullptr);
    // The arrow points up: its tip is the middle of its top edge, where the scene finds the cavy,
    // as it does at the point the arrow stands for.
    const Kit::Point arrowAt = arrow->GetAbsPos();
    EXPECT_TRUE(arrow->mVertical && arrow->mMirrored) << "the box below its point";
    EXPECT_EQ(scene->objectAt(arrowAt.mX + arrow->mWidth / 2, arrowAt.mY + 2), cavy);
    EXPECT_EQ(scene->objectAt(arrow->mAnchorX, arrow->mAnchorY), cavy);
    // The box covers nothing of the cavy and the arrow little: most of it shows, to be hovered.
    const Kit::Point boxAt = box->GetAbsPos();
    const Kit::Rect boxRect(boxAt.mX, boxAt.mY, box->mWidth, box->mHeight);
    const Kit::Rect arrowRect(arrowAt.mX, arrowAt.mY, arrow->mWidth, arrow->mHeight);
    int cavyPoints = 0;
    int underBox = 0;
    int underArrow = 0;
    const Kit::Rect bounds = cavy->currentLayer()->getBounds();
    for (int y = bounds.mY; y < bounds.mY + bounds.mHeight; y += 2)
        for (int x = bounds.mX; x < bounds.mX + bounds.mWidth; x += 2) {
            if (scene->objectAt(x, y) != cavy) continue;
            ++cavyPoints;
            if (boxRect.Contains(x, y)) ++underBox;
            if (arrowRect.Contains(x, y)) ++underArrow;
        }
    ASSERT_GT(cavyPoints, 0);
    EXPECT_EQ(underBox, 0);
    EXPECT_LT(underArrow * 5, cavyPoints) << underArrow << " of " << cavyPoints;

    // --- 2. the cavy hovered where the player sees it: its tooltip, the wishes explained ---
    const Kit::Point onCavy = pointOn(cavy);
    int wx = 0;
    int wy = 0;
    EXPECT_EQ(app->GetWidgetManager()->GetWidgetAt(onCavy.mX, onCavy.mY, &wx, &wy), lab);
    hoverAt(*app, onCavy.mX, onCavy.mY);
    ASSERT_TRUE(lookUntil([&] { return lab->tutorialStep() == 2; }, 300));
    ASSERT_TRUE(readThrough(20));
    ASSERT_TRUE(lookUntil([&] { return lab->tutorialStep() == 3; }, 100));

    // --- 3. fed, then the play wish served: the sequences of the cavy's spot, each read ---
    C2Inventory* food = lab->petInventory(0);
    C2Inventory* toys = lab->petInventory(1);
    ASSERT_TRUE(food != nullptr && !food->entries().empty() && toys != nullptr && !toys->entries().empty());
    click(*app, screenCentre(*food->button()));
    carry(*app, onFirstEntry(*food), onCavy);
    ASSERT_TRUE(lookUntil([&] { return lab->tutorialStep() == 6; }, 600));
    ASSERT_TRUE(readThrough(20));
    ASSERT_TRUE(lookUntil([&] { return lab->tutorialStep() == 9; }, 600));
    click(*app, screenCentre(*toys->button()));
    carry(*app, onFirstEntry(*toys), onCavy);
    ASSERT_TRUE(lookUntil([&] { return lab->tutorialStep() == 13; }, 600));
    ASSERT_TRUE(readThrough(20));
    // A pet tooltip's arrow stops short of its point by design: the point is the pet's top and the
    // arrow stays clear of the pet's bar between them (the hall's run above checks that arrow).
    std::erase_if(faults, [](const std::string& fault) {
        return fault.find("PetTooltipArrowWidget") != std::string::npos &&
               fault.find("does not reach") != std::string::npos;
    });
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Started without the splash ("-nologo", "-developer"), the late data is read at start-up, before
// the pet data exists: the pet screen is built all the same, and the phone over the hall carries
// the freed cavy, as after the splash.
TEST_F(PetLaboratoryRun, ThePetScreenIsBuiltWithoutTheSplashToo) {
    for (const char* switches : {"-nologo", "-developer"}) {
        SCOPED_TRACE(switches);
        // "-developer" sets the process's developer mode; the next run starts without it.
        struct DeveloperModeOff {
            ~DeveloperModeOff() { developerMode = false; }
        } off;
        {
            TbApp app(switches, mWiring);
            app.Init();
            ASSERT_TRUE(app.isPetFeatureOn());
            app.LoadingThreadCompleted();
            windows().InjectActivation(true);
            pump(app);
            if (!developerMode) {
                ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
            }
            auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
            ASSERT_NE(lab, nullptr) << "no pet screen";
            EXPECT_EQ(lab->getViewMode(), PetMode::kPetScreen);
            enterLevelAlone(app, "Sample Hall");
            auto* hall = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
            ASSERT_NE(hall, nullptr);
            EXPECT_NE(phoneView(*hall), nullptr) << "the phone shows no pet";
        }
    }
}

} // namespace

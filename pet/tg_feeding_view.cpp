/*
 * Runs a hidden-object board that serves either as a level with pets to free or as the pet screen
 * where freed pets are cared for; setViewMode picks the mode. One process-wide TgData holds the
 * pets, and its messages come back to onMessage, which turns them into moods, blinking, ideas and
 * tutorial steps. A pet screen is loaded once, then prepared by setViewMode, opened by onTamaOpen
 * and ended by leavePetScreen, so the scene and its listeners have to be put back between
 * openings. UpdateF drives the pet clock, the hearts and the tooltip delay. When care is over a
 * hint effect plays, and its end closes the screen through the board the application kept.
 */
#include "pet/tg_feeding_view.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/recharging_button.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "effects/four_state_button_factory.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/tama_msg.h"
#include "game/tb_app.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface.h"
#include "hidden_object/pending_object_view.h"
#include "pet/level_state.h"
#include "pet/pet_messages.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "pet/tama_interface.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "pet/wish_view.h"
#include "scene/game_interface_hooks.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <algorithm>

namespace TamagotchiStuff {

namespace {

constexpr const char* kFunctionsObject = "Functions";

// Does nothing without a scene or without the object that carries the functions, so callers pass
// getLevel() unchecked.
void callSceneFunction(ispy::Level* scene, const std::string& name) {
    if (scene == nullptr) return;
    if (ispy::Object* functions = scene->findObject(kFunctionsObject)) (void)functions->callFunction(name);
}

// The level the application is playing, which differs from the board's own name on the pet screen:
// that board is built under "TbTama_Feeding" whatever level it is opened from.
std::string currentLevelName() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->currentLevelName : std::string();
}

// The rectangle parser serves for any four numbers: they keep their order in the text, so
// "1,2,3,4" as insets gives out[0] = 1 up to out[3] = 4, with no meaning of width or height.
void readFour(const std::string& text, int (&out)[4]) {
    const Kit::Rect rect = parseRect(text);
    out[0] = rect.mX;
    out[1] = rect.mY;
    out[2] = rect.mWidth;
    out[3] = rect.mHeight;
}

} // namespace

// --- construction ---------------------------------------------------------------------------------------

TgFeedingView::TgFeedingView(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                             const std::string& storyXml, const std::string& levelName, int mode)
    : C2ISpyBoard(app, boardXml, tutorialXml, storyXml, levelName), mMode(static_cast<PetMode>(mode)),
      mQuestMode(mMode == PetMode::kPetLevel) {
    // The board starts hidden. setViewMode shows it in the level mode.
    SetVisible(false);
    Resize(0, 0, boards::screenWidth(), boards::screenHeight());
}

TgFeedingView::~TgFeedingView() {
    // The pet data lives as long as the process and holds plain listener pointers, so the board
    // takes itself off before anything else is torn down.
    unsubscribeFromPets();
    // A pet screen destroyed while open (the game shut down over it) must not stay the installed
    // view: the next game's level start would hand it its items.
    if (installedHeartsView() == this) installHeartsView(nullptr);
    if (installedFeedingView() == this) installFeedingView(nullptr);
    // The tab control and the parent widget both point into the inventory without owning it, so
    // both let go before it is destroyed. An inventory that was never added to a parent only
    // leaves the tab control.
    auto dropInventory = [this](std::unique_ptr<C2Inventory>& inventory) {
        if (!inventory) return;
        tabControl().removeTab(inventory->button());
        if (inventory->mParent != nullptr) inventory->mParent->RemoveWidget(inventory.get());
        inventory.reset();
    };
    for (auto& [category, inventory] : mPetInventories)
        dropInventory(inventory);
    // An inventory replaced by a later "TamaInv" of the same category had its tab added too, so it
    // needs the same removal.
    for (auto& inventory : mReplacedInventories)
        dropInventory(inventory);
    // selectCategory may have made one of the inventories just destroyed the scene's current one;
    // the board's own inventory takes its place so that no dangling pointer stays there.
    if (ispy::Interface* scene = getInterface()) scene->setInventory(inventory());
    mSceneState.reset();
    if (mTooltipHolder) mTooltipHolder->hideAllTips(true);
    mTooltipHolder.reset();
    mHintEffect.reset();
    // The hearts still flying lose their happiness: the board goes with the game.
    mHearts.clear();
    // The slot table holds the pet data's icons; it must not outlive the application's images.
    loadWishSlots(XmlNode());
}

// The name is searched for anywhere in the type, so a longer type that contains it gets the pet
// interface as well.
std::unique_ptr<ispy::Interface> TgFeedingView::createInterface(const std::string& type) {
    if (type.find("TbTama_Feeding") != std::string::npos)
        return std::make_unique<CTamaInterface>(gameApp(), ISpyBaseBoard::getLevel(), this,
                                                mGeneralHint.get());
    return C2ISpyBoard::createInterface(type);
}

// --- level settings ----------------------------------------------------------------------------------

void TgFeedingView::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                      const XmlDocument& config) {
    C2ISpyBoard::loadLevelSettings(type, meta, config);
    readUnlockedStuffButton(meta);
    readPetInventories(meta);
    // What follows concerns the pet screen alone; a level board keeps its skip button and its
    // current inventory.
    if (mMode != PetMode::kPetScreen) return;
    // Category 0 is food, the same sheet whose tab AddedToManager selects, so the hand and the
    // visible tab agree from the start.
    if (!mPetInventories.empty()) selectCategory(0);
    // The pet screen has no skip: it closes when the pets are content.
    if (mSkipButton) {
        if (mSkipButton->mParent != nullptr) mSkipButton->mParent->RemoveWidget(mSkipButton.get());
        mSkipButton.reset();
    }
    // The snapshot is taken once and kept: a second load does not overwrite it, and
    // restoreSceneState goes back to it each time the pet screen is prepared.
    if (!mSceneState) {
        if (ispy::Level* scene = getLevel()) {
            mSceneState = std::make_unique<LevelState>();
            captureScene(*mSceneState, *scene);
        }
    }
}

void TgFeedingView::readUnlockedStuffButton(const XmlDocument& meta) {
    const XmlNode node = meta.child("UnlockedStuffButton");
    // The name must match whole, so a board called "TbTama_Feeding" gets no button. With a page
    // already opened there is nothing left to announce.
    if (!node.isValid() || boardLevelName() != "TbTama" || isPageOpened()) return;
    FourStateButton* created = createFourStateButtonFromXml(node, this);
    if (created == nullptr) return;
    unlockedStuffButton.reset(created);
    unlockedStuffButton->SetVisible(false);
    // The page the interface opens follows the application's unlock settings.
    if (auto* app = dynamic_cast<TbApp*>(gameApp())) {
        const std::string& name = boardLevelName();
        // One matching page is enough. The tests run in order and stop at the first hit: a level
        // that ends both a top secret page and the web cam setting opens the top secret one.
        const bool topSecret = std::any_of(
            app->pages.begin(), app->pages.end(),
            [&](const tb::GameFeaturesUnlockInfo::Page& page) { return page.unlockedInTheEndOf == name; });
        if (topSecret)
            openTopSecret();
        else if (name == app->webCamAfterLevel)
            openWebCam();
        else if (name == app->sketchesAfterLevel)
            openSketches();
    }
    deleteParticlesWrapper(unlockedStuffHighlight);
    unlockedStuffHighlight.reset(new ParticlesWrapper(kUnlockHighlight));
    // The highlight sits on the middle of the button, with halves rounded down: a button at x =
    // 100 and 51 wide puts it at 125.
    unlockedStuffHighlight->setPosition(
        static_cast<float>(unlockedStuffButton->mX + unlockedStuffButton->mWidth / 2),
        static_cast<float>(unlockedStuffButton->mY + unlockedStuffButton->mHeight / 2));
}

// --- the view file -------------------------------------------------------------------------------------

void TgFeedingView::readViewFile() {
    // Runs once per board, from setViewMode, because the records it builds need the loaded scene
    // and the pets. The images come before the "Pet" elements, since each record is handed the two
    // health images.
    const XmlDocument file(kViewFile);
    const XmlNode root = file.child("TamaLargeView");
    mHealthColourBack = readColor(root, "petHealthClrBack");
    mHealthColourFront = readColor(root, "petHealthClrFront");
    // An absent attribute leaves the image null instead of asking the loader for an empty name.
    mWishProgressBack =
        root.hasAttribute("wishProgressBack") ? loadImage(root.getString("wishProgressBack")) : nullptr;
    mWishProgressFront =
        root.hasAttribute("wishProgressFront") ? loadImage(root.getString("wishProgressFront")) : nullptr;
    mHealthProgressBack = root.hasAttribute("petHealthProgressBack")
                              ? loadImage(root.getString("petHealthProgressBack"))
                              : nullptr;
    mHealthProgressFront = root.hasAttribute("petHealthProgressFront")
                               ? loadImage(root.getString("petHealthProgressFront"))
                               : nullptr;
    const IntPair alphas = parseIntPair(root.getString("wishAlphasBackFront"));
    wishAlphasBackFront[0] = alphas.first;
    wishAlphasBackFront[1] = alphas.second;
    wishPulsingDuration = root.getFloat("wishPulsingDuration");
    wishPulsingScale = root.getFloat("wishPulsingScale");
    wishMoveDur = root.getFloat("wishMoveDur");
    wishAppearDur = root.getFloat("wishAppearDur");
    // The size is kept twice: mWishSize goes into the tooltip requests of this board,
    // publishedWishSize is a copy for code outside it. Both must change together.
    const IntPair size = parseIntPair(root.getString("wishSize"));
    mWishSize[0] = size.first;
    mWishSize[1] = size.second;
    publishedWishSize[0] = size.first;
    publishedWishSize[1] = size.second;
    wishSlotAlpha = root.getInt("wishSlotAlpha");
    wishFixedPositions = root.getBool("wishFixedPositions");
    petStateHapFillSpeed = root.getFloat("petStateHapFillSpeed");
    mPetHeartsBlinkMinHappiness = root.getFloat("petHeartsBlinkMinHappiness");
    // Without the attribute the member keeps the duration it had, as mTooltipDelay does below.
    if (root.hasAttribute("heartsEffectDur")) mHeartsDuration = root.getFloat("heartsEffectDur");

    if (ispy::Level* scene = getLevel()) {
        for (XmlNode node = root.child("Pet"); node.isValid(); node.next()) {
            const std::string name = node.getString("name");
            TgPet* pet = TgData::instance().findPet(name);
            // A name unknown to the pet data is logged and passed over, so each record had its pet
            // when it was made. Later code still tests findPet, because TgData::clear deletes the
            // pets while the records stay.
            if (pet == nullptr) {
                if (BaseApp* app = boards::gameApp())
                    app->logToFile("Pets: the view file names \"" + name +
                                   "\", which the pet data lacks; no record");
                continue;
            }
            auto record = std::make_unique<PetRecord>();
            // The record gets plain pointers; the board owns the images.
            record->loadFromXml(node, *scene, mHealthProgressBack.get(), mHealthProgressFront.get());
            record->setMoodLevel(false, pet->happinessLevel(pet->mShownHappiness));
            // A second element with the same name replaces the earlier record.
            mPetRecords[name] = std::move(record);
        }
    }

    // Without this section no tooltip holder exists, and every tooltip path in the board then
    // returns early.
    const XmlNode tooltips = root.child("PetTooltips");
    if (tooltips.isValid()) {
        mTooltipHolder = std::make_unique<PetToolTipHolder>();
        mTooltipHolder->loadFromXml(tooltips);
        readFour(tooltips.getString("insetsContents"), mInsetsContents);
        readFour(tooltips.getString("insetsBg"), mInsetsBg);
        if (tooltips.hasAttribute("predelay")) mTooltipDelay = tooltips.getFloat("predelay");
        for (XmlNode tip = tooltips.child("Tooltip"); tip.isValid(); tip.next()) {
            TooltipPlace place;
            const IntPair pos = parseIntPair(tip.getString("pos"));
            place.x = pos.first;
            place.y = pos.second;
            place.arrowPos = tip.getString("arrowPos");
            // Keyed by the tooltip's name, which showPetTooltip looks up by the pet's name; a
            // repeated name overwrites the earlier place.
            mTooltipPlaces[tip.getString("name")] = place;
        }
        if (const XmlNode area = tooltips.child("WishArea"); area.isValid())
            readFour(area.getString("rect"), mWishArea);
    }
    // Published even without a "WishArea", with whatever the member held before.
    publishedWishArea = Kit::Rect(mWishArea[0], mWishArea[1], mWishArea[2], mWishArea[3]);
    // An invalid node is passed on when the section is missing; the destructor passes one on
    // purpose to empty the slot table.
    loadWishSlots(tooltips);
}

// --- the level start -----------------------------------------------------------------------------------

void TgFeedingView::setViewMode(PetMode mode) {
    // Prepares the board for a mode and may be called again on the same board. Scene state, flags
    // and hint buttons are redone at each call, while the view file is read once and the
    // subscription is made only when none is active.
    mMode = mode;
    mTutorialDone = false;
    // Comes before the flags and the "free_" functions below, which build this opening's state on
    // top of the captured scene; afterwards it could put their changes back.
    if (mMode == PetMode::kPetScreen) restoreSceneState();
    ispy::Level* scene = getLevel();
    TgData& data = TgData::instance();
    const int places = data.countPetPlaces(currentLevelName());
    // The flag carries the number of pet places on the current level: with 3 places it is
    // "free_animal3_active".
    if (scene != nullptr)
        (void)scene->getFlags().setFlags("free_animal" + std::to_string(places) + "_active");
    setEnabled(true);
    if (mMode == PetMode::kPetScreen) {
        mQuestMode = false;
        // Each freed pet has a scene function named after it; a pet not yet freed is left as the
        // captured scene has it.
        for (const auto& pet : data.pets())
            if (pet->mFreed) callSceneFunction(scene, "free_" + pet->mName);
        if (scene != nullptr) (void)scene->getFlags().setFlags("tama_mode");
        // The buttons leave their parent before the map lets them go, or the parent would keep
        // pointers to destroyed widgets.
        for (auto& [name, button] : mHintButtons)
            if (button && button->mParent != nullptr) button->mParent->RemoveWidget(button.get());
        mHintButtons.clear();
        // Lowered right before the call so that a board opened a second time goes through its
        // gameplay start again.
        mGameplayStartDone = false;
        startGameplay();
    } else {
        mQuestMode = true;
        SetVisible(true);
    }
    // The board outlives one opening, and reading again would replace records that already carry
    // moods and tooltip marks.
    if (!mViewLoaded) {
        mViewLoaded = true;
        readViewFile();
    }
    // mListening pairs this with unsubscribeFromPets: repeated mode changes subscribe once, and a
    // screen that was left subscribes anew when it is next prepared.
    if (!mListening) {
        mListening = true;
        data.subscribeRange(307, 321, false, this);
        data.subscribeRange(300, 306, false, this);
    }
}

void TgFeedingView::unsubscribeFromPets() {
    // The destructor calls this again after leavePetScreen has done so; the second call ends here.
    if (!mListening) return;
    mListening = false;
    TgData::instance().unsubscribeAll(this);
}

void TgFeedingView::leavePetScreen() {
    // Unsubscribed first, so that nothing the pet data sends while onTamaClose settles the flying
    // hearts comes back to this board.
    unsubscribeFromPets();
    onTamaClose();
}

void TgFeedingView::restoreSceneState() {
    if (mSceneState) {
        if (ispy::Level* scene = getLevel()) restoreScene(*mSceneState, *scene);
    }
    // The mode comes from the pet data, not from mMode: it decides whether the pets' state layers
    // may show at all.
    const PetMode levelMode = TgData::instance().mLevelMode;
    for (auto& [name, record] : mPetRecords) {
        PetStateLayer* layer = record->mStateLayer;
        if (layer == nullptr) continue;
        // Hidden first and shown again only for an active pet in the pet screen mode, so a layer
        // left visible by an earlier opening does not survive on a pet that is no longer active.
        layer->mShown = false;
        if (levelMode == PetMode::kPetScreen && record->isPetActive()) {
            // A bar that had faded would otherwise come back at the alpha it was left with.
            if (layer->mBar) layer->mBar->setAlpha(255);
            layer->mShown = true;
        }
        // Ideas go for shown and hidden layers alike; they belong to the opening that is over.
        layer->clearIdeas();
    }
}

void TgFeedingView::resetScene() {
    ispy::Level* scene = getLevel();
    // Makes the whole scene inert. The messages are emptied as well as the switches lowered, so an
    // object enabled later stays mute unless something fills its lists again.
    if (scene == nullptr) return;
    for (const auto& object : scene->getObjects()) {
        object->hasClicker = false;
        object->Active = false;
        object->Enabled = false;
        object->hoverMessages.clear();
        object->clickMessages.clear();
    }
}

// --- opening and closing ---------------------------------------------------------------------------------

void TgFeedingView::onTamaOpen() {
    // The board was not listening while it was closed, so mood changes may have passed it by; the
    // moods are worked out again from the happiness shown.
    for (auto& [name, record] : mPetRecords) {
        if (TgPet* pet = TgData::instance().findPet(name))
            record->setMoodLevel(false, pet->happinessLevel(pet->mShownHappiness));
        record->mTooltipShown = false;
    }
    mHoveredRecord = nullptr;
    // The two installed views are shared by the whole game. Whoever uninstalls one first checks
    // that it is still its own, so as not to remove another board's.
    installHeartsView(this);
    installFeedingView(this);
    callSceneFunction(getLevel(), "OnTamaOpen");
    // The tutorial needs the pet screen, no finished tutorial since setViewMode, the scene
    // condition and the right current level all at once.
    if (mMode == PetMode::kPetScreen && !mTutorialDone) {
        ispy::Level* scene = getLevel();
        if (scene != nullptr && scene->getFlags().checkCondition(kTutorialPlace) &&
            currentLevelName() == kTutorialLevel)
            startFeedingTutorial();
    }
}

void TgFeedingView::onTamaClose() {
    // The item returns to its inventory while the scene and the inventories are still in use; left
    // in the hand, it would still be counted as taken at the next opening.
    dropHeldItem();
    // Hearts still in flight are applied, not dropped: closing the screen early costs the pet no
    // happiness.
    applyAndClearHearts(*this);
    mHintEffect.reset();
    callSceneFunction(getLevel(), "OnTamaClose");
    hideTips(false);
    // An object left pending in the open sublocation goes; the sublocation starts over.
    if (ispy::Interface* scene = getInterface()) {
        // Only the topmost sublocation is looked at, and only a kind that can hold a pending
        // object; with none pending nothing is dropped.
        auto* pending = dynamic_cast<ispy::PendingObjectView*>(scene->topSublocation());
        if (pending != nullptr && pending->hasPendingObject()) pending->dropPendingObject();
    }
    // A running tutorial ends with the screen wherever it runs: it only starts on its place, and
    // one left running (the level already changed when the level end closes the screen) would keep
    // the cavy's wishes blocked and the help button disabled on the next level.
    if (mTutorialRunning) endFeedingTutorial();
    stopTutorialSequence();
    if (installedHeartsView() == this) installHeartsView(nullptr);
    if (currentFeedingView() == this) installFeedingView(nullptr);
}

// A sequence still showing when the screen closes goes with it, and so does its skip button: the
// button stands in the widget manager, and the interface that would slide it out is not updated
// while the screen is closed.
void TgFeedingView::stopTutorialSequence() {
    // The null test comes first in the condition, so a board without a tutorial player passes on
    // to the flags.
    if (TutorialSequenceInterface* player = tutorial(); player != nullptr && player->isRunning())
        player->stop();
    // Changing the flag alone moves nothing; applyInterfaceFlags carries it over to the interface.
    setInterfaceFlags(kFlagTutorial, false);
    applyInterfaceFlags(this);
    if (tutorialObject != nullptr) {
        // The animator forgets the button before it leaves its parent, so a slide that was under
        // way does not go on with it.
        animator().forget(tutorialObject);
        if (tutorialObject->mParent != nullptr) tutorialObject->mParent->RemoveWidget(tutorialObject);
    }
}

void TgFeedingView::hideTips(bool force) {
    if (mTooltipHolder) mTooltipHolder->hideAllTips(force);
}

PetRecord* TgFeedingView::findPetRecord(const std::string& name) {
    // Null for a name without a record. Messages can name such a pet, so callers have to test the
    // result.
    const auto found = mPetRecords.find(name);
    return found != mPetRecords.end() ? found->second.get() : nullptr;
}

// --- widget ---------------------------------------------------------------------------------------------

void TgFeedingView::AddedToManager(Kit::WidgetManager* manager) {
    C2ISpyBoard::AddedToManager(manager);
    if (mMode == PetMode::kPetScreen && !mPetInventories.empty()) {
        // An inventory that already has a parent is not added twice. The flag below lets
        // RemovedFromManager undo exactly this step.
        for (auto& [category, inventory] : mPetInventories)
            if (inventory->mParent == nullptr) AddWidget(inventory.get());
        mPetInventoriesAreChildren = true;
        if (C2Inventory* food = petInventory(0)) tabControl().selectTab(food->button());
    } else if (mMode == PetMode::kPetScreen) {
        // A laboratory without pet inventories falls back to the board's own one.
        if (C2Inventory* items = inventory()) tabControl().selectTab(items->button());
    } else if (mMode == PetMode::kPetLevel) {
        if (tb_ispy::TaskShower* panel = taskPanel()) tabControl().selectTab(panel->button());
        // The level board takes the hearts here, as it is added; the pet screen does so in
        // onTamaOpen.
        installHeartsView(this);
    }
}

void TgFeedingView::RemovedFromManager(Kit::WidgetManager* manager) {
    // The tooltips are given the application's widget manager as owner, not this board, so they
    // would not leave with it.
    hideTips(true);
    C2ISpyBoard::RemovedFromManager(manager);
    if (mPetInventoriesAreChildren) {
        // The inventories stay alive in the map; they are only detached, and the next
        // AddedToManager finds them without a parent and adds them again.
        for (auto& [category, inventory] : mPetInventories)
            if (inventory->mParent == this) RemoveWidget(inventory.get());
        mPetInventoriesAreChildren = false;
    }
    if (installedHeartsView() == this) installHeartsView(nullptr);
}

// --- the frame --------------------------------------------------------------------------------------------

void TgFeedingView::UpdateF(float fraction) {
    C2ISpyBoard::UpdateF(fraction);
    // While the board is paused or blocked, the pets' clock, the hearts, the blinking and the
    // hover delay all stand still; only the base board is updated.
    if (!canInteract() || pauseCount() >= 1) return;
    // fraction counts ticks, so half a tick gives half of kTickSeconds; everything below works in
    // seconds.
    const float dt = fraction * Kit::kTickSeconds;
    // 1. The tutorial's counter and its play check.
    if (mTutorialRunning) {
        // A timer at 0 means that none runs. advanceTutorial may arm it again for the next step.
        if (mTutorialTimer > 0) {
            mTutorialTimer -= dt;
            // A timer that lands on exactly 0 counts as run out: it would never run again.
            if (mTutorialTimer <= 0) advanceTutorial();
        }
        // Reads the step after the timer had its chance to change it, so the poll belongs to the
        // step now current.
        if (tutorialRow(mTutorialStep).waitsFor == TutorialWait::kPlayOver) checkPlayWish();
    }
    // 2. The pet clock.
    TgData::instance().tick(dt);
    // 3. The records' idle picks.
    for (auto& [name, record] : mPetRecords)
        record->update();
    // 4. Hearts.
    updateHearts(*this, dt);
    // 5. The blink clock.
    mBlinkClock += dt;
    if (mBlinkClock > kBlinkPeriod) {
        // The clock restarts at 0 and drops the excess, so a long frame gives one blink, not
        // several to catch up.
        mBlinkClock = 0;
        for (auto& [name, record] : mPetRecords) {
            PetStateLayer* layer = record->mStateLayer;
            // mBlinking blinks without end, mBlinkRepeats a set number of times. With repeats at 3
            // and mBlinking off, three periods blink while the count goes 2, 1, 0, and the fourth
            // is skipped.
            if (layer == nullptr || (!layer->mBlinking && layer->mBlinkRepeats <= 0)) continue;
            if (layer->mBlinkRepeats > 0) --layer->mBlinkRepeats;
            layer->blink(0, kBlinkDuration);
        }
    }
    // 6. The hint-granted effect closes the screen once its particles are gone, and the level
    // says why: the care earned a hint.
    if (mHintEffect) {
        mHintEffect->update(dt);
        if (mHintEffect->empty()) {
            // Looked up before closing, since closing may change which board the application
            // keeps. The return then leaves the rest of the frame alone.
            C2InterfaceElements* kept = keptInterface();
            closeThroughKeptBoard();
            if (kept != nullptr) tellCareRewarded(*kept);
            return;
        }
    }
    // 7. Tooltips.
    if (!mTooltipHolder || mHintEffect) return;
    // The hover time grows only over a pet. hoverTest sets it to 0 when the pet under the pointer
    // changes, so moving about within one pet does not restart the wait.
    if (mHoveredRecord != nullptr && TgData::instance().mLevelMode == PetMode::kPetScreen) {
        mHoverTime += dt;
        TgPet* pet = TgData::instance().findPet(mHoveredRecord->mName);
        // The shown mark keeps the tooltip from being requested again on each later frame.
        if (mHoverTime >= mTooltipDelay && pet != nullptr && pet->mFreed && !mHoveredRecord->mTooltipShown) {
            showPetTooltip(*pet, *mHoveredRecord, false);
            // Sent for a tooltip reached by waiting; those opened by a click or by forcePetTooltip
            // send no event from here.
            tutorialEvent(TutorialWait::kTooltip);
        }
    }
    // A pet that stops being active under a resting pointer gives no hover change, so its tooltip
    // is taken down here.
    if (mHoveredRecord != nullptr && mHoveredRecord->mTooltipShown && !mHoveredRecord->isPetActive()) {
        mHoveredRecord->mTooltipShown = false;
        hideTips(false);
    }
    mTooltipHolder->update(dt);
}

void TgFeedingView::drawOnTop(Kit::Graphics* g) {
    C2ISpyBoard::drawOnTop(g);
    // Drawn after the base board's own top layer, with the hint effect last, so it covers the
    // hearts.
    for (const auto& hearts : mHearts)
        if (hearts->mCloud) hearts->mCloud->draw(g);
    if (mHintEffect) mHintEffect->draw(g);
}

void TgFeedingView::Draw(Kit::Graphics* g) {
    // The state layers belong to the scene, which draws them above the pets.
    C2ISpyBoard::Draw(g);
}

// --- the mouse --------------------------------------------------------------------------------------------

PetRecord* TgFeedingView::petRecordAt(int x, int y, bool freedOnly) const {
    ispy::Level* scene = const_cast<TgFeedingView*>(this)->getLevel();
    if (scene == nullptr) return nullptr;
    // The first hit layer that belongs to a record wins. A hit layer without a record does not
    // block the search, and with freedOnly a pet that is not active is passed over so that one
    // further on can still be found.
    for (const auto& layer : scene->getLayers()) {
        if (!layer->hitTest(x, y)) continue;
        for (const auto& [name, record] : mPetRecords)
            if (record->mLayer == layer.get() && (!freedOnly || record->isPetActive())) return record.get();
    }
    return nullptr;
}

bool TgFeedingView::dropHeldItemOnPet(int x, int y) {
    // False means that nothing was passed to the scene: no interface, an empty hand or no pet at
    // the point. Pets not yet freed count too.
    ispy::Interface* scene = getInterface();
    if (scene == nullptr || scene->getHeldItem() == nullptr || petRecordAt(x, y, false) == nullptr)
        return false;
    // The pointer came over the pet inside the inventory's drag, which the scene did not see.
    hoverTest(x, y);
    // The drop is replayed as a whole click, so the scene handles it as it does an item carried by
    // hand.
    scene->mouseMove(x, y);
    scene->mouseDown(x, y, 1);
    (void)scene->mouseUp(x, y, 1);
    // True tells that the drop reached the scene, not that the pet accepted the item.
    return true;
}

void TgFeedingView::hoverTest(int x, int y) {
    // A hover test that really runs ends the forced hover, whatever it finds.
    mForcedHover = false;
    PetRecord* found = petRecordAt(x, y);
    // An unchanged pet leaves the timer and the tooltip as they are.
    if (found == mHoveredRecord) return;
    if (mTooltipHolder) {
        // The mark goes from the old record before the pointer moves on to the new one; otherwise
        // returning to that pet would show no tooltip.
        if (mHoveredRecord != nullptr) mHoveredRecord->mTooltipShown = false;
        mHoverTime = 0;
        hideTips(false);
    }
    mHoveredRecord = found;
}

void TgFeedingView::MouseMove(int x, int y) {
    // While a hover is forced, moves at the recorded point are skipped. The first move elsewhere
    // runs the test, and that releases the forced hover.
    if (!mForcedHover || x != mForcedAt.mX || y != mForcedAt.mY) hoverTest(x, y);
    C2ISpyBoard::MouseMove(x, y);
}

void TgFeedingView::MouseDown(int x, int y, int signedClickCount) {
    // An item in the hand goes back to its tab at a click anywhere off a pet, as it does on its
    // own slot: a pet that refused it leaves it in the hand, and the player who turns elsewhere
    // has changed their mind. The press ends there, its release with it.
    // Every sheet counts and lets go, not only the scene's current one: an item taken from a
    // sheet the scene does not hold as current (a tab's command, a drag) left its slot faded,
    // still counted as taken, so that the next press on the slot only put it back.
    ispy::Interface* scene = getInterface();
    if (scene != nullptr && (scene->getHeldItem() != nullptr || sheetHoldsItem()) && signedClickCount > 0 &&
        signedClickCount != kMiddleClick && canInteract() && petRecordAt(x, y, false) == nullptr) {
        // Calls BaseBoard directly and goes round C2ISpyBoard, so the scene does not also take
        // this press as a click on an object.
        BaseBoard::MouseDown(x, y, signedClickCount);
        dropHeldItem();
        // The release that follows belongs to this press and must not reach the scene by itself.
        mSwallowRelease = true;
        return;
    }
    C2ISpyBoard::MouseDown(x, y, signedClickCount);
    if (!mTooltipHolder || mHoveredRecord == nullptr || TgData::instance().mLevelMode != PetMode::kPetScreen)
        return;
    TgPet* pet = TgData::instance().findPet(mHoveredRecord->mName);
    // A click on a freed pet shows the tooltip without the hover delay, and not anchored to the
    // board.
    if (!mHoveredRecord->mTooltipShown && pet != nullptr && pet->mFreed)
        showPetTooltip(*pet, *mHoveredRecord, false, false);
}

void TgFeedingView::showPetTooltip(TgPet& pet, PetRecord& record, bool immediately, bool anchored) {
    if (!mTooltipHolder) return;
    // A pet without a "Tooltip" element gets the default place.
    TooltipPlace place;
    if (const auto found = mTooltipPlaces.find(pet.mName); found != mTooltipPlaces.end())
        place = found->second;
    TamaMessageParams request;
    BaseApp* app = gameApp();
    request.owner = app != nullptr ? app->GetWidgetManager() : nullptr;
    request.anchor = anchored ? this : nullptr;
    std::copy(std::begin(mInsetsBg), std::end(mInsetsBg), std::begin(request.outerInsets));
    std::copy(std::begin(mInsetsContents), std::end(mInsetsContents), std::begin(request.innerInsets));
    // No further delay: the hover path has already waited mTooltipDelay in UpdateF, and the click
    // and forced paths want none.
    request.delay = 0;
    request.pointX = place.x;
    request.pointY = place.y;
    request.placement = place.arrowPos;
    request.pinned = false;
    request.pet = &pet;
    request.record = &record;
    std::copy(std::begin(mWishArea), std::end(mWishArea), std::begin(request.wishArea));
    request.wishSize[0] = mWishSize[0];
    request.wishSize[1] = mWishSize[1];
    // Opening the tooltip turns endless blinking into three last blinks, since the player is now
    // looking at the wishes.
    if (PetStateLayer* layer = record.mStateLayer; layer != nullptr && layer->mBlinking) {
        layer->mBlinkRepeats = 3;
        layer->mBlinking = false;
    }
    // Marked before the holder adds the widgets: adding one moves the mouse over the tree again,
    // and a hover test that hides the tooltips then clears the mark with them.
    record.mTooltipShown = true;
    if (immediately)
        mTooltipHolder->showTooltipNow(request);
    else
        mTooltipHolder->addTooltip(request);
}

void TgFeedingView::forcePetTooltip(const std::string& petName) {
    PetRecord* record = findPetRecord(petName);
    TgPet* pet = TgData::instance().findPet(petName);
    // Another pet's tooltip is closed even when the requested name turns out to be unknown.
    if (mHoveredRecord != nullptr && mHoveredRecord != record) {
        mHoveredRecord->mTooltipShown = false;
        mHoverTime = 0;
        hideTips(false);
        mHoveredRecord = nullptr;
    }
    if (record == nullptr || pet == nullptr) return;
    // Already showing for this pet: asking again does not rebuild it.
    if (mHoveredRecord == record && record->mTooltipShown) return;
    mHoveredRecord = record;
    // The forced tooltip stays while the pointer stays where it was: the mouse moves that adding
    // widgets sends at the same point are no hover change.
    mForcedHover = true;
    // Recorded before the tooltip is shown, because showing it is what sends the moves to be
    // compared with this point.
    if (BaseApp* app = gameApp(); app != nullptr && app->GetWidgetManager() != nullptr)
        mForcedAt = Kit::Point(app->GetWidgetManager()->mLastMouseX, app->GetWidgetManager()->mLastMouseY);
    showPetTooltip(*pet, *record, true);
}

// --- messages --------------------------------------------------------------------------------------------

void TgFeedingView::onMessage(Messaging::Message& message) {
    // The id decides the type, which is what allows the static cast. The sender is matched against
    // each pet inventory's header to find its category.
    if (message.mId == TabButtonMessage::kPressed) {
        auto* sender = static_cast<TabButtonMessage&>(message).mSender;
        for (const auto& [category, inventory] : mPetInventories)
            if (inventory->button() == sender) selectCategory(category);
        return;
    }
    if (message.mId == kMsgItemFulfils) {
        tutorialEvent(TutorialWait::kFulfils);
        return;
    }
    // Null for a message of another kind. The two care phase messages are handled before that is
    // tested, because they need no pet name.
    auto* tama = dynamic_cast<TamaMsg*>(&message);
    if (message.mId == kMsgCarePhaseOver) {
        if (mTutorialRunning) tutorialCareOver();
        for (auto& [name, record] : mPetRecords) {
            if (PetStateLayer* layer = record->mStateLayer) {
                // Both blink counters are cleared, as either one alone would keep the layer
                // blinking.
                layer->mBlinkRepeats = 0;
                layer->mBlinking = false;
            }
        }
        if (mTooltipHolder && !mTooltipHolder->tips().empty()) {
            hideTips(true);
            if (mHoveredRecord != nullptr) mHoveredRecord->mTooltipShown = false;
        }
        if (C2InterfaceElements* kept = keptInterface()) {
            // Care shortens the wait for the level's next hint: with mHintRefillSpeed at its
            // default of 2.0, an elapsed time of 30 becomes 32. A recharger that is ready is left
            // alone.
            if (BaseRechargingButton* recharger = kept->getShowObjectRecharger();
                recharger != nullptr && !recharger->isReady())
                recharger->setElapsed(recharger->getElapsed() + TgData::instance().mHintRefillSpeed);
            kept->showHintEarnedEffect(kHintEmission);
        }
        // The screen does not close here: UpdateF closes it once this effect has run empty.
        mHintEffect = std::make_unique<HintGrantedEffect>(kHintEmission);
        mHintEffect->start(*this);
        return;
    }
    if (message.mId == kMsgCarePhaseStart) {
        for (auto& [name, record] : mPetRecords)
            if (record->mStateLayer != nullptr) record->mStateLayer->clearIdeas();
        return;
    }
    if (tama == nullptr) return;
    // The message's text is the pet's name; one without a record on this board is ignored.
    PetRecord* record = findPetRecord(tama->text());
    if (record == nullptr) return;
    TgPet* pet = TgData::instance().findPet(tama->text());
    switch (message.mId) {
    case kMsgWishAdded:
        // Only a pet whose shown happiness is below the view file's limit calls for attention.
        // With its tooltip open it blinks three times; otherwise it blinks until the tooltip is
        // opened.
        if (pet != nullptr && pet->mShownHappiness < mPetHeartsBlinkMinHappiness &&
            record->mStateLayer != nullptr) {
            if (record->mTooltipShown) {
                record->mStateLayer->mBlinkRepeats = 3;
                record->mStateLayer->mBlinking = false;
            } else {
                record->mStateLayer->mBlinkRepeats = 0;
                record->mStateLayer->mBlinking = true;
            }
        }
        break;
    case kMsgWishRemoved:
        // A freed pet keeps its tooltip when one wish goes. It is hidden only if the hovered pet
        // is gone from the data or no longer freed.
        if (record == mHoveredRecord && (pet == nullptr || !pet->mFreed)) {
            record->mTooltipShown = false;
            hideTips(false);
        }
        break;
    case kMsgMoodChanged:
        // mParameter is the new mood level. Reaching the happy one also fades out the hearts still
        // on their way to that pet.
        if (message.mParameter == kMoodHappy) fadeOutHearts(*this, record->mName, 1);
        record->setMoodLevel(true, message.mParameter);
        break;
    case kMsgHappinessShown:
        tutorialEvent(TutorialWait::kShown);
        break;
    case kMsgNewIdea:
        if (record->mStateLayer != nullptr) record->mStateLayer->showIdea();
        break;
    case kMsgWishExpired:
        // An expired wish ends the same tutorial step that UpdateF polls through checkPlayWish.
        tutorialEvent(TutorialWait::kPlayOver);
        break;
    default:
        break;
    }
}

// --- buttons, sequences, hints
// -------------------------------------------------------------------------------

C2InterfaceElements* TgFeedingView::keptInterface() const {
    auto* app = dynamic_cast<TbApp*>(boards::gameApp());
    if (app == nullptr || app->keptBoard == nullptr) return nullptr;
    // A kept board that is itself a pet board does not count, so callers get null and neither
    // close nor reward through it.
    if (dynamic_cast<TgFeedingView*>(app->keptBoard) != nullptr) return nullptr;
    return dynamic_cast<C2InterfaceElements*>(app->keptBoard);
}

float TgFeedingView::careRewardedSeconds(const std::string& text, const PetOpenEffect* closing,
                                         float hangTime) {
    // The time the closing hides the line, plus the longer of reading time and usual hang time.
    // With stages of 0.5 and 1 second, 4 seconds of reading and a hang time of 3, the result is
    // 1.5 + 4 = 5.5. Negative durations count as 0, and another kind of effect covers nothing.
    float covered = 0;
    if (const auto* effect = dynamic_cast<const TamaOpenEffect*>(closing))
        covered = std::max(effect->phoneHideStageDuration, 0.0f) + std::max(effect->hideDuration, 0.0f);
    // size() counts bytes, so text with letters of several bytes in UTF-8 gets a longer time than
    // its letter count suggests.
    const float reading = kReadingPause + static_cast<float>(text.size()) / kReadingCharsPerSecond;
    return covered + std::max(reading, hangTime);
}

void TgFeedingView::tellCareRewarded(C2InterfaceElements& kept) {
    // The kept board's shower is the fallback; the one of its scene interface is preferred when
    // there is one.
    ispy::SmallHintShower* shower = kept.getShower();
    if (ispy::Level* level = kept.getLevel())
        if (auto* scene = dynamic_cast<ispy::Interface*>(level->getSceneInterface());
            scene != nullptr && scene->getMessageShower() != nullptr)
            shower = scene->getMessageShower();
    if (shower == nullptr) return;
    const std::string text = boards::textFor(kCareRewardedText);
    auto* band = dynamic_cast<tb::TbMessageShower*>(shower);
    // Another kind of shower takes no time, so it gets the plain text.
    if (band == nullptr) {
        shower->showMessage(text);
        return;
    }
    // The line comes up as the screen starts closing: it stays for the closing and then long
    // enough to be read, not only the band's usual time, most of which the closing covers.
    SmallHintRequest request;
    request.flags = SmallHintRequest::kTime;
    request.kind = "smallhint";
    request.text = text;
    request.time = careRewardedSeconds(text, kept.petOpenEffect(), band->mDefaultHangTime);
    band->showRequest(request);
}

void TgFeedingView::closeThroughKeptBoard() {
    // The kept board owns the closing; without one the call has no effect.
    if (C2InterfaceElements* kept = keptInterface()) kept->closeTamaView();
}

void TgFeedingView::ButtonDepress(int id) {
    C2ISpyBoard::ButtonDepress(id);
    // The base board handles the button first, because closing may change the state it works with.
    if (id == kButtonClose) closeThroughKeptBoard();
}

void TgFeedingView::sequenceEnded() {
    tutorialEvent(TutorialWait::kSequence);
    // The pointer may rest on a pet when a sequence ends, and no mouse move would report it.
    hoverTestAtPointer();
}

void TgFeedingView::hoverTestAtPointer() {
    BaseApp* app = gameApp();
    if (Kit::WidgetManager* manager = app != nullptr ? app->GetWidgetManager() : nullptr)
        hoverTest(manager->mLastMouseX, manager->mLastMouseY);
}

void TgFeedingView::onTutorialFinished() {
    // The base board finishes its own part first; a tutorial step that starts another sequence
    // then finds the old one ended. The two handlers below keep the same order.
    C2ISpyBoard::onTutorialFinished();
    sequenceEnded();
}

void TgFeedingView::onCharDialogFinished() {
    C2ISpyBoard::onCharDialogFinished();
    sequenceEnded();
}

void TgFeedingView::onHelpFinished() {
    C2ISpyBoard::onHelpFinished();
    sequenceEnded();
}

int TgFeedingView::useHint(const std::string& kind, float unused, bool restart) {
    // Returns 0 without asking the base board, so hints are not spent on the pet screen.
    if (TgData::instance().mLevelMode == PetMode::kPetScreen) return 0;
    return C2ISpyBoard::useHint(kind, unused, restart);
}

bool TgFeedingView::canFinishScene() {
    // The pet screen does not finish as a scene does; it is closed through the kept board.
    return mMode == PetMode::kPetLevel && C2ISpyBoard::canFinishScene();
}

void TgFeedingView::setHelpTopic() {
    if (mHelp) mHelp->setCurrentName(mMode == PetMode::kPetScreen ? "tama_feeding" : "tama_quest");
}

std::unique_ptr<BoardInterface> createPetLevelBoard(const BoardRequest& request) {
    // The story file is passed as the board file too, and the tutorial file stays empty: only the
    // laboratory has one.
    const std::string& story = request.record.story_path;
    auto board = std::make_unique<TgFeedingView>(boards::gameApp(), story, std::string(), story,
                                                 request.record.name, static_cast<int>(PetMode::kPetLevel));
    board->loadLevel(request.record.type, request.record.xml_cfg_path, request.interfaceFile);
    board->setLevelDescription(request.record);
    return board;
}

// --- the laboratory of the pet service
// ------------------------------------------------------------------------

std::unique_ptr<TgFeedingView> createLaboratory(BaseApp* app) {
    static constexpr const char* kStory = "./tb/laboratory_story.xml";
    // The board and its level share one name: the pet screen has no level record of its own.
    // The story file is the tutorial file too: it holds the feeding tutorial's sequences (with
    // no delay, so that none plays by itself).
    auto view = std::make_unique<TgFeedingView>(app, kStory, kStory, kStory, "TbTama_Feeding",
                                                static_cast<int>(PetMode::kPetScreen));
    // The mode given to the constructor is already in place, and loadLevelSettings depends on it.
    view->loadLevel("TbTama_Feeding", "./tb/laboratory.xml", "./interface/iface_xmls/iface_tama.xml");
    // Has to follow the load, as it goes through the objects of the loaded scene. The caller then
    // owns a hidden board, still to be prepared with setViewMode and opened with onTamaOpen.
    view->resetScene();
    return view;
}

} // namespace TamagotchiStuff

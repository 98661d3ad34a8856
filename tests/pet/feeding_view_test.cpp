// The pet laboratory board on the headless game application, with a small laboratory scene,
// interface and view file written by the test: two pets ("cavy" and "marten") standing as
// rectangles, a "Functions" object whose functions set flags, and pet inventories. The kept
// board's side is recorded by a subclass; the feeding tutorial has tests of its own.

#include "pet/tg_feeding_view.h"

#include "boards/recharging_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/tama_msg.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface.h"
#include "hidden_object/pending_object_view.h"
#include "hidden_object/task_shower.h"
#include "pet/feeding_view.h"
#include "pet/hearts_effect.h"
#include "pet/pet_messages.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "pet/tama_interface.h"
#include "pet/tg_data.h"
#include "pet/tg_item.h"
#include "pet/tg_pet.h"
#include "pet/wish_view.h"
#include "platform/crt_random.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TamagotchiStuff;

// Two of the four items hit edge cases: the pill's wish has no sheet in the test scene, and the
// stone's wish "rock" names no category at all. The owl is a pet here but has no entry in kView,
// so it gets no record. hintRefillSpeed 5 is the amount that a finished care phase adds to the
// hint recharge.
constexpr const char* kFeedingPets = R"(<Tamagotchi hintRefillSpeed="5">
  <Items>
    <Item name="seed" forWish="hunger" forPets="cavy"><Inventory image="tama/wish_hunger.png"/></Item>
    <Item name="ball" forWish="play" forPets="cavy"><Inventory image="tama/wish_play.png"/></Item>
    <Item name="pill" forWish="health" forPets="marten"><Inventory image="tama/wish_health.png"/></Item>
    <Item name="stone" forWish="rock" forPets="cavy"/>
  </Items>
  <Pets>
    <Pet name="cavy"/>
    <Pet name="marten"/>
    <Pet name="owl"/>
  </Pets>
  <Wishes><Wish type="hunger" icon="tama/wish_hunger.png"/><Wish type="play" icon="tama/wish_play.png"/></Wishes>
</Tamagotchi>)";

// The mouse points used below follow from these rectangles. The cavy covers x 100 to 220 and the
// marten x 400 to 520, both y 300 to 420, so (160, 360) hits the cavy, (460, 360) the marten, and
// (600, 600) only the back layer.
constexpr const char* kLayout = R"(<Layer name="back" class="rect" rect="0,0,1024,768"/>
<Layer name="cavy" class="rect" rect="100,300,120,120"/>
<Layer name="marten" class="rect" rect="400,300,120,120"/>)";

// One inventory page per category, the size of the shipped sheet; the second "hunger" replaces
// the first in the map.
constexpr const char* kInventory = R"(<Button x="0" y="2"><Rect x="0" y="2" w="64" h="32"/></Button>
    <Items rows="2" cols="1" x="10" y="40" w="60" h="60" space="4"/>)";

// Builds the scene's meta file. Each function sets a flag of its own, so a test can tell from the
// flags which functions ran: "free_cavy" leaves "cavy_out", "OnTamaOpen" leaves "opened". There is
// a hunger and a play sheet but none for health, which several tests rely on.
std::string labMeta(bool secondHunger = false) {
    std::string meta = R"(<Object name="cavy"><Layer name="cavy" active="1"/></Object>
<Object name="marten"><Layer name="marten" active="1"/></Object>
<Object name="back"><Layer name="back" active="1"/><Clicker task_name="back"/></Object>
<Object name="Functions"><Functions>
  <Function name="free_cavy"><Action name="changeflag" set="cavy_out"/></Function>
  <Function name="free_marten"><Action name="changeflag" set="marten_out"/></Function>
  <Function name="OnTamaOpen"><Action name="changeflag" set="opened"/></Function>
  <Function name="OnTamaClose"><Action name="changeflag" set="closed"/></Function>
</Functions></Object>
)";
    meta += std::string("<TamaInv type=\"hunger\" x=\"772\" y=\"236\" w=\"240\" h=\"300\">") + kInventory +
            "</TamaInv>\n";
    meta += std::string("<TamaInv type=\"play\" x=\"772\" y=\"236\" w=\"240\" h=\"300\">") + kInventory +
            "</TamaInv>\n";
    // The optional third sheet repeats the type "hunger", so the board builds three sheets while
    // only two categories exist.
    if (secondHunger)
        meta += std::string("<TamaInv type=\"hunger\" x=\"772\" y=\"236\" w=\"240\" h=\"300\">") +
                kInventory + "</TamaInv>\n";
    return meta;
}

// The task panel has the same rectangle as the pet sheets (772, 236, 240 by 300). Tests that press
// an item in a sheet with the mouse therefore hide the panel first, or it could take the press.
constexpr const char* kInterface = R"(<Tasks x="772" y="236" w="240" h="300">
    <Button x="64" y="2"><Rect x="64" y="2" w="112" h="32"/></Button>
    <Elements x="20" y="44" w="200" h="212" padding="6" max_elemets="5"/>
</Tasks>
<Button id="126" x="964" y="8"><Normal path="interface/tb_ispy/buttons/close.png"/></Button>)";

// Tests count frames and happiness against these numbers: a tooltip waits 0.5 s, and a pet blinks
// when its happiness is below 0.5, so 0.2 blinks and 0.9 does not. The "ghost" has no pet in
// kFeedingPets and must be passed over when the records are made.
constexpr const char* kView =
    R"(<TamaLargeView wishSize="40 40" petHeartsBlinkMinHappiness="0.5" heartsEffectDur="1.0">
  <Pet name="cavy"><Status rect="100 260 120 30"><Happiness rect="0 0 100 10"/></Status></Pet>
  <Pet name="marten"><Status rect="400 260 120 30"><Happiness rect="0 0 100 10"/></Status></Pet>
  <Pet name="ghost"><Status rect="0 0 10 10"/></Pet>
  <PetTooltips predelay="0.5" insetsBg="4 4 4 4">
    <Tooltip name="cavy" pos="160 300" arrowPos="top"/>
    <Tooltip name="marten" pos="460 300" arrowPos="top"/>
    <WishArea rect="10 10 200 60"/>
  </PetTooltips>
</TamaLargeView>)";

constexpr const char* kStory = R"(<Help><Sequence name="tama_feeding"/><Sequence name="tama_quest"/></Help>)";

// Replaces the two links to the kept board. A close request is only written to closes, so the view
// stays alive and the test can go on to call onTamaClose itself. The kept pointer is borrowed and
// null by default, so most tests run with no kept board; a test that sets it must clear it before
// that board dies.
class TestView : public TgFeedingView {
public:
    using TgFeedingView::TgFeedingView;
    void closeThroughKeptBoard() override { closes.push_back("close"); }
    [[nodiscard]] C2InterfaceElements* keptInterface() const override { return kept; }
    std::vector<std::string> closes;
    C2InterfaceElements* kept = nullptr;
};

// Each test loads its view through load(), and most then drive it directly; show() is needed only
// where the widget manager matters, such as for mouse input or being added to the screen. The pet
// data is one shared instance, so SetUp and TearDown both clear it to keep tests independent.
class FeedingViewTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ispy::registerSceneKeys();
        mApp->mActive = true;
        // petFeatureOff is a global, so its value is kept here and put back in TearDown; otherwise
        // this fixture would change it for tests that run later in the same process.
        mPreviousPetOff = petFeatureOff;
        petFeatureOff = false;
        writeFile("lab.xml", kLayout);
        writeFile("lab_iface.xml", kInterface);
        writeFile("lab_story.xml", kStory);
        writeFile("tama/tama_view.xml", kView);
        writeFile("tama/tama.xml", kFeedingPets);
        // The files must be written before this point, since the pet data is read from disk here.
        // Clearing first keeps pets and items of an earlier test out of the new load.
        data().clear();
        const XmlDocument pets("./tama/tama.xml");
        data().loadFromXml(pets.child("Tamagotchi"));
        data().mLevelMode = PetMode::kPetScreen;
        // Both pets start out freed, as most tests need. A test that wants a caged pet sets mFreed
        // back to false, before load() if the level start should see it and after load() if only
        // later behaviour matters.
        pet("cavy").mFreed = true;
        pet("marten").mFreed = true;
        // A level name that is not the tutorial's, so opening the screen does not start the
        // feeding tutorial.
        mApp->currentLevelName = "Hall";
        // A fixed seed makes random draws repeat from run to run.
        platform::SRand(1);
    }
    // The view goes first, while the pet data and the application it was built with still exist;
    // deferred deletions run next, and only then is the data cleared.
    void TearDown() override {
        removeView();
        deleteQueued();
        data().clear();
        // Several tests open the screen and never close it. Resetting both installed views here
        // means that no global pointer to a destroyed view can reach the next test.
        installFeedingView(nullptr);
        installHeartsView(nullptr);
        petFeatureOff = mPreviousPetOff;
        BoardTest::TearDown();
    }

    // Writes the meta file, builds and loads the view, then runs the level start through
    // setViewMode. The meta file is written on every call because its content depends on
    // secondHunger. The type reaches loadLevel only; the constructor is given "TbTama_Feeding" in
    // either case. The returned reference is valid until removeView() or the next load().
    TestView& load(PetMode mode, bool secondHunger = false, const std::string& type = "TbTama_Feeding") {
        writeFile("lab_meta.xml", labMeta(secondHunger));
        view = std::make_unique<TestView>(mApp.get(), "lab_story.xml", std::string(), "lab_story.xml",
                                          "TbTama_Feeding", static_cast<int>(mode));
        view->loadLevel(type, "lab.xml", "lab_iface.xml");
        // The shared pet data and the view must agree on the mode, so the data is switched before
        // setViewMode performs the level start.
        data().mLevelMode = mode;
        view->setViewMode(mode);
        return *view;
    }
    // The widget manager only borrows the view, which stays owned by the unique_ptr. That is why
    // removeView() takes it off the manager before destroying it.
    void show() {
        mApp->GetWidgetManager()->AddWidget(view.get());
        view->SetVisible(true);
    }
    void removeView() {
        // Works in every state a test can leave: no view, a view never shown, or one the test has
        // already taken off the screen. In the last two mWidgetManager is null and only the reset
        // remains.
        if (view && view->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(view.get());
        view.reset();
    }
    // Frames of the board's own update (one tick each).
    void frames(int count) {
        // One tick counts as 0.01 s on the board's clocks, so a delay of 0.5 s takes about 50
        // frames.
        for (int i = 0; i < count; ++i)
            view->UpdateF(1.0f);
    }
    // The name must be a pet of kFeedingPets, because the result of the lookup is dereferenced
    // without a check.
    TgPet& pet(const std::string& name) { return *data().findPet(name); }
    static TgData& data() { return TgData::instance(); }
    ispy::Level& scene() { return *view->getLevel(); }
    // A scene object holding the named pet item, added to the scene as the pet data adds them.
    ispy::Object* item(const std::string& name) {
        // The scene owns the object and the caller gets a borrowed pointer. The name and task name
        // are both the item's name, so two calls with "seed" give objects that stack in one sheet
        // entry; a test that needs separate entries must change taskName before adding them.
        auto object = std::make_unique<ispy::Object>(&scene());
        object->mName = name;
        object->taskName = name;
        object->inventory = std::make_unique<ispy::Object::InventoryData>();
        return scene().addObject(std::move(object));
    }

    std::unique_ptr<TestView> view;
    bool mPreviousPetOff = false;
};

// --- the level start, the view file, the scene -------------------------------------------------------------

TEST_F(FeedingViewTest, TheLevelStartSetsTheFlagsAndRunsThePetsFunctionsInModeOne) {
    // One freed pet and nobody freed here: two places (the freed one and the next).
    pet("marten").mFreed = false;
    TestView& v = load(PetMode::kPetScreen);
    const ispy::Flags& flags = scene().getFlags();
    EXPECT_TRUE(flags.hasFlag("free_animal2_active"));
    EXPECT_TRUE(flags.hasFlag("tama_mode"));
    // The flag shows that "free_cavy" ran for the freed pet. The marten was caged before the load,
    // so "free_marten" was not called and its flag is missing.
    EXPECT_TRUE(flags.hasFlag("cavy_out"));
    EXPECT_FALSE(flags.hasFlag("marten_out"));
    EXPECT_FALSE(v.questMode());
    EXPECT_FALSE(v.mVisible) << "the pet screen shows only when opened";
    // The view file: one record per pet the data has ("ghost" has none), the tooltip places.
    EXPECT_TRUE(v.viewLoaded());
    // The data has cavy, marten and owl, the view file cavy, marten and ghost. Only the two names
    // found in both get a record.
    EXPECT_EQ(v.petRecords().size(), 2u);
    EXPECT_EQ(v.findPetRecord("ghost"), nullptr);
    EXPECT_FLOAT_EQ(v.tooltipDelay(), 0.5f);
    EXPECT_FLOAT_EQ(v.heartsDuration(), 1.0f);
    EXPECT_EQ(v.tooltipPlaces().at("cavy").arrowPos, "top");
    ASSERT_NE(v.getTooltipHolder(), nullptr);
    // Mode 1 has no skip and its snapshot is taken.
    EXPECT_EQ(v.skipButton(), nullptr);
    EXPECT_NE(v.sceneState(), nullptr);
}

TEST_F(FeedingViewTest, ModeTwoIsAQuestThatShowsAndMayComplete) {
    TestView& v = load(PetMode::kPetLevel, false, "TbTama_Quest");
    EXPECT_TRUE(v.questMode());
    EXPECT_TRUE(v.mVisible);
    EXPECT_FALSE(scene().getFlags().hasFlag("tama_mode"));
    EXPECT_EQ(dynamic_cast<CTamaInterface*>(v.getInterface()), nullptr)
        << "only the pet screen drops items on pets";
    EXPECT_EQ(v.sceneState(), nullptr);
    // The inventory object still exists in this mode; a null parent means that it was not added to
    // the view.
    EXPECT_TRUE(v.petInventory(0)->mParent == nullptr) << "a pet level keeps no pet inventories on screen";
}

TEST_F(FeedingViewTest, ModeOneNeverCompletesAndRefusesHints) {
    TestView& v = load(PetMode::kPetScreen);
    EXPECT_NE(dynamic_cast<CTamaInterface*>(v.getInterface()), nullptr);
    EXPECT_FALSE(v.canFinishScene());
    EXPECT_EQ(v.useHint("ShowObject", -1, true), 0);
}

TEST_F(FeedingViewTest, ResettingTheSceneLeavesNothingClickable) {
    TestView& v = load(PetMode::kPetScreen);
    v.resetScene();
    for (const auto& object : scene().getObjects()) {
        EXPECT_FALSE(object->Enabled) << object->mName;
        // "back" is the object whose meta entry has a clicker, so it is the one that would fail
        // this check if resetScene only disabled objects.
        EXPECT_FALSE(object->hasClicker) << object->mName;
        EXPECT_FALSE(object->isClickable(false)) << object->mName;
    }
}

TEST_F(FeedingViewTest, EachLevelStartPutsTheSceneBack) {
    TestView& v = load(PetMode::kPetScreen);
    (void)scene().getFlags().setFlags("visit_mark");
    // The scene is changed in two ways, by an extra flag and by a disabled object. Running the
    // level start again must undo both from the snapshot taken at the first start.
    scene().findObject("marten")->Enabled = false;
    v.setViewMode(PetMode::kPetScreen);
    EXPECT_FALSE(scene().getFlags().hasFlag("visit_mark"));
    EXPECT_TRUE(scene().findObject("marten")->Enabled);
    // Restored, the freed pets' bars show again.
    PetStateLayer* layer = v.findPetRecord("cavy")->mStateLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->mShown);
}

// --- opening and closing -------------------------------------------------------------------------------

TEST_F(FeedingViewTest, OpeningAndClosingRunTheScenesFunctionsAndInstallTheView) {
    TestView& v = load(PetMode::kPetScreen);
    v.onTamaOpen();
    EXPECT_TRUE(scene().getFlags().hasFlag("opened"));
    // Opening registers the same view in two places: as the current feeding view and as the target
    // for flying hearts. Closing has to undo both, which is checked separately below.
    EXPECT_EQ(currentFeedingView(), &v);
    EXPECT_EQ(installedHeartsView(), &v);
    v.onTamaClose();
    EXPECT_TRUE(scene().getFlags().hasFlag("closed"));
    EXPECT_NE(currentFeedingView(), &v);
    EXPECT_EQ(installedHeartsView(), nullptr);
    EXPECT_FALSE(v.mTutorialRunning) << "off the tutorial's level the tutorial never starts";
}

TEST_F(FeedingViewTest, ClosingWhileHeartsFlyAddsTheirHappinessOnceWithinRange) {
    TestView& v = load(PetMode::kPetScreen);
    v.onTamaOpen();
    // The start values make both ends of the range matter. The cavy gets 0.9 + 0.3 + 0.3 = 1.5,
    // which is held to 1.0, and the marten 0.2 - 0.5 = -0.3, which is held to 0.0.
    pet("cavy").mTargetHappiness = 0.9f;
    pet("marten").mTargetHappiness = 0.2f;
    for (const auto& [name, delta] :
         std::vector<std::pair<std::string, float>>{{"cavy", 0.3f}, {"cavy", 0.3f}, {"marten", -0.5f}}) {
        HeartsRequest request;
        request.petName = name;
        request.happiness = delta;
        request.kind = 2;
        request.particleFile = "ps/sparkle.ps";
        startHearts(v, request);
    }
    // Two requests for the same pet stay two flights and are not merged. No frame runs between
    // here and the close, so all three are still in the air when the screen shuts.
    ASSERT_EQ(v.heartsList().size(), 3u);
    v.onTamaClose();
    EXPECT_TRUE(v.heartsList().empty());
    EXPECT_FLOAT_EQ(pet("cavy").mTargetHappiness, 1.0f);
    EXPECT_FLOAT_EQ(pet("marten").mTargetHappiness, 0.0f);
    // The first close emptied the list, so the second has no flights left whose happiness it could
    // add.
    v.onTamaClose();
    EXPECT_FLOAT_EQ(pet("cavy").mTargetHappiness, 1.0f);
}

// An open sublocation keeping an object pending, which records what closing the pet screen does to it.
class PendingSublocation : public ispy::SubLocationBase, public ispy::PendingObjectView {
public:
    // mName belongs to the base class, so it is set in the body and not in the initializer list.
    explicit PendingSublocation(std::string name, bool pending) : mPending(pending) {
        mName = std::move(name);
    }
    [[nodiscard]] bool hasPendingObject() const override { return mPending; }
    // Clearing mPending makes the stub behave like a real drop: the next close finds nothing
    // pending and must not call this again. The counter lets the test tell one drop from two.
    void dropPendingObject() override {
        mPending = false;
        ++drops;
    }
    bool mPending;
    int drops = 0;
};

TEST_F(FeedingViewTest, ClosingDropsThePendingObjectOfTheOpenSublocationOnly) {
    TestView& v = load(PetMode::kPetScreen);
    ispy::Interface& sceneInterface = *v.getInterface();
    // These live on the test's stack while the interface belongs to a view that lasts until
    // TearDown. The loop near the end takes all three off the interface before they go out of
    // scope.
    PendingSublocation below("below", true);
    PendingSublocation open("open", true);
    PendingSublocation idle("idle", false);

    // Only the open (last opened) sublocation is asked; the one under it keeps its object.
    sceneInterface.setSublocationShown(&below, true);
    // Shown last, this one counts as the open sublocation, although "below" has not been closed
    // and also has an object pending.
    sceneInterface.setSublocationShown(&open, true);
    v.onTamaOpen();
    v.onTamaClose();
    EXPECT_EQ(open.drops, 1);
    EXPECT_EQ(below.drops, 0);
    // Nothing pending any more: a second close drops nothing.
    v.onTamaClose();
    EXPECT_EQ(open.drops, 1);

    // An open sublocation with nothing pending is left alone.
    sceneInterface.setSublocationShown(&idle, true);
    v.onTamaClose();
    EXPECT_EQ(idle.drops, 0);

    // With no sublocation open, a pending one that was closed is not reached.
    for (PendingSublocation* sub : {&idle, &open, &below})
        sceneInterface.setSublocationShown(sub, false);
    // Makes sure that "below" has something to drop, so a count of zero can only mean that the
    // close did not reach it.
    below.mPending = true;
    v.onTamaClose();
    EXPECT_EQ(below.drops, 0);
}

// --- hover and tooltips -------------------------------------------------------------------------------

TEST_F(FeedingViewTest, AHoveredPetShowsItsTooltipOnceAndAnotherPetRestartsTheDelay) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    v.onTamaOpen();
    v.MouseMove(150, 350);
    ASSERT_EQ(v.hoveredRecord(), v.findPetRecord("cavy"));
    // 49 ticks make 0.49 s, just short of the 0.5 s delay. The two frames further down bring it to
    // 0.51 s, so the outcome does not hang on rounding at exactly 0.50.
    frames(49);
    EXPECT_TRUE(v.getTooltipHolder()->tips().empty()) << "the delay has not run out";
    frames(2);
    ASSERT_EQ(v.getTooltipHolder()->tips().size(), 1u);
    EXPECT_TRUE(v.findPetRecord("cavy")->mTooltipShown);
    frames(100);
    // Still inside the cavy's rectangle, so the hovered record stays the same and neither the
    // delay nor the shown mark starts over.
    v.MouseMove(160, 360);
    frames(10);
    EXPECT_EQ(v.getTooltipHolder()->tips().size(), 1u) << "not shown again while the same pet stays hovered";

    v.MouseMove(450, 350);
    EXPECT_EQ(v.hoveredRecord(), v.findPetRecord("marten"));
    EXPECT_FLOAT_EQ(v.hoverTime(), 0.0f);
    EXPECT_FALSE(v.findPetRecord("cavy")->mTooltipShown);
    // The old tooltip goes through deferred deletion, so the queue is run before the list is
    // checked.
    deleteQueued();
    EXPECT_TRUE(v.getTooltipHolder()->tips().empty());

    // A pet that is not freed is never hovered.
    pet("marten").mFreed = false;
    // Caging the pet does not itself clear the hover; the hovered pet is looked up again when the
    // mouse moves, so the test moves it a little within the marten's rectangle.
    v.MouseMove(460, 350);
    EXPECT_EQ(v.hoveredRecord(), nullptr);
}

TEST_F(FeedingViewTest, ModeTwoShowsNoHoverTooltips) {
    TestView& v = load(PetMode::kPetLevel, false, "TbTama_Quest");
    show();
    v.MouseMove(150, 350);
    // 200 ticks are 2 s, four times the tooltip delay. The holder exists in this mode too, so the
    // empty list comes from the mode and not from a missing holder.
    frames(200);
    ASSERT_NE(v.getTooltipHolder(), nullptr);
    EXPECT_TRUE(v.getTooltipHolder()->tips().empty());
}

TEST_F(FeedingViewTest, RemovedFromTheScreenEveryTooltipGoesPinnedOnesToo) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    TamaMessageParams pinned;
    // The pinned tooltip is owned by the widget manager rather than by a pet, so it is separate
    // from the hover tooltip forced for the cavy on the next lines, which appears without waiting
    // for the delay.
    pinned.owner = mApp->GetWidgetManager();
    pinned.pinned = true;
    pinned.text = "TAMA_NO_WISHES";
    v.getTooltipHolder()->showTooltipNow(pinned);
    v.forcePetTooltip("cavy");
    ASSERT_EQ(v.getTooltipHolder()->tips().size(), 2u);
    EXPECT_EQ(v.hoveredRecord(), v.findPetRecord("cavy"));
    // Closing keeps the pinned one; leaving the screen takes it too.
    v.onTamaClose();
    EXPECT_EQ(v.getTooltipHolder()->tips().size(), 1u);
    // Done by hand because the test checks the effect of leaving the screen. TearDown later sees a
    // null mWidgetManager and does not remove the view a second time.
    mApp->GetWidgetManager()->RemoveWidget(&v);
    EXPECT_TRUE(v.getTooltipHolder()->tips().empty());
    deleteQueued();
}

TEST_F(FeedingViewTest, AddedToTheScreenModeOneSelectsTheFoodTabAndModeTwoTheTaskList) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    C2Inventory* food = v.petInventory(0);
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->mParent, &v);
    EXPECT_EQ(v.tabControl().mCurrent, food->button());
    // The first view must leave the widget manager before load() replaces it, since that destroys
    // the old one.
    removeView();

    TestView& quest = load(PetMode::kPetLevel, false, "TbTama_Quest");
    show();
    ASSERT_NE(quest.taskPanel(), nullptr);
    EXPECT_EQ(quest.tabControl().mCurrent, quest.taskPanel()->button());
}

// --- messages -------------------------------------------------------------------------------------

TEST_F(FeedingViewTest, CarePhaseOverAdvancesTheKeptHintStartsTheHintEffectAndCloses) {
    TestView& v = load(PetMode::kPetScreen);
    v.onTamaOpen();
    // Without freed pets the hint-granted effect has no cloud: the screen closes on the next frame.
    pet("cavy").mFreed = false;
    pet("marten").mFreed = false;
    TamaMsg over("", kMsgCarePhaseOver, 0);
    v.onMessage(over);
    ASSERT_NE(v.hintEffect(), nullptr);
    // The effect object is created even with no clouds to show. The close request is not sent from
    // within the message handler but by the next update, which finds the empty effect finished.
    EXPECT_TRUE(v.hintEffect()->empty());
    EXPECT_TRUE(v.closes.empty());
    frames(1);
    EXPECT_EQ(v.closes, std::vector<std::string>{"close"});
    // The effect stays until the screen's close deletes it.
    EXPECT_NE(v.hintEffect(), nullptr);
    v.onTamaClose();
    EXPECT_EQ(v.hintEffect(), nullptr);
}

TEST_F(FeedingViewTest, CarePhaseOverAdvancesTheKeptBoardsShowObjectRecharge) {
    writeFile("hall_iface.xml", R"(<HintButton hint_type="ShowObject" id="23" x="912" y="670" time="30">
    <Normal path="interface/tb_ispy/hint/button.png"/>
</HintButton>)");
    // The hall board loads the same lab.xml before load() has run, so the meta file that goes with
    // it has to be written here.
    writeFile("lab_meta.xml", labMeta());
    C2ISpyBoard hall(mApp.get(), "lab_story.xml", std::string(), "lab_story.xml", "Hall");
    hall.loadLevel("C2ISpy", "lab.xml", "hall_iface.xml");
    BaseRechargingButton* recharger = hall.getShowObjectRecharger();
    ASSERT_NE(recharger, nullptr);
    // A recharge of 30 s with 10 s already passed. The message adds the refill speed of 5, which
    // gives the 15 checked below.
    recharger->restart(30.0f, 10.0f);
    TestView& v = load(PetMode::kPetScreen);
    v.kept = &hall;
    TamaMsg over("", kMsgCarePhaseOver, 0);
    v.onMessage(over);
    // The pet data's refill speed (5) is added to what had recharged.
    EXPECT_FLOAT_EQ(recharger->getElapsed(), 15.0f);
    EXPECT_NE(hall.hintEarnedEffect(), nullptr);
    ASSERT_NE(v.hintEffect(), nullptr);
    EXPECT_FALSE(v.hintEffect()->empty()) << "a cloud on each freed pet's bar";
    // A full recharge is left as it is.
    recharger->finishRecharge();
    v.onMessage(over);
    // Adding 5 to a full recharge would give 35, past its length of 30, so the value must stay
    // put.
    EXPECT_FLOAT_EQ(recharger->getElapsed(), 30.0f);
    // The hall board is a local and is destroyed at the end of this test, while the view lives
    // until TearDown, so the borrowed pointer is cleared here.
    v.kept = nullptr;
}

TEST_F(FeedingViewTest, WishesBelowTheBlinkHappinessMakeTheBarsBlinkOnTheClock) {
    TestView& v = load(PetMode::kPetScreen);
    v.onTamaOpen();
    PetStateLayer* cavy = v.findPetRecord("cavy")->mStateLayer;
    PetStateLayer* marten = v.findPetRecord("marten")->mStateLayer;
    // This mark is the difference between the two pets. With its tooltip already shown, the cavy
    // gets a limited three blinks; the marten, whose tooltip has not been shown, blinks without a
    // limit, so its repeats stay 0 and mBlinking is set.
    v.findPetRecord("cavy")->mTooltipShown = true;
    pet("cavy").mShownHappiness = 0.2f;
    pet("marten").mShownHappiness = 0.2f;
    TamaMsg cavyWish("cavy", kMsgWishAdded, 0);
    TamaMsg martenWish("marten", kMsgWishAdded, 0);
    v.onMessage(cavyWish);
    v.onMessage(martenWish);
    EXPECT_EQ(cavy->mBlinkRepeats, 3);
    EXPECT_FALSE(cavy->mBlinking);
    EXPECT_EQ(marten->mBlinkRepeats, 0);
    EXPECT_TRUE(marten->mBlinking);
    // The clock blinks every 0.75 s; each blink spends one repeat.
    frames(74);
    // 74 ticks are 0.74 s, so the first blink is not due. Two more pass 0.75 s, spend one repeat
    // and start the clock again, which is why it reads under 0.02 just after.
    EXPECT_EQ(cavy->mBlinkRepeats, 3);
    frames(2);
    EXPECT_EQ(cavy->mBlinkRepeats, 2);
    EXPECT_LT(v.blinkClock(), 0.02f);
    // With the rest left on the clock this comes to less than 0.8 s, enough for one more blink but
    // not for two.
    frames(77);
    EXPECT_EQ(cavy->mBlinkRepeats, 1);
    EXPECT_TRUE(marten->mBlinking);
    // Happy enough: no blink.
    pet("cavy").mShownHappiness = 0.9f;
    // Cleared by hand so that a wrongly started blink would show as 3 again.
    cavy->mBlinkRepeats = 0;
    v.onMessage(cavyWish);
    EXPECT_EQ(cavy->mBlinkRepeats, 0);
}

TEST_F(FeedingViewTest, MessagesAboutPetsWithoutARecordAreIgnored) {
    TestView& v = load(PetMode::kPetScreen);
    v.onTamaOpen();
    // Happiness 0 is well below the blink limit, so only the missing record keeps the message from
    // starting a blink. The mood message carries 2, a level that no other record may take over by
    // mistake.
    pet("owl").mShownHappiness = 0;
    TamaMsg wish("owl", kMsgWishAdded, 0);
    TamaMsg mood("owl", kMsgMoodChanged, 2);
    v.onMessage(wish);
    v.onMessage(mood);
    for (const auto& [name, record] : v.petRecords()) {
        EXPECT_FALSE(record->mStateLayer->mBlinking) << name;
        EXPECT_NE(record->mMoodLevel, 2) << name;
    }
}

TEST_F(FeedingViewTest, ButtonCloseGoesThroughTheKeptBoard) {
    TestView& v = load(PetMode::kPetScreen);
    v.ButtonDepress(TgFeedingView::kButtonClose);
    EXPECT_EQ(v.closes, std::vector<std::string>{"close"});
}

// --- pet inventories and item application ----------------------------------------------------------------

TEST_F(FeedingViewTest, CommandsAndTabNamesAddressTheirCategory) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    ispy::Object* ball = item("ball");
    ASSERT_TRUE(v.addPetItemTo(ball, data().findItemByName("ball")));
    C2Inventory* play = v.petInventory(1);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->entries().size(), 1u);
    // The command names both category and item: "takeGameItem" takes from the play sheet, which is
    // category 1, and "ball" selects the entry.
    v.executeClickCommand("takeGameItem=ball");
    EXPECT_EQ(play->getHeldObject(), ball);
    v.switchTab("tamatab_game");
    EXPECT_EQ(v.tabControl().mCurrent, play->button());
    // The sheet a name opens is the one the hand takes from, as after a press on its header.
    EXPECT_EQ(v.getInterface()->getInventory(), play);
    v.switchTab("tamatab_food");
    EXPECT_EQ(v.getInterface()->getInventory(), v.petInventory(0));
    v.switchTab("tamatab_game");
    // No health inventory: neither its tab nor its command does anything.
    v.switchTab("tamatab_health");
    EXPECT_EQ(v.tabControl().mCurrent, play->button());
    v.executeClickCommand("takeHealthItem=pill");
    EXPECT_EQ(play->getHeldObject(), nullptr) << "taking from another category lets go first";
}

TEST_F(FeedingViewTest, ItemsGoToTheInventoryOfTheirWish) {
    TestView& v = load(PetMode::kPetScreen);
    EXPECT_TRUE(v.addPetItemTo(item("seed"), data().findItemByName("seed")));
    EXPECT_TRUE(v.addPetItemTo(item("ball"), data().findItemByName("ball")));
    // A health item without a health inventory is taken but lands nowhere; a wish that names no
    // category is refused.
    EXPECT_TRUE(v.addPetItemTo(item("pill"), data().findItemByName("pill")));
    EXPECT_FALSE(v.addPetItemTo(item("stone"), data().findItemByName("stone")));
    // Four items were offered and two are stored: the return value true does not mean that a sheet
    // received the item, as the pill shows.
    EXPECT_EQ(v.petInventory(0)->entries().size(), 1u);
    EXPECT_EQ(v.petInventory(1)->entries().size(), 1u);
    v.clearPetInventories();
    EXPECT_TRUE(v.petInventory(0)->entries().empty());
    EXPECT_TRUE(v.petInventory(1)->entries().empty());
}

TEST_F(FeedingViewTest, ScrollingBackStopsAfterItsPressLimit) {
    TestView& v = load(PetMode::kPetScreen);
    C2Inventory* food = v.petInventory(0);
    C2Inventory* play = v.petInventory(1);
    for (int i = 0; i < 150; ++i) {
        ispy::Object* seed = item("seed");
        // Different task names keep the seeds from stacking, so the food sheet has 150 entries to
        // scroll through. The balls get the same treatment but number only six.
        seed->taskName = "seed" + std::to_string(i);
        food->addObject(seed);
        if (i < 6) {
            ispy::Object* ball = item("ball");
            ball->taskName = "ball" + std::to_string(i);
            play->addObject(ball);
        }
    }
    // Scrolled to the end; a press left moves back by a column (one entry, or one step at the start).
    for (int i = 0; i < 200; ++i)
        food->ButtonPress(C2Inventory::kScrollRightId);
    for (int i = 0; i < 4; ++i)
        play->ButtonPress(C2Inventory::kScrollRightId);
    const int end = food->firstVisible();
    // The food sheet must be scrolled further than the limit, or the limit would not be what stops
    // it. The play sheet only has to be off its start, so that it runs back to 0 within the limit.
    ASSERT_GT(end, TgFeedingView::kMaxScrollBack + 10);
    ASSERT_GT(play->firstVisible(), 0);
    v.scrollInventoriesBack();
    // Each press goes back by one entry, so the sheet ends exactly kMaxScrollBack entries before
    // the end position.
    EXPECT_EQ(food->firstVisible(), end - TgFeedingView::kMaxScrollBack);
    EXPECT_EQ(play->firstVisible(), 0);
}

TEST_F(FeedingViewTest, ASecondInventoryOfOneCategoryReplacesTheFirstWhoseTabStays) {
    TestView& v = load(PetMode::kPetScreen, true);
    C2Inventory* food = v.petInventory(0);
    ASSERT_NE(food, nullptr);
    // Three pet tabs: the replaced one's stays with the board.
    std::size_t petTabs = 0;
    // The task list's tab sits in the same control, so it is left out of the count. What remains
    // is hunger, play and the second hunger, three tabs for two inventories.
    for (TabButton* button : v.tabControl().mButtons)
        if (v.taskPanel() == nullptr || button != v.taskPanel()->button()) ++petTabs;
    EXPECT_EQ(petTabs, 3u);
    EXPECT_EQ(v.petInventories().size(), 2u);
    removeView();
    // Destroyed, the board takes every tab it added off the control (the sanitizers watch).
    SUCCEED();
}

TEST_F(FeedingViewTest, SelectingACategoryReleasesTheHeldItem) {
    TestView& v = load(PetMode::kPetScreen);
    ispy::Object* seed = item("seed");
    ASSERT_TRUE(v.addPetItemTo(seed, data().findItemByName("seed")));
    v.executeClickCommand("takeFoodItem=seed");
    ASSERT_EQ(v.petInventory(0)->getHeldObject(), seed);
    v.selectCategory(1);
    EXPECT_EQ(v.petInventory(0)->getHeldObject(), nullptr);
    EXPECT_EQ(v.getInterface()->getHeldItem(), nullptr);
    EXPECT_EQ(v.getInterface()->getInventory(), v.petInventory(1));
    // Category 2 has no sheet in this scene, so the interface is left with no inventory to take
    // from.
    v.selectCategory(2);
    EXPECT_EQ(v.getInterface()->getInventory(), nullptr);
}

TEST_F(FeedingViewTest, DroppingOnAPetThatIsNotFreedGivesIdeaThreeWithoutApplying) {
    TestView& v = load(PetMode::kPetScreen);
    pet("marten").mFreed = false;
    ispy::Object* pill = item("pill");
    ispy::Object* target = scene().findObject("marten");
    // The pill is meant for the marten, so the cage is the one thing in the way. The call still
    // returns true although the item was refused, so the result must not be read as a successful
    // use.
    EXPECT_TRUE(v.getInterface()->applyHeldItem(target, pill));
    ASSERT_NE(pet("marten").idea(), nullptr) << "the pet says why";
    EXPECT_EQ(pet("marten").liveWishCount(), 0u);
}

TEST_F(FeedingViewTest, ASuccessfulUseWithAStackPutsTheNextCopyInTheHand) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    v.onTamaOpen();
    ispy::Object* first = item("seed");
    ispy::Object* second = item("seed");
    ASSERT_TRUE(v.addPetItemTo(first, data().findItemByName("seed")));
    ASSERT_TRUE(v.addPetItemTo(second, data().findItemByName("seed")));
    v.executeClickCommand("takeFoodItem=seed");
    ispy::Object* held = v.petInventory(0)->getHeldObject();
    ASSERT_NE(held, nullptr);
    // The seed is accepted because all three parts match: its wish is "hunger", it is meant for
    // the cavy, and the cavy is freed. No frame runs before the use, so the wish's duration plays
    // no part.
    TgWishParams wish;
    wish.type = "hunger";
    wish.wishDuration = 30;
    ASSERT_NE(pet("cavy").addWish(wish), nullptr);
    EXPECT_TRUE(v.getInterface()->applyHeldItem(scene().findObject("cavy"), held));
    EXPECT_EQ(pet("cavy").liveWishCount(), 0u) << "the wish was fulfilled";
    ispy::Object* next = v.getInterface()->getHeldItem();
    ASSERT_NE(next, nullptr);
    // The first seed was used up, so the hand must hold the other object of the stack. The
    // interface and the sheet each keep track of the held item, and both have to name the same
    // one.
    EXPECT_NE(next, held);
    EXPECT_EQ(v.petInventory(0)->getHeldObject(), next);
}

// An item pressed in its sheet, dragged and let go over a pet goes to it at once, as a second
// click there gives it; let go over the floor, it stays in the hand.
TEST_F(FeedingViewTest, AnItemDraggedFromItsSheetOntoAPetIsGivenOnRelease) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    v.onTamaOpen();
    ASSERT_TRUE(v.addPetItemTo(item("seed"), data().findItemByName("seed")));
    ASSERT_TRUE(v.addPetItemTo(item("seed"), data().findItemByName("seed")));
    TgWishParams wish;
    wish.type = "hunger";
    wish.wishDuration = 30;
    ASSERT_NE(pet("cavy").addWish(wish), nullptr);
    Kit::WidgetManager& screen = *mApp->GetWidgetManager();
    // The small interface's task page shares the sheets' place; the pet screen's has none.
    if (tb_ispy::TaskShower* tasks = v.taskPanel()) tasks->SetVisible(false);
    // The first entry of the food sheet and the cavy's middle.
    C2Inventory& food = *v.petInventory(0);
    ASSERT_EQ(food.entries().size(), 1u) << "the seeds stack";
    const Kit::Point sheet = food.GetAbsPos();
    const Kit::Point origin = food.cellOrigin(0);
    const auto& entry = *food.entries().front();
    // The middle of the icon on screen: the sheet's position, plus the cell's origin within it,
    // plus the icon's offset in the cell, plus half its size. It is computed from the sheet, so a
    // change to the layout numbers does not break the test.
    const Kit::Point cell(sheet.mX + origin.mX + entry.iconX + entry.iconWidth / 2,
                          sheet.mY + origin.mY + entry.iconY + entry.iconHeight / 2);
    const Kit::Point cavy(160, 360);
    const Kit::Point floor(600, 600);
    // Sends a whole gesture through the widget manager, so the press lands on whichever widget is
    // under the pointer, as in play. The stop halfway gives the drag a move before it reaches its
    // target.
    const auto drag = [&](Kit::Point to) {
        screen.MouseMove(cell.mX, cell.mY);
        screen.MouseDown(cell.mX, cell.mY, 1);
        screen.MouseDrag((cell.mX + to.mX) / 2, (cell.mY + to.mY) / 2);
        screen.MouseDrag(to.mX, to.mY);
        screen.MouseUp(to.mX, to.mY, 1);
    };
    drag(floor);
    EXPECT_EQ(pet("cavy").liveWishCount(), 1u);
    ASSERT_NE(v.getInterface()->getHeldItem(), nullptr) << "let go over no pet, the seed stays held";
    // Puts the seed back in its sheet, so the second drag again starts from the stack with both
    // seeds there.
    v.dropHeldItem();
    drag(cavy);
    EXPECT_EQ(pet("cavy").liveWishCount(), 0u) << "the wish was fulfilled by the release";
    EXPECT_NE(v.getInterface()->getHeldItem(), nullptr) << "the second seed comes into the hand";
}

// An item in the hand goes back to its sheet at a click anywhere off a pet: after a pet refused
// it (here the caged marten) and on the bare floor alike. A click on a pet keeps it for the pet.
TEST_F(FeedingViewTest, AClickOffAPetPutsTheHeldItemBack) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    v.onTamaOpen();
    pet("marten").mFreed = false;
    ASSERT_TRUE(v.addPetItemTo(item("seed"), data().findItemByName("seed")));
    Kit::WidgetManager& screen = *mApp->GetWidgetManager();
    if (tb_ispy::TaskShower* tasks = v.taskPanel()) tasks->SetVisible(false);
    const auto clickAt = [&](Kit::Point at) {
        screen.MouseMove(at.mX, at.mY);
        screen.MouseDown(at.mX, at.mY, 1);
        screen.MouseUp(at.mX, at.mY, 1);
    };
    const Kit::Point marten(460, 360);
    const Kit::Point floor(600, 600);
    // The same seed serves both rounds, which works only because the click on the floor returns it
    // to its sheet each time.
    for (const bool refusedFirst : {true, false}) {
        SCOPED_TRACE(refusedFirst ? "refused by the marten" : "straight to the floor");
        v.executeClickCommand("takeFoodItem=seed");
        ASSERT_NE(v.getInterface()->getHeldItem(), nullptr);
        if (refusedFirst) {
            clickAt(marten);
            ASSERT_NE(pet("marten").idea(), nullptr) << "the marten refuses";
            EXPECT_NE(v.getInterface()->getHeldItem(), nullptr) << "a refused item stays in the hand";
        }
        clickAt(floor);
        EXPECT_EQ(v.getInterface()->getHeldItem(), nullptr) << "back in its sheet";
        EXPECT_EQ(v.petInventory(0)->getHeldObject(), nullptr);
        EXPECT_EQ(v.petInventory(0)->entries().size(), 1u) << "the seed is still there to take";
        // Clears the refusal before the next round, so that an idea left over from this one is not
        // carried on.
        pet("marten").clearIdea();
    }
}

} // namespace

// An item dragged from its sheet onto a pet that is not free yet, then put back by a click off
// the pets, leaves its slot as it was: not faded, and the next drag from it carries the item to
// a pet that wants it. Pressed and clicked (no drag) alike.
TEST_F(FeedingViewTest, AnItemRefusedAndPutBackIsTakenAgainByTheNextDragFromItsSlot) {
    TestView& v = load(PetMode::kPetScreen);
    show();
    v.onTamaOpen();
    pet("marten").mFreed = false;
    TgWishParams wish;
    wish.type = "hunger";
    wish.wishDuration = 30;
    ASSERT_NE(pet("cavy").addWish(wish), nullptr);
    Kit::WidgetManager& screen = *mApp->GetWidgetManager();
    if (tb_ispy::TaskShower* tasks = v.taskPanel()) tasks->SetVisible(false);
    const Kit::Point marten(460, 360);
    const Kit::Point cavy(160, 360);
    const Kit::Point floor(600, 600);
    // Each round uses up its seed and fulfils the wish, so the seed is added at the start of the
    // round and the wish again at its end.
    for (const bool dragged : {true, false}) {
        SCOPED_TRACE(dragged ? "dragged onto the marten" : "clicked, then the marten clicked");
        ASSERT_TRUE(v.addPetItemTo(item("seed"), data().findItemByName("seed")));
        C2Inventory& food = *v.petInventory(0);
        ASSERT_EQ(food.entries().size(), 1u);
        const Kit::Point sheet = food.GetAbsPos();
        const Kit::Point origin = food.cellOrigin(0);
        // Looked up again in every round, because the entry of the previous round went with its
        // seed.
        const auto& entry = *food.entries().front();
        const Kit::Point cell(sheet.mX + origin.mX + entry.iconX + entry.iconWidth / 2,
                              sheet.mY + origin.mY + entry.iconY + entry.iconHeight / 2);
        const auto clickAt = [&](Kit::Point at) {
            screen.MouseMove(at.mX, at.mY);
            screen.MouseDown(at.mX, at.mY, 1);
            screen.MouseUp(at.mX, at.mY, 1);
        };
        const auto drag = [&](Kit::Point to) {
            screen.MouseMove(cell.mX, cell.mY);
            screen.MouseDown(cell.mX, cell.mY, 1);
            screen.MouseDrag((cell.mX + to.mX) / 2, (cell.mY + to.mY) / 2);
            screen.MouseDrag(to.mX, to.mY);
            screen.MouseUp(to.mX, to.mY, 1);
        };
        if (dragged) {
            drag(marten);
        } else {
            // The click variant of the same path: the first click takes the seed into the hand,
            // the second offers it to the marten.
            clickAt(cell);
            clickAt(marten);
        }
        ASSERT_NE(pet("marten").idea(), nullptr) << "the marten is not free yet";
        clickAt(floor);
        EXPECT_EQ(v.getInterface()->getHeldItem(), nullptr) << "off the pointer";
        EXPECT_EQ(food.heldEntry(), nullptr) << "and its slot no longer faded";
        // Without this, the check for an idea in the second round would pass on the refusal left
        // from the first.
        pet("marten").clearIdea();
        drag(cavy);
        EXPECT_EQ(pet("cavy").liveWishCount(), 0u)
            << "the next drag from the slot carries the seed to the cavy";
        ASSERT_NE(pet("cavy").addWish(wish), nullptr);
        // Leaves the hand empty for the next round, whatever the last drag left in it.
        v.dropHeldItem();
    }
}

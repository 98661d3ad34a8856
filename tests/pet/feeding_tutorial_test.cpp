// The laboratory's feeding tutorial on the headless game application: a small laboratory with
// the pets "cavy" and "marten", an interface with the help button (11), and a story file whose
// "Tutorial" holds the four sequences. The board's tutorial player is the recording fake of the
// board tests: it notes each start and finishes the running sequence when told.

#include "pet/tg_feeding_view.h"

#include "boards/c2_tooltip_holder.h"
#include "boards/tb_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/tama_msg.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/c2_interface_elements.h"
#include "pet/feeding_view.h"
#include "pet/hearts_effect.h"
#include "pet/pet_messages.h"
#include "pet/pet_record.h"
#include "pet/pet_tooltips.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace TamagotchiStuff {
// Failure messages show a step's number.
void PrintTo(TgFeedingView::TutorialStep step, std::ostream* out) {
    *out << static_cast<int>(step);
}
} // namespace TamagotchiStuff

namespace {

using namespace TamagotchiStuff;
using Step = TgFeedingView::TutorialStep;
using Entry = TgFeedingView::TutorialEntry;
using Wait = TgFeedingView::TutorialWait;

constexpr const char* kPlace = "(02)_Tollamberine_03_Verandah";

constexpr const char* kTutorialPets = R"(<Tamagotchi>
  <Items>
    <Item name="seed" forWish="hunger" forPets="cavy"><Inventory image="tama/wish_hunger.png"/></Item>
    <Item name="ball" forWish="play" forPets="cavy"><Inventory image="tama/wish_play.png"/></Item>
  </Items>
  <Pets><Pet name="cavy"/><Pet name="marten"/></Pets>
  <Wishes><Wish type="hunger" icon="tama/wish_hunger.png"/><Wish type="play" icon="tama/wish_play.png"/></Wishes>
</Tamagotchi>)";

constexpr const char* kTutorialLayout = R"(<Layer name="back" class="rect" rect="0,0,1024,768"/>
<Layer name="cavy" class="rect" rect="100,300,120,120"/>
<Layer name="marten" class="rect" rect="400,300,120,120"/>)";

constexpr const char* kMeta = R"(<Object name="cavy"><Layer name="cavy" active="1"/></Object>
<Object name="marten"><Layer name="marten" active="1"/></Object>
<Object name="back"><Layer name="back" active="1"/></Object>)";

constexpr const char* kTutorialInterface =
    R"(<Button id="11" x="910" y="8"><Normal path="interface/tb_ispy/buttons/help.png"/></Button>
<Button id="126" x="964" y="8"><Normal path="interface/tb_ispy/buttons/close.png"/></Button>)";

constexpr const char* kTutorialView = R"(<TamaLargeView wishSize="40 40">
  <Pet name="cavy"><Status rect="100 260 120 30"><Happiness rect="0 0 100 10"/></Status></Pet>
  <Pet name="marten"><Status rect="400 260 120 30"><Happiness rect="0 0 100 10"/></Status></Pet>
  <PetTooltips predelay="0.5">
    <Tooltip name="cavy" pos="160 300" arrowPos="top"/>
    <Tooltip name="marten" pos="460 300" arrowPos="top"/>
  </PetTooltips>
</TamaLargeView>)";

constexpr const char* kTutorialStory = R"(<Tutorial delay="0">
  <Sequence name="cavy_wishes"/><Sequence name="food_applied"/>
  <Sequence name="play_wish_added"/><Sequence name="cavy_happy"/>
</Tutorial>
<Help><Sequence name="tama_feeding"/></Help>)";

constexpr const char* kStoryWithoutSequences = R"(<Help><Sequence name="tama_feeding"/></Help>)";

class FeedingTutorialTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ispy::registerSceneKeys();
        mApp->mActive = true;
        mPreviousPetOff = petFeatureOff;
        petFeatureOff = false;
        writeFile("lab.xml", kTutorialLayout);
        writeFile("lab_meta.xml", kMeta);
        writeFile("lab_iface.xml", kTutorialInterface);
        writeFile("lab_story.xml", kTutorialStory);
        writeFile("lab_story_bare.xml", kStoryWithoutSequences);
        writeFile("tama/tama_view.xml", kTutorialView);
        writeFile("tama/tama.xml", kTutorialPets);
        data().clear();
        const XmlDocument pets("./tama/tama.xml");
        data().loadFromXml(pets.child("Tamagotchi"));
        pet("cavy").mFreed = true;
        pet("marten").mFreed = true;
        mApp->currentLevelName = kPlace;
        platform::SRand(1);
    }
    void TearDown() override {
        if (view && view->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(view.get());
        view.reset();
        deleteQueued();
        data().clear();
        installFeedingView(nullptr);
        installHeartsView(nullptr);
        petFeatureOff = mPreviousPetOff;
        BoardTest::TearDown();
    }

    // The laboratory in mode 1 on the tutorial's place, shown.
    TgFeedingView& load(const std::string& story = "lab_story.xml") {
        view = std::make_unique<TgFeedingView>(mApp.get(), story, story, story, "TbTama_Feeding", 1);
        view->loadLevel("TbTama_Feeding", "lab.xml", "lab_iface.xml");
        if (auto* player = dynamic_cast<board_test::FakeTutorial*>(view->tutorial()))
            player->role = "tutorial";
        data().mLevelMode = PetMode::kPetScreen;
        view->setViewMode(PetMode::kPetScreen);
        (void)view->getLevel()->getFlags().setFlags("free_animal2_active,tama_mode");
        mApp->GetWidgetManager()->AddWidget(view.get());
        view->SetVisible(true);
        return *view;
    }
    // Opened on the place: the tutorial starts.
    TgFeedingView& open() {
        TgFeedingView& v = load();
        v.onTamaOpen();
        return v;
    }
    // Frames of the board's own update (0.01 s each).
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            view->UpdateF(1.0f);
    }
    board_test::FakeTutorial& player() { return *dynamic_cast<board_test::FakeTutorial*>(view->tutorial()); }
    // The names of the sequences started so far, in order.
    std::vector<std::string> started() {
        std::vector<std::string> names;
        for (const std::string& call : board_test::calls())
            if (call.rfind("tutorial ", 0) == 0) {
                // "tutorial <index>", or "tutorial <index> <current name>" that plays instead.
                const std::size_t name = call.find(' ', 9);
                names.push_back(name != std::string::npos ? call.substr(name + 1)
                                                          : player().sequenceName(std::stoi(call.substr(9))));
            }
        return names;
    }
    void message(int id, const std::string& petName = "cavy") {
        if (id == kMsgItemFulfils) {
            Messaging::Message plain(id);
            view->onMessage(plain);
            return;
        }
        TamaMsg tama(petName, id, 0);
        view->onMessage(tama);
    }
    void finishSequence() { player().finish(); }
    [[nodiscard]] bool helpEnabled() const { return !view->interfaceHelpButton()->mDisabled; }
    [[nodiscard]] bool textLocked() const { return !view->tooltipHolder2()->mEnabled; }
    TgPet& pet(const std::string& name) { return *data().findPet(name); }
    static TgData& data() { return TgData::instance(); }

    std::unique_ptr<TgFeedingView> view;
    bool mPreviousPetOff = false;
};

TEST_F(FeedingTutorialTest, StartingBlocksTheCavyForcesAHungerWishAndDisablesHelp) {
    TgPet& cavy = pet("cavy");
    TgWishParams old;
    old.type = "play";
    old.wishDuration = 30;
    (void)cavy.addWish(old);
    TgFeedingView& v = open();
    ASSERT_TRUE(v.mTutorialRunning);
    EXPECT_EQ(v.mTutorialStep, Step::kStart);
    EXPECT_FLOAT_EQ(v.mTutorialTimer, 3.0f);
    EXPECT_TRUE(cavy.mWishesBlocked);
    EXPECT_FALSE(pet("marten").mWishesBlocked);
    ASSERT_EQ(cavy.liveWishCount(), 1u) << "the earlier wish is gone";
    const TgPetWish& wish = *cavy.wishes().front();
    EXPECT_EQ(wish.type, "hunger");
    EXPECT_FLOAT_EQ(wish.wishDuration, 1.0f);
    EXPECT_FLOAT_EQ(wish.bonus, 0.35f);
    EXPECT_FALSE(wish.penaltyOn);
    EXPECT_FLOAT_EQ(wish.penaltyInterval, TgWishParams().penaltyInterval) << "the rest are the defaults";
    EXPECT_FALSE(helpEnabled());
    EXPECT_TRUE(started().empty());
}

// The tutorial's fifteen steps as the laboratory's design gives them, written out here rather
// than read from the code's own table, so that a wrong row there fails: the timer set on entry
// (kKeepTimer: left as it is), the entry action, the sequence started, what moves the step on
// and where it goes then.
struct ExpectedStep {
    Step step;
    float timer;
    Entry entry;
    const char* sequence;
    Wait waitsFor;
    Step next;
};
constexpr float kKeep = TgFeedingView::kKeepTimer;
constexpr ExpectedStep kExpectedSteps[] = {
    {Step::kStart, 3.0f, Entry::kNothing, "", Wait::kTimer, Step::kText},
    {Step::kText, 0.0f, Entry::kText, "", Wait::kTooltip, Step::kCavyWishes},
    {Step::kCavyWishes, 0.0f, Entry::kTextGone, "cavy_wishes", Wait::kSequence, Step::kFeed},
    {Step::kFeed, kKeep, Entry::kNothing, "", Wait::kFulfils, Step::kFed},
    {Step::kFed, kKeep, Entry::kNothing, "", Wait::kAtOnce, Step::kFedHearts},
    {Step::kFedHearts, kKeep, Entry::kNothing, "", Wait::kShown, Step::kFoodApplied},
    {Step::kFoodApplied, kKeep, Entry::kCavyTip, "food_applied", Wait::kSequence, Step::kPause},
    {Step::kPause, 3.5f, Entry::kNothing, "", Wait::kTimer, Step::kPlayWish},
    {Step::kPlayWish, 0.0f, Entry::kPlayWish, "", Wait::kAtOnce, Step::kPlayWishWait},
    {Step::kPlayWishWait, kKeep, Entry::kNothing, "", Wait::kPlayOver, Step::kPlayWishAdded},
    {Step::kPlayWishAdded, kKeep, Entry::kCavyTip, "play_wish_added", Wait::kFulfils, Step::kPlayed},
    {Step::kPlayed, kKeep, Entry::kNothing, "", Wait::kAtOnce, Step::kPlayHearts},
    {Step::kPlayHearts, kKeep, Entry::kNothing, "", Wait::kShown, Step::kCavyHappy},
    {Step::kCavyHappy, kKeep, Entry::kTipsGone, "cavy_happy", Wait::kForever, Step::kEnd},
    {Step::kEnd, kKeep, Entry::kEnd, "", Wait::kForever, Step::kEnd},
};
static_assert(std::size(kExpectedSteps) == 15);

const ExpectedStep& expectedRow(Step step) {
    return kExpectedSteps[static_cast<std::size_t>(step)];
}

// The steps along the game's path: each step's timer and sequence on entry and its entry action;
// only the event it waits for moves it on (the steps that go on at once are passed over), and at
// every step the events of the other steps change nothing.
TEST_F(FeedingTutorialTest, EachStepRunsItsEntryActionAndLeavesOnlyByItsOwnEvent) {
    for (std::size_t i = 0; i < std::size(kExpectedSteps); ++i)
        ASSERT_EQ(static_cast<std::size_t>(kExpectedSteps[i].step), i) << "the copy is indexed by step";
    TgFeedingView& v = open();
    // Where a step's next leads once the steps that go on at once have gone on.
    const auto settled = [](Step step) {
        while (expectedRow(step).waitsFor == Wait::kAtOnce)
            step = expectedRow(step).next;
        return step;
    };
    const auto fire = [&](Wait event) {
        switch (event) {
        case Wait::kSequence:
            if (player().running)
                finishSequence();
            else
                v.onTutorialFinished();
            break;
        case Wait::kFulfils:
            message(kMsgItemFulfils);
            break;
        case Wait::kShown:
            message(kMsgHappinessShown);
            break;
        case Wait::kPlayOver:
            message(kMsgWishExpired);
            break;
        default:
            break;
        }
    };
    std::size_t sequenceCount = 0;
    Step step = Step::kStart;
    for (;;) {
        const ExpectedStep& row = expectedRow(step);
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)));
        ASSERT_EQ(v.mTutorialStep, step);
        // A step that sets no timer finds the previous one run out.
        EXPECT_FLOAT_EQ(v.mTutorialTimer, row.timer >= 0 ? row.timer : 0.0f);
        const std::vector<std::string> names = started();
        if (*row.sequence != '\0') {
            ++sequenceCount;
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names.back(), row.sequence);
        }
        EXPECT_EQ(names.size(), sequenceCount) << "one sequence per step that has one";
        // Locked while the tutorial teaches; its last words leave the help to the player.
        EXPECT_EQ(helpEnabled(), step == Step::kCavyHappy);
        // Entry actions beyond the timer and the sequence.
        switch (row.entry) {
        case Entry::kText:
            ASSERT_EQ(v.tooltipHolder2()->tips().size(), 1u) << "the text shows at once";
            EXPECT_TRUE(textLocked());
            break;
        case Entry::kTextGone:
            EXPECT_FALSE(textLocked());
            break;
        case Entry::kCavyTip:
            EXPECT_TRUE(v.findPetRecord("cavy")->mTooltipShown) << "the cavy's tooltip is forced open";
            EXPECT_EQ(v.getTooltipHolder()->tips().size(), 1u);
            break;
        case Entry::kTipsGone:
            deleteQueued();
            EXPECT_TRUE(v.getTooltipHolder()->tips().empty()) << "the pet tooltips went";
            EXPECT_FALSE(v.findPetRecord("cavy")->mTooltipShown);
            break;
        default:
            break;
        }
        if (step == Step::kPlayWishWait) {
            const TgPetWish* play = pet("cavy").findWish("play");
            ASSERT_NE(play, nullptr) << "kPlayWish gave the play wish";
            EXPECT_FLOAT_EQ(play->wishDuration, 1.0f);
            EXPECT_FLOAT_EQ(play->bonus, 0.35f);
            EXPECT_FALSE(play->penaltyOn);
        }
        // The other steps' events leave this one alone.
        for (Wait other : {Wait::kSequence, Wait::kFulfils, Wait::kShown, Wait::kPlayOver}) {
            if (other == row.waitsFor) continue;
            fire(other);
            ASSERT_EQ(v.mTutorialStep, step) << "event " << static_cast<int>(other);
        }
        switch (row.waitsFor) {
        case Wait::kTimer: {
            // Frames of 0.01 s: the one before the timer's end stays, the one after it leaves.
            const int stays = static_cast<int>(std::lround(row.timer * 100.0f)) - 1;
            frames(stays);
            ASSERT_EQ(v.mTutorialStep, step) << "the timer has not run out";
            frames(2);
            break;
        }
        case Wait::kTooltip:
            v.MouseMove(150, 350);
            frames(45);
            ASSERT_EQ(v.mTutorialStep, step) << "the tooltip is not shown yet";
            frames(10);
            break;
        case Wait::kForever:
            frames(400);
            break;
        default:
            fire(row.waitsFor);
            break;
        }
        if (row.waitsFor == Wait::kForever) {
            EXPECT_EQ(v.mTutorialStep, step) << "nothing in play moves it on";
            break;
        }
        EXPECT_EQ(v.mTutorialStep, settled(row.next));
        step = settled(row.next);
    }
    EXPECT_EQ(step, Step::kCavyHappy);
    // The sequences of the laboratory's file, in the order the player meets them.
    const std::vector<std::string> sequences{"cavy_wishes", "food_applied", "play_wish_added", "cavy_happy"};
    EXPECT_EQ(started(), sequences);
    EXPECT_TRUE(v.mTutorialRunning) << "the tutorial stays at kCavyHappy";
    v.advanceTutorial();
    EXPECT_EQ(v.mTutorialStep, Step::kEnd);
    EXPECT_FALSE(v.mTutorialRunning);
    EXPECT_TRUE(v.mTutorialDone);
    EXPECT_TRUE(helpEnabled());
    EXPECT_FALSE(pet("cavy").mWishesBlocked);
    v.advanceTutorial();
    EXPECT_EQ(v.mTutorialStep, Step::kEnd) << "no step after kEnd";
}

// The table is indexed by step, and every step but the last goes on to the one after it: the
// numbers the pet data and the whole-game runs read follow the order the steps run in.
TEST_F(FeedingTutorialTest, TheStepTableRunsInItsNumbersOrder) {
    const TgFeedingView::TutorialTable& table = TgFeedingView::tutorialSteps();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(static_cast<std::size_t>(table[i].step), i);
        const std::size_t next = std::min(i + 1, table.size() - 1);
        EXPECT_EQ(static_cast<std::size_t>(table[i].next), next);
    }
    EXPECT_EQ(table.back().step, Step::kEnd);
    EXPECT_EQ(table.back().entry, Entry::kEnd);
}

TEST_F(FeedingTutorialTest, NothingHappensBeforeThreeSecondsAndDropsInTheFirstStepsAreRefused) {
    TgFeedingView& v = open();
    frames(150);
    EXPECT_EQ(v.mTutorialStep, Step::kStart);
    EXPECT_TRUE(v.tooltipHolder2()->tips().empty());
    EXPECT_EQ(data().applyItem("cavy", "seed"), 7);
    frames(151);
    ASSERT_EQ(v.mTutorialStep, Step::kText);
    EXPECT_EQ(data().applyItem("cavy", "seed"), 7);
    EXPECT_NE(pet("cavy").findWish("hunger"), nullptr) << "the refused drops fulfilled nothing";
    v.advanceTutorial();
    EXPECT_NE(data().applyItem("cavy", "seed"), 7) << "from step 2 on items apply";
    EXPECT_EQ(pet("cavy").findWish("hunger"), nullptr);
}

TEST_F(FeedingTutorialTest, FeedingEarlySkipsNothingStepsThreeAndFiveWaitForTheirMessages) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kCavyWishes);
    // Fed while the sequence plays: the item's 304 and the pet's 316 come too early.
    EXPECT_EQ(data().applyItem("cavy", "seed"), 0);
    frames(100);
    EXPECT_EQ(v.mTutorialStep, Step::kCavyWishes);
    finishSequence();
    EXPECT_EQ(v.mTutorialStep, Step::kFeed);
    message(kMsgHappinessShown);
    EXPECT_EQ(v.mTutorialStep, Step::kFeed) << "316 does not stand in for 304";
    message(kMsgItemFulfils);
    EXPECT_EQ(v.mTutorialStep, Step::kFedHearts) << "step 4 goes on at once";
    message(kMsgItemFulfils);
    EXPECT_EQ(v.mTutorialStep, Step::kFedHearts);
    message(kMsgHappinessShown);
    EXPECT_EQ(v.mTutorialStep, Step::kFoodApplied);
}

TEST_F(FeedingTutorialTest, FeedingThePlayWishBeforeItExpiresJumpsFromNineToTwelve) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kPlayWish);
    ASSERT_EQ(v.mTutorialStep, Step::kPlayWishWait);
    EXPECT_EQ(data().applyItem("cavy", "ball"), 0);
    ASSERT_EQ(pet("cavy").findWish("play"), nullptr);
    frames(1);
    EXPECT_EQ(v.mTutorialStep, Step::kPlayHearts);
    EXPECT_TRUE(started().empty()) << "step 10's sequence is skipped";
    message(kMsgHappinessShown);
    EXPECT_EQ(v.mTutorialStep, Step::kCavyHappy);
    EXPECT_EQ(started(), std::vector<std::string>{"cavy_happy"});
}

TEST_F(FeedingTutorialTest, ThePlayWishExpiringLeadsToStepTen) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kPlayWish);
    frames(90);
    EXPECT_EQ(v.mTutorialStep, Step::kPlayWishWait);
    frames(20);
    EXPECT_EQ(v.mTutorialStep, Step::kPlayWishAdded) << "the wish's own 312 after 1 s";
    EXPECT_EQ(started(), std::vector<std::string>{"play_wish_added"});
    EXPECT_NE(pet("cavy").findWish("play"), nullptr) << "the expired wish can still be served";
}

TEST_F(FeedingTutorialTest, ClosingThePetScreenEndsTheTutorialUntilTheNextLevelStart) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kText);
    ASSERT_TRUE(textLocked());
    v.onTamaClose();
    EXPECT_FALSE(v.mTutorialRunning);
    EXPECT_TRUE(v.mTutorialDone);
    EXPECT_FALSE(pet("cavy").mWishesBlocked);
    EXPECT_TRUE(helpEnabled());
    EXPECT_FALSE(textLocked());
    deleteQueued();
    EXPECT_TRUE(v.tooltipHolder2()->tips().empty()) << "the text is hidden";
    EXPECT_NE(data().applyItem("cavy", "seed"), 7);

    v.onTamaOpen();
    EXPECT_FALSE(v.mTutorialRunning) << "done for this level";
    v.onTamaClose();
    v.setViewMode(PetMode::kPetScreen);
    (void)v.getLevel()->getFlags().setFlags("free_animal2_active,tama_mode");
    v.onTamaOpen();
    EXPECT_TRUE(v.mTutorialRunning) << "a new level start teaches it again";
    EXPECT_EQ(v.mTutorialStep, Step::kStart);
}

TEST_F(FeedingTutorialTest, TheTutorialStartsOnlyOnItsPlace) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    writeFile("tama/marten_only.xml", R"(<Tamagotchi><Pets><Pet name="marten"/></Pets></Tamagotchi>)");
    const Case cases[] = {
        {"the place", [] {}},
        {"another level", [this] { mApp->currentLevelName = "Hall"; }},
        {"one pet place", [this] { (void)view->getLevel()->getFlags().clearFlags("free_animal2_active"); }},
        // Without the cavy there is nobody to teach with: the place is like any other.
        {"no cavy",
         [] {
             data().clear();
             const XmlDocument pets("./tama/marten_only.xml");
             data().loadFromXml(pets.child("Tamagotchi"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mApp->currentLevelName = kPlace;
        TgFeedingView& v = load();
        c.change();
        v.onTamaOpen();
        const bool place = std::string(c.name) == "the place";
        EXPECT_EQ(v.mTutorialRunning, place);
        EXPECT_EQ(helpEnabled(), !place);
        EXPECT_EQ(data().applyItem("cavy", "seed") == 7, place);
        v.onTamaClose();
        mApp->GetWidgetManager()->RemoveWidget(view.get());
        view.reset();
        deleteQueued();
    }
}

TEST_F(FeedingTutorialTest, CarePhaseOverGoesToStepThirteenWithCavyHappy) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kFeed);
    message(kMsgCarePhaseOver, "");
    EXPECT_EQ(v.mTutorialStep, Step::kCavyHappy);
    EXPECT_TRUE(v.mTutorialRunning);
    EXPECT_EQ(started(), std::vector<std::string>{"cavy_happy"});
    v.onTamaClose();
    board_test::calls().clear();
    message(kMsgCarePhaseOver, "");
    EXPECT_TRUE(started().empty()) << "only while the tutorial runs";
}

TEST_F(FeedingTutorialTest, TheLockedTextHolderTakesNoOtherTooltipUntilStepTwo) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kText);
    tb::C2ToolTipHolder& holder = *v.tooltipHolder2();
    ASSERT_EQ(holder.tips().size(), 1u);
    holder.requestTip("other", Kit::Point(10, 10), 200, "left");
    holder.hideSoon();
    holder.updateTips(5.0f);
    ASSERT_EQ(holder.tips().size(), 1u);
    EXPECT_EQ(holder.mPending.anchorX, 320) << "the text stays";
    EXPECT_EQ(holder.mPending.anchorY, 240);
    EXPECT_EQ(holder.mPending.arrowSide, "top");
    v.advanceTutorial();
    EXPECT_FALSE(textLocked());
    holder.requestTip("other", Kit::Point(10, 10), 200, "left");
    EXPECT_EQ(holder.mPending.text, "other") << "unlocked it takes requests again";
}

// A play item dropped while "play_wish_added" still shows: the happy sequence waits until the
// board can play one, and then it is "cavy_happy" that plays, not the file's first sequence.
TEST_F(FeedingTutorialTest, ASequenceAskedForWhileAnotherShowsPlaysLaterByName) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kPlayWishWait);
    v.setTutorialStep(Step::kPlayWishAdded);
    ASSERT_TRUE(player().running);
    message(kMsgItemFulfils);
    message(kMsgHappinessShown);
    ASSERT_EQ(v.mTutorialStep, Step::kCavyHappy);
    EXPECT_EQ(started(), std::vector<std::string>{"play_wish_added"}) << "not while one shows";
    finishSequence();
    for (int i = 0; i < 250; ++i)
        v.Update();
    EXPECT_EQ(started(), (std::vector<std::string>{"play_wish_added", "cavy_happy"}));
    EXPECT_EQ(v.mTutorialStep, Step::kCavyHappy);
}

// The tutorial forces the cavy's tooltip open while the pointer rests elsewhere; adding the
// tooltip's widgets moves the pointer over the tree again, which runs the laboratory's hover
// test in the middle of the holder showing the tooltip. The tooltip is shown whole and stays
// until the pointer really moves.
// The first step asks for the pointer on the cavy: a pointer that already rests there when the
// text comes (the screen opened under it) counts without moving off and back.
TEST_F(FeedingTutorialTest, APointerAlreadyRestingOnTheCavyCountsForTheFirstStep) {
    TgFeedingView& v = load();
    Kit::WidgetManager& manager = *mApp->GetWidgetManager();
    manager.MouseMove(150, 350);
    v.onTamaOpen();
    ASSERT_EQ(v.hoveredRecord(), nullptr) << "the screen opens with nothing hovered";
    frames(301);
    ASSERT_EQ(v.mTutorialStep, Step::kText);
    EXPECT_EQ(v.hoveredRecord(), v.findPetRecord("cavy"));
    frames(110);
    EXPECT_EQ(v.mTutorialStep, Step::kCavyWishes) << "the resting pointer showed the cavy's tooltip";
}

TEST_F(FeedingTutorialTest, AForcedTooltipWithThePointerAwayStaysUntilThePointerMoves) {
    TgFeedingView& v = open();
    Kit::WidgetManager& manager = *mApp->GetWidgetManager();
    // Over the laboratory's floor, away from both pets; the manager forgets what it was over, as
    // it does when a sequence's shadow leaves.
    manager.MouseMove(700, 600);
    manager.mOverWidget = nullptr;
    v.setTutorialStep(Step::kPlayWish);
    frames(110);
    ASSERT_EQ(v.mTutorialStep, Step::kPlayWishAdded) << "the play wish ran out";
    PetToolTipHolder& tips = *v.getTooltipHolder();
    ASSERT_EQ(tips.tips().size(), 1u);
    const PetToolTipHolder::Entry entry = tips.tips().front();
    EXPECT_TRUE(entry.shown);
    EXPECT_EQ(entry.frame->mParent, &v);
    EXPECT_EQ(entry.arrow->mParent, &v);
    EXPECT_EQ(v.hoveredRecord(), v.findPetRecord("cavy"));
    EXPECT_TRUE(v.findPetRecord("cavy")->mTooltipShown);
    frames(50);
    EXPECT_EQ(tips.tips().size(), 1u) << "resting, the pointer keeps it";

    manager.MouseMove(705, 600);
    deleteQueued();
    EXPECT_TRUE(tips.tips().empty()) << "moved off the cavy, the pointer takes it away";
    EXPECT_EQ(v.hoveredRecord(), nullptr);
    EXPECT_FALSE(v.findPetRecord("cavy")->mTooltipShown);
    finishSequence();
    manager.MouseMove(150, 350);
    frames(55);
    EXPECT_EQ(tips.tips().size(), 1u) << "once the sequence is read, resting on the cavy shows it again";
}

// Closing at any step ends the tutorial and takes its sequence and texts with the screen.
TEST_F(FeedingTutorialTest, ClosingAtAnyStepStopsItsSequenceAndLeavesNoText) {
    for (const Step step : {Step::kText, Step::kCavyWishes, Step::kFeed, Step::kFoodApplied,
                            Step::kPlayWishWait, Step::kPlayWishAdded, Step::kCavyHappy}) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)));
        TgFeedingView& v = open();
        board_test::calls().clear();
        v.setTutorialStep(step);
        const bool sequence = player().running;
        v.onTamaClose();
        deleteQueued();
        EXPECT_FALSE(v.mTutorialRunning);
        EXPECT_FALSE(player().running);
        const auto& calls = board_test::calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "tutorial stop"), sequence ? 1 : 0);
        EXPECT_EQ(v.mTutorialStep, step) << "the stopped sequence moves no step on";
        EXPECT_TRUE(v.tooltipHolder2()->tips().empty());
        EXPECT_TRUE(v.getTooltipHolder()->tips().empty());
        EXPECT_EQ((v.interfaceFlagWord() >> 16) & C2InterfaceElements::kFlagTutorial, 0);
        EXPECT_FALSE(pet("cavy").mWishesBlocked);
        EXPECT_TRUE(helpEnabled());
        mApp->GetWidgetManager()->RemoveWidget(view.get());
        view.reset();
        deleteQueued();
        pet("cavy").clearWishes();
    }
}

// The level has changed by the time the level end closes the screen: the tutorial ends all the
// same, or the cavy would stay blocked and the help button disabled on the next level.
TEST_F(FeedingTutorialTest, ClosingAfterTheLevelChangedStillEndsTheTutorial) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kFeed);
    mApp->currentLevelName = "(02)_Tollamberine_02_Harbour";
    v.leavePetScreen();
    EXPECT_FALSE(v.mTutorialRunning);
    EXPECT_FALSE(pet("cavy").mWishesBlocked);
    EXPECT_TRUE(helpEnabled());
}

// The text of step 1 goes when the tutorial's sequence texts come: one text at a time.
TEST_F(FeedingTutorialTest, TheLaboratoryTextGoesWhenTheSequenceComes) {
    TgFeedingView& v = open();
    v.setTutorialStep(Step::kText);
    ASSERT_EQ(v.tooltipHolder2()->tips().size(), 1u);
    v.advanceTutorial();
    deleteQueued();
    EXPECT_TRUE(v.tooltipHolder2()->tips().empty());
    EXPECT_EQ(started(), std::vector<std::string>{"cavy_wishes"});
}

// A sequence that the laboratory's tutorial file lacks cannot end; the steps waiting for it go on.
TEST_F(FeedingTutorialTest, AMissingSequenceCountsAsEnded) {
    TgFeedingView& v = load("lab_story_bare.xml");
    v.onTamaOpen();
    ASSERT_TRUE(v.mTutorialRunning);
    v.setTutorialStep(Step::kCavyWishes);
    EXPECT_EQ(v.mTutorialStep, Step::kFeed);
    v.setTutorialStep(Step::kFoodApplied);
    EXPECT_EQ(v.mTutorialStep, Step::kPause);
}

// A timer that reaches exactly 0 has run out; it would never be counted down again.
TEST_F(FeedingTutorialTest, ATimerEndingOnZeroAdvances) {
    TgFeedingView& v = open();
    v.mTutorialTimer = 0.5f;
    view->UpdateF(50.0f);
    EXPECT_EQ(v.mTutorialStep, Step::kText);
}

// The shipped laboratory file is the pet screen's tutorial file: its sequences load into the
// board's player, none plays by itself, and every text they and the tutorial show is in the
// game's text table.
TEST_F(FeedingTutorialTest, TheShippedLaboratoryFileHoldsTheSequencesAndTheirTexts) {
    const std::string shipped = std::string(PROJECT_DATA_DIR) + "/tb/laboratory_story.xml";
    TgFeedingView board(mApp.get(), shipped, shipped, shipped, "TbTama_Feeding", 1);
    ASSERT_NE(board.tutorial(), nullptr);
    EXPECT_LE(board.tutorialDelay(), 0.0f) << "no sequence plays by itself";
    for (const char* name : {"cavy_wishes", "food_applied", "play_wish_added", "cavy_happy"})
        EXPECT_GE(board.tutorial()->findSequenceIndex(name), 0) << name;
    ASSERT_NE(board.help(), nullptr);
    EXPECT_GE(board.help()->findSequenceIndex("tama_feeding"), 0) << "the help topics stay";

    std::set<std::string> texts;
    const XmlDocument table(std::string(PROJECT_DATA_DIR) + "/languages/eng_texts.xml");
    for (XmlNode text = table.child("text"); text.isValid(); text.next())
        texts.insert(text.getString("id"));
    EXPECT_TRUE(texts.count(TgFeedingView::kTutorialText));
    // A sequence without frames never starts, so its step would never end.
    const XmlDocument story(shipped);
    for (XmlNode sequence = story.child("Tutorial").child("Sequence"); sequence.isValid(); sequence.next()) {
        int frames = 0;
        for (XmlNode group = sequence.child("Frames"); group.isValid(); group.next())
            for (XmlNode frame = group.child("Frame"); frame.isValid(); frame.next(), ++frames)
                EXPECT_TRUE(texts.count(frame.getString("text"))) << frame.getString("text");
        EXPECT_GT(frames, 0) << sequence.getString("name");
    }
    // A tip that names a tab opens it and points at it, where the laboratory's level file puts
    // it (the sheet's place plus the header's rectangle): the food tip at the Food header's left
    // end; the toys tip at the sheet's left edge below the headers, as its box, standing left of
    // the Toys header, would cover the Food header there.
    const XmlDocument meta(std::string(PROJECT_DATA_DIR) + "/tb/laboratory_meta.xml");
    std::map<std::string, Kit::Rect> headers;
    for (XmlNode sheet = meta.child("TamaInv"); sheet.isValid(); sheet.next()) {
        const XmlNode rect = sheet.child("Button").child("Rect");
        headers[sheet.getString("type")] =
            Kit::Rect(sheet.getInt("x") + rect.getInt("x"), sheet.getInt("y") + rect.getInt("y"),
                      rect.getInt("w"), rect.getInt("h"));
    }
    ASSERT_EQ(headers.count("hunger"), 1u);
    const Kit::Rect& food = headers["hunger"];
    // The sheet's left edge, from below the headers down the height of the tab's spotlight.
    const Kit::Rect sheetEdge(food.mX, food.mY + food.mHeight, 8, 240);
    const struct {
        const char* text;
        const char* event;
        const char* type;
        bool atHeader;
    } tabTips[] = {{"TB_TAMA_TUT_FOOD_TAB", "tab=tamatab_food", "hunger", true},
                   {"TB_TAMA_TUT_TOY_TAB", "tab=tamatab_game", "play", false}};
    for (const auto& tip : tabTips) {
        SCOPED_TRACE(tip.text);
        int found = 0;
        for (XmlNode sequence = story.child("Tutorial").child("Sequence"); sequence.isValid();
             sequence.next())
            for (XmlNode group = sequence.child("Frames"); group.isValid(); group.next())
                for (XmlNode frame = group.child("Frame"); frame.isValid(); frame.next()) {
                    if (std::string(frame.getString("text")) != tip.text) continue;
                    ++found;
                    EXPECT_EQ(std::string(frame.getString("event")), tip.event);
                    ASSERT_EQ(headers.count(tip.type), 1u);
                    const Kit::Rect& target = tip.atHeader ? headers[tip.type] : sheetEdge;
                    EXPECT_TRUE(target.Contains(frame.getInt("x"), frame.getInt("y")))
                        << "the tip points at (" << frame.getInt("x") << ", " << frame.getInt("y") << ")";
                }
        EXPECT_EQ(found, 1);
    }
}

} // namespace

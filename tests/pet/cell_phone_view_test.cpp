// The pet in the cell phone on the headless game application, seeded. The animations are
// strips of four 2×2 frames at 100 frames a second, played once, so a play through takes a
// few ticks. The board queries and the pet screen's opening are answered by the test.

#include "pet/tg_cell_phone_view.h"

#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "pet/pet_messages.h"
#include "pet/pet_services.h"
#include "pet/tg_data.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"
#include "tests/boards/board_test_support.h"
#include "tests/pet/pet_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace TamagotchiStuff;
using Idle = TgCellPhoneView::Idle;
using Call = TgCellPhoneView::Call;

constexpr float kTick = 1.0f * 0.01f;

class TestPhoneView : public TgCellPhoneView {
public:
    bool keptPlayable = true;
    bool currentPlayable = true;
    bool realPlace = false;
    ClickPlace place{true, false, false};
    int opened = 0;

protected:
    [[nodiscard]] bool keptBoardPlayable() const override { return keptPlayable; }
    [[nodiscard]] bool currentBoardPlayable() const override { return currentPlayable; }
    [[nodiscard]] ClickPlace clickPlace() const override {
        return realPlace ? TgCellPhoneView::clickPlace() : place;
    }
    void openPetScreen() override { ++opened; }
};

class CellPhoneViewTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mPreviousPetOff = petFeatureOff;
        petFeatureOff = false;
        data().clear();
        data().subscribeRange(300, 321, false, &mListener);
        writeStrip("test_phone/strip.png");
        const std::string strip =
            R"(<Animation path="test_phone/strip.png" rows="1" cols="4" count="4" fps="100" once="1"/>)";
        write("interface/tama/phone_anim_01/phone_anim_01.xml", strip);
        write("test_phone/cavy_call.xml", strip);
        write("test_phone/marten_call.xml", strip);
        loadPets(
            R"(<Tamagotchi><Pets><Pet name="cavy"/><Pet name="marten"/><Pet name="owl"/></Pets></Tamagotchi>)");
        data().mPhone.alertDuration = 7.0f;
    }
    void TearDown() override {
        if (view) data().unsubscribeAll(view.get());
        view.reset();
        data().unsubscribeAll(&mListener);
        data().clear();
        petFeatureOff = mPreviousPetOff;
        BoardTest::TearDown();
    }

    static TgData& data() { return TgData::instance(); }
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, text);
    }
    void loadPets(const std::string& tamagotchi) {
        write("tama/tama.xml", tamagotchi);
        const XmlDocument document("./tama/tama.xml");
        data().loadFromXml(document.child("Tamagotchi"));
    }

    static void writeStrip(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ImageLib::Image image(8, 2);
        image.mBits.assign(16, 0xFF80C040u);
        ASSERT_TRUE(ImageLib::WritePNGImage(path, image));
    }

    // A view on the screen (10, 20, 90, 110) in that mode, loaded from the element text and
    // subscribed to 301..305 as the phone does.
    TestPhoneView& make(int mode, const std::string& element = R"(<TamaPhoneView><PetAnims>
  <Pet name="cavy" path="test_phone/cavy_call.xml"/><Pet name="marten" path="test_phone/marten_call.xml"/>
</PetAnims></TamaPhoneView>)") {
        write("test_phone/view.xml", element);
        const XmlDocument document("test_phone/view.xml");
        platform::SRand(1);
        view = std::make_unique<TestPhoneView>();
        view->loadPetAnims(document.child("TamaPhoneView"), data(), mode, Kit::Rect(10, 20, 90, 110));
        // Shown, as the phone makes it.
        view->setVisible(true);
        data().subscribeRange(300, 306, false, view.get());
        return *view;
    }
    void call(const std::string& pet) {
        data().dispatch(new TamaMsg(pet, kMsgPhoneCall, 0, &data().mPhone, false), true);
    }
    // Ticks of 0.01 s.
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            view->update(1.0f);
    }
    // Ticks until the condition holds (at most `limit`); the number of ticks taken.
    template <class Condition> int tickUntil(Condition condition, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return i;
            view->update(1.0f);
        }
        return condition() ? limit : -1;
    }
    int holds() {
        const std::vector<int> ids = mListener.ids();
        const int n = static_cast<int>(std::count(ids.begin(), ids.end(), static_cast<int>(kMsgPhoneHold)));
        mListener.mReceived.clear();
        return n;
    }
    // The ticks after which a countdown started at `value` is below 0, as the view counts.
    static int ticksBelowZero(float value) {
        int n = 0;
        while (!(value < 0)) {
            value -= kTick;
            ++n;
        }
        return n;
    }

    std::unique_ptr<TestPhoneView> view;
    pet_test::RecordingListener mListener;
    bool mPreviousPetOff = false;
};

TEST_F(CellPhoneViewTest, LoadingMakesAnEntryPerPetAndTakesThePathsOfTheElement) {
    TestPhoneView& v = make(1);
    EXPECT_EQ(v.mode(), 1);
    EXPECT_EQ(v.screenRect(), Kit::Rect(10, 20, 90, 110));
    ASSERT_EQ(v.petAnims().size(), 3u);
    EXPECT_EQ(v.petAnims().at("cavy").path, "test_phone/cavy_call.xml");
    EXPECT_EQ(v.petAnims().at("cavy").animation->getAnimation().getLength(), 4);
    EXPECT_EQ(v.petAnims().at("owl").path, "");
    // The members a fresh view starts with.
    EXPECT_EQ(v.screenColour, Kit::Color(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(v.callOffset[0], 10.0f);
    EXPECT_FLOAT_EQ(v.callOffset[1], -7.0f);
    EXPECT_TRUE(v.clickable && v.acceptsCalls && v.idleEnabled);

    for (const char* element : {"<TamaPhoneView/>", "<Other/>"}) {
        TestPhoneView& bare = make(2, element);
        EXPECT_EQ(bare.mode(), 2);
        ASSERT_EQ(bare.petAnims().size(), 3u);
        for (const auto& [name, anim] : bare.petAnims())
            EXPECT_EQ(anim.path, "") << name;
    }
}

// The screen rectangle is filled; a call's animation stands at the phone's own corner plus its
// offset (10, -7), not at the screen's, and is not clipped to the screen: the phone's pictures
// carry the screen's place themselves.
TEST_F(CellPhoneViewTest, AnimationsStandAtThePhonesCornerPlusTheirOffsetUnclipped) {
    TestPhoneView& v = make(1);
    call("cavy");
    ticks(1);
    ASSERT_NE(v.current(), nullptr);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(128, 160);
    image->Clear();
    {
        Kit::Graphics g(image.get());
        g.Translate(0, 10); // the phone's row -7 lands on the picture's row 3
        v.draw(&g);
    }
    const auto pixel = [&](int x, int y) { return image->GetBits()[static_cast<std::size_t>(y) * 128 + x]; };
    // The strip's colour (80 C0 40), give or take the blend's rounding.
    const auto near = [](std::uint32_t argb, int shift, int value) {
        return std::abs(static_cast<int>((argb >> shift) & 0xFFu) - value) <= 2;
    };
    const auto isStrip = [&](std::uint32_t argb) {
        return argb >> 24 == 0xFFu && near(argb, 16, 0x80) && near(argb, 8, 0xC0) && near(argb, 0, 0x40);
    };
    EXPECT_TRUE(isStrip(pixel(10, 3))) << "the animation's corner: above the screen, drawn";
    EXPECT_EQ(pixel(9, 3) >> 24, 0u) << "nothing left of it";
    EXPECT_EQ(pixel(60, 90), 0xFF000000u) << "the screen filled black";
    EXPECT_EQ(pixel(5, 90) >> 24, 0u) << "nothing outside the screen but the animation";
}

TEST_F(CellPhoneViewTest, TheIdlePetAppearsLoopsOnceHoldsGoesBackAndLeavesOnItsRolledTimes) {
    // The construction rolls life, appear and loop, in that order, from the seeded Rand.
    platform::SRand(1);
    const float life = 40.0f + 5.0f * static_cast<float>(platform::Rand() % 10000) * 0.0001f;
    const float appear = 6.0f + 3.0f * static_cast<float>(platform::Rand() % 10000) * 0.0001f;
    const float loop = 20.0f + 1.0f * static_cast<float>(platform::Rand() % 10000) * 0.0001f;
    TestPhoneView& v = make(1);
    EXPECT_FLOAT_EQ(v.idle().life.countdown, life);
    EXPECT_FLOAT_EQ(v.idle().appear.countdown, appear);
    EXPECT_FLOAT_EQ(v.idle().loop.countdown, loop);
    EXPECT_EQ(v.idle().state, Idle::kWaiting);

    // Waiting → appearing when the appear countdown falls below 0: the idle animation at (4, −7).
    const int appearTicks = ticksBelowZero(appear);
    ticks(appearTicks - 1);
    EXPECT_EQ(v.idle().state, Idle::kWaiting);
    EXPECT_EQ(v.current(), nullptr);
    ticks(1);
    EXPECT_EQ(v.idle().state, Idle::kAppearing);
    ASSERT_NE(v.current(), nullptr);
    EXPECT_FLOAT_EQ(v.current()->getOffset().x, 4.0f);
    EXPECT_FLOAT_EQ(v.current()->getOffset().y, -7.0f);
    EXPECT_FALSE(v.current()->isStopped());

    // Appearing → showing once it has played; the loop plays forwards once more, then is held on
    // its last frame.
    ASSERT_GE(tickUntil([&] { return v.idle().state == Idle::kShowing; }, 20), 0);
    ticks(1);
    EXPECT_TRUE(v.idle().replayed);
    EXPECT_FALSE(v.current()->isStopped());
    EXPECT_FALSE(v.current()->isReverse());
    ticks(20);
    EXPECT_TRUE(v.current()->isStopped());
    EXPECT_EQ(v.current()->getCurrentFrame(), 3);
    ticks(200);
    EXPECT_TRUE(v.current()->isStopped());
    EXPECT_EQ(v.current()->getCurrentFrame(), 3);

    // When the loop time runs out it plays backwards, and the loop is rolled again.
    const int backwards = tickUntil([&] { return !v.current()->isStopped(); }, 2200);
    ASSERT_GT(backwards, 0);
    EXPECT_TRUE(v.current()->isReverse());
    EXPECT_FALSE(v.idle().replayed);
    EXPECT_GT(v.idle().loop.countdown, 19.0f);

    // Leaving when the life runs out: the animation fades out and the wait starts again.
    graphic::AnimatedImageGraphic* idle = v.current();
    ASSERT_GE(tickUntil([&] { return v.current() == nullptr; }, 4600), 0);
    EXPECT_EQ(v.idle().state, Idle::kWaiting);
    ASSERT_EQ(v.fading().size(), 1u);
    EXPECT_EQ(v.fading().front().get(), idle);
    EXPECT_GT(v.idle().appear.countdown, 5.9f);
}

TEST_F(CellPhoneViewTest, ACallPopsUpHidesAndPopsUpAgainSendingHoldsAndEndsAfterAlertDuration) {
    TestPhoneView& v = make(1);
    call("cavy");
    ASSERT_NE(v.call(), nullptr);
    EXPECT_EQ(v.call()->petName, "cavy");
    EXPECT_FLOAT_EQ(v.call()->timer, 7.0f);
    EXPECT_FLOAT_EQ(v.call()->period, 3.0f);
    ASSERT_NE(v.current(), nullptr);
    EXPECT_FLOAT_EQ(v.current()->getOffset().x, 10.0f);
    EXPECT_FLOAT_EQ(v.current()->getOffset().y, -7.0f);
    holds();

    // Popped up and waiting: no hold before the period.
    ticks(290);
    EXPECT_EQ(v.call()->stage, Call::kPoppingUp);
    EXPECT_TRUE(v.current()->isStopped());
    EXPECT_EQ(holds(), 0);
    // After 3 s it hides (backwards), pops up again (forwards) and then holds its last frame.
    ASSERT_GT(tickUntil([&] { return v.call()->stage == Call::kHiding; }, 20), 0);
    EXPECT_TRUE(v.current()->isReverse());
    ASSERT_GT(tickUntil([&] { return v.call()->stage == Call::kHolding; }, 20), 0);
    EXPECT_FALSE(v.current()->isReverse());
    ticks(10);
    EXPECT_TRUE(v.current()->isStopped());
    EXPECT_EQ(v.current()->getCurrentFrame(), 3);
    // Every held update sends 303 while the current board is playable.
    holds();
    ticks(50);
    EXPECT_EQ(holds(), 50);
    v.currentPlayable = false;
    ticks(50);
    EXPECT_EQ(holds(), 0);
    v.currentPlayable = true;

    // The call ends after alertDuration: its animation fades out backwards.
    graphic::AnimatedImageGraphic* animation = v.current();
    ASSERT_GT(tickUntil([&] { return v.call() == nullptr; }, 400), 0);
    EXPECT_EQ(v.current(), nullptr);
    ASSERT_EQ(v.fading().size(), 1u);
    EXPECT_EQ(v.fading().front().get(), animation);
    EXPECT_TRUE(animation->isReverse());
    ticks(60);
    EXPECT_EQ(v.fading().size(), 0u);
}

TEST_F(CellPhoneViewTest, ACallDuringACallFadesTheOldAnimationAndStartsAFreshTimer) {
    TestPhoneView& v = make(1);
    call("cavy");
    ticks(250);
    graphic::AnimatedImageGraphic* first = v.current();
    ASSERT_NE(first, nullptr);
    call("marten");
    ASSERT_NE(v.call(), nullptr);
    EXPECT_EQ(v.call()->petName, "marten");
    EXPECT_FLOAT_EQ(v.call()->timer, 7.0f);
    EXPECT_FLOAT_EQ(v.call()->elapsed, 0.0f);
    EXPECT_EQ(v.call()->stage, Call::kPoppingUp);
    ASSERT_NE(v.current(), nullptr);
    EXPECT_NE(v.current(), first);
    ASSERT_EQ(v.fading().size(), 1u);
    EXPECT_EQ(v.fading().front().get(), first);
    // The idle wait starts again.
    EXPECT_EQ(v.idle().state, Idle::kWaiting);
}

TEST_F(CellPhoneViewTest, ACallReplacesAShownIdleAnimationAtOnce) {
    TestPhoneView& v = make(1);
    ASSERT_GT(tickUntil([&] { return v.current() != nullptr; }, 1000), 0);
    // Held, so the call's animation cannot be made at the idle one's freed address.
    const boost::intrusive_ptr<graphic::AnimatedImageGraphic> idle(v.current());
    call("cavy");
    EXPECT_NE(v.current(), idle.get());
    EXPECT_EQ(idle->use_count(), 1) << "the idle animation left the view at once";
    EXPECT_TRUE(v.fading().empty());
}

TEST_F(CellPhoneViewTest, CallsAreIgnoredInModeTwoWithoutAcceptsCallsAndWhileTheKeptBoardIsNotPlayable) {
    struct Case {
        int mode;
        bool accepts;
        bool keptPlayable;
    };
    for (const Case c : {Case{2, true, true}, Case{1, false, true}, Case{1, true, false}}) {
        TestPhoneView& v = make(c.mode);
        v.acceptsCalls = c.accepts;
        v.keptPlayable = c.keptPlayable;
        call("cavy");
        EXPECT_EQ(v.call(), nullptr) << c.mode << c.accepts << c.keptPlayable;
        EXPECT_EQ(v.current(), nullptr);
    }
    // Mode 2 still shows the idle pet.
    TestPhoneView& lab = make(2);
    ASSERT_GT(tickUntil([&] { return lab.current() != nullptr; }, 1000), 0);
    EXPECT_EQ(lab.idle().state, Idle::kAppearing);
    call("cavy");
    EXPECT_EQ(lab.call(), nullptr);
    EXPECT_FLOAT_EQ(lab.current()->getOffset().x, 4.0f);
}

// The pet data's call waits for the player: the phone shows it once the screen is free (the 302
// came while the board was held), keeps it on past its alert time while it waits, and lets it go
// at the end of its alert time once it has been answered. Its holds tell the pet data the player has seen it.
TEST_F(CellPhoneViewTest, AWaitingCallComesOnceTheScreenIsFreeAndStaysUntilAnswered) {
    TestPhoneView& v = make(1);
    v.keptPlayable = false;
    data().mPendingCall = "marten";
    call("marten");
    ticks(200);
    EXPECT_EQ(v.call(), nullptr) << "the board is held: nothing shows";
    v.keptPlayable = true;
    ticks(1);
    ASSERT_NE(v.call(), nullptr) << "the screen is free: the call comes";
    EXPECT_EQ(v.call()->petName, "marten");
    ticks(1500);
    ASSERT_NE(v.call(), nullptr) << "still waiting after twice its alert time";
    EXPECT_GT(holds(), 0);
    EXPECT_TRUE(data().mPendingCallSeen);
    EXPECT_EQ(data().mCalledPets, std::vector<std::string>{"marten"});

    data().mPendingCall.clear();
    ASSERT_GT(tickUntil([&] { return v.call() == nullptr; }, 800), 0) << "answered: the call ends";
    EXPECT_EQ(v.fading().size(), 1u);
    ticks(200);
    EXPECT_EQ(v.call(), nullptr) << "and does not come back";
}

// A call that comes while the phone does not show its pet (the phone's screen taken by a
// character's call, or the view hidden otherwise) is not before the player's eyes: it stays
// unseen, however long it waits and whatever its animation does, until the phone shows it.
TEST_F(CellPhoneViewTest, ACallThatComesWhileThePhoneIsHiddenStaysUnseenUntilThePhoneShowsIt) {
    TestPhoneView& v = make(1);
    v.setVisible(false);
    holds();
    data().mPendingCall = "cavy";
    call("cavy");
    ASSERT_NE(v.call(), nullptr);
    EXPECT_FALSE(data().mPendingCallSeen) << "seen as it came on a hidden phone";
    ticks(1500);
    EXPECT_FALSE(data().mPendingCallSeen) << "seen while the phone was hidden";
    EXPECT_EQ(holds(), 0) << "held on a hidden phone";
    EXPECT_TRUE(data().mCalledPets.empty());
    // The board under a shown phone not playable (a dialog, the help): still unseen.
    v.setVisible(true);
    v.currentPlayable = false;
    ticks(10);
    EXPECT_FALSE(data().mPendingCallSeen);
    v.currentPlayable = true;
    ticks(1);
    EXPECT_TRUE(data().mPendingCallSeen) << "the phone shows it over a board the player plays";
    EXPECT_EQ(data().mCalledPets, std::vector<std::string>{"cavy"});
}

TEST_F(CellPhoneViewTest, ACallOfAPetWithoutAnAnimationIsStillTimed) {
    TestPhoneView& v = make(1);
    data().mPhone.alertDuration = 4.0f;
    call("owl");
    ASSERT_NE(v.call(), nullptr);
    ASSERT_NE(v.current(), nullptr);
    EXPECT_EQ(v.current()->getAnimation().getLength(), 0);
    holds();
    ticks(310);
    EXPECT_GT(holds(), 0);
    ASSERT_GT(tickUntil([&] { return v.call() == nullptr; }, 200), 0);
    EXPECT_EQ(v.current(), nullptr);
}

TEST_F(CellPhoneViewTest, OpeningThePetScreenRemovesEveryAnimationAndRestartsTheIdleWait) {
    TestPhoneView& v = make(1);
    call("cavy");
    ticks(10);
    call("marten");
    ASSERT_EQ(v.fading().size(), 1u);
    ticks(10);
    // What the interface does when it opens the pet screen.
    v.stopAnimation();
    v.reset();
    EXPECT_EQ(v.current(), nullptr);
    EXPECT_EQ(v.call(), nullptr);
    EXPECT_TRUE(v.fading().empty());
    EXPECT_EQ(v.idle().state, Idle::kWaiting);
    EXPECT_FALSE(v.idle().replayed);
    EXPECT_GE(v.idle().appear.countdown, 6.0f);
    ticks(100);
    EXPECT_EQ(v.current(), nullptr);
}

TEST_F(CellPhoneViewTest, AFadingGraphicGoesOnlyWhenBothItsAlphaAndItsScaleAreZero) {
    TestPhoneView& v = make(1);
    call("cavy");
    call("marten");
    ASSERT_EQ(v.fading().size(), 1u);
    const boost::intrusive_ptr<graphic::AnimatedImageGraphic> fading = v.fading().front();
    ticks(15);
    EXPECT_GT(fading->mColor.mAlpha, 0);
    EXPECT_FLOAT_EQ(fading->mXScale, 1.0f);
    // The alpha is 0 after 0.3 s; the scale still shrinks until 0.5 s.
    ticks(17);
    EXPECT_EQ(fading->mColor.mAlpha, 0);
    EXPECT_GT(fading->mXScale, 0.0f);
    ASSERT_EQ(v.fading().size(), 1u);
    ticks(16);
    EXPECT_EQ(v.fading().size(), 1u);
    ticks(5);
    EXPECT_FLOAT_EQ(fading->mXScale, 0.0f);
    EXPECT_TRUE(v.fading().empty());
}

TEST_F(CellPhoneViewTest, AClickOpensThePetScreenExceptWhereTheBoardForbidsIt) {
    struct Case {
        const char* what;
        bool ordinary;
        bool open;
        bool clickable;
        bool tutorialPlace;
        int callCount;
        int opened;
    };
    const Case cases[] = {
        {"an ordinary board", true, false, true, false, 0, 1},
        {"a laboratory board", false, false, true, false, 1, 0},
        {"the pet screen already open", true, true, true, false, 1, 0},
        {"not clickable", true, false, false, false, 1, 0},
        {"the tutorial's place before any call", true, false, true, true, 0, 0},
        {"the tutorial's place after a call", true, false, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        TestPhoneView& v = make(1);
        v.place = {c.ordinary, c.open, c.tutorialPlace};
        v.clickable = c.clickable;
        data().mCallCount = c.callCount;
        v.mouseUp(20, 40, 1);
        EXPECT_EQ(v.opened, c.opened) << c.what;
    }
    // Without the game's application there is no board to open it on.
    TestPhoneView& v = make(1);
    v.realPlace = true;
    v.click();
    EXPECT_EQ(v.opened, 0);
}

TEST_F(CellPhoneViewTest, APhonePictureTakesCompleteRectanglesOnlyAndEachPictureReplacesTheLast) {
    write("tama/effect.xml", R"(<Effect>
  <Phone rectSrc="1,2;3 4" rectDst="5 6 7" videoRectInPhoneImg="8 9 10 11 12" img="tama/big" imgSmall="tama/small"/>
  <Phone img="tama/other"/>
</Effect>)");
    const XmlDocument document("tama/effect.xml");
    XmlNode phone = document.child("Effect").child("Phone");
    PhonePicture record;
    record.rectDst[0] = 99;
    readPhonePicture(phone, record);
    EXPECT_EQ(std::vector<float>(record.rectSrc, record.rectSrc + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(record.rectDst, record.rectDst + 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(record.videoRect, record.videoRect + 4), (std::vector<float>{8, 9, 10, 11}));
    ASSERT_TRUE(record.phonePicture && record.smallPhonePicture);
    const boost::intrusive_ptr<graphic::ImageGraphic> first = record.phonePicture;
    const boost::intrusive_ptr<graphic::ImageGraphic> small = record.smallPhonePicture;
    EXPECT_EQ(first->use_count(), 2);

    phone.next();
    readPhonePicture(phone, record);
    EXPECT_NE(record.phonePicture, first);
    EXPECT_EQ(first->use_count(), 1);
    EXPECT_EQ(record.smallPhonePicture, small);
    EXPECT_EQ(std::vector<float>(record.rectSrc, record.rectSrc + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(CellPhoneViewTest, ThePetServiceAnswersThePhoneWithALoadedView) {
    write(
        "test_phone/view.xml",
        R"(<TamaPhoneView><PetAnims><Pet name="marten" path="test_phone/marten_call.xml"/></PetAnims></TamaPhoneView>)");
    const XmlDocument document("test_phone/view.xml");
    TgPetService service;
    loadPets(R"(<Tamagotchi><Pets><Pet name="cavy"/><Pet name="marten"/></Pets></Tamagotchi>)");
    std::unique_ptr<CellPhonePetView> made =
        cellPhonePetData()->createPhoneView(Kit::Rect(14, 30, 92, 110), document.child("TamaPhoneView"), 2);
    auto* phone = dynamic_cast<TgCellPhoneView*>(made.get());
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->mode(), 2);
    EXPECT_EQ(phone->screenRect(), Kit::Rect(14, 30, 92, 110));
    EXPECT_EQ(phone->petAnims().at("marten").path, "test_phone/marten_call.xml");
    EXPECT_EQ(phone->petAnims().at("cavy").path, "");
    EXPECT_TRUE(phone->acceptsCalls);
    made.reset();
    service.clear();
}

TEST_F(CellPhoneViewTest, TheShippedViewGivesBothPetsACallAndTheIdlePetPeeksOnce) {
    const std::string shipped = std::string(PROJECT_DATA_DIR) + "/";
    std::filesystem::copy_file(shipped + TgCellPhoneView::kIdleAnimation, TgCellPhoneView::kIdleAnimation,
                               std::filesystem::copy_options::overwrite_existing);
    const XmlDocument pets(shipped + "tama/tama.xml");
    data().clear();
    data().loadFromXml(pets.child("Tamagotchi"));
    const XmlDocument document(shipped + "tama/tama_phone_view.xml");
    platform::SRand(1);
    view = std::make_unique<TestPhoneView>();
    view->loadPetAnims(document.child("TamaPhoneView"), data(), 1, Kit::Rect(14, 30, 92, 110));
    ASSERT_FALSE(view->petAnims().empty());
    for (const auto& [name, anim] : view->petAnims()) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(anim.path.empty());
        EXPECT_GE(anim.animation->getAnimation().getLength(), 2);
        EXPECT_FALSE(anim.animation->isLoop());
    }
    ASSERT_GT(tickUntil([&] { return view->current() != nullptr; }, 1000), 0);
    EXPECT_GE(view->current()->getAnimation().getLength(), 2);
    EXPECT_FALSE(view->current()->isLoop());
    EXPECT_GE(tickUntil([&] { return view->idle().state == Idle::kShowing; }, 300), 0);
}

} // namespace

// The cell phone on the headless game application: loading, when calls become due, ringing
// and its waves, answering and connecting to a character dialog (on recording fakes and on the
// board's stand-in dialog player), stopping, the point test, the answer button's blink, the
// front overlay and the pet's view behind its seam.

#include "boards/cell_phone.h"
#include "boards/cell_phone_pet.h"

#include "framework/widgets/widget_manager.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using board_test::BoardTest;
using board_test::TestBoard;
using interface_test::makeImage;
using interface_test::pixelAt;

constexpr const char* kPhoneXml = R"(<CellPhone x="20" y="500" w="120" h="200" zOrder="7">
    <VisibleArea x="14" y="30" w="92" h="110"/>
    <AnswerButton x="30" y="110" fadeDuration="0.5" stayDuration="1"/>
    <CallParams sndPeriod="3" syncWavesToSound="3"/>
    <Waves waveImgPath="no_wave" rate="0.2"><StartPoint x="80" y="510"/><FlyToOffset x="60" y="-60"/></Waves>
    <Tooltip textId="PHONE_TIP"/>
</CellPhone>)";

// Counts what a call's handler hears, and the phone's state at each.
class RecordingHandler : public CellPhoneCallHandler {
public:
    explicit RecordingHandler(const CellPhone* phone = nullptr) : mPhone(phone) {}
    void onCallStarted(CellPhoneCall* call) override { log.push_back("started " + call->dialog); }
    void onCallConnected(CellPhoneCall* call) override {
        log.push_back("connected " + call->dialog + " in state " +
                      std::to_string(mPhone ? mPhone->callState() : -1));
    }
    std::vector<std::string> log;

private:
    const CellPhone* mPhone;
};

// A scene object that counts its clicks.
class ClickCounter : public ispy::Object {
public:
    using ispy::Object::Object;
    bool runClick() override {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

// A cast of one character, "Mira", whose drawing is recorded.
class FakeCharacter : public CharacterInterface {
public:
    void draw(Kit::Graphics* g) override {
        drawnAt.push_back(Kit::Point(static_cast<int>(g->mTransX), static_cast<int>(g->mTransY)));
    }
    std::vector<Kit::Point> drawnAt;
};

class FakeCast : public CharactersInterface {
public:
    int indexOfCharacterNamed(const std::wstring& name) override { return name == L"Mira" ? 0 : 1; }
    CharacterInterface* getCharacter(int index) override { return index == 0 ? &mira : nullptr; }
    void setSkipped(int index, bool on) override {
        skipped.push_back(std::to_string(index) + (on ? " on" : " off"));
    }
    FakeCharacter mira;
    std::vector<std::string> skipped;
};

class CastDialogs : public board_test::FakeDialogs {
public:
    CharactersInterface* characters() override { return &cast; }
    FakeCast cast;
};

class FakePetView : public CellPhonePetView {
public:
    void setVisible(bool visible) override { mVisible = visible; }
    [[nodiscard]] bool isVisible() const override { return mVisible; }
    void update(float fraction) override { updated += fraction; }
    void draw(Kit::Graphics*) override { ++draws; }
    void mouseUp(int x, int y, int clicks) override { ups.push_back({x, y, clicks}); }
    void stopAnimation() override {}
    void reset() override {}
    bool mVisible = false;
    float updated = 0;
    int draws = 0;
    std::vector<std::vector<int>> ups;
};

class FakePetData : public CellPhonePetData {
public:
    [[nodiscard]] int state() const override { return petState; }
    [[nodiscard]] bool hasActivePets() const override { return activePets; }
    std::unique_ptr<CellPhonePetView> createPhoneView(const Kit::Rect& screen, const XmlNode& element,
                                                      int value) override {
        made.push_back(std::to_string(screen.mX) + "," + std::to_string(screen.mY) + "," +
                       std::to_string(screen.mWidth) + "," + std::to_string(screen.mHeight) + " " +
                       element.getString("mode") + " " + std::to_string(value));
        auto view = std::make_unique<FakePetView>();
        lastView = view.get();
        return view;
    }
    void subscribe(CellPhonePetView* view, int low, int high) override {
        subscribed.push_back(std::to_string(low) + ".." + std::to_string(high) +
                             (view == lastView ? " view" : ""));
    }
    void unsubscribe(CellPhonePetView* view) override { unsubscribed += view == lastView ? 1 : 0; }
    int petState = 1;
    bool activePets = true;
    FakePetView* lastView = nullptr;
    std::vector<std::string> made;
    std::vector<std::string> subscribed;
    int unsubscribed = 0;
};

class CellPhoneTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mSavedFade = CellPhone::callerImageFadeTime();
    }
    void TearDown() override {
        CellPhone::setCallerImageFadeTime(mSavedFade);
        setCellPhonePetData(nullptr);
        mPhone.reset();
        deleteQueued();
        BoardTest::TearDown();
    }

    CellPhone& makePhone(const std::string& xml = kPhoneXml) {
        mDocument = std::make_unique<XmlDocument>();
        EXPECT_TRUE(mDocument->loadFromText(xml, "ispy.xml")) << xml;
        mPhone = std::make_unique<CellPhone>();
        mPhone->loadFromXml(*mDocument);
        return *mPhone;
    }
    // A board as the application's current board.
    TestBoard& currentBoard(const std::string& boardXml = "", const std::string& tutorialXml = "") {
        std::unique_ptr<TestBoard> board = makeBoard(boardXml, tutorialXml);
        TestBoard& ref = *board;
        mApp->setCurrentWidget(std::move(board));
        return ref;
    }
    // Whole ticks of 0.01 s.
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            mPhone->UpdateF(1.0f);
    }
    // Ticks until the phone leaves the idle state; the count, or -1 within the bound.
    int ticksUntilRinging(int bound) {
        for (int i = 1; i <= bound; ++i) {
            mPhone->UpdateF(1.0f);
            if (mPhone->callState() != CellPhone::kIdle) return i;
        }
        return -1;
    }
    std::unique_ptr<CellPhoneCall> call(const std::string& dialog, const std::string& condition = "",
                                        float startTime = -1.0f) {
        auto made = std::make_unique<CellPhoneCall>();
        made->dialog = dialog;
        made->condition = condition;
        made->startTime = startTime;
        return made;
    }
    std::vector<std::string> ringSounds() {
        std::vector<std::string> out;
        for (const std::string& line : mApp->takeSounds())
            if (line.find("phoneRing") != std::string::npos) out.push_back(line);
        return out;
    }

    std::unique_ptr<XmlDocument> mDocument;
    std::unique_ptr<CellPhone> mPhone;
    float mSavedFade = 0;
};

TEST_F(CellPhoneTest, LoadsItsElement) {
    CellPhone& phone = makePhone();
    EXPECT_EQ(phone.GetRect(), Kit::Rect(20, 500, 120, 200));
    EXPECT_EQ(phone.mZOrder, 7);
    EXPECT_EQ(phone.visibleArea(), Kit::Rect(14, 30, 92, 110));
    ASSERT_NE(phone.screenBackground(), nullptr);
    auto* screen = dynamic_cast<Kit::MemoryImage*>(phone.screenBackground());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mWidth, 92);
    EXPECT_EQ(screen->mHeight, 110);
    EXPECT_EQ(pixelAt(*screen, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*screen, 91, 109), 0xFF000000u);
    ASSERT_NE(phone.answerButton(), nullptr);
    EXPECT_EQ(phone.answerButton()->mId, 333);
    EXPECT_FALSE(phone.answerButton()->mVisible);
    EXPECT_FLOAT_EQ(phone.answerButton()->mFadeDuration, 0.5f);
    EXPECT_FLOAT_EQ(phone.answerButton()->mStayDuration, 1.0f);
    EXPECT_FLOAT_EQ(phone.mRingPeriod, 3.0f);
    EXPECT_EQ(phone.mWavesPerRing, 3);
    EXPECT_FLOAT_EQ(phone.mWaveInterval, 0.2f);
    EXPECT_FLOAT_EQ(phone.mWaveStartPoint.x, 80.0f);
    EXPECT_FLOAT_EQ(phone.mWaveFlyOffset.y, -60.0f);
    EXPECT_TRUE(phone.mEnabled);
    EXPECT_EQ(phone.mText, mApp->texts->getText("PHONE_TIP"));
    EXPECT_EQ(phone.findLayer("front"), nullptr);
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);

    // An answer button without blink times reads them as 0; an unbounded visible area stays
    // within the logical screen.
    CellPhone& other =
        makePhone(R"(<CellPhone><VisibleArea x="-5" y="3" w="100000" h="-7"/><AnswerButton/></CellPhone>)");
    EXPECT_EQ(other.visibleArea(), Kit::Rect(-5, 3, 1024, 0));
    EXPECT_FLOAT_EQ(other.answerButton()->mFadeDuration, 0.0f);
    EXPECT_FLOAT_EQ(other.answerButton()->mStayDuration, 0.0f);
    EXPECT_EQ(other.screenBackground()->mWidth, 0);
}

TEST_F(CellPhoneTest, CallReadsItsAttributes) {
    CellPhoneCall full;
    CellPhoneCall::loadFromXml(
        element(R"(<CellPhoneCall condition="a &amp; b" dialog="Talk" callerImagePath="img/caller"
        objToClickInTheEnd="door" startTime="12.5" charName="Mïra"/>)",
                "CellPhoneCall"),
        full);
    EXPECT_EQ(full.condition, "a & b");
    EXPECT_EQ(full.dialog, "Talk");
    EXPECT_EQ(full.callerImagePath, "img/caller");
    EXPECT_EQ(full.objToClickInTheEnd, "door");
    EXPECT_FLOAT_EQ(full.startTime, 12.5f);
    EXPECT_EQ(full.charName, L"M\u00efra");
    CellPhoneCall bare;
    CellPhoneCall::loadFromXml(element("<CellPhoneCall/>", "CellPhoneCall"), bare);
    EXPECT_FLOAT_EQ(bare.startTime, -1.0f);
    EXPECT_FLOAT_EQ(bare.delay, 0.0f);
    EXPECT_TRUE(bare.condition.empty());
}

TEST_F(CellPhoneTest, CallWithOnlyAStartTimeRingsAtOnce) {
    CellPhone& phone = makePhone();
    RecordingHandler handler;
    auto level = call("Talk", "", 10.0f);
    level->handler = &handler;
    phone.addCall(std::move(level));
    EXPECT_TRUE(phone.hasPendingCalls());
    (void)mApp->takeSounds();
    ticks(1);
    EXPECT_EQ(phone.callState(), CellPhone::kRinging);
    EXPECT_FALSE(phone.hasPendingCalls());
    EXPECT_EQ(ringSounds(), std::vector<std::string>{"play phoneRing"});
    EXPECT_EQ(phone.waves().size(), 1u);
    EXPECT_TRUE(phone.answerButton()->mVisible);
    EXPECT_EQ(handler.log, std::vector<std::string>{"started Talk"});
}

// A condition with "startTime"="30": due when the condition first holds or after 30 s idle,
// whichever comes first. The flags are those of the level the scene interface is bound to.
TEST_F(CellPhoneTest, ConditionOrStartTimeWhicheverFirst) {
    ispy::Level level;
    makePhone().setLevel(&level);
    mPhone->addCall(call("Talk", "door_open", 30.0f));
    ticks(499);
    EXPECT_EQ(mPhone->callState(), CellPhone::kIdle);
    level.getFlags().setFlags("door_open");
    ticks(1);
    EXPECT_EQ(mPhone->callState(), CellPhone::kRinging);

    ispy::Level other;
    makePhone().setLevel(&other);
    mPhone->addCall(call("Talk", "door_open", 30.0f));
    const int tick = ticksUntilRinging(4000);
    EXPECT_NEAR(tick, 3000, 1);

    // Without a level a condition never holds: only the time makes the call due.
    makePhone().addCall(call("Late", "door_open", 0.5f));
    EXPECT_NEAR(ticksUntilRinging(100), 50, 1);
}

// A call of the level file, once answered, is noted in the scene's flags: a phone built again
// over the same flags (a scene restored from its saved state) does not ring it a second time,
// while a call not yet answered, or one made at run time, still rings.
TEST_F(CellPhoneTest, AFileCallAnsweredBeforeASceneWasRestoredDoesNotRingAgain) {
    ispy::Level level;
    level.getFlags().setFlags("door_open");
    const auto fileCall = [&](const std::string& dialog, int index) {
        std::unique_ptr<CellPhoneCall> made = call(dialog, "door_open");
        made->fileIndex = index;
        return made;
    };
    makePhone().setLevel(&level);
    mPhone->addCall(fileCall("Talk", 0));
    mPhone->addCall(fileCall("Later", 1));
    ASSERT_GT(ticksUntilRinging(10), 0);
    ASSERT_EQ(mPhone->currentCall()->dialog, "Talk");
    mPhone->answerCall();

    makePhone().setLevel(&level);
    mPhone->addCall(fileCall("Talk", 0));
    mPhone->addCall(fileCall("Later", 1));
    ASSERT_GT(ticksUntilRinging(10), 0);
    EXPECT_EQ(mPhone->currentCall()->dialog, "Later");

    makePhone().setLevel(&level);
    mPhone->addCall(call("Talk", "door_open"));
    ASSERT_GT(ticksUntilRinging(10), 0);
    EXPECT_EQ(mPhone->currentCall()->dialog, "Talk") << "a call made at run time is not a file's";
}

TEST_F(CellPhoneTest, QueuedCallWithADelayRingsThatLongAfterThePhoneIsIdle) {
    CellPhone& phone = makePhone();
    phone.queueDialogCall("Talk", L"Mira", 2.0f);
    ASSERT_EQ(phone.pendingCalls().size(), 1u);
    EXPECT_FLOAT_EQ(phone.pendingCalls().front()->startTime, -1.0f);
    EXPECT_EQ(phone.pendingCalls().front()->charName, L"Mira");
    // A later call waits behind the delayed one.
    phone.queueDialogCall("Second", L"Mira", 0.0f);
    EXPECT_NEAR(ticksUntilRinging(400), 201, 1);
    EXPECT_EQ(phone.currentCall()->dialog, "Talk");
    EXPECT_EQ(phone.pendingCalls().size(), 1u);
}

TEST_F(CellPhoneTest, NothingStartsOrRingsWhileTheBoardIsHeldUp) {
    TestBoard& board = currentBoard(
        "",
        R"(<Tutorial delay="100"><Sequence name="intro"/></Tutorial><Help><Sequence name="tips"/></Help>)");
    ASSERT_EQ(mApp->getCurrentBoard(), &board);
    CellPhone& phone = makePhone();
    phone.addCall(call("Talk"));

    board.pause(0);
    ticks(50);
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    EXPECT_FLOAT_EQ(phone.stateTime(), 0.0f);
    board.resume();

    ASSERT_NE(lastTutorial, nullptr);
    lastTutorial->running = true;
    ticks(50);
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    lastTutorial->running = false;
    ASSERT_NE(lastHelp, nullptr);
    lastHelp->running = true;
    ticks(50);
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    lastHelp->running = false;

    (void)mApp->takeSounds();
    ticks(1);
    EXPECT_EQ(phone.callState(), CellPhone::kRinging);
    EXPECT_EQ(ringSounds().size(), 1u);
    // Paused for longer than the ring period: no second ring, no more waves.
    board.pause(0);
    ticks(400);
    EXPECT_TRUE(ringSounds().empty());
    EXPECT_EQ(phone.waves().size(), 1u);
    board.resume();
    ticks(40);
    EXPECT_EQ(phone.waves().size(), 3u);
}

// "syncWavesToSound"="3", "rate"="0.2": three waves 0.2 s apart per ring, the first with the
// ring; each grows and fades over 3 s while flying from the start point by the offset.
TEST_F(CellPhoneTest, EachRingSendsItsWaves) {
    CellPhone& phone = makePhone();
    phone.addCall(call("Talk"));
    (void)mApp->takeSounds();
    std::vector<int> emitted;
    std::vector<int> rings;
    std::size_t seen = 0;
    const graphic::Graphic* newest = nullptr;
    for (int tick = 1; tick <= 345; ++tick) {
        phone.UpdateF(1.0f);
        if (!ringSounds().empty()) rings.push_back(tick);
        if (tick == 1) {
            ASSERT_EQ(phone.waves().size(), 1u);
            const graphic::Graphic& first = *phone.waves().front();
            EXPECT_GE(first.mColor.mAlpha, 254); // emitted, then advanced by this update
            EXPECT_NEAR(first.mXScale, 0.5f, 0.01f);
            EXPECT_NEAR(first.mCenter.x, 80.0f, 0.5f);
            EXPECT_NEAR(first.mCenter.y, 510.0f, 0.5f);
        }
        if (tick == 150) {
            const graphic::Graphic& first = *phone.waves().front();
            EXPECT_NEAR(first.mColor.mAlpha, 128, 2);
            EXPECT_NEAR(first.mXScale, 1.0f, 0.01f);
            EXPECT_NEAR(first.mCenter.x, 110.0f, 0.5f);
            EXPECT_NEAR(first.mCenter.y, 480.0f, 0.5f);
        }
        // Waves leave once they have flown 3 s; count the emissions by the newest wave.
        if (!phone.waves().empty() && phone.waves().back().get() != newest) {
            newest = phone.waves().back().get();
            emitted.push_back(tick);
        }
        seen = std::max(seen, phone.waves().size());
    }
    ASSERT_EQ(emitted.size(), 6u);
    EXPECT_EQ(emitted[0], 1);
    EXPECT_NEAR(emitted[1], 21, 1);
    EXPECT_NEAR(emitted[2], 41, 1);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NEAR(rings[1], 301, 1);
    EXPECT_EQ(emitted[3], rings[1]);
    EXPECT_EQ(seen, 3u);
}

// Answering stops the ring at once; the dialog starts on the board's dialog player only once
// the last wave has faded (0.05 s), and the call stays connected until stopCall.
TEST_F(CellPhoneTest, AnswerConnectsToTheDialogOnceTheWavesAreGone) {
    // The first dialog is an end dialog, so the board starts without one.
    TestBoard& board = currentBoard(R"(<Characters/><Dialog>
        <Sequence name="Scene_END"><Frames/></Sequence><Sequence name="PhoneTalk"><Frames/></Sequence>
    </Dialog>)",
                                    "");
    board_test::FakeDialogs* player = lastDialogs;
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(player->isShowing());
    // On a replay, the end of any dialog asks for the end dialog: the board's handler ran.
    board.replay = true;

    CellPhone& phone = makePhone();
    RecordingHandler handler(&phone);
    auto talk = call("PhoneTalk");
    talk->charName = L"Mira";
    talk->handler = &handler;
    phone.addCall(std::move(talk));
    ticks(30);
    ASSERT_EQ(phone.waves().size(), 2u);
    (void)mApp->takeSounds();
    phone.ButtonPress(999); // another id: ignored
    EXPECT_EQ(phone.callState(), CellPhone::kRinging);
    phone.ButtonPress(333);
    EXPECT_EQ(ringSounds(), std::vector<std::string>{"stop phoneRing"});
    EXPECT_EQ(phone.callState(), CellPhone::kAnswered);
    EXPECT_FALSE(phone.answerButton()->mVisible);

    int connectedAt = -1;
    for (int tick = 1; tick <= 20 && connectedAt < 0; ++tick) {
        phone.UpdateF(1.0f);
        if (phone.callState() == CellPhone::kConnected)
            connectedAt = tick;
        else
            EXPECT_FALSE(player->isShowing()) << tick;
    }
    // The waves fade over 0.05 s and leave in the update that ends them; the next connects.
    EXPECT_NEAR(connectedAt, 6, 1);
    EXPECT_TRUE(phone.waves().empty());
    EXPECT_EQ(handler.log, (std::vector<std::string>{"started PhoneTalk", "connected PhoneTalk in state 3"}));
    EXPECT_TRUE(player->isShowing());
    EXPECT_EQ(player->dialogName(player->currentDialog()), "PhoneTalk");
    // This player has no cast: nobody speaks in the phone.
    EXPECT_EQ(phone.speakingCharacter(), nullptr);
    EXPECT_FALSE(board.isEndDialogRequested());
    player->finish();
    EXPECT_FALSE(player->isShowing());
    EXPECT_TRUE(board.isEndDialogRequested());

    ticks(1000);
    EXPECT_EQ(phone.callState(), CellPhone::kConnected);
    EXPECT_TRUE(ringSounds().empty());
    phone.stopCall();
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    EXPECT_EQ(phone.currentCall(), nullptr);
    phone.stopCall(); // nothing without a call
}

// With a cast, the speaking character is drawn inside the phone at its board position while
// the dialog shows, and the dialog layer stops drawing it.
TEST_F(CellPhoneTest, SpeakingCharacterDrawsInThePhoneWhileTheDialogShows) {
    CastDialogs* dialogs = nullptr;
    boardSeamCreators().createDialogSequence = [&dialogs] {
        auto made = std::make_unique<CastDialogs>();
        made->names.push_back("PhoneTalk");
        dialogs = made.get();
        return std::unique_ptr<DialogSequenceInterface>(std::move(made));
    };
    currentBoard("<Characters/>", "");
    ASSERT_NE(dialogs, nullptr);
    CellPhone& phone = makePhone();
    phone.queueDialogCall("PhoneTalk", L"Mira", 0);
    ticks(1);
    phone.answerCall();
    ticks(8);
    ASSERT_EQ(phone.callState(), CellPhone::kConnected);
    EXPECT_EQ(phone.speakingCharacter(), &dialogs->cast.mira);
    EXPECT_EQ(dialogs->cast.skipped, std::vector<std::string>{"0 on"});

    boost::intrusive_ptr<Kit::MemoryImage> canvas = makeImage(200, 200, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    g.Translate(20, 500); // as the tree draws the phone
    phone.Draw(&g);
    ASSERT_EQ(dialogs->cast.mira.drawnAt.size(), 1u);
    EXPECT_EQ(dialogs->cast.mira.drawnAt[0], Kit::Point(0, 0));
    dialogs->running = false;
    phone.Draw(&g);
    EXPECT_EQ(dialogs->cast.mira.drawnAt.size(), 1u);
    phone.stopCall();
    EXPECT_EQ(phone.speakingCharacter(), nullptr);
}

// Only a ringing call is answered; a handler that ends its call when it connects leaves no
// dialog behind.
TEST_F(CellPhoneTest, AnsweringOnlyWhileRingingAndHandlersMayEndTheirCall) {
    currentBoard("<Characters/>", "");
    ASSERT_NE(lastDialogs, nullptr);
    lastDialogs->names.push_back("Talk");
    CellPhone& phone = makePhone();
    (void)mApp->takeSounds();
    phone.answerCall();
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    ticks(10);
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    EXPECT_TRUE(ringSounds().empty());

    struct Ender : CellPhoneCallHandler {
        void onCallStarted(CellPhoneCall*) override {}
        void onCallConnected(CellPhoneCall*) override { phone->stopCall(); }
        CellPhone* phone = nullptr;
    } ender;
    ender.phone = &phone;
    auto talk = call("Talk");
    talk->handler = &ender;
    phone.addCall(std::move(talk));
    ticks(1);
    phone.answerCall();
    phone.answerCall(); // answered already: nothing more
    EXPECT_EQ(ringSounds(), (std::vector<std::string>{"play phoneRing", "stop phoneRing"}));
    (void)takeCalls();
    ticks(10);
    EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    EXPECT_EQ(phone.currentCall(), nullptr);
    EXPECT_TRUE(takeCalls().empty()); // no dialog loaded or started
    EXPECT_FALSE(lastDialogs->running);
}

TEST_F(CellPhoneTest, StopCallClicksTheNamedObjectOnlyWhenItExists) {
    ispy::Level level;
    auto counter = std::make_unique<ClickCounter>(&level);
    counter->setName("drawer");
    auto* drawer = dynamic_cast<ClickCounter*>(level.addObject(std::move(counter)));
    CellPhone& phone = makePhone();
    phone.setLevel(&level);
    for (const char* name : {"missing", "drawer"}) {
        SCOPED_TRACE(name);
        auto made = call("Talk");
        made->objToClickInTheEnd = name;
        phone.addCall(std::move(made));
        ticks(1);
        ASSERT_EQ(phone.callState(), CellPhone::kRinging);
        phone.stopCall();
        EXPECT_EQ(phone.callState(), CellPhone::kIdle);
    }
    EXPECT_EQ(drawer->clicks, 1);
}

// A call that starts while another is current stops the other first (its object is clicked).
TEST_F(CellPhoneTest, StartingACallStopsTheCurrentOne) {
    ispy::Level level;
    auto counter = std::make_unique<ClickCounter>(&level);
    counter->setName("first_end");
    auto* end = dynamic_cast<ClickCounter*>(level.addObject(std::move(counter)));
    CellPhone& phone = makePhone();
    phone.setLevel(&level);
    auto first = call("First");
    first->objToClickInTheEnd = "first_end";
    phone.addCall(std::move(first));
    ticks(1);
    RecordingHandler handler;
    auto second = call("Second");
    second->handler = &handler;
    phone.startCall(std::move(second));
    EXPECT_EQ(end->clicks, 1);
    EXPECT_EQ(phone.currentCall()->dialog, "Second");
    EXPECT_EQ(handler.log, std::vector<std::string>{"started Second"});
}

TEST_F(CellPhoneTest, CallerPictureFadesInAndOutOverTheConfiguredTime) {
    CellPhone::setCallerImageFadeTime(0.5f);
    CellPhone& phone = makePhone();
    auto made = call("Talk");
    made->callerImagePath = "interface/kit/tab_back";
    made->callerImagePos = Vec2f(16, 34);
    phone.addCall(std::move(made));
    ticks(1);
    graphic::Graphic* caller = phone.callerImage();
    ASSERT_NE(caller, nullptr);
    EXPECT_FLOAT_EQ(caller->mLeftTop.x, 16.0f);
    EXPECT_FLOAT_EQ(caller->mLeftTop.y, 34.0f);
    ticks(25);
    EXPECT_NEAR(caller->mColor.mAlpha, 127, 2);
    ticks(30);
    EXPECT_EQ(caller->mColor.mAlpha, 255);
    phone.answerCall();
    ticks(25);
    EXPECT_NEAR(caller->mColor.mAlpha, 127, 2);
    ticks(30);
    EXPECT_EQ(caller->mColor.mAlpha, 0);
}

TEST_F(CellPhoneTest, PointTest) {
    CellPhone& phone = makePhone();
    EXPECT_TRUE(phone.IsPointVisible(0, 0)); // no mask, no front image: all of it
    // The front picture: opaque left half, transparent right half.
    boost::intrusive_ptr<Kit::MemoryImage> front = makeImage(120, 200, 0x00000000u);
    std::uint32_t* bits = front->GetBits();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 60; ++x)
            bits[y * 120 + x] = 0xFF336699u;
    front->SetBits(bits, 120, 200, true);
    phone.mLayers["front"].push_back(Decor::DecorContainer::Entry{front, 0, 0});
    EXPECT_TRUE(phone.IsPointVisible(5, 5));     // opaque pixel
    EXPECT_FALSE(phone.IsPointVisible(110, 10)); // transparent, outside the visible area: falls through
    EXPECT_TRUE(phone.IsPointVisible(100, 50));  // transparent, inside the visible area
    EXPECT_FALSE(phone.IsPointVisible(130, 50)); // beyond the picture, outside the area

    // A click mask decides alone: only fully opaque pixels inside it.
    boost::intrusive_ptr<Kit::MemoryImage> mask = makeImage(50, 50, 0xFF000000u);
    mask->GetBits()[0] = 0xFE000000u;
    phone.mClickMask = mask;
    EXPECT_FALSE(phone.IsPointVisible(0, 0));
    EXPECT_TRUE(phone.IsPointVisible(1, 0));
    EXPECT_FALSE(phone.IsPointVisible(100, 50));
    EXPECT_FALSE(phone.IsPointVisible(-1, 5));
}

// The blink: 0 (fading in) → 1 (staying) → 2 (fading out) → 0, with its alpha in each; nothing
// while the board is not playable or the button is disabled.
TEST_F(CellPhoneTest, AnswerButtonBlinks) {
    TestBoard& board = currentBoard();
    CellPhoneAnswerButton& button = *makePhone().answerButton();
    struct Step {
        int ticks;
        int state;
        int alpha;
    };
    // fade 0.5 s, stay 1 s.
    const Step steps[] = {{25, 0, 127}, {30, 1, 255}, {90, 1, 255}, {10, 2, 229}, {20, 2, 127}, {30, 0, 25}};
    for (const Step& step : steps) {
        for (int i = 0; i < step.ticks; ++i)
            button.UpdateF(1.0f);
        SCOPED_TRACE(std::to_string(step.ticks) + " more");
        EXPECT_EQ(button.mBlinkState, step.state);
        // Each change of state starts the new one at 0, so the edges drift by a tick or two.
        EXPECT_NEAR(button.blinkAlpha(), step.alpha, 16);
    }
    const float time = button.mBlinkTime;
    board.pause(0);
    for (int i = 0; i < 30; ++i)
        button.UpdateF(1.0f);
    EXPECT_FLOAT_EQ(button.mBlinkTime, time);
    board.resume();
    button.SetDisabled(true);
    for (int i = 0; i < 30; ++i)
        button.UpdateF(1.0f);
    EXPECT_FLOAT_EQ(button.mBlinkTime, time);
    button.mBlinkState = CellPhoneAnswerButton::kStaying;
    button.SetDisabled(false); // enabling restarts the blink
    EXPECT_EQ(button.mBlinkState, CellPhoneAnswerButton::kFadingIn);
    EXPECT_FLOAT_EQ(button.mBlinkTime, 0.0f);
}

// A fade of no length counts as done: fully shown fading in, gone fading out.
TEST_F(CellPhoneTest, AnswerButtonWithoutFadeDuration) {
    CellPhoneAnswerButton& button =
        *makePhone(R"(<CellPhone><AnswerButton stayDuration="0.1"/></CellPhone>)").answerButton();
    EXPECT_EQ(button.blinkAlpha(), 255);
    button.UpdateF(1.0f); // 0 → 1 at once
    EXPECT_EQ(button.mBlinkState, CellPhoneAnswerButton::kStaying);
    int stayed = 0;
    while (button.mBlinkState == CellPhoneAnswerButton::kStaying && stayed < 20) {
        button.UpdateF(1.0f);
        ++stayed;
    }
    // Stay over, and the zero fade out is done in the same pass.
    EXPECT_NEAR(stayed, 10, 1);
    EXPECT_EQ(button.mBlinkState, CellPhoneAnswerButton::kFadingIn);
    button.mBlinkState = CellPhoneAnswerButton::kFadingOut;
    EXPECT_EQ(button.blinkAlpha(), 0);

    // Drawing: the blink sheet over the normal look with that alpha.
    button.mBlinkImage = makeImage(4, 4, 0xFFFFFFFFu);
    button.mButtonImage = makeImage(4, 4, 0xFF000000u);
    for (const auto& [state, white] : {std::pair{CellPhoneAnswerButton::kFadingIn, true},
                                       std::pair{CellPhoneAnswerButton::kFadingOut, false}}) {
        button.mBlinkState = state;
        boost::intrusive_ptr<Kit::MemoryImage> canvas = makeImage(4, 4, 0xFF102030u);
        Kit::Graphics g(canvas.get());
        button.Draw(&g);
        const std::uint32_t pixel = pixelAt(*canvas, 2, 2);
        if (white)
            EXPECT_GE(pixel & 0xFFu, 0xFEu) << std::hex << pixel;
        else
            EXPECT_EQ(pixel, 0xFF000000u);
    }
}

// Added to the manager: the answer button joins the phone and the front overlay joins the
// phone's parent, drawing the "front" layer at the phone's position; removed, both leave.
TEST_F(CellPhoneTest, FrontOverlayAndAnswerButtonFollowThePhoneIntoTheTree) {
    CellPhone& phone = makePhone();
    phone.mLayers["front"].push_back(Decor::DecorContainer::Entry{makeImage(10, 10, 0xFF00FF00u), 3, 4});
    Kit::Widget parent;
    parent.Resize(0, 0, 1024, 768);
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    manager->AddWidget(&parent);
    parent.AddWidget(&phone);
    EXPECT_EQ(phone.answerButton()->mParent, &phone);
    Kit::Widget* overlay = phone.frontOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->mParent, &parent);
    EXPECT_FALSE(overlay->mMouseVisible);
    EXPECT_EQ(overlay->mZOrder, 7);
    EXPECT_EQ(overlay->GetRect(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_TRUE(parent.IsBelow(&phone, overlay));

    boost::intrusive_ptr<Kit::MemoryImage> canvas = makeImage(64, 640, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    overlay->Draw(&g);
    const std::uint32_t drawn = pixelAt(*canvas, 20 + 3, 500 + 4);
    EXPECT_GE((drawn >> 8) & 0xFFu, 0xF0u) << std::hex << drawn;
    EXPECT_LT((drawn >> 16) & 0xFFu, 0x10u) << std::hex << drawn;
    EXPECT_EQ(pixelAt(*canvas, 20 + 2, 500 + 4), 0xFF000000u);

    parent.RemoveWidget(&phone);
    EXPECT_EQ(overlay->mParent, nullptr);
    EXPECT_EQ(phone.answerButton()->mParent, nullptr);
    manager->RemoveWidget(&parent);
}

TEST_F(CellPhoneTest, PetViewStaysOffWithoutPetData) {
    CellPhone& phone = makePhone();
    mDocument->loadFromText(R"(<TamaPhoneView mode="phone"/>)", "ispy.xml");
    phone.createPetView(*mDocument, 1);
    EXPECT_EQ(phone.petView(), nullptr);
    FakePetData pets;
    setCellPhonePetData(&pets);
    petFeatureOff = true;
    phone.createPetView(*mDocument, 1);
    petFeatureOff = false;
    EXPECT_EQ(phone.petView(), nullptr);
    EXPECT_TRUE(pets.made.empty());
}

// With pet data: the view on the visible area, shown and subscribed to 301..305; hidden when a
// call starts; shown again at stopCall when one is active and the pet is in its phone state or
// has had no care yet in the level (not while its screen is open).
TEST_F(CellPhoneTest, PetViewHidesDuringCalls) {
    FakePetData pets;
    setCellPhonePetData(&pets);
    CellPhone& phone = makePhone(std::string(kPhoneXml) + R"(<TamaPhoneView mode="phone"/>)");
    phone.createPetView(*mDocument, 1);
    ASSERT_NE(phone.petView(), nullptr);
    EXPECT_EQ(pets.made, std::vector<std::string>{"14,30,92,110 phone 1"});
    EXPECT_EQ(pets.subscribed, std::vector<std::string>{"300..306 view"});
    FakePetView& view = *pets.lastView;
    EXPECT_TRUE(view.isVisible());
    ticks(2);
    EXPECT_FLOAT_EQ(view.updated, 2.0f);
    phone.MouseUp(5, 6, 0, 1);
    EXPECT_EQ(view.ups, (std::vector<std::vector<int>>{{5, 6, 1}}));

    struct Case {
        int state;
        bool active;
        bool shownAgain;
    };
    for (const Case& c :
         {Case{1, true, true}, Case{0, true, true}, Case{2, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.state) + (c.active ? " active" : " none active"));
        view.setVisible(true);
        phone.addCall(call("Talk"));
        ticks(1);
        EXPECT_FALSE(view.isVisible());
        pets.petState = c.state;
        pets.activePets = c.active;
        phone.stopCall();
        EXPECT_EQ(view.isVisible(), c.shownAgain);
    }
    mPhone.reset();
    EXPECT_EQ(pets.unsubscribed, 1);
}

// The sample interface file's phone, ringing with a caller on its screen, drawn as the board
// draws it: the phone, its front overlay and its waves.
TEST_F(CellPhoneTest, SamplePhoneDrawsAsAPhone) {
    XmlDocument sample("interface/tb_ispy/ispy.xml");
    ASSERT_TRUE(sample.isLoaded());
    ASSERT_TRUE(sample.hasChild("CellPhone"));
    mPhone = std::make_unique<CellPhone>();
    CellPhone& phone = *mPhone;
    phone.loadFromXml(sample);
    ASSERT_NE(phone.answerButton(), nullptr);
    ASSERT_NE(phone.answerButton()->mButtonImage, nullptr);
    ASSERT_NE(phone.answerButton()->mBlinkImage, nullptr);
    ASSERT_NE(phone.mWaveImage, nullptr);
    ASSERT_NE(phone.mClickMask, nullptr);
    ASSERT_NE(phone.firstImage("front"), nullptr);
    EXPECT_GT(phone.mWavesPerRing, 0);
    EXPECT_GT(phone.mWaveInterval, 0.0f);
    EXPECT_FALSE(phone.mText.empty());
    EXPECT_NE(phone.mText, "PHONE_TIP");

    Kit::Widget parent;
    parent.Resize(0, 0, 1024, 768);
    mApp->GetWidgetManager()->AddWidget(&parent);
    parent.AddWidget(&phone);
    CellPhone::setCallerImageFadeTime(0.5f);
    auto ringing = call("Talk");
    ringing->callerImagePath = "interface/tb_ispy/phone/caller";
    ringing->callerImagePos =
        Vec2f(static_cast<float>(phone.visibleArea().mX), static_cast<float>(phone.visibleArea().mY));
    phone.addCall(std::move(ringing));
    for (int i = 0; i < 60; ++i) {
        phone.UpdateF(1.0f);
        phone.answerButton()->UpdateF(1.0f);
    }
    ASSERT_NE(phone.callerImage(), nullptr);
    ASSERT_TRUE(phone.callerImage()->hasImage());

    // The region around the phone, as the tree draws it: phone (screen, caller), its answer
    // button, the front overlay, then the waves above.
    const Kit::Rect area(phone.mX - 20, phone.mY - 120, phone.mWidth + 200, phone.mHeight + 140);
    boost::intrusive_ptr<Kit::MemoryImage> canvas = makeImage(area.mWidth, area.mHeight, 0xFF5A7A6Au);
    Kit::Graphics g(canvas.get());
    g.Translate(-area.mX, -area.mY);
    {
        Kit::Graphics pg(g);
        pg.Translate(phone.mX, phone.mY);
        phone.Draw(&pg);
        CellPhoneAnswerButton& button = *phone.answerButton();
        pg.Translate(button.mX, button.mY);
        button.Draw(&pg);
    }
    phone.frontOverlay()->Draw(&g);
    phone.drawWaves(&g);
    interface_test::writePng(
        "cell_phone_sample.png", area.mWidth, area.mHeight,
        std::vector<std::uint32_t>(canvas->GetBits(), canvas->GetBits() + area.mWidth * area.mHeight));

    // The body is drawn (not the background colour) and the screen shows through its window.
    const int bodyX = phone.mX - area.mX + 4;
    const int bodyY = phone.mY - area.mY + phone.mHeight / 2;
    EXPECT_NE(pixelAt(*canvas, bodyX, bodyY), 0xFF5A7A6Au);
    // The click mask takes the body and leaves the corners.
    EXPECT_TRUE(phone.IsPointVisible(phone.mWidth / 2, phone.mHeight / 2));
    EXPECT_FALSE(phone.IsPointVisible(0, 0));
    parent.RemoveWidget(&phone);
    mApp->GetWidgetManager()->RemoveWidget(&parent);
}

} // namespace

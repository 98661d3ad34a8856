// The pet's first cut-scene on the pet tests' headless application: a kept board of the test's
// own with a phone and its tooltip holder, a scene with the objects the call and the
// cut-scene click, a scripted short clip in the embedded movie board, and a fake level loader
// the test finishes when it likes. The application records the level it is asked to show.

#include "tests/pet/pet_fixture.h"

#include "boards/base_board.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/movie_board_ex.h"
#include "effects/dimmer.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/widget_manager.h"
#include "media/video_player.h"
#include "pet/first_cutscene_effect.h"
#include "pet/pet_services.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pet_test {
namespace {

using TamagotchiStuff::FirstTamaCutsceneEffect;

// A clip of `length` seconds on the movie board's clock; it keeps the rectangle it is drawn in.
class ScriptedVideo : public VideoPlayer {
public:
    // The length is fixed for the clip's life. The clock starts at 0 and moves by update(), seek()
    // and restart() alone, so a clip that nobody updates stands still.
    explicit ScriptedVideo(double length) : mLength(length) {}
    void update(float seconds) override { time += seconds; }
    void seek(float seconds) override { time = seconds; }
    // Time may run past the length, because update() does not clamp it. A 3 s clip counts as
    // finished from 3.0 on.
    [[nodiscard]] bool isFinished() override { return time >= mLength; }
    [[nodiscard]] double getDuration() override { return mLength; }
    [[nodiscard]] double getTime() override { return time; }
    void restart() override { time = 0; }
    void draw(Kit::Graphics* /*g*/) override {}
    void setRect(int x, int y, int width, int height) override { rect = {x, y, width, height}; }

    // Public so that the tests can compare the clip's clock before and after a stage.
    double time = 0;
    // Empty until the first setRect(), so check that it has four entries before indexing it. The
    // order is x, y, width, height.
    std::vector<int> rect;

private:
    double mLength;
};

// Records the level completion and the level it is asked to show.
class CutsceneApp : public PetApp {
public:
    using PetApp::PetApp;
    // The level name is read at the moment of the call. Completing after the switch to another
    // level would therefore leave a different line in the list.
    void completeCurrentLevel() override { calls.push_back("complete " + currentLevelName); }
    // The board arrives by value and is destroyed when this returns. The list keeps only whether
    // there was one.
    void loadLevelNow(const std::string& name, std::uint8_t option,
                      std::unique_ptr<BoardInterface> board) override {
        calls.push_back("load " + name + " " + std::to_string(option) +
                        (board ? " with board" : " without board"));
    }
    // One list for both kinds of call, so comparing it with an expected vector also checks their
    // order.
    std::vector<std::string> calls;
};

// A bare board that stands in two places: the fixture's own board, which the effect hides and
// pauses, and the loaded level that takeLoadedLevel() hands out.
class KeptBoard : public BaseBoard {
public:
    explicit KeptBoard(BaseApp* app) : BaseBoard(app, "", "") {}
};

// A scene object that counts its clicks and reports each one as handled. The tests use it to see
// which objects the call and the cut-scene click.
class ClickCounter : public ispy::Object {
public:
    using ispy::Object::Object;
    bool runClick() override {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

// The loader as the cut-scene reads it.
struct FakeLoader {
    // The defaults, finished but with no board, describe a preload that never ran. In that state
    // stage 4 starts a load of its own, so a test that wants a ready level must set holdsBoard as
    // well.
    bool finished = true;
    bool holdsBoard = false;
    std::string level;
    std::uint8_t option = 0;
    std::vector<std::string> started;
};

// The cut-scene under test with its links to the game replaced: boards, phone, screen capture,
// movie player, deletion and loader. The stages themselves run in the base class. The board, phone
// and loader are borrowed pointers and must outlive the effect.
class TestCutscene : public FirstTamaCutsceneEffect {
public:
    TestCutscene(BaseBoard* board, CellPhone* phone, FakeLoader* loader, double clipLength)
        : mBoard(board), mPhone(phone), mLoader(loader), mClipLength(clipLength) {}

    // Borrowed from the movie board, which owns the clip after createMovie(). The effect drops its
    // movie on reaching kFadingIn, so do not read this pointer from then on.
    ScriptedVideo* video = nullptr;
    // Both captured values start at -1, so a capture that never happened cannot pass for one made
    // with the values from the parameters.
    int capturedBlur = -1;
    int capturedDarken = -1;
    bool handedToDeletion = false;

protected:
    BaseBoard* keptBoard() override { return mBoard; }
    BaseBoard* interfaceBoard() override { return mBoard; }
    CellPhone* cellPhone() override { return mPhone; }
    // Keeps the strengths it was asked for and returns a 4 × 4 picture of opaque grey, 16 pixels,
    // so that no real screen has to be read.
    boost::intrusive_ptr<graphic::Graphic> captureScreen(int blur, int darken) override {
        capturedBlur = blur;
        capturedDarken = darken;
        boost::intrusive_ptr<graphic::ScreenshotImage> shot(new graphic::ScreenshotImage(-1, -1));
        const std::vector<std::uint32_t> pixels(16u, 0xFF808080u);
        shot->buildFrom(pixels.data(), 4, 4);
        return shot;
    }
    // The board comes from the real createMovie(), so its options are the ones being tested, and
    // only the player is exchanged. The raw pointer has to be taken before the move, which empties
    // the unique_ptr.
    std::unique_ptr<MovieBoardEx> createMovie() override {
        std::unique_ptr<MovieBoardEx> board = FirstTamaCutsceneEffect::createMovie();
        auto clip = std::make_unique<ScriptedVideo>(mClipLength);
        video = clip.get();
        board->setPlayer(std::move(clip));
        return board;
    }
    // Only notes the request. The fixture's unique_ptr owns the effect, so deleting it here would
    // free it twice, and the tests still read it after kDone.
    void deleteLater() override { handedToDeletion = true; }
    bool loaderFinished() override { return mLoader->finished; }
    bool loaderHoldsBoard() override { return mLoader->holdsBoard; }
    // Leaves the loader busy with no board, so the effect has to wait until the test sets finished
    // and holdsBoard itself.
    bool startLoader(const std::string& level, std::uint8_t option) override {
        mLoader->started.push_back(level + " " + std::to_string(option));
        mLoader->finished = false;
        mLoader->holdsBoard = false;
        mLoader->level = level;
        mLoader->option = option;
        return true;
    }
    // Hands the level over once: the name and the board flag are cleared after the copy, so a
    // second call gives an empty name and a null board. The option is left as it was.
    std::unique_ptr<BoardInterface> takeLoadedLevel(std::string& level, std::uint8_t& option) override {
        level = mLoader->level;
        option = mLoader->option;
        std::unique_ptr<BoardInterface> board;
        if (mLoader->holdsBoard) board = std::make_unique<KeptBoard>(boards::gameApp());
        mLoader->holdsBoard = false;
        mLoader->level.clear();
        return board;
    }

private:
    BaseBoard* mBoard;
    CellPhone* mPhone;
    FakeLoader* mLoader;
    double mClipLength;
};

// The sample file's shape with small numbers: the phone grows from (700, 10, 100, 80) to
// (0, 0, 1000, 800) in 1 s; the last 0.5 s of a 3 s clip may fade to black; black in 0.5 s,
// back out in 0.25 s.
constexpr const char* kParameters =
    R"(<TransitionEffectParameters durationStart="1.0" durationBlackIn="0.5" durationBlackOut="0.25"
         preMovieEndBlackIn="0.5" blurStart="3" darkenStart="2" blurEnd="1" darkenEnd="1">
         <Video ratio="1.5"/>
         <Phone rectSrc="700 10 100 80" rectDst="0,0,1000,800" videoRectInPhoneImg="10 10 80 60"
                callPrewait="2.5" imgCaller="interface/caller" imgCallerOffset="4 6">
           <Tooltip text="TB_TAMA_CALLER" pos="150 600"/>
         </Phone>
       </TransitionEffectParameters>)";
// Appended to the parameters to make one file with two elements side by side: the effect's
// settings, then the movie.
constexpr const char* kMovie =
    R"(<Movie type="video" path="movies/none.avi" rect="0 0 320 240" skipPhrase="0" skipMovie="0"/>)";

// Owns the board, the phone, the tooltip holder, the scene and the effect, and drives the effect
// by hand with UpdateF(). A test normally calls load(), then playToStage3(), then tickUntil() for
// the stage it is about.
class FirstCutsceneTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        // Drops any application already held before the recording one is built, so the two are
        // never alive together.
        mApp.reset();
        auto app = std::make_unique<CutsceneApp>(mWiring);
        mCutsceneApp = app.get();
        mApp = std::move(app);
        // The current level and the chain belong together: the level after "Fruits" is "Verandah",
        // which is the name stage 4 must find when nothing was preloaded.
        mApp->currentLevelName = "Fruits";
        useChain({"Fruits", "Verandah"});
        useTexts({"TB_TAMA_CALLER"});
        mBoard = std::make_unique<KeptBoard>(mApp.get());
        mPhone = std::make_unique<CellPhone>();
        mHolder = std::make_unique<tb::C2ToolTipHolder>();
        mPhone->setTooltipHolder(mHolder.get());
        mPhone->setLevel(&mScene);
        // The widget manager gets a plain pointer while the fixture stays the owner, so TearDown()
        // must take the board out before freeing it.
        mApp->GetWidgetManager()->AddWidget(mBoard.get());
        // This is the name the cut-scene looks up in stage 4. A different spelling here would lead
        // to the log line instead of a click.
        mFinished = addObject("tama_cutscene_finished");
        mAnswerObject = addObject("answer_object");
    }
    // The order matters. The effect goes first because it points at the board and the phone, and
    // the phone goes before the holder it was given. The base class comes last, since the board is
    // to leave the widget manager while the application still exists.
    void TearDown() override {
        // Some tests turn this on. Putting it back here keeps it from reaching the next one, even
        // when an assertion ended the test early.
        developerMode = false;
        mEffect.reset();
        mPhone.reset();
        mHolder.reset();
        if (mBoard->mParent != nullptr) mBoard->mParent->RemoveWidget(mBoard.get());
        mBoard.reset();
        mCutsceneApp = nullptr;
        PetTest::TearDown();
    }

    // The scene takes ownership and the returned pointer is only for looking, valid as long as
    // mScene. The cast is sound because the object was created as a ClickCounter just above.
    ClickCounter* addObject(const std::string& name) {
        auto object = std::make_unique<ClickCounter>(&mScene);
        object->mName = name;
        return static_cast<ClickCounter*>(mScene.addObject(std::move(object)));
    }

    // A picture of a known size without any file. The size matters because the effect scales by
    // it: a phone 550 wide drawn from a 100 wide picture has an x scale of 5.5.
    static boost::intrusive_ptr<graphic::ImageGraphic> picture(int width, int height) {
        boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
        image->Create(width, height);
        return boost::intrusive_ptr<graphic::ImageGraphic>(
            new graphic::ImageGraphic(graphic::ImagePtr(image.get())));
    }

    // Loaded on the scene with the object to click at the end; a 100 × 80 phone picture (the
    // file names none, since pictures by name need a display).
    TestCutscene& load(const std::string& parameters = kParameters, double clipLength = 3.0,
                       const std::string& callObject = "answer_object") {
        write("movies/movie_tamag.xml", parameters + std::string(kMovie));
        mEffect = std::make_unique<TestCutscene>(mBoard.get(), mPhone.get(), &mLoader, clipLength);
        // Set before load(), so the phone already has a size when loading places it and the movie
        // inside it.
        mEffect->phonePicture = picture(100, 80);
        mEffect->load(callObject, &mScene);
        return *mEffect;
    }

    // Whether the effect is in the widget manager: not after loading, but from the connected call
    // until kDone.
    [[nodiscard]] bool managed() { return mApp->GetWidgetManager()->HasWidget(mEffect.get()); }

    // Whole ticks (fraction 1 = 0.01 s) until the stage is reached; false after `limit`.
    bool tickUntil(int stage, int limit = 1000) {
        // The stage is checked before each tick, so nothing runs if it is already reached, and the
        // loop stops on the very tick that enters it. A stage that is passed through within one
        // tick would be missed.
        for (int i = 0; i < limit && mEffect->stage() != stage; ++i)
            mEffect->UpdateF(1.0f);
        return mEffect->stage() == stage;
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            mEffect->UpdateF(1.0f);
    }

    // Through the call to the movie.
    void playToStage3() {
        // The call is connected directly, without waiting for the phone, so callPrewait plays no
        // part. Growing takes 1 s, about 100 ticks, and the limit of 200 leaves room. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        mEffect->showCallerTooltip();
        mEffect->onCallConnected(nullptr);
        ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kMovie, 200));
    }

    // The same object as mApp, seen as its real type. mApp owns it.
    CutsceneApp* mCutsceneApp = nullptr;
    std::unique_ptr<KeptBoard> mBoard;
    std::unique_ptr<CellPhone> mPhone;
    std::unique_ptr<tb::C2ToolTipHolder> mHolder;
    ispy::Level mScene;
    // Both counters belong to mScene.
    ClickCounter* mFinished = nullptr;
    ClickCounter* mAnswerObject = nullptr;
    FakeLoader mLoader;
    std::unique_ptr<TestCutscene> mEffect;
};

TEST_F(FirstCutsceneTest, LoadsOnTopOfTheWholeScreenWithAPausedMovie) {
    TestCutscene& fx = load();
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kWaitingForCall);
    EXPECT_EQ(fx.mZOrder, 99);
    EXPECT_EQ(fx.mWidth, mApp->GetWidth());
    EXPECT_EQ(fx.mHeight, mApp->GetHeight());
    EXPECT_FALSE(managed());
    ASSERT_TRUE(fx.dimmer);
    EXPECT_FALSE(fx.dimmer->mVisible);
    ASSERT_TRUE(fx.movie);
    EXPECT_FALSE(fx.movie->options().drawBackdrop);
    EXPECT_FALSE(fx.movie->options().drawLoadingText);
    EXPECT_FALSE(fx.movie->options().leaveWhenFinished);
    // Loading leaves one pause on the movie. Entering kMovie takes it off again, which the growing
    // test sees as a count of 0.
    EXPECT_EQ(fx.movie->pauseCount(), 1);
    EXPECT_FLOAT_EQ(fx.growTime, 0.0f);
    // The parameters.
    EXPECT_FLOAT_EQ(fx.durationStart, 1.0f);
    EXPECT_FLOAT_EQ(fx.durationBlackIn, 0.5f);
    EXPECT_FLOAT_EQ(fx.durationBlackOut, 0.25f);
    EXPECT_FLOAT_EQ(fx.preMovieEndBlackIn, 0.5f);
    EXPECT_EQ(fx.blurStart, 3);
    EXPECT_EQ(fx.darkenStart, 2);
    EXPECT_FLOAT_EQ(fx.videoRatio, 1.5f);
    EXPECT_FLOAT_EQ(fx.rectDst[2], 1000.0f);
    EXPECT_FLOAT_EQ(fx.callPrewait, 2.5f);
    EXPECT_EQ(fx.callerImage, "interface/caller");
    EXPECT_EQ(fx.callerImageOffset[1], 6);
    EXPECT_EQ(fx.tooltipText, "TB_TAMA_CALLER");
    EXPECT_EQ(fx.tooltipPos[0], 150);
    // Stage 1 waits for the call whatever the time.
    ticks(500);
    // 500 ticks are 5 s, twice the callPrewait of 2.5 s, so no timer of the effect's own has moved
    // it on.
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kWaitingForCall);
}

TEST_F(FirstCutsceneTest, PlacesTheCallerTooltipAndTheCallOnceAndOnlyWhileTheBoardIsPlayable) {
    TestCutscene& fx = load();
    mBoard->pause(0);
    fx.showCallerTooltip();
    // A refused attempt must leave the flag unset, or the later attempt on the running board would
    // be taken for a repeat.
    EXPECT_FALSE(fx.tooltipShown);
    EXPECT_TRUE(mPhone->pendingCalls().empty());
    EXPECT_TRUE(mHolder->mPending.text.empty());

    mBoard->resume();
    fx.showCallerTooltip();
    EXPECT_TRUE(fx.tooltipShown);
    ASSERT_EQ(mPhone->pendingCalls().size(), 1u);
    const CellPhoneCall& call = *mPhone->pendingCalls().front();
    // The effect is the call's handler, which is how the phone can reach onCallConnected().
    EXPECT_EQ(call.handler, &fx);
    EXPECT_EQ(call.objToClickInTheEnd, "answer_object");
    EXPECT_TRUE(call.condition.empty());
    EXPECT_FLOAT_EQ(call.delay, 2.5f);
    EXPECT_EQ(call.callerImagePath, "interface/caller");
    EXPECT_FLOAT_EQ(call.callerImagePos.x, 4.0f);
    EXPECT_FLOAT_EQ(call.callerImagePos.y, 6.0f);
    EXPECT_EQ(mHolder->mPending.text, "TB_TAMA_CALLER");
    EXPECT_EQ(mHolder->mPending.arrowSide, "left");
    EXPECT_TRUE(mHolder->mSuppressed) << "locked until the call connects";

    fx.showCallerTooltip();
    EXPECT_EQ(mPhone->pendingCalls().size(), 1u) << "placed once";
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kWaitingForCall);

    fx.onCallConnected(nullptr);
    EXPECT_FALSE(mHolder->mSuppressed);
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kGrowing);
}

TEST_F(FirstCutsceneTest, TheConnectedCallFreezesTheScreenAndGrowsThePhoneWithTheMovieInside) {
    TestCutscene& fx = load();
    const double loadedAt = fx.video->time; // the two short updates of loading
    fx.showCallerTooltip();
    fx.onCallConnected(nullptr);
    ASSERT_EQ(fx.stage(), FirstTamaCutsceneEffect::kGrowing);
    ASSERT_TRUE(fx.effectPicture);
    EXPECT_EQ(fx.capturedBlur, 3);
    EXPECT_EQ(fx.capturedDarken, 2);
    EXPECT_FALSE(mBoard->mVisible);
    EXPECT_TRUE(mBoard->mUpdatesPaused);
    EXPECT_TRUE(managed());
    EXPECT_TRUE(fx.mHasFocus);

    // Half of the 1 s growth. The expected values below use the effect's own growTime rather than
    // exactly 0.5, so rounding or a tick more or less does not matter; 0.011 is just over one
    // tick.
    ticks(50);
    ASSERT_EQ(fx.stage(), FirstTamaCutsceneEffect::kGrowing);
    const float p = fx.growTime / 1.0f;
    EXPECT_NEAR(p, 0.5f, 0.011f);
    // Each value runs in a straight line from rectSrc to rectDst. At p = 0.5 that is x = 350, y =
    // 5, w = 550 and h = 440, which gives scales of 5.5 both ways.
    const float x = 700.0f * (1 - p), y = 10.0f * (1 - p), w = 100.0f + 900.0f * p, h = 80.0f + 720.0f * p;
    EXPECT_NEAR(fx.phonePicture->mLeftTop.x, x, 1e-3);
    EXPECT_NEAR(fx.phonePicture->mLeftTop.y, y, 1e-3);
    EXPECT_NEAR(fx.phonePicture->mXScale, w / 100.0f, 1e-5);
    EXPECT_NEAR(fx.phonePicture->mYScale, h / 80.0f, 1e-5);
    // The movie's rectangle follows the phone's screen: s = w / 100.
    const float s = w / 100.0f;
    // With s = 5.5 the 10 10 80 60 rectangle in the picture becomes about 405, 60, 440, 330. The
    // tolerance is one pixel because setRect() takes whole numbers.
    ASSERT_EQ(fx.video->rect.size(), 4u);
    EXPECT_NEAR(fx.video->rect[0], x + 10.0f * s, 1.0);
    EXPECT_NEAR(fx.video->rect[1], y + 10.0f * s, 1.0);
    EXPECT_NEAR(fx.video->rect[2], 80.0f * s, 1.0);
    EXPECT_NEAR(fx.video->rect[3], 60.0f * s, 1.0);
    // The frozen picture fades in with the growth: about 127 of 255 halfway, and full at the end.
    EXPECT_GT(fx.effectPicture->mColor.mAlpha, 100);
    EXPECT_LT(fx.effectPicture->mColor.mAlpha, 155);
    EXPECT_DOUBLE_EQ(fx.video->time, loadedAt) << "the movie waits for the phone";

    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kMovie, 60));
    // The update that ends the growth places the phone on its end rectangle itself: the last
    // step inside the growth stops short of it, and the movie would stay off the full screen.
    EXPECT_FLOAT_EQ(fx.phonePicture->mLeftTop.x, 0.0f);
    EXPECT_FLOAT_EQ(fx.phonePicture->mLeftTop.y, 0.0f);
    EXPECT_FLOAT_EQ(fx.phonePicture->mXScale, 10.0f);
    EXPECT_FLOAT_EQ(fx.phonePicture->mYScale, 10.0f);
    // At the end s = 10 and the phone is at 0, 0, so the movie lies at 100, 100 and measures 800 ×
    // 600.
    EXPECT_NEAR(fx.video->rect[0], 100.0f, 1.0);
    EXPECT_NEAR(fx.video->rect[1], 100.0f, 1.0);
    EXPECT_NEAR(fx.video->rect[2], 800.0f, 1.0);
    EXPECT_NEAR(fx.video->rect[3], 600.0f, 1.0);
    EXPECT_EQ(fx.effectPicture->mColor.mAlpha, 255);
    EXPECT_EQ(fx.movie->pauseCount(), 0) << "the movie plays";
    ticks(10);
    // Ten ticks are 0.1 s. The bound is half of that, so it shows that the clip runs without
    // fixing the exact tick it started on.
    EXPECT_GT(fx.video->time, 0.05);
}

// When stage 3 hands over to stage 4: on the clip's end, or once at most preMovieEndBlackIn
// (0.5 s of the 3 s clip) is left and the loader is done, whichever comes first.
TEST_F(FirstCutsceneTest, TheMovieStageLeavesAtTheEndOrEarlyOnceTheLoaderIsDone) {
    struct Case {
        const char* name;
        // Exactly 0 means done before the clip starts, and a positive value is reached while it
        // plays.
        double loaderDoneAt; // clip time at which the loader finishes; < 0: never
        bool developer;
        // 2.5 is the 3 s length less the 0.5 s of preMovieEndBlackIn. A loader done at 2.8 is
        // already inside that window, so the stage ends at once.
        double leavesAt; // clip time on entering stage 4
        bool waitsInStage4;
    };
    const Case cases[] = {
        {"loader done all along", 0.0, false, 2.5, false},
        {"loader done late in the last half second", 2.8, false, 2.8, false},
        {"loader done after the movie", -1.0, false, 3.0, true},
        {"developer mode waits for nothing", -1.0, true, 2.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        developerMode = c.developer;
        mLoader = FakeLoader();
        mLoader.finished = c.loaderDoneAt == 0.0;
        // A finished loader needs its board too, or stage 4 would take it for a missing preload
        // and start another load.
        mLoader.holdsBoard = mLoader.finished;
        mLoader.level = "Verandah";
        // The effect of the case before paused the board's updates. Each case has to begin with a
        // running board, since the caller's tooltip is refused on a paused one.
        mBoard->mUpdatesPaused = false;
        TestCutscene& fx = load();
        playToStage3();
        for (int i = 0; i < 1000 && fx.stage() == FirstTamaCutsceneEffect::kMovie; ++i) {
            // Checked before the update, so the effect sees the finished loader in the same tick
            // in which the clip's time is noticed.
            if (c.loaderDoneAt > 0 && fx.video->time >= c.loaderDoneAt)
                mLoader.finished = mLoader.holdsBoard = true;
            fx.UpdateF(1.0f);
        }
        ASSERT_EQ(fx.stage(), FirstTamaCutsceneEffect::kCallOver);
        EXPECT_NEAR(fx.video->time, c.leavesAt, 0.02);
        // 20 ticks are 0.2 s, less than the 0.5 s fade to black, so an effect that did not wait is
        // still in kFadingOut when it is checked below.
        ticks(20);
        if (c.waitsInStage4) {
            EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kCallOver) << "the next level is not loaded yet";
            mLoader.finished = mLoader.holdsBoard = true;
            ticks(1);
        }
        EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kFadingOut);
        // Freed before the next load(), which would otherwise build the new effect while the old
        // one still exists, because assigning to a unique_ptr destroys the old object last.
        mEffect.reset();
    }
}

TEST_F(FirstCutsceneTest, StageFourStopsTheCallAndClicksTheFinishingObject) {
    mLoader.level = "Verandah";
    (void)load();
    auto call = std::make_unique<CellPhoneCall>();
    call->objToClickInTheEnd = "answer_object";
    // Started by hand, because the call placed by showCallerTooltip() only joins the pending ones.
    // Stage 4 needs a current call to stop.
    mPhone->startCall(std::move(call));
    playToStage3();
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kCallOver, 400));
    EXPECT_EQ(mPhone->currentCall(), nullptr);
    EXPECT_EQ(mAnswerObject->clicks, 1) << "the call clicks its object as it stops";
    EXPECT_EQ(mFinished->clicks, 1);
    EXPECT_TRUE(mCutsceneApp->calls.empty());
}

TEST_F(FirstCutsceneTest, WithoutTheFinishingObjectStageFourGoesOnWithALogLine) {
    ispy::Level bare;
    mPhone->setLevel(&bare);
    mLoader.level = "Verandah";
    // With finished true by default, this makes the level ready, so stage 4 can go straight on to
    // kFadingOut.
    mLoader.holdsBoard = true;
    write("movies/movie_tamag.xml", std::string(kParameters) + kMovie);
    mEffect = std::make_unique<TestCutscene>(mBoard.get(), mPhone.get(), &mLoader, 3.0);
    mEffect->load("answer_object", &bare);
    playToStage3();
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kFadingOut, 400));
    // Exactly one line: a lookup repeated on every tick of the stage would add more.
    EXPECT_EQ(std::count(mCutsceneApp->mLog.begin(), mCutsceneApp->mLog.end(),
                         "FirstTamaCutsceneEffect: the scene has no object \"tama_cutscene_finished\""),
              1);
    mEffect.reset();

    // No object to click at the end: nothing is looked for.
    mCutsceneApp->mLog.clear();
    // The first run took the board out of the loader, so it has to be put back for the second.
    mLoader.holdsBoard = true;
    (void)load(kParameters, 3.0, "");
    playToStage3();
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kFadingOut, 400));
    // This time the effect runs on mScene, which does have the finishing object, so a count of 0
    // cannot come from its absence.
    EXPECT_EQ(mFinished->clicks, 0);
    EXPECT_TRUE(mCutsceneApp->mLog.empty());
}

TEST_F(FirstCutsceneTest, StageFiveShowsTheLoadedLevelThenTheVeilLiftsAndTheEffectGoes) {
    mLoader.level = "Verandah";
    // An option other than the default 0, so its arrival in the recorded call shows that it was
    // carried through from the loader.
    mLoader.option = 3;
    mLoader.holdsBoard = true;
    TestCutscene& fx = load();
    playToStage3();
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kFadingOut, 400));
    // The old level is completed while it is still the current one, and only then is the new one
    // shown. Both have happened by the time the fade to black begins.
    EXPECT_EQ(mCutsceneApp->calls,
              (std::vector<std::string>{"complete Fruits", "load Verandah 3 with board"}));
    EXPECT_TRUE(mLoader.started.empty());
    ASSERT_TRUE(fx.dimmer);
    EXPECT_TRUE(fx.dimmer->mVisible);
    EXPECT_FALSE(mBoard->mVisible) << "the old board stays hidden until it goes";

    // 25 ticks are half of the 0.5 s fade, so the veil's alpha should be near 127. The wide bounds
    // allow for a tick either way.
    ticks(25);
    EXPECT_GT(fx.dimmer->mColor.mAlpha, 80);
    EXPECT_LT(fx.dimmer->mColor.mAlpha, 180);
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kFadingIn, 60));
    EXPECT_EQ(fx.dimmer->mColor.mAlpha, 255);
    // The phone, the movie and the frozen picture are let go while the veil is fully black, so
    // their disappearance cannot be seen.
    EXPECT_FALSE(fx.phonePicture);
    EXPECT_FALSE(fx.movie);
    EXPECT_FALSE(fx.effectPicture);
    EXPECT_TRUE(managed());

    // 12 ticks of the 0.25 s fade are 0.12 / 0.25 = 0.48, which leaves the alpha near 133 on its
    // way down.
    ticks(12);
    EXPECT_LT(fx.dimmer->mColor.mAlpha, 200);
    EXPECT_GT(fx.dimmer->mColor.mAlpha, 50);
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kDone, 40));
    EXPECT_EQ(fx.dimmer->mColor.mAlpha, 0);
    EXPECT_FALSE(managed());
    EXPECT_TRUE(fx.handedToDeletion);
    EXPECT_TRUE(mBoard->mHasFocus) << "the kept board takes the focus";
    // Still the same two calls, so the level was not shown again while the veil lifted.
    EXPECT_EQ(mCutsceneApp->calls.size(), 2u);
}

TEST_F(FirstCutsceneTest, InDeveloperModeTheKeptBoardComesBack) {
    developerMode = true;
    // The loader never finishes in this test, so reaching kFadingOut shows that developer mode
    // does not wait for it.
    mLoader.finished = false;
    TestCutscene& fx = load();
    playToStage3();
    EXPECT_FALSE(mBoard->mVisible);
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kFadingOut, 400));
    EXPECT_TRUE(mCutsceneApp->calls.empty());
    EXPECT_TRUE(mLoader.started.empty());
    // No new level replaces the old board here, so the effect has to undo the hiding and the pause
    // it made when the call connected.
    EXPECT_TRUE(mBoard->mVisible);
    EXPECT_FALSE(mBoard->mUpdatesPaused);
    EXPECT_TRUE(fx.dimmer->mVisible);
}

// The preload switched off (or its board gone): the loader neither runs nor holds a board.
// Stage 4 loads the level after this one itself and waits for it, so stage 5 never takes an
// empty name or the level being left.
TEST_F(FirstCutsceneTest, WithoutAPreloadStageFourLoadsTheLevelAfter) {
    mLoader.finished = true;
    // The name of the level being left, as a stale value. Taking it unchecked would show "Fruits"
    // again.
    mLoader.level = "Fruits";
    TestCutscene& fx = load();
    playToStage3();
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kCallOver, 400));
    EXPECT_EQ(mLoader.started, (std::vector<std::string>{"Verandah 0"}));
    // Starting the load set finished to false, so the stage has to hold through all 30 ticks until
    // the test completes the load.
    ticks(30);
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kCallOver);
    mLoader.finished = mLoader.holdsBoard = true;
    ticks(1);
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kFadingOut);
    EXPECT_EQ(mCutsceneApp->calls,
              (std::vector<std::string>{"complete Fruits", "load Verandah 0 with board"}));
}

TEST_F(FirstCutsceneTest, ZeroDurationsAndSizesEndStagesWithoutInfiniteScales) {
    mLoader.finished = mLoader.holdsBoard = true;
    mLoader.level = "Verandah";
    write("movies/movie_tamag.xml",
          std::string(R"(<TransitionEffectParameters><Phone/></TransitionEffectParameters>)") + kMovie);
    mEffect = std::make_unique<TestCutscene>(mBoard.get(), mPhone.get(), &mLoader, 3.0);
    TestCutscene& fx = *mEffect;
    // A picture with no image has no size to divide by, which is the case that could give an
    // infinite scale.
    fx.phonePicture = boost::intrusive_ptr<graphic::ImageGraphic>(new graphic::ImageGraphic());
    fx.load("answer_object", &mScene);
    // Known scales set after loading. If they are still 1 once the growing has ended, the effect
    // left them alone instead of dividing by zero.
    fx.phonePicture->setXScale(1.0f);
    fx.phonePicture->setYScale(1.0f);
    fx.showCallerTooltip();
    fx.onCallConnected(nullptr);
    ticks(1);
    EXPECT_EQ(fx.stage(), FirstTamaCutsceneEffect::kMovie)
        << "a zero durationStart ends the growing on its first tick";
    EXPECT_TRUE(std::isfinite(fx.phonePicture->mXScale));
    EXPECT_FLOAT_EQ(fx.phonePicture->mXScale, 1.0f);
    // The limit of 400 ticks below is 4 s: the 3 s clip still plays in full, and the remaining
    // stages need only a few ticks.
    EXPECT_FLOAT_EQ(fx.phonePicture->mYScale, 1.0f);
    // With no fade lengths the veil comes and goes in a tick each.
    ASSERT_TRUE(tickUntil(FirstTamaCutsceneEffect::kDone, 400));
}

} // namespace
} // namespace pet_test

namespace pet_test {
namespace {

// The shipped file: at full size the phone's screen covers the game's whole 1024 × 768 screen
// (the big phone picture is 592 × 464), the embedded movie puts no button over the effect, and
// the texts and pictures it names exist.
TEST_F(FirstCutsceneTest, ShippedFileGrowsThePhoneScreenToTheWholeScreen) {
    namespace fs = std::filesystem;
    const fs::path data(PROJECT_DATA_DIR);
    // A relative path, so the copy lands in the test's working directory, where load() looks for
    // the file, and the shipped one is only read.
    fs::create_directories("movies");
    fs::copy_file(data / "movies/movie_tamag.xml", "movies/movie_tamag.xml",
                  fs::copy_options::overwrite_existing);
    mEffect = std::make_unique<TestCutscene>(mBoard.get(), mPhone.get(), &mLoader, 3.0);
    TestCutscene& fx = *mEffect;
    fx.load("answer_object", &mScene);
    EXPECT_GT(fx.durationStart, 0.0f);
    EXPECT_GT(fx.durationBlackIn, 0.0f);
    EXPECT_GT(fx.durationBlackOut, 0.0f);
    EXPECT_GT(fx.preMovieEndBlackIn, 0.0f);
    // The scale of the grown phone, taken from its width. The height must give the same figure,
    // and the movie's rectangle is multiplied by it below.
    const float s = fx.rectDst[2] / 592.0f;
    EXPECT_FLOAT_EQ(fx.rectDst[3] / 464.0f, s) << "grown without distortion";
    // The grown phone is moved left and up by the scaled offset of its screen, so the screen's
    // corner, not the phone's, falls on 0, 0 and the casing lies outside.
    EXPECT_FLOAT_EQ(fx.rectDst[0] + fx.videoRect[0] * s, 0.0f);
    EXPECT_FLOAT_EQ(fx.rectDst[1] + fx.videoRect[1] * s, 0.0f);
    EXPECT_FLOAT_EQ(fx.videoRect[2] * s, 1024.0f);
    EXPECT_FLOAT_EQ(fx.videoRect[3] * s, 768.0f);

    const XmlDocument movie("movies/movie_tamag.xml");
    EXPECT_EQ(movie.child("Movie").getInt("skipMovie"), 0);
    EXPECT_EQ(movie.child("Movie").getInt("skipPhrase"), 0);
    ASSERT_TRUE(fx.movie);
    EXPECT_EQ(fx.movie->phrases().size(), 2u);
    EXPECT_EQ(fx.movie->sounds().size(), 1u);

    const Texts texts((data / "languages/eng_texts.xml").string());
    for (const std::string& id :
         {fx.tooltipText, std::string("TB_TAMA_CUTSCENE_PHRASE_1"), std::string("TB_TAMA_CUTSCENE_PHRASE_2")})
        EXPECT_EQ(texts.getText(id).rfind("Undefined text", 0), std::string::npos) << id;
    for (const std::string& picture :
         {fx.callerImage, std::string("tama/phone_big"), std::string("tama/phone_small")})
        EXPECT_TRUE(fs::is_regular_file(data / (picture + ".png"))) << picture;
}

// The service returns the cut-scene through its general interface type. The cast checks that the
// object behind it is the real effect, and it also fails on a null answer.
TEST_F(FirstCutsceneTest, PetHooksAnswerAFirstCutscene) {
    TamagotchiStuff::TgPetService service;
    std::unique_ptr<FirstCutsceneWidget> made = service.createFirstCutscene();
    EXPECT_NE(dynamic_cast<FirstTamaCutsceneEffect*>(made.get()), nullptr);
}

} // namespace
} // namespace pet_test

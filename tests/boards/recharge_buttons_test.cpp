// The recharging hint and skip buttons on a board that carries an in-game interface, driven
// by the frame time given to their updates (1 s an update with fraction 100), and the hint
// effects with the show-object hint's blink settings.

#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/recharge_skip_button.h"
#include "effects/effectors.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "tests/boards/board_test_support.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using board_test::BoardTest;
using board_test::TestBoard;
using interface_test::makeImage;
using interface_test::pixelAt;

// A board that carries an in-game interface when asked to.
class InterfaceBoard : public TestBoard, public InGameInterface {
public:
    using TestBoard::TestBoard;
    // Clearing hasInterface makes a board that is already current report no in-game interface, so
    // that gate can be closed without swapping the board.
    [[nodiscard]] InGameInterface* inGameInterface() override { return hasInterface ? this : nullptr; }
    [[nodiscard]] BaseBoard* interfaceBoard() override { return this; }
    bool hasInterface = true;
};

constexpr float kSecond = 100.0f; // update fraction of one second

// Keeps one playable board as the application's current widget, because a button's recharge
// advances only under such a board. The buttons are driven by direct UpdateF calls; just the hover
// case adds one to the widget manager.
class RechargeTest : public BoardTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the board is built on mApp.
        BoardTest::SetUp();
        board = std::make_unique<InterfaceBoard>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        // The application gets a plain pointer here; the fixture keeps ownership of the board.
        mApp->currentWidget = board.get();
    }
    void TearDown() override {
        // Cleared before the board is freed, so the application does not hold a dangling pointer
        // while the base class tears it down.
        mApp->currentWidget = nullptr;
        board.reset();
        BoardTest::TearDown();
    }
    std::unique_ptr<HintButton> hintButton(const std::string& xml) {
        auto button = std::make_unique<HintButton>();
        button->loadFromXml(element(xml, "HintButton"), nullptr);
        return button;
    }
    std::unique_ptr<RechargeSkipButton> skipButton(const std::string& xml) {
        auto button = std::make_unique<RechargeSkipButton>(nullptr);
        button->loadFromXml(element(xml, "SkipButton"));
        return button;
    }
    // Steps in whole seconds, one update each, so elapsed times come out as small whole numbers. A
    // recharge of n seconds is still running after n - 1 updates and ends in the nth.
    static void seconds(Kit::Widget& widget, int count) {
        for (int i = 0; i < count; ++i)
            widget.UpdateF(kSecond);
    }
    std::unique_ptr<InterfaceBoard> board;
};

// --- the recharge ------------------------------------------------------------------------------------

TEST_F(RechargeTest, RechargeRunsOnlyWhileTheInterfaceBoardIsPlayable) {
    // One way for each condition the recharge depends on. kNoInterface keeps the board current but
    // hides its interface, while kNoBoard leaves the board alone and clears the application's
    // current widget.
    enum Gate { kPlayable, kPaused, kLevelFinished, kNoInterface, kNoBoard };
    struct Case {
        const char* name;
        Gate gate;
        bool runs;
    };
    const Case cases[] = {
        {"playable", kPlayable, true},
        {"paused", kPaused, false},
        {"level finished", kLevelFinished, false},
        {"no in-game interface", kNoInterface, false},
        {"no current board", kNoBoard, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, as a pause or a level win stays on the board it was applied
        // to. The current widget is a plain pointer, so it must be set again along with it.
        board = std::make_unique<InterfaceBoard>(mApp.get(), "", "");
        mApp->currentWidget = board.get();
        auto button = hintButton(R"(<HintButton time="10"/>)");
        if (c.gate == kPaused) board->pause(0);
        if (c.gate == kLevelFinished) board->playLevelWin();
        if (c.gate == kNoInterface) board->hasInterface = false;
        if (c.gate == kNoBoard) mApp->currentWidget = nullptr;
        // Three seconds of a 10 s recharge: an open gate gives 3, a closed one leaves 0, and
        // neither gets near ready.
        seconds(*button, 3);
        EXPECT_FLOAT_EQ(button->getElapsed(), c.runs ? 3.0f : 0.0f);
        // Frozen by its owner, it stands still on a playable board too.
        button->mActive = false;
        // Puts the board back for the case that cleared it. In the playable case mActive is now
        // the only thing holding the time at 3.
        mApp->currentWidget = board.get();
        seconds(*button, 2);
        EXPECT_FLOAT_EQ(button->getElapsed(), c.runs ? 3.0f : 0.0f);
    }
}

// Right after a reset no part of the recharge is done, so the temporary time equals the requested
// 10 s. The base times lie on both sides of it: with 1 a button that used its base time would be
// ready too early, with 600 far too late.
TEST_F(RechargeTest, RestartWithRemainingAfterAResetTakesExactlyThatLongWhateverTheBaseTime) {
    for (const char* time : {"1", "10", "30", "600"}) {
        SCOPED_TRACE(time);
        auto button =
            hintButton(std::string(R"(<HintButton time=")") + time + R"("><LineProgress/></HintButton>)");
        button->resetRecharge();
        button->restartWithRemaining(10);
        EXPECT_FALSE(button->isReady());
        EXPECT_TRUE(button->mDisabled);
        seconds(*button, 9);
        EXPECT_FALSE(button->isReady());
        seconds(*button, 1);
        EXPECT_TRUE(button->isReady());
        EXPECT_FALSE(button->mDisabled);
        // The temporary time lasts for one recharge only. With a base of 600 the effective time is
        // 10 during the run and 600 again once the button is ready.
        EXPECT_FLOAT_EQ(button->getEffectiveRechargeTime(), button->getRechargeTime()); // override gone
    }
}

// The done fraction f is kept and the total is stretched to x / (1 - f), where x is the time asked
// for. At f = 0.5 and x = 20 the total becomes 40 with 20 elapsed, so the bar does not jump and
// exactly 20 s remain.
TEST_F(RechargeTest, RestartWithRemainingHalfwayKeepsTheDisplayAtOneHalf) {
    // The button has 30 s left at this point, so 5 shortens the wait while 45 lengthens it, to 45
    // elapsed of 90.
    for (const int remaining : {5, 20, 45}) {
        SCOPED_TRACE(remaining);
        auto button = hintButton(R"(<HintButton time="60"><LineProgress/></HintButton>)");
        seconds(*button, 30);
        ASSERT_FLOAT_EQ(button->mBar->mValue, 0.5f);
        button->restartWithRemaining(static_cast<float>(remaining));
        EXPECT_FLOAT_EQ(button->mBar->mValue, 0.5f);
        EXPECT_FLOAT_EQ(button->getEffectiveRechargeTime() - button->getElapsed(),
                        static_cast<float>(remaining));
        seconds(*button, remaining - 1);
        EXPECT_FALSE(button->isReady());
        seconds(*button, 1);
        EXPECT_TRUE(button->isReady());
    }
}

// 25 s is short of the 40 s override but past the base time of 10, and the button becomes ready;
// 9.5 is below both. A caller that sets the elapsed time therefore has to think in base seconds,
// even during an overridden recharge.
TEST_F(RechargeTest, SetElapsedComparesWithTheBaseTimeNotTheOverride) {
    struct Case {
        float elapsed;
        bool ready;
    };
    for (const Case c : {Case{9.5f, false}, Case{10, true}, Case{25, true}}) {
        SCOPED_TRACE(c.elapsed);
        auto button = hintButton(R"(<HintButton time="10"/>)");
        button->restartWithRemaining(40); // override 40 s
        ASSERT_FLOAT_EQ(button->getEffectiveRechargeTime(), 40.0f);
        button->setElapsed(c.elapsed);
        EXPECT_EQ(button->isReady(), c.ready);
        EXPECT_EQ(button->mDisabled, !c.ready);
    }
}

// A base time of 0 and a full recharge leave nothing to divide by: restartWithRemaining then
// starts a plain recharge of x seconds, and the progress of a zero time shows as full.
TEST_F(RechargeTest, ZeroTimesNeverDivideByZero) {
    auto full = hintButton(R"(<HintButton time="10"><LineProgress/></HintButton>)");
    // With the whole recharge done, 1 - f is 0 and the stretch has no answer. The button starts
    // over from 0 with 4 s as its effective time.
    full->finishRecharge();
    full->restartWithRemaining(4);
    EXPECT_FLOAT_EQ(full->getElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(full->getEffectiveRechargeTime(), 4.0f);
    EXPECT_FALSE(full->isReady());
    seconds(*full, 4);
    EXPECT_TRUE(full->isReady());

    // A restart with time 0 keeps the times.
    full->restart(0, 1);
    // The elapsed argument is ignored together with the zero time: the base stays 10 and the
    // elapsed time stays at the 4 s just run, not 1.
    EXPECT_FLOAT_EQ(full->getRechargeTime(), 10.0f);
    EXPECT_FLOAT_EQ(full->getElapsed(), 4.0f);

    // Without a "time" the base time is 0 and the button is ready as soon as it is loaded.
    auto zero = hintButton(R"(<HintButton><LineProgress/></HintButton>)");
    EXPECT_TRUE(zero->isReady());
    zero->setElapsed(0);
    EXPECT_FLOAT_EQ(zero->mBar->mValue, 1.0f);
    // Unlike the full button above, one with a zero base time stays ready even when 3 s are asked
    // for. The NaN check would catch a 0 / 0 that slipped into the elapsed time.
    zero->restartWithRemaining(3);
    EXPECT_FALSE(std::isnan(zero->getElapsed()));
    EXPECT_TRUE(zero->isReady());

    auto animated = hintButton(
        R"(<HintButton time="0"><AnimatedProgress path="interface/tb_ispy/hint/progress.png" cols="4" rows="4"/></HintButton>)");
    EXPECT_EQ(animated->progressFrame(), -1); // ready at once, no animation
    // A negative base time with nothing remaining must also end up ready.
    animated->setRechargeTime(-2);
    animated->restartWithRemaining(0);
    EXPECT_TRUE(animated->isReady());
}

TEST_F(RechargeTest, AnimatedProgressOfFourByFourShowsCellZeroThenFifteen) {
    auto button = hintButton(
        R"(<HintButton time="16"><AnimatedProgress path="interface/tb_ispy/hint/progress.png" cols="4" rows="4"/></HintButton>)");
    ASSERT_TRUE(button->mProgressSheet);
    EXPECT_EQ(button->mProgressKind, HintButton::kAnimatedProgress);
    // The frame is the done fraction times the last cell's index, cut to a whole number, so a 4 by
    // 4 sheet runs from 0 to 15 and shows cell 15 only when the recharge is complete.
    EXPECT_EQ(button->progressFrame(), 0);
    seconds(*button, 8);
    EXPECT_EQ(button->progressFrame(), 7); // truncate(0.5 × 15)
    // Setting the elapsed time makes the button ready but keeps the animation on its last cell.
    // Reaching the same time through updates drops the animation instead, which progressFrame()
    // reports as -1 at the end of this case.
    button->setElapsed(16);
    EXPECT_TRUE(button->isReady());
    EXPECT_EQ(button->progressFrame(), 15);
    // Ready, it draws as hovered without keeping the flag.
    auto canvas = makeImage(96, 56, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    button->Draw(&g);
    EXPECT_FALSE(button->mIsOver);
    // Recharged by the updates, the animation is dropped and the button draws as hovered.
    button->resetRecharge();
    // A reset brings a ready button's animation back to its first cell.
    EXPECT_EQ(button->progressFrame(), 0);
    seconds(*button, 16);
    EXPECT_TRUE(button->isReady());
    EXPECT_EQ(button->progressFrame(), -1);
}

TEST_F(RechargeTest, ReadyUnderARestingMouseGetsItsHoverAtOnce) {
    auto button = hintButton(
        R"(<HintButton time="2" x="100" y="100"><Normal path="interface/tb_ispy/hint/button.png"/></HintButton>)");
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    // The manager is given a plain pointer while the unique_ptr still owns the button, hence the
    // RemoveWidget at the end, before the button is freed.
    manager->AddWidget(button.get());
    manager->MouseMove(110, 110);
    // The mouse is over the button, but while it recharges it is disabled and takes no hover.
    EXPECT_FALSE(button->mIsOver);
    seconds(*button, 2);
    EXPECT_TRUE(button->isReady());
    // The mouse has not moved since, so the hover must come from the update that completes the
    // recharge and not from a mouse event.
    EXPECT_TRUE(button->mIsOver);
    manager->RemoveWidget(button.get());
}

// --- the skip button ------------------------------------------------------------------------------------

TEST_F(RechargeTest, SkipButtonLoadsHiddenDisabledAndUnclipped) {
    auto button = skipButton(R"(<SkipButton id="7" x="30" y="40" sound_hover="" sound_ready="ding">
        <Normal path="interface/tb_ispy/skip/normal.png"/>
        <Progress background="interface/tb_ispy/skip/bg.png" progress="interface/tb_ispy/skip/progress.png" x="4" y="4" time="5"/>
    </SkipButton>)");
    EXPECT_FALSE(button->mVisible);
    EXPECT_TRUE(button->mDisabled);
    EXPECT_FALSE(button->mClip);
    EXPECT_EQ(button->mId, 7);
    EXPECT_EQ(Kit::Rect(button->mX, button->mY, button->mWidth, button->mHeight), Kit::Rect(30, 40, 140, 44));
    // The XML names no hover image, so both looks share one picture.
    EXPECT_EQ(button->mOverImage, button->mButtonImage); // missing looks take the normal one
    // The XML gives no press sound, so the default name applies.
    EXPECT_EQ(button->mPressSound, "buttonclick");
    EXPECT_EQ(button->mHoverSound, "");
    EXPECT_EQ(button->mReadySound, "ding");
    EXPECT_FLOAT_EQ(button->getRechargeTime(), 5.0f);
    (void)mApp->takeSounds();
    button->MouseEnter(); // no hover sound: "sound_hover" is empty
    button->MouseDown(2, 2, 1, 1);
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"play buttonclick"}));
    EXPECT_EQ(button->mProgressX, 4);
}

TEST_F(RechargeTest, SkipButtonPlaysItsReadySoundOncePerRecharge) {
    auto button = skipButton(
        R"(<SkipButton sound_ready="ding"><Progress time="2"/><Activate path="ps/sparkle.ps" stop="3"/></SkipButton>)");
    button->resetRecharge();
    // takeSounds() hands over the calls recorded since the last look, so each count covers only
    // the time since the previous one. The first call just discards what loading and the reset
    // left behind.
    auto readySounds = [this] {
        const std::vector<std::string> sounds = mApp->takeSounds();
        return std::count(sounds.begin(), sounds.end(), "play ding");
    };
    (void)readySounds();
    seconds(*button, 2);
    EXPECT_TRUE(button->isReady());
    EXPECT_FALSE(button->mActivateParticles->isStopped()); // the burst runs
    // Five more updates on a ready button must not repeat the sound: the count below covers all
    // seven seconds and is still 1.
    seconds(*button, 5);
    EXPECT_EQ(readySounds(), 1);
    button->resetRecharge();
    // A new recharge of 3 s from 0. It ends in the third of the ten updates below, so the sound is
    // due exactly once more.
    button->restart(3, 0);
    EXPECT_TRUE(button->mActivateParticles->isStopped());
    seconds(*button, 10);
    EXPECT_EQ(readySounds(), 1);
}

// A ready button given a new recharge (a close-up's own time, as a mini-game sublocation gives
// it when it opens) is disabled until that recharge has run, and then usable again.
TEST_F(RechargeTest, ARestartOnAReadySkipButtonRechargesAgain) {
    auto button = skipButton(R"(<SkipButton sound_ready="ding"><Progress time="2"/></SkipButton>)");
    button->resetRecharge();
    seconds(*button, 2);
    ASSERT_TRUE(button->isReady());
    ASSERT_FALSE(button->mDisabled);
    (void)mApp->takeSounds();
    button->restart(3, 0);
    EXPECT_TRUE(button->mDisabled);
    EXPECT_FALSE(button->isReady());
    // Two seconds would have completed the time from the XML; the restart's 3 s now decide, so the
    // button opens one update later.
    seconds(*button, 2);
    EXPECT_TRUE(button->mDisabled);
    seconds(*button, 1);
    EXPECT_TRUE(button->isReady());
    EXPECT_FALSE(button->mDisabled);
    // The first recharge's sound was discarded before the restart, so this one belongs to the
    // second recharge.
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play ding"), 1);
}

// Drawn into a picture with plain images: red background, green progress, a faint foreground.
TEST_F(RechargeTest, SkipButtonDrawsItsProgressBarUntilReadyThenItsLooks) {
    auto button = skipButton(R"(<SkipButton><Progress time="10" x="5" y="5"/></SkipButton>)");
    // The bar picture is 30 wide and drawn at (5, 5) inside a 40 by 20 button, which leaves a
    // border of plain background to compare with.
    button->mBackground = makeImage(40, 20, 0xFFFF0000u);
    button->mProgress = makeImage(30, 10, 0xFF00FF00u);
    button->mForeground = makeImage(40, 20, 0x40000000u);
    button->mButtonImage = makeImage(40, 20, 0xFF0000FFu);
    button->Resize(0, 0, 40, 20);
    button->resetRecharge();
    auto draw = [&] {
        auto canvas = makeImage(40, 20, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        button->Draw(&g);
        return canvas;
    };
    struct Case {
        int seconds;
        int width;
    };
    // The visible width is the picture's 30 pixels times the done fraction: 3 of 10 s gives 9 and
    // 7 of 10 gives 21.
    for (const Case c : {Case{0, 0}, Case{3, 9}, Case{7, 21}}) {
        SCOPED_TRACE(c.seconds);
        // Starts each case from 0; otherwise the seconds of the cases would add up.
        button->resetRecharge();
        seconds(*button, c.seconds);
        EXPECT_EQ(button->progressWidth(), c.width);
        auto canvas = draw();
        // Taken from (2, 2), outside the bar, instead of a fixed colour, because the faint
        // foreground is blended over the background.
        const std::uint32_t background = pixelAt(*canvas, 2, 2);
        EXPECT_EQ(pixelAt(*canvas, 5 + c.width, 10), background); // right of the progress part
        // For a width of 9 the bar covers columns 5 to 13, so 13 must differ and 14 must not. At
        // width 0 there is no last column to look at.
        if (c.width > 0) {
            EXPECT_NE(pixelAt(*canvas, 5 + c.width - 1, 10), background);
        }
    }
    // Full but not ready: the highlight goes over the foreground only under the mouse.
    button->restart(10, 10);
    EXPECT_FALSE(button->isReady());
    const std::uint32_t plain = pixelAt(*draw(), 2, 2);
    button->mIsOver = true;
    EXPECT_NE(pixelAt(*draw(), 2, 2), plain);
    button->mIsOver = false;
    // Ready: the push button's normal look.
    button->finishRecharge();
    const std::uint32_t ready = pixelAt(*draw(), 2, 2);
    // The normal look is pure blue, so red and green must be 0. The blue value is allowed to lose
    // a little in drawing.
    EXPECT_EQ(ready & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_GE(ready & 0xFFu, 0xF0u);
}

// --- hint effects and the blink settings ---------------------------------------------------------------

TEST_F(RechargeTest, HintEffectsRunDownFromRunningToFadingToIdle) {
    HintEffects effects;
    XmlDocument document;
    ASSERT_TRUE(document.loadFromText(
        R"(<HintEffects kolbaToObjParticles="ps/sparkle.ps" manaOffsetPerSecond="12.5"/>)", "h.xml"));
    effects.loadFromXml(document);
    EXPECT_EQ(effects.mParticlesToObject, "ps/sparkle.ps");
    EXPECT_FLOAT_EQ(effects.mManaOffsetPerSecond, 12.5f);
    // The three paths exist even though the XML names none of them; they simply have no points.
    ASSERT_TRUE(effects.mFlaskPath && effects.mSpotPath && effects.mCirclePath);
    EXPECT_TRUE(effects.mFlaskPath->getPoints().empty());

    // Graphic 1 carries live particles, graphic 2 a wrapper without a system.
    effects.mGraphic1.reset(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper("ps/sparkle.ps"))));
    // A wrapper without a particle system has nothing left to play out, so this graphic goes idle
    // in the first update after it starts fading, while graphic 1 must wait for its particles.
    effects.mGraphic2.reset(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper("missing.ps"))));
    for (auto* graphic : {effects.mGraphic1.get(), effects.mGraphic2.get()})
        graphic->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, 0.5f, false, 255, 0)));
    // An idle graphic's effectors do not advance either. If this 0.1 s counted, the 0.5 s fade
    // would already be over after the four running updates below.
    effects.update(0.1f);
    EXPECT_EQ(effects.mState1, HintEffects::kIdle); // idle graphics are left alone
    effects.mState1 = effects.mState2 = HintEffects::kRunning;
    for (int i = 0; i < 4; ++i)
        effects.update(0.1f);
    EXPECT_EQ(effects.mState1, HintEffects::kRunning);
    EXPECT_FALSE(effects.mGraphic1->getWrapper()->isStopped());
    // The fifth running update completes the 0.5 s fade. The end of the effectors moves a graphic
    // from running to fading and stops its particle wrapper, so no new particles follow while the
    // live ones die out.
    effects.update(0.1f);
    EXPECT_EQ(effects.mState1, HintEffects::kFading);
    EXPECT_EQ(effects.mState2, HintEffects::kFading);
    EXPECT_TRUE(effects.mGraphic1->getWrapper()->isStopped());
    EXPECT_FALSE(effects.mGraphic1->getWrapper()->isFinished()); // its particles still live
    effects.update(0.1f);
    EXPECT_EQ(effects.mState2, HintEffects::kIdle);
    int steps = 0;
    // The limit of 2000 steps, 100 s of effect time, turns particles that never die into a failed
    // check instead of an endless loop.
    while (effects.mState1 != HintEffects::kIdle && steps < 2000) {
        effects.update(0.05f);
        ++steps;
    }
    EXPECT_EQ(effects.mState1, HintEffects::kIdle);
    EXPECT_TRUE(effects.mGraphic1->getWrapper()->isFinished());
}

TEST_F(RechargeTest, BlinkSettingsAreReadFromTheElementOrKept) {
    // The settings are one shared object returned by reference, so they are put back to their
    // defaults here and again at the end to keep the values from leaking between tests.
    hintBlinkSettings() = HintBlinkSettings{};
    XmlDocument without;
    ASSERT_TRUE(without.loadFromText("<Other blinkScale=\"9\"/>", "g.xml"));
    loadHintBlinkSettings("ShowObjectAnimHint", without);
    // The document's root has another name, so its blinkScale of 9 is not picked up and the
    // default stays.
    EXPECT_FLOAT_EQ(hintBlinkSettings().blinkScale, 0.0f);

    XmlDocument with;
    ASSERT_TRUE(with.loadFromText(R"(<ShowObjectAnimHint blinkPrewait="0.5" blinkScale="1.2" blinksCount="3"
        blinkDurStart="0.25" blinkDurEnd="0.4" blinkPause="0.15" hintFadeOut="1" hintWayToFadeOut="0.6"/>)",
                                  "g.xml"));
    loadHintBlinkSettings("ShowObjectAnimHint", with);
    const HintBlinkSettings read = hintBlinkSettings();
    EXPECT_FLOAT_EQ(read.blinkPrewait, 0.5f);
    EXPECT_FLOAT_EQ(read.blinkScale, 1.2f);
    EXPECT_EQ(read.blinksCount, 3);
    EXPECT_FLOAT_EQ(read.blinkDurStart, 0.25f);
    EXPECT_FLOAT_EQ(read.blinkDurEnd, 0.4f);
    EXPECT_FLOAT_EQ(read.blinkPause, 0.15f);
    EXPECT_FLOAT_EQ(read.hintFadeOut, 1.0f);
    EXPECT_FLOAT_EQ(read.hintWayToFadeOut, 0.6f);
    // Loading from a document without the element keeps the values read before; it does not reset
    // them to defaults.
    loadHintBlinkSettings("ShowObjectAnimHint", without);
    EXPECT_FLOAT_EQ(hintBlinkSettings().blinkPause, 0.15f);
    hintBlinkSettings() = HintBlinkSettings{};
}

} // namespace

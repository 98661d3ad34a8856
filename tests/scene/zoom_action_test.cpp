// The zoom action over the recording board: the zoom without a handler, actions after the
// zoom-out, the click spot (the whole screen for width 0), the input lock through the states,
// a second zoom while one runs, the spot's particles clipped to the screen, and the self-nesting
// zoom element stopped at load.

#include "scene/zoom_action.h"

#include "tests/scene/action_fixture.h"
#include "tests/scene/zoom_recording_board.h"

#include "scene/action_list.h"
#include "scene/scene_keys.h"

#include "boards/special_click_widget.h"
#include "effects/particle_system.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using scene_test::makeAction;
using scene_test::RecordingSounds;
using scene_test::ScriptScene;
using scene_test::ZoomRecordingBoard;

class ZoomTestApp : public BaseApp {
public:
    explicit ZoomTestApp(AppWiring& wiring) : BaseApp("", wiring) {
        mWidth = 1024;
        mHeight = 768;
    }
    void LogToFile(const std::string& text) override { mLog.push_back(text); }
    std::vector<std::string> mLog;
};

class ZoomActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ispy::registerSceneKeys();
        wiring.createClickWidget = [](const Kit::Rect& rect, Kit::ButtonListener* listener) {
            return std::unique_ptr<Kit::Widget>(new SpecialClickWidget(rect, listener));
        };
        app = std::make_unique<ZoomTestApp>(wiring);
        auto recorder = std::make_unique<RecordingSounds>();
        sounds = recorder.get();
        app->sfxSystem = std::move(recorder);
        app->currentWidget = &board;
        owner = scene.add("owner");
    }
    void TearDown() override { app->currentWidget = nullptr; }

    std::unique_ptr<ispy::Action> zoom(const std::string& xml) { return makeAction(xml, owner); }
    static ispy::ISpyZoomActionHandler* handlerOf(const std::unique_ptr<ispy::Action>& action) {
        auto* zoomAction = dynamic_cast<ispy::ZoomAction*>(action.get());
        return zoomAction != nullptr ? zoomAction->mHandler.get() : nullptr;
    }

    // Board updates until the zoom is over or `stopAt` is reached; one entry "state lock flag"
    // each time the state changes (flag: whether "done" is set).
    std::vector<std::string> run(int stopAt = -1, int maxSteps = 1000) {
        std::vector<std::string> trace;
        int last = board.zoomState();
        for (int i = 0; i < maxSteps && board.mZoom && board.zoomState() != stopAt; ++i) {
            board.update();
            const int state = board.zoomState();
            if (state == last) continue;
            last = state;
            trace.push_back(std::to_string(state) + " " + std::to_string(app->GetInputLockCount()) +
                            (scene.flags().hasFlag("done") ? " done" : ""));
        }
        return trace;
    }

    platform_test::TempFolder folder;
    platform_test::ScopedCurrentFolder inFolder{folder.Path()};
    AppWiring wiring;
    ZoomRecordingBoard board;
    std::unique_ptr<ZoomTestApp> app;
    RecordingSounds* sounds = nullptr;
    ScriptScene scene;
    ispy::Object* owner = nullptr;
};

using Trace = std::vector<std::string>;

TEST_F(ZoomActionTest, WithoutChildrenTheBoardZoomsAloneAndTheListGoesOnAtOnce) {
    auto action = zoom(R"(<Action name="zoom" source="100,100,200,150" dest="0,0,1024,768" time="0.05"
                                 delay="0.03" sound="zs"/>)");
    EXPECT_EQ(handlerOf(action), nullptr);
    action->execute();
    EXPECT_EQ(board.mCalls, Trace{"startZoom 100,100,200,150 0,0,1024,768 0.05 0.03"});
    EXPECT_EQ(sounds->mCalls, Trace{"play zs"});
    // The end state (-1) is reached: the zoom is over; no lock was ever taken.
    EXPECT_EQ(run(), (Trace{"1 0", "2 0", "3 0", "4 0", "-1 0"}));

    // Without a board nothing is started, and the base execution still runs.
    app->currentWidget = nullptr;
    action->execute();
    EXPECT_EQ(board.mCalls.size(), 1u);
    EXPECT_EQ(sounds->mCalls, (Trace{"play zs", "play zs"}));
}

TEST_F(ZoomActionTest, ActionsWithoutAClickRunAfterTheZoomOutWithTheInputLockedThroughout) {
    auto action = zoom(R"(<Action name="zoom" time="0.05" delay="0.03" sound_zoom_out="whoosh">
                            <Action name="changeflag" set="done"/></Action>)");
    ispy::ISpyZoomActionHandler* handler = handlerOf(action);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->mActions.size(), 1u);
    EXPECT_FALSE(handler->mClickWidget);
    action->execute();
    EXPECT_EQ(board.mCalls, Trace{"startZoom 0,0,0,0 0,0,0,0 0.05 0.03 handler"});
    EXPECT_EQ(run(ispy::ISpyZoomActionHandler::kZoomingOut), (Trace{"1 1", "2 1", "3 1"}));
    EXPECT_EQ(sounds->mCalls, Trace{"play whoosh"});
    EXPECT_EQ(run(), (Trace{"4 1 done", "-1 0 done"}));
}

TEST_F(ZoomActionTest, TheSpotWaitsForItsClickWithTheInputUnlocked) {
    struct Case {
        const char* name;
        const char* rect;
        int x;
        int y;
        bool continues;
    };
    const Case cases[] = {
        {"width 0: the whole screen", "0,0,0,0", 1000, 700, true},
        {"inside the spot", "100,100,50,50", 120, 149, true},
        {"outside the spot", "100,100,50,50", 150, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.flags().clearFlags("done");
        auto action = zoom(std::string(R"(<Action name="zoom" time="0.03" delay="0.5"><Click rect=")") +
                           c.rect + R"("/><Action name="changeflag" set="done"/></Action>)");
        ispy::ISpyZoomActionHandler* handler = handlerOf(action);
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(handler->mClickWidget);
        Kit::Widget* spot = handler->mClickWidget.get();
        action->execute();
        // Zoom-in locked; the wait unlocked, the spot on the board; no hold before the wait.
        EXPECT_EQ(run(ispy::ISpyZoomActionHandler::kWaiting), (Trace{"1 1", "5 0"}));
        EXPECT_TRUE(board.HasWidget(spot));
        EXPECT_EQ(run(-2, 100), Trace{});
        EXPECT_EQ(board.zoomState(), ispy::ISpyZoomActionHandler::kWaiting);

        spot->MouseUp(c.x, c.y);
        if (!c.continues) {
            EXPECT_EQ(run(-2, 100), Trace{});
            EXPECT_TRUE(board.HasWidget(spot));
            EXPECT_EQ(app->GetInputLockCount(), 0);
            // Another button id does nothing either.
            handler->ButtonDepress(7);
            EXPECT_EQ(run(-2, 10), Trace{});
            handler->ButtonDepress(SpecialClickWidget::kButtonId);
        }
        // Locked again from the click through the zoom-out.
        EXPECT_FALSE(board.HasWidget(spot));
        EXPECT_EQ(app->GetInputLockCount(), 1);
        EXPECT_EQ(run(), (Trace{"3 1", "4 1 done", "-1 0 done"}));
    }
}

TEST_F(ZoomActionTest, ASecondZoomWhileOneRunsIsIgnoredAndItsActionsNeverRun) {
    auto first = zoom(R"(<Action name="zoom" time="0.02" delay="0.02"/>)");
    auto second = zoom(R"(<Action name="zoom" time="0.02"><Action name="changeflag" set="done"/></Action>)");
    first->execute();
    board.update();
    second->execute();
    EXPECT_EQ(board.mCalls, (Trace{"startZoom 0,0,0,0 0,0,0,0 0.02 0.02",
                                   "startZoom 0,0,0,0 0,0,0,0 0.02 0.00 handler ignored"}));
    EXPECT_EQ(run(), (Trace{"2 0", "3 0", "4 0", "-1 0"}));
    EXPECT_FALSE(scene.flags().hasFlag("done"));
    // Once the board is free again the same action zooms.
    second->execute();
    EXPECT_EQ(run().back(), "-1 0 done");
}

TEST_F(ZoomActionTest, TheSpotsParticlesSpawnOnlyFromItsPixelsOnTheScreen) {
    std::ofstream("dots.ps")
        << "<System><ParticleEmitter><GeneralSettings name=\"dots\" maxParticles=\"5\""
           " timeForGenerate=\"0\" numGenerateParticle=\"1\"/><VisualParams partType=\"0\"/>"
           "<MovingAandDynamic posType=\"1\"/><GravityAndPhisic/></ParticleEmitter>"
           "<ParticleEmitter><GeneralSettings name=\"more\"/><VisualParams partType=\"0\"/>"
           "<MovingAandDynamic/><GravityAndPhisic/></ParticleEmitter></System>";
    struct Case {
        const char* name;
        const char* rect;
        std::size_t points;
        SpawnPoint first;
        SpawnPoint last;
    };
    const Case cases[] = {
        {"inside", "10,20,3,2", 6, {10, 20}, {12, 21}},
        {"over the corner", "1020,760,100,100", 32, {1020, 760}, {1023, 767}},
        {"left of and above", "-5,-5,7,6", 2, {0, 0}, {1, 0}},
        {"huge", "-2147483647,-2147483647,2147483647,2147483647", 0, {}, {}},
        {"width 0", "0,0,0,0", 0, {}, {}},
        {"all of the screen and more", "-100,-100,5000,5000", 1024u * 768u, {0, 0}, {1023, 767}},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto action = zoom(std::string(R"(<Action name="zoom"><Click path="dots.ps" rect=")") + c.rect +
                           R"("/></Action>)");
        ispy::ISpyZoomActionHandler* handler = handlerOf(action);
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(handler->mParticles);
        ParticleSystem* system = handler->mParticles->getSystem();
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(system->emitters().size(), 2u);
        for (const auto& emitter : system->emitters()) {
            EXPECT_EQ(emitter->mTypeResp, 2);
            EXPECT_EQ(emitter->liveCount(), 0);
            ASSERT_EQ(emitter->spawnPoints().size(), c.points);
            if (c.points == 0) continue;
            EXPECT_EQ(emitter->spawnPoints().front(), c.first);
            EXPECT_EQ(emitter->spawnPoints().back(), c.last);
        }
        // Stopped until the wait begins.
        EXPECT_TRUE(handler->mParticles->isStopped());
        handler->setBoard(&board);
        EXPECT_EQ(handler->onState(ispy::ISpyZoomActionHandler::kHolding),
                  ispy::ISpyZoomActionHandler::kWaiting);
        EXPECT_FALSE(handler->mParticles->isStopped());
        handler->ButtonDepress(SpecialClickWidget::kButtonId);
        EXPECT_TRUE(handler->mParticles->isStopped());
        app->UnlockInput();
    }
    (void)testing::internal::GetCapturedStdout();

    // A file that does not load keeps a wrapper without a system, which does nothing.
    auto missing = zoom(R"(<Action name="zoom"><Click path="gone.ps" rect="0,0,10,10"/></Action>)");
    ispy::ISpyZoomActionHandler* handler = handlerOf(missing);
    ASSERT_TRUE(handler->mParticles);
    EXPECT_EQ(handler->mParticles->getSystem(), nullptr);
    missing->execute();
    EXPECT_EQ(run(ispy::ISpyZoomActionHandler::kWaiting), (Trace{"1 1", "5 0"}));
    handler->draw(nullptr);
    handler->ButtonDepress(SpecialClickWidget::kButtonId);
    EXPECT_EQ(run().back(), "-1 0");
}

TEST_F(ZoomActionTest, AZoomElementNamingItselfAsItsOwnActionIsNotBuiltAgainInsideItself) {
    const std::string script = "zoom: <Script> at line 1 names \"zoom\" as its own action; the zoom inside "
                               "its own list is not built";
    const std::string action = "zoom: <Action> at line 1 names \"zoom\" as its own action; the zoom inside "
                               "its own list is not built";
    struct Case {
        const char* name;
        const char* xml;
        std::size_t listSize;
        std::size_t zoomIndex;
        std::size_t handlerActions;
        Trace log;
    };
    const Case cases[] = {
        {"action children",
         R"(<Script action="zoom"><Action name="changeflag" set="done"/></Script>)",
         2,
         0,
         1,
         {script}},
        {"a click child", "<Script action=\"ZOOM\">\n<Click rect=\"0,0,0,0\"/></Script>", 1, 0, 0, {script}},
        // The child builds its own zoom twice (inside the outer handler and in the list), each
        // stopped once.
        {"nested twice",
         R"(<Script action="zoom"><Action name="zoom" action="zoom"><Click/></Action></Script>)",
         2,
         0,
         1,
         {script, action, action}},
        {"another action",
         R"(<Script action="changeflag" set="x"><Action name="zoom"><Click/></Action></Script>)",
         2,
         1,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->mLog.clear();
        XmlDocument document;
        const XmlNode node = scene_test::parseElement(document, c.xml, "Script");
        ispy::ActionList list;
        list.load(owner, node);
        ASSERT_EQ(list.size(), c.listSize);
        EXPECT_EQ(app->mLog, c.log);
        auto* zoomAction = dynamic_cast<ispy::ZoomAction*>(list[c.zoomIndex]);
        ASSERT_NE(zoomAction, nullptr);
        ASSERT_TRUE(zoomAction->mHandler);
        EXPECT_EQ(zoomAction->mHandler->mActions.size(), c.handlerActions);
        for (const auto& inner : zoomAction->mHandler->mActions) {
            auto* innerZoom = dynamic_cast<ispy::ZoomAction*>(inner);
            if (innerZoom != nullptr && innerZoom->mHandler) {
                EXPECT_TRUE(innerZoom->mHandler->mActions.empty());
            }
        }
    }
}

} // namespace

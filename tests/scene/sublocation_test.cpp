// Sublocations: the base load and the plain fader, embedded scenes (their own files or the
// parent's layers, shared and exported objects, opening and closing over the fader with the
// flags carried both ways), embedded texts, mini-game objects and the screenshot layer. The
// level files are written into the test's own folder.

#include "scene/embedded_ispy.h"
#include "scene/embedded_text.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/minigame_object.h"
#include "scene/scene_keys.h"
#include "scene/screenshot_layer.h"
#include "scene/spec_layer.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"

#include "effects/screenshot_image.h"
#include "game/app_log.h"
#include "game/app_wiring.h"
#include "game/creator_registry.h"
#include "game/tb_app.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// An application whose log lines stay in memory: the override appends to mLog and does not call
// the base, so a test can clear the list, load a level and count the lines that the load produced.
class LoggingApp : public TbApp {
public:
    explicit LoggingApp(AppWiring& wiring) : TbApp("", wiring) {}
    void LogToFile(const std::string& text) override { mLog.push_back(text); }
    Calls mLog;
};

// Records openings and closings in the order they are reported, as "opened drawer" or "closed
// drawer", so one comparison checks the event, the sublocation and the order. The name is copied
// into the entry when the call arrives.
class RecordingHandler : public ispy::SublocationHandler {
public:
    // Left out of the record on purpose: the expected lists in the tests hold opened and closed
    // entries and nothing else.
    void shown(ispy::SubLocationBase* top, ispy::SubLocationBase* sublocation, bool shown) override {}
    void opened(ispy::SubLocationBase* sublocation) override {
        mCalls.push_back("opened " + sublocation->getName());
    }
    void closed(ispy::SubLocationBase* sublocation) override {
        mCalls.push_back("closed " + sublocation->getName());
    }
    Calls mCalls;
};

// A layer whose picture is 200 × 50 (a text on it wraps at that width).
class SizedLayer : public ispy::Layer {
public:
    // The node is not read, so no picture file is needed. The x and y of the element have to take
    // effect outside this override; the embedded text test relies on that with x 30 and y 40.
    [[nodiscard]] graphic::GraphicPtr loadGraphic(const XmlNode& node) override {
        return graphic::GraphicPtr(new effects_test::SizedGraphic(200, 50));
    }
};

// A mini-game layer whose state the test sets.
class GameLayer : public ispy::SpecLayer {
public:
    // Both answers come straight from the fields below, so a test changes the state of the game
    // between two updates and watches what the object handling it does.
    [[nodiscard]] bool isFinished() override { return mFinished; }
    [[nodiscard]] bool isFailed() override { return mFailed; }
    bool mFinished = false;
    bool mFailed = false;
};

// The stream is a temporary, closed at the end of the statement, so a load in the next statement
// reads the complete text. An existing file of that name is replaced.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Fixture with an application, a recording handler and a scene interface. Members are destroyed in
// reverse order, so ui, which points at handler, goes before it, and app goes before the wiring it
// was built with.
class Sublocations : public kit_test::HeadlessAppTest {
protected:
    // The order matters: the base fixture comes first, the keys and layer classes are registered
    // before any level is loaded, and the application exists before its texts and log are attached
    // to it.
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ispy::registerSceneKeys();
        getClassRegistry().registerCreator(
            "sized_test_layer", [] { return std::unique_ptr<im::FactoryObject>(new SizedLayer()); });
        getClassRegistry().registerCreator(
            "game_test_layer", [] { return std::unique_ptr<im::FactoryObject>(new GameLayer()); });
        // Has to be on disk before Texts is built from it below. Goals and embedded texts name the
        // id drawer_goal and are expected to show "Find the coin".
        write("texts.xml", R"(<text id="drawer_goal" value="Find the coin"/>)");
        app = std::make_unique<LoggingApp>(wiring);
        app->texts = std::make_unique<Texts>("texts.xml");
        // Warnings raised while loading end up in game.log in the current folder, which the
        // embedded scene test reads back.
        app->appLog = std::make_unique<AppLog>("./");
        ui.mHandler = &handler;
    }
    void TearDown() override {
        // The creators outlive a single test, while the lambdas installed by the tests capture
        // local variables by reference. Those locals are gone by now, so the creators must be
        // emptied before anything else can call them.
        ispy::setSublocationFaderCreators({});
        // Destroyed here and not left to the fixture's destructor, so that the application is gone
        // before the base fixture tears down what it set up.
        app.reset();
        HeadlessAppTest::TearDown();
    }

    // A plain sublocation loaded from the element.
    std::unique_ptr<ispy::SubLocationBase> loadBase(const std::string& xml) {
        XmlDocument document;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(document.loadFromText(xml, "s.xml"));
        auto sublocation = std::make_unique<ispy::SubLocationBase>();
        // The name "s" is what the handler later records. No parent level or other context is
        // given: the two middle arguments are null, so this helper suits checks of what the
        // element alone decides.
        sublocation->init("s", nullptr, nullptr, document.child("SubLocation"));
        return sublocation;
    }

    // The parent scene with its sublocations: "drawer" (own files), "shelf" (the parent's
    // layer, no fade, closing outside off), "safe" (modal, no fade).
    void writeParent() {
        // The layers of the parent. Tests load room.xml alone, and the objects and sublocations of
        // room_meta.xml come with it, so the two names must keep matching.
        write("room.xml", R"(
            <Layer name="wall" class="rect" rect="0 0 800 600"/>
            <Layer name="door" class="rect" rect="0 0 50 50"/>
            <Layer name="shelf_board" class="rect" rect="300 300 50 50"/>
            <Layer name="vase" class="rect" rect="400 400 10 10"/>
            <Layer name="key" class="rect" rect="500 500 10 10"/>)");
        // Some entries are meant to fail: no layer or object is called "ghost" or "nowhere",
        // "vase" exists in both the room and the drawer, and "button" is excluded from its own
        // export. The type of "safe" is unknown on purpose.
        write("room_meta.xml", R"(
            <Object name="door"/><Object name="vase"/><Object name="key"/>
            <SubLocation name="drawer" type="embedded_ispy" xml="drawer.xml" gate="door" offset="10 5">
                <Object name="key"/><Object name="ghost"/>
                <Export name="coin"/><Export name="vase"/><Export name="button" exclude="button"/>
                <OpenActions><Action name="changeflag" set="element_open"/></OpenActions>
            </SubLocation>
            <SubLocation name="shelf" type="embedded_ispy" no_fade="1" close_outside="0">
                <Layer name="shelf_board"/><Layer name="nowhere"/><Object name="vase"/>
                <Export name="vase"/>
            </SubLocation>
            <SubLocation name="safe" type="no_such_type" modal="1" no_fade="1"/>
            )");
        // The layer "picture" has a position but no rect, so the offset 10 5 from the parent's
        // element can be read from its graphic.
        write("drawer.xml", R"(
            <Layer name="drawer_bg" class="rect" rect="100 100 200 200"/>
            <Layer name="coin" class="rect" rect="150 150 10 10"/>
            <Layer name="vase" class="rect" rect="180 180 10 10"/>
            <Layer name="box" class="rect" rect="200 200 10 10"/>
            <Layer name="button" class="rect" rect="220 220 10 10"/>
            <Layer name="picture" x="7" y="9"/>)");
        // The goal, tags and fade times come from this file, not from the SubLocation element. Its
        // open list sets a different flag from the element's list, so a test can tell that both
        // ran.
        write("drawer_meta.xml", R"(
            <Object name="coin"><Clicker/></Object><Object name="vase"/><Object name="box"/>
            <Object name="button"><Clicker/></Object>
            <Params tags="drawer_tags"><Goal id="drawer_goal"/><Fade effect="plain" time="0.5" time_out="1.5"/></Params>
            <Export><Export name="box"/></Export>
            <StartActions><Action name="changeflag" set="start_kept"/></StartActions>
            <OpenActions><Action name="changeflag" set="meta_open"/></OpenActions>
            <OnSkip><Action name="changeflag" set="skipped"/></OnSkip>
            )");
    }

    ispy::EmbeddedISpy* embedded(ispy::Level& level, const std::string& name) {
        // Gives null both for an unknown name and for a sublocation of another type. The level
        // keeps ownership, so the pointer is good for as long as the level holds the sublocation.
        return dynamic_cast<ispy::EmbeddedISpy*>(level.findSublocation(name));
    }

    AppWiring wiring;
    std::unique_ptr<LoggingApp> app;
    RecordingHandler handler;
    ispy::RecordingSceneInterface ui;
};

// --- base load and the plain fader ------------------------------------------------------

TEST_F(Sublocations, FadeKindsAskTheCreatorsAndTimesFollowTheAttributes) {
    Calls asked;
    // The creator notes the kind and returns null. The load must then fall back to the plain
    // fader, which is why the loop below still requires a fader in each case.
    ispy::setSublocationFaderCreators({[&asked](const std::string& kind, const XmlNode&) {
                                           asked.push_back(kind);
                                           return std::unique_ptr<ispy::SublocationFader>();
                                       },
                                       {}});
    struct Case {
        const char* xml;
        const char* asked; // "" when the plain fader is made without asking
        float timeIn;
        float timeOut;
    };
    // "time" sets both directions, and "time_in" or "time_out" replaces its own one: time 0.5 with
    // time_out 1.5 gives 0.5 and 1.5, time_in 3 with time 1 gives 3 and 1. An empty effect counts
    // as absent, while the unknown "swirl" gets the plain fader without a request.
    const Case cases[] = {
        {R"(<SubLocation/>)", "blur", 0, 0},
        {R"(<SubLocation><Fade/></SubLocation>)", "blur", 0, 0},
        {R"(<SubLocation><Fade effect=""/></SubLocation>)", "blur", 0, 0},
        {R"(<SubLocation><Fade effect="darken"/></SubLocation>)", "darken", 0, 0},
        {R"(<SubLocation><Fade effect="swirl" time="2"/></SubLocation>)", "", 2, 2},
        {R"(<SubLocation><Fade time="0.5" time_out="1.5"/></SubLocation>)", "blur", 0.5f, 1.5f},
        {R"(<SubLocation><Fade time_out="1.5"/></SubLocation>)", "blur", 0, 1.5f},
        {R"(<SubLocation><Fade time_in="3" time="1"/></SubLocation>)", "blur", 3, 1},
    };
    for (const Case& c : cases) {
        asked.clear();
        auto sublocation = loadBase(c.xml);
        ASSERT_NE(sublocation->mFader, nullptr) << c.xml;
        // An empty string in the table stands for no request at all, so it is turned into an empty
        // list and not into a list holding one empty kind.
        EXPECT_EQ(asked, std::string(c.asked).empty() ? Calls{} : Calls{c.asked}) << c.xml;
        EXPECT_FLOAT_EQ(sublocation->mFader->mTimeIn, c.timeIn) << c.xml;
        EXPECT_FLOAT_EQ(sublocation->mFader->mTimeOut, c.timeOut) << c.xml;
    }

    // Without "effect" the application's default kind is asked for.
    app->subLocationEffect = "darken";
    // Cleared once for the two loads that follow, so the final comparison sees both requests in
    // order.
    asked.clear();
    static_cast<void>(loadBase(R"(<SubLocation><Fade/></SubLocation>)"));
    // An unknown default kind is replaced by "blur", unlike an unknown kind written in the
    // element, which leads to the plain fader without asking.
    app->subLocationEffect = "anything";
    static_cast<void>(loadBase(R"(<SubLocation><Fade/></SubLocation>)"));
    EXPECT_EQ(asked, (Calls{"darken", "blur"}));
}

TEST_F(Sublocations, TheCreatorsFaderAndMoveHandlerAreUsed) {
    // Notes when a fade starts. It keeps a reference to the list, which is declared before the
    // sublocation that owns the handler and therefore outlives it.
    class Handler : public ispy::FadeHandler {
    public:
        explicit Handler(Calls& calls) : mCalls(calls) {}
        void fadeStartedIn(ispy::SublocationFader&) override { mCalls.push_back("in"); }
        void fadeStartedOut(ispy::SublocationFader&) override { mCalls.push_back("out"); }
        Calls& mCalls;
    };
    Calls calls;
    ispy::SublocationFader* made = nullptr;
    ispy::setSublocationFaderCreators({[&made](const std::string&, const XmlNode&) {
                                           auto fader = std::make_unique<ispy::SublocationFader>();
                                           // The address is taken before ownership moves to the
                                           // caller, so the test can check that the very same
                                           // fader was installed and not a replacement.
                                           made = fader.get();
                                           return fader;
                                       },
                                       [&calls](const XmlNode& fade) {
                                           // Reading src_pos here shows that the creator receives
                                           // the Fade element itself, not the SubLocation around
                                           // it.
                                           calls.push_back(std::string("src_pos ") +
                                                           fade.getString("src_pos"));
                                           return std::unique_ptr<ispy::FadeHandler>(new Handler(calls));
                                       }});
    auto moving = loadBase(R"(<SubLocation><Fade moving="1" src_pos="3 4"/></SubLocation>)");
    EXPECT_EQ(moving->mFader.get(), made);
    ASSERT_NE(moving->mFader->mMoveHandler, nullptr);
    // No update lies between the two calls: the handler hears of a fade when it starts, not when
    // it ends.
    moving->mFader->fadeIn();
    moving->mFader->fadeOut();
    EXPECT_EQ(calls, (Calls{"src_pos 3 4", "in", "out"}));

    // Not moving: no handler. Without a creator "moving" is read and has no effect.
    EXPECT_EQ(loadBase(R"(<SubLocation><Fade/></SubLocation>)")->mFader->mMoveHandler, nullptr);
    // With both creators empty, the load must cope with a missing function as well as with one
    // that returns null.
    ispy::setSublocationFaderCreators({});
    EXPECT_EQ(loadBase(R"(<SubLocation><Fade moving="1"/></SubLocation>)")->mFader->mMoveHandler, nullptr);
}

TEST_F(Sublocations, TheBaseLoadReadsGoalFlagsInterfaceAndSounds) {
    // An element without attributes gives the defaults: an empty goal, not modal, and the two
    // standard sound names.
    auto plain = loadBase(R"(<SubLocation/>)");
    EXPECT_EQ(plain->goal(), "");
    EXPECT_FALSE(plain->isModal());
    EXPECT_EQ(plain->mShowSound, "sublocation_show");
    EXPECT_EQ(plain->mHideSound, "sublocation_hide");

    // The offset is separated by a semicolon here and by a space in writeParent; both forms are
    // expected to be read, negative numbers included.
    auto full =
        loadBase(R"(<SubLocation modal="1" tags="a=1" offset="3;-4" ambientsId="rain" sound_show="open"
        sound_hide="shut"><Goal id="drawer_goal"/><Interface tags="hud" skip="1" skiptime="2.5"/></SubLocation>)");
    EXPECT_EQ(full->goal(), "Find the coin");
    EXPECT_TRUE(full->isModal());
    EXPECT_EQ(full->mTags, "a=1");
    EXPECT_EQ(full->mOffsetX, 3);
    EXPECT_EQ(full->mOffsetY, -4);
    EXPECT_EQ(full->getAmbientsId(), "rain");
    EXPECT_EQ(full->mShowSound, "open");
    EXPECT_EQ(full->mHideSound, "shut");
    EXPECT_EQ(full->mInterfaceTags, "hud");
    EXPECT_TRUE(full->mSkipAllowed);
    EXPECT_FLOAT_EQ(full->mSkipTime, 2.5f);

    // The base's set-shown only tells the handler.
    full->setShown(&ui, true);
    full->setShown(&ui, false);
    EXPECT_EQ(handler.mCalls, (Calls{"opened s", "closed s"}));
}

// update answers 1 when a fade in has just ended, 2 when a fade out has, and -1 at other times,
// whether idle or still fading. A caller has to act on the 1 or 2 at once, because the next update
// gives -1 again.
TEST_F(Sublocations, ThePlainFaderEndsEachFadeOnceAtItsFirstUpdate) {
    ispy::SublocationFader fader;
    EXPECT_TRUE(fader.isIdle());
    EXPECT_EQ(fader.update(0.1f), -1);
    fader.fadeIn();
    EXPECT_FALSE(fader.isIdle());
    EXPECT_EQ(fader.update(0.1f), 1);
    EXPECT_EQ(fader.update(0.1f), -1);
    fader.fadeOut();
    EXPECT_EQ(fader.update(0.1f), 2);
    EXPECT_EQ(fader.update(0.1f), -1);

    // With graphics, a fade lasts as long as their effectors.
    fader.mFront = graphic::GraphicPtr(new effects_test::SizedGraphic(1, 1));
    fader.mFront->addEffector(
        graphic::EffectorPtr(new effects_test::RecordingEffector(0.0f, 0.25f, false, nullptr)));
    // With steps of 0.1 the elapsed time is 0.1, 0.2 and 0.3, so the third update is the first to
    // pass the effector's 0.25 and report the end.
    fader.fadeIn();
    EXPECT_EQ(fader.update(0.1f), -1);
    EXPECT_EQ(fader.update(0.1f), -1);
    EXPECT_EQ(fader.update(0.1f), 1);
    EXPECT_TRUE(fader.isIdle());
}

// --- embedded scenes -----------------------------------------------------------------------

TEST_F(Sublocations, AnEmbeddedSceneLoadsItsFilesSharesExportsAndWarns) {
    writeParent();
    {
        ispy::Level parent;
        XmlDocument meta;
        parent.load("room.xml", meta, true);
        ispy::EmbeddedISpy* drawer = embedded(parent, "drawer");
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->getGate(), parent.findObject("door"));

        // The key is shared: held by both, owned by the parent, acting in the drawer.
        ispy::Object* key = parent.findObject("key");
        ASSERT_NE(key, nullptr);
        // The comparison is by address: sharing means that both levels hold the same object, not a
        // copy.
        EXPECT_EQ(drawer->findObject("key"), key);
        EXPECT_EQ(key->getLevel(), drawer);
        EXPECT_EQ(key->sublocationName, "drawer");
        // The list of own objects is the ownership side of sharing: the drawer can find the key
        // but must not count it as its own.
        for (const ispy::Object* own : drawer->getOwnObjects())
            EXPECT_NE(own, key);

        // Exports from the element and from the meta file's `Export`; "vase" is taken in the
        // parent already and "button" is excluded: both stay inside.
        ASSERT_NE(parent.findObject("coin"), nullptr);
        EXPECT_EQ(parent.findObject("coin"), drawer->findObject("coin"));
        EXPECT_EQ(parent.findObject("box"), drawer->findObject("box"));
        // Two separate objects with one name: a refused export leaves the parent's vase in place
        // and the drawer's own vase reachable inside.
        EXPECT_NE(parent.findObject("vase"), drawer->findObject("vase"));
        EXPECT_EQ(parent.findObject("button"), nullptr);
        std::vector<std::string> own;
        for (const ispy::Object* object : drawer->getOwnObjects())
            own.push_back(object->getName());
        // Of the drawer's four objects, coin and box have moved out to the parent. The two refused
        // ones stay in file order, followed by the level's own "[top]" object.
        EXPECT_EQ(own, (std::vector<std::string>{"vase", "button", "[top]"}));

        // Params: the goal through the texts, the fade's times, the tags.
        EXPECT_EQ(drawer->goal(), "Find the coin");
        // The drawer is a Level as well as a SubLocationBase, and the qualified name picks the
        // tags that belong to the sublocation side.
        EXPECT_EQ(drawer->ispy::SubLocationBase::mTags, "drawer_tags");
        ASSERT_NE(drawer->mFader, nullptr);
        EXPECT_FLOAT_EQ(drawer->mFader->mTimeIn, 0.5f);
        EXPECT_FLOAT_EQ(drawer->mFader->mTimeOut, 1.5f);
        // The offset moved the own layers.
        EXPECT_FLOAT_EQ(drawer->findLayer("picture")->getGraphic()->mLeftTop.x, 17.0f);
        // The element's position plus the offset: 7 + 10 = 17 across and 9 + 5 = 14 down.
        EXPECT_FLOAT_EQ(drawer->findLayer("picture")->getGraphic()->mLeftTop.y, 14.0f);
        // The meta file's start list stays in the level object's click list, not run.
        EXPECT_EQ(drawer->getLevelObject()->getClickActions().size(), 1u);

        // Without "xml": the parent's layer moved in, the object shared, nothing exported.
        ispy::EmbeddedISpy* shelf = embedded(parent, "shelf");
        ASSERT_NE(shelf, nullptr);
        // Moved and not shared: unlike an object, a layer named by the sublocation can no longer
        // be found in the parent.
        EXPECT_EQ(parent.findLayer("shelf_board"), nullptr);
        EXPECT_NE(shelf->findLayer("shelf_board"), nullptr);
        EXPECT_EQ(shelf->findObject("vase"), parent.findObject("vase"));
        // The vase stays the parent's property, and without files of its own the shelf has no
        // "[top]" object either. The Export in its element therefore changes nothing.
        EXPECT_TRUE(shelf->getOwnObjects().empty());
        EXPECT_EQ(parent.findSublocation("safe")->isModal(), true);
    }
    // Both warning lines in the game log, sublocation name last.
    EXPECT_EQ(readFile("game.log"), "WARNING: Object ghost not found for sublocation drawer\n"
                                    "WARNING: Layer nowhere not found for sublocation shelf\n");
}

TEST_F(Sublocations, OpeningAndClosingOverTheFaderCarriesTheFlagsBothWays) {
    writeParent();
    ispy::Level parent;
    XmlDocument meta;
    parent.load("room.xml", meta, true);
    parent.setSceneInterface(&ui);
    ui.setCurrentLevel(&parent);
    parent.start();
    ispy::EmbeddedISpy* drawer = embedded(parent, "drawer");
    // Two flags in one comma-separated string. The second is there to be cleared inside the
    // drawer, to see whether a removal travels back as well as an addition.
    parent.getFlags().setFlags("outside_flag,cleared_inside");

    EXPECT_TRUE(parent.showSublocation("drawer", true));
    // The current level changes as soon as the fade in starts; the handler hears of the opening
    // when the fade has ended.
    EXPECT_EQ(ui.getCurrentLevel(), drawer);
    EXPECT_TRUE(drawer->getFlags().hasFlag("outside_flag"));
    // Fading in: nothing is found and the level stands still.
    EXPECT_EQ(drawer->objectAt(150, 150), nullptr);
    EXPECT_TRUE(handler.mCalls.empty());
    // A second open does nothing.
    parent.showSublocation("drawer", true);
    // Had the second call saved the current level again, the drawer would now point at itself and
    // closing could not lead back to the room.
    EXPECT_EQ(drawer->mSavedLevel, &parent);

    // The plain fader has no graphics here, so this one short update ends the fade in although the
    // drawer's fade time is 0.5.
    drawer->update(0.01f);
    EXPECT_EQ(handler.mCalls, (Calls{"opened drawer"}));
    drawer->update(0.01f); // the open lists are deferred to the end of an update
    EXPECT_TRUE(drawer->getFlags().hasFlag("meta_open"));
    EXPECT_TRUE(drawer->getFlags().hasFlag("element_open"));
    // Opening runs the open lists and leaves the start list alone.
    EXPECT_FALSE(drawer->getFlags().hasFlag("start_kept"));

    // Inside: the hit layer's object, or the outside object beside every layer.
    EXPECT_EQ(drawer->objectAt(155, 155), drawer->findObject("coin"));
    EXPECT_EQ(drawer->objectAt(110, 110), nullptr); // the background has no object
    // The point lies beside the drawer's background. The room's wall covers it, but the search
    // does not go on into the parent: it ends at the drawer's own outside object.
    ispy::Object* outside = drawer->objectAt(700, 10);
    EXPECT_EQ(outside, drawer->getOwnObject());
    EXPECT_TRUE(outside->Enabled);
    EXPECT_TRUE(outside->Active);

    drawer->getFlags().setFlags("found_inside");
    drawer->getFlags().clearFlags("cleared_inside");
    // The effect of skipping is checked after an update, since its list sets the flag no later
    // than the end of that update.
    drawer->skip();
    drawer->update(0.01f);
    EXPECT_TRUE(drawer->getFlags().hasFlag("skipped"));

    // A click outside closes it; the fade runs out at the next update.
    outside->runClick();
    // The click only starts the fade out. Until an update ends it, the drawer remains the current
    // level and the handler has not been told.
    EXPECT_EQ(ui.getCurrentLevel(), drawer);
    drawer->update(0.01f);
    EXPECT_EQ(handler.mCalls, (Calls{"opened drawer", "closed drawer"}));
    EXPECT_EQ(ui.getCurrentLevel(), &parent);
    // Cleared on closing, so the drawer counts as closed and can be opened again further down.
    EXPECT_EQ(drawer->mSavedLevel, nullptr);
    EXPECT_TRUE(parent.getFlags().hasFlag("found_inside"));
    EXPECT_TRUE(parent.getFlags().hasFlag("outside_flag"));
    // The parent takes over the drawer's flags as they are. Merely adding them to its own would
    // have kept this one set.
    EXPECT_FALSE(parent.getFlags().hasFlag("cleared_inside"));

    // Opened again, it completes and hides itself (through the parent).
    parent.showSublocation("drawer", true);
    // The fade in has to end before the drawer is completed; the update after onComplete then ends
    // the fade out.
    drawer->update(0.01f);
    drawer->onComplete();
    drawer->update(0.01f);
    EXPECT_EQ(ui.getCurrentLevel(), &parent);
}

TEST_F(Sublocations, WithoutFadeAndWithCloseOutsideOffOrModal) {
    writeParent();
    ispy::Level parent;
    XmlDocument meta;
    parent.load("room.xml", meta, true);
    parent.setSceneInterface(&ui);
    ui.setCurrentLevel(&parent);
    parent.start();

    // no_fade: open at once; close_outside off: the outside object neither enabled nor active.
    ispy::EmbeddedISpy* shelf = embedded(parent, "shelf");
    // No update is needed between opening, checking and closing: without a fade the handler is
    // told and the level changes within the call itself.
    parent.showSublocation("shelf", true);
    EXPECT_EQ(handler.mCalls, (Calls{"opened shelf"}));
    EXPECT_EQ(ui.getCurrentLevel(), shelf);
    // The point misses the board and the vase. The outside object is still returned and not null,
    // but it is switched off so that a click on it cannot close the shelf.
    ispy::Object* outside = shelf->objectAt(10, 10);
    ASSERT_EQ(outside, shelf->getOwnObject());
    EXPECT_FALSE(outside->Enabled);
    EXPECT_FALSE(outside->Active);
    EXPECT_FALSE(outside->isClickable(false));
    parent.showSublocation("shelf", false);
    EXPECT_EQ(handler.mCalls, (Calls{"opened shelf", "closed shelf"}));
    EXPECT_EQ(ui.getCurrentLevel(), &parent);

    // Modal: a click outside does nothing.
    ispy::EmbeddedISpy* safe = embedded(parent, "safe");
    parent.showSublocation("safe", true);
    EXPECT_EQ(ui.getCurrentLevel(), safe);
    safe->objectAt(10, 10)->runClick();
    safe->update(0.01f);
    EXPECT_EQ(ui.getCurrentLevel(), safe);
}

// Exporting everything leaves the own level's "[top]" object inside: the parent makes its own,
// and a merge that deletes the parent's earlier "[top]" objects leaves the sublocation whole.
TEST_F(Sublocations, ExportingEverythingKeepsTheOwnTopObjectInside) {
    write("hall.xml", R"(<Layer name="wall" class="rect" rect="0 0 800 600"/>)");
    write(
        "hall_meta.xml",
        R"(<SubLocation name="nook" type="embedded_ispy" xml="nook.xml"><ExportAll all="1"/></SubLocation>)");
    write("nook.xml", R"(<Layer name="cup" class="rect" rect="10 10 10 10"/>)");
    write("nook_meta.xml", R"(<Object name="cup"/>)");
    // Declared outside the block so that it outlives the parent: what it took over in the merge
    // must still be usable after the parent has been destroyed.
    ispy::Level merged;
    {
        ispy::Level parent;
        XmlDocument meta;
        parent.load("hall.xml", meta, true);
        ispy::EmbeddedISpy* nook = embedded(parent, "nook");
        ASSERT_NE(nook, nullptr);
        ASSERT_NE(nook->topObject(), nullptr);
        EXPECT_NE(parent.topObject(), nook->topObject());
        EXPECT_EQ(parent.findObject("cup"), nook->findObject("cup"));
        // Exactly one: an exported "[top]" of the nook would make it two, and the parent would
        // then hold an object that the nook still relies on.
        int tops = 0;
        for (const auto& object : parent.getObjects())
            tops += object->getName() == "[top]" ? 1 : 0;
        EXPECT_EQ(tops, 1);
        merged.mergeLevel(parent);
    }
    ASSERT_NE(merged.findSublocation("nook"), nullptr);
    EXPECT_NE(merged.topObject(), nullptr);
}

// A sublocation inside a sublocation shares an object of the middle one: going away, the inner
// one lets go of it before the middle one deletes its own objects.
TEST_F(Sublocations, ANestedSublocationSharingAnObjectGoesAwayFirst) {
    write("yard.xml", R"(<Layer name="ground" class="rect" rect="0 0 800 600"/>)");
    write("yard_meta.xml", R"(<SubLocation name="shed" type="embedded_ispy" xml="shed.xml"/>)");
    write("shed.xml", R"(<Layer name="bench" class="rect" rect="10 10 100 20"/>)");
    write("shed_meta.xml", R"(<Object name="bench"/>
        <SubLocation name="drawer" type="embedded_ispy" xml="drawer2.xml"><Object name="bench"/></SubLocation>)");
    write("drawer2.xml", R"(<Layer name="nail" class="rect" rect="0 0 5 5"/>)");
    {
        // The end of the block is part of the test. Nothing is asserted after it; the levels have
        // to be destroyed without touching an object that is already deleted.
        ispy::Level yard;
        XmlDocument meta;
        yard.load("yard.xml", meta, true);
        ispy::EmbeddedISpy* shed = embedded(yard, "shed");
        ASSERT_NE(shed, nullptr);
        ispy::EmbeddedISpy* drawer = embedded(*shed, "drawer");
        ASSERT_NE(drawer, nullptr);
        ASSERT_NE(shed->findObject("bench"), nullptr);
        EXPECT_EQ(drawer->findObject("bench"), shed->findObject("bench"));
    }
}

TEST_F(Sublocations, ALevelThatEmbedsItselfStopsAtTheNestingBound) {
    write("loop.xml", R"(<Layer name="bg" class="rect" rect="0 0 10 10"/>)");
    write("loop_meta.xml", R"(<SubLocation name="again" type="embedded_ispy" xml="loop.xml"/>)");
    // Drops the lines logged during set-up, so the count at the end covers this load alone.
    app->mLog.clear();
    {
        ispy::Level level;
        XmlDocument meta;
        level.load("loop.xml", meta, true);
        int depth = 0;
        const ispy::Level* at = &level;
        // Follows the first sublocation of each level downwards. The outermost level is not
        // counted, so depth is the number of embedded levels.
        while (!at->getSublocations().empty()) {
            at = dynamic_cast<const ispy::EmbeddedISpy*>(at->getSublocations()[0].get());
            ASSERT_NE(at, nullptr);
            ++depth;
        }
        // One more than the bound, because the refused level still exists but is empty. With a
        // bound of 3, three embedded levels would load the file and the fourth would hold nothing,
        // which also ends the chain.
        EXPECT_EQ(depth, ispy::EmbeddedISpy::kMaxNesting + 1);
        // The deepest is empty.
        EXPECT_TRUE(at->getLayers().empty());
    }
    int lines = 0;
    for (const std::string& line : app->mLog)
        if (line.find("loop.xml not loaded") != std::string::npos) ++lines;
    // One line, since the refused level has no sublocations that could be refused in turn.
    EXPECT_EQ(lines, 1);
}

TEST_F(Sublocations, EmbeddedTextsSitOnTheirLayerAndWrapAtItsWidth) {
    write("desk.xml", R"(<Layer name="plate" class="sized_test_layer" x="30" y="40"/>)");
    // The desk and the hall need files that parse but add nothing, hence the unknown element.
    write("desk_meta.xml", "<Nothing/>");
    write("hall.xml", "<Nothing/>");
    // Four cases in order: the width taken from the layer, a width of its own, a layer that does
    // not exist, and no layer at all.
    write("hall_meta.xml", R"(<SubLocation name="desk" type="embedded_text" xml="desk.xml">
        <Text text="drawer_goal" on_layer="plate" x="5" y="6" color="FF0000FF"/>
        <Text text="drawer_goal" on_layer="plate" width="120" scale="2"/>
        <Text text="drawer_goal" on_layer="nothing" x="1" y="2" width="120"/>
        <Text text="drawer_goal" x="3" y="4"/></SubLocation>)");
    ispy::Level hall;
    XmlDocument meta;
    hall.load("hall.xml", meta, true);
    auto* desk = dynamic_cast<ispy::EmbeddedText*>(hall.findSublocation("desk"));
    ASSERT_NE(desk, nullptr);
    ASSERT_EQ(desk->mTexts.size(), 4u);
    EXPECT_EQ(desk->mTexts[0]->getText(), "Find the coin");
    EXPECT_EQ(desk->mTexts[0]->mWidth, 200);
    // The layer's position plus the text's own: 30 + 5 = 35 across and 40 + 6 = 46 down.
    EXPECT_FLOAT_EQ(desk->mTexts[0]->mLeftTop.x, 35.0f);
    EXPECT_FLOAT_EQ(desk->mTexts[0]->mLeftTop.y, 46.0f);
    // In FF0000FF the second pair is 00, so a red of 255 rules out reading the string as alpha
    // first and red second.
    EXPECT_EQ(desk->mTexts[0]->mColor.mRed, 255);
    // The text's own width wins over the 200 of the layer.
    EXPECT_EQ(desk->mTexts[1]->mWidth, 120);
    EXPECT_FLOAT_EQ(desk->mTexts[1]->mXScale, 2.0f);
    // A layer that is not there: the position unchanged, the width not applied.
    EXPECT_EQ(desk->mTexts[2]->mWidth, 1024);
    EXPECT_EQ(desk->mTexts[3]->mWidth, 1024);
    EXPECT_FLOAT_EQ(desk->mTexts[3]->mLeftTop.x, 3.0f);
}

// --- mini-game objects and the screenshot layer ----------------------------------------------

TEST_F(Sublocations, AMinigameObjectFiresOnceAndIsFoundWhileItsGameRuns) {
    write("games.xml", R"(
        <Layer name="game" class="game_test_layer"/><Layer name="plain" class="rect" rect="0 0 1 1"/>)");
    // "blind" names a layer that is not a mini-game, so it ends up without a game and its list
    // must never run.
    write("games_meta.xml", R"(
        <Object name="watch" class="minigame_handler" minigame="game">
            <OnComplete><Action name="changeflag" set="won"/></OnComplete>
            <OnFail><Action name="changeflag" set="lost"/></OnFail></Object>
        <Object name="blind" class="minigame_handler" minigame="plain">
            <OnComplete><Action name="changeflag" set="never"/></OnComplete></Object>)");
    ispy::Level level;
    XmlDocument meta;
    level.load("games.xml", meta, true);
    auto* game = dynamic_cast<GameLayer*>(level.findLayer("game"));
    auto* watch = dynamic_cast<ispy::MinigameObject*>(level.findObject("watch"));
    ASSERT_NE(game, nullptr);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(dynamic_cast<ispy::MinigameObject*>(level.findObject("blind"))->mMinigame, nullptr);

    // Running while visible.
    EXPECT_EQ(level.activeMinigameObject(), watch);
    game->Visible = false;
    EXPECT_EQ(level.activeMinigameObject(), nullptr);
    game->Visible = true;

    level.update(0.01f);
    EXPECT_FALSE(level.getFlags().hasFlag("won"));
    game->mFinished = true;
    // Two updates: the first lets the object notice the finished game, and the second leaves time
    // for a deferred action list to run.
    level.update(0.01f);
    level.update(0.01f);
    EXPECT_TRUE(level.getFlags().hasFlag("won"));
    EXPECT_FALSE(level.getFlags().hasFlag("lost"));
    // Going inactive is what limits the object to one firing, although the game keeps reporting
    // that it is finished.
    EXPECT_FALSE(watch->Active);
    EXPECT_EQ(level.activeMinigameObject(), nullptr);
    // Without clearing the flag, a second firing could not be told apart from the first.
    level.getFlags().clearFlags("won");
    level.update(0.01f);
    level.update(0.01f);
    EXPECT_FALSE(level.getFlags().hasFlag("won"));
    EXPECT_FALSE(level.getFlags().hasFlag("never"));

    // A failed game runs the other list.
    watch->Active = true;
    // The game is still marked finished as well, so this also fixes the order of the two: a
    // failure wins and the completion list stays silent.
    game->mFailed = true;
    level.update(0.01f);
    level.update(0.01f);
    EXPECT_TRUE(level.getFlags().hasFlag("lost"));
    EXPECT_FALSE(level.getFlags().hasFlag("won"));
}

TEST_F(Sublocations, TheScreenshotLayerShowsACaptureBlurredByOnePixelAndNotDarkened) {
    // The fallback returns null, so a class name that is not registered shows up as a failed
    // assertion below. product owns the layer, and the two raw pointers must not be used after it
    // is gone.
    auto product =
        getClassRegistry().create("screenshot", [] { return std::unique_ptr<im::FactoryObject>(); });
    auto* layer = dynamic_cast<ispy::ScreenShotLayer*>(product.get());
    ASSERT_NE(layer, nullptr);
    auto* capture = dynamic_cast<graphic::ScreenshotImage*>(layer->getGraphic());
    ASSERT_NE(capture, nullptr);
    // One white pixel on black: a 3 × 3 box spreads it to 255 / 3 / 3 = 28 in the middle (a
    // plain copy would keep 255; a wider box or a darkening divisor would give less).
    std::vector<std::uint32_t> screen(3 * 3, 0xFF000000u);
    // Index 4 is row 1, column 1 of the 3 × 3 picture, its centre.
    screen[4] = 0xFFFFFFFFu;
    capture->buildFrom(screen.data(), 3, 3);
    ASSERT_TRUE(capture->mImage);
    EXPECT_EQ(effects_test::pixelAt(*capture->mImage, 1, 1), 0xFF1C1C1Cu);
    // The corner's box also reaches the white centre, and its divisor stays 3 in each direction at
    // the edge: dividing by the two pixels inside the picture would give 255 / 2 / 2 = 63, not 28.
    EXPECT_EQ(effects_test::pixelAt(*capture->mImage, 0, 0), 0xFF1C1C1Cu);
}

} // namespace

// The cursor set: reading the cursor file (ids, names, pictures, hot spots, system cursors),
// the defaults of the built-in ids, the selection rules (freeze, refresh, aliases, missing
// ids), activation per mode, the lock and the custom-cursor switch.

#include "boards/cursor_container.h"

#include "tests/boards/cursor_test_support.h"

#include "game/xml_document.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using cursor_test::RecordingHost;
using Cursors::Cursor;
using Cursors::CursorContainer;

platform::CursorHandle systemHandle(int id) {
    return static_cast<platform::CursorHandle>(id);
}

class CursorContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.sizes = {
            {"cur/32", {32, 32}}, {"cur/64", {64, 64}}, {"cur/96", {96, 96}}, {"cur/anim.xml", {40, 20}}};
        host.container = &set;
    }
    // Builds the set from the children of a `Cursors` element, as the application does.
    void load(const std::string& cursors) {
        cursor_test::writeFile("globals.xml", "<Cursors>" + cursors + "</Cursors>");
        const XmlDocument document("globals.xml");
        set.clear();
        set.registerBuiltInNames();
        set.loadFromXml(document.child("Cursors"));
    }

    RecordingHost host;
    CursorContainer set{host};
};

TEST_F(CursorContainerTest, BuiltInNamesAndTheirSystemCursors) {
    set.registerBuiltInNames();
    struct Case {
        const char* name;
        int id;
        int systemId;
    };
    const Case kCases[] = {
        {"pointer", 0, platform::IDC_ARROW},
        {"hand", 1, platform::IDC_HAND},
        {"drag", 2, platform::IDC_HAND},
        {"text", 3, platform::IDC_IBEAM},
        {"circle_slash", 4, platform::IDC_NO},
        {"sizeall", 5, platform::IDC_SIZEALL},
        {"sizenesw", 6, platform::IDC_SIZENESW},
        {"sizens", 7, platform::IDC_SIZENS},
        {"sizenwse", 8, platform::IDC_SIZENWSE},
        {"sizewe", 9, platform::IDC_SIZEWE},
        {"wait", 10, platform::IDC_WAIT},
        {"none", 11, 0},
        {"custom", 12, 0},
        {"clickup", 13, platform::IDC_HAND},
        {"clickdown", 14, platform::IDC_ARROW},
        {"stop", 15, platform::IDC_ARROW},
        {"uparrow", 121, platform::IDC_UPARROW},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set.idOf(c.name), c.id);
        EXPECT_EQ(set.nameOf(c.id), c.name);
        EXPECT_TRUE(set.isBuiltInId(c.id));
        EXPECT_EQ(Cursors::systemCursorIdFor(c.id), c.systemId);
    }
    EXPECT_EQ(set.idOf("Pointer"), -1);
    EXPECT_EQ(set.nameOf(16), "");
    EXPECT_FALSE(set.isBuiltInId(16));
    EXPECT_EQ(Cursors::systemCursorIdFor(16), platform::IDC_ARROW);
}

TEST_F(CursorContainerTest, TheFileGivesIdsModesHotSpotsAndSystemCursors) {
    load(R"(<Cursor name="hand" img="cur/32" hotSpot="5,7" />
            <Cursor name="sparkle" img="cur/64" />
            <Cursor name="big" img="cur/96" hotSpot="48 48" />
            <Cursor name="spinner" img="cur/anim.xml" angle="90" />
            <Cursor name="sparkle2" winCursorId="text" />
            <Cursor name="odd" winCursorId="sparkle" />
            <Cursor name="filed" img="cur/32" winCursorFile="cursors/busy.cur" />
            <Cursor img="cur/32" />
            <Cursor name="missing" img="cur/nothing" />)");

    // "hand" with an image replaces the built-in hand: a widget-drawn graphic whose offset
    // puts the hot spot on the point the graphic is centred on.
    Cursor* hand = set.findCursor(1);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->mOwnMode, Cursors::kWidgetGraphic);
    ASSERT_TRUE(hand->mGraphic);
    EXPECT_EQ(hand->getHotSpot(), (std::pair<int, int>(11, 9)));
    EXPECT_FLOAT_EQ(hand->mGraphic->mOffset.x, 11);
    EXPECT_FLOAT_EQ(hand->mGraphic->mOffset.y, 9);

    // Names not registered take ids from 16 on, in order.
    EXPECT_EQ(set.idOf("sparkle"), 16);
    EXPECT_EQ(set.findCursor(16)->mOwnMode, Cursors::kWidgetGraphic); // 64 x 64: the widget draws it
    EXPECT_EQ(set.idOf("big"), 17);
    EXPECT_EQ(set.findCursor(17)->mOwnMode, Cursors::kDisplayImage); // 96 x 96: the display draws it
    EXPECT_EQ(set.findCursor(17)->getHotSpot(), (std::pair<int, int>(0, 0)));

    Cursor* spinner = set.findCursor(set.idOf("spinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_NE(spinner->getAnimatedGraphic(), nullptr);
    EXPECT_EQ(spinner->mOwnMode, Cursors::kWidgetGraphic);
    EXPECT_NEAR(spinner->mGraphic->mRotation, 3.1415927f / 2, 1e-6);
    EXPECT_EQ(spinner->getHotSpot(), (std::pair<int, int>(0, 0)));

    // Without a picture: a system cursor, with the handle of a built-in name only.
    Cursor* textLike = set.findCursor(set.idOf("sparkle2"));
    EXPECT_EQ(textLike->mOwnMode, Cursors::kSystemCursor);
    EXPECT_EQ(textLike->mHandle, systemHandle(platform::IDC_IBEAM));
    EXPECT_EQ(set.findCursor(set.idOf("odd"))->mHandle, platform::CursorHandle::None);

    // A cursor file forces a system cursor.
    Cursor* filed = set.findCursor(set.idOf("filed"));
    EXPECT_EQ(filed->mOwnMode, Cursors::kSystemCursor);
    EXPECT_EQ(filed->mHandle, RecordingHost::kFileCursor);
    EXPECT_EQ(host.files, (std::vector<std::string>{"cursors/busy.cur"}));

    // No id and no name: skipped. A picture that does not load leaves a cursor without graphic.
    Cursor* missing = set.findCursor(set.idOf("missing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->mGraphic);

    // Every built-in id has a cursor; the defaults are system cursors.
    for (int id : {0, 2, 3, 10, 11, 12, 13, 14, 15, 121}) {
        SCOPED_TRACE(id);
        ASSERT_NE(set.findCursor(id), nullptr);
        EXPECT_EQ(set.findCursor(id)->mOwnMode, Cursors::kSystemCursor);
        EXPECT_FALSE(set.findCursor(id)->mGraphic);
    }
    EXPECT_EQ(set.cursorCount(), 17u + 7u);
}

TEST_F(CursorContainerTest, NumberedCursorsGetTheirNameAndLaterNamesComeAfterThem) {
    struct Case {
        const char* file;
        int namedId;
    };
    // A numbered cursor never lets a later name take a built-in id or one already given.
    const Case kCases[] = {
        {R"(<Cursor name="first" />)", 16},
        {R"(<Cursor id="5" img="cur/32" /><Cursor name="first" />)", 16},
        {R"(<Cursor id="40" img="cur/32" /><Cursor name="first" />)", 41},
        {R"(<Cursor name="a" /><Cursor id="16" /><Cursor name="first" />)", 17},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        load(c.file);
        EXPECT_EQ(set.idOf("first"), c.namedId);
    }
    load(R"(<Cursor id="40" img="cur/32" />)");
    EXPECT_EQ(set.idOf("CurId_40"), 40);
    EXPECT_EQ(set.nameOf(40), "CurId_40");
    ASSERT_NE(set.findCursor(40), nullptr);
    EXPECT_EQ(set.findCursor(40)->mOwnMode, Cursors::kWidgetGraphic);
}

TEST_F(CursorContainerTest, ActivationShowsEachModeItsWay) {
    load(R"(<Cursor name="hand" img="cur/32" />
            <Cursor name="big" img="cur/96" />
            <Cursor name="spinner" img="cur/anim.xml" />
            <Cursor name="text" winCursorId="wait" />)");

    set.setCursor(1, false); // widget-drawn: no system cursor, no display image
    EXPECT_EQ(set.mCurrentId, 1);
    EXPECT_EQ(host.shownSystemCursor, platform::CursorHandle::None);
    EXPECT_FALSE(host.systemCursorShown);
    EXPECT_FALSE(host.displayImage);

    set.setCursor(set.idOf("big"), false); // display-drawn: its image goes to the display
    EXPECT_EQ(host.displayImage, set.findCursor(set.idOf("big"))->mGraphic->getImage());
    EXPECT_EQ(host.imageChanges, 1);
    EXPECT_FALSE(host.systemCursorShown);

    set.setCursor(3, false); // system cursor with its own handle; the display image goes
    EXPECT_EQ(host.shownSystemCursor, systemHandle(platform::IDC_WAIT));
    EXPECT_TRUE(host.systemCursorShown);
    EXPECT_FALSE(host.displayImage);
    EXPECT_EQ(host.imageChanges, 2);

    set.setCursor(13, false); // a default: the system cursor of its id
    EXPECT_EQ(host.shownSystemCursor, systemHandle(platform::IDC_HAND));
    set.setCursor(11, false); // "none"
    EXPECT_EQ(host.shownSystemCursor, platform::CursorHandle::None);
    EXPECT_TRUE(host.systemCursorShown);

    auto* spinner =
        static_cast<cursor_test::SizedAnimation*>(set.findCursor(set.idOf("spinner"))->mGraphic.get());
    set.setCursor(set.idOf("spinner"), false); // an animation starts again
    EXPECT_EQ(spinner->plays, 1);
}

TEST_F(CursorContainerTest, SelectionRules) {
    load(R"(<Cursor name="pointer" img="cur/32" /><Cursor name="pointer_penalty" img="cur/64" />)");
    const int penalty = set.idOf("pointer_penalty");
    set.setCursor(0, false);
    EXPECT_EQ(set.mCurrentId, 0);

    // A refresh of another id, and an id without a cursor, change nothing.
    set.setCursor(2, true);
    EXPECT_EQ(set.mCurrentId, 0);
    set.setCursor(99, false);
    EXPECT_EQ(set.mCurrentId, 0);

    // Asking for the current id again activates nothing; a refresh does.
    host.shownSystemCursor = systemHandle(1);
    set.setCursor(0, false);
    EXPECT_EQ(host.shownSystemCursor, systemHandle(1));
    set.setCursor(0, true);
    EXPECT_EQ(host.shownSystemCursor, platform::CursorHandle::None);

    // The wrong-click penalty: an alias pointer → pointer_penalty, shown and frozen.
    set.setAlias(0, penalty);
    EXPECT_EQ(set.aliasOf(0), penalty);
    set.setCursor(0, false);
    EXPECT_EQ(set.mCurrentId, penalty);
    set.mFrozen = true;
    set.setCursor(13, false);
    EXPECT_EQ(set.mCurrentId, penalty);
    // Its end: the alias removed, unfrozen, the pointer shown.
    set.removeAlias(0);
    set.mFrozen = false;
    set.setCursor(0, false);
    EXPECT_EQ(set.mCurrentId, 0);
}

TEST_F(CursorContainerTest, TheLockHidesTheCursorAndShowsTheOneAskedForMeanwhileOnRelease) {
    load(R"(<Cursor name="pointer" img="cur/32" /><Cursor name="hand" img="cur/64" />)");
    set.setCursor(0, false);

    // Taken as the application takes it: cursor 11 shown, then the count set.
    set.setCursor(11, false);
    set.takeLock(0);
    set.takeLock(1); // a second lock changes nothing
    EXPECT_EQ(set.mLockCount, 1);
    EXPECT_EQ(set.mSavedId, 0);

    // Requests while locked change the current id without showing it.
    host.shownSystemCursor = systemHandle(5);
    set.setCursor(1, false);
    EXPECT_EQ(set.mCurrentId, 1);
    EXPECT_EQ(host.shownSystemCursor, systemHandle(5));

    // Released: the saved cursor is asked for again (it differs from the current one), then
    // shown.
    set.releaseLock();
    EXPECT_FALSE(set.isLocked());
    EXPECT_EQ(host.requests, (std::vector<int>{0}));
    EXPECT_EQ(set.mCurrentId, 0);
    EXPECT_EQ(host.shownSystemCursor, platform::CursorHandle::None);
    set.releaseLock(); // nothing to release
    EXPECT_EQ(set.mLockCount, 0);
    EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(CursorContainerTest, WithCustomCursorsOffEveryCursorIsASystemCursor) {
    load(R"(<Cursor name="hand" img="cur/32" />
            <Cursor name="busy" img="cur/96" winCursorId="wait" />)");
    set.setCursor(1, false);
    EXPECT_EQ(host.shownSystemCursor, platform::CursorHandle::None);

    set.setCustomCursors(false);
    EXPECT_FALSE(set.mCustomEnabled);
    EXPECT_EQ(host.shownSystemCursor, systemHandle(platform::IDC_HAND));
    EXPECT_TRUE(host.systemCursorShown);
    set.setCursor(set.idOf("busy"), false);
    EXPECT_EQ(host.shownSystemCursor, systemHandle(platform::IDC_WAIT));
    EXPECT_FALSE(host.displayImage);

    set.setCustomCursors(true);
    EXPECT_EQ(host.displayImage, set.findCursor(set.idOf("busy"))->mGraphic->getImage());
    EXPECT_EQ(host.shownSystemCursor, platform::CursorHandle::None);
}

TEST_F(CursorContainerTest, WithoutACursorsElementTheSetIsEmpty) {
    cursor_test::writeFile("globals.xml", "<Tama featureOn=\"0\"/>");
    const XmlDocument document("globals.xml");
    set.registerBuiltInNames();
    ASSERT_FALSE(document.child("Cursors").isValid());
    EXPECT_EQ(set.cursorCount(), 0u);
    set.setCursor(0, false);
    EXPECT_EQ(set.mCurrentId, -1);
    EXPECT_EQ(set.getCurrentCursor(), nullptr);
}

} // namespace

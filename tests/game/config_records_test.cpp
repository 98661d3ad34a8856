/*
 * Checks how the game's settings records are filled from XML: global values, feature unlocks,
 * paths and video settings, the preload list and the message font. A test gets its document from a
 * fixture file or from inline text, hands it or one of its child nodes to a record, and compares
 * the fields. The fixtures cover filled-in files, while the short inline texts show what a missing
 * element or attribute does. Several tests read twice into one record, because some fields fall
 * back to a default on each read and others keep what they had.
 */
#include "game/game_config.h"
#include "game/game_features_unlock_info.h"
#include "game/globals_config.h"
#include "game/message_font_config.h"
#include "game/preload_list.h"
#include "game/xml_document.h"

#include "tests/base/data_log_capture.h"
#include "tests/game/test_files.h"

#include <gtest/gtest.h>

namespace {

// ASSERT macros need a function that returns void, so a fixture that fails to load is reported
// with its name and the test goes on with an unloaded document.
XmlDocument fixture(const std::string& name) {
    XmlDocument document(fixturePath(name));
    EXPECT_TRUE(document.isLoaded()) << name;
    return document;
}

// The text may hold several top-level elements. The name "inline.xml" is what the log check
// further down expects to find in the message.
XmlDocument fromText(const std::string& text) {
    XmlDocument document;
    EXPECT_TRUE(document.loadFromText(text, "inline.xml"));
    return document;
}

TEST(GlobalsConfig, ReadsEveryValue) {
    GlobalsConfig globals;
    globals.read(fixture("globals.xml"));
    EXPECT_TRUE(globals.petFeatureOff);
    EXPECT_TRUE(globals.nextLevelPreload);
    EXPECT_FLOAT_EQ(globals.blinkPrewait, 0.5f);
    EXPECT_FLOAT_EQ(globals.blinkScale, 1.25f);
    EXPECT_EQ(globals.blinksCount, 3);
    EXPECT_FLOAT_EQ(globals.blinkDurStart, 0.2f);
    EXPECT_FLOAT_EQ(globals.blinkDurEnd, 0.4f);
    EXPECT_FLOAT_EQ(globals.blinkPause, 0.1f);
    EXPECT_FLOAT_EQ(globals.hintFadeOut, 1.5f);
    EXPECT_FLOAT_EQ(globals.hintWayToFadeOut, 0.75f);
    EXPECT_EQ(globals.maxClicks, 5);
    EXPECT_EQ(globals.subLocationBackground, Kit::Color(0, 0, 0, 128));
    EXPECT_FLOAT_EQ(globals.subLocationTime, 0.3f);
    EXPECT_FALSE(globals.subLocationCloseOutside);
    EXPECT_EQ(globals.subLocationEffect, "fade");
    EXPECT_FLOAT_EQ(globals.windowAnimationTime, 0.25f);
    EXPECT_EQ(globals.environmentalsGroup, "env");
    EXPECT_EQ(globals.ambientsGroup, "amb");
}

// Three kinds of absence are told apart: an attribute missing from a present element, an element
// missing, and a document that did not load. The pet shows the difference: a Tama element without
// featureOn switches it off, while no Tama element at all leaves it on.
TEST(GlobalsConfig, DefaultsAndValuesThatStay) {
    GlobalsConfig globals;
    // 9 differs from the built-in 3, so the check below can tell a value left alone from one reset
    // to its default.
    globals.maxClicks = 9;
    globals.read(fromText("<Penalties/><SubLocation/><Tama/>"));
    // Tama present without featureOn reads false: the pet is switched off.
    EXPECT_TRUE(globals.petFeatureOff);
    EXPECT_TRUE(globals.nextLevelPreload);
    EXPECT_EQ(globals.maxClicks, 9);
    EXPECT_EQ(globals.subLocationBackground, Kit::Color(0, 0, 0, 0));
    EXPECT_TRUE(globals.subLocationCloseOutside);
    EXPECT_EQ(globals.subLocationEffect, "blur");
    EXPECT_FLOAT_EQ(globals.windowAnimationTime, 0.5f);

    // Keeps whatever opening the missing file prints out of the test output. GoogleTest allows one
    // stdout capture at a time, so the two calls must stay paired.
    testing::internal::CaptureStdout();
    const XmlDocument missing("no/such/globals.xml");
    testing::internal::GetCapturedStdout();
    GlobalsConfig fresh;
    fresh.read(missing);
    // Reading a document that did not load leaves a new record at its built-in values.
    EXPECT_FALSE(fresh.petFeatureOff);
    EXPECT_TRUE(fresh.nextLevelPreload);
    EXPECT_EQ(fresh.maxClicks, 3);
    EXPECT_EQ(fresh.subLocationEffect, "blur");

    struct Case {
        const char* time;
        float expected;
    };
    // A time that is too small gives the default instead of being clamped: 0.005 and -1 both
    // become 0.5, while 0.01 is the smallest value here that is kept. Each entry spells out Case
    // because the list's type is deduced from its elements.
    for (const Case& c : {Case{"0.005", 0.5f}, Case{"0.01", 0.01f}, Case{"-1", 0.5f}, Case{"2", 2.0f}}) {
        SCOPED_TRACE(c.time);
        GlobalsConfig config;
        config.read(fromText(std::string("<WindowAnimation time=\"") + c.time + "\"/>"));
        EXPECT_FLOAT_EQ(config.windowAnimationTime, c.expected);
    }

    GlobalsConfig shortColour;
    // A present but unusual value differs from a missing one. The three-digit colour gives black
    // with alpha 255, where a missing colour gives alpha 0. "true" is no number and reads as
    // false, where a missing close_outside gives true. An empty effect stays empty, where a
    // missing one gives "blur".
    shortColour.read(fromText("<SubLocation bkg_color=\"FFF\" close_outside=\"true\" effect=\"\"/>"));
    EXPECT_EQ(shortColour.subLocationBackground, Kit::Color(0, 0, 0, 255));
    EXPECT_FALSE(shortColour.subLocationCloseOutside);
    EXPECT_EQ(shortColour.subLocationEffect, "");
}

// Booleans are numbers: 0 off, any other number on. A text that is no number ("yes please",
// "true") reads 0, so it switches the pet off, and the one line that says so names the value
// and the file.
TEST(GlobalsConfig, AFeatureSwitchThatIsNoNumberReadsOffWithOneLine) {
    // Leading zeros and a leading space still make a number, so "00" is off and " 7" is on, both
    // without a log line. An empty value is present but no number, so it is logged.
    const struct {
        const char* featureOn;
        bool petOff;
        bool logged;
    } cases[] = {
        {"1", false, false},        {"2", false, false},  {"-1", false, false},
        {"0", true, false},         {"00", true, false},  {" 7", false, false},
        {"yes please", true, true}, {"true", true, true}, {"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.featureOn);
        // Opened before the read and anew for each case, so that only this value's lines are
        // counted.
        data_test::DataLogCapture log;
        GlobalsConfig globals;
        globals.readSwitches(fromText(std::string("<Tama featureOn=\"") + c.featureOn + "\"/>"));
        EXPECT_EQ(globals.petFeatureOff, c.petOff);
        if (c.logged)
            EXPECT_TRUE(log.OneLineWith({std::string("\"") + c.featureOn + "\"", "featureOn", "inline.xml"}))
                << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
    // Read by one start-up only: the settings part leaves the switches and says nothing.
    data_test::DataLogCapture log;
    // Both values would flip their switch if they were read: the pet would go off and the preload
    // would read 0. The unchanged fields therefore show that readSettings does not touch them.
    GlobalsConfig settings;
    settings.readSettings(fromText(R"(<Tama featureOn="yes please"/><NextLevelPreload featureOn="no"/>)"));
    EXPECT_FALSE(settings.petFeatureOff);
    EXPECT_TRUE(settings.nextLevelPreload);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(GameFeaturesUnlockInfo, ReadsPagesAndLevels) {
    const XmlDocument globals = fixture("globals.xml");
    tb::GameFeaturesUnlockInfo info;
    info.load(globals.child("UnlockInfo"));
    // The checks below index into pages, so a wrong count has to end the test here.
    ASSERT_EQ(info.pages.size(), 2u);
    EXPECT_EQ(info.pages[0].number, 1);
    EXPECT_EQ(info.pages[0].unlockedInTheEndOf, "Cave");
    EXPECT_EQ(info.pages[1].number, 2);
    EXPECT_EQ(info.webCamAfterLevel, "Harbour");
    EXPECT_EQ(info.sketchesAfterLevel, "Lighthouse");

    // Entries already present stay.
    info.load(globals.child("UnlockInfo"));
    // load appends to pages and does not clear them: two pages read twice make four. A caller that
    // wants only the new ones needs a new record.
    EXPECT_EQ(info.pages.size(), 4u);

    // The web camera and sketches entries are read even when the element holds no page.
    tb::GameFeaturesUnlockInfo bare;
    bare.load(fromText("<UnlockInfo><WebCam afterLevel=\"A\"/><Sketches afterLevel=\"B\"/></UnlockInfo>")
                  .child("UnlockInfo"));
    EXPECT_TRUE(bare.pages.empty());
    EXPECT_EQ(bare.webCamAfterLevel, "A");
    EXPECT_EQ(bare.sketchesAfterLevel, "B");

    // Only the levels before the current one count.
    const std::vector<std::string> before{"Cave"};
    // isUnlocked is static and looks only at the list it is given, so the caller decides which
    // levels count as passed.
    EXPECT_TRUE(tb::GameFeaturesUnlockInfo::isUnlocked("Cave", before));
    EXPECT_FALSE(tb::GameFeaturesUnlockInfo::isUnlocked("Harbour", before));
}

// The record is read twice on purpose. In the second read, values absent from the file replace the
// earlier ones with defaults, so videoFrames goes from 8 to 0; storyMusicPath alone among those
// checked survives.
TEST(GameConfig, ReadsEveryValue) {
    GameConfig config;
    config.read(fixture("cfg.xml"));
    EXPECT_EQ(config.textsPath, "languages/eng_texts.xml");
    EXPECT_EQ(config.levelTextsPath, "languages/eng_levels.xml");
    EXPECT_EQ(config.charactersMapPath, "languages/characters.xml");
    EXPECT_EQ(config.storyPath, "story/dialogs.txt");
    EXPECT_EQ(config.videoFrames, 8);
    EXPECT_EQ(config.videoPackets, 64);
    EXPECT_EQ(config.videoSleep, 5);
    EXPECT_FLOAT_EQ(config.pickupMsgPeriod, 7.5f);
    EXPECT_FLOAT_EQ(config.callerImgFadeDuration, 0.4f);
    EXPECT_EQ(config.storyMusicPath, "music/story.ogg");

    // A file without StoryMusic keeps the earlier music; the other values take defaults.
    config.read(fromText("<CharactersPicsToNamesMap/><CellPhone/>"));
    EXPECT_EQ(config.storyMusicPath, "music/story.ogg");
    EXPECT_EQ(config.textsPath, "");
    EXPECT_EQ(config.charactersMapPath, "languages/eng_characters_map.xml");
    EXPECT_FLOAT_EQ(config.pickupMsgPeriod, 10.0f);
    EXPECT_EQ(config.videoFrames, 0);

    GameConfig fresh;
    // storyMusicPath has three states: no value when StoryMusic was never seen, an empty string
    // when the element has no path, and the path itself. Comparing the optional with "" also
    // proves that it holds a value.
    fresh.read(fromText("<StoryMusic/>"));
    EXPECT_EQ(fresh.storyMusicPath, "");
    GameConfig none;
    none.read(fromText("<Other/>"));
    EXPECT_FALSE(none.storyMusicPath.has_value());
}

// Names are kept as written: "./fonts/Title24.txt" keeps its "./", and the alias "title" keeps
// pointing to "def", itself an alias, instead of the font behind it. File order matters to whoever
// resolves such a chain.
TEST(PreloadList, ReadsEachKindInFileOrder) {
    const PreloadList list = PreloadList::read(fixture("preload.xml").child("Preload"));
    EXPECT_EQ(list.fonts, (std::vector<std::string>{"fonts/Windsor15.txt", "./fonts/Title24.txt"}));
    ASSERT_EQ(list.fontAliases.size(), 2u);
    EXPECT_EQ(list.fontAliases[0].name, "def");
    EXPECT_EQ(list.fontAliases[0].font, "fonts/Windsor15.txt");
    EXPECT_EQ(list.fontAliases[1].name, "title");
    EXPECT_EQ(list.fontAliases[1].font, "def");
    EXPECT_EQ(list.particles, (std::vector<std::string>{"particles/sparkle.xml"}));
    ASSERT_EQ(list.sounds.size(), 2u);
    EXPECT_EQ(list.sounds[0].id, "click");
    EXPECT_EQ(list.sounds[1].path, "sounds/pop.ogg");

    // The Preload element of the globals file reads the same way.
    const PreloadList fromGlobals = PreloadList::read(fixture("globals.xml").child("Preload"));
    EXPECT_EQ(fromGlobals.fonts.size(), 1u);
    EXPECT_EQ(fromGlobals.sounds.size(), 1u);
    // An empty node, as a missing element would be, gives an empty list and no failure.
    EXPECT_TRUE(PreloadList::read(XmlNode()).fonts.empty());
}

// read returns whether a Message element was found. Without one the record keeps its earlier
// values; with one, every field checked here is set again, and missing attributes take defaults.
TEST(MessageFontConfig, ReadsTheMessageElementWhenPresent) {
    MessageFontConfig config;
    EXPECT_TRUE(config.read(fixture("fonts.xml")));
    EXPECT_EQ(config.messageFontName, "fonts/Message18.txt");
    EXPECT_EQ(config.messageColor, Kit::Color(0x20, 0x30, 0x40, 0xFF));
    EXPECT_EQ(config.messageRect, Kit::Rect(100, 200, 300, 400));

    EXPECT_FALSE(config.read(fromText("<dialog/>")));
    EXPECT_EQ(config.messageFontName, "fonts/Message18.txt");

    // Three numbers do not make a rectangle, so the result is the default one and not a partly
    // filled one.
    EXPECT_TRUE(config.read(fromText("<Message rect=\"1 2 3\"/>")));
    EXPECT_EQ(config.messageFontName, "");
    EXPECT_EQ(config.messageColor, Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(config.messageRect, Kit::Rect());
}

} // namespace

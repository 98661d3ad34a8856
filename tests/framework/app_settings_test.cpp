/*
 * Checks how KitAppBase keeps its settings in settings.ini between runs. Tests set fields on an
 * app, call WriteToRegistry and search the file's text, or prepare stored values and see what
 * ReadFromRegistry makes of them. The two calls share the InProgress mark: reading sets it to 1
 * and writing puts it back to 0, so a 1 found at the start reveals a run that never reached its
 * end. Reading takes values only if mRegistryKey is set, while writing does not need it.
 */
#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"

#include "base/path_utils.h"
#include "base/settings_store.h"
#include "platform/key_value_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SettingsTest : public kit_test::HeadlessAppTest {
protected:
    // The folder is set after the base set-up and before any app exists, so settings go to the
    // test's own folder.
    void SetUp() override {
        HeadlessAppTest::SetUp();
        Kit::SetAppDataFolder(dataFolder());
    }
    std::string settingsText() { return readFile(dataFolder() + "settings.ini"); }
    // The keys of the settings file in the order they stand.
    std::vector<std::string> keysInOrder() {
        // Lines without '=' are skipped, which drops the "[settings]" header. The text before the
        // first '=' is the key.
        std::vector<std::string> keys;
        const std::string text = settingsText();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // A last line without a newline still counts: it ends where the text ends.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
            start = end + 1;
        }
        return keys;
    }
};

TEST_F(SettingsTest, WriteStoresEveryValueInOrderWithTruncatedVolumes) {
    Kit::KitAppBase app;
    app.mMusicVolume = 0.5;
    app.mSfxVolume = 0.29; // 28.999... is stored as 28
    // The stored value is the reverse of the field: not windowed gives ScreenMode 1.
    app.mWindowedMode = false;
    app.mPreferredX = 12;
    app.WriteToRegistry();
    const std::string text = settingsText();
    EXPECT_NE(text.find("[settings]"), std::string::npos);
    EXPECT_NE(text.find("MusicVolume=dw:50"), std::string::npos);
    EXPECT_NE(text.find("SfxVolume=dw:28"), std::string::npos);
    EXPECT_NE(text.find("ScreenMode=dw:1"), std::string::npos);
    EXPECT_NE(text.find("PreferredX=dw:12"), std::string::npos);
    // PreferredY was never set, so its default of -1 is written; negative values are stored with
    // their sign.
    EXPECT_NE(text.find("PreferredY=dw:-1"), std::string::npos);
    EXPECT_NE(text.find("InProgress=dw:0"), std::string::npos);
    // The whole list is compared, so adding, dropping or moving a key in WriteToRegistry means
    // changing it here too.
    const std::vector<std::string> expected = {"MusicVolume",    "SfxVolume",   "Muted",      "ScreenMode",
                                               "WideScreenMode", "PreferredX",  "PreferredY", "CustomCursors",
                                               "InProgress",     "WaitForVSync"};
    EXPECT_EQ(keysInOrder(), expected);
}

TEST_F(SettingsTest, OnlyTheUsersOwnMutesAreStored) {
    Kit::KitAppBase app;
    // The argument true marks a mute that is not the user's. Two mutes less one unmute leave the
    // app muted, yet 0 is stored; the later Mute(false) is the user's and stores 1.
    app.Mute(true);
    app.Mute(true);
    app.Unmute(true);
    EXPECT_TRUE(app.IsMuted());
    app.WriteToRegistry();
    EXPECT_NE(settingsText().find("Muted=dw:0"), std::string::npos);
    app.Mute(false);
    app.WriteToRegistry();
    EXPECT_NE(settingsText().find("Muted=dw:1"), std::string::npos);
}

TEST_F(SettingsTest, ReadRestoresWhatWasWritten) {
    {
        Kit::KitAppBase writer;
        // 0.8 and 0.3 are whole percentages and come back as 80 and 30 hundredths. A value such as
        // 0.29 would not survive, being cut to 28 when written.
        writer.mMusicVolume = 0.8;
        writer.mSfxVolume = 0.3;
        writer.mWindowedMode = false;
        writer.mWideScreenMode = false;
        writer.mPreferredX = 40;
        writer.mPreferredY = 50;
        writer.mUseCustomCursors = false;
        writer.mWaitForVSync = true;
        writer.Mute(false);
        writer.WriteToRegistry();
    }
    Kit::KitAppBase app;
    // Without a key ReadFromRegistry would leave the defaults in place. The writer above had none,
    // and its values are still found.
    app.mRegistryKey = "Company\\Game";
    app.ReadFromRegistry();
    EXPECT_TRUE(app.mSettingsRead);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.8);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.3);
    EXPECT_EQ(app.mMuteDepth, 1);
    EXPECT_FALSE(app.mWindowedMode);
    EXPECT_FALSE(app.mWideScreenMode);
    EXPECT_EQ(app.mPreferredX, 40);
    EXPECT_EQ(app.mPreferredY, 50);
    EXPECT_FALSE(app.mUseCustomCursors);
    EXPECT_TRUE(app.mWaitForVSync);
    // The writer finished with InProgress 0, which is what counts as a clean end.
    EXPECT_TRUE(app.mPreviousRunEndedCleanly);
    // From now until the end of the run the file says the run is in progress.
    EXPECT_NE(settingsText().find("InProgress=dw:1"), std::string::npos);
}

TEST_F(SettingsTest, InProgressLeftBehindMeansTheLastRunDidNotEndCleanly) {
    // Stands for a run that read its settings, and so set the mark, but never wrote them at its
    // end.
    Kit::RegistryWriteInteger("InProgress", 1);
    Kit::KitAppBase app;
    app.mRegistryKey = "Game";
    app.ReadFromRegistry();
    EXPECT_FALSE(app.mPreviousRunEndedCleanly);
}

TEST_F(SettingsTest, MutedIsClampedToOneOrZero) {
    struct Case {
        int stored;
        int depth;
    };
    // Anything above 0 becomes one level of muting and anything below becomes none: 5 gives 1, -3
    // gives 0. Without the limit a stored 5 would need five unmutes.
    for (const Case c : {Case{5, 1}, Case{1, 1}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.stored);
        Kit::RegistryWriteInteger("Muted", c.stored);
        Kit::KitAppBase app;
        app.mRegistryKey = "Game";
        app.ReadFromRegistry();
        EXPECT_EQ(app.mMuteDepth, c.depth);
        // One unmute always undoes a stored mute.
        app.Unmute(false);
        EXPECT_FALSE(app.IsMuted());
    }
}

TEST_F(SettingsTest, EmptyKeyReadsNothingButTheEndStillWritesEverything) {
    Kit::RegistryWriteInteger("MusicVolume", 10);
    Kit::RegistryWriteInteger("InProgress", 1);
    Kit::KitAppBase app;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.mSettingsRead);
    // The stored 10 would have given 0.1; 0.5 is the default, left alone. The InProgress mark of 1
    // goes unseen in the same way.
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5);
    EXPECT_TRUE(app.mPreviousRunEndedCleanly);
    app.WriteToRegistry();
    EXPECT_NE(settingsText().find("MusicVolume=dw:50"), std::string::npos);
    EXPECT_NE(settingsText().find("InProgress=dw:0"), std::string::npos);
}

TEST_F(SettingsTest, ValuesInTheWrongFormAreIgnored) {
    // "50" lacks the "dw:" prefix, so the default stays. "dw:12x" has the prefix and is read up to
    // the x, giving 12 and a volume of 0.12.
    writeFile(dataFolder() + "settings.ini", "[settings]\nMusicVolume=50\nSfxVolume=dw:12x\n");
    Kit::KitAppBase app;
    app.mRegistryKey = "Game";
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.12);
}

TEST_F(SettingsTest, ScreenSaverModeLeavesInProgressAlone) {
    Kit::KitAppBase app;
    app.mRegistryKey = "Game";
    app.mScreenSaverMode = true;
    app.ReadFromRegistry();
    // An ordinary read would have written InProgress=dw:1 by now.
    EXPECT_EQ(settingsText().find("InProgress"), std::string::npos);
}

TEST_F(SettingsTest, EraseValueTouchesTheRegistryStoreOnly) {
    // The same name is put in both stores, the settings file here and the platform's registry
    // below, to show which one the erase reaches.
    Kit::RegistryWriteBoolean("Is3D", true);
    auto key = platform::RegistryKey::Create("SOFTWARE\\Company\\Game");
    ASSERT_TRUE(key.has_value());
    key->SetDword("Is3D", 1);
    auto sub = platform::RegistryKey::Create("SOFTWARE\\Company\\Game\\Test3D");
    ASSERT_TRUE(sub.has_value());
    sub->SetString("RuntimeError", "lost");

    Kit::KitAppBase app;
    app.RegistryEraseValue("Is3D"); // no key yet: nothing happens
    EXPECT_TRUE(key->QueryDword("Is3D").has_value());
    // The key may end in a backslash. In the second erase, the part of the name before the
    // backslash picks the subkey.
    app.mRegistryKey = "Company\\Game\\";
    app.RegistryEraseValue("Is3D");
    app.RegistryEraseValue("Test3D\\RuntimeError");
    EXPECT_FALSE(key->QueryDword("Is3D").has_value());
    EXPECT_FALSE(sub->QueryString("RuntimeError").has_value());
    // Starts as false, so the true checked below can only come from the settings file.
    bool is3D = false;
    EXPECT_TRUE(Kit::RegistryReadBoolean("Is3D", is3D));
    EXPECT_TRUE(is3D);
}

} // namespace

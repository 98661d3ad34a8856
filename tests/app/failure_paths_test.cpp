// The whole game where its files fail it: no game data or no levels at start-up, a level whose
// files are missing or damaged, the player's data that cannot be saved, and the unfinished
// saves of a run that was killed. Each ends in a message the player sees, or a log line.

#include "tests/app/tb_app_fixture.h"

#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"

#include "base/settings_store.h"
#include "framework/app/kit_app_base.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tbapp_test::TbAppTest;
namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<platform::HeadlessMessageBoxSink::Record> boxesCaptioned(const std::string& caption) {
    std::vector<platform::HeadlessMessageBoxSink::Record> found;
    for (const auto& box : kit_test::RecordedMessageBoxes())
        if (box.caption == caption) found.push_back(box);
    return found;
}

using FailurePaths = TbAppTest;

TEST_F(FailurePaths, WithoutGameDataOrLevelsTheGameEndsAtStartUpNamingTheFolder) {
    const std::string folder = fs::current_path().string();
    struct Case {
        const char* name;
        const char* levels; // null: no game data at all
        const char* said;
    };
    const Case kCases[] = {
        {"no game data", nullptr, "No game data in "},
        {"empty level list", "", "holds no levels"},
        {"list cut inside its declaration", "<?xml vers", "holds no levels"},
        {"list without levels", "<Levels><Level name=\"Hall\" /></Levels>", "holds no levels"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::GetHeadlessMessageBoxSink().Reset();
        if (c.levels == nullptr) {
            for (const auto& entry : fs::directory_iterator(folder))
                fs::remove_all(entry.path());
        } else {
            writeFile("levels.xml", c.levels);
        }
        testing::internal::CaptureStdout();
        int code = -1;
        {
            TbApp app("", mWiring);
            code = kit_test::ExitCodeOf([&] { app.Init(); });
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, kExitNoGameData);
        const auto boxes = kit_test::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, platform::MessageBoxKind::Error);
        EXPECT_TRUE(contains(boxes[0].text, c.said)) << boxes[0].text;
        EXPECT_TRUE(contains(boxes[0].text, folder)) << boxes[0].text;
        EXPECT_TRUE(contains(readFile("quendal.log"), boxes[0].text));
        // Every file that failed is named.
        EXPECT_FALSE(contains(printed, ":  (")) << printed;
    }
}

TEST_F(FailurePaths, ALevelWithMissingOrDamagedFilesIsRefusedAndThePlayerStaysWhereTheyWere) {
    writeFile("levels.xml", R"(<Level name="Level One" type="TestBoard" level_after="Scene" />
<Level name="Scene" type="ISpy_New_Test" xml_cfg_path="levels/scene.xml" />
<Level name="Main Menu" type="MainMenu" />
<Level name="PreExitScreen" type="PreExitScreen" />
)");
    const std::string layout = readFile("levels/demo_a.xml");
    const std::string meta = readFile("levels/demo_a_meta.xml");
    ASSERT_FALSE(layout.empty());
    ASSERT_FALSE(meta.empty());
    struct Case {
        const char* name;
        const char* layout; // null: the file is missing
        const char* meta;
        const char* named; // the file the message names; null: the level loads
    };
    const Case kCases[] = {
        {"intact", "", "", nullptr},
        {"layout missing", nullptr, "", "levels/scene.xml is missing"},
        {"layout damaged", "<Layer name=\"a\"><Object", "", "levels/scene.xml is damaged"},
        {"companion missing", "", nullptr, "levels/scene_meta.xml is missing"},
        {"companion damaged", "", "<Sounds><", "levels/scene_meta.xml is damaged"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::GetHeadlessMessageBoxSink().Reset();
        fs::remove("levels/scene.xml");
        fs::remove("levels/scene_meta.xml");
        if (c.layout != nullptr) writeFile("levels/scene.xml", *c.layout ? std::string(c.layout) : layout);
        if (c.meta != nullptr) writeFile("levels/scene_meta.xml", *c.meta ? std::string(c.meta) : meta);
        auto app = startAtTheMainMenu();
        app->goToLevel("Level One", 0);
        ASSERT_TRUE(stepUntilShown(*app, "Level One"));
        Kit::Widget* levelOne = app->getCurrentWidget();
        // The next level of the chain: the transition, the journal, the loading thread.
        app->goToLevel("Scene", 0);
        if (c.named == nullptr) {
            EXPECT_TRUE(stepUntilShown(*app, "Scene"));
            EXPECT_TRUE(boxesCaptioned(BaseApp::kLevelNotLoadedCaption).empty());
            continue;
        }
        runUpdates(*app, [&] {
            (void)closeWaitingJournal(*app);
            return !boxesCaptioned(BaseApp::kLevelNotLoadedCaption).empty();
        });
        stepUpdates(*app, 5);
        const auto boxes = boxesCaptioned(BaseApp::kLevelNotLoadedCaption);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string("The level \"Scene\" cannot be played: ") + c.named + ".");
        EXPECT_TRUE(contains(readFile("quendal.log"), std::string("Level \"Scene\" not loaded: ") + c.named));
        // Back where the player came from, with nothing of the level change left over it.
        EXPECT_EQ(app->currentLevelName, "Level One");
        EXPECT_EQ(app->requestedLevelName, "Level One");
        EXPECT_EQ(app->getCurrentWidget(), levelOne);
        EXPECT_EQ(app->loadingScreen, nullptr);
        EXPECT_FALSE(app->journalShown);
        EXPECT_EQ(app->transition, nullptr);
        // Asked for again, it is refused again; the rest of the game goes on.
        app->goToLevel("Scene", 0);
        runUpdates(*app, [&] {
            (void)closeWaitingJournal(*app);
            return boxesCaptioned(BaseApp::kLevelNotLoadedCaption).size() == 2;
        });
        EXPECT_EQ(app->currentLevelName, "Level One");
        app->goToLevel("Main Menu", 0);
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
    }
}

TEST_F(FailurePaths, APlayerWhoseDataCannotBeSavedIsToldOnceAtTheFirstFailedSave) {
    // The data folder's root names a file: from the start nothing can be written there.
    fs::remove_all(settingsRoot());
    writeFile(settingsRoot(), "a file, not a folder");
    {
        TbApp app("-nologo", mWiring);
        app.Init();
        const auto early = boxesCaptioned(BaseApp::kSaveFailedCaption);
        ASSERT_EQ(early.size(), 1u);
        EXPECT_EQ(early[0].kind, platform::MessageBoxKind::Warning);
        EXPECT_EQ(early[0].text, BaseApp::saveFailedText(Kit::GetSettingsFilePath()));
        app.LoadingThreadCompleted();
        ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
        app.goToLevel("Level One", 0);
        ASSERT_TRUE(stepUntilShown(app, "Level One"));
        app.quitNow();
    }
    // Every later failure (profiles, settings at the end) is logged, not shown again.
    EXPECT_EQ(boxesCaptioned(BaseApp::kSaveFailedCaption).size(), 1u);
    EXPECT_EQ(kit_test::RecordedMessageBoxes().size(), 1u);
    const std::string log = readFile("quendal.log");
    EXPECT_TRUE(contains(log, "Not saved: " + Kit::GetSettingsFilePath()));
    EXPECT_TRUE(contains(log, "Failed to save profile "));
}

TEST_F(FailurePaths, AFolderThatStopsTakingSavesDuringPlayIsReportedAtOnce) {
    auto app = startAtTheMainMenu();
    EXPECT_TRUE(boxesCaptioned(BaseApp::kSaveFailedCaption).empty());
    const std::string folder = app->profiles->getFolder();
    fs::remove_all(folder);
    writeFile(folder.substr(0, folder.size() - 1), "in the way");
    // Changing the level saves the active profile: the player hears of it then, not at exit.
    app->goToLevel("Level One", 0);
    const auto boxes = boxesCaptioned(BaseApp::kSaveFailedCaption);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(contains(boxes[0].text, folder)) << boxes[0].text;
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    app->goToLevel("Level Two", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level Two"));
    app.reset();
    EXPECT_EQ(boxesCaptioned(BaseApp::kSaveFailedCaption).size(), 1u);
}

// The id of a process that has ended (a child that exits at once and is reaped).
pid_t endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(FailurePaths, UnfinishedSavesOfAKilledRunAreClearedAtStartUp) {
    const std::string dead = std::to_string(endedProcessId());
    const std::string own = std::to_string(::getpid());
    fs::create_directories(userFolder() + "profiles/Ann/levels");
    const std::vector<std::string> stale = {
        userFolder() + "settings.ini.tmp" + dead + "-0",
        userFolder() + "profiles/0.profile.tmp" + dead + "-4",
        userFolder() + "profiles/Ann/levels/hall.xml.tmp" + dead + "-1",
    };
    const std::vector<std::string> kept = {
        userFolder() + "profiles/0.profile.tmp" + own + "-4",
        userFolder() + "profiles/notes.tmp" + dead,
    };
    for (const std::string& path : stale)
        writeFile(path, "half a save");
    for (const std::string& path : kept)
        writeFile(path, "not ours to remove");
    {
        TbApp app("-nologo", mWiring);
        app.Init();
    }
    const std::string log = readFile("quendal.log");
    for (const std::string& path : stale) {
        EXPECT_FALSE(fileExists(path)) << path;
        EXPECT_TRUE(contains(log, "Removed the unfinished save " + path)) << path;
    }
    for (const std::string& path : kept)
        EXPECT_TRUE(fileExists(path)) << path;
}

} // namespace

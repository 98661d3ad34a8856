// The game ended from another thread, as the executable's SIGINT, SIGTERM and SIGHUP watcher ends
// it (TbApp::requestQuit) and as the loss of the display ends it (app/run_end.h), in states a
// script cannot reach in the real executable: the pet laboratory over "Sample Hall" (its screens
// are built on the loading thread during the splash, and its way passes the pet's first call),
// and, beside it, the hall's opening dialog, the state that crashed. The request is carried out by
// the loop's own steps (UpdateAppStep, as MainLoop runs them); from the shutdown on no update of
// the game runs (what PreShutdown cleared, the character table and the pet data, stays unused:
// the sanitizers see any use), and the end writes what a clean end writes: the play time in the
// settings and in the profile, grown by the run, and the statistics' one closing LevelEnd and
// GameEnd. tests/app/signal_states.sh ends the real executable by its signals in the states a
// player's input reaches.

#include "tests/app/pet_run.h"

#include "app/run_end.h"

#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace TamagotchiStuff;
using pet_run::PetRun;

// Notes the update count at the moment the shutdown clears the game's data.
class WatchedApp : public TbApp {
public:
    WatchedApp(const std::string& commandLine, AppWiring& wiring) : TbApp(commandLine, wiring) {}
    void PreShutdown() override {
        updatesAtShutdown = mUpdateCount;
        TbApp::PreShutdown();
    }
    int updatesAtShutdown = -1;
};

class SignalStatesRun : public PetRun {
protected:
    // The watcher's request from a thread of its own, then the loop's steps until it has ended the
    // run, and more steps after it, which must update nothing.
    void quitFromAnotherThread(WatchedApp& app) {
        endFromAnotherThread(app, [&] { app.requestQuit(); });
    }
    // The hall entered, its opening dialog holding it, and the run ended there by END.
    void endTheHallsOpening(const std::function<void(WatchedApp&)>& end) {
        auto app = startThroughTheSplash<WatchedApp>();
        enterLevelAlone(*app, "Sample Hall");
        auto* hall = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
        ASSERT_NE(hall, nullptr);
        seconds(*app, 2.0f);
        ASSERT_FALSE(hall->gameplayStartDone()) << "the opening dialog holds the hall";
        const PlayTimes before = playTimesOnDisk();
        end(*app);
        app.reset();
        expectACleanEnd("Sample Hall", before);
    }
    // The display lost, as the SDL back end reports the X server's end, with the executable's
    // handler installed: the run ends as by a signal.
    void loseTheDisplay(WatchedApp& app) {
        const quendal::EndRunOnDisplayLoss displayLoss(app.WindowSys(), app);
        endFromAnotherThread(app, [&] { app.WindowSys().ReportDisplayLost(); });
    }
    template <class End> void endFromAnotherThread(WatchedApp& app, End end) {
        std::thread(end).join();
        for (int i = 0; i < 200 && !app.mShutdown; ++i) {
            bool updated = false;
            (void)app.UpdateAppStep(updated);
        }
        ASSERT_TRUE(app.mShutdown);
        for (int i = 0; i < 20; ++i) {
            bool updated = false;
            EXPECT_FALSE(app.UpdateAppStep(updated)) << "the loop ends after the shutdown";
        }
        EXPECT_EQ(app.mUpdateCount, app.updatesAtShutdown) << "an update ran after the shutdown";
    }

    // The play time as the settings and the profile hold it on disk (0 when not written yet).
    struct PlayTimes {
        long settings = 0;
        long profile = 0;
    };
    static long numberAfter(const std::string& text, const std::string& key) {
        const std::size_t at = text.find(key);
        return at == std::string::npos ? 0 : std::stol(text.substr(at + key.size()));
    }
    PlayTimes playTimesOnDisk() {
        return {numberAfter(readFile(userFolder() + "settings.ini"), "tpt=dw:"),
                numberAfter(readFile(userFolder() + "profiles/0.profile"), "<TimePassed value=\"")};
    }

    // What the end wrote, read once the application is gone: the play times grown by the run's
    // time since they were last written (`before`), and the level's one end.
    void expectACleanEnd(const std::string& level, const PlayTimes& before) {
        const std::string settings = readFile(userFolder() + "settings.ini");
        EXPECT_NE(settings.find("tpt=dw:"), std::string::npos) << settings;
        EXPECT_NE(settings.find("InProgress=dw:0"), std::string::npos) << settings;
        const std::string profile = readFile(userFolder() + "profiles/0.profile");
        ASSERT_NE(profile.find("<TimePassed value=\""), std::string::npos) << profile;
        const PlayTimes after = playTimesOnDisk();
        EXPECT_GT(after.settings, before.settings) << settings;
        EXPECT_GT(after.profile, before.profile) << profile;
        const std::string statistics = readFile(userFolder() + "profiles/statistics.xml");
        const std::size_t start = statistics.rfind("<LevelStart ");
        ASSERT_NE(start, std::string::npos) << statistics;
        EXPECT_NE(statistics.find("name=\"" + level + "\"", start), std::string::npos) << statistics;
        int levelEnds = 0;
        for (std::size_t at = statistics.find("<LevelEnd ", start); at != std::string::npos;
             at = statistics.find("<LevelEnd ", at + 1))
            ++levelEnds;
        EXPECT_EQ(levelEnds, 1) << "the level ends once\n" << statistics;
        const std::size_t end = statistics.rfind("<GameEnd ");
        ASSERT_NE(end, std::string::npos) << statistics;
        EXPECT_EQ(statistics.find('<', end + 1), std::string::npos) << "GameEnd is the last line\n"
                                                                    << statistics;
    }
};

TEST_F(SignalStatesRun, TheHallsOpeningDialogEndsCleanly) {
    endTheHallsOpening([this](WatchedApp& app) { quitFromAnotherThread(app); });
}

// The X server's end (the display lost) in the same state ends the run as a signal does.
TEST_F(SignalStatesRun, TheHallsOpeningDialogEndsCleanlyWhenTheDisplayGoes) {
    endTheHallsOpening([this](WatchedApp& app) { loseTheDisplay(app); });
}

TEST_F(SignalStatesRun, ThePetLaboratoryEndsCleanly) {
    auto app = startThroughTheSplash<WatchedApp>();
    ASSERT_TRUE(app->isPetFeatureOn());
    C2ISpyBoard* hall = enterAndStart(*app, "Sample Hall");
    ASSERT_NE(hall, nullptr);
    // The first call, answered by a click on the phone's pet: the laboratory opens over the hall.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.heard(kMsgPhoneCall); }, 3000));
    click(*app, onPhonePet(*hall));
    ASSERT_TRUE(hall->isPetViewOpen());
    TamaOpenEffect* effect = openEffect(*hall);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    seconds(*app, 1.0f);
    ASSERT_TRUE(hall->isPetViewOpen());
    const PlayTimes before = playTimesOnDisk();
    quitFromAnotherThread(*app);
    app.reset();
    expectACleanEnd("Sample Hall", before);
}

} // namespace

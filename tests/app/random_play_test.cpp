// The game from a first start with the pet on, driven by a seeded stream of random input (clicks,
// drags and moves anywhere, Escape, Enter, Alt+Enter and typed letters) mixed with the story's
// players' purposeful actions (one in three, so the story moves on), in-process on the
// executable's wiring, headless, on the stepped clock: a seed gives the same input again (the
// game's own chance draws, some seeded by the calendar, may take a replay elsewhere).
//
// It fails, naming the seed and the level, on a sanitizer report or a crash (the process ends
// with its report after the seed was printed), on a level that holds every input for a minute of
// game time (nothing a person sees changes: the level, the widgets on top, what the board shows,
// how far its play has come; see story_run::whatTheScreenShows), and on a level not left within
// a generous bound of game time although the players' actions were mixed in. A game quit on the
// way (the exit confirmed by a random click) is started again on the same folders; a run that
// outlasts the story starts it again from a first start.
//
// RANDOM_PLAY_SEED and RANDOM_PLAY_SECONDS (game time) choose the run; by default CTest's run is
// short and its seed fixed. RANDOM_PLAY_TRACE prints every action with what the screen showed.
// A held run keeps its screen as held_<seed>.png (see keepHeldScreen).
// scripts/random-play.sh runs a longer one by hand.

#include "tests/app/scripted_run.h"
#include "tests/app/story_players.h"

#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "menus/c2_main_menu.h"
#include "platform/frame_sink.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using story_run::Action;
using story_run::StoryPlayer;

// An action about six times a second.
constexpr int kRandomPlayCadence = 15;
// Nothing a person sees changes for this long (game ms) while the input goes on: the level
// holds every input.
constexpr std::uint32_t kHeldMs = 60000;
// A level still shown after this long (game ms) although the players' actions were mixed in.
constexpr std::uint32_t kLevelMs = 20 * 60000;
constexpr unsigned kDefaultSeed = 1;
constexpr int kDefaultSeconds = 600;

unsigned seedFromEnvironment() {
    const char* text = std::getenv("RANDOM_PLAY_SEED");
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                                            : kDefaultSeed;
}
int secondsFromEnvironment() {
    const char* text = std::getenv("RANDOM_PLAY_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kDefaultSeconds;
}

// One random action of a hand that does not know the game.
Action randomAction(std::mt19937& random, TbApp& app) {
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> x(0, app.mWidth - 1);
    std::uniform_int_distribution<int> y(0, app.mHeight - 1);
    const int pick = percent(random);
    const Kit::Point at(x(random), y(random));
    if (pick < 55) return Action::click(at, "random click");
    if (pick < 70) {
        const Kit::Point to(x(random), y(random));
        return Action::drag(at, to, "random drag", 1 + percent(random) % 8);
    }
    if (pick < 85) return Action::move(at, "random move");
    if (pick < 89) return Action::key(platform::VK_ESCAPE, "Escape");
    if (pick < 93) return Action::key(platform::VK_RETURN, "Enter");
    if (pick < 95) return Action::key(platform::VK_RETURN, "Alt+Enter", true);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789 ";
    return Action::typeText(
        std::string(1, letters[static_cast<std::size_t>(percent(random)) % letters.size()]), "a typed key");
}

// The screen of a held run, drawn now, kept as held_<seed>.png in the folder RANDOM_PLAY_SHOTS
// names, or else in the folder the run was started from (the test's own working folder is a
// sandbox removed when the process ends).
void keepHeldScreen(TbApp& app, unsigned seed) {
    const char* folder = std::getenv("RANDOM_PLAY_SHOTS");
    if (folder == nullptr || *folder == '\0') folder = std::getenv("PWD");
    if (folder == nullptr || *folder == '\0') return;
    app.mForceRedraw = true;
    app.DrawDirty();
    const std::string path =
        (std::filesystem::path(folder) / ("held_" + std::to_string(seed) + ".png")).string();
    if (platform::WriteFramePng(path, platform::GetHeadlessFrameSink().LastFrame()))
        std::printf("[random-play] the held screen: %s\n", path.c_str());
}

class RandomPlay : public tbapp_test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }
};

TEST_F(RandomPlay, RandomInputMixedWithThePlayersNeitherBreaksNorHoldsTheGame) {
    const unsigned seed = seedFromEnvironment();
    const int seconds = secondsFromEnvironment();
    // Printed first: a sanitizer's report ends the process, and the seed's input can be replayed.
    std::printf("[random-play] RANDOM_PLAY_SEED=%u RANDOM_PLAY_SECONDS=%d\n", seed, seconds);
    std::fflush(stdout);
    std::mt19937 random(seed);
    auto app = story_run::startTheGame(mWiring, windows());
    StoryPlayer player;
    const std::uint32_t start = platform::GetTickCount();
    const auto hang =
        std::chrono::steady_clock::now() + std::chrono::minutes(10) + std::chrono::seconds(seconds / 2);
    std::string level = app->currentLevelName;
    std::uint32_t levelSince = start;
    std::string seen = story_run::whatTheScreenShows(*app);
    std::uint32_t seenSince = start;
    int restarts = 0;
    // RANDOM_PLAY_TRACE set: every action is printed with what the screen showed.
    const bool trace = std::getenv("RANDOM_PLAY_TRACE") != nullptr;
    const auto where = [&] {
        return "seed " + std::to_string(seed) + ", level \"" + app->currentLevelName +
               "\": " + player.describe(*app);
    };
    for (int i = 0; platform::GetTickCount() - start < static_cast<std::uint32_t>(seconds) * 1000u; ++i) {
        ASSERT_LT(std::chrono::steady_clock::now(), hang) << "the run hangs; " << where();
        for (VideoPlayer* video : story_run::videosShown(*app))
            waitForVideo(*video);
        tbapp_test::stepGame(*app, i);
        const std::uint32_t now = platform::GetTickCount();
        // A game quit on the way (its exit confirmed) is started again, as a person would.
        if (app->mShutdown) {
            std::printf("[random-play] %8.2f s: the game quit; started again\n",
                        static_cast<double>(now - start) / 1000.0);
            app.reset();
            C2MainMenu::resetRunFlags();
            windows().InjectActivation(false);
            app = story_run::startTheGame(mWiring, windows());
            ++restarts;
            ASSERT_LT(restarts, 20) << where();
            level = app->currentLevelName;
            levelSince = seenSince = platform::GetTickCount();
            seen = story_run::whatTheScreenShows(*app);
            continue;
        }
        if (app->currentLevelName != level) {
            level = app->currentLevelName;
            levelSince = now;
            std::printf("[random-play] %8.2f s: %s\n", static_cast<double>(now - start) / 1000.0,
                        level.c_str());
            std::fflush(stdout);
        }
        // The story's end: the final movie done, back at the main menu. A longer run goes on
        // from a first start again, as on a new machine: the game quit, its players' folder gone.
        GameProfile* profile = app->profiles ? app->profiles->getActive() : nullptr;
        if (profile != nullptr && profile->isLevelCompleted("FinalMovie") && level == "Main Menu") {
            std::printf("[random-play] %8.2f s: the story is over\n",
                        static_cast<double>(now - start) / 1000.0);
            std::fflush(stdout);
            if (now - start + 60000u > static_cast<std::uint32_t>(seconds) * 1000u) break;
            const std::string players = app->profiles->getFolder();
            app.reset();
            std::error_code ignored;
            std::filesystem::remove_all(players, ignored);
            C2MainMenu::resetRunFlags();
            windows().InjectActivation(false);
            app = story_run::startTheGame(mWiring, windows());
            level = app->currentLevelName;
            levelSince = seenSince = platform::GetTickCount();
            seen = story_run::whatTheScreenShows(*app);
            continue;
        }
        if (i % kRandomPlayCadence != 0) continue;
        const std::string shows = story_run::whatTheScreenShows(*app);
        if (shows != seen) {
            seen = shows;
            seenSince = now;
        }
        if (now - levelSince >= kLevelMs || now - seenSince >= kHeldMs) keepHeldScreen(*app, seed);
        ASSERT_LT(now - seenSince, kHeldMs)
            << "nothing changed for a minute of input; " << where() << "; it shows " << seen;
        ASSERT_LT(now - levelSince, kLevelMs)
            << "the level was not left in " << kLevelMs / 1000 << " s; " << where();
        // One purposeful action in three.
        const Action action = random() % 3 == 0 ? player.next(*app) : randomAction(random, *app);
        if (trace)
            std::printf("[random-play] %8.2f s %s: %s at %d,%d; shows %s\n",
                        static_cast<double>(now - start) / 1000.0, level.c_str(), action.what.c_str(),
                        action.at.mX, action.at.mY, shows.c_str());
        story_run::perform(*app, windows(), action);
        ASSERT_FALSE(HasFailure()) << "after " << action.what << "; " << where();
    }
}

} // namespace

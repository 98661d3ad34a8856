// The pets' calls over the story as a player meets them, on data/ with the pet on, headless, the
// clock bringing the calls at the game's own pace: after the first start's name prompt the story
// is played from the verandah (the cavy freed on the market before it, its feeding tutorial
// there) on through the harbour and the hall (the marten freed from then on) by the story's
// player (tests/app/story_players.h), who answers every pet call by a click on the calling pet,
// cares for the pets in the laboratory and otherwise plays the levels. Nothing else is done for
// the pets: the laboratory is never opened by hand.
//
// The run logs each freed pet's bar every minute of play, each call, when it came on the phone,
// and its line (the in-game band's "a pet is calling", or the level's tutorial invitation), and
// fails on a pet made sad (its bar set to the sad level) without its call having been on the
// phone with its line, and on a pet whose bar stays below half for more than a minute of play
// with the laboratory shut before its call shows. It also notes how often each pet called and
// the lowest bar either reached (printed with the log).

#include "tests/app/scripted_run.h"
#include "tests/app/story_players.h"

#include "boards/cell_phone.h"
#include "boards/small_hint_shower.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tama_msg.h"
#include "game/tb_app.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "menus/c2_main_menu.h"
#include "pet/pet_messages.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_pet.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Named: the unity build puts this file beside the whole-story run, whose constants share names.
namespace pet_calls_run {

using namespace TamagotchiStuff;
using story_run::StoryPlayer;

// A person acts about six times a second.
constexpr int kCadence = 15;
constexpr int kUpdatesPerMinute = 6000;
// Game time a level may take with the pets' visits, far beyond what its play needs.
constexpr int kLevelSeconds = 600;
// A bar below this, with the laboratory shut, wants a call within kMostWaitUpdates.
constexpr float kHalf = 0.5f;
constexpr int kMostWaitUpdates = kUpdatesPerMinute;
// Where a call's answer puts its pet.
constexpr float kSadLevel = 0.3f;

// What the run sees of the pets, at every update and from the pet data's messages.
class PetWatch : public Messaging::MessageListener {
public:
    struct PetLog {
        int calls = 0;
        float lowest = 1.0f;
        // A call of this pet has been on the phone, over a board the player plays, since the
        // laboratory last opened; and its line showed meanwhile.
        bool callShown = false;
        bool lineShown = false;
        // The update since which the bar has been below half with the laboratory shut; -1: not.
        int belowSince = -1;
        bool waitedTooLong = false;
    };

    explicit PetWatch(TbApp& app) : mApp(app) { mLine = app.resolveText("TAMA_PHONE_CALLING"); }

    void onMessage(Messaging::Message& message) override {
        auto* tama = dynamic_cast<TamaMsg*>(&message);
        if (message.mId == kMsgPhoneCall && tama != nullptr) {
            ++pets[tama->text()].calls;
            note(tama->text() + " calls");
        } else if (message.mId == kMsgCarePhaseStart) {
            note("the laboratory opens");
            for (auto& [name, log] : pets)
                log.callShown = log.lineShown = false;
        } else if (message.mId == kMsgHappinessSet && tama != nullptr) {
            const TgPet* pet = TgData::instance().findPet(tama->text());
            const auto* data = static_cast<const PetWishMsgData*>(tama->object());
            if (pet == nullptr || data == nullptr || !(data->delta < 0) ||
                pet->mTargetHappiness > kSadLevel + 0.001f)
                return;
            PetLog& log = pets[pet->mName];
            note(pet->mName + " made sad");
            if (!log.callShown || !log.lineShown)
                faults.push_back(
                    stamp() + pet->mName + " made sad without its invitation (call on the phone: " +
                    (log.callShown ? "yes" : "no") + ", its line: " + (log.lineShown ? "yes" : "no") + ")");
        }
    }

    // After every update.
    void look() {
        ++mUpdates;
        const TgData& data = TgData::instance();
        auto* hud = dynamic_cast<C2InterfaceElements*>(mApp.getCurrentWidget());
        auto* board = dynamic_cast<BaseBoard*>(mApp.getCurrentWidget());
        const bool labOpen = hud != nullptr && hud->isPetViewOpen();
        const bool onLevel =
            hud != nullptr && board != nullptr && !labOpen && dynamic_cast<TgFeedingView*>(board) == nullptr;
        CellPhone* phone = onLevel ? hud->cellPhone() : nullptr;
        auto* view = phone != nullptr ? dynamic_cast<TgCellPhoneView*>(phone->petView()) : nullptr;
        // The call on the phone, and its line.
        if (view != nullptr && view->isVisible() && view->call() != nullptr && board->isPlayable()) {
            PetLog& log = pets[view->call()->petName];
            if (!log.callShown) note(view->call()->petName + "'s call on the phone");
            log.callShown = true;
            if (!log.lineShown && (lineShows(*hud, *board) || inviting(*board))) {
                log.lineShown = true;
                note(view->call()->petName + "'s call told by its line");
            }
            log.belowSince = -1;
        }
        for (const auto& pet : data.pets()) {
            if (!pet->mFreed || data.mLevelMode == PetMode::kNone) continue;
            PetLog& log = pets[pet->mName];
            log.lowest = std::min(log.lowest, pet->mShownHappiness);
            const bool waiting = onLevel && pet->mShownHappiness < kHalf && !log.callShown;
            if (!waiting) {
                log.belowSince = -1;
            } else if (log.belowSince < 0) {
                log.belowSince = mUpdates;
            } else if (mUpdates - log.belowSince > kMostWaitUpdates && !log.waitedTooLong) {
                log.waitedTooLong = true;
                faults.push_back(stamp() + pet->mName +
                                 "'s bar has been below half for a minute with no call");
            }
        }
        if (mUpdates % kUpdatesPerMinute == 0) {
            std::string line = "bars:";
            for (const auto& pet : data.pets()) {
                char value[32];
                std::snprintf(value, sizeof value, " %s %.2f", pet->mName.c_str(),
                              static_cast<double>(pet->mShownHappiness));
                line += pet->mFreed ? value : " " + pet->mName + " caged";
            }
            note(line);
        }
    }

    [[nodiscard]] std::string stamp() const {
        char text[64];
        const int seconds = mUpdates / 100;
        std::snprintf(text, sizeof text, "%3d:%02d ", seconds / 60, seconds % 60);
        return text + mApp.currentLevelName + ": ";
    }
    void note(const std::string& what) { lines.push_back(stamp() + what); }

    std::map<std::string, PetLog> pets;
    std::vector<std::string> lines;
    std::vector<std::string> faults;

private:
    // The level's message band tells of the pet's call.
    [[nodiscard]] bool lineShows(C2InterfaceElements& hud, BaseBoard& board) const {
        ispy::SmallHintShower* band = hud.getShower();
        if (auto* scene = dynamic_cast<C2ISpyBoard*>(&board))
            if (scene->getInterface() != nullptr && scene->getInterface()->getMessageShower() != nullptr)
                band = scene->getInterface()->getMessageShower();
        if (band == nullptr) return false;
        std::string text = band->getText();
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text == mLine;
    }
    // The level's tutorial invites the player to the laboratory.
    [[nodiscard]] static bool inviting(BaseBoard& board) {
        const auto* player = dynamic_cast<const TutorialSequence*>(board.tutorial());
        return player != nullptr && player->isRunning() &&
               player->sequenceName(player->currentSequence()) == "animal_needs_help";
    }

    TbApp& mApp;
    std::string mLine;
    int mUpdates = 0;
};

class PetCallsStoryRun : public tbapp_test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }
    // Plays with the player until `done`, at most `seconds` of game time (and a wall-clock bound
    // that only a hang reaches), the watch looking after every update. Whether `done` held.
    bool playUntil(TbApp& app, StoryPlayer& player, PetWatch* watch, const std::function<bool()>& done,
                   int seconds) {
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(15);
        for (int i = 0; i < seconds * 100 && !done(); ++i) {
            if (std::chrono::steady_clock::now() > hang) return false;
            tbapp_test::stepGame(app, i);
            if (watch != nullptr) watch->look();
            if (i % kCadence != 0 || done()) continue;
            story_run::perform(app, windows(), player.next(app));
        }
        return done();
    }
    static bool atTheMainMenu(TbApp& app) {
        auto* menu = dynamic_cast<C2MainMenu*>(app.getCurrentWidget());
        return menu != nullptr && menu->buttonsReady() && menu->playerNameDialog() == nullptr;
    }
};

TEST_F(PetCallsStoryRun, EveryCallThatMakesAPetSadIsShownWithItsLineAndNoSadPetWaitsUnheard) {
    auto app = story_run::startTheGame(mWiring, windows());
    ASSERT_TRUE(app->isPetFeatureOn());
    StoryPlayer player("Wren");
    ASSERT_TRUE(playUntil(
        *app, player, nullptr, [&] { return atTheMainMenu(*app); }, 120))
        << player.describe(*app);
    // The chain from the verandah up to the pet level.
    std::vector<std::string> levels;
    for (const std::string& level : story_run::storyChain(*app)) {
        if (level.find("Tamagochi_Animal") != std::string::npos) break;
        if (!levels.empty() || level == "(02)_Tollamberine_03_Verandah") levels.push_back(level);
    }
    ASSERT_GE(levels.size(), 3u);
    PetWatch watch(*app);
    TgData& pets = TgData::instance();
    pets.subscribeRange(300, 321, false, &watch);
    app->goToLevel(levels.front(), 0);
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(playUntil(
            *app, player, &watch, [&] { return app->currentLevelName == level; }, 300))
            << player.describe(*app);
        ASSERT_TRUE(playUntil(
            *app, player, &watch, [&] { return app->currentLevelName != level; }, kLevelSeconds))
            << level << " still holds the player: " << player.describe(*app);
    }
    watch.note("the story reaches the pet level");
    pets.unsubscribeAll(&watch);

    std::string log;
    for (const std::string& line : watch.lines)
        log += line + "\n";
    for (const auto& [name, pet] : watch.pets) {
        char line[128];
        std::snprintf(line, sizeof line, "%s: %d calls, lowest bar %.2f\n", name.c_str(), pet.calls,
                      static_cast<double>(pet.lowest));
        log += line;
    }
    std::printf("%s", log.c_str());
    for (const std::string& fault : watch.faults)
        ADD_FAILURE() << fault << "\n" << log;
    EXPECT_GT(watch.pets["cavy"].calls, 1) << log;
    EXPECT_GT(watch.pets["marten"].calls + watch.pets["cavy"].calls, 2) << log;
}

} // namespace pet_calls_run

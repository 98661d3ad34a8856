// A scripted care session of the pet model on data/'s pet files, driven headless through the
// seams the game installs: the level start, the phone, the pet screen's care phase and items
// applied to the wishes that come; then the level's rules as read from data/'s balancing and wish
// tables and a second care phase left alone for 40 s of level time, its messages logged with the
// level time. Every pet message and every item result is logged, and the log is compared with the
// stored one (tests/data/app/pet_session.log).

#include "tests/app/scripted_run.h"

#include "base/mersenne_twister.h"
#include "boards/cell_phone_pet.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/interface_pet_data.h"
#include "pet/pet_messages.h"
#include "pet/tg_data.h"
#include "platform/crt_random.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tbapp_test {
namespace {

using namespace TamagotchiStuff;

class MessageLog : public Messaging::MessageListener {
public:
    void onMessage(Messaging::Message& message) override {
        std::ostringstream line;
        line << message.mId;
        if (auto* tama = dynamic_cast<TamaMsg*>(&message))
            line << " " << tama->text() << " " << tama->value();
        if (auto* wish = dynamic_cast<TamaPetWishMsg*>(&message)) {
            line << " delta " << wish->data()->delta;
            if (wish->data()->wish != nullptr) line << " " << wish->data()->wish->type;
        }
        if ((message.mId == kMsgWishAdded || message.mId == kMsgWishRemoved) && message.mPayload != nullptr)
            line << " " << static_cast<TgPetWish*>(message.mPayload)->type;
        lines.push_back(timed ? "t " + seconds(TgData::instance().mLevelTime) + ": " + line.str()
                              : line.str());
    }
    // Level time to the hundredth, so that the log does not depend on float printing.
    static std::string seconds(float t) {
        std::ostringstream out;
        out.setf(std::ios::fixed);
        out.precision(2);
        out << t;
        return out.str();
    }
    std::vector<std::string> lines;
    bool timed = false;
};

class PetSession : public GameRunTest {
protected:
    // data/'s globals with the pet switched on.
    void switchPetOn() {
        std::string globals = readFile("globals.xml");
        const std::string off = "<Tama featureOn=\"0\"/>";
        const std::size_t at = globals.find(off);
        ASSERT_NE(at, std::string::npos);
        globals.replace(at, off.size(), "<Tama featureOn=\"1\"/>");
        writeFile("globals.xml", globals);
    }
};

TEST_F(PetSession, ACareSessionOnTheGameDataMatchesItsLog) {
    switchPetOn();
    TbApp app("", mWiring);
    app.Init();
    ASSERT_TRUE(app.isPetFeatureOn());
    ASSERT_NE(app.petData, nullptr);
    InterfacePetData* pet = interfacePetData();
    ASSERT_NE(pet, nullptr);
    EXPECT_NE(cellPhonePetData(), nullptr);
    EXPECT_NE(tbInterfacePetHooks(), nullptr);
    TgData& data = TgData::instance();
    ASSERT_TRUE(c2ISpyBoardSeams().petMessageQueue);
    EXPECT_EQ(c2ISpyBoardSeams().petMessageQueue(), &data);
    ASSERT_EQ(data.pets().size(), 2u);
    EXPECT_EQ(data.findPet("cavy")->mIdeaCount, 3);
    ASSERT_NE(app.wiring.petScripts, nullptr);
    EXPECT_NE(app.wiring.petScripts->findPet("cavy"), nullptr);
    EXPECT_EQ(app.wiring.petScripts->findPet("dodo"), nullptr);

    MessageLog log;
    data.subscribeRange(300, 321, false, &log);
    platform::SRand(7);
    Kit::SeedRand(4357);
    const float fillSpeed = petStateHapFillSpeed;
    petStateHapFillSpeed = 0.5f;

    pet->startLevel(PetMode::kPetScreen, "Sample Hall");
    log.lines.push_back("level started, freed " + std::to_string(data.countPetPlaces("Sample Hall") - 1));
    EXPECT_TRUE(pet->hasActivePets());
    // The phone rings after its prewait; then the player opens the pet screen.
    for (int i = 0; i < 10 && data.mCallCount == 0; ++i)
        pet->advanceClock(1);
    // The phone's pet holds the call where the player sees it (its 303), and only a call seen
    // makes its pet sad.
    Messaging::Message hold(kMsgPhoneHold, 0, nullptr, false);
    data.deliver(hold);
    pet->enterTamaMode("Sample Hall");
    // A toy meant for the cavy, given to the marten: not for it, a small penalty.
    log.lines.push_back("apply prize_basket to marten: " +
                        std::to_string(data.applyItem("marten", "prize_basket")));
    // The care phase: every half second the pet clock runs and the player gives the first wish
    // of each pet the item meant for it.
    for (int step = 0; step < 120 && data.mCareState == 2; ++step) {
        data.tick(0.5f);
        for (const auto& p : data.pets()) {
            if (p->liveWishCount() == 0) continue;
            const std::string type = p->wishes().front()->type;
            for (const auto& item : data.items()) {
                if (!item->servesWish(type) || !item->isForPet(p->mName)) continue;
                const int result = data.applyItem(p->mName, item->mName);
                log.lines.push_back("apply " + item->mName + " to " + p->mName + ": " +
                                    std::to_string(result));
                break;
            }
        }
    }
    log.lines.push_back("care state " + std::to_string(data.mCareState));

    // The level's rules as read from tama_balancing.xml ("Sample Hall" copies the market's) and
    // tama_wish_tables.xml, then the pet screen opened again without a new call and left to
    // itself: no pet is made sad, the marten's bar fills on to full, a wish comes on the tables'
    // timetable, the cavy switches to its calm scheme at 40 s, and nothing costs happiness, the
    // balancing keeping every pet that is not sad out of the penalties.
    ASSERT_NE(data.balancing(), nullptr);
    {
        const TgBalancing& rules = *data.balancing();
        std::ostringstream line;
        line << "balancing maxSadPets " << rules.maxSadPets << " target "
             << MessageLog::seconds(rules.targetCommonHap) << " maxWishes " << rules.maxWishesForPet
             << " penalties " << MessageLog::seconds(rules.penaltyPetAndItemIncompatible) << " "
             << MessageLog::seconds(rules.penaltyWrongPetAlthoughWishAndItemSuite) << " prewait "
             << MessageLog::seconds(rules.wishPenaltyPrewait) << " factors";
        for (const auto& [mood, factor] : rules.castTimeFactors)
            line << " " << MessageLog::seconds(mood) << "," << MessageLog::seconds(factor);
        log.lines.push_back(line.str());
    }
    for (const auto& [scheme, spawns] : data.mSpawnSchemes)
        for (const TgWishSpawn& spawn : spawns)
            log.lines.push_back(
                "scheme " + scheme + " " + spawn.type + " period " + MessageLog::seconds(spawn.period) + "+" +
                MessageLog::seconds(spawn.periodRnd) + " lasts " + MessageLog::seconds(spawn.wishDuration) +
                " penalty " + MessageLog::seconds(spawn.penalty) + " bonus " +
                MessageLog::seconds(spawn.bonus));
    for (const auto& [name, state] : data.mSpawnStates) {
        for (const SchemeSwitch& change : state.switches)
            log.lines.push_back(name + " switches to " + change.scheme + " at " +
                                MessageLog::seconds(change.time));
        for (const SpawnPauseChange& change : state.pauseChanges)
            log.lines.push_back(name + " pauses " + MessageLog::seconds(change.pause) + "+" +
                                MessageLog::seconds(change.pauseRnd) + " from " +
                                MessageLog::seconds(change.time));
    }
    log.timed = true;
    pet->enterTamaMode("Sample Hall");
    for (int step = 0; step < 80; ++step)
        data.tick(0.5f);
    log.timed = false;
    for (const auto& p : data.pets())
        log.lines.push_back(p->mName + " happiness " + MessageLog::seconds(p->mTargetHappiness) + " scheme " +
                            data.mSpawnStates[p->mName].scheme + " floor " +
                            MessageLog::seconds(p->mPenaltyFloor));
    data.unsubscribeAll(&log);
    petStateHapFillSpeed = fillSpeed;

    std::string text;
    for (const std::string& line : log.lines)
        text += line + "\n";
    const std::string stored = std::string(TEST_DATA_DIR) + "/app/pet_session.log";
    if (std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr) writeFile(stored, text);
    EXPECT_EQ(text, readFile(stored));

    // The pre-shutdown hook empties the model and takes the seams out again.
    app.PreShutdown();
    EXPECT_EQ(interfacePetData(), nullptr);
    EXPECT_EQ(cellPhonePetData(), nullptr);
    EXPECT_EQ(tbInterfacePetHooks(), nullptr);
    EXPECT_FALSE(c2ISpyBoardSeams().petMessageQueue);
    EXPECT_TRUE(data.pets().empty());
}

} // namespace
} // namespace tbapp_test

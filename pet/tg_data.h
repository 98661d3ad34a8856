#pragma once

// TamagotchiStuff::TgData: the whole state of the virtual pet (pets, items, wish descriptions,
// the balancing of the current level, the phone settings, the spawn tables and states, the
// level mode), process-wide and built on first use. It reads "./tama/tama.xml" once at
// start-up, and at every level start the phone settings again, "./tama/tama_balancing.xml"
// and "./tama/tama_wish_tables.xml".
//
// The pets' messages 308..320 reach onMessage, which forwards every one on the data's own
// queue. No locks: the game's update calls it on the main thread.
//
// Random values: randomFloat(x) = (platform::Rand() mod 10000) × 0.0001 × x and random picks
// use platform::Rand(); spawn pauses use Kit::RandFloat.

#include "game/message_queue.h"
#include "hidden_object/interface_pet_data.h"
#include "pet/tg_item.h"
#include "pet/tg_pet.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class XmlNode;

namespace TamagotchiStuff {

class FeedingView;

// The object of message 302.
struct TgPhoneSettings {
    float alertsPreWait = 0;
    float alertPeriod = 0;
    float alertPeriodRnd = 0;
    // Seconds left until the next phone call.
    float countdown = 0;
    float alertDuration = 0;
    float unused = 0;
    float roomViewPeriod = 0;
};

struct TgBalancing {
    float targetCommonHap = 1.0f;
    int maxSadPets = 4;
    int maxWishesForPet = 1;
    float minHappiness = 0;
    float unnamed = 5.0f;
    float penaltyPetAndItemIncompatible = 0;
    float penaltyPetHasNoWishForItem = 0;
    float penaltyWrongPetAlthoughWishAndItemSuite = 0;
    float wishPenaltyPrewait = 0;
    // (mood level, factor) pairs.
    std::vector<std::pair<float, float>> castTimeFactors;

    // The factor of the first pair of that mood level; -1 when none matches.
    [[nodiscard]] float castTimeFactor(int level) const;
};

struct SpawnSlot {
    const TgWishSpawn* spawn = nullptr;
    float elapsed = 0;
    float period = 0;
};

struct SchemeSwitch {
    float time = 0;
    std::string scheme;
};

struct SpawnPauseChange {
    float time = 0;
    float pause = 0;
    float pauseRnd = 0;
};

struct PetSpawnState {
    // Seconds; no wishes spawn while it is above 0.
    float pause = 0;
    std::string scheme;
    std::vector<SpawnSlot> slots;
    std::vector<SchemeSwitch> switches;
    std::vector<SpawnPauseChange> pauseChanges;

    // One slot per WishSpawn of the list, in order, each armed.
    void setScheme(const std::string& id, const std::vector<TgWishSpawn>& list, bool randomPhase);
};

// period = WishSpawn period + randomFloat(periodRnd); elapsed = period × random share with
// random phase, else 0.
void armSpawnSlot(SpawnSlot& slot, bool randomPhase);
// (platform::Rand() mod 10000) × 0.0001 × x.
[[nodiscard]] float randomFloat(float x);

// Icons of one wish type, loaded through the application.
class TgWishDesc {
public:
    virtual ~TgWishDesc();
    std::string type;
    boost::intrusive_ptr<Kit::Image> icon;
    boost::intrusive_ptr<Kit::Image> iconInactive;
};

class TgData : public Messaging::MessageQueue, public Messaging::MessageListener {
public:
    enum ApplyResult : int {
        kApplied = 0,
        kNoPet = 1,
        kNoItem = 2,
        kNotFreed = 3,
        kWishedButOtherPets = 4,
        kNotForPet = 5,
        kNoWish = 6,
        kTutorialBlocks = 7,
    };

    TgData();
    ~TgData() override;

    [[nodiscard]] static TgData& instance();

    // The current balancing's wishPenaltyPrewait; 0 without balancing.
    [[nodiscard]] virtual float defaultPenaltyPrewait() const;
    [[nodiscard]] virtual float floatQuery() const { return 0; }

    // Reads the "Tamagotchi" element; an invalid node leaves an empty (but loaded) model.
    void loadFromXml(const XmlNode& tamagotchi);
    // Deletes pets, items, descriptions and the balancing, and the spawn tables.
    void clear();
    // Every listener subscribed to the pet data is let go. The game's pet service does it when it
    // goes: the boards and views that listened reach the pet data through its seams, which go with
    // it, so they could no longer unsubscribe when they are destroyed later.
    void dropListeners();

    // The queue's subscriptions, noted so that dropListeners finds them.
    void subscribe(int id, Messaging::MessageListener* listener) override;

    void startLevel(PetMode mode, const std::string& level);
    void loadBalancing(const std::string& level);
    void loadWishTables(const std::string& level);
    void resetPetsForLevel(const std::string& level);
    void rebuildInventory(const std::string& level, bool collect);
    void collectItem(const std::string& objectName, const std::string& level, ispy::Object* sceneObject);

    [[nodiscard]] TgPet* findPet(const std::string& name) const;
    [[nodiscard]] TgItem* findItemByName(const std::string& name) const;
    [[nodiscard]] TgItem* findItem(const std::string& level, const std::string& objectName) const;
    [[nodiscard]] bool hasActivePets() const;
    [[nodiscard]] int countPetPlaces(const std::string& level) const;
    [[nodiscard]] bool hasItemForWish(const TgPet& pet, const std::string& wishType) const;
    [[nodiscard]] int applyItem(const std::string& petName, const std::string& itemName);

    void onMessage(Messaging::Message& message) override;

    // The care phase.
    // The phone timer: while no call waits, the countdown runs and, run out, makes a call that
    // waits (mPendingCall) until the player answers it by opening the pet screen.
    void update(float dt);
    // The waiting call has been on a phone the player could see (the phone's pet view holds it
    // while its board is playable, message 303): from now on opening the pet screen answers it
    // and makes its caller sad. Nothing without a waiting call.
    void callSeen();
    // The pet screen closed (care state kCareOver). A freed pet left needing care there (sad, or
    // below half) makes the next call come within 20 s, and is the caller.
    void petScreenClosed();
    void enterTamaMode(const std::string& level);
    void makePetSad(TgPet& pet);
    void tick(float dt);
    void updateCarePhase(float dt);
    void leaveTamaMode();
    void spawnWishes(float dt);
    void balanceSadPets();
    [[nodiscard]] int countSadPets() const;
    int collectAtRiskPets(std::vector<TgPet*>& list) const;
    [[nodiscard]] float spawnPauseFor(const std::string& petName) const;

    [[nodiscard]] const TgBalancing* balancing() const { return mBalancing.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<TgPet>>& pets() const { return mPets; }
    [[nodiscard]] const std::vector<std::unique_ptr<TgItem>>& items() const { return mItems; }
    [[nodiscard]] const TgWishDesc* wishDesc(const std::string& type) const;
    // Replaces the description of its type, as a later "Wish" element does.
    void setWishDesc(std::unique_ptr<TgWishDesc> desc);

    // The care phase of a level. startLevel begins at kCareIdle; opening the pet screen runs it
    // (enterTamaMode: → kCareRunning); every freed pet content (leaveTamaMode) or the pet screen
    // closed (the in-game interface, through the pet service's setState(1)) ends it
    // (→ kCareOver), and the next opening runs it again. Wishes spawn and the sad pets are
    // balanced in any state but kCareIdle. The numbers are the ones the pet service speaks
    // (CellPhonePetData::kPhoneState is kCareOver) and the whole-game runs read.
    enum CareState : int {
        kCareIdle = 0,
        kCareOver = 1,
        kCareRunning = 2,
    };

    PetMode mLevelMode = PetMode::kNone;
    CareState mCareState = kCareIdle;
    // Some freed pet has shown less than the level's target since the pet screen opened: only
    // then is "every freed pet content" care given, and only then does it end the care phase
    // with its reward. A screen opened on content pets (no call since the last care) rewards
    // nothing and stays open.
    bool mCareNeeded = false;
    bool mLoaded = false;
    TgPhoneSettings mPhone;
    // The pet whose call was seen since the pet screen was last opened: the opening answers the
    // call and makes it sad. A call the player never saw makes nobody sad.
    std::vector<std::string> mCalledPets;
    // The pet whose call waits for the player, or empty. It waits through screens without a
    // phone and through whatever holds the board (help, a dialog, a tip); the phone's pet view
    // shows it whenever the screen is free. Seen once, it stays until the pet screen opens or the
    // level ends; never seen, it goes on to the next level. No new call comes while one waits.
    std::string mPendingCall;
    bool mPendingCallSeen = false;
    float mLevelTime = 0;
    int mCallCount = 0;
    float mHintRefillSpeed = 2.0f;
    std::map<std::string, PetSpawnState> mSpawnStates;
    std::map<std::string, std::vector<TgWishSpawn>> mSpawnSchemes;

private:
    // The levels before `level` on the story chain (empty off the chain or without a game).
    [[nodiscard]] static std::vector<std::string> levelsBefore(const std::string& level);
    [[nodiscard]] static bool featureOn();

    std::vector<std::unique_ptr<TgPet>> mPets;
    std::vector<std::unique_ptr<TgItem>> mItems;
    std::map<std::string, std::unique_ptr<TgWishDesc>> mWishDescs;
    std::unique_ptr<TgBalancing> mBalancing;
    // Everyone ever subscribed (some may have unsubscribed since).
    std::set<Messaging::MessageListener*> mSubscribers;
};

} // namespace TamagotchiStuff

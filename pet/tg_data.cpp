/*
 * Holds the state of the pets for the whole program and reloads it from the pet files. loadFromXml
 * fills the lasting lists of items, pets and wish descriptions; startLevel then rebuilds what
 * belongs to one level, in a fixed order: balancing, phone settings, wish tables, pets, inventory.
 * Later steps read what earlier ones stored, so the order matters. During play, pet messages come
 * in through onMessage, which updates this state and passes them on to the listeners, while
 * applyItem and collectItem handle items being used and found. Spawn slots point into the scheme
 * tables, so both are dropped and rebuilt together.
 */
#include "pet/tg_data.h"

#include "boards/board_app.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_owner.h"
#include "game/level_factory.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "pet/feeding_view.h"
#include "platform/crt_random.h"
#include "scene/level.h"

#include <algorithm>

namespace TamagotchiStuff {

namespace {
// startLevel opens the pet file again at each level start, but only for its phone settings; the
// items, pets and wishes come from the element handed to loadFromXml.
constexpr const char* kPetFile = "./tama/tama.xml";
constexpr const char* kBalancingFile = "./tama/tama_balancing.xml";
constexpr const char* kWishTablesFile = "./tama/tama_wish_tables.xml";
// Bounds a tryCopyFrom chain that names itself or loops.
constexpr int kMaxCopyDepth = 32;
} // namespace

// Moods are compared as floats without a tolerance, which works because loadBalancing stores whole
// level numbers cast to float. The first pair for a mood wins, and -1 tells the caller that the
// balancing lists no factor for it.
float TgBalancing::castTimeFactor(int level) const {
    for (const auto& [mood, factor] : castTimeFactors)
        if (mood == static_cast<float>(level)) return factor;
    return -1.0f;
}

// Gives a value from 0 up to 0.9999 of x in 10000 steps, so a positive x itself is not reached. A
// Rand() of 12345 leaves 2345, and with x = 10 the result is 2.345.
float randomFloat(float x) {
    return static_cast<float>(platform::Rand() % 10000) * 0.0001f * x;
}

// The period is rolled first because the random phase is a fraction of it. With period 20,
// periodRnd 10 and remainders 5000 and 2000, the slot gets a period of 25 and starts with 5
// already elapsed. Without randomPhase it starts at 0. slot.spawn must be set before the call.
void armSpawnSlot(SpawnSlot& slot, bool randomPhase) {
    slot.period = slot.spawn->period + randomFloat(slot.spawn->periodRnd);
    slot.elapsed = randomPhase ? slot.period * randomFloat(1.0f) : 0.0f;
}

// Replaces the slots but leaves pauseChanges and switches as they are. Each slot keeps a pointer
// into list, not a copy, so list must outlive the slots and must not grow or be refilled while
// they are in use.
void PetSpawnState::setScheme(const std::string& id, const std::vector<TgWishSpawn>& list, bool randomPhase) {
    scheme = id;
    slots.clear();
    for (const TgWishSpawn& spawn : list) {
        SpawnSlot slot;
        slot.spawn = &spawn;
        armSpawnSlot(slot, randomPhase);
        slots.push_back(slot);
    }
}

TgWishDesc::~TgWishDesc() = default;

TgData::TgData() = default;

TgData::~TgData() {
    clear();
}

// Built on first use and destroyed at process exit, where the destructor runs clear().
TgData& TgData::instance() {
    static TgData data;
    return data;
}

namespace {

// The pet files are data: a name in them that matches nothing is skipped and told in the log.
} // namespace

bool TgData::featureOn() {
    return !petFeatureOff;
}

// Reads the current level's balancing, so loadBalancing has to run before loadWishTables asks for
// this default. Without a balancing it is 0.
float TgData::defaultPenaltyPrewait() const {
    return mBalancing ? mBalancing->wishPenaltyPrewait : 0.0f;
}

void TgData::clear() {
    // Nothing here reaches the application: at process exit it is gone already.
    mPets.clear();
    mItems.clear();
    mWishDescs.clear();
    mBalancing.reset();
    // The states go before the schemes because their slots point at the schemes' entries.
    mSpawnStates.clear();
    mSpawnSchemes.clear();
    mCalledPets.clear();
    mPendingCall.clear();
    mPendingCallSeen = false;
    mPhone = TgPhoneSettings();
    mLevelMode = PetMode::kNone;
    mCareState = kCareIdle;
    mCareNeeded = false;
    mLoaded = false;
}

// The set keeps a listener once however many ids it subscribes to, so dropListeners can release it
// from all of them with a single call.
void TgData::subscribe(int id, Messaging::MessageListener* listener) {
    if (listener != nullptr) mSubscribers.insert(listener);
    MessageQueue::subscribe(id, listener);
}

void TgData::dropListeners() {
    // The set is moved to a local first, so the loop does not walk mSubscribers and a change to
    // that member meanwhile cannot upset it. The clear() that follows is needed because a
    // moved-from set is not guaranteed to be empty.
    const std::set<Messaging::MessageListener*> listeners = std::move(mSubscribers);
    mSubscribers.clear();
    for (Messaging::MessageListener* listener : listeners)
        MessageQueue::unsubscribeAll(listener);
}

// Items and pets are appended to the lists, so loading again needs a clear() first; otherwise they
// would stand in the lists twice and the find methods would return the older ones. Wish
// descriptions are keyed by type and simply replaced.
void TgData::loadFromXml(const XmlNode& tamagotchi) {
    mHintRefillSpeed = 2.0f;
    mLoaded = true;
    if (tamagotchi.hasAttribute("hintRefillSpeed")) mHintRefillSpeed = tamagotchi.getFloat("hintRefillSpeed");
    for (XmlNode item = tamagotchi.child("Items").child("Item"); item.isValid(); item.next()) {
        mItems.push_back(std::make_unique<TgItem>());
        mItems.back()->loadFromXml(item);
    }
    for (XmlNode pet = tamagotchi.child("Pets").child("Pet"); pet.isValid(); pet.next()) {
        mPets.push_back(std::make_unique<TgPet>());
        mPets.back()->loadFromXml(pet);
        // After the pet read its element: the load's own 315 and 314 reach nobody.
        mPets.back()->subscribeRange(307, 321, false, this);
    }
    for (XmlNode wish = tamagotchi.child("Wishes").child("Wish"); wish.isValid(); wish.next()) {
        auto desc = std::make_unique<TgWishDesc>();
        desc->type = wish.getString("type");
        desc->icon = getSharedImageByName(wish.getString("icon"));
        desc->iconInactive = getSharedImageByName(wish.getString("iconInactive"));
        // A later description of a type replaces (and deletes) the earlier one.
        mWishDescs[desc->type] = std::move(desc);
    }
}

// Takes ownership and ignores null. Replacing a type deletes its earlier description, so a pointer
// that wishDesc returned for that type must not be kept across this call.
void TgData::setWishDesc(std::unique_ptr<TgWishDesc> desc) {
    if (desc) {
        const std::string type = desc->type;
        mWishDescs[type] = std::move(desc);
    }
}

const TgWishDesc* TgData::wishDesc(const std::string& type) const {
    auto it = mWishDescs.find(type);
    return it != mWishDescs.end() ? it->second.get() : nullptr;
}

// Callers read the list from its back as the nearest level first. It is empty when there is no
// application or level factory, and then only a level's own entries and the defaults can match.
std::vector<std::string> TgData::levelsBefore(const std::string& level) {
    std::vector<std::string> list;
    BaseApp* app = boards::gameApp();
    if (app != nullptr && app->getLevelFactory() != nullptr)
        app->getLevelFactory()->collectLevelsBefore(level, list);
    return list;
}

// Prepares everything that belongs to one level. With kNone only the mode is stored, and the
// earlier level's tables and call state stay as they were.
void TgData::startLevel(PetMode mode, const std::string& level) {
    if (!featureOn()) return;
    // Stored before the rest because resetPetsForLevel reads mLevelMode to decide whether wishes
    // show on the phone.
    mLevelMode = mode;
    if (mode == PetMode::kNone) return;
    // Must come before loadWishTables, whose entries without a penaltyPrewait take theirs from
    // this balancing.
    loadBalancing(level);
    const XmlDocument petFile(kPetFile);
    const XmlNode phone = petFile.child("Tamagotchi").child("PhoneSettings");
    mPhone.alertsPreWait = phone.getFloat("alertsPreWait");
    mPhone.alertPeriod = phone.getFloat("alertPeriod");
    mPhone.alertPeriodRnd = phone.getFloat("alertPeriodRnd");
    mPhone.alertDuration = phone.getFloat("alertDuration");
    mPhone.roomViewPeriod = phone.getFloat("roomViewPeriod");
    // The wait before the first alert starts over in full with each level.
    mPhone.countdown = mPhone.alertsPreWait;
    // A call seen and passed by ends with its level; one never seen waits for a phone.
    if (mPendingCallSeen) {
        mPendingCall.clear();
        mPendingCallSeen = false;
    }
    mCalledPets.clear();
    loadWishTables(level);
    // Set to idle before the pets are reset, so that a mood message handled during the reset does
    // not reach balanceSadPets in onMessage.
    mCareState = kCareIdle;
    mCareNeeded = false;
    mCallCount = 0;
    resetPetsForLevel(level);
    rebuildInventory(level, mode == PetMode::kPetScreen);
    if (FeedingView* view = currentFeedingView()) view->setViewMode(mode);
}

// Finds the entry for the level or, failing that, for the nearest earlier level that has one, and
// follows tryCopyFrom to another name. If levels A and B precede C and only A and B have entries,
// C uses B's; if B's says tryCopyFrom A, the search starts again from A. When nothing is found
// mBalancing stays null, and its users fall back to 0.
void TgData::loadBalancing(const std::string& level) {
    mBalancing.reset();
    const XmlDocument file(kBalancingFile);
    const XmlNode rules = file.child("BalancingRules");
    std::string name = level;
    std::vector<std::string> met;
    for (int depth = 0; depth < kMaxCopyDepth; ++depth) {
        // The names searched for are remembered, not the entries found. If C falls back to B's
        // entry and that copies from C, the second search for C is caught here.
        if (std::find(met.begin(), met.end(), name) != met.end()) {
            logToGameOwner("Pets: the balancing of \"" + level + "\" copies itself through \"" + name +
                           "\"; no balancing");
            return;
        }
        met.push_back(name);
        // The name itself goes on the back, so it is tried first; each pop_back then moves to the
        // next nearest earlier level.
        std::vector<std::string> list = levelsBefore(name);
        list.push_back(name);
        XmlNode found;
        bool hasFound = false;
        while (!list.empty() && !hasFound) {
            for (XmlNode entry = rules.child("Level"); entry.isValid(); entry.next()) {
                if (list.back() == entry.getString("name")) {
                    found = entry;
                    hasFound = true;
                    break;
                }
            }
            if (!hasFound) list.pop_back();
        }
        if (!hasFound) {
            logToGameOwner("Pets: no balancing for \"" + level + "\"");
            return;
        }
        // An entry with tryCopyFrom is only a pointer to another: its other attributes are not
        // read. The new name gets the full search, including the fallback to the levels before it.
        if (found.hasAttribute("tryCopyFrom")) {
            name = found.getString("tryCopyFrom");
            continue;
        }
        auto balancing = std::make_unique<TgBalancing>();
        balancing->maxSadPets = found.getInt("maxSadPets");
        balancing->targetCommonHap = found.getFloat("targetCommonHap");
        balancing->maxWishesForPet = found.getInt("maxWishesForPet");
        balancing->minHappiness = found.getFloat("minHappiness");
        std::vector<std::string> pieces;
        // The text is a list of "mood,factor" pairs parted by semicolons. The order is kept, and
        // it matters when a mood appears twice, because castTimeFactor takes the first.
        SplitString(pieces, found.getString("wishCastTimeFactors"), ";");
        for (const std::string& piece : pieces) {
            std::vector<std::string> tokens;
            SplitString(tokens, piece, ",");
            // A piece without its factor is skipped.
            if (tokens.size() < 2) continue;
            balancing->castTimeFactors.emplace_back(static_cast<float>(moodLevelFromName(tokens[0])),
                                                    static_cast<float>(cAtof(tokens[1])));
        }
        // The three item penalties are optional; a missing one keeps the value a new TgBalancing
        // starts with.
        if (found.hasAttribute("penaltyPetAndItemIncompatible"))
            balancing->penaltyPetAndItemIncompatible = found.getFloat("penaltyPetAndItemIncompatible");
        if (found.hasAttribute("penaltyPetHasNoWishForItem"))
            balancing->penaltyPetHasNoWishForItem = found.getFloat("penaltyPetHasNoWishForItem");
        if (found.hasAttribute("penaltyWrongPetAlthoughWishAndItemSuite"))
            balancing->penaltyWrongPetAlthoughWishAndItemSuite =
                found.getFloat("penaltyWrongPetAlthoughWishAndItemSuite");
        balancing->wishPenaltyPrewait = found.getFloat("wishPenaltyPrewait");
        // Handed over only once it is complete, so mBalancing is either null or fully read.
        mBalancing = std::move(balancing);
        return;
    }
}

// Reads all schemes, puts each pet on "default", then adds the level's pauses and scheme switches.
// The pets need their states before the last two steps, since a name without a state is treated as
// naming no pet.
void TgData::loadWishTables(const std::string& level) {
    mSpawnStates.clear();
    mSpawnSchemes.clear();
    const XmlDocument file(kWishTablesFile);
    for (XmlNode scheme = file.child("WishSpawnSchemes").child("WishSpawnScheme"); scheme.isValid();
         scheme.next()) {
        // A later scheme with the same id replaces the earlier list. This is harmless here because
        // no slot points into the lists until all of them are read.
        std::vector<TgWishSpawn>& list = mSpawnSchemes[scheme.getString("id")];
        list.clear();
        for (XmlNode entry = scheme.child("WishSpawn"); entry.isValid(); entry.next()) {
            TgWishSpawn spawn;
            spawn.type = entry.getString("type");
            spawn.period = entry.getFloat("period");
            spawn.periodRnd = entry.getFloat("periodRnd");
            spawn.wishDuration = entry.getFloat("wishDuration");
            spawn.penaltyPrewait = entry.hasAttribute("penaltyPrewait") ? entry.getFloat("penaltyPrewait")
                                                                        : defaultPenaltyPrewait();
            spawn.penalty = entry.getFloat("penalty");
            spawn.bonus = entry.getFloat("bonus");
            list.push_back(spawn);
        }
    }
    // Static so that both branches below are existing vectors and the chosen one is passed by
    // reference. A temporary copy would leave the slots pointing at destroyed entries.
    static const std::vector<TgWishSpawn> kNoScheme;
    const auto defaultScheme = mSpawnSchemes.find("default");
    // The random phase spreads the first wishes, so pets on the same scheme do not all start
    // counting from zero together.
    for (const auto& pet : mPets)
        mSpawnStates[pet->mName].setScheme(
            "default", defaultScheme != mSpawnSchemes.end() ? defaultScheme->second : kNoScheme, true);

    // Pauses: every TamaLevel of the level's name; "default" only when none has it.
    const XmlNode pauses = file.child("TamaWishSpawnPausesPerLevel");
    auto readPauses = [&](const std::string& name) {
        bool matched = false;
        for (XmlNode entry = pauses.child("TamaLevel"); entry.isValid(); entry.next()) {
            if (name != entry.getString("name")) continue;
            // Set for an entry with no changes in it too, so an empty TamaLevel is a way to keep
            // the "default" pauses off a level.
            matched = true;
            for (XmlNode change = entry.child("ChangeSpawnPause"); change.isValid(); change.next()) {
                auto state = mSpawnStates.find(change.getString("name"));
                if (state == mSpawnStates.end()) {
                    logToGameOwner(std::string("Pets: a spawn pause names no pet: \"") +
                                   change.getString("name") + "\"");
                    continue;
                }
                state->second.pauseChanges.push_back(SpawnPauseChange{
                    change.getFloat("time"), change.getFloat("pause"), change.getFloat("pauseRnd")});
            }
        }
        return matched;
    };
    if (!readPauses(level)) readPauses("default");

    // Switches: the first TamaLevel of the level, else of the chain's levels nearest first,
    // else "default".
    const XmlNode settings = file.child("TamaSettingsPerLevel");
    // Unlike the pauses, only the first matching TamaLevel is used, and even an empty one ends the
    // search. With levels A and B before C, the names tried are C, B, A, then "default".
    auto readSwitches = [&](const std::string& name) {
        for (XmlNode entry = settings.child("TamaLevel"); entry.isValid(); entry.next()) {
            if (name != entry.getString("name")) continue;
            for (XmlNode change = entry.child("SwitchScheme"); change.isValid(); change.next()) {
                auto state = mSpawnStates.find(change.getString("name"));
                if (state == mSpawnStates.end()) {
                    logToGameOwner(std::string("Pets: a scheme switch names no pet: \"") +
                                   change.getString("name") + "\"");
                    continue;
                }
                state->second.switches.push_back(
                    SchemeSwitch{change.getFloat("time"), change.getString("scheme")});
            }
            return true;
        }
        return false;
    };
    if (readSwitches(level)) return;
    const std::vector<std::string> chain = levelsBefore(level);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (readSwitches(*it)) return;
    readSwitches("default");
}

// Brings each pet to a normal mood without wishes and works out again which pets are free. Nothing
// is carried over from earlier play: freedom follows from the level chain alone.
void TgData::resetPetsForLevel(const std::string& level) {
    const std::vector<std::string> chain = levelsBefore(level);
    mLevelTime = 0;
    for (std::size_t i = 0; i < mPets.size(); ++i) {
        TgPet* pet = mPets[i].get();
        pet->mPenaltyFloor = 0;
        pet->mWishesBlocked = false;
        pet->clearWishes();
        pet->setMoodLevel(kMoodNorm, true, true);
        // If the chain holds A and B, a pet freed on B is free and one freed on C is not. A pet
        // without a freeing level stays unfreed.
        pet->mFreed = !pet->mFreedOnLevel.empty() &&
                      std::find(chain.begin(), chain.end(), pet->mFreedOnLevel) != chain.end();
    }
    for (const auto& pet : mPets) {
        pet->mWishesOnPhone = mLevelMode == PetMode::kPetScreen;
        pet->mGrowthRate = 0;
        pet->mGrowthCap = 0;
        // Only pets not yet freed get a growth rate, with the second bound of the normal mood
        // range as its cap; for freed pets both stay 0.
        if (!pet->mFreed) {
            pet->mGrowthRate = 0.05f;
            pet->mGrowthCap = pet->moodRange(kMoodNorm).second;
        }
    }
}

// Empties the pet inventories and, if collect is set, fills them again with the items whose spots
// lie on earlier levels.
void TgData::rebuildInventory(const std::string& level, bool collect) {
    const std::vector<std::string> chain = levelsBefore(level);
    if (FeedingView* view = currentFeedingView()) view->clearPetInventories();
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        for (std::size_t s = 0; s < mItems[i]->mSpots.size(); ++s) {
            TgItemSpot& spot = mItems[i]->mSpots[s];
            spot.secondFlag = false;
            // Must be cleared before collectItem is called, which passes over a spot already
            // marked as collected.
            spot.collected = false;
            if (collect && std::find(chain.begin(), chain.end(), spot.level) != chain.end()) {
                const std::string name = spot.objectName;
                const std::string spotLevel = spot.level;
                collectItem(name, spotLevel, nullptr);
            }
        }
    }
    if (FeedingView* view = currentFeedingView()) view->scrollInventoriesBack();
}

// Turns a found object into a pet item: a new object in the feeding view's scene, named after the
// item. Both null sceneObject and an unknown spot are allowed; the latter is logged and adds
// nothing.
void TgData::collectItem(const std::string& objectName, const std::string& level, ispy::Object* sceneObject) {
    TgItem* item = findItem(level, objectName);
    TgItemSpot* spot = item != nullptr ? item->findSpot(level, objectName) : nullptr;
    if (spot == nullptr) logToGameOwner("Pets: \"" + objectName + "\" on \"" + level + "\" is no item spot");
    FeedingView* view = currentFeedingView();
    ispy::Level* owner = view != nullptr ? view->sceneLevel() : nullptr;
    // The spot is marked only when there is a scene to receive the object, so without a feeding
    // view it stays open for a later call. The mark also keeps a repeated call from adding the
    // item twice.
    if (spot != nullptr && owner != nullptr && !spot->collected) {
        spot->collected = true;
        auto object = std::make_unique<ispy::Object>(owner);
        object->mName = item->mName;
        object->taskName = item->mName;
        // The new object gets its own copy of the inventory data, since it may be destroyed apart
        // from the item.
        if (item->mInventory)
            object->inventory = std::make_unique<ispy::Object::InventoryData>(*item->mInventory);
        object->mUsesInventory = item->mNeedUseInventory;
        object->hideCursorOnUse = item->mNeedHideCursor;
        // The scene level takes ownership here; the view receives only the plain pointer.
        ispy::Object* added = owner->addObject(std::move(object));
        view->addPetItem(added, item);
    }
    // The found object goes to the pet inventory, not the normal one.
    if (sceneObject != nullptr) sceneObject->inventory.reset();
}

// The pet stays owned by mPets, so the pointer is good until clear(). Names are expected to be
// unique, as the first match wins.
TgPet* TgData::findPet(const std::string& name) const {
    for (const auto& pet : mPets)
        if (pet->mName == name) return pet.get();
    return nullptr;
}

TgItem* TgData::findItemByName(const std::string& name) const {
    for (const auto& item : mItems)
        if (item->mName == name) return item.get();
    return nullptr;
}

TgItem* TgData::findItem(const std::string& level, const std::string& objectName) const {
    for (const auto& item : mItems)
        if (item->findSpot(level, objectName) != nullptr) return item.get();
    return nullptr;
}

bool TgData::hasActivePets() const {
    return std::any_of(mPets.begin(), mPets.end(), [](const auto& pet) { return pet->mFreed; });
}

// Counts freed pets plus those this level will free, and keeps one place open when it frees none.
// Two freed and none waiting give 3; two freed and two waiting give 4. The result is never below
// 1.
int TgData::countPetPlaces(const std::string& level) const {
    int freed = 0;
    int waiting = 0;
    for (const auto& pet : mPets) {
        if (pet->mFreed)
            ++freed;
        else if (pet->mFreedOnLevel == level)
            ++waiting;
    }
    return freed + (waiting == 0 ? 1 : waiting);
}

// An item counts only if it has at least one spot, collected or not; one that lies nowhere cannot
// be found by the player.
bool TgData::hasItemForWish(const TgPet& pet, const std::string& wishType) const {
    return std::any_of(mItems.begin(), mItems.end(), [&](const auto& item) {
        return item->isForPet(pet.mName) && item->servesWish(wishType) && !item->mSpots.empty();
    });
}

// Tests run from the general to the particular, and the first that fails gives the result. Only
// kApplied fulfils a wish and drops the held item; the two results for an item meant for other
// pets cost happiness.
int TgData::applyItem(const std::string& petName, const std::string& itemName) {
    FeedingView* view = currentFeedingView();
    if (view != nullptr && view->tutorialRunning() && view->tutorialStep() <= 1) return kTutorialBlocks;
    TgPet* pet = findPet(petName);
    if (pet == nullptr) return kNoPet;
    TgItem* item = findItemByName(itemName);
    if (item == nullptr) return kNoItem;
    const bool forPet = item->isForPet(pet->mName);
    // Tested before the plain mismatch below, which would otherwise catch this case as well and
    // apply the other penalty.
    if (!forPet && pet->hasWishServedBy(*item)) {
        // Penalties are stored as positive numbers and negated here: a penalty of 10 changes
        // happiness by -10. Without a balancing the change is 0.
        pet->addHappiness(mBalancing ? -mBalancing->penaltyWrongPetAlthoughWishAndItemSuite : 0.0f);
        return kWishedButOtherPets;
    }
    if (!forPet) {
        pet->addHappiness(mBalancing ? -mBalancing->penaltyPetAndItemIncompatible : 0.0f);
        return kNotForPet;
    }
    if (!pet->hasWishServedBy(*item)) return kNoWish;
    dispatch(new Messaging::Message(kMsgItemFulfils), true);
    pet->fulfilWish(item->mForWish, true, true);
    // The view is looked up again, so nothing rests on the pointer taken before the message went
    // out and the wish was fulfilled.
    if (FeedingView* current = currentFeedingView()) current->dropHeldItem();
    return kApplied;
}

// Own handling comes first, so listeners that receive the message afterwards find the pet data
// already up to date.
void TgData::onMessage(Messaging::Message& message) {
    if (!featureOn()) return;
    // Checked by id ahead of the cast, because the phone sends its hold as a plain Message and not
    // as a TamaMsg.
    if (message.mId == kMsgPhoneHold) callSeen();
    if (auto* tama = dynamic_cast<TamaMsg*>(&message)) {
        if (tama->mId == kMsgMoodChanged) {
            // A pet that becomes happy gets a new spawn pause, under the name the message carries.
            if (tama->value() == kMoodHappy) {
                auto state = mSpawnStates.find(tama->text());
                if (state != mSpawnStates.end()) state->second.pause = spawnPauseFor(tama->text());
            }
            if (mCareState != kCareIdle) balanceSadPets();
        } else if (tama->mId == kMsgClearIdea || tama->mId == kMsgShowIdea) {
            TgPet* pet = findPet(tama->text());
            if (pet == nullptr)
                logToGameOwner("Pets: message " + std::to_string(tama->mId) + " names no pet: \"" +
                               tama->text() + "\"");
            else if (tama->mId == kMsgClearIdea)
                pet->clearIdea();
            else
                pet->showIdea(tama->value());
        }
    }
    // Everything is passed on, including messages that named no pet or needed no handling here;
    // only the switched-off feature stops them.
    dispatch(&message, false);
}

} // namespace TamagotchiStuff

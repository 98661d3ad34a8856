// The care phase of TgData: the phone timer, opening the pet screen, the pet clock, wish
// spawning and the sad-pet balancing.

#include "pet/tg_data.h"

#include "base/mersenne_twister.h"
#include "platform/crt_random.h"

#include <algorithm>

namespace TamagotchiStuff {

namespace {
// The phone never calls sooner than this after a care phase ended, nor sooner than a whole
// alert period: a pet cared for to full stays content for minutes of play.
constexpr float kMinCountdownAfterCare = 30.0f;
// A freed pet left needing care (the pet screen closed on it) calls again this soon.
constexpr float kNeedyPetCallWait = 20.0f;
// Below this shown happiness a pet needs care whatever its mood level says.
constexpr float kHalfHappy = 0.5f;
// Where a call's answer puts its pet: sad with the pet thresholds.
constexpr float kSadHappiness = 0.3f;

int randomPick(std::size_t n) {
    return platform::Rand() % static_cast<int>(n);
}

bool needsCare(const TgPet& pet) {
    return pet.happinessLevel(pet.mShownHappiness) == kMoodSad || pet.mShownHappiness < kHalfHappy;
}
} // namespace

void TgData::update(float dt) {
    if (!featureOn() || mLevelMode != PetMode::kPetScreen || !hasActivePets()) return;
    // A waiting call holds the phone: the next one is counted from its answer.
    if (!mPendingCall.empty()) return;
    mPhone.countdown -= dt;
    if (!(mPhone.countdown < 0)) return;
    mPhone.countdown = randomFloat(mPhone.alertPeriodRnd) + mPhone.alertPeriod;
    std::vector<TgPet*> freed;
    std::vector<TgPet*> needy;
    for (const auto& pet : mPets) {
        if (!pet->mFreed) continue;
        freed.push_back(pet.get());
        if (needsCare(*pet)) needy.push_back(pet.get());
    }
    const std::vector<TgPet*>& pool = needy.empty() ? freed : needy;
    TgPet* caller = pool[static_cast<std::size_t>(randomPick(pool.size()))];
    mPendingCall = caller->mName;
    mPendingCallSeen = false;
    ++mCallCount;
    dispatch(new TamaMsg(caller->mName, kMsgPhoneCall, 0, &mPhone, false), true);
}

void TgData::callSeen() {
    if (mPendingCall.empty() || mPendingCallSeen) return;
    mPendingCallSeen = true;
    mCalledPets.assign(1, mPendingCall);
}

void TgData::petScreenClosed() {
    mCareState = kCareOver;
    if (mLevelMode != PetMode::kPetScreen) return;
    const bool needy = std::any_of(mPets.begin(), mPets.end(),
                                   [](const auto& pet) { return pet->mFreed && needsCare(*pet); });
    if (needy && mPhone.countdown > kNeedyPetCallWait) mPhone.countdown = kNeedyPetCallWait;
}

void TgData::enterTamaMode(const std::string& /*level*/) {
    if (!hasActivePets()) return;
    mCareState = kCareRunning;
    mCareNeeded = false;
    // The opening answers the waiting call, seen or not; only a call the player saw makes its
    // pet sad. A later opening without a new call finds the pet as the care left it.
    mPendingCall.clear();
    mPendingCallSeen = false;
    std::vector<std::string> called;
    called.swap(mCalledPets);
    for (const std::string& name : called)
        if (TgPet* pet = findPet(name)) makePetSad(*pet);
    dispatch(new TamaMsg("", kMsgCarePhaseStart, 0), true);
    for (const auto& pet : mPets)
        pet->clearIdea();
    std::vector<std::string> list;
    int sad = 0;
    for (const auto& pet : mPets) {
        if (!pet->mFreed) continue;
        list.push_back(pet->mName);
        if (pet->happinessLevel(pet->mShownHappiness) == kMoodSad) ++sad;
    }
    const int maxSad = mBalancing ? mBalancing->maxSadPets : 0;
    int n = std::min(maxSad, static_cast<int>(list.size())) - sad;
    while (n > 0 && !list.empty()) {
        const std::size_t pick = static_cast<std::size_t>(randomPick(list.size()));
        const std::string name = list[pick];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick));
        if (TgPet* pet = findPet(name)) makePetSad(*pet);
        --n;
    }
}

void TgData::makePetSad(TgPet& pet) {
    const std::string name = pet.mName;
    // A pet already headed lower keeps its way: its bar never jumps up to the sad level.
    if (pet.mTargetHappiness > kSadHappiness) pet.setHappiness(kSadHappiness, true);
    auto state = mSpawnStates.find(name);
    if (state != mSpawnStates.end()) state->second.pause = 0;
}

void TgData::tick(float dt) {
    if (!featureOn()) return;
    mLevelTime += dt;
    // By index: a listener may not add pets, but the pets list is read afresh every turn.
    for (std::size_t i = 0; i < mPets.size(); ++i) {
        TgPet* pet = mPets[i].get();
        pet->update(dt);
        pet->updateWishes(dt);
    }
    updateCarePhase(dt);
    if (mCareState != kCareIdle) balanceSadPets();
}

void TgData::updateCarePhase(float dt) {
    if (mCareState == kCareIdle) return;
    spawnWishes(dt);
    // Without balancing rules there is no target: only closing the pet screen ends the phase, so
    // no hint is given away.
    if (mCareState != kCareRunning || !mBalancing) return;
    const float target = mBalancing->targetCommonHap;
    const bool content = std::all_of(mPets.begin(), mPets.end(), [&](const auto& pet) {
        return !pet->mFreed || pet->mShownHappiness >= target;
    });
    if (!content)
        mCareNeeded = true;
    else if (mCareNeeded)
        leaveTamaMode();
}

void TgData::leaveTamaMode() {
    mCareState = kCareOver;
    const float least = std::max(kMinCountdownAfterCare, mPhone.alertPeriod);
    if (mPhone.countdown < least) mPhone.countdown = least;
    dispatch(new TamaMsg("", kMsgCarePhaseOver, 0), true);
}

void TgData::spawnWishes(float dt) {
    const int maxWishes = mBalancing ? mBalancing->maxWishesForPet : 0;
    // The names first: a listener may change the map's contents during a dispatch.
    std::vector<std::string> names;
    for (const auto& [name, state] : mSpawnStates)
        names.push_back(name);
    for (const std::string& name : names) {
        TgPet* pet = findPet(name);
        auto found = mSpawnStates.find(name);
        if (pet == nullptr || found == mSpawnStates.end() || pet->mWishesBlocked) continue;
        if (pet->mFreed && pet->mWishesOnPhone) {
            PetSpawnState& state = found->second;
            if (state.pause > 0) state.pause -= dt;
            const int live = static_cast<int>(pet->liveWishCount());
            if (state.pause <= 0 && live < maxWishes) {
                std::vector<std::size_t> candidates;
                for (std::size_t s = 0; s < state.slots.size(); ++s) {
                    SpawnSlot& slot = state.slots[s];
                    slot.elapsed += dt * pet->mCastFactor;
                    if (slot.elapsed < slot.period) continue;
                    if (pet->findWish(slot.spawn->type) != nullptr || !hasItemForWish(*pet, slot.spawn->type))
                        armSpawnSlot(slot, false);
                    else
                        candidates.push_back(s);
                }
                int k = std::min(maxWishes - live, static_cast<int>(candidates.size()));
                while (k-- > 0) {
                    const std::size_t pick = static_cast<std::size_t>(randomPick(candidates.size()));
                    const std::size_t s = candidates[pick];
                    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
                    // Armed before the wish goes out: the 308 listeners may change the slots.
                    const TgWishSpawn* spawn = state.slots[s].spawn;
                    armSpawnSlot(state.slots[s], false);
                    pet->addWish(*spawn);
                    found = mSpawnStates.find(name);
                    if (found == mSpawnStates.end() || &found->second != &state) break;
                    if (state.slots.size() <= s) break;
                }
            }
        }
        found = mSpawnStates.find(name);
        if (found == mSpawnStates.end()) continue;
        auto& switches = found->second.switches;
        for (std::size_t i = 0; i < switches.size();) {
            if (switches[i].time > mLevelTime) {
                ++i;
                continue;
            }
            static const std::vector<TgWishSpawn> kNoScheme;
            const auto scheme = mSpawnSchemes.find(switches[i].scheme);
            found->second.setScheme(switches[i].scheme,
                                    scheme != mSpawnSchemes.end() ? scheme->second : kNoScheme, false);
            switches.erase(switches.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int TgData::countSadPets() const {
    return static_cast<int>(std::count_if(mPets.begin(), mPets.end(), [](const auto& pet) {
        return pet->mFreed && pet->happinessLevel(pet->mShownHappiness) == kMoodSad;
    }));
}

int TgData::collectAtRiskPets(std::vector<TgPet*>& list) const {
    list.clear();
    for (const auto& pet : mPets) {
        if (!pet->mFreed || pet->happinessLevel(pet->mShownHappiness) == kMoodSad) continue;
        const auto [low, high] = pet->moodRange(kMoodNorm);
        if (pet->mTargetHappiness <= low + (high - low) / 3) list.push_back(pet.get());
    }
    return static_cast<int>(list.size());
}

void TgData::balanceSadPets() {
    if (!mBalancing) return; // no rules: the floors stay as they are
    const int sad = countSadPets();
    std::vector<TgPet*> atRisk;
    const int risky = collectAtRiskPets(atRisk);
    const int m = mBalancing ? mBalancing->maxSadPets : 0;
    if (sad >= m) {
        for (const auto& pet : mPets)
            if (pet->happinessLevel(pet->mShownHappiness) != kMoodSad) pet->mPenaltyFloor = 1;
        return;
    }
    if (sad + risky < m) {
        for (const auto& pet : mPets)
            pet->mPenaltyFloor = 0;
        return;
    }
    const int k = m - sad;
    int open = 0;
    for (TgPet* pet : atRisk) {
        if (pet->mPenaltyFloor != 0) continue;
        if (++open > k) pet->mPenaltyFloor = 1;
    }
    open = std::min(open, k);
    for (TgPet* pet : atRisk) {
        if (open >= k) break;
        if (pet->mPenaltyFloor == 1) {
            pet->mPenaltyFloor = 0;
            ++open;
        }
    }
}

float TgData::spawnPauseFor(const std::string& petName) const {
    auto state = mSpawnStates.find(petName);
    if (state == mSpawnStates.end()) return 0;
    const SpawnPauseChange* last = nullptr;
    for (const SpawnPauseChange& change : state->second.pauseChanges)
        if (change.time <= mLevelTime) last = &change;
    return last != nullptr ? Kit::RandFloat(last->pauseRnd) + last->pause : 0.0f;
}

} // namespace TamagotchiStuff

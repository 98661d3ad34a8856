/*
 * Runs a pet's happiness, mood and wishes. Penalties, bonuses and regrowth move the target; update
 * then walks the shown value after it and changes the mood when that value enters another level.
 * Turning happy fulfils the live wishes, whose bonuses raise the target again. Wish events carry a
 * PetWishMsgData from the sender's stack, and the sender can read a listener's answer from it
 * after the dispatch. loadFromXml has to run first, because mood lookups need its thresholds.
 */
#include "pet/tg_pet.h"

#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "game/xml_node.h"
#include "pet/feeding_view.h"
#include "pet/tg_data.h"
#include "pet/tg_item.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace TamagotchiStuff {

float petStateHapFillSpeed = 0;

namespace {

constexpr float kSadThreshold = 0.3f;
constexpr float kNormThreshold = 0.99f;
constexpr float kHappyThreshold = 1.0f;

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

bool hasText(const std::string& id) {
    BaseApp* app = boards::gameApp();
    return app != nullptr && app->texts && app->texts->hasText(id);
}

} // namespace

std::string moodLevelName(int level) {
    switch (level) {
    case kMoodSad:
        return "sad";
    case kMoodNorm:
        return "norm";
    case kMoodHappy:
        return "happy";
    default:
        return "";
    }
}

int moodLevelFromName(const std::string& name) {
    if (name == "sad") return kMoodSad;
    if (name == "norm") return kMoodNorm;
    if (name == "happy") return kMoodHappy;
    return kMoodNone;
}

TgPet::TgPet() = default;
TgPet::~TgPet() = default;

void TgPet::loadFromXml(const XmlNode& pet) {
    mName = pet.getString("name");
    mMoodThresholds.clear();
    mMoodThresholds.emplace_back(kSadThreshold, moodLevelFromName("sad"));
    mMoodThresholds.emplace_back(kNormThreshold, moodLevelFromName("norm"));
    mMoodThresholds.emplace_back(kHappyThreshold, moodLevelFromName("happy"));
    // Both calls look levels up in the thresholds, so those must be filled first. Starting at the
    // low end of norm gives the pet the norm mood.
    setHappiness(moodRange(kMoodNorm).first, true);
    if (pet.hasAttribute("freedOnLevel")) mFreedOnLevel = pet.getString("freedOnLevel");
    mFreed = false;
    // The idea texts are "TB_IDEA_<NAME>_01", "_02", ... as far as the table has them.
    mIdeaCount = 0;
    // Counting stops at the first missing number: with _01, _02 and _04 in the table the count is
    // 2.
    for (int n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", n);
        std::string id = "TB_IDEA_" + mName + "_" + number;
        std::transform(id.begin(), id.end(), id.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (!hasText(id)) break;
        mIdeaCount = n;
    }
}

// Relies on the thresholds being in ascending order. 0.3 gives sad, 0.5 gives norm, 0.995 gives
// happy, and a value above 1 passes them all and gives kMoodNone.
int TgPet::happinessLevel(float value) const {
    for (const auto& [threshold, level] : mMoodThresholds)
        if (threshold >= value) return level;
    return kMoodNone;
}

std::pair<float, float> TgPet::moodRange(int level) const {
    for (std::size_t i = 0; i < mMoodThresholds.size(); ++i) {
        if (mMoodThresholds[i].second != level) continue;
        // The small offset keeps the low end out of the level below, whose threshold still belongs
        // to it: exactly 0.3 is sad, 0.3001 is norm.
        const float low = i == 0 ? 0.0f : mMoodThresholds[i - 1].first + 0.0001f;
        return {low, mMoodThresholds[i].first};
    }
    return {0.0f, 1.0f};
}

void TgPet::dispatchWishMsg(int id, PetWishMsgData& data) {
    dispatch(new TamaPetWishMsg(id, mName, &data), true);
}

void TgPet::setHappiness(float value, bool updateMood) {
    const float old = mTargetHappiness;
    mTargetHappiness = value;
    mShownHappiness = value;
    if (value != old) {
        PetWishMsgData data;
        data.delta = value - old;
        data.mayTakeOver = true;
        dispatchWishMsg(kMsgHappinessSet, data);
    }
    if (updateMood) {
        const int level = happinessLevel(mTargetHappiness);
        if (level != mMoodLevel) changeMood(level);
    }
}

void TgPet::addHappiness(float delta) {
    if (delta == 0) return;
    mTargetHappiness = clamp01(mTargetHappiness + delta);
}

void TgPet::changeMood(int level) {
    mMoodLevel = level;
    if (const TgBalancing* balancing = TgData::instance().balancing())
        mCastFactor = balancing->castTimeFactor(level);
    onMoodChanged(level);
}

void TgPet::setMoodLevel(int level, bool moveHappiness, bool toHighEnd) {
    const int old = mMoodLevel;
    mMoodLevel = level;
    if (moveHappiness) {
        const auto [low, high] = moodRange(level);
        setHappiness(toHighEnd ? high : low, false);
    }
    if (const TgBalancing* balancing = TgData::instance().balancing())
        mCastFactor = balancing->castTimeFactor(level);
    if (level != old) onMoodChanged(level);
}

void TgPet::onMoodChanged(int level) {
    if (level == kMoodHappy) {
        fulfilAllWishes();
        boards::playSound("tama_pet_happy");
    }
    dispatch(new TamaMsg(mName, kMsgMoodChanged, level), true);
}

void TgPet::update(float dt) {
    // Growth is cut to what is left below the cap: at rate 0.1, dt 0.1, target 0.495 and cap 0.5
    // it adds 0.005, not 0.01.
    if (mGrowthOn && mGrowthRate != 0 && mGrowthCap > mTargetHappiness)
        addHappiness(std::min(dt * mGrowthRate, mGrowthCap - mTargetHappiness));
    const float diff = mTargetHappiness - mShownHappiness;
    if (diff == 0) return;
    // Speed 0.5 and dt 0.1 give a step of 0.05, so a shown 0.40 with target 0.52 goes to 0.45,
    // 0.50 and then 0.52.
    float step = (diff > 0 ? 1.0f : -1.0f) * petStateHapFillSpeed * dt;
    // The last step lands on the target exactly, so 316 does not hang on a rounding error.
    const bool reaches = std::fabs(diff) <= std::fabs(step);
    const float shown = reaches ? mTargetHappiness : clamp01(mShownHappiness + step);
    const int level = happinessLevel(shown);
    if (level != mMoodLevel) changeMood(level);
    // The target is read again after changeMood, because turning happy can pay bonuses that raise
    // it; 316 then waits until the new target is reached.
    if (shown == mTargetHappiness) dispatch(new TamaMsg(mName, kMsgHappinessShown, 0), true);
    mShownHappiness = shown;
}

void TgPet::updateWishes(float dt) {
    // By index and re-checked after every dispatch: a listener may add or remove wishes.
    for (std::size_t i = 0; i < mWishes.size(); ++i) {
        TgPetWish* wish = mWishes[i].get();
        if (wish->elapsed < wish->wishDuration) {
            wish->elapsed += dt;
            if (wish->elapsed >= wish->wishDuration) {
                wish->elapsed = wish->wishDuration;
                PetWishMsgData data;
                data.mayTakeOver = true;
                data.wish = wish;
                dispatchWishMsg(kMsgWishExpired, data);
                // The listener may have removed this wish, so its address is checked against the
                // slot before the wish is read again.
                if (i >= mWishes.size() || mWishes[i].get() != wish) continue;
            }
        }
        // A wish that expired just now goes on to the penalty part in the same call. One with
        // duration 0 is expired from the start.
        const bool expired = wish->elapsed >= wish->wishDuration;
        if (!expired || !(mPenaltyFloor < mTargetHappiness && mPenaltyFloor < mShownHappiness)) continue;
        if (wish->prewaitCountdown > 0) {
            wish->prewaitCountdown -= dt;
            continue;
        }
        wish->penaltyTimer += dt;
        if (wish->penaltyTimer >= wish->penaltyInterval) {
            // Overshoot is dropped, and one call takes at most one penalty per wish: with interval
            // 1 and dt 0.4 a penalty falls on every third call.
            wish->penaltyTimer = 0;
            applyWishPenalty(*wish);
        }
    }
}

void TgPet::applyWishPenalty(TgPetWish& wish) {
    if (!wish.penaltyOn) return;
    PetWishMsgData data;
    data.delta = -wish.penalty;
    data.mayTakeOver = true;
    data.wish = &wish;
    dispatchWishMsg(kMsgWishPenalty, data);
    // Only data is read after the dispatch, as a listener may have removed the wish; setting
    // takenOver stops the deduction.
    if (!data.takenOver) addHappiness(data.delta);
}

TgPetWish* TgPet::addWish(const TgWishParams& params) {
    mWishes.push_back(std::make_unique<TgPetWish>(params));
    TgPetWish* wish = mWishes.back().get();
    dispatch(new TamaMsg(mName, kMsgWishAdded, 0, wish, false), true);
    return wish;
}

TgPetWish* TgPet::findWish(const std::string& type) const {
    for (const auto& wish : mWishes)
        if (wish->type == type) return wish.get();
    return nullptr;
}

void TgPet::removeWish(const std::string& type) {
    for (;;) {
        auto it =
            std::find_if(mWishes.begin(), mWishes.end(), [&](const auto& w) { return w->type == type; });
        if (it == mWishes.end()) return;
        // Out of the list first, freed only after the dispatch: listeners read it meanwhile.
        std::unique_ptr<TgPetWish> wish = std::move(*it);
        mWishes.erase(it);
        dispatch(new TamaMsg(mName, kMsgWishRemoved, 0, wish.get(), false), true);
    }
}

void TgPet::fulfilWish(const std::string& type, bool mayTakeOver, bool withBonus) {
    TgPetWish* wish = findWish(type);
    if (wish == nullptr) return;
    PetWishMsgData data;
    data.delta = withBonus ? wish->bonus : 0.0f;
    data.mayTakeOver = mayTakeOver;
    data.wish = wish;
    dispatchWishMsg(kMsgWishFulfilled, data);
    // takenOver counts only if the caller allowed it, so with mayTakeOver false the bonus is added
    // in any case.
    if (!(data.takenOver && mayTakeOver)) addHappiness(data.delta);
    // Duplicates of the type go too, though just one bonus was paid.
    removeWish(type);
}

void TgPet::fulfilAllWishes() {
    while (!mWishes.empty()) {
        // A copy is needed: fulfilWish frees the wish that owns the string while removeWish still
        // searches by it.
        const std::string type = mWishes.front()->type;
        fulfilWish(type, false, true);
    }
}

void TgPet::clearWishes() {
    mWishes.clear();
}

bool TgPet::hasWishServedBy(const TgItem& item) const {
    return findWish(item.mForWish) != nullptr;
}

void TgPet::showIdea(int code) {
    const char* textId = nullptr;
    switch (code) {
    case 3:
        textId = "TB_IDEA_APPLY_SET_ME_FREE_FIRST";
        break;
    case 4:
    case 5:
        textId = "TB_IDEA_APPLY_NOT_FOR_PET";
        break;
    case 6:
        textId = "TB_IDEA_APPLY_NO_WISH_TO_APPLYTO";
        break;
    default:
        mIdea.reset();
        return;
    }
    auto idea = std::make_unique<TgIdea>();
    idea->textId = textId;
    idea->font = boards::appFont("tama_pet_idea_big");
    // Stored before the view is told, so the listener can already read it; it also stays when
    // there is no view or its listener is disabled.
    mIdea = std::move(idea);
    FeedingView* view = currentFeedingView();
    Messaging::MessageListener* listener = view != nullptr ? view->messageListener() : nullptr;
    TamaMsg message(mName, kMsgNewIdea, 0);
    if (listener == nullptr) {
        if (BaseApp* app = boards::gameApp())
            app->logToFile("Pets: no pet view for the idea of \"" + mName + "\"");
        return;
    }
    if (listener->isEnabled()) listener->deliver(message);
}

} // namespace TamagotchiStuff

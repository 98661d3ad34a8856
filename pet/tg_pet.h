#pragma once

// TamagotchiStuff::TgPet: one virtual pet. Its happiness has a target (what the rules change)
// and a shown value that follows the target at the fill speed; the mood level (0 sad, 1 norm,
// 2 happy) follows from the happiness through the thresholds. Every change the screens must
// see is dispatched on the pet's own queue (pet/pet_messages.h), where the pet data listens.
//
// Listeners run inside the pet's calls and may add or remove wishes: no loop over the live
// wishes keeps an iterator or reference across a dispatch.

#include "base/color.h"
#include "boards/property_container.h"
#include "game/message_queue.h"
#include "pet/pet_messages.h"
#include "pet/tg_wish.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class XmlNode;
namespace Kit {
class ImageFont;
}

namespace TamagotchiStuff {

class TgItem;

enum MoodLevel : int { kMoodNone = -1, kMoodSad = 0, kMoodNorm = 1, kMoodHappy = 2 };

// "sad", "norm", "happy"; "" for any other level.
[[nodiscard]] std::string moodLevelName(int level);
// The level of a name; -1 for any other name.
[[nodiscard]] int moodLevelFromName(const std::string& name);

// The speed (happiness per second) at which the shown happiness follows the target. The pet
// view's file sets it; 0 until then, so the shown value stays where setHappiness put it.
extern float petStateHapFillSpeed;

struct TgIdea {
    std::string textId;
    Kit::Color color{255, 255, 255, 255};
    Kit::ImageFont* font = nullptr;
};

class TgPet : public Messaging::MessageQueue, public PropertyContainer<int, float> {
public:
    TgPet();
    ~TgPet() override;

    void loadFromXml(const XmlNode& pet);

    // The level of the first threshold at least `value`, else -1.
    [[nodiscard]] int happinessLevel(float value) const;
    // (low, high) of a level: high = its threshold, low = the previous threshold + 0.0001 (0
    // for the first); (0, 1) for a level without threshold.
    [[nodiscard]] std::pair<float, float> moodRange(int level) const;

    // Target and shown = value at once; 315 when the value changed; with updateMood the mood
    // follows the new target.
    void setHappiness(float value, bool updateMood);
    // Target + delta, kept in 0..1; no message: the per-frame update shows it.
    void addHappiness(float delta);
    void setMoodLevel(int level, bool moveHappiness, bool toHighEnd);
    // Happy fulfils every live wish with its bonus and plays "tama_pet_happy"; then 314.
    void onMoodChanged(int level);

    // Regrowth and the shown value's fill toward the target (316 on reaching it).
    void update(float dt);
    // Expiry (312) and penalties (313) of the live wishes.
    void updateWishes(float dt);

    TgPetWish* addWish(const TgWishParams& params);
    [[nodiscard]] TgPetWish* findWish(const std::string& type) const;
    // Every live wish of the type, each with its 309; freed after its dispatch.
    void removeWish(const std::string& type);
    // The first live wish of the type: 310 with its bonus (or 0), then removeWish.
    void fulfilWish(const std::string& type, bool mayTakeOver, bool withBonus);
    void fulfilAllWishes();
    // Drops the live wishes without messages (level start).
    void clearWishes();
    void applyWishPenalty(TgPetWish& wish);
    [[nodiscard]] bool hasWishServedBy(const TgItem& item) const;
    [[nodiscard]] std::size_t liveWishCount() const { return mWishes.size(); }
    [[nodiscard]] const std::vector<std::unique_ptr<TgPetWish>>& wishes() const { return mWishes; }

    // Codes 3, 4, 5 and 6 show their idea and tell the current pet view (318); any other code
    // drops the idea.
    void showIdea(int code);
    void clearIdea() { mIdea.reset(); }
    [[nodiscard]] const TgIdea* idea() const { return mIdea.get(); }

    [[nodiscard]] std::string freedOnLevel() const { return mFreedOnLevel; }

    std::string mName;
    int mIdeaCount = 0;
    float mShownHappiness = 0;
    float mTargetHappiness = 0;
    // Wish penalties act only while both happiness values lie above it (0 or 1).
    float mPenaltyFloor = 0;
    // Regrowth of the target per second toward mGrowthCap; 0: none.
    float mGrowthRate = 0;
    float mGrowthCap = 1.0f;
    bool mGrowthOn = true;
    int mMoodLevel = kMoodNone;
    std::vector<std::pair<float, int>> mMoodThresholds;
    bool mWishesOnPhone = false;
    bool mFreed = false;
    std::string mFreedOnLevel;
    bool mShortMoodChangesAllowed = true;
    // Speed factor of this pet's wish timers: the balancing's factor of the current mood.
    float mCastFactor = 1.0f;
    bool mWishesBlocked = false;

private:
    void changeMood(int level);
    void dispatchWishMsg(int id, PetWishMsgData& data);

    std::vector<std::unique_ptr<TgPetWish>> mWishes;
    std::unique_ptr<TgIdea> mIdea;
};

} // namespace TamagotchiStuff

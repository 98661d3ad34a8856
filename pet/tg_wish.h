#pragma once

// The wish records: the parameters a wish is made from, a WishSpawn entry of a spawn scheme
// (the parameters plus its period) and a pet's live wish (the parameters plus its timers).

#include <string>

namespace TamagotchiStuff {

struct TgWishParams {
    std::string type;
    // Seconds from the wish's appearance until it expires.
    float wishDuration = 0;
    // Happiness taken by each penalty after expiry.
    float penalty = 0;
    // From the wish tables; stored only: the prewait countdown below is what delays the first
    // penalty, and the tables leave it at 0.
    float penaltyPrewait = 0;
    // Happiness given when the wish is fulfilled with bonus.
    float bonus = 0;
    bool penaltyOn = true;
    // Seconds between two penalties.
    float penaltyInterval = 1.0f;
    // Seconds that must run out after expiry before the first penalty.
    float prewaitCountdown = 0;
};

struct TgWishSpawn : TgWishParams {
    // Base seconds between two wishes of this entry, plus up to periodRnd at random.
    float period = 0;
    float periodRnd = 0;
};

struct TgPetWish : TgWishParams {
    explicit TgPetWish(const TgWishParams& params) : TgWishParams(params) {}
    // Seconds since the wish appeared, held at wishDuration once it expired.
    float elapsed = 0;
    float penaltyTimer = 0;
};

} // namespace TamagotchiStuff

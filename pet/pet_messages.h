#pragma once

// The pet's message ids and the record its wish messages carry. Pets post on their own queue;
// the pet data listens to 308..320 of every pet and forwards them on its own queue, where the
// pet screens subscribe. Every message is delivered at once, so a listener runs before the
// poster continues and may add or remove wishes meanwhile.

#include "game/tama_msg.h"

#include <string>

namespace TamagotchiStuff {

struct TgPetWish;

enum TamaMsgId : int {
    kMsgCarePhaseOver = 301,  // pet data: every freed pet is content (text "")
    kMsgPhoneCall = 302,      // pet data: a pet calls; object = the phone settings
    kMsgPhoneHold = 303,      // phone view → pet data: a call holds its last pose
    kMsgItemFulfils = 304,    // pet data: an applied item fulfils a wish (plain message)
    kMsgCarePhaseStart = 305, // pet data: the pet screen opened (text "")
    kMsgWishAdded = 308,      // pet: object = the new wish
    kMsgWishRemoved = 309,    // pet: object = the wish, freed after the dispatch
    kMsgWishFulfilled = 310,  // pet: TamaPetWishMsg, delta = bonus or 0
    kMsgWishExpired = 312,    // pet: TamaPetWishMsg, delta 0
    kMsgWishPenalty = 313,    // pet: TamaPetWishMsg, delta = -penalty
    kMsgMoodChanged = 314,    // pet: value = the new mood level
    kMsgHappinessSet = 315,   // pet: TamaPetWishMsg, delta = new - old, no wish
    kMsgHappinessShown = 316, // pet: the shown happiness reached the target
    kMsgShowIdea = 317,       // laboratory → pet data: value = item result code
    kMsgNewIdea = 318,        // pet → the current pet view's listener
    kMsgClearIdea = 320,      // pet layer → pet data
};

// The happiness change a wish message reports or proposes. Lives with the poster for the
// dispatch only: a listener that acts later copies what it needs.
struct PetWishMsgData {
    float delta = 0;
    // Set by a listener that applies the change itself (only honoured with mayTakeOver).
    bool takenOver = false;
    bool mayTakeOver = false;
    TgPetWish* wish = nullptr;
};

// A pet message whose object is a PetWishMsgData, not owned.
class TamaPetWishMsg : public TamaMsg {
public:
    TamaPetWishMsg(int id, std::string text, PetWishMsgData* data)
        : TamaMsg(std::move(text), id, 0, data, false) {}
    [[nodiscard]] PetWishMsgData* data() const { return static_cast<PetWishMsgData*>(object()); }
};

} // namespace TamagotchiStuff

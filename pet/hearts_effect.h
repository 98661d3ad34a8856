#pragma once

// The laboratory's two particle effects. A HeartsEffect carries happiness as a particle cloud
// along a curve between a pet's bar and a wish; when the flight ends the pet gains it, once,
// while the last particles may still fly. A HintGrantedEffect plays "./ps/tama/hint_earned.ps"
// on every freed pet's bar when the pets have earned a hint; its list empties once all its
// particles died, which closes the pet screen.
//
// Both are owned by the board (PetEffectsBoard), which updates them every frame and draws them
// above the in-game interface.

#include "effects/particle_graphic.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kit {
class Graphics;
}

namespace TamagotchiStuff {

class PetEffectsBoard;
class PetRecord;

struct HeartsRequest {
    std::pair<float, float> from{0, 0};
    std::pair<float, float> to{0, 0};
    // Plays no part in the flight.
    std::vector<std::pair<float, float>> pathPoints;
    std::string petName;
    std::string particleFile;
    // Added to the pet's happiness on arrival.
    float happiness = 0;
    float duration = 0;
    // 1: the cloud starts at the pet's bar; 2: it ends at the bar's left end.
    int kind = 0;
};

class HeartsEffect {
public:
    virtual ~HeartsEffect();

    // The cloud at `from`, moving over [0, duration] along a spline through from, the midpoint
    // and to (each cut to whole pixels), emitting.
    void start(const HeartsRequest& request);

    bool mArrived = false;
    boost::intrusive_ptr<graphic::ParticleGraphic> mCloud;
    HeartsRequest mRequest;
};

class HintGrantedEffect {
public:
    static constexpr const char* kParticleFile = "./ps/tama/hint_earned.ps";

    explicit HintGrantedEffect(float emissionTime = 4.0f) : mEmissionTime(emissionTime) {}
    virtual ~HintGrantedEffect();

    // One cloud per freed pet of the pet data, in pet order, at its bar's centre; a freed pet
    // without a record or state layer gets none (one log line).
    void start(PetEffectsBoard& board);
    // A cloud whose effectors and particles have all finished leaves the list.
    void update(float dt);
    void draw(Kit::Graphics* g);
    [[nodiscard]] bool empty() const { return mClouds.empty(); }

    std::vector<boost::intrusive_ptr<graphic::ParticleGraphic>> mClouds;
    float mEmissionTime;
};

// What the effects need of the laboratory board.
class PetEffectsBoard {
public:
    virtual ~PetEffectsBoard() = default;
    [[nodiscard]] virtual PetRecord* findPetRecord(const std::string& name) = 0;
    // "heartsEffectDur" of the view file; 2.0 without.
    [[nodiscard]] virtual float heartsDuration() const = 0;
    [[nodiscard]] virtual std::vector<std::unique_ptr<HeartsEffect>>& heartsList() = 0;
};

// Completes the request (duration; kind 2 ends at the left end of the pet's bar, kind 1 starts
// at its hearts target) and starts a new effect at the end of the board's list. A pet without
// a record or state layer keeps the request's own points (one log line).
void startHearts(PetEffectsBoard& board, HeartsRequest request);
// Every effect advances; on the first frame its effectors have all finished it stops emitting
// and, once, its (pet, happiness) is noted; it leaves the list when its particles have died.
// The noted happiness goes to the pets after the loop.
void updateHearts(PetEffectsBoard& board, float dt);
// The pet's effects of that kind jump to the end of their flight and fade out over 1 s; their
// happiness still comes with the normal update.
void fadeOutHearts(PetEffectsBoard& board, const std::string& petName, int kind);
// Deletes every effect; one that has not arrived adds its happiness first (the pet screen
// closes).
void applyAndClearHearts(PetEffectsBoard& board);

} // namespace TamagotchiStuff

/*
 * Stands in for the pet service with plain maps that a test fills and reads back directly. Actions
 * reach pets and view entries through the find methods, which return null for unknown names, and
 * the changes land in public fields. View entries and service calls write to one shared list, so
 * their order can be compared, while changes to a pet leave no line there. Clearing hasView takes
 * away the view entries and the stored tooltips but leaves the pets reachable.
 */
#pragma once

// The pet as the scene's pet actions see it, for tests: pets and their state entries by name
// with the values the actions change, the tooltips handed over, and one line per call.

#include "game/pet_service.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace scene_test {

class RecordingPetService : public PetScriptService {
public:
    class Pet : public ScriptPet {
    public:
        void setGrowthOn(bool on) override { growthOn = on; }
        [[nodiscard]] bool shortMoodChangesAllowed() const override { return shortMoodChanges; }
        void setShortMoodChangesAllowed(bool allowed) override { shortMoodChanges = allowed; }
        // The flag keeps the mood request of the latest set only. The value is stored as given,
        // without the 0..1 limit that addHappiness applies.
        void setHappiness(float value, bool updateMood) override {
            happiness = value;
            moodUpdated = updateMood;
            ++happinessSets;
        }
        // As the pet does: the target stays within 0..1.
        void addHappiness(float delta) override { happiness = std::clamp(happiness + delta, 0.0f, 1.0f); }

        bool growthOn = true;
        bool shortMoodChanges = true;
        float happiness = 0;
        bool moodUpdated = false;
        int happinessSets = 0;
    };

    class State : public PetStateView {
    public:
        explicit State(std::vector<std::string>& calls) : mCalls(calls) {}
        void setActive(bool active) override { mCalls.push_back(active ? "setActive 1" : "setActive 0"); }
        void fade(bool show, float time) override { mCalls.push_back(line("fade", show, time)); }
        void setHideWhenProgressFinished(bool on, float fadeTime) override {
            mCalls.push_back(line("hideWhenProgressFinished", on, fadeTime));
        }

    private:
        static std::string line(const char* what, bool on, float time) {
            char text[80];
            // Two decimals give stable text to compare: fade(true, 0.5f) becomes "fade 1 0.50".
            std::snprintf(text, sizeof text, "%s %d %.2f", what, on ? 1 : 0, time);
            return text;
        }
        // Refers to the service's own list, so a copied service would have entries still writing
        // to the original's calls.
        std::vector<std::string>& mCalls;
    };

    [[nodiscard]] ScriptPet* findPet(const std::string& name) override {
        const auto found = pets.find(name);
        // The pointer aims into the map and stays valid while other pets are added, since std::map
        // does not move its elements.
        return found != pets.end() ? &found->second : nullptr;
    }
    [[nodiscard]] PetStateView* findPetState(const std::string& name) override {
        if (!hasView) return nullptr;
        const auto found = states.find(name);
        return found != states.end() ? &found->second : nullptr;
    }
    void addTooltip(const TamaMessageParams& params) override {
        // Noted before hasView is looked at, so a tooltip that goes nowhere still leaves a line.
        calls.push_back("addTooltip");
        if (hasView) tooltips.push_back(params);
    }
    void ensurePetData() override { calls.push_back("ensurePetData"); }

    // The pet of that name, made on first use.
    Pet& pet(const std::string& name) { return pets[name]; }
    // State has no default constructor, so operator[] cannot be used here as it is for pets. A
    // second call with the same name keeps the first entry.
    void addState(const std::string& name) { states.emplace(name, State(calls)); }

    std::map<std::string, Pet> pets;
    std::map<std::string, State> states;
    bool hasView = true;
    std::vector<TamaMessageParams> tooltips;
    std::vector<std::string> calls;
};

} // namespace scene_test

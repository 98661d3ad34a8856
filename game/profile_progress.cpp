/*
 * Finds where a player stands by walking the story chain up to the first level the profile has not
 * completed. The one walk in countCompletedLevels serves the other functions, which drop its
 * count, test its result or compare it across profiles.
 */
#include "game/profile_progress.h"

#include "game/game_profile.h"
#include "game/level_factory.h"
#include "game/story_chain.h"

ResumePoint countCompletedLevels(const LevelFactory& factory, GameProfile& profile) {
    ResumePoint point;
    bool stopped = false;
    walkStoryChain(factory.records(), [&](const std::string& name, const LevelRecord* record) {
        if (!profile.isLevelCompleted(name)) {
            // Tells a halt at an uncompleted level from a chain that ran out, which the default
            // result of 0 could not.
            stopped = true;
            point.result = name == "Main Menu" ? 2 : 0;
            point.level = point.result == 0 ? name : std::string();
            return false;
        }
        ++point.completedCount;
        // A completed level without a record is counted and then ends the walk, which makes the
        // chain finished.
        return record != nullptr;
    });
    if (!stopped) {
        // Every level met was completed: the chain ended (or the walk hit its bound).
        point.result = 1;
        point.level.clear();
    }
    return point;
}

ResumePoint findResumeLevel(const LevelFactory& factory, GameProfile& profile) {
    ResumePoint point = countCompletedLevels(factory, profile);
    point.completedCount = 0;
    return point;
}

bool isStoryCompleted(const LevelFactory& factory, GameProfile& profile) {
    return countCompletedLevels(factory, profile).result != 0;
}

ResumePoint furthestResumeLevel(const LevelFactory& factory, const std::vector<GameProfile*>& profiles) {
    ResumePoint best;
    best.level = factory.records().empty() ? std::string() : factory.records().front().name;
    // Starting at -1 lets a profile with 0 completed levels replace the default; without profiles,
    // the first record's name stays.
    best.completedCount = -1;
    for (GameProfile* profile : profiles) {
        ResumePoint point = countCompletedLevels(factory, *profile);
        if (point.result == 1) return point;
        if (point.completedCount > best.completedCount) {
            best = point;
        }
    }
    best.result = 0;
    if (best.completedCount < 0) best.completedCount = 0;
    return best;
}

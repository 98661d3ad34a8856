#pragma once

// Where a player resumes: the story chain of the level factory walked against a profile's
// completed levels.

#include <deque>
#include <memory>
#include <string>
#include <vector>

class GameProfile;
class LevelFactory;

// 0: resume at `level`; 1: the chain is finished; 2: the walk stopped at "Main Menu".
struct ResumePoint {
    int result = 0;
    std::string level;
    int completedCount = 0;
};

// Walks from the first level while the profile has completed the level.
[[nodiscard]] ResumePoint findResumeLevel(const LevelFactory& factory, GameProfile& profile);
// The same walk, also counting the completed levels passed (completedCount).
[[nodiscard]] ResumePoint countCompletedLevels(const LevelFactory& factory, GameProfile& profile);
// True when the chain is finished or the walk stops at "Main Menu".
[[nodiscard]] bool isStoryCompleted(const LevelFactory& factory, GameProfile& profile);
// The first profile that finished the chain gives result 1; otherwise the resume level of the
// profile with the most completed levels (the first on ties), result 0.
[[nodiscard]] ResumePoint furthestResumeLevel(const LevelFactory& factory,
                                              const std::vector<GameProfile*>& profiles);

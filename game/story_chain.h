#pragma once

// The story chain of "./levels.xml": from the first record, each level steps to its
// next_part when that is set, else to its level_after; it ends at a level with neither, or at
// a name that is not in the list. Every walk of the chain goes through walkStoryChain, which
// also ends after as many steps as there are records, so a list whose chain loops cannot hang
// the game.

#include "game/level_record.h"

#include <functional>
#include <string>
#include <vector>

// The name a level steps to: next_part when set, else level_after ("" at the end).
[[nodiscard]] const std::string& nextOnStoryChain(const LevelRecord& record);

// Visits the chain's levels in order, starting with the first record, until `visit` returns
// false, the chain ends or the bound is reached. `visit` gets the level's name and its record
// (null for a name the list does not hold, which ends the walk after the visit).
void walkStoryChain(const std::vector<LevelRecord>& records,
                    const std::function<bool(const std::string& name, const LevelRecord* record)>& visit);

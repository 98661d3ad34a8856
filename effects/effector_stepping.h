#pragma once

// Bringing a graphic's effectors to their ends at once (a graphic finishing its effectors, a
// layer stopping its effects): they are stepped by one logic tick at a time, as the game
// would have run them, so every effector passes through what it would have done.
//
// The stepping is bounded. A window that ends far away costs a long freeze, and one that ends
// beyond what 0.01 s steps of a float reach (above about 262 144 s, where adding 0.01 leaves
// the time unchanged) would never finish and hang the game.

#include "base/logic_tick.h"
#include "effects/graphic.h"

namespace graphic {

// The most ticks spent: 1000 s of effector time.
inline constexpr int kMaxFinishSteps = 100000;

// Updates the graphic's effectors by Kit::kTickSeconds until every one is finished or forever, at
// most maxSteps times. An effector still unfinished after that takes one step to the end of
// its window; one that this does not finish either is dropped from the graphic.
void stepEffectorsToEnd(Graphic& graphic, int maxSteps = kMaxFinishSteps);

// One update that takes the effector's time to the end of its window, for an effector whose
// steps leave nothing behind that the last one does not overwrite. True when it is finished
// afterwards.
bool jumpEffectorToEnd(Effector& effector);

// The same for one effector on its own (wherever it is attached): updated by Kit::kTickSeconds
// until it is finished, at most maxSteps times; one still unfinished then takes one step to
// the end of its window. True when it is finished afterwards (a forever effector never is).
bool stepEffectorToEnd(Effector& effector, int maxSteps = kMaxFinishSteps);

} // namespace graphic

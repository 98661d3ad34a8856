#include "app/wiring.h"

#include "game/board_creators.h"
#include "game/creator_registry.h"

namespace quendal {

// Each feature library adds one call here when it lands: its class, action and effect keys in
// the order of its tables (a later key replaces an earlier one), then its board slots. A slot
// no library fills gives no board, which the level switch falls back from.
void registerGameFeatures() {
    [[maybe_unused]] ClassRegistry& classes = getClassRegistry();
    [[maybe_unused]] ActionRegistry& actions = getActionRegistry();
    [[maybe_unused]] EffectRegistry& effects = EffectFactory();
    [[maybe_unused]] BoardCreators& boards = getBoardCreators();
}

} // namespace quendal

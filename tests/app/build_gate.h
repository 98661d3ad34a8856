#pragma once

// A gate on the loading thread, for runs that watch the game while a load is busy: the board of
// a held level waits in its build, asleep in real time, while the gate is closed. The load then
// takes none of the game's time and no processor time, where a load held in its start delay
// would spin on the stepped clock. One gate serves the whole test process.

#include "game/board_creators.h"
#include "game/level_loader.h"
#include "game/tb_app.h"
#include "tests/app/tb_app_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace tbapp_test {

struct BuildGate {
    std::atomic<bool> open{true};
    // Builds of held levels that reached the gate since it was last closed.
    std::atomic<int> builds{0};

    void close() {
        open = false;
        builds = 0;
    }
    // On the loading thread, in a held level's build.
    void passThrough() {
        ++builds;
        while (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

inline BuildGate& buildGate() {
    static BuildGate gate;
    return gate;
}

// A `PlainBoard` of the requested level.
inline std::unique_ptr<BoardInterface> makePlainBoard(const BoardRequest& request) {
    auto board = std::make_unique<PlainBoard>();
    board->setLevelDescription(request.record);
    return board;
}

// The game's board creators, with `slot`'s builds of the levels `held` names put behind the gate.
// `make` builds the slot's boards; without it, the slot's own creator does.
inline BoardCreators withGatedSlot(BoardSlot slot, std::function<bool(const std::string& level)> held,
                                   BoardCreator make = {}) {
    BoardCreators creators = getBoardCreators();
    if (!make) make = creators.get(slot);
    creators.set(slot, [held = std::move(held), make = std::move(make)](const BoardRequest& request) {
        if (held(request.record.name)) buildGate().passThrough();
        return make(request);
    });
    return creators;
}

// Opens the gate when the test leaves, before the application (declared earlier) cancels its
// loads and waits for them. Meanwhile the steps do not wait for the loading thread, which the
// gate may hold.
struct GateOpener {
    ~GateOpener() { buildGate().open = true; }
    LoaderWaitsOff noWaits;
};

// Closes the gate and starts a load of `level` with no start delay, then waits (in real time:
// only a hang reaches the bound) until the loading thread is held in its build.
inline testing::AssertionResult holdLoad(TbApp& app, const std::string& level) {
    buildGate().close();
    if (!app.levelLoader->start(level, 0, 1, 0.0f))
        return testing::AssertionFailure() << "the load did not start";
    const auto hang = std::chrono::steady_clock::now() + kHangBound;
    while (buildGate().builds == 0 && std::chrono::steady_clock::now() < hang)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (buildGate().builds != 1)
        return testing::AssertionFailure() << buildGate().builds << " builds at the gate";
    return testing::AssertionSuccess();
}

} // namespace tbapp_test

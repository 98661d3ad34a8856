#pragma once

// The ways a run is ended from outside the game: the signals of a desktop or a terminal (SIGINT,
// SIGTERM, and SIGHUP when the terminal closes or the user logs out) and the display going away
// (the X server ending). Each ends the run at once, without the exit screen and with everything
// saved, through the one request the application keeps until start-up can end
// (TbApp::requestQuit).

#include <csignal>

class TbApp;
namespace platform {
class WindowSystem;
}

namespace quendal {

// SIGINT, SIGTERM and SIGHUP.
[[nodiscard]] sigset_t RunEndingSignals();

// While it lives, a loss of the display that `windows` reports asks `app` to end the run.
class EndRunOnDisplayLoss {
public:
    EndRunOnDisplayLoss(platform::WindowSystem& windows, TbApp& app);
    ~EndRunOnDisplayLoss();
    EndRunOnDisplayLoss(const EndRunOnDisplayLoss&) = delete;
    EndRunOnDisplayLoss& operator=(const EndRunOnDisplayLoss&) = delete;

private:
    platform::WindowSystem& mWindows;
};

} // namespace quendal

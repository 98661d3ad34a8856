// The game executable: picks the platform back end, fills the wiring of the game's features,
// builds the game's application object and runs it. The game is started in its data folder
// (scripts/run-game.sh does so) and is given no paths on its command line: its switches match
// anywhere inside a word, so a path holding "-save" would switch a mode on.
//
// Back end: headless when QUENDAL_HEADLESS is set (to anything but "0") or when no display can
// be opened; otherwise the real window. The choice takes no command-line switch.

#include "app/run_end.h"
#include "app/wiring.h"
#include "framework/app/kit_app_base.h"
#include "game/app_wiring.h"
#include "game/tb_app.h"
#include "platform/crash_report.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/text.h"
#include "platform/thread.h"
#if QUENDAL_WITH_SDL
#include "platform/sdl/backend.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sdl/sdl_frame_sink.h"
#include "platform/sdl/sdl_window_system.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <utility>

namespace {

// Headless when QUENDAL_HEADLESS asks for it, or when no display can be opened. `name` says
// which, for the line printed once start-up has succeeded (a run that ends in start-up, such
// as one given an unknown switch, prints only why it ended).
std::unique_ptr<platform::WindowSystem> ChooseWindowSystem(const char*& name) {
#if QUENDAL_WITH_SDL
    platform::WindowBackend backend = platform::CreateWindowBackend();
    name = backend.headless ? "headless back end" : "SDL2 back end";
    // With a real window the sound card plays (SDL audio, any driver SDL finds, its dummy one
    // included); headless runs keep the null sink that records what was asked.
    if (!backend.headless) platform::InstallSdlAudioOutput();
    return std::move(backend.windows);
#else
    name = "headless back end (built without SDL2)";
    return platform::CreateDisplaylessWindowSystem();
#endif
}

// SIGINT, SIGTERM and SIGHUP end the run with everything saved: a thread of its own waits for
// them and hands the request to the application, which keeps it until start-up can end (a signal
// that comes while the game is still starting is never lost) and then quits without the exit
// screen. The signals are blocked in every thread from the first line of main on, so none of
// them can take one and drop it. SIGUSR2 only wakes the watcher at the end of a run that no
// signal ended.
void WatchTerminationSignals(sigset_t signals, TbApp* app) {
    int received = 0;
    if (sigwait(&signals, &received) == 0 && received != SIGUSR2) app->requestQuit();
}

// The arguments after the program's own name as one string, the form the game reads its
// switches from (the program's path is left out: it may contain anything).
std::string GameCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything can start a thread, so every thread inherits the block and only the
    // watcher below ever takes the signals.
    sigset_t signals = quendal::RunEndingSignals();
    sigaddset(&signals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // So that a crash anywhere in the run leaves a report: in the working folder until the
    // application knows its data folder, there from then on.
    platform::InstallCrashHandler("");
    platform::InitLocale();

    quendal::registerGameFeatures();
    quendal::fillAppWiring(getAppWiring());
    const char* backEndName = "";
    std::unique_ptr<platform::WindowSystem> windows = ChooseWindowSystem(backEndName);
    Kit::SetAppWindowSystem(windows.get());

    {
        TbApp app(GameCommandLine(argc, argv));
        std::thread watcher =
            platform::StartThread([signals, &app] { WatchTerminationSignals(signals, &app); });
        // The display going away (the X server ended) ends the run as the signals do, with
        // everything saved; without it the native layer would end the process at once.
        const quendal::EndRunOnDisplayLoss displayLoss(*windows, app);
        // Presented frames go to the real window; headless, the device keeps them. The sink
        // ends with the run, while the application's window still exists.
        std::unique_ptr<platform::FrameSink> frames;
#if QUENDAL_WITH_SDL
        if (auto* sdl = dynamic_cast<platform::SdlWindowSystem*>(windows.get())) {
            frames = std::make_unique<platform::SdlFrameSink>(*sdl);
            platform::SetFrameSink(frames.get());
        }
#endif
        app.Init();
        std::fprintf(stderr, "quendal: %s\n", backEndName);
        app.Start();
        platform::SetFrameSink(nullptr);
        frames.reset();
        // Wake the watcher if no signal came.
        pthread_kill(watcher.native_handle(), SIGUSR2);
        watcher.join();
    }
    Kit::SetAppWindowSystem(nullptr);
    platform::RemoveCrashHandler();
    return 0;
}

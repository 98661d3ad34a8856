// The framework's application object run as a program of its own, headless, with the framework's
// command line: the game's executable never reads the framework's switches, so this is where a
// demo is recorded in one process and played back in another.
//
// On its 1024×768 screen one widget draws a square whose colour and place come from the random
// generator every update, so a playback that did not reseed, or that ran a different number of
// updates, ends on another picture. SIGINT ends the run like closing the window. After its
// first kUpdatesToReport updates the square says so on stderr once: the recording's script ends
// the run on that line, not after a time that a loaded machine may spend loading.

#include "base/mersenne_twister.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/headless_window_system.h"
#include "render/graphics/graphics.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kUpdatesToReport = 30;

class RandomSquare : public Kit::Widget {
public:
    void Update() override {
        Widget::Update();
        if (++mUpdates == kUpdatesToReport)
            std::fprintf(stderr, "demo runner: %d updates\n", kUpdatesToReport);
        mColor = Kit::Color(Kit::Rand(256), Kit::Rand(256), Kit::Rand(256));
        mX = Kit::Rand(960);
        mY = Kit::Rand(704);
        MarkDirty();
    }
    void Draw(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mColor);
        g->FillRect(mX, mY, 64, 64);
    }

private:
    Kit::Color mColor;
    int mUpdates = 0;
    int mX = 0;
    int mY = 0;
};

class DemoRunnerApp : public Kit::KitAppBase {
public:
    DemoRunnerApp() {
        mWidth = 1024;
        mHeight = 768;
        mTitle = "Demo runner";
        mCompanyName = "DemoRunner";
        mProductName = "DemoRunner";
        mRegistryKey = "DemoRunner\\DemoRunner";
        mDemoReport = true;
    }
    void Init() override {
        Kit::KitAppBase::Init();
        if (mShutdown || GetWidgetManager() == nullptr) return;
        mSquare.Resize(0, 0, mWidth, mHeight);
        GetWidgetManager()->AddWidget(&mSquare);
    }
    ~DemoRunnerApp() override {
        if (GetWidgetManager() != nullptr) GetWidgetManager()->RemoveWidget(&mSquare);
    }

private:
    RandomSquare mSquare;
};

void WatchTerminationSignals(sigset_t signals, Kit::KitAppBase* app) {
    int received = 0;
    if (sigwait(&signals, &received) == 0 && received != SIGUSR2) app->mShutdownRequested = true;
}

} // namespace

int main(int argc, char** argv) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    platform::HeadlessWindowSystem windows;
    Kit::SetAppWindowSystem(&windows);
    {
        DemoRunnerApp app;
        app.SetCommandLine(argc, argv);
        std::thread watcher(WatchTerminationSignals, signals, &app);
        app.Init();
        std::fprintf(stderr, "demo runner: started\n");
        app.Start();
        pthread_kill(watcher.native_handle(), SIGUSR2);
        watcher.join();
    }
    Kit::SetAppWindowSystem(nullptr);
    return 0;
}

// widget_kit_viewer: shows the interface widget kit's screen (tools/widget_kit_viewer/
// kit_screen.h) in the game's application object and writes a picture of it.
//
//   widget_kit_viewer OUT.png [HOLD_SECONDS]
//
// Run from data/. The screen plays a short script without the mouse: the gem's tooltip is
// asked for, then the gem's press is told to the screen (the band slides down and the page
// behind blinks). After about 1.6 s of updates the screen image is written as PNG; the window
// then stays for HOLD_SECONDS (default 0) so that a screenshot of the real window can be taken.
// Headless when QUENDAL_HEADLESS is set or no display opens.

#include "framework/app/kit_app_base.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/text.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "tools/widget_kit_viewer/kit_screen.h"
#if QUENDAL_WITH_SDL
#include "platform/sdl/backend.h"
#include "platform/sdl/sdl_frame_sink.h"
#include "platform/sdl/sdl_window_system.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

class ViewerApp : public BaseApp {
public:
    explicit ViewerApp(AppWiring& wiring) : BaseApp("", wiring) {
        mWidth = 1024;
        mHeight = 768;
        mTitle = "Widget kit";
        mProductName = "WidgetKitViewer";
        mRegistryKey = "Tools\\WidgetKitViewer";
        mOnlyOneInstance = false;
    }
};

std::unique_ptr<platform::WindowSystem> chooseWindows() {
#if QUENDAL_WITH_SDL
    return platform::CreateWindowBackend().windows;
#else
    return std::make_unique<platform::HeadlessWindowSystem>();
#endif
}

// One update and one presented frame, at the loop's pace.
void step(ViewerApp& app) {
    app.WindowSys().PumpMessages();
    while (app.DispatchQueuedMessage()) {
    }
    app.UpdateFrames();
    app.DeleteQueuedWidgets();
    app.DoUpdateFramesF(1.0f);
    app.DeleteQueuedWidgets();
    app.mForceRedraw = true;
    app.DrawDirty();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: widget_kit_viewer OUT.png [HOLD_SECONDS]\n");
        return 2;
    }
    const std::string out = argv[1];
    const double hold = argc == 3 ? std::atof(argv[2]) : 0.0;
    platform::InitLocale();
    std::unique_ptr<platform::WindowSystem> windows = chooseWindows();
    Kit::SetAppWindowSystem(windows.get());
    int result = 0;
    {
        AppWiring wiring;
        ViewerApp app(wiring);
        std::unique_ptr<platform::FrameSink> frames;
#if QUENDAL_WITH_SDL
        if (auto* sdl = dynamic_cast<platform::SdlWindowSystem*>(windows.get())) {
            frames = std::make_unique<platform::SdlFrameSink>(*sdl);
            platform::SetFrameSink(frames.get());
        }
#endif
        app.Init();
        if (!app.mInitialized || app.mDDInterface == nullptr) {
            std::fprintf(stderr, "widget_kit_viewer: the application did not start\n");
            result = 1;
        } else {
            auto owned = std::make_unique<kitscreen::KitScreen>();
            kitscreen::KitScreen* screen = owned.get();
            app.setCurrentWidget(std::move(owned));
            for (int i = 0; i < 20; ++i)
                step(app);
            if (screen->mGem)
                screen->mTips.requestTipDefaultWidth(screen->mGem->mText, screen->mGem->getTooltipAnchor(),
                                                     screen->mGem->mArrowSide);
            for (int i = 0; i < 60; ++i)
                step(app);
            screen->ButtonDepress(kitscreen::kGemId);
            for (int i = 0; i < 80; ++i)
                step(app);
            Kit::DDImage* image = app.mDDInterface->GetScreenImage();
            const std::uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
            if (bits == nullptr ||
                !platform::WriteArgbPng(out, bits, image->mWidth, image->mHeight, image->mWidth)) {
                std::fprintf(stderr, "widget_kit_viewer: cannot write %s\n", out.c_str());
                result = 1;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(hold);
            while (std::chrono::steady_clock::now() < until)
                step(app);
        }
        app.Shutdown();
        platform::SetFrameSink(nullptr);
        frames.reset();
    }
    Kit::SetAppWindowSystem(nullptr);
    return result;
}

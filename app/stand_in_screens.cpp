#include "app/stand_in_screens.h"

#include "game/base_app.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/tb_app.h"

#include "base/color.h"
#include "framework/widgets/widget_manager.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

namespace quendal {

namespace {
constexpr int kLinesTop = 75;
constexpr int kLineHeight = 20;
} // namespace

void StandInBoard::setLevelDescription(const LevelRecord& record) {
    level = record;
    title = record.name;
}

void StandInBoard::Draw(Kit::Graphics* g) {
    g->SetColor(Kit::Color(24, 28, 40));
    g->FillRect(0, 0, mWidth, mHeight);
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    Kit::ImageFont* font = app != nullptr ? app->getDefaultFont() : nullptr;
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawString(title, 20, 40);
    int y = kLinesTop;
    for (const std::string& line : lines) {
        g->DrawString(line, 20, y);
        y += kLineHeight;
    }
}

void StandInBoard::Update() {
    WidgetBoard::Update();
    MarkDirty();
}

StandInSplash::StandInSplash(BaseApp& app) : mApp(app) { title = "Loading"; }

void StandInSplash::Update() {
    StandInBoard::Update();
    if (mDone)
        return;
    LevelLoader* loader = mApp.levelLoader.get();
    if (!mStarted) {
        mStarted = true;
        mApp.LogToFile("SplashScreen started loading");
        if (loader != nullptr) {
            loader->setLateDataPending();
            if (loader->start("Main Menu", 0, 3, 0.0f))
                return;
        }
        // No main menu to load: the late data still has to come, then the developer list.
        mDone = true;
        mApp.loadLateData();
        mApp.showMainMenu();
        return;
    }
    if (loader == nullptr || !loader->isFinished())
        return;
    mDone = true;
    // The menu takes the loader's board; showing it replaces (and safe-deletes) this screen.
    mApp.showMainMenu();
}

StandInExitScreen::StandInExitScreen() { title = "Goodbye"; }

void StandInExitScreen::Update() {
    StandInBoard::Update();
    if (++mTicks == kVideoTicks)
        if (TbApp* app = getTbApp())
            app->quitNow();
}

} // namespace quendal

#include "menus/final_movie.h"

#include "base/data_number.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/level_loader.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "media/video_player.h"
#include "menus/menu_widget_opener.h"
#include "scene/layer.h"

#include "base/logic_tick.h"
#include "framework/widgets/widget_manager.h"
#include "platform/window_messages.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tb {

FinalMovie::FinalMovie(BaseApp* app, const std::string& descriptionPath, const std::string& storyPath,
                       const std::string& name)
    : MovieBoardEx(app, descriptionPath, storyPath, name) {
    mCredits =
        std::make_unique<Credits>(app, std::string(), kCreditsFile, ISpyBasedCommonWidget::kEmptyInterface);
    mCredits->loadWindow(kCreditsFile, ISpyBasedCommonWidget::kEmptyInterface);
    mCredits->Resize(0, 0, boards::screenWidth(), boards::screenHeight());
    // The board ends the credits by a click: their close button is not offered.
    if (ISpyButton* close = mCredits->findButton(Credits::kCloseButton)) {
        close->visibility = false;
        if (ispy::Layer* layer = close->shownLayer()) layer->Visible = false;
    }
    mCredits->finishHandler = this;
    mCredits->forceFinalSong = true;
    // The cut-scenes' loading text gives way to their Skip button; the closing video has none
    // and nothing loads behind it, so the text would stay over the credits the whole time.
    options().drawLoadingText = false;

    const XmlDocument description(descriptionPath);
    const XmlNode params = description.isLoaded() ? description.child("FinalMovieParams") : XmlNode();
    if (params.isValid()) {
        mLoopTimeStart = params.getFloat("loopTimeStart");
        mLoopTimeEnd = params.getFloat("loopTimeEnd");
    }
    // A loop that ends where it starts, or before, would seek back at every frame and hold the
    // picture still under the credits: the loop runs to the video's end instead.
    if (!(mLoopTimeEnd > mLoopTimeStart)) {
        if (params.hasAttribute("loopTimeEnd"))
            Kit::LogDataProblem("value \"" + std::string(params.getString("loopTimeEnd")) +
                                "\" of \"loopTimeEnd\" of <FinalMovieParams> in \"" + params.fileName() +
                                "\" refused: not after loopTimeStart " + Kit::FormatReal(mLoopTimeStart) +
                                "; the video loops from loopTimeStart to its end");
        mLoopTimeEnd = std::numeric_limits<float>::infinity();
    }
}

FinalMovie::~FinalMovie() {
    // An opener still fading the credits in holds both the credits and this board.
    MenuWidgetOpener::cancelOpenersOf(this);
    if (mCredits) {
        MenuWidgetOpener::cancelOpenersOf(mCredits.get());
        if (mCredits->mParent != nullptr)
            mCredits->mParent->RemoveWidget(mCredits.get());
        else if (mCredits->mWidgetManager != nullptr)
            mCredits->mWidgetManager->RemoveWidget(mCredits.get());
        mCredits.reset();
    }
}

void FinalMovie::GotFocus() {
    Kit::Widget::GotFocus();
}

void FinalMovie::LostFocus() {
    Kit::Widget::LostFocus();
}

void FinalMovie::movieEnded() {
    clearFinished();
    showCredits();
}

void FinalMovie::showCredits() {
    if (mCreditsShown || !mCredits) return;
    mCreditsShown = true;
    startMenuOpener(gameApp(), mCredits.get(), this, true);
    // The level after this one is the hub; nothing else loads behind the closing video, so the
    // hub is built while the credits run and shown at once when they close (a level change to it
    // takes a finished load of it as it is).
    BaseApp* app = gameApp();
    if (app != nullptr && app->levelLoader && !app->isDeveloperMode() && !app->hubLevel.empty() &&
        app->levelLoader->isFinished() && app->levelLoader->getLevelName() != app->hubLevel)
        (void)app->levelLoader->start(app->hubLevel, 0, 1, 0.0f);
}

void FinalMovie::KeyDown(int key) {
    if (key == platform::VK_ESCAPE) {
        if (mCredits && mCredits->mParent == this) mCredits->close();
        return;
    }
    MovieBoardEx::KeyDown(key);
}

void FinalMovie::drawBoard(Kit::Graphics* g) {
    MovieBoardEx::drawBoard(g);
    if (mPictureFade <= 0.0f) return;
    const int alpha = std::clamp(static_cast<int>(mPictureFade * 255.0f + 0.5f), 0, 255);
    g->SetColor(Kit::Color(0, 0, 0, alpha));
    g->FillRect(0, 0, mWidth, mHeight);
}

void FinalMovie::UpdateF(float fraction) {
    MovieBoardEx::UpdateF(fraction);
    if (mCredits && mCredits->mParent == this) {
        // After the column the picture fades out with the song (or at once without one).
        if (mCredits->endReached && mPictureFade < 1.0f) {
            const float fadeTime = mCredits->songPlaying ? mCredits->songFadeTime : 0.0f;
            mPictureFade = fadeTime > 0.0f
                               ? std::min(1.0f, mPictureFade + fraction * Kit::kTickSeconds / fadeTime)
                               : 1.0f;
        }
    }
    VideoPlayer* video = player();
    if (video == nullptr) return;
    // A video that never opened has nothing to loop: it is not reopened every frame.
    if (video->isFinished() && video->getDuration() > 0.0) {
        video->restart();
        video->seek(mLoopTimeStart);
    }
    const double time = video->getTime();
    if (time >= mLoopTimeStart) showCredits();
    if (time >= mLoopTimeEnd) video->seek(mLoopTimeStart);
}

void FinalMovie::creditsFinished() {
    if (mCredits) mCredits->animatedClose = false;
    if (mLevelFinished) return;
    mLevelFinished = true;
    if (BaseApp* app = gameApp()) app->levelFinished();
}

std::unique_ptr<BoardInterface> createFinalMovie(const BoardRequest& request) {
    auto board = std::make_unique<FinalMovie>(boards::gameApp(), request.record.xml_cfg_path,
                                              request.record.story_path, std::string());
    board->loadMovie(request.record.xml_cfg_path, request.record.name);
    board->setLevelDescription(request.record);
    return board;
}

} // namespace tb

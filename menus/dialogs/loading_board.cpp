#include "menus/dialogs/loading_board.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/board_interface.h"
#include "game/level_loader.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/dialog_text.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

namespace {

constexpr int kLoaderFullSpeed = 5;

} // namespace

LoadingBoard::LoadingBoard(BaseApp* app)
    : CommonMenuWidget(app), mScreenshot(new graphic::ScreenshotImage(3, 2)) {
    mScreenshot->setColor(Kit::Color(0, 0, 0, 0));
    BaseApp* game = boards::orRunningApp(app);
    const XmlDocument doc(kPath);
    if (!doc.isLoaded()) {
        mText.read(game, XmlNode());
        logDialogProblem(game, std::string("Loading screen file not loaded: ") + kPath);
        return;
    }
    loadBackground(doc);
    const XmlNode question = doc.child("QuestionText");
    mText.read(game, question);
    for (const char* attribute : {"text1", "text2", "text3"}) {
        const std::string id = question.getString(attribute);
        mTexts.push_back(game != nullptr && game->texts ? game->texts->getText(id) : id);
    }
    // A period below 1 would divide by zero in the text choice.
    if (question.hasAttribute("update") && question.getInt("update") > 0)
        mTextPeriod = question.getInt("update");
}

LoadingBoard::~LoadingBoard() {
    if (BaseApp* game = boards::orRunningApp(mApp)) game->releaseLoadingScreen(this);
}

void LoadingBoard::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    mScreenshot->setEffector(graphic::EffectorPtr(new graphic::ColorizeEffector(
        0.0f, windowAnimationTime(), false, Kit::Color(0, 0, 0, 0), Kit::Color(255, 255, 255, 255))));
}

bool LoadingBoard::isAppearing() const {
    return appearProgress() > 0.0f || !mScreenshot->effectorsFinished();
}

std::string LoadingBoard::textForDraw(int drawNumber) const {
    if (mTexts.empty()) return {};
    return mTexts[static_cast<std::size_t>(drawNumber / mTextPeriod) % mTexts.size()];
}

void LoadingBoard::Update() {
    Kit::Widget::Update();
    const int index = mDrawCount / mTextPeriod;
    if (index != mTextIndex || isAppearing()) MarkDirty();
    mTextIndex = index;
    updateAppear();
    if (mGone) return;

    BaseApp* game = boards::orRunningApp(mApp);
    LevelLoader* loader = game != nullptr ? game->levelLoader.get() : nullptr;
    const bool firstFinish = !mLoaderDone;
    const bool finished = mLoaderDone || loader == nullptr || loader->isFinished();
    if (!finished && !isAppearing()) {
        loader->endDelay();
        loader->setThreadPriority(kLoaderFullSpeed);
    }
    if (finished) {
        // Repeated on every later update: both fades restart, so the picture and the backdrop
        // stay while the board slides out.
        startDisappear();
        mScreenshot->setEffector(graphic::EffectorPtr(new graphic::ColorizeEffector(
            0.0f, windowAnimationTime(), false, Kit::Color(255, 255, 255, 255), Kit::Color(0, 0, 0, 0))));
        mLoaderDone = true;
        // Only the loader's first result is ours: by a later update it may be preloading the
        // next level.
        if (firstFinish && loader != nullptr && loader->getResult() != nullptr) handOver(*game, *loader);
        // In front of the new board, which it slides out over.
        if (mWidgetManager != nullptr) mWidgetManager->BringToFront(this);
        if (firstFinish) {
            // Sliding out, the screen covers a board that already runs: presses and hovers go
            // to that board, never to this screen, from this update on.
            mMouseVisible = false;
            if (mWidgetManager != nullptr) mWidgetManager->RehupMouse();
        }
    }
    mScreenshot->update(Kit::kTickSeconds);
    MarkDirty();
}

void LoadingBoard::Draw(Kit::Graphics* g) {
    ++mDrawCount;
    if (blackBackground) {
        g->SetColor(Kit::Color(0, 0, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    mScreenshot->draw(g);
    const Kit::Point origin = slidPosition(0, 0);
    if (mBackground) g->DrawImage(mBackground.get(), origin.mX, origin.mY);
    if (mTexts.empty()) return;
    mText.text = textForDraw(mDrawCount);
    mText.draw(g, origin.mX, origin.mY);
}

void LoadingBoard::handOver(BaseApp& game, LevelLoader& loader) {
    const std::string name = loader.getLevelName();
    const std::uint8_t option = loader.getOption();
    mHandedOver = true;
    // loadLevelNow drops the screen in the application's slot at once; this one leaves the slot
    // first and stays to slide out over the new board, owned by the widget tree until it is gone.
    game.releaseLoadingScreen(this);
    ownItself();
    game.loadLevelNow(name, option, loader.stop());
}

void LoadingBoard::onDisappeared() {
    if (mGone) return;
    mGone = true;
    BaseApp* game = boards::orRunningApp(mApp);
    Kit::WidgetManager* manager = mWidgetManager;
    if (mWidgetManager != nullptr) {
        if (game != nullptr) game->releaseLoadingScreen(this);
        removeAndDelete();
    }
    // The new board took the focus when it was shown and may have passed it on since (a menu
    // opened while this slid out): only a focus left with nobody goes back to the board.
    BoardInterface* board = game != nullptr ? game->getCurrentBoard() : nullptr;
    if (board != nullptr && manager != nullptr && manager->mFocusWidget == nullptr)
        manager->SetFocus(board->boardWidget());
}

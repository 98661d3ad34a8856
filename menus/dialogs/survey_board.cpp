/*
 * Whatever the user does to answer ends in ButtonDepress, which shuts the application down and
 * starts the slide-out. mFileLoaded chooses the way there: the OK button when the file was read,
 * otherwise MouseDown and KeyDown, since no button exists then. After the slide, onDisappeared
 * either hides or deletes the board, depending on who owns it.
 */
#include "menus/dialogs/survey_board.h"

#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/dialog_text.h"
#include "platform/window_messages.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

SurveyBoard::SurveyBoard(BaseApp* app) : CommonMenuWidget(app) {
    BaseApp* game = app != nullptr ? app : boards::gameApp();
    const XmlDocument doc(kPath);
    mFileLoaded = doc.isLoaded();
    if (mFileLoaded) {
        loadBackground(doc);
        const XmlNode ok = doc.child("ok_button");
        const std::string label = ok.hasAttribute("label") ? std::string(ok.getString("label")) : "BUTTON_OK";
        mOkButton.reset(createButtonFromXml(label, doc, 0, "ok_button", mOkButtonPos));
        mQuestion.readQuestion(game, doc.child("QuestionText"));
    } else {
        // Draw uses mQuestion in either case, so it is read from an empty node when there is no
        // file.
        mQuestion.read(game, XmlNode());
        logDialogProblem(game, std::string("Survey file not loaded: ") + kPath + "; a click quits");
    }
    boards::playSound("pause");
}

SurveyBoard::~SurveyBoard() = default;

void SurveyBoard::AddedToManager(Kit::WidgetManager* manager) {
    // No show sound: the file's "Sounds" are not read.
    Kit::Widget::AddedToManager(manager);
    if (manager != nullptr && mOkButton) manager->AddWidget(mOkButton.get());
}

void SurveyBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    // The button may never have been added, so its parent is tested before use.
    if (mOkButton && mOkButton->mParent != nullptr) mOkButton->mParent->RemoveWidget(mOkButton.get());
    CommonMenuWidget::RemovedFromManager(manager);
}

void SurveyBoard::Draw(Kit::Graphics* g) {
    g->SetColor(Kit::Color(0, 0, 0, 255));
    // The black covers the board's full size and ignores the slide; only the panel and the
    // question move over it.
    g->FillRect(0, 0, mWidth, mHeight);
    const Kit::Point origin = slidPosition(0, 0);
    if (mBackground) g->DrawImage(mBackground.get(), origin.mX, origin.mY);
    mQuestion.draw(g, origin.mX, origin.mY);
}

void SurveyBoard::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    placeScaled(mOkButton.get(), mOkButtonPos.mX, mOkButtonPos.mY);
}

void SurveyBoard::onDisappeared() {
    BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    if (game != nullptr && game->getCurrentWidget() == this) {
        // The application owns its shown board and deletes it itself.
        mVisible = false;
        // The button was added to the manager separately, so it is hidden along with the board.
        if (mOkButton) mOkButton->mVisible = false;
        return;
    }
    removeAndDelete();
}

void SurveyBoard::ButtonDepress(int) {
    // Presses during the slide-out are dropped, so Shutdown is not asked for a second time.
    if (isAppearing() || isDisappearing()) return;
    BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    if (game != nullptr) game->Shutdown();
    startDisappear();
}

void SurveyBoard::KeyDown(int key) {
    // With the file loaded, Escape gets no special treatment here and goes to the base class like
    // other keys.
    if (!mFileLoaded && key == platform::VK_ESCAPE)
        ButtonDepress(0);
    else
        CommonMenuWidget::KeyDown(key);
}

void SurveyBoard::MouseDown(int, int, int, int) {
    if (!mFileLoaded) ButtonDepress(0);
}

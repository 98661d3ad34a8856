#pragma once

// The survey screen: the board of the level name "Survey" (BaseApp::goToLevel). One text and one
// OK button on a panel over opaque black, read from "./interface/survey.xml" ("Background",
// "ok_button" labelled "BUTTON_OK" by default, "QuestionText"). Its OK asks the application to
// shut down, its only answer, and then it slides out. A file that does not load logs one line and
// a click anywhere or Escape is that answer.
//
// The application holds it as its shown board, so once it has slid out it only hides; any other
// owner sees it remove and delete itself. Main thread only.

#include "boards/common_menu_widget.h"
#include "menus/dialogs/dialog_text.h"

#include <memory>

class FourStateButton;

class SurveyBoard : public CommonMenuWidget {
public:
    static constexpr const char* kPath = "./interface/survey.xml";

    explicit SurveyBoard(BaseApp* app);
    ~SurveyBoard() override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    void Resize(int x, int y, int width, int height) override;
    void onDisappeared() override;
    void ButtonDepress(int id) override;
    void KeyDown(int key) override;
    using CommonMenuWidget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    [[nodiscard]] FourStateButton* okButton() const { return mOkButton.get(); }
    [[nodiscard]] const DialogText& question() const { return mQuestion; }

private:
    std::unique_ptr<FourStateButton> mOkButton;
    Kit::Point mOkButtonPos;
    DialogText mQuestion;
    bool mFileLoaded = false;
};

/*
 * Fills a scrolling list with the level names of an XML file, puts four buttons beside it and
 * turns clicks into calls on the application or into newly opened dialogs. The board owns these
 * widgets, while their parents know them by plain pointer. They are therefore attached in
 * AddedToManager and detached in RemovedFromManager, with the destructor as a last check. The list
 * and scrollbar join the manager directly, the buttons become children of the board. Exit takes a
 * detour: a confirmation box gets the board as its owner and answers through onDialogYes.
 */
#include "menus/dialogs/menu_board.h"

#include "boards/board_app.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/scrollbar_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/extras_menu_board.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <cstdio>

namespace {

constexpr const char* kLabels[4] = {"Profiles", "Options", "Exit", "Extras"};
// No build system stamps a revision into the game.
constexpr const char* kBuildRevision = "unknown";

} // namespace

MenuBoard::MenuBoard(BaseApp* app, const std::string& levelsPath) : CommonMenuWidget(app) {
    // A board at rest from the start.
    mAppearProgress = 0.0f;
    BaseApp* game = boards::orRunningApp(app);
    Kit::Font* smallFont = game != nullptr ? game->fonts[0].get() : nullptr;
    mLevelList = std::make_unique<Kit::ListWidget>(0, smallFont, this);
    const XmlDocument doc(levelsPath);
    for (XmlNode level = doc.child("Level"); level.isValid(); level.next())
        mLevelList->AddLine(level.getString("name"), false);

    // List and scrollbar refer to each other by plain pointer. The range is the line count, so the
    // scrollbar has to be set up after the loop above has filled the list.
    mLevelScrollbar = std::make_unique<Kit::ScrollbarWidget>(0, mLevelList.get());
    mLevelScrollbar->SetMaxValue(mLevelList->GetLineCount());
    mLevelScrollbar->SetValue(0);
    mLevelList->mScrollbar = mLevelScrollbar.get();

    const int x = boards::screenWidth() - 80;
    for (int i = 0; i < 4; ++i) {
        // Ids run from 1, so index i carries id i + 1, and kLabels must keep the order of
        // kProfiles to kExtras. Rows are 27 apart for a height of 25: the fourth button starts at
        // 5 + 27 * 3 = 86.
        mButtons[i] = std::make_unique<Kit::ButtonWidget>(i + 1, this);
        mButtons[i]->mLabel = kLabels[i];
        if (smallFont != nullptr) mButtons[i]->SetFont(smallFont);
        mButtons[i]->Resize(x, 5 + 27 * i, kButtonWidth, kButtonHeight);
    }
}

// A widget that still has a parent is taken out before its unique_ptr frees it, or the parent
// would keep a dangling pointer.
MenuBoard::~MenuBoard() {
    for (auto& button : mButtons)
        if (button && button->mParent != nullptr) button->mParent->RemoveWidget(button.get());
    if (mLevelScrollbar && mLevelScrollbar->mParent != nullptr)
        mLevelScrollbar->mParent->RemoveWidget(mLevelScrollbar.get());
    if (mLevelList && mLevelList->mParent != nullptr) mLevelList->mParent->RemoveWidget(mLevelList.get());
}

Kit::ButtonWidget* MenuBoard::button(int id) const {
    return id >= 1 && id <= 4 ? mButtons[id - 1].get() : nullptr;
}

// The text of the line doubles as the level name given to goToLevel, so the list must show the
// names unaltered.
void MenuBoard::ListItemClicked(int, int line, int) {
    BaseApp* game = boards::orRunningApp(mApp);
    if (game == nullptr || line < 0 || line >= mLevelList->GetLineCount()) return;
    game->goToLevel(mLevelList->GetStringAt(line), 0);
}

void MenuBoard::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    manager->AddWidget(mLevelList.get());
    // Positions come from the board's current size, so it has to be sized before it is added. With
    // a width of 800 and a list 200 wide, the list starts at 300 and the scrollbar at 500, its
    // right edge.
    const int w = mLevelList->GetOptimalWidth();
    mLevelList->Resize(mWidth / 2 - w / 2, 15, w, mHeight - 30);
    mLevelScrollbar->ResizeWithButtons(w / 2 + mWidth / 2, 15, 40, mHeight - 30);
    manager->AddWidget(mLevelScrollbar.get());
    for (auto& button : mButtons)
        AddWidget(button.get());
}

void MenuBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    if (manager != nullptr) {
        if (mLevelList->mParent != nullptr) mLevelList->mParent->RemoveWidget(mLevelList.get());
        if (mLevelScrollbar->mParent != nullptr)
            mLevelScrollbar->mParent->RemoveWidget(mLevelScrollbar.get());
    }
    for (auto& button : mButtons)
        if (button->mParent != nullptr) button->mParent->RemoveWidget(button.get());
    CommonMenuWidget::RemovedFromManager(manager);
}

void MenuBoard::Update() {
    Kit::Widget::Update();
    MarkDirty();
}

void MenuBoard::Draw(Kit::Graphics* g) {
    g->SetColor(Kit::Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    BaseApp* game = boards::orRunningApp(mApp);
    if (game == nullptr || game->fonts[1] == nullptr) return;
    char line[64];
    std::snprintf(line, sizeof line, "Build revision: %s", kBuildRevision);
    g->SetFont(game->fonts[1].get());
    g->SetColor(Kit::Color(255, 255, 255, 255));
    g->DrawString(line, 20, 20);
}

// No check of which question was answered is needed: the exit box is the one dialog opened here
// with this board as its owner.
void MenuBoard::onDialogYes() {
    if (BaseApp* game = boards::orRunningApp(mApp)) game->Shutdown();
}

void MenuBoard::ButtonDepress(int id) {
    switch (id) {
    case kProfiles:
        openDialog(new SelectPlayerDialog(mApp, "interface/players.xml"));
        break;
    case kOptions: {
        auto* options = new OptionsDialog("interface/options.xml", mApp);
        // Must come before openDialog, whose Resize places the boxes and sliders and whose
        // AddWidget leads to their being filled and attached.
        options->createControls();
        openDialog(options);
        break;
    }
    case kExit:
        openDialog(new ConfirmDialog(mApp, "interface/confirm_exit.xml", this, false));
        break;
    case kExtras:
        openDialog(new ExtrasMenuBoard(mApp, "interface/extras_menu.xml"));
        break;
    default:
        break;
    }
}

// Takes over a freshly made dialog and gives it the board's size before it joins the manager. With
// no manager to show it, the dialog goes to deferred deletion instead of leaking.
void MenuBoard::openDialog(CommonMenuWidget* dialog) {
    dialog->Resize(0, 0, mWidth, mHeight);
    if (mWidgetManager != nullptr)
        mWidgetManager->AddWidget(dialog);
    else
        boards::deleteWidgetLater(dialog);
}

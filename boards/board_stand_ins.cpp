/*
 * Supplies two minimal widgets and the factory lambdas that put them into the creator table. Both
 * widgets end the same way: the first input sets a closed flag, then the widget leaves its parent
 * and goes to the delayed delete, so events that reach it before it is destroyed do nothing.
 */
#include "boards/board_stand_ins.h"

#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"

namespace {

// Leaves the parent and goes through the application's safe delete.
void leaveAndDelete(Kit::Widget* widget) {
    if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
    boards::deleteWidgetLater(widget);
}

} // namespace

void registerBoardStandIns(BoardSeamCreators& creators) {
    creators.createShopDialog = [](BaseApp* app, ShopBoardInterface* board, const std::string&) -> ShopDialogBase* {
        return new StandInShopDialog(app, board);
    };
    creators.createRectEditor = [](BaseApp*) -> Kit::Widget* { return new StandInRectEditor(); };
}

// --- shop --------------------------------------------------------------------------------------

StandInShopDialog::StandInShopDialog(BaseApp* app, ShopBoardInterface* board)
    : ShopDialogBase(app), mBoard(board), mValues(kValueCount, 0) {
    mHasTransparencies = true;
    // Without a board the values stay at the zeros from the initializer list, so value(0) to
    // value(4) remain readable.
    if (mBoard == nullptr) return;
    for (int i = 0; i < kValueCount; ++i)
        mValues[static_cast<std::size_t>(i)] = mBoard->getPickerValue(i);
}

void StandInShopDialog::MouseDown(int, int, int, int) {
    if (mClosed) return;
    mClosed = true;
    if (mBoard != nullptr) {
        // The values go back before resume(), so the board already holds them when it continues.
        for (int i = 0; i < kValueCount; ++i)
            mBoard->setPickerValue(i, mValues[static_cast<std::size_t>(i)]);
        mBoard->resume();
    }
    leaveAndDelete(this);
}

// --- rectangle editor --------------------------------------------------------------------------

StandInRectEditor::StandInRectEditor() {
    mHasTransparencies = true;
    Resize(0, 0, boards::screenWidth(), boards::screenHeight());
}

void StandInRectEditor::KeyDown(int) {
    close();
}

void StandInRectEditor::MouseDown(int, int, int, int) {
    close();
}

void StandInRectEditor::close() {
    // A second key or click before the delayed delete must not queue the widget twice.
    if (mClosed) return;
    mClosed = true;
    leaveAndDelete(this);
}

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
    creators.createGeneralHint = [](GeneralHintListener*, float) { return std::make_unique<StandInGeneralHint>(); };
    creators.createRectEditor = [](BaseApp*) -> Kit::Widget* { return new StandInRectEditor(); };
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
    if (mClosed) return;
    mClosed = true;
    leaveAndDelete(this);
}

/*
 * Keeps at most one clue dialog for a board: loadClue builds it, showClue pauses the board and
 * opens it, and the dialog's close call resumes the board before running the hook.
 */
#include "minigames/tiles/word_seek/clue_container.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

ClueContainer::~ClueContainer() {
    // The manager was given a raw pointer, so it must drop the dialog before clueDialog frees it.
    if (clueDialog && clueDialog->mWidgetManager != nullptr)
        clueDialog->mWidgetManager->RemoveWidget(clueDialog.get());
}

void ClueContainer::loadClue(const XmlDocument& document) {
    const XmlNode clue = document.child("Clue");
    // A document without the element leaves an earlier dialog in place.
    if (!clue.isValid()) return;
    clueDialog = std::make_unique<ClueDialog>(boards::gameApp(), kDialogFile, clue.getString("image"),
                                              clue.getString("text"), this);
}

int ClueContainer::showClue() {
    if (!clueDialog) return 1;
    if (board != nullptr) board->pause(0);
    const bool ispy = board != nullptr && board->getBoardKind() == "ispy";
    clueDialog->setPanelPosition(ispy ? 281 : 242, 100);
    Kit::WidgetManager* manager = nullptr;
    // The board's own manager wins; the application's is the fallback.
    if (board != nullptr && board->mWidgetManager != nullptr)
        manager = board->mWidgetManager;
    else if (BaseApp* app = boards::gameApp(); app != nullptr)
        manager = app->GetWidgetManager();
    clueDialog->showIn(manager);
    return 0;
}

void ClueContainer::onClueDialogClosed() {
    if (board != nullptr) board->resume();
    onClueClosed();
}

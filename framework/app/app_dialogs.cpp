// Kit::KitAppBase: the stock dialogs it keeps by id, their button reports, and opening web
// addresses with the watch that decides whether the browser took over.

#include "framework/app/kit_app_base.h"

#include "framework/widgets/dialog.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/shell.h"

namespace Kit {

// Keeps one dialog per id in a map, with a parallel list, and mirrors each change in the widget
// manager. Adding under an id first kills the dialog already there; killing detaches it at once
// but leaves deletion to the queue that the main loop empties. The manager lookup gives null when
// there is none, so callers check it before use. Opening an address only starts a watch, whose
// later outcome depends on elapsed time and on whether the application is active.
WidgetManager* KitAppBase::GetWidgetManager() const {
    return dynamic_cast<WidgetManager*>(mWidgetManager.get());
}

Dialog* KitAppBase::NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode) {
    return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

Dialog* KitAppBase::DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                             const std::string& footer, int buttonMode) {
    KillDialog(id);
    Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

Dialog* KitAppBase::GetDialog(int id) {
    const auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

void KitAppBase::AddDialog(Dialog* dialog) {
    AddDialog(dialog->mId, dialog);
}

void KitAppBase::AddDialog(int id, Dialog* dialog) {
    // Adding the dialog already kept under the id again must not queue it for deletion.
    const bool again = GetDialog(id) == dialog;
    KillDialog(id, true, !again);
    // Width 0 means not yet laid out. In an 800 by 600 application the dialog becomes 400 wide, at
    // x 200 and y 120; a dialog sized beforehand keeps its place.
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        const int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    WidgetManager* manager = GetWidgetManager();
    if (manager != nullptr) manager->AddWidget(dialog);
    if (dialog->IsModal()) {
        if (manager != nullptr) manager->AddBaseModal(dialog);
        ModalDialogAdded();
    }
}

bool KitAppBase::KillDialog(Dialog* dialog) {
    return KillDialog(dialog->mId);
}

bool KitAppBase::KillDialog(int id) {
    return KillDialog(id, true, true);
}

bool KitAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget) {
    const auto it = mDialogMap.find(id);
    if (it == mDialogMap.end()) return false;
    Dialog* dialog = it->second;
    // A dialog closed without an answer reads 0.
    if (dialog->mResult == -1 || dialog->mResult == Dialog::kNoResult) dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    WidgetManager* manager = GetWidgetManager();
    // Deletion implies removal, so the manager is not left holding a widget that is queued for
    // deletion.
    if ((removeWidget || deleteWidget) && manager != nullptr) manager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalDialogRemoved();
        if (manager != nullptr) manager->RemoveBaseModal(dialog);
    }
    // Queued rather than deleted here, because the call may come from the dialog's own button
    // handling, which still needs the object until it returns.
    if (deleteWidget) SafeDeleteWidget(dialog);
    return true;
}

int KitAppBase::GetDialogCount() {
    return static_cast<int>(mDialogMap.size());
}

void KitAppBase::DeleteAllDialogs() {
    WidgetManager* manager = GetWidgetManager();
    for (Dialog* dialog : mDialogList) {
        if (manager != nullptr) manager->RemoveWidget(dialog);
        // Deleted immediately, not queued, so no dialog may still be running its own code at this
        // point.
        delete dialog;
    }
    mDialogList.clear();
    mDialogMap.clear();
}

// Yes and No get separate id ranges: for dialog 5, Yes reports 2005 and No reports 3005. Other
// buttons report nothing here.
void KitAppBase::DialogButtonPress(int dialogId, int buttonId) {
    if (buttonId == Dialog::ID_YES)
        ButtonPress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonPress(dialogId + 3000);
}

void KitAppBase::DialogButtonDepress(int dialogId, int buttonId) {
    if (buttonId == Dialog::ID_YES)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonDepress(dialogId + 3000);
}

bool KitAppBase::OpenURL(const std::string& url, bool shutdownOnOpen) {
    // A repeated request for the address still being opened launches nothing and keeps the first
    // call's quit choice.
    if (mURLOpening && url == mURLBeingOpened) return true;
    mQuitAfterURL = shutdownOnOpen;
    mURLOpening = true;
    mURLBeingOpened = url;
    mURLOpenTick = platform::GetTickCount();
    // The shell opens web and mail addresses only, through an argument vector, never a
    // command interpreter.
    if (!platform::GetShell().OpenUrl(url)) {
        URLOpenFailed(url);
        return false;
    }
    return true;
}

void KitAppBase::URLOpenFailed(const std::string& url) {
    mURLOpening = false;
}

void KitAppBase::URLOpenSucceeded(const std::string& url) {
    mURLOpening = false;
    if (mQuitAfterURL) Shutdown();
}

void KitAppBase::CheckURLWatch(std::uint32_t now) {
    // The unsigned difference stays right when the tick counter wraps. At 9000 ms an inactive
    // application counts as success, while an active one stays undecided until past 12000 ms.
    if (now - mURLOpenTick > 8000 && !mActive)
        URLOpenSucceeded(mURLBeingOpened);
    else if (now - mURLOpenTick > 12000 && mActive)
        URLOpenFailed(mURLBeingOpened);
}

} // namespace Kit

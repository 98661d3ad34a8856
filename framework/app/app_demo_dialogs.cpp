// The playback's two dialogs: jump to a time before the end ('J') and pick a marker ('L').
// They are stock dialogs in the widget tree. While one is open the game stands still and real
// input goes to the dialog, not to the demo; closing it puts the demo's mouse back.

#include "framework/app/kit_app_base.h"

#include "framework/app/demo_file.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/dialog_button.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/key_value_store.h"
#include "render/fonts/image_font.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Kit {

namespace {

constexpr int kJumpDialogId = 31001;
constexpr int kMarkerDialogId = 31002;
constexpr int kJumpEditId = 1;
constexpr int kMarkerListId = 2;
// The registry value keeps at most this much, and the field takes at most half of it.
constexpr std::size_t kJumpTimeValueMax = 1000;
constexpr int kJumpTimeTextMax = 500;

std::string JumpTimeKeyPath(const std::string& registryKey) {
    std::string path = "SOFTWARE\\" + registryKey;
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

// "Jump To Time": one edit field, "Ok" and "Cancel".
class DemoJumpDialog final : public Dialog, public EditListener {
public:
    DemoJumpDialog(KitAppBase* app, const std::string& text)
        : Dialog(nullptr, nullptr, kJumpDialogId, true, "Jump To Time", "", "", BUTTONS_OK_CANCEL), mApp(app),
          mEdit(kJumpEditId, this) {
        mYesButton->mLabel = "Ok";
        mNoButton->mLabel = "Cancel";
        const boost::intrusive_ptr<Font> font(new SysFont(app, "Tahoma"));
        mEdit.SetFont(font.get()); // the field keeps a duplicate
        mEdit.mMaxChars = kJumpTimeTextMax;
        mEdit.SetText(text);
        // All selected, so typing replaces it.
        mEdit.mCursorPos = static_cast<int>(mEdit.mString.size());
        mEdit.mHilitePos = 0;
        AddWidget(&mEdit);
    }
    ~DemoJumpDialog() override { RemoveWidget(&mEdit); }

    void Resize(int x, int y, int width, int height) override {
        Dialog::Resize(x, y, width, height);
        mEdit.Resize(40, 60, std::max(40, width - 80), 24);
    }
    void ButtonDepress(int id) override {
        if (id == ID_OK)
            Accept();
        else if (id == ID_CANCEL)
            mApp->CloseDemoDialog();
    }
    void TextEntered(int id, const std::wstring& text) override { Accept(); }

    EditWidget& Edit() { return mEdit; }

private:
    void Accept() {
        const std::string text = mEdit.GetText();
        if (std::optional<platform::RegistryKey> key =
                platform::RegistryKey::Create(JumpTimeKeyPath(mApp->mRegistryKey)))
            (void)key->SetString("DemoJumpTime", text);
        mApp->mDemoJumpTarget = mApp->DemoJumpTargetForText(text);
        mApp->CloseDemoDialog();
    }

    KitAppBase* mApp;
    EditWidget mEdit;
};

// "Marker List": the markers still ahead; a double click jumps to one.
class DemoMarkerDialog final : public Dialog, public ListListener {
public:
    explicit DemoMarkerDialog(KitAppBase* app)
        // Without a close box of its own the dialog needs a button to leave it.
        : Dialog(nullptr, nullptr, kMarkerDialogId, true, "Marker List", "", "Close", BUTTONS_FOOTER),
          mApp(app), mFont(new SysFont(app, "Tahoma")), mList(kMarkerListId, mFont.get(), this) {
        for (const auto& [name, update] : app->mDemoMarkers) {
            if (update <= app->mUpdateCount) continue;
            const long long left = static_cast<long long>(app->mDemoLength - update) * app->mUpdateInterval;
            mList.AddLine(name + " (" + DemoClockText(left) + ")", false);
            mUpdates.push_back(update);
        }
        AddWidget(&mList);
    }
    ~DemoMarkerDialog() override { RemoveWidget(&mList); }

    void Resize(int x, int y, int width, int height) override {
        Dialog::Resize(x, y, width, height);
        mList.Resize(24, 50, std::max(40, width - 48), std::max(20, height - 110));
    }
    int GetPreferredHeight(int width) override { return 260; }
    void ButtonDepress(int id) override {
        if (id == ID_FOOTER) mApp->CloseDemoDialog();
    }
    void ListItemClicked(int id, int line, int clickCount) override {
        if (clickCount != 2 || line < 0 || line >= static_cast<int>(mUpdates.size())) return;
        if (mUpdates[static_cast<std::size_t>(line)] > mApp->mUpdateCount) {
            mApp->mDemoJumpTarget = mUpdates[static_cast<std::size_t>(line)];
            mApp->CloseDemoDialog();
        }
    }

    ListWidget& List() { return mList; }

private:
    KitAppBase* mApp;
    boost::intrusive_ptr<Font> mFont;
    ListWidget mList;
    std::vector<int> mUpdates;
};

} // namespace

void KitAppBase::ShowDemoJumpDialog() {
    if (mDemoDialog != nullptr || GetWidgetManager() == nullptr) return;
    std::string text;
    if (std::optional<platform::RegistryKey> key =
            platform::RegistryKey::Open(JumpTimeKeyPath(mRegistryKey))) {
        if (std::optional<std::string> stored = key->QueryString("DemoJumpTime"))
            text = stored->substr(0, kJumpTimeValueMax);
    }
    auto* dialog = new DemoJumpDialog(this, text);
    mDemoDialog = dialog;
    AddDialog(kJumpDialogId, dialog);
    GetWidgetManager()->SetFocus(&dialog->Edit());
}

void KitAppBase::ShowDemoMarkerDialog() {
    if (mDemoDialog != nullptr || GetWidgetManager() == nullptr) return;
    auto* dialog = new DemoMarkerDialog(this);
    mDemoDialog = dialog;
    AddDialog(kMarkerDialogId, dialog);
}

void KitAppBase::CloseDemoDialog() {
    if (mDemoDialog == nullptr) return;
    KillDialog(mDemoDialog->mId);
    mDemoDialog = nullptr;
    // What real input changed goes back to the demo's state.
    ClearKeyStates();
    if (mWidgetManager) mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
    ResetUpdateTimer();
}

} // namespace Kit

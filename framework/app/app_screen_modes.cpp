// Screen modes: switching between windowed and full screen (Alt+Enter, maximising, the game's
// options), with 3D following; the dialog that explains an unavailable mode; the separate
// draw surface.

#include "framework/app/kit_app_base.h"

#include "framework/sound/ds_sound_manager.h"
#include "framework/widgets/dialog.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"

namespace Kit {

namespace {

constexpr int kModeUnavailableDialog = 4321;

} // namespace

void KitAppBase::SwitchScreenMode(bool windowed, bool is3D, bool force) {
    if (mWindowedUnavailable) windowed = false;
    if (windowed == mWindowedMode && !force) {
        Set3DMode(is3D, true);
        return;
    }
    // Only the flag: the new window's display initialisation starts 3D or not.
    Set3DMode(is3D, false);
    mWindowedMode = windowed;
    MakeWindow();
    // A browser being opened keeps the focus it is about to take.
    if (mURLOpening) {
        WindowSys().ShowWindow(mMainWindow, platform::SW_SHOWNOACTIVATE);
    } else {
        WindowSys().ShowWindow(mMainWindow, platform::SW_SHOWNORMAL);
        WindowSys().SetForegroundWindow(mMainWindow);
    }
    if (mSoundManager) mSoundManager->SetCooperativeWindow(mMainWindow, windowed);
    mForceNextModeSwitch = false;
}

void KitAppBase::SwitchScreenMode(bool windowed) {
    SwitchScreenMode(windowed, Is3DAccelerated(), mForceNextModeSwitch);
}

void KitAppBase::SwitchScreenMode() {
    SwitchScreenMode(mWindowedMode, Is3DAccelerated(), true);
}

void KitAppBase::ShowScreenModeUnavailable() {
    Dialog* dialog = nullptr;
    if (mWindowedMode && mFullScreenUnavailable)
        dialog = DoDialog(kModeUnavailableDialog, true, "No FullScreen Mode",
                          "FullScreen mode not available on this system.", "OK", Dialog::BUTTONS_FOOTER);
    else if (!mWindowedMode && mWindowedUnavailable)
        dialog =
            DoDialog(kModeUnavailableDialog, true, "No Windowed Mode",
                     "Windowed mode not available on this desktop resolution.", "OK", Dialog::BUTTONS_FOOTER);
    if (dialog != nullptr) (void)dialog->WaitForResult(true);
}

void KitAppBase::SetSeparateDrawSurface(bool separate) {
    if (separate == mSeparateDrawSurface) return;
    mSeparateDrawSurface = separate;
    if (!mDDInterface) return;
    mDDInterface->CreateScreenImage(separate);
    if (mWidgetManager) {
        mWidgetManager->SetDestImage(mDDInterface->GetScreenImage());
        mWidgetManager->MarkAllDirty();
    }
}

} // namespace Kit

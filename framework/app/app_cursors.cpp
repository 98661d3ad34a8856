// The mouse cursor: a system cursor chosen by the cursor number, or a custom image of that
// number that the display draws as a software cursor.

#include "framework/app/kit_app_base.h"

#include "platform/window_messages.h"
#include "platform/window_system.h"

namespace Kit {

namespace {

// The system cursor of a cursor number (0: none for 11 and 12).
int SystemCursorId(int number) {
    switch (number) {
    case 3:
        return platform::IDC_IBEAM;
    case 4:
        return platform::IDC_NO;
    case 5:
        return platform::IDC_SIZEALL;
    case 6:
        return platform::IDC_SIZENESW;
    case 7:
        return platform::IDC_SIZENS;
    case 8:
        return platform::IDC_SIZENWSE;
    case 9:
        return platform::IDC_SIZEWE;
    case 10:
        return platform::IDC_WAIT;
    case 11:
    case 12:
        return 0;
    default:
        return platform::IDC_ARROW;
    }
}

} // namespace

void KitAppBase::SetCursor(int number) {
    mCursorNumber = number;
    EnforceCursor();
}

void KitAppBase::SetCursorImage(int number, const boost::intrusive_ptr<Image>& image) {
    if (number < 0 || number >= kNumCursorImages) return;
    mCursorImages[number] = image;
    EnforceCursor();
}

void KitAppBase::EnableCustomCursors(bool enable) {
    mUseCustomCursors = enable;
    EnforceCursor();
}

platform::Point KitAppBase::RealCursorScreenPos() const {
    // Through the cursor wrapper, like every reader of the mouse: its modifiers apply here too.
    return CursorScreenPos();
}

void KitAppBase::ShowSystemCursor(int id) {
    WindowSys().SetCursor(id == 0 ? platform::CursorHandle::None : WindowSys().LoadSystemCursor(id));
}

void KitAppBase::EnforceCursor() {
    if (!mDDInterface) return;
    if (mCrashed || !mMouseIn) {
        ShowSystemCursor(platform::IDC_ARROW);
        return;
    }

    const bool hasImageSlot = mCursorNumber >= 0 && mCursorNumber < kNumCursorImages;
    const boost::intrusive_ptr<Image> custom = hasImageSlot ? mCursorImages[mCursorNumber] : nullptr;
    // Cursor 12 is drawn by its image even with custom cursors off.
    if (custom && (mDemoPlaying || mUseCustomCursors || mCursorNumber == 12)) {
        if (mDDInterface->SetCursorImage(custom)) mForceRedraw = true;
        if (!mDemoPlaying) {
            ShowSystemCursor(0);
            return;
        }
        // During playback the real mouse does nothing inside the window; say so there.
        const platform::Point p = WindowSys().ScreenToClient(mMainWindow, RealCursorScreenPos());
        const platform::Rect client = WindowSys().GetClientRect(mMainWindow);
        ShowSystemCursor(client.Contains(p) ? platform::IDC_NO : platform::IDC_ARROW);
        return;
    }

    switch (mCursorNumber) {
    case 1:
    case 13:
        WindowSys().SetCursor(mPointingHandCursor);
        break;
    case 2:
        WindowSys().SetCursor(mGrabbingHandCursor);
        break;
    default:
        ShowSystemCursor(SystemCursorId(mCursorNumber));
        break;
    }
    if (mDDInterface->SetCursorImage(nullptr)) mForceRedraw = true;
}

} // namespace Kit

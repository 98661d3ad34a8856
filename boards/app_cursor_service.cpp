/*
 * Connects the game's cursor set to the window system and the display. Cursor choices go into the
 * container, which reaches the platform through the host, and the widget is built on that same
 * container. Turning the custom cursor on or off changes the system cursor and the container's
 * active flag together. The container's flag word is also lent to the screen capture code for as
 * long as the service lives.
 */
#include "boards/app_cursor_service.h"

#include "effects/screenshot_image.h"
#include "game/base_app.h"
#include "game/xml_node.h"

#include "framework/app/kit_app_base.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/display/dd_interface.h"

namespace Cursors {

// --- AppCursorHost ----------------------------------------------------------------------------

platform::CursorHandle AppCursorHost::systemCursor(int systemId) {
    return mApp.WindowSys().LoadSystemCursor(systemId);
}

platform::CursorHandle AppCursorHost::loadCursorFile(const std::string& path) {
    return mApp.WindowSys().LoadCursorFromFile(path);
}

void AppCursorHost::setSystemCursor(platform::CursorHandle cursor) {
    mApp.WindowSys().SetCursor(cursor);
}

// False when there is no display interface or when it declines the image; showCursor asks for a
// redraw only on true.
bool AppCursorHost::setDisplayCursorImage(const boost::intrusive_ptr<Kit::Image>& image) {
    return mApp.mDDInterface != nullptr && mApp.mDDInterface->SetCursorImage(image);
}

void AppCursorHost::cursorImageChanged() {
    mApp.mForceRedraw = true;
}

void AppCursorHost::requestCursor(int id) {
    mApp.SetCursor(id);
}

int AppCursorHost::displayCursorSize() const {
    return mApp.mDDInterface != nullptr ? mApp.mDDInterface->GetCursorAreaWidth() : 96;
}

// --- AppCursorService -------------------------------------------------------------------------

AppCursorService::AppCursorService(Kit::KitAppBase& app)
    : mHost(app), mContainer(mHost), mWidget(mContainer) {
    mWidget.mDrawWhileLocked = true;
    // The capture code is handed a raw pointer into the container, so the destructor must reset it
    // to null before the container is destroyed.
    graphic::setCaptureCursorFlags(&mContainer.mFlags);
}

AppCursorService::~AppCursorService() {
    graphic::setCaptureCursorFlags(nullptr);
}

// Clearing first makes a reload replace the old set instead of adding to it. An invalid node
// leaves just the built-in names.
void AppCursorService::loadCursors(const XmlNode& cursors) {
    mContainer.clear();
    mContainer.registerBuiltInNames();
    if (cursors.isValid()) mContainer.loadFromXml(cursors);
}

void AppCursorService::showCursor(bool show) {
    if (!show) {
        mHost.setSystemCursor(mHost.systemCursor(platform::IDC_ARROW));
        if (mHost.setDisplayCursorImage(nullptr)) mHost.cursorImageChanged();
        mHost.setSystemCursorShown(true);
        mContainer.mFlags &= ~CursorContainer::kCustomActive;
        return;
    }
    mHost.setSystemCursor(platform::CursorHandle::None);
    mContainer.mFlags |= CursorContainer::kCustomActive;
    // An id of -1 means there is no current cursor to put back; any other id is applied again as a
    // refresh.
    if (mContainer.mCurrentId != -1) mContainer.setCursor(mContainer.mCurrentId, true);
}

void AppCursorService::resetAttachedItem() {
    mWidget.clearHeldItem();
    mWidget.setOverlayGraphic(nullptr);
}

std::unique_ptr<CursorService> createAppCursorService(BaseApp& app) {
    return std::make_unique<AppCursorService>(app);
}

CursorContainer* getAppCursorContainer(BaseApp& app) {
    // The cast yields null both for an empty slot and for a service of another type.
    auto* service = dynamic_cast<AppCursorService*>(app.cursors.get());
    return service != nullptr ? &service->container() : nullptr;
}

CursorWidgetNew* getAppCursorWidget(BaseApp& app) {
    auto* service = dynamic_cast<AppCursorService*>(app.cursors.get());
    return service != nullptr ? &service->cursorWidget() : nullptr;
}

} // namespace Cursors

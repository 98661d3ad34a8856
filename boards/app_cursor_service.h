#pragma once

// The application's cursor set: the container, the widget that draws its cursor and the host
// through which cursors reach the window system and the display. The executable's wiring
// (app/wiring.cpp) puts createAppCursorService in the application's cursor slot; boards reach
// the container and the widget through the two getters.

#include "boards/cursor_container.h"
#include "boards/cursor_widget.h"
#include "game/app_wiring.h"

#include <memory>

class BaseApp;
namespace Kit {
class KitAppBase;
}

namespace Cursors {

// Cursors shown through the application's window system and display.
class AppCursorHost : public CursorHost {
public:
    explicit AppCursorHost(Kit::KitAppBase& app) : mApp(app) {}

    [[nodiscard]] platform::CursorHandle systemCursor(int systemId) override;
    [[nodiscard]] platform::CursorHandle loadCursorFile(const std::string& path) override;
    void setSystemCursor(platform::CursorHandle cursor) override;
    bool setDisplayCursorImage(const boost::intrusive_ptr<Kit::Image>& image) override;
    void setSystemCursorShown(bool shown) override { mSystemCursorShown = shown; }
    // The next frame is presented (the framework's forced redraw).
    void cursorImageChanged() override;
    void requestCursor(int id) override;
    [[nodiscard]] int displayCursorSize() const override;

    [[nodiscard]] bool systemCursorShown() const { return mSystemCursorShown; }

private:
    Kit::KitAppBase& mApp;
    bool mSystemCursorShown = true;
};

class AppCursorService final : public CursorService {
public:
    explicit AppCursorService(Kit::KitAppBase& app);
    ~AppCursorService() override;

    [[nodiscard]] Kit::Widget* widget() override { return &mWidget; }
    void loadCursors(const XmlNode& cursors) override;
    void setCursor(int number, bool refreshOnly) override { mContainer.setCursor(number, refreshOnly); }
    void showCursor(bool show) override;
    void setCustomCursors(bool on) override { mContainer.setCustomCursors(on); }
    void resetAttachedItem() override;
    [[nodiscard]] int currentCursor() const override { return mContainer.mCurrentId; }
    [[nodiscard]] bool isLocked() const override { return mContainer.isLocked(); }
    void takeLock(int savedId) override { mContainer.takeLock(savedId); }
    void releaseLock() override { mContainer.releaseLock(); }

    [[nodiscard]] CursorContainer& container() { return mContainer; }
    [[nodiscard]] CursorWidgetNew& cursorWidget() { return mWidget; }
    [[nodiscard]] AppCursorHost& host() { return mHost; }

private:
    AppCursorHost mHost;
    CursorContainer mContainer;
    CursorWidgetNew mWidget;
};

// The wiring's creator.
[[nodiscard]] std::unique_ptr<CursorService> createAppCursorService(BaseApp& app);

// The application's cursor set and cursor widget, or null while it has none.
[[nodiscard]] CursorContainer* getAppCursorContainer(BaseApp& app);
[[nodiscard]] CursorWidgetNew* getAppCursorWidget(BaseApp& app);

} // namespace Cursors

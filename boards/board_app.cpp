/*
 * Finds the running application through the framework's global pointer on each call and passes one
 * request on to it. The log, sound, text and font helpers start from gameApp() and test its result
 * before use. No pointer is kept here between calls, so the answers follow the application as it
 * comes and goes.
 */
#include "boards/board_app.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget.h"
#include "game/app_log.h"
#include "game/base_app.h"
#include "game/texts.h"

namespace boards {

BaseApp* gameApp() {
    // The cast gives null both for a null pointer and for an application of another class, so one
    // null test covers both.
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

BaseApp* orRunningApp(BaseApp* app) {
    return app != nullptr ? app : gameApp();
}

void writeAppLog(const std::string& line) {
    if (BaseApp* app = gameApp(); app != nullptr && app->appLog) app->appLog->write("%s", line.c_str());
}

int screenWidth() {
    return Kit::AppScreenWidth();
}

int screenHeight() {
    return Kit::AppScreenHeight();
}

void playSound(const std::string& id) {
    if (id.empty()) return;
    BaseApp* app = gameApp();
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(id);
}

void deleteWidgetLater(Kit::Widget* widget) {
    if (widget == nullptr) return;
    // Tests the framework pointer, not gameApp(): an application that is no BaseApp still gets the
    // deferred delete.
    if (Kit::gAppBase != nullptr)
        Kit::gAppBase->SafeDeleteWidget(widget);
    else
        delete widget;
}

std::string textFor(const std::string& id) {
    BaseApp* app = gameApp();
    if (app == nullptr || !app->texts) return id;
    return app->texts->getText(id);
}

Kit::ImageFont* appFont(const std::string& name) {
    BaseApp* app = gameApp();
    return app != nullptr ? app->getFont(name) : nullptr;
}

Kit::ImageFont* tooltipFont() {
    return appFont("tooltip");
}

} // namespace boards

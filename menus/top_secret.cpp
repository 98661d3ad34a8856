/*
 * Runs two menu windows on top of scenes: one opens dossier pages through flags in its scene, the
 * other adds only rules for closing. For the pages, refresh() and restartLevel() work out which
 * levels count as passed, and applyPages() writes the flags, copies them to the embedded scenes
 * and restarts the scene. Buttons, clicks beside the scene, a scene flag and the end of certain
 * embedded scenes all lead to close(), which hands the focus back to the current board.
 */
#include "menus/top_secret.h"

#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_features_unlock_info.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/profile_progress.h"
#include "game/tb_app.h"
#include "hidden_object/game_sublocations.h"
#include "hidden_object/tb_interfaces.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cstdio>

namespace {

// Null when there is no application or it is not a TbApp; applyPages() then leaves the page flags
// alone.
const tb::GameFeaturesUnlockInfo* unlockInfo() {
    return dynamic_cast<TbApp*>(boards::gameApp());
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    // An empty name never matches, so a page without an unlocking level stays locked unless all
    // pages are opened.
    return !name.empty() && std::find(list.begin(), list.end(), name) != list.end();
}

void focusCurrentBoard() {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || app->GetWidgetManager() == nullptr) return;
    if (Kit::Widget* current = app->getCurrentWidget()) app->GetWidgetManager()->SetFocus(current);
}

} // namespace

void TopSecretSublocationHandler::closed(ispy::SubLocationBase* sublocation) {
    // "Deinit" runs before the base handler gets the closing, and is looked up in the embedded
    // scene itself.
    if (auto* embedded = dynamic_cast<tb_ispy::TbEmbeddedISpy*>(sublocation)) {
        const std::string name = embedded->getName();
        if (name == "topsecret")
            TopSecret::runDeinit(embedded, "FunctionsTopSecret");
        else if (name == "sketches")
            TopSecret::runDeinit(embedded, "FunctionsSketches");
    }
    CommonMenuWidgetSublocHandler::closed(sublocation);
}

TopSecret::TopSecret(BaseApp* app, const std::string& name, const std::string& levelPath,
                     const std::string& interfacePath)
    : tb::TbMenuSubWindow(app, name, levelPath, interfacePath) {
    auto handler = std::make_unique<TopSecretSublocationHandler>();
    handler->setWindow(this);
    replaceSublocationHandler(std::move(handler));
    // Alpha 128 of 255 darkens what lies behind by about half.
    makeDimmer(Kit::Color(0, 0, 0, 128));
}

void TopSecret::runDeinit(ispy::Level* level, const char* objectName) {
    ispy::Object* object = level != nullptr ? level->findObject(objectName) : nullptr;
    if (object == nullptr) {
        menuLog(std::string("QD: TopSecret: no object ") + objectName + " to run Deinit");
        return;
    }
    (void)object->callFunction("Deinit");
}

void TopSecret::refresh() {
    BaseApp* app = boards::gameApp();
    LevelFactory* factory = app != nullptr ? app->getLevelFactory() : nullptr;
    GameProfiles* profiles = app != nullptr ? app->getProfiles() : nullptr;
    GameProfile* profile = profiles != nullptr ? profiles->getActive() : nullptr;
    if (factory == nullptr || profile == nullptr) return;
    // Result 0 names the level to resume, which is not passed yet and so is not counted; 1 opens
    // everything; with other results the scene is not restarted.
    const ResumePoint point = findResumeLevel(*factory, *profile);
    if (point.result == 0)
        refreshPages(point.level, false);
    else if (point.result == 1)
        unlockAllPages();
}

void TopSecret::restartLevel(const std::string& levelName) {
    // The page offered by a level's end belongs to that level: it counts as passed.
    refreshPages(levelName, true);
}

void TopSecret::applyPages(const std::vector<std::string>& passed, bool all, bool pages) {
    ispy::Level* level = ISpyBaseBoard::getLevel();
    const tb::GameFeaturesUnlockInfo* info = unlockInfo();
    if (level == nullptr) return;
    ispy::Flags& flags = level->getFlags();
    if (info != nullptr && pages) {
        for (const tb::GameFeaturesUnlockInfo::Page& page : info->pages) {
            char flag[48];
            std::snprintf(flag, sizeof flag, "ts_page%i_unlocked", static_cast<int>(page.number));
            (void)flags.clearFlags(flag);
            if (all || contains(passed, page.unlockedInTheEndOf)) (void)flags.setFlags(flag);
        }
    }
    if (all || (info != nullptr && contains(passed, info->sketchesAfterLevel)))
        (void)flags.setFlags("ohmygodonemoreflag");
    else
        (void)flags.clearFlags("ohmygodonemoreflag");
    // The copy has to follow the last flag change and precede the restart, or the embedded scenes
    // would start with old flags.
    copyFlagsToEmbeddedLevels();
    // The base version is named explicitly: this class's restartLevel() leads back here through
    // refreshPages() and would never end.
    tb::TbMenuSubWindow::restartLevel(std::string());
}

void TopSecret::refreshPages(const std::string& levelName, bool includeLevel) {
    std::vector<std::string> passed;
    BaseApp* app = boards::gameApp();
    if (!levelName.empty() && app != nullptr && app->getLevelFactory() != nullptr) {
        // If A and B come before C, the name C gives A and B; includeLevel adds C itself.
        app->getLevelFactory()->collectLevelsBefore(levelName, passed);
        if (includeLevel) passed.push_back(levelName);
    }
    applyPages(passed, false, !levelName.empty());
}

void TopSecret::unlockAllPages() {
    // With `all` set the list is not consulted, so an empty one will do.
    applyPages({}, true);
}

void TopSecret::ButtonDepress(int id) {
    if (id == kCloseButton) close();
}

void TopSecret::MouseDown(int x, int y, int signedClickCount) {
    ispy::Interface* scene = getInterface();
    // With an interface present this is the level it currently shows, which need not be the
    // window's main level.
    ispy::Level* current = scene != nullptr ? scene->getCurrentLevel() : ISpyBaseBoard::getLevel();
    const bool noSublocation = scene == nullptr || scene->currentSublocation().empty();
    const bool ignoreSublocs =
        current != nullptr && current->getFlags().checkCondition("IgnoreSublocsAndClickExit");
    // A click that hits no layer closes the window. While a sublocation is open this needs the
    // scene's "IgnoreSublocsAndClickExit" condition.
    if ((noSublocation || ignoreSublocs) && current != nullptr && current->layerAt(x, y) == nullptr) close();
    tb::TbMenuSubWindow::MouseDown(x, y, signedClickCount);
}

void TopSecret::Update() {
    ispy::Level* level = ISpyBaseBoard::getLevel();
    if (level != nullptr && level->getFlags().checkCondition("close_main_topsecret")) {
        (void)level->getFlags().clearFlags("close_main_topsecret");
        close();
    }
    tb::TbMenuSubWindow::Update();
}

void TopSecret::close() {
    // Does nothing while a close is already under way, or when animatedClose is off.
    if (isClosing() || !animatedClose) return;
    if (auto* scene = dynamic_cast<CTbBaseInterface*>(getInterface())) {
        ispy::Level* level = ISpyBaseBoard::getLevel();
        // Here the objects are looked up in the main level, and a missing one is skipped without a
        // log line, unlike in runDeinit(). Both calls come before the sublocations are closed.
        if (level != nullptr && level->findObject("FunctionsTopSecret") != nullptr)
            (void)level->findObject("FunctionsTopSecret")->callFunction("Deinit");
        if (level != nullptr && level->findObject("FunctionsSketches") != nullptr)
            (void)level->findObject("FunctionsSketches")->callFunction("Deinit");
        scene->closeAllSublocations();
    }
    tb::TbMenuSubWindow::close();
    // Comes after the base close, so the focus goes to whichever board is current by then.
    focusCurrentBoard();
}

void TopSecret::sublocationNotice(const std::string& name, ispy::SubLocationBase* sublocation, bool shown) {
    if (shown || sublocation == nullptr) return;
    // The sublocation's own name decides, not the `name` argument.
    if (contains(mFinishIfSublocCloses, sublocation->getName())) close();
}

// --- web cam ------------------------------------------------------------------------------------

WebCam::WebCam(BaseApp* app, const std::string& name, const std::string& levelPath,
               const std::string& interfacePath)
    : tb::TbMenuSubWindow(app, name, levelPath, interfacePath) {
    makeDimmer(Kit::Color(0, 0, 0, 128));
}

void WebCam::loadLevelSettings(const std::string& type, const XmlDocument& meta, const XmlDocument& config) {
    tb::TbMenuSubWindow::loadLevelSettings(type, meta, config);
    addButtonsTo(this, nullptr);
}

void WebCam::ButtonDepress(int id) {
    // Both ids close the window; other ids are ignored.
    if (id == 100 || id == 101) close();
}

void WebCam::MouseDown(int x, int y, int signedClickCount) {
    if (clipEnabled) {
        // The right and bottom edges are outside: with x 100 and width 200, columns 100 to 299 are
        // inside and 300 closes the window.
        if (x < clipRect.mX || x >= clipRect.mX + clipRect.mWidth || y < clipRect.mY ||
            y >= clipRect.mY + clipRect.mHeight)
            close();
    } else {
        ispy::Interface* scene = getInterface();
        ispy::Level* level = ISpyBaseBoard::getLevel();
        // Without a clip rectangle, a click closes only when no sublocation is open and no layer
        // lies under the pointer.
        if ((scene == nullptr || scene->currentSublocation().empty()) && level != nullptr &&
            level->layerAt(x, y) == nullptr)
            close();
    }
    // The scene receives the click even when it has just closed the window.
    tb::TbMenuSubWindow::MouseDown(x, y, signedClickCount);
}

void WebCam::close() {
    tb::TbMenuSubWindow::close();
    focusCurrentBoard();
}

#pragma once

// The top-secret pages and the web cam, menu windows on hidden-object levels.
//
// TopSecret: a dossier whose pages open with the story. It draws no page itself: it sets one
// level flag per unlocked page ("ts_page<n>_unlocked") and "ohmygodonemoreflag" for the
// sketches, copies them into the embedded scenes and starts the level again; the scene's data
// shows what is open. Its embedded scenes "topsecret" and "sketches" end through the "Deinit"
// function of their objects "FunctionsTopSecret" and "FunctionsSketches", each run only when
// the object exists (one log line otherwise).
//
// WebCam: a scene with only closing rules; with a "ClipRect" a click outside it closes.

#include "menus/ispy_based_common_widget.h"

#include <string>
#include <vector>

namespace ispy {
class Level;
}

// The top-secret window's sublocation handler: closing "topsecret" or "sketches" runs that
// scene's own "Deinit".
class TopSecretSublocationHandler : public CommonMenuWidgetSublocHandler {
public:
    void closed(ispy::SubLocationBase* sublocation) override;
};

class TopSecret : public tb::TbMenuSubWindow {
public:
    static constexpr int kCloseButton = 115;

    TopSecret(BaseApp* app, const std::string& name, const std::string& levelPath,
              const std::string& interfacePath);

    // The active profile's resume point: the pages before its first uncompleted level, every
    // page for a finished story, nothing at the hub.
    void refresh() override;
    // The name is the level being left or resumed: the pages unlocked by the levels before it
    // (and by it, with includeLevel) are set.
    void restartLevel(const std::string& levelName) override;
    // Without a level name the page flags stay as they are (nothing says which pages are
    // open); the sketches flag, the copy into the close-ups and the restart still run.
    virtual void refreshPages(const std::string& levelName, bool includeLevel);
    virtual void unlockAllPages();

    void ButtonDepress(int id) override;
    using tb::TbMenuSubWindow::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    void Update() override;
    void close() override;
    void sublocationNotice(const std::string& name, ispy::SubLocationBase* sublocation, bool shown) override;

    // "Deinit" of the object of that name in `level`, when it exists (one log line otherwise).
    static void runDeinit(ispy::Level* level, const char* objectName);

private:
    void applyPages(const std::vector<std::string>& passed, bool all, bool pages = true);
};

class WebCam : public tb::TbMenuSubWindow {
public:
    WebCam(BaseApp* app, const std::string& name, const std::string& levelPath,
           const std::string& interfacePath);

    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    void refresh() override {}
    virtual void beforeOpen() {}
    void ButtonDepress(int id) override;
    using tb::TbMenuSubWindow::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    void close() override;
};

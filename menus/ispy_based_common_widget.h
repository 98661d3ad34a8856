#pragma once

// The menu windows drawn by a hidden-object scene: the main menu's extras (credits, movie list,
// mini-games list, web cam, top-secret pages) and the in-game extra pages.
//
// ISpyBasedCommonWidget: a C2ISpyBoard used as a full-screen window. Its level's meta file adds
// "ClipRect" (the board's clipRect and clipEnabled: drawing clips to it and the web cam's
// outside-click test reads it), frame buttons ("Button"), scene buttons ("ISpyButton") and the
// sublocation names that close the window ("FinishIfSublocCloses"). It ignores the keyboard,
// advances only its ambient sounds per tick (the scene moves in the board's frame update), draws
// its dimmer under the scene and closes through the opener.
//
// tb::TbMenuSubWindow: the base of the concrete screens (owner menu, restart, refresh).
//
// Built and loaded on the level-loading thread; used on the main thread afterwards. A window
// deleted while an opener fades it cancels that opener.

#include "boards/four_state_button_container.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/ispy_button.h"
#include "hidden_object/sublocation_handler.h"

#include "base/color.h"
#include "effects/dimmer.h"

#include <memory>
#include <string>
#include <vector>

class C2MainMenu;
class ISpyBasedCommonWidget;

namespace ispy {
class SubLocationBase;
}

// One line to the application's product log (nothing without an application).
void menuLog(const std::string& line);

// Reports sublocations shown or hidden to its window before the board's own handling.
class CommonMenuWidgetSublocHandler : public ispy::BoardSublocationHandler {
public:
    void shown(ispy::SubLocationBase* top, ispy::SubLocationBase* sublocation, bool shown) override;
    virtual void setWindow(ISpyBasedCommonWidget* window) { mWindow = window; }
    [[nodiscard]] ISpyBasedCommonWidget* window() const { return mWindow; }

protected:
    ISpyBasedCommonWidget* mWindow = nullptr;
};

class ISpyBasedCommonWidget : public C2ISpyBoard,
                              public FourStateButtonContainer,
                              public ISpyButtonContainer {
public:
    static constexpr const char* kEmptyInterface = "./interface/tb_ispy/ispy_empty.xml";

    // The hidden-object board on (name, level path, interface path) in its board, tutorial and
    // story positions; the location graph off; the menu's own sublocation handler.
    ISpyBasedCommonWidget(BaseApp* app, const std::string& name, const std::string& levelPath,
                          const std::string& interfacePath);
    // Cancels openers working on this window; the frame buttons leave it.
    ~ISpyBasedCommonWidget() override;

    // The board's loading with the window's name as the type (the plain game interface).
    void loadWindow(const std::string& levelPath, const std::string& interfacePath);

    void AddedToManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void KeyDown(int /*key*/) override {}
    void MouseMove(int x, int y) override;
    using C2ISpyBoard::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    using C2ISpyBoard::MouseUp;
    void MouseUp(int x, int y, int signedClickCount) override;
    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    // The frame and scene buttons of the window report here; the hidden-object board's own
    // buttons are not used.
    void ButtonDepress(int /*id*/) override {}

    // A sublocation of the scene was shown or hidden (name empty from the handler). Nothing here.
    virtual void sublocationNotice(const std::string& name, ispy::SubLocationBase* sublocation, bool shown) {}
    // Closes through the opener, unless animatedClose is off. Once per showing: a second call
    // before the window is shown again does nothing.
    virtual void close();

    // A dimmer (replacing the old one) over the application's screen in tiles of half its size.
    void makeDimmer(const Kit::Color& colour);
    // The level's flags copied into every embedded hidden-object scene.
    void copyFlagsToEmbeddedLevels();

    [[nodiscard]] bool hasClipRect() const { return clipEnabled; }
    [[nodiscard]] const std::vector<std::string>& finishIfSublocCloses() const {
        return mFinishIfSublocCloses;
    }
    [[nodiscard]] graphic::Dimmer* dimmer() const { return mDimmer.get(); }
    // The scene buttons: the frame buttons are reached through FourStateButtonContainer.
    using ISpyButtonContainer::findButton;
    // The scene button of that id, or null (one log line naming the window's level).
    [[nodiscard]] ISpyButton* sceneButton(int id, const char* purpose);
    // close ran in this showing (cleared when the window is shown again).
    [[nodiscard]] bool isClosing() const { return mClosing; }

    bool animatedClose = true;

protected:
    std::vector<std::string> mFinishIfSublocCloses;
    std::unique_ptr<graphic::Dimmer> mDimmer;
    std::string mLevelPath;
    bool mClosing = false;
};

namespace tb {

class TbMenuSubWindow : public ISpyBasedCommonWidget {
public:
    using ISpyBasedCommonWidget::ISpyBasedCommonWidget;

    // Runs the level's "[start]" again and counts the level as started, so the board's own
    // game-play start does not run it a second time. The name is not used here.
    virtual void restartLevel(const std::string& levelName);
    // Recomputes what the window shows as unlocked.
    virtual void refresh() = 0;

    C2MainMenu* owner = nullptr;
};

} // namespace tb

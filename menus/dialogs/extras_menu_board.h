#pragma once

// ExtrasMenuBoard: the extras box of the developer list, read from "interface/extras_menu.xml":
// "Background", "Count" ("buttons"), one element "button_<i>" per button (the button attributes
// of every dialog file, "text" its label id, "url" a key of "./cfg.xml"), optional "Particles",
// "Decal" and "Texts". A button without key closes the box (the focus goes back to where it
// was); a key names a top-level element of "./cfg.xml" whose "url" is opened in the browser, and
// the box stays open. Only web and mail addresses are opened: the application's OpenURL refuses
// anything else (a local file, a program, a script scheme), and the box logs one line for it.
//
// "Count" is held between 0 and the number of top-level elements of the file, since no more
// buttons can exist. The buttons are ignored while the box slides in or out. Main thread only.

#include "boards/common_menu_widget.h"
#include "effects/particles_wrapper.h"

#include <memory>
#include <string>
#include <vector>

class FourStateButton;

class ExtrasMenuBoard : public CommonMenuWidget {
public:
    static constexpr const char* kConfigPath = "./cfg.xml";

    ExtrasMenuBoard(BaseApp* app, const std::string& path);
    ~ExtrasMenuBoard() override;

    // The buttons join the manager; the box takes the focus and remembers who had it.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // The slide step, then the particles by 0.01 s.
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    void Resize(int x, int y, int width, int height) override;
    void onDisappeared() override { removeAndRestoreFocus(); }
    void ButtonDepress(int id) override;

    [[nodiscard]] int buttonCount() const { return static_cast<int>(mButtons.size()); }
    [[nodiscard]] FourStateButton* button(int index) const;
    [[nodiscard]] const std::vector<std::string>& urlKeys() const { return mUrlKeys; }

    // The address that the key names in the configuration file ("" when it names nothing).
    [[nodiscard]] static std::string addressOf(const std::string& configPath, const std::string& key);

private:
    std::vector<std::unique_ptr<FourStateButton>> mButtons;
    std::vector<Kit::Point> mButtonPositions;
    std::vector<std::string> mUrlKeys;
    ParticlesWrapperPtr mParticles;
};

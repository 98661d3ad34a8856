#pragma once

// PreExitWindow: the last screen of the game ("PreExitScreen" levels), shown when the player
// quits within the first hour of play. A hidden-object scene whose layer "video" plays a video;
// the program ends when that video ends, or earlier through a skip button offered only to
// players with more than 899 s of total play time (the meta file's "skip_button"). A video layer
// whose clip did not open has dropped its player: the screen ends as if the clip had ended.
//
// A level without a "video" layer that is a video layer never ends by itself, and a later close
// of the window does nothing (the application shows this screen once and then ignores closes).
//
// It shows no in-game interface and does not pause: being added to or removed from the widget
// manager only adds or removes the skip button.

#include "effects/four_state_button_factory.h"
#include "menus/ispy_based_common_widget.h"

#include <memory>
#include <string>

class PreExitWindow : public tb::TbMenuSubWindow {
public:
    static constexpr int kSkipButton = 100;
    // Total play time (whole seconds) above which the skip button is offered.
    static constexpr int kSkippableAfter = 899;

    // The board on the level's story file in its board and story positions (the level factory's
    // way of building game hidden-object boards); the name is not used.
    PreExitWindow(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                  const std::string& storyXml, const std::string& levelName);
    ~PreExitWindow() override;

    // The hidden-object board's, then the skip button from the meta file.
    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // Ambients and dirty; then a finished video ends the program.
    void Update() override;
    // 100 ends the program at once, without a second exit screen.
    void ButtonDepress(int id) override;
    void refresh() override {}

    [[nodiscard]] FourStateButton* skipButton() const { return mSkipButton.get(); }
    [[nodiscard]] const FourStateButtonDesc* skipButtonDesc() const { return mSkipButtonDesc.get(); }

private:
    // The skip button from "skip_button", for the game's application with enough play time.
    void readSkipButton(const XmlDocument& meta);
    void quit();

    std::unique_ptr<FourStateButton> mSkipButton;
    std::unique_ptr<FourStateButtonDesc> mSkipButtonDesc;
    bool mQuit = false;
};

namespace tb {
// The level factory's "PreExit" slot: the game hidden-object board of PreExitWindow.
[[nodiscard]] std::unique_ptr<BoardInterface> createPreExitWindow(const BoardRequest& request);
} // namespace tb

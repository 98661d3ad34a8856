#pragma once

// ClueDialog: the panel a solved word seek may show before its level ends: the clue's picture
// and text, a continue button and, when the dialog file has "Particles", fireworks bursting at
// random places behind the panel. It slides in like every menu widget (no darkening backdrop);
// any button press, also during the slide-in, slides it out; once gone it leaves the widget
// manager and tells its owner, which owns and deletes it.
//
// The look comes from "interface/clues.xml": "Background", "continue_button" (with its "path"
// images), "Text" (rectangle, font, colour) and the optional "Particles".
//
// Fireworks: each update launches the bursts that are due (at most "max" at once); the times
// between launches are "constant_time" + a random share of "random_time"; the sound "fireworks"
// comes at most once in 4 launches and at least once in 8. Random numbers: the template from the
// platform's 15-bit rand(), the sound threshold, the gaps and the positions from Kit::Rand and
// Kit::RandFloat.

#include "base/color.h"
#include "base/geometry.h"
#include "boards/common_menu_widget.h"
#include "effects/particles_wrapper.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class FourStateButton;
class XmlNode;
namespace Kit {
class Image;
class ImageFont;
} // namespace Kit

// Told once the clue dialog has slid out and left the widget manager.
class ClueDialogCloseHandler {
public:
    virtual ~ClueDialogCloseHandler() = default;
    virtual void onClueDialogClosed() = 0;
};

class Fireworks {
public:
    static constexpr float kAreaX = 50.0f;
    static constexpr float kAreaY = 50.0f;
    static constexpr float kAreaWidth = 700.0f;
    static constexpr float kAreaHeight = 350.0f;

    // From the "Particles" element: one auto-stopping template per "particle" ("path",
    // "autostop"), "random_time", "constant_time", "max".
    explicit Fireworks(const XmlNode& node);
    ~Fireworks();
    Fireworks(const Fireworks&) = delete;
    Fireworks& operator=(const Fireworks&) = delete;

    void update(float dt);
    void draw(Kit::Graphics* g);

    [[nodiscard]] std::size_t templateCount() const { return templates.size(); }
    [[nodiscard]] std::size_t runningCount() const { return running.size(); }
    [[nodiscard]] ParticlesWrapper* runningBurst(std::size_t i) const { return running[i].get(); }
    [[nodiscard]] float nextLaunchTime() const { return nextLaunch; }
    // Launches so far, also those skipped at "max".
    [[nodiscard]] int launchCount() const { return launches; }

private:
    void launch();

    std::vector<ParticlesWrapperPtr> templates;
    std::vector<ParticlesWrapperPtr> running;
    float elapsed = 0;
    float nextLaunch = 0;
    float randomTime = 0;
    float constantTime = 0;
    int maxRunning = 0;
    int launchesSinceSound = 0;
    int launches = 0;
};

class ClueDialog : public CommonMenuWidget {
public:
    static constexpr const char* kSound = "clue_found";
    static constexpr const char* kSoundPath = "sounds/clue_found.ogg";

    ClueDialog(BaseApp* app, const std::string& dialogPath, const std::string& imagePath,
               const std::string& textId, ClueDialogCloseHandler* owner);
    ~ClueDialog() override;

    // The panel's top-left before the slide; places the continue button.
    void setPanelPosition(int x, int y);
    // Sized to the container, added to it, "clue_found" played.
    void showIn(Kit::WidgetManager* container);

    void AddedToManager(Kit::WidgetManager* manager) override;
    // Dirty, one slide step, the fireworks by 0.01 s; the button follows the slide.
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using CommonMenuWidget::Resize;
    // Leaves the manager with its button, then tells the owner (once).
    void onDisappeared() override;
    // Any button: the slide-out.
    void ButtonDepress(int id) override;

    // The panel's top-left now (the slide offset added).
    [[nodiscard]] Kit::Point panelOrigin() const;
    [[nodiscard]] Kit::Point panelPosition() const { return panelPos; }
    [[nodiscard]] FourStateButton* button() const { return continueButton.get(); }
    [[nodiscard]] Fireworks* fireworksOf() const { return fireworks.get(); }
    [[nodiscard]] const std::string& text() const { return clueText; }

private:
    void placeButton();

    boost::intrusive_ptr<Kit::Image> panelImage;
    std::unique_ptr<FourStateButton> continueButton;
    Kit::Point clueImageOffset{0, 0};
    Kit::Point panelPos{200, 100};
    boost::intrusive_ptr<Kit::Image> clueImage;
    std::string clueText;
    Kit::Rect textRect;
    std::unique_ptr<Kit::ImageFont> textFont;
    Kit::Color textColor;
    ClueDialogCloseHandler* owner = nullptr;
    std::unique_ptr<Fireworks> fireworks;
    Kit::Point continueButtonPos{0, 0};
    bool told = false;
};

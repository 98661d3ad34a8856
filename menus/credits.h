#pragma once

// The credits: a menu window on "./tb/tb_credits.xml" whose scene gets one more layer,
// CreditsLayer, scrolling a column of images and text lines upwards. When the column has
// passed its end the window closes by itself; with a final song (a finished story, or forced by
// the final movie) the song fades out over songFadeTime seconds first. Any click, or button 100,
// closes at once.
//
// A showing closes once: close acts only the first time after the window was shown (the
// credits keep updating during their closing fade, and the final movie keeps them on screen
// after its own close), so the finish handler and the owner's unfreeze run once.
//
// Without a "Credits" element there is no layer: nothing scrolls and only a click or button
// 100 closes the window.

#include "menus/ispy_based_common_widget.h"

#include "effects/graphic.h"
#include "scene/spec_layer.h"

#include <string>
#include <vector>

class XmlNode;

// Told when the credits close (the final movie).
class CreditsHandler {
public:
    virtual ~CreditsHandler() = default;
    virtual void creditsFinished() = 0;
};

class CreditsLayer : public ispy::SpecLayer {
public:
    explicit CreditsLayer(float speed);
    // The text graphics own their font copies: released here.
    ~CreditsLayer() override;
    void release() override;

    // Builds the column of the "Credits" element into the level (inserted after its "after"
    // layer), named "credits_layer" and reset.
    void build(BaseApp* app, ispy::Level& level, const XmlNode& credits);
    // position += speed × dt × 10; every active graphic moves up by it and updates.
    bool update(float dt) override;
    // Active graphics within the view are drawn; those wholly above it leave the active list.
    void draw(Kit::Graphics* g) override;
    // Back to the top: every graphic active and opaque again.
    void reset();
    void setAlpha(int alpha);

    std::vector<graphic::GraphicPtr> allGraphics;
    std::vector<graphic::Graphic*> activeGraphics;
    float scrollOffset = 0;
    float contentHeight = 0;
    float viewRect[4] = {0, 0, 1024, 768};
    float position = 0;
    float speed = 0;
};

class Credits : public tb::TbMenuSubWindow {
public:
    static constexpr int kCloseButton = 100;

    Credits(BaseApp* app, const std::string& name, const std::string& levelPath,
            const std::string& interfacePath);
    // The credits layer leaves the level and is deleted.
    ~Credits() override;

    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    void refresh() override {}
    // The scroll has passed its end.
    [[nodiscard]] virtual bool isEnd() const;
    void ButtonDepress(int id) override;
    // With a finish handler (the final movie's credits), Escape closes as a click does; without
    // one (the main menu's) the keyboard is ignored, as by every menu window.
    void KeyDown(int key) override;
    using tb::TbMenuSubWindow::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void UpdateF(float fraction) override;
    void close() override;

    CreditsLayer* layer = nullptr;
    CreditsHandler* finishHandler = nullptr;
    std::string finalSongPath;
    float songFadeTime = 5.0f;
    float songElapsed = 0;
    bool forceFinalSong = false;
    bool endReached = false;
    bool songPlaying = false;

private:
    bool mClosedThisShowing = false;
};

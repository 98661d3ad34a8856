#pragma once

// Objectives: the tab page of the in-game interface that shows the level's goal as a
// word-wrapped text. When the goal changes the old text fades out while the new one fades in.

#include "boards/tabs.h"
#include "effects/graphic.h"
#include "framework/widgets/button_listener.h"

#include <memory>
#include <string>
#include <vector>

class XmlDocument;

class Objectives : public Kit::ButtonListener, public Tab {
public:
    // Shown until a goal text arrives.
    static constexpr const char* kPlaceholder =
        "this is a text that states the goal of the level: find this, make that, ...";
    // The largest line spacing (either sign) the interface file may set; -1 (the font's own)
    // stands for a larger one.
    static constexpr int kMaxLineSpacing = 1024;

    Objectives();
    ~Objectives() override;

    // The document's "Objectives": the tab page; "Text" ("x", "y", "w", "h", "font" (a copy of
    // the application's font), "color", "lineSpacing" within ±kMaxLineSpacing) makes the current text with
    // the placeholder; "CrossFadeEffect" "duration" (seconds).
    void loadFromXml(const XmlDocument& document);
    using Tab::loadFromXml;

    // Nothing without a current text or for the text already shown; otherwise the current
    // text fades out over the cross-fade duration while a new one with the given text fades in.
    void setGoalText(const std::string& text);

    // Fading texts advance and go once their fades are done; the current text advances.
    void UpdateF(float fraction) override;
    // Through the interface tint: "back", the fading texts, the current text, "front".
    void Draw(Kit::Graphics* g) override;

    Kit::Rect mTextRect;
    std::unique_ptr<Kit::ImageFont> mFont;
    graphic::GraphicPtr mCurrentText;
    std::vector<graphic::GraphicPtr> mFadingTexts;
    int mLineSpacing = 5;
    Kit::Color mColor;
    float mCrossFadeDuration = 0;

private:
    // A text on the font, centred in the text rectangle and wrapped at its width.
    [[nodiscard]] graphic::GraphicPtr makeText(const std::string& text) const;
};

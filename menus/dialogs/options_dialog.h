#pragma once

// The options box, read from "interface/options.xml": five check boxes (full screen 3, custom
// cursors 4, eye candies 5, tips 6, widescreen 7), two volume sliders (music 0, sound effects 1)
// and an OK button (2) over a panel. Volumes change at once while a slider moves (a test sound
// plays at most every 14 updates while the effects slider moves); the boxes take effect when the
// box has slid out: widescreen, the screen mode (also when unchanged), custom cursors, then the
// eye-candy and tips switches of every profile, the settings written and the active profile
// saved. A forced screen mode cannot be left: the full-screen box springs back and the
// application explains why (ShowScreenModeUnavailable).
//
// The opener builds it, calls createControls, sizes it and adds it to the widget manager. Main
// thread only.

#include "boards/common_menu_widget.h"
#include "framework/widgets/checkbox.h"
#include "framework/widgets/slider.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class FourStateButton;
namespace Kit {
class Image;
}

// A check box with the interface's sounds: "checkbox_hover" on entering, "checkbox_click" on a
// press (checked or unchecked).
class IFaceCheckBox : public Kit::Checkbox {
public:
    IFaceCheckBox(int id, Kit::Image* image, Kit::CheckboxListener* listener);
    void MouseEnter() override;
    using Kit::Checkbox::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    std::string hoverSound = "checkbox_hover";
    std::string checkedSound = "checkbox_click";
    std::string uncheckedSound = "checkbox_click";
};

// A slider that plays "slider_click" when pressed.
class IFaceSlider : public Kit::Slider {
public:
    IFaceSlider(int id, Kit::Image* thumb, Kit::SliderListener* listener);
    using Kit::Slider::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;

    std::string clickSound = "slider_click";
};

class OptionsDialog : public CommonMenuWidget, public Kit::SliderListener, public Kit::CheckboxListener {
public:
    enum Id {
        kMusic = 0,
        kSfx = 1,
        kOk = 2,
        kFullscreen = 3,
        kCursor = 4,
        kEyecandies = 5,
        kTips = 6,
        kWidescreen = 7
    };
    static constexpr int kBoxCount = 5;
    static constexpr const char* kTestSound = "sound_test";

    OptionsDialog(const std::string& path, BaseApp* app);
    // Unloads the test sound.
    ~OptionsDialog() override;

    // The check boxes on the box image and the sliders on the thumb image, set to the
    // application's volumes.
    void createControls();

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    void Resize(int x, int y, int width, int height) override;
    void onDisappeared() override;
    void ButtonDepress(int id) override;
    // Enter and Escape both press OK: the box has no cancel.
    void KeyDown(int key) override;
    void SliderMoved(int id, double value) override;
    void CheckboxToggled(int id, bool checked) override;

    [[nodiscard]] IFaceCheckBox* box(int id) const;
    [[nodiscard]] IFaceSlider* slider(int id) const;
    [[nodiscard]] FourStateButton* okButton() const { return mOkButton.get(); }
    [[nodiscard]] float soundTestDelay() const { return mSoundTestDelay; }

private:
    [[nodiscard]] bool fullscreenForced() const;
    [[nodiscard]] bool windowedForced() const;

    std::unique_ptr<IFaceSlider> mMusicSlider;
    std::unique_ptr<IFaceSlider> mSfxSlider;
    std::unique_ptr<FourStateButton> mOkButton;
    std::unique_ptr<IFaceCheckBox> mBoxes[kBoxCount];
    float mSoundTestDelay = 0.15f;
    Kit::Point mOkButtonPos;
    Kit::Point mBoxPos[kBoxCount];
    Kit::Point mMusicSliderPos;
    Kit::Point mSfxSliderPos;
    Kit::Point mMusicSliderSize;
    Kit::Point mSfxSliderSize;
    Kit::Widget* mFocusBefore = nullptr;
    boost::intrusive_ptr<Kit::Image> mBoxImage;
    boost::intrusive_ptr<Kit::Image> mThumbImage;
    boost::intrusive_ptr<Kit::Image> mTrackImage;
    int mTrackLeft = 0;
    bool mFullscreenForced = false;
    bool mClosed = false;
};

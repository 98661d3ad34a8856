/*
 * Shows the application's settings as check boxes and sliders and writes them back. The
 * constructor reads images and positions, createControls builds the widgets from them, Resize
 * places them and AddedToManager fills in the boxes and attaches everything. Slider moves reach
 * the application at once through SliderMoved. The boxes are read just once, in onDisappeared,
 * after OK has started the slide out and before the dialog removes itself. The dialog owns its
 * controls, so it detaches them from the manager when it leaves.
 */
#include "menus/dialogs/options_dialog.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/sound/abstract_sound_system.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/dialog_focus.h"
#include "menus/dialogs/dialog_text.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

namespace {

constexpr float kSoundTestPeriod = 0.15f;

// The boxes' element names under "CheckBox", in id order from kFullscreen.
constexpr const char* kBoxElements[OptionsDialog::kBoxCount] = {"Fullscreen", "Cursor", "Eyecandies", "Tips",
                                                                "WideScreen"};

} // namespace

IFaceCheckBox::IFaceCheckBox(int id, Kit::Image* image, Kit::CheckboxListener* listener)
    : Kit::Checkbox(image, id, listener) {}

void IFaceCheckBox::MouseEnter() {
    Kit::Checkbox::MouseEnter();
    boards::playSound(hoverSound);
}

void IFaceCheckBox::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    // The base handles the press first, so that mChecked below is the state after the click and
    // picks the matching sound.
    Kit::Checkbox::MouseDown(x, y, buttonIndex, clickCount);
    boards::playSound(mChecked ? checkedSound : uncheckedSound);
}

IFaceSlider::IFaceSlider(int id, Kit::Image* thumb, Kit::SliderListener* listener)
    : Kit::Slider(thumb, id, listener) {}

void IFaceSlider::MouseDown(int x, int y, int signedClickCount) {
    boards::playSound(clickSound);
    Kit::Slider::MouseDown(x, y, signedClickCount);
}

OptionsDialog::OptionsDialog(const std::string& path, BaseApp* app) : CommonMenuWidget(app) {
    mHasTransparencies = true;
    ownItself();
    BaseApp* game = boards::orRunningApp(app);
    const XmlDocument doc(path);
    if (doc.isLoaded()) {
        loadBackground(doc);
        mOkButton.reset(createButtonFromXml("BUTTON_OK", doc, kOk, "ok_button", mOkButtonPos));
        const XmlNode boxes = doc.child("CheckBox");
        mBoxImage = loadImage(boxes.getString("path"));
        // Index i stands for id kFullscreen + i, here and in mBoxes, so kBoxElements, the Id
        // values and the list of states in AddedToManager must all keep one order.
        for (int i = 0; i < kBoxCount; ++i) {
            const XmlNode at = boxes.child(kBoxElements[i]);
            mBoxPos[i] = Kit::Point(at.getInt("x"), at.getInt("y"));
        }
        const XmlNode sliders = doc.child("Slider");
        mThumbImage = loadImage(sliders.getString("thumb"));
        mTrackImage = loadImage(sliders.getString("slider"));
        // The x within the track image where the slider's value 0 lies; Draw measures the filled
        // part from it.
        mTrackLeft = sliders.getInt("left");
        const XmlNode music = sliders.child("Music");
        mMusicSliderPos = Kit::Point(music.getInt("x"), music.getInt("y"));
        mMusicSliderSize = Kit::Point(music.getInt("w"), music.getInt("h"));
        const XmlNode sfx = sliders.child("SFX");
        mSfxSliderPos = Kit::Point(sfx.getInt("x"), sfx.getInt("y"));
        mSfxSliderSize = Kit::Point(sfx.getInt("w"), sfx.getInt("h"));
        loadLabels(doc.child("Texts"));
    } else {
        logDialogProblem(game, "Options file not loaded: " + path);
    }
    // Loaded for as long as the dialog lives: the destructor unloads it under the same name.
    if (game != nullptr && game->sfxSystem)
        game->sfxSystem->loadSound("sounds/sound_test.ogg", kTestSound, "");
    boards::playSound("popup");
}

OptionsDialog::~OptionsDialog() {
    BaseApp* game = boards::orRunningApp(mApp);
    if (game != nullptr && game->sfxSystem) game->sfxSystem->unloadSound(kTestSound);
}

// Needs the images and slider sizes the constructor has read. The widgets get only their size
// here, at 0, 0; the dialog's own Resize moves them into place afterwards. Without a box image the
// boxes are 0 by 0.
void OptionsDialog::createControls() {
    for (int i = 0; i < kBoxCount; ++i) {
        mBoxes[i] = std::make_unique<IFaceCheckBox>(kFullscreen + i, mBoxImage.get(), this);
        const int w = mBoxImage ? mBoxImage->GetWidth() : 0;
        const int h = mBoxImage ? mBoxImage->GetHeight() : 0;
        mBoxes[i]->Resize(0, 0, w, h);
    }
    BaseApp* game = boards::orRunningApp(mApp);
    mMusicSlider = std::make_unique<IFaceSlider>(kMusic, mThumbImage.get(), this);
    mMusicSlider->SetValue(game != nullptr ? game->GetMusicVolume() : 0.0);
    mMusicSlider->Resize(0, 0, mMusicSliderSize.mX, mMusicSliderSize.mY);
    mSfxSlider = std::make_unique<IFaceSlider>(kSfx, mThumbImage.get(), this);
    mSfxSlider->SetValue(game != nullptr ? game->GetSfxVolume() : 0.0);
    mSfxSlider->Resize(0, 0, mSfxSliderSize.mX, mSfxSliderSize.mY);
}

// Turns an id into an index: kTips, 6, gives 3, while kOk, 2, gives -1 and so null. The result is
// also null for a valid id until createControls has run, which callers have to allow for.
IFaceCheckBox* OptionsDialog::box(int id) const {
    const int index = id - kFullscreen;
    return index >= 0 && index < kBoxCount ? mBoxes[index].get() : nullptr;
}

IFaceSlider* OptionsDialog::slider(int id) const {
    return id == kMusic ? mMusicSlider.get() : id == kSfx ? mSfxSlider.get() : nullptr;
}

// The flags name what is unavailable, so they read crosswise: no windowed mode means full screen
// is forced, and in windowedForced no full screen means a window is.
bool OptionsDialog::fullscreenForced() const {
    const BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    return game != nullptr && game->mWindowedUnavailable;
}

bool OptionsDialog::windowedForced() const {
    const BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    return game != nullptr && game->mFullScreenUnavailable;
}

void OptionsDialog::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    if (mOkButton) manager->AddWidget(mOkButton.get());
    BaseApp* game = boards::orRunningApp(mApp);
    GameProfile* profile = game != nullptr && game->profiles ? game->profiles->getActive() : nullptr;
    // In id order. The profile stores "disable" flags, hence the negation, and without a profile
    // eye candies and tips show as on. A forced full screen wins over the stored windowed mode.
    const bool checked[kBoxCount] = {
        fullscreenForced() || (game != nullptr && !game->mWindowedMode),
        game != nullptr && game->mUseCustomCursors,
        profile == nullptr || !profile->disableEyeCandies,
        profile == nullptr || !profile->disableTips,
        game != nullptr && game->isWideScreenMode(),
    };
    for (int i = 0; i < kBoxCount; ++i) {
        if (!mBoxes[i]) continue;
        mBoxes[i]->SetChecked(checked[i], false);
        // A checked box draws the whole image, an unchecked one nothing: the empty box is part
        // of the panel.
        if (mBoxImage)
            mBoxes[i]->mCheckedRect = Kit::Rect(0, 0, mBoxImage->GetWidth(), mBoxImage->GetHeight());
        manager->AddWidget(mBoxes[i].get());
    }
    if (mMusicSlider) manager->AddWidget(mMusicSlider.get());
    if (mSfxSlider) manager->AddWidget(mSfxSlider.get());
    // The widget that takeFocus returns is kept until onDisappeared hands it to giveFocusBack.
    mFocusBefore = menus_focus::takeFocus(manager, this);
}

// The controls were added to the manager, not to the dialog, so they would stay behind on the
// screen if they were not taken out here one by one.
void OptionsDialog::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::RemoveFromParent(mOkButton.get());
    for (auto& box : mBoxes)
        Kit::RemoveFromParent(box.get());
    Kit::RemoveFromParent(mMusicSlider.get());
    Kit::RemoveFromParent(mSfxSlider.get());
    CommonMenuWidget::RemovedFromManager(manager);
}

void OptionsDialog::Update() {
    CommonMenuWidget::Update();
    // After onDisappeared the settings have been applied, so the boxes must not be touched any
    // more.
    if (mClosed) return;
    // Not stopped at zero: any value low enough means the test sound may play again, and
    // SliderMoved sets it back to the full period.
    mSoundTestDelay -= Kit::kTickSeconds;
    IFaceCheckBox* fullscreen = box(kFullscreen);
    BaseApp* game = boards::orRunningApp(mApp);
    // A shared flag that this dialog uses up: the box takes on the mode the application is really
    // in, and the flag is cleared even when there is no box or application to update.
    if (TbApp::screenModeChanged) {
        if (fullscreen != nullptr && game != nullptr) fullscreen->SetChecked(!game->mWindowedMode, false);
        TbApp::screenModeChanged = false;
    }
    // Asked anew at each update and remembered, because onDisappeared uses the remembered value to
    // choose the screen mode.
    mFullscreenForced = fullscreenForced();
    if (mFullscreenForced && fullscreen != nullptr) fullscreen->SetChecked(true, true);
}

void OptionsDialog::Draw(Kit::Graphics* g) {
    drawBackdrop(g);
    const Kit::Point origin = slidPosition(0, 0);
    if (mBackground) g->DrawImage(mBackground.get(), origin.mX, origin.mY);
    if (mTrackImage) {
        const int trackWidth = mTrackImage->GetWidth();
        // Example: with a left edge of 10, a track 210 wide and a value of 0.5, right is 10 + 200
        // * 0.5 = 110, so the first 110 columns are drawn. Value 0 still draws the 10 columns
        // before the edge, value 1 the whole image.
        for (const IFaceSlider* s : {mMusicSlider.get(), mSfxSlider.get()}) {
            if (s == nullptr) continue;
            // The filled part: trunc(left + (width − left) × value).
            const int right = static_cast<int>(static_cast<double>(mTrackLeft) +
                                               static_cast<double>(trackWidth - mTrackLeft) * s->mVal);
            if (right > 0)
                g->DrawImage(mTrackImage.get(), s->mX, s->mY,
                             Kit::Rect(0, 0, right, mTrackImage->GetHeight()));
        }
    }
    drawDecor(g, origin.mX, origin.mY);
}

// Each call starts from the positions read from the file, not from where the controls are now, so
// repeated calls do not add up.
void OptionsDialog::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    placeScaled(mOkButton.get(), mOkButtonPos.mX, mOkButtonPos.mY);
    for (int i = 0; i < kBoxCount; ++i)
        placeScaledWidget(mBoxes[i].get(), mBoxPos[i].mX, mBoxPos[i].mY);
    placeScaledWidget(mMusicSlider.get(), mMusicSliderPos.mX, mMusicSliderPos.mY);
    placeScaledWidget(mSfxSlider.get(), mSfxSliderPos.mX, mSfxSliderPos.mY);
}

// Whatever the id, a press means OK. It is ignored while the box slides, so a second press cannot
// start the slide out again; the settings are applied when the slide has ended.
void OptionsDialog::ButtonDepress(int) {
    if (isAppearing() || isDisappearing()) return;
    startDisappear();
}

void OptionsDialog::KeyDown(int key) {
    if (key == menus_focus::kKeyEnter || key == menus_focus::kKeyEscape)
        ButtonDepress(kOk);
    else
        CommonMenuWidget::KeyDown(key);
}

void OptionsDialog::SliderMoved(int id, double value) {
    // Moves during the slide in are dropped, so the volumes stay as they were until the box is in
    // place.
    if (isAppearing()) return;
    BaseApp* game = boards::orRunningApp(mApp);
    if (game == nullptr) return;
    if (id == kMusic) {
        game->SetMusicVolume(value);
    } else if (id == kSfx) {
        game->SetSfxVolume(value);
        // At most every 14 updates: the delay restarts at 0.15 and drops by 0.01 an update.
        if (mSoundTestDelay - Kit::kTickSeconds < Kit::kTickSeconds) {
            boards::playSound(kTestSound);
            mSoundTestDelay = kSoundTestPeriod;
        }
    }
}

// Only the full-screen box needs an answer at once, as its mode may be unavailable. With full
// screen forced, clearing the box brings the explanation and sets the tick again; with a window
// forced, ticking it is undone likewise. Other boxes just wait to be read at the end.
void OptionsDialog::CheckboxToggled(int id, bool checked) {
    if (id == kFullscreen) {
        BaseApp* game = boards::orRunningApp(mApp);
        IFaceCheckBox* fullscreen = box(kFullscreen);
        if (fullscreenForced() && !checked) {
            if (game != nullptr) game->ShowScreenModeUnavailable();
            fullscreen->SetChecked(true, true);
        } else if (windowedForced() && checked) {
            if (game != nullptr) game->ShowScreenModeUnavailable();
            fullscreen->SetChecked(false, true);
        }
    }
    MarkDirty();
}

void OptionsDialog::onDisappeared() {
    // Settings are applied and the dialog removed once, even if this is called again.
    if (mClosed) return;
    mClosed = true;
    BaseApp* game = boards::orRunningApp(mApp);
    // Read before the dialog is removed. A missing box counts as off for widescreen, full screen
    // and cursors but as on for eye candies and tips, which the profiles store as "disable" flags.
    const bool widescreen = box(kWidescreen) != nullptr && box(kWidescreen)->IsChecked();
    const bool fullscreen = box(kFullscreen) != nullptr && box(kFullscreen)->IsChecked();
    const bool cursors = box(kCursor) != nullptr && box(kCursor)->IsChecked();
    const bool eyecandies = box(kEyecandies) == nullptr || box(kEyecandies)->IsChecked();
    const bool tips = box(kTips) == nullptr || box(kTips)->IsChecked();
    if (game != nullptr) {
        game->setWideScreenMode(widescreen);
        // The argument says "windowed", hence the negated box. A forced full screen passes false
        // whatever the box shows.
        game->SwitchScreenMode(mFullscreenForced ? false : !fullscreen);
        game->setCustomCursors(cursors);
    }
    // Noted while the dialog is still in the manager: once it is removed, nobody could tell
    // whether it held the focus that is to be given back.
    Kit::WidgetManager* manager = mWidgetManager;
    const bool hadFocus = manager != nullptr && manager->mFocusWidget == this;
    removeAndDelete();
    menus_focus::giveFocusBack(manager, hadFocus, mFocusBefore);
    if (game == nullptr) return;
    // Every profile, not only the active one.
    game->setEyeCandiesForAllProfiles(eyecandies);
    game->setTipsForAllProfiles(tips);
    game->WriteToRegistry();
    // Last, so that the saved profile already holds the two switches set above.
    game->saveActiveProfile();
}

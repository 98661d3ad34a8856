#include "story/dialogs/dialog_sound_control.h"

#include "boards/board_app.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"

namespace {

const char* const kGroup = "dlg";
// A file naming itself would otherwise recurse without end.
constexpr int kMaxFileDepth = 8;

AbstractSoundSystem* sounds() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

} // namespace

DialogSoundControl::DialogSoundControl() {
    mHasAlpha = true;
    mHasTransparencies = true;
}

DialogSoundControl::~DialogSoundControl() = default;

void DialogSoundControl::load(const XmlNode& node) { loadNested(node, 0); }

void DialogSoundControl::loadNested(const XmlNode& node, int depth) {
    if (node.hasAttribute("xml")) {
        XmlDocument file;
        if (depth < kMaxFileDepth && file.load(node.getString("xml")) && file.child("DlgSoundControl").isValid())
            loadNested(file.child("DlgSoundControl"), depth + 1);
        else
            defaultLayout();
        return;
    }
    mZOrder = node.getInt("zOrder");
    if (const XmlNode background = node.child("Background"); background.isValid()) {
        mBackground = getSharedImageByName(background.getString("path"));
        const IntPair pos = parseIntPair(background.getString("pos"));
        Resize(pos.first, pos.second, mBackground ? mBackground->GetWidth() : 0,
               mBackground ? mBackground->GetHeight() : 0);
    }
    if (const XmlNode slider = node.child("Slider"); slider.isValid()) {
        mSliderImage = getSharedImageByName(slider.getString("slider"));
        mThumbImage = getSharedImageByName(slider.getString("thumb"));
        mSlider = std::make_unique<Kit::Slider>(mThumbImage.get(), kSliderId, this);
        const Kit::Rect rect = parseRect(slider.getString("rect"));
        mSlider->Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    }
    for (XmlNode image = node.child("Image"); image.isValid(); image.next()) {
        auto picture = getSharedImageByName(image.getString("path"));
        if (!picture) continue;
        mLayers["ui"].push_back(Entry{picture, image.getInt("x"), image.getInt("y")});
    }
    initValue();
}

void DialogSoundControl::initValue() {
    if (!mSlider) return;
    AbstractSoundSystem* system = sounds();
    const SoundGroup* group = system != nullptr ? system->findGroup(kGroup) : nullptr;
    mSlider->SetValue(group != nullptr ? group->volume : 0.75);
}

void DialogSoundControl::defaultLayout() {
    Resize(0, 0, 200, 60);
    mCheckbox = std::make_unique<Kit::Checkbox>(nullptr, kCheckboxId, this);
    mCheckbox->Resize(10, 10, 20, 20);
    AbstractSoundSystem* system = sounds();
    mCheckbox->SetChecked(system != nullptr && system->isGroupMuted(kGroup), false);
}

void DialogSoundControl::CheckboxToggled(int id, bool checked) {
    if (id != kCheckboxId) return;
    if (AbstractSoundSystem* system = sounds()) system->setGroupMuted(kGroup, checked);
}

void DialogSoundControl::SliderMoved(int id, double value) {
    if (id != kSliderId) return;
    if (AbstractSoundSystem* system = sounds()) {
        if (system->isGroupMuted(kGroup)) system->setGroupMuted(kGroup, false);
        system->setGroupVolume(kGroup, static_cast<float>(value));
    }
    if (mCheckbox) mCheckbox->SetChecked(false, false);
}

void DialogSoundControl::AddedToManager(Kit::WidgetManager* manager) {
    Widget::AddedToManager(manager);
    if (mCheckbox) AddWidget(mCheckbox.get());
    if (mSlider) AddWidget(mSlider.get());
}

void DialogSoundControl::RemovedFromManager(Kit::WidgetManager* manager) {
    if (mCheckbox) RemoveWidget(mCheckbox.get());
    if (mSlider) RemoveWidget(mSlider.get());
    Widget::RemovedFromManager(manager);
}

void DialogSoundControl::Update() {
    Widget::Update();
    MarkDirty();
}

void DialogSoundControl::Draw(Kit::Graphics* g) {
    if (!mBackground) {
        g->SetColor(Kit::Color(0, 0, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
        return;
    }
    g->DrawImage(mBackground.get(), 0, 0);
    drawLayer(g, "ui");
    if (mSlider && mSliderImage) {
        // The track up to the thumb: slider width × value, full height.
        const int width = static_cast<int>(mSlider->mWidth * mSlider->mVal);
        g->DrawImage(mSliderImage.get(), mSlider->mX, mSlider->mY,
                     Kit::Rect(0, 0, width, mSliderImage->GetHeight()));
    }
}

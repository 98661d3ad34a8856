/*
 * Builds the voice-volume panel from XML and ties its two controls to one sound group of the
 * running sound system. Loading follows "xml" references from file to file until an element
 * without one gives the layout, and a reference that fails ends in the default layout. The check
 * box comes from the default layout and the slider from a file's layout, so the other methods test
 * both for null. The controls are owned here but join the panel as child widgets when it enters a
 * widget manager, so loading has to come before that.
 */
#include "story/dialogs/dialog_sound_control.h"

#include "boards/board_app.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cctype>

namespace {

const char* const kGroup = "dlg";
// Files a "xml" attribute leads through at most; deeper, or back to a file already on the way,
// the panel takes its default layout (a file may name itself, or two may name each other).
constexpr std::size_t kMaxFileDepth = 4;

// The path as the data folder sees it: forward slashes, no leading "./", any letter case.
std::string chainKey(std::string path) {
    // Slashes are turned first, so that ".\" is stripped as well: ".\Dlg\Panel.xml" becomes
    // "./Dlg/Panel.xml", then "Dlg/Panel.xml", then "dlg/panel.xml".
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char may hold.
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return path;
}

} // namespace

DialogSoundControl::DialogSoundControl() {
    mHasAlpha = true;
    mHasTransparencies = true;
}

DialogSoundControl::~DialogSoundControl() = default;

void DialogSoundControl::load(const XmlNode& node) {
    std::vector<std::string> chain;
    loadNested(node, chain);
}

void DialogSoundControl::loadNested(const XmlNode& node, std::vector<std::string>& chain) {
    if (node.hasAttribute("xml")) {
        const std::string path = node.getString("xml");
        const std::string key = chainKey(path);
        // The outermost element is not in the chain, so four files can be followed and a fifth
        // reference gives the default layout.
        if (chain.size() >= kMaxFileDepth || std::find(chain.begin(), chain.end(), key) != chain.end()) {
            if (BaseApp* app = boards::gameApp())
                app->LogToFile("Dialogs: the voice panel file \"" + path +
                               "\" leads back or too deep; default panel");
            defaultLayout();
            return;
        }
        // Entered before the file is read, so that a file naming itself is caught on the next
        // level down.
        chain.push_back(key);
        XmlDocument file;
        if (file.load(path) && file.child("DlgSoundControl").isValid())
            loadNested(file.child("DlgSoundControl"), chain);
        else
            defaultLayout();
        return;
    }
    mZOrder = node.getInt("zOrder");
    if (const XmlNode background = node.child("Background"); background.isValid()) {
        mBackground = getSharedImageByName(background.getString("path"));
        const IntPair pos = parseIntPair(background.getString("pos"));
        // Without a picture the panel keeps its position but has no size.
        Resize(pos.first, pos.second, mBackground ? mBackground->GetWidth() : 0,
               mBackground ? mBackground->GetHeight() : 0);
    }
    if (const XmlNode slider = node.child("Slider"); slider.isValid()) {
        mSliderImage = getSharedImageByName(slider.getString("slider"));
        mThumbImage = getSharedImageByName(slider.getString("thumb"));
        // The slider gets a bare image pointer; mThumbImage holds the reference that keeps the
        // thumb alive.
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
    AbstractSoundSystem* system = runningSfxSystem();
    const SoundGroup* group = system != nullptr ? system->findGroup(kGroup) : nullptr;
    mSlider->SetValue(group != nullptr ? group->volume : 0.75);
}

void DialogSoundControl::defaultLayout() {
    Resize(0, 0, 200, 60);
    mCheckbox = std::make_unique<Kit::Checkbox>(nullptr, kCheckboxId, this);
    mCheckbox->Resize(10, 10, 20, 20);
    AbstractSoundSystem* system = runningSfxSystem();
    mCheckbox->SetChecked(system != nullptr && system->isGroupMuted(kGroup), false);
}

void DialogSoundControl::CheckboxToggled(int id, bool checked) {
    if (id != kCheckboxId) return;
    if (AbstractSoundSystem* system = runningSfxSystem()) system->setGroupMuted(kGroup, checked);
}

void DialogSoundControl::SliderMoved(int id, double value) {
    if (id != kSliderId) return;
    if (AbstractSoundSystem* system = runningSfxSystem()) {
        // Moving the slider also ends a mute, since a new volume could not be heard otherwise; the
        // check box below is cleared to match.
        if (system->isGroupMuted(kGroup)) system->setGroupMuted(kGroup, false);
        system->setGroupVolume(kGroup, static_cast<float>(value));
    }
    if (mCheckbox) mCheckbox->SetChecked(false, false);
}

void DialogSoundControl::AddedToManager(Kit::WidgetManager* manager) {
    Widget::AddedToManager(manager);
    // The manager side gets plain pointers while the unique_ptr members stay the owners, so
    // RemovedFromManager has to take both out again before they can be destroyed.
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
    // This is the default layout's look, which sets no background picture.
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
        // A slider 120 wide at value 0.75 shows the first 90 pixels of the track picture.
        g->DrawImage(mSliderImage.get(), mSlider->mX, mSlider->mY,
                     Kit::Rect(0, 0, width, mSliderImage->GetHeight()));
    }
}

/*
 * Drives buttons drawn with scene layers and routes the pointer to them. Pointer events and
 * setDisabled change the hovered, pressed and disabled state, and chooseLayer turns that state
 * into one visible layer, which is also the area the next hit test uses. The container finds a
 * button through the back pointer its constructor left on the layers, and keeps sending moves to a
 * pressed button. A move has to come before a press, since a press registers only on a hovered
 * button. The layers must outlive the buttons, whose destructor writes to them.
 */
#include "hidden_object/ispy_button.h"

#include "boards/board_app.h"
#include "framework/widgets/button_listener.h"
#include "game/base_app.h"
#include "game/xml_node.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <cstdio>

namespace {

void setCursor(int cursor) {
    if (BaseApp* app = boards::gameApp()) app->SetCursor(cursor);
}

// Id 7 gives "ispybtn_7". The longest int takes 11 characters, so 20 bytes with the prefix and the
// terminator are enough.
std::string flagName(int id) {
    char name[32];
    std::snprintf(name, sizeof name, "ispybtn_%i", id);
    return name;
}

} // namespace

ISpyButton::ISpyButton(const XmlNode& element, Kit::ButtonListener* listener, ispy::Level* level)
    : mListener(listener), mLevel(level) {
    mId = element.getInt("id");
    if (const XmlNode click = element.child("Click"); click.isValid() && level != nullptr) {
        // The object exists only to own the "Click" actions and to be passed to them when they
        // run; it needs a level, so a button without one has no click actions.
        mClick = std::make_unique<ispy::Object>(level);
        mClick->getClickActions().load(mClick.get(), click);
    }
    if (level != nullptr) {
        const auto find = [&](const char* attribute) -> ispy::Layer* {
            if (!element.hasAttribute(attribute)) return nullptr;
            ispy::Layer* layer = level->findLayer(element.getString(attribute));
            // The back pointer lets buttonAt get from a layer to its button, so the button must
            // stay at this address for as long as the layer refers to it.
            if (layer != nullptr) layer->button = this;
            return layer;
        };
        mNormal = find("layer");
        mHover = find("hover");
        mPressedLayer = find("pressed");
        mDisabledLayer = find("disabled");
    }
    if (element.hasAttribute("sound_pressed")) mPressSound = element.getString("sound_pressed");
    if (element.hasAttribute("sound_hover")) mHoverSound = element.getString("sound_hover");
    if (const XmlNode text = element.child("Text"); text.isValid()) {
        mText = std::make_unique<ISpyLayerTextEffect>(text);
        // Look 0 is the normal one; setDisabled below may move the caption to another layer at
        // once.
        mText->setLayer(mNormal, 0);
    }
    for (ispy::Layer* layer : {mNormal, mHover, mPressedLayer, mDisabledLayer})
        if (layer != nullptr) layer->Visible = false;
    // The first setDisabled must act, whatever the value.
    mDisabled = !element.getBool("btnDisabled");
    setDisabled(element.getBool("btnDisabled"));
}

ISpyButton::~ISpyButton() {
    if (mText) mText->setLayer(nullptr, 0);
    mText.reset();
    // Only back pointers that still name this button are cleared: a layer claimed later by another
    // button keeps its new owner.
    for (ispy::Layer* layer : {mNormal, mHover, mPressedLayer, mDisabledLayer})
        if (layer != nullptr && layer->button == this) layer->button = nullptr;
    mClick.reset();
}

// Disabled wins over pressed, and pressed over hovered. A button dragged off while held therefore
// keeps its pressed look until the release.
void ISpyButton::chooseLayer() {
    ispy::Layer* wanted = nullptr;
    int look = 0;
    if (mDisabled) {
        wanted = mDisabledLayer;
        look = 3;
    } else if (mPressed) {
        wanted = mPressedLayer;
        look = 2;
    } else if (mHovered) {
        wanted = mHover;
        look = 1;
    } else {
        wanted = mNormal;
        look = 0;
    }
    // With no hover layer, for example, a hovered button keeps its normal layer, and the caption
    // stays there with look 0.
    if (wanted == nullptr) return;
    if (mShownLayer != nullptr && mShownLayer != wanted) mShownLayer->Visible = false;
    mShownLayer = wanted;
    mShownLayer->Visible = visibility;
    if (mText) mText->setLayer(mShownLayer, look);
}

// Drops hover and press along with the change, so a button disabled while held ignores the release
// and is not still pressed when enabled again.
void ISpyButton::setDisabled(bool disabled) {
    if (disabled == mDisabled) return;
    mHovered = false;
    mPressed = false;
    mDisabled = disabled;
    chooseLayer();
    if (mLevel != nullptr) {
        if (disabled)
            mLevel->getFlags().clearFlags(flagName(mId));
        else
            mLevel->getFlags().setFlags(flagName(mId));
    }
}

bool ISpyButton::mouseMove(int x, int y) {
    if (mDisabled) return false;
    const bool was = mHovered;
    // The test uses the layer shown before this move; chooseLayer may switch to a layer of another
    // shape afterwards, and that one counts from the next move on.
    mHovered = mShownLayer != nullptr && mShownLayer->hitTest(x, y);
    chooseLayer();
    if (was && !mHovered) mouseLeave();
    if (!was && mHovered) mouseEnter();
    if (mHovered) setCursor(hoverCursor);
    return mHovered;
}

void ISpyButton::mouseEnter() {
    if (!mHoverSound.empty()) boards::playSound(mHoverSound);
}

void ISpyButton::mouseLeave() {
    if (mDisabled) return;
    mHovered = false;
    chooseLayer();
    setCursor(0);
}

void ISpyButton::mouseDown(int /*x*/, int /*y*/, int signedClickCount) {
    // This comes before the state test, so the actions need neither an enabled nor a hovered
    // button.
    if (mClick) mClick->getClickActions().run(mClick.get(), false);
    if (!mDisabled && mHovered && !mPressed) {
        mPressed = true;
        // A count of 1 or 2 gives kPressLeft; -1 or 3 gives kPressOther. The kind is kept for
        // mouseUp to compare.
        mPressKind = signedClickCount < 1 || signedClickCount == 3 ? kPressOther : kPressLeft;
        if (mListener != nullptr) mListener->ButtonPress(mId);
    }
    chooseLayer();
}

void ISpyButton::mouseUp(int /*x*/, int /*y*/, int signedClickCount) {
    if (mDisabled) return;
    mPressed = false;
    const int kind = signedClickCount < 1 || signedClickCount == 3 ? kPressOther : kPressLeft;
    // The release counts only over the button and with the same kind as the press: pressing left
    // and releasing right ends the press without telling the listener.
    if (mHovered && kind == mPressKind) {
        if (!mPressSound.empty()) boards::playSound(mPressSound);
        // The button's members are used again after this call, so the listener must not destroy
        // the button from inside it.
        if (mListener != nullptr) mListener->ButtonDepress(mId);
    }
    mPressKind = kPressNone;
    chooseLayer();
}

bool ISpyButton::hitTest(int x, int y) {
    if (mDisabled) return false;
    return mShownLayer != nullptr && mShownLayer->hitTest(x, y);
}

void ISpyButton::resetLayers() {
    for (ispy::Layer* layer : {mNormal, mHover, mPressedLayer, mDisabledLayer})
        if (layer != nullptr) layer->Visible = false;
    // Forgetting the shown layer makes chooseLayer start afresh; if the current state has no
    // layer, nothing is shown.
    mShownLayer = nullptr;
    chooseLayer();
}

void ISpyButton::setText(const std::string& text) {
    if (mText) mText->setText(text);
}

std::string ISpyButton::getText() {
    return mText ? mText->getText() : std::string();
}

Kit::ImageFont* ISpyButton::captionFont() {
    return mText ? mText->captionFont() : nullptr;
}

// --- container ---------------------------------------------------------------------------------

ISpyButtonContainer::~ISpyButtonContainer() = default;

ISpyButton* ISpyButtonContainer::buttonAt(int x, int y) {
    if (mButtonLevel != nullptr && !mButtons.empty()) {
        ispy::Layer* layer = mButtonLevel->layerAt(x, y);
        // The level's answer is final: a layer that belongs to no button gives null, and the
        // buttons' own hit tests are not tried.
        return layer != nullptr ? layer->button : nullptr;
    }
    for (const std::unique_ptr<ISpyButton>& button : mButtons)
        if (button->hitTest(x, y)) return button.get();
    return nullptr;
}

// Appends to the buttons already loaded, while the level used by buttonAt is replaced by the one
// given here.
void ISpyButtonContainer::loadButtons(const XmlNode& element, const std::string& name, ispy::Level* level,
                                      Kit::ButtonListener* listener) {
    mButtonLevel = level;
    for (XmlNode child = element.child(name); child.isValid(); child.next()) {
        ispy::Level* buttonLevel = level;
        if (level != nullptr && child.hasAttribute("level")) {
            // A name that matches no embedded scene leaves the button on the outer level.
            if (auto* embedded =
                    dynamic_cast<ispy::EmbeddedISpy*>(level->findSublocation(child.getString("level"))))
                buttonLevel = embedded;
        }
        mButtons.push_back(std::make_unique<ISpyButton>(child, listener, buttonLevel));
    }
}

bool ISpyButtonContainer::containerMouseMove(int x, int y) {
    if (mHoveredButton != nullptr && mHoveredButton->isPressed()) {
        mHoveredButton->mouseMove(x, y);
        return true;
    }
    ISpyButton* found = buttonAt(x, y);
    if (found == nullptr) {
        if (mHoveredButton != nullptr) {
            mHoveredButton->mouseMove(x, y);
            // mouseMove alone would leave the button hovered if its shown layer still covers the
            // point, as when another layer lies at the same place; mouseLeave ends the hover
            // regardless.
            mHoveredButton->mouseLeave();
        }
        mHoveredButton = nullptr;
        return false;
    }
    if (found != mHoveredButton) {
        // The old button is left before the new one gets its move, because mouseLeave resets the
        // cursor that the new button then sets.
        if (mHoveredButton != nullptr) {
            mHoveredButton->mouseMove(x, y);
            mHoveredButton->mouseLeave();
        }
        mHoveredButton = found;
    }
    found->mouseMove(x, y);
    return true;
}

ISpyButton* ISpyButtonContainer::findButton(int id) const {
    for (const std::unique_ptr<ISpyButton>& button : mButtons)
        if (button->getId() == id) return button.get();
    return nullptr;
}

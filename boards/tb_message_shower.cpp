#include "boards/tb_message_shower.h"

#include "boards/board_app.h"
#include "boards/scene_pointer.h"
#include "effects/graphic.h"
#include "framework/widgets/widget.h"
#include "game/xml_node.h"
#include "scene/game_interface_hooks.h"
#include "scene/layer.h"
#include "scene/object.h"

#include <optional>

namespace tb {
namespace {

const std::string kTooltip = "tooltip";
const std::string kSmallHint = "smallhint";

// The last mouse position of the scene interface of the target's level, or without a target of
// the current hidden-object board's; none when there is no such interface.
std::optional<Kit::Point> lastMousePosition(ispy::Object* target) {
    PointerHost* pointer = target != nullptr ? boards::scenePointerOf(target->getLevel())
                                             : boards::scenePointerOf(boards::currentSceneBoard());
    if (pointer == nullptr) return std::nullopt;
    const auto [x, y] = pointer->getLastPointerPosition();
    return Kit::Point(x, y);
}

} // namespace

TbMessageShower::TbMessageShower() = default;
TbMessageShower::~TbMessageShower() = default;

void TbMessageShower::setTarget(ispy::Object* object) {
    mOwner = object;
    if (object == nullptr) hideSoon();
}

bool TbMessageShower::isShowingHint() const {
    return mBand != nullptr && mState != Hidden;
}

void TbMessageShower::showMessage(ispy::Object* object, const std::string& text) {
    SmallHintRequest request;
    request.flags = SmallHintRequest::kTime;
    request.time = mDefaultHangTime;
    request.target = object;
    request.text = text;
    if (object == nullptr) request.kind = kSmallHint;
    showRequest(request);
}

void TbMessageShower::showRequest(const SmallHintRequest& request) {
    if (request.text.empty()) return;
    std::string kind = request.kind.empty() ? kTooltip : request.kind;

    // 1. Where a bubble would point. Without a mouse position (no game scene interface) the
    // position or the target's layer decides; with nothing to point at it is a small hint.
    Kit::Point anchor;
    if (kind == kTooltip) {
        std::optional<Kit::Point> point;
        if ((request.flags & SmallHintRequest::kAtMouse) != 0) point = lastMousePosition(request.target);
        if (!point && (request.flags & SmallHintRequest::kPosition) != 0)
            point = Kit::Point(request.x, request.y);
        if (!point) {
            ispy::Layer* layer = request.target != nullptr ? request.target->currentLayer() : nullptr;
            if (layer == nullptr) {
                kind = kSmallHint;
            } else if (graphic::Graphic* g = layer->getGraphic(); g != nullptr) {
                const Vec2f centre = g->getAbsoluteCenter();
                point = Kit::Point(static_cast<int>(centre.x), static_cast<int>(centre.y));
            } else {
                const Vec2f position = layer->getPosition();
                point = Kit::Point(static_cast<int>(position.x), static_cast<int>(position.y));
            }
        }
        if (point) anchor = *point;
    }

    // 2. Whether the request differs from what is shown: another target, or with no target on
    // either side another text. What is shown is cleared either way, so the same message asked
    // for again goes away.
    std::string current;
    if (kind == kSmallHint)
        current = mText;
    else if (kind == kTooltip && !mTips.empty())
        current = mTips.back().text;
    const bool changed = request.target != mOwner ||
                         (request.target == nullptr && mOwner == nullptr && request.text != current);
    hideMessage();

    // 3. How long it stays.
    if ((request.flags & SmallHintRequest::kTime) != 0) {
        mMessageCountdown = request.time;
        mHangTime = request.time;
    } else {
        mHangTime = mDefaultHangTime;
    }

    // 4. Show it.
    if (kind == kSmallHint) {
        if (changed || !isShowingHint()) {
            TbSmallHintShower::showMessage(request.target, request.text);
            mOwner = request.target;
        }
    } else if (kind == kTooltip && changed) {
        // A bubble in the upper half of the screen hangs below its point, in the lower half above.
        const std::string side = anchor.mY < boards::screenHeight() / 2 ? "top" : "bottom";
        if ((request.flags & SmallHintRequest::kMaxWidth) != 0)
            requestTip(request.text, anchor, request.maxWidth, side);
        else
            requestTipDefaultWidth(request.text, anchor, side);
        mOwner = request.target;
    }
}

void TbMessageShower::hideMessage() {
    // The band's own start of hiding closes it only while it opens or is open.
    TbSmallHintShower::hideMessage();
    C2ToolTipHolder::hideNow();
    mMessageCountdown = -1;
    mOwner = nullptr;
}

void TbMessageShower::update(float dt) {
    TbSmallHintShower::update(dt);
    updateTips(dt);
    if (mMessageCountdown > 0) {
        mMessageCountdown -= dt;
        if (mMessageCountdown < 0) hideMessage();
    }
}

void TbMessageShower::objectGone(ispy::Object* object) {
    if (object != mOwner || mMessageCountdown >= 0) return;
    setTarget(nullptr);
    TbSmallHintShower::hideMessage();
}

void TbMessageShower::reset() {
    TbSmallHintShower::reset();
    C2ToolTipHolder::hideNow();
    mMessageCountdown = -1;
    mOwner = nullptr;
}

void TbMessageShower::hideNow() {
    reset();
}

void TbMessageShower::load(const XmlNode& element) {
    TbSmallHintShower::load(element);
    if (const XmlNode tooltip = element.child("tooltip"); tooltip.isValid()) loadParamsFromElement(tooltip);
    mDefaultHangTime = mHangTime;
}

void TbMessageShower::onTipShown() {
    if (mTips.empty()) return;
    for (Kit::Widget* widget : {mTips.back().frame, mTips.back().arrow}) {
        if (widget == nullptr) continue;
        widget->mMouseVisible = false;
        widget->mWantsFocus = false;
    }
}

} // namespace tb

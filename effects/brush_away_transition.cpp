#include "effects/brush_away_transition.h"

#include "base/logger.h"
#include "base/logic_tick.h"
#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"

namespace {

// The application's logical size; the widget's own without an application.
int appWidth(const Kit::Widget& widget) {
    return Kit::gAppBase != nullptr ? Kit::gAppBase->mWidth : widget.mWidth;
}
int appHeight(const Kit::Widget& widget) {
    return Kit::gAppBase != nullptr ? Kit::gAppBase->mHeight : widget.mHeight;
}

// Truncation toward zero, held to ±2^30: a brush that drifts far (a large vertical speed on a
// slow sweep) stays off the screen, and the drawing context's translation cannot overflow.
int truncated(float value) {
    constexpr float kLimit = 1073741824.0f;
    if (!(value > -kLimit)) return -static_cast<int>(kLimit);
    if (value >= kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(value);
}

} // namespace

BrushAwayTransition::BrushAwayTransition() {
    mZOrder = 100;
}

std::unique_ptr<BaseTransition> BrushAwayTransition::create(const std::string& path) {
    const XmlDocument document(path); // a file that does not load has printed its error
    if (!document.isLoaded()) return nullptr;
    const XmlNode node = document.child("Transition");
    if (!node.isValid()) {
        Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning, "transition %s: no Transition element",
                                  path.c_str());
        return nullptr;
    }
    const std::string type = node.getString("type");
    if (type != "BrushAway") {
        Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning, "transition %s: unknown type \"%s\"",
                                  path.c_str(), type.c_str());
        return nullptr;
    }
    auto transition = std::make_unique<BrushAwayTransition>();
    transition->load(node);
    if (!(transition->mSpeedX > 0)) {
        // The brush would never reach the right edge and the level change would wait forever.
        Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning,
                                  "transition %s: horizontal speed %g never finishes, no transition",
                                  path.c_str(), static_cast<double>(transition->mSpeedX));
        return nullptr;
    }
    return transition;
}

void BrushAwayTransition::load(const XmlNode& node) {
    Resize(0, 0, appWidth(*this), appHeight(*this));
    const std::string image = node.getString("brushImg");
    mBrush = image.empty() ? boost::intrusive_ptr<Kit::Image>() : loadImage(image);
    const IntPair position = parseIntPair(node.getString("brushPos"));
    const IntPair speed = parseIntPair(node.getString("brushOffset"));
    mBrushX = static_cast<float>(position.first);
    mBrushY = static_cast<float>(position.second);
    mSpeedX = static_cast<float>(speed.first);
    mSpeedY = static_cast<float>(speed.second);
    mColor = Kit::Color(0, 0, 0);
}

void BrushAwayTransition::UpdateF(float fraction) {
    if (mState != STATE_RUNNING) return;
    // The fraction counts 10 ms ticks.
    const float seconds = fraction * Kit::kTickSeconds;
    mBrushX += mSpeedX * seconds;
    mBrushY += mSpeedY * seconds;
    MarkDirty();
    if (static_cast<float>(appWidth(*this)) <= mBrushX) {
        mState = STATE_FINISHED;
        onFinished(); // last: the application may hand this widget to the deferred deletion
    }
}

void BrushAwayTransition::Draw(Kit::Graphics* g) {
    const int x = truncated(mBrushX);
    g->SetColor(mColor);
    if (x > 0) g->FillRect(0, 0, x, mHeight);
    if (mBrush) {
        g->SetColor(Kit::Color(255, 255, 255));
        g->DrawImage(mBrush.get(), x, truncated(mBrushY));
    }
}

std::unique_ptr<LevelTransition> createLevelTransition(const std::string& path,
                                                       std::function<void()> onFinished) {
    std::unique_ptr<BaseTransition> transition = BrushAwayTransition::create(path);
    if (transition) transition->setFinishedHandler(std::move(onFinished));
    return transition;
}

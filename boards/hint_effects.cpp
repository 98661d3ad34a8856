/*
 * Runs down two particle graphics that others start, loads the spline paths stored beside them,
 * and fills the shared blink settings. Each graphic has its own state, which moves from running to
 * fading to idle through update, while draw skips the idle ones. The blink settings are separate
 * from this: one process-wide record that loadHintBlinkSettings overwrites.
 */
#include "boards/hint_effects.h"

#include "game/xml_document.h"
#include "game/xml_node.h"

namespace {

// The result is never null: with an empty path the spline is simply left as constructed.
std::unique_ptr<im::NaturalCubicSpline> loadSpline(const XmlNode& node, const std::string& attribute) {
    auto spline = std::make_unique<im::NaturalCubicSpline>();
    if (const std::string path = node.getString(attribute); !path.empty()) spline->loadFromFile(path);
    return spline;
}

// Advances one graphic and its state by a step. The state is a reference, so the caller's member
// changes. A call makes at most one transition: a graphic that starts to fade here can become idle
// in the next call at the earliest.
void runDown(graphic::ParticleGraphic* graphic, int& state, float dt) {
    if (graphic == nullptr || state == HintEffects::kIdle) return;
    ParticlesWrapper* particles = graphic->getWrapper();
    if (state == HintEffects::kRunning) {
        graphic->update(dt);
        if (graphic->effectorsFinished()) {
            // Stopping only ends the emission. The fading state keeps updating the graphic so that
            // particles already in the air can finish.
            if (particles != nullptr) particles->stop();
            state = HintEffects::kFading;
        }
    } else if (state == HintEffects::kFading) {
        graphic->update(dt);
        // Without a wrapper there is nothing to wait for, so the fade ends at once.
        if (particles == nullptr || particles->isFinished()) state = HintEffects::kIdle;
    }
}

// A null spline stays null, so copying a record that was never loaded works.
std::unique_ptr<im::NaturalCubicSpline> copyOf(const std::unique_ptr<im::NaturalCubicSpline>& spline) {
    return spline ? std::make_unique<im::NaturalCubicSpline>(*spline) : nullptr;
}

} // namespace

HintEffects::HintEffects(const HintEffects& other)
    : mGraphic1(other.mGraphic1), mGraphic2(other.mGraphic2), mState1(other.mState1), mState2(other.mState2),
      mFlaskPath(copyOf(other.mFlaskPath)), mSpotPath(copyOf(other.mSpotPath)),
      mCirclePath(copyOf(other.mCirclePath)), mParticlesToObject(other.mParticlesToObject),
      mManaOffsetPerSecond(other.mManaOffsetPerSecond) {}

HintEffects& HintEffects::operator=(const HintEffects& other) {
    if (this != &other) {
        // The copy is made first and then moved in. If duplicating a spline throws, this record is
        // still unchanged.
        HintEffects copy(other);
        mGraphic1 = std::move(copy.mGraphic1);
        mGraphic2 = std::move(copy.mGraphic2);
        mState1 = copy.mState1;
        mState2 = copy.mState2;
        mFlaskPath = std::move(copy.mFlaskPath);
        mSpotPath = std::move(copy.mSpotPath);
        mCirclePath = std::move(copy.mCirclePath);
        mParticlesToObject = std::move(copy.mParticlesToObject);
        mManaOffsetPerSecond = copy.mManaOffsetPerSecond;
    }
    return *this;
}

void HintEffects::loadFromXml(const XmlDocument& document) {
    const XmlNode node = document.child("HintEffects");
    mFlaskPath = loadSpline(node, "kolbaSplinePath");
    mSpotPath = loadSpline(node, "qspotSplinePath");
    mCirclePath = loadSpline(node, "circleSplinePath");
    mParticlesToObject = node.getString("kolbaToObjParticles");
    mManaOffsetPerSecond = node.getFloat("manaOffsetPerSecond");
}

void HintEffects::update(float dt) {
    runDown(mGraphic1.get(), mState1, dt);
    runDown(mGraphic2.get(), mState2, dt);
}

void HintEffects::draw(Kit::Graphics* g) const {
    if (mState1 != kIdle && mGraphic1) mGraphic1->draw(g);
    if (mState2 != kIdle && mGraphic2) mGraphic2->draw(g);
}

HintBlinkSettings& hintBlinkSettings() {
    static HintBlinkSettings settings;
    return settings;
}

void loadHintBlinkSettings(const std::string& elementName, const XmlDocument& document) {
    const XmlNode node = document.child(elementName);
    // Without the element the earlier values survive. With it all eight are overwritten, so an
    // attribute left out does not keep its old value.
    if (!node.isValid()) return;
    HintBlinkSettings& settings = hintBlinkSettings();
    settings.blinkPrewait = node.getFloat("blinkPrewait");
    settings.blinkScale = node.getFloat("blinkScale");
    settings.blinksCount = node.getInt("blinksCount");
    settings.blinkDurStart = node.getFloat("blinkDurStart");
    settings.blinkDurEnd = node.getFloat("blinkDurEnd");
    settings.blinkPause = node.getFloat("blinkPause");
    settings.hintFadeOut = node.getFloat("hintFadeOut");
    settings.hintWayToFadeOut = node.getFloat("hintWayToFadeOut");
}

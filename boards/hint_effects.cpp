#include "boards/hint_effects.h"

#include "game/xml_document.h"
#include "game/xml_node.h"

namespace {

std::unique_ptr<im::NaturalCubicSpline> loadSpline(const XmlNode& node, const std::string& attribute) {
    auto spline = std::make_unique<im::NaturalCubicSpline>();
    if (const std::string path = node.getString(attribute); !path.empty()) spline->loadFromFile(path);
    return spline;
}

void runDown(graphic::ParticleGraphic* graphic, int& state, float dt) {
    if (graphic == nullptr || state == HintEffects::kIdle) return;
    ParticlesWrapper* particles = graphic->getWrapper();
    if (state == HintEffects::kRunning) {
        graphic->update(dt);
        if (graphic->effectorsFinished()) {
            if (particles != nullptr) particles->stop();
            state = HintEffects::kFading;
        }
    } else if (state == HintEffects::kFading) {
        graphic->update(dt);
        if (particles == nullptr || particles->isFinished()) state = HintEffects::kIdle;
    }
}

} // namespace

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

HintBlinkSettings& hintBlinkSettings() {
    static HintBlinkSettings settings;
    return settings;
}

void loadHintBlinkSettings(const std::string& elementName, const XmlDocument& document) {
    const XmlNode node = document.child(elementName);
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

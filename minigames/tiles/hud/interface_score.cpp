/*
 * Keeps a score and animates its growth. Construction takes the starting value from the active
 * profile, then builds the digits, the fonts and two burst templates; addPoints raises the value
 * and starts effectors and cloned bursts, update advances and retires them, and the two draw
 * methods split the result between layers. The digits' text doubles as the sign that the score
 * file loaded: while it is null, points are counted but no animation is created, so the lists stay
 * empty and their loops do nothing.
 */
#include "minigames/tiles/hud/interface_score.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "render/fonts/image_font.h"

#include <algorithm>
#include <cstdio>

namespace {

// The caller owns the copy and the texts get only its raw pointer, so the copy has to outlive
// them. Null without an application.
std::unique_ptr<Kit::ImageFont> fontCopy(const std::string& name) {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->createFontCopy(name) : nullptr;
}

// The result serves as a template: it is cloned for each earning and never updated or drawn
// itself.
ParticlesWrapperPtr autoStopParticles(const XmlNode& node) {
    return ParticlesWrapperPtr(
        new ParticlesAutoStopWrapper(node.getString("path"), node.getFloat("autostop")));
}

graphic::modifiers::ModifierPtr inc() {
    return graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand());
}

// The highest a "+N" text rises to, whatever the place of the earning.
constexpr float kPointTextTopY = 30.0f;
// A text from y = 200 ends at 130; from y = 80 the rise would reach 10, so it stops at 30. A start
// above that limit, say y = 20, moves down to 30.
constexpr float kPointTextRise = 70.0f;

// Retires the finished bursts, then advances the rest.
void updateBursts(std::vector<ParticlesWrapperPtr>& bursts, float dt) {
    // Retiring comes first, so a burst that finishes in this step stays in the list until the next
    // call.
    std::erase_if(bursts, [](const ParticlesWrapperPtr& burst) { return burst->isFinished(); });
    for (ParticlesWrapperPtr& burst : bursts)
        burst->update(dt);
}

// The bursts stay in the list; updateBursts removes them later, once they report that they are
// finished.
void endBursts(std::vector<ParticlesWrapperPtr>& bursts) {
    for (ParticlesWrapperPtr& burst : bursts) {
        burst->killParticles();
        if (!burst->isStopped()) burst->stop();
    }
}

} // namespace

InterfaceScore::InterfaceScore(const std::string& boardFile) {
    BaseApp* app = boards::gameApp();
    // Read before the score file, so the value is set even when the display cannot be built.
    GameProfiles* profiles = app != nullptr ? app->getProfiles() : nullptr;
    if (const GameProfile* profile = profiles != nullptr ? profiles->getActive() : nullptr)
        scoreValue = profile->score;

    XmlDocument file(kScoreFile);
    if (!file.isLoaded()) {
        // The value still counts; there is only nothing to show it with.
        Kit::GetGameLogger()->Log("Score", Kit::Logger::Warning, "%s did not load: the score is not shown",
                                  kScoreFile);
        return;
    }
    const XmlNode digits = file.child("Interface");
    scoreFont = fontCopy(digits.getString("font"));
    scoreText = new graphic::ScaledImageText(scoreFont.get());
    // The colour is baked into the prerendered text, so it is set before the first text.
    scoreText->setColor(readColor(digits, "color"));
    updateText();

    const XmlDocument board(boardFile);
    const Vec2f centre = readPointF(board.child("score"), "x", "y");
    scoreText->setCenter(centre.x, centre.y);

    const XmlNode points = file.child("InGame");
    pointFont = fontCopy(points.getString("font"));
    pointColor = readColor(points, "color");
    pointParticlesTemplate = autoStopParticles(file.child("InGameParticles"));
    scoreParticlesTemplate = autoStopParticles(file.child("Particles"));
}

// Written out because members are destroyed in reverse order of declaration: the fonts are
// declared after the texts and would otherwise go first.
InterfaceScore::~InterfaceScore() {
    // The texts go before the fonts they were rendered with.
    pointTexts.clear();
    pointParticlesTemplate.reset();
    scoreParticlesTemplate.reset();
    pointParticles.clear();
    scoreParticles.clear();
    scoreText.reset();
    pointFont.reset();
    scoreFont.reset();
}

void InterfaceScore::updateText() {
    if (scoreText == nullptr) return;
    char text[32];
    // Padded with zeros: 42 gives "0000042", and a value of eight digits is shown in full.
    std::snprintf(text, sizeof text, "%.7d", scoreValue);
    scoreText->setText(std::string(text));
}

void InterfaceScore::addPoints(int points, float x, float y) {
    scoreValue += points;
    updateText();
    if (scoreText == nullptr) return;
    pulse();

    boost::intrusive_ptr<graphic::ScaledImageText> text(new graphic::ScaledImageText(pointFont.get()));
    text->setColor(pointColor);
    char label[32];
    std::snprintf(label, sizeof label, "+%d", points);
    text->setText(std::string(label));
    text->setCenter(x, y);
    // Opaque for the first second, then faded out by 2.0 s, when the move below ends too; update
    // retires the text after that.
    text->addEffector(graphic::EffectorPtr(new graphic::AlphaEffectorEx(1.0f, 2.0f, false, 255.0f, 0.0f)));
    const Vec2f from = text->getAbsoluteCenter();
    const Vec2f to(from.x, std::max(from.y - kPointTextRise, kPointTextTopY));
    text->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(0.0f, 2.0f, false, from, to, inc())));
    pointTexts.push_back(std::move(text));

    if (pointParticlesTemplate) {
        ParticlesWrapperPtr burst = pointParticlesTemplate->clone();
        burst->setPosition(x, y);
        pointParticles.push_back(std::move(burst));
    }
    if (scoreParticlesTemplate) {
        ParticlesWrapperPtr burst = scoreParticlesTemplate->clone();
        const Vec2f centre = scoreText->getAbsoluteCenter();
        burst->setPosition(centre.x, centre.y);
        scoreParticles.push_back(std::move(burst));
    }
}

void InterfaceScore::pulse() {
    if (scoreText == nullptr) return;
    // Close earnings overlap: each adds its own three steps.
    struct Step {
        float start, end, from, to;
    };
    // Each step starts at the time and scale where the one before ended, such as 0.3 s and 1.0;
    // only the first jumps, straight to 2.0.
    constexpr Step steps[] = {{0.0f, 0.3f, 2.0f, 1.0f}, {0.3f, 0.6f, 1.0f, 1.5f}, {0.6f, 0.9f, 1.5f, 1.0f}};
    for (const Step& s : steps)
        scoreText->addEffector(graphic::EffectorPtr(new graphic::ScaleAdvEffector(
            s.start, s.end, false, s.from, s.to, false, s.from, s.to, false, inc())));
}

void InterfaceScore::update(float dt) {
    std::erase_if(pointTexts, [](const boost::intrusive_ptr<graphic::ScaledImageText>& text) {
        return text->effectorsFinished();
    });
    for (auto& text : pointTexts)
        text->updateEffectors(dt);
    if (scoreText != nullptr) scoreText->updateEffectors(dt);
    updateBursts(pointParticles, dt);
    updateBursts(scoreParticles, dt);
}

void InterfaceScore::completeAnimations() {
    if (scoreText != nullptr) {
        // Finishing comes before clearing: once the list is empty, no effector is left to bring
        // the scale to its end value.
        scoreText->finishEffectors();
        scoreText->mEffectors.clear();
    }
    for (auto& text : pointTexts) {
        text->finishEffectors();
        text->mEffectors.clear();
    }
    endBursts(pointParticles);
    endBursts(scoreParticles);
}

void InterfaceScore::drawEffects(Kit::Graphics* g) {
    for (auto& text : pointTexts)
        text->draw(g);
    for (ParticlesWrapperPtr& burst : pointParticles)
        burst->draw(g);
}

void InterfaceScore::drawScore(Kit::Graphics* g) {
    if (scoreText == nullptr) return;
    scoreText->draw(g);
    for (ParticlesWrapperPtr& burst : scoreParticles)
        burst->draw(g);
}

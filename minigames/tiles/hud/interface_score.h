#pragma once

// InterfaceScore: the seven-digit score display of a tile mini-game ("%.7d"), read from
// "interface/interface_score.xml" and centred at the board file's "score" element. Each earning
// pulses the digits, sends a "+N" text up from the place of the earning and starts two particle
// bursts, one there and one at the digits.
//
// Drawing is split: the owner draws the digits and their bursts (`drawScore`), the board base's
// on-top layer draws the "+N" texts and their bursts (`drawEffects`), so each is drawn once.
// Without its score file the display keeps its value and draws nothing.

#include "base/color.h"
#include "boards/board_seams.h"
#include "effects/particles_wrapper.h"
#include "effects/text_graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Kit {
class Graphics;
class ImageFont;
} // namespace Kit

class InterfaceScore : public InterfaceScoreInterface {
public:
    static constexpr const char* kScoreFile = "interface/interface_score.xml";

    // The value from the active profile (0 without one); the rest from the score file and, for
    // the centre of the digits, the board file's "score" element.
    explicit InterfaceScore(const std::string& boardFile);
    ~InterfaceScore() override;
    InterfaceScore(const InterfaceScore&) = delete;
    InterfaceScore& operator=(const InterfaceScore&) = delete;

    // The digits' text := scoreValue as "%.7d".
    void updateText();
    // Adds the points and starts the pulse, the "+N" text and both bursts at (x, y).
    void addPoints(int points, float x, float y);
    // Three scale effectors on the digits: 2.0 → 1.0 → 1.5 → 1.0 over 0.9 s.
    void pulse();
    // Retires finished texts and bursts and advances the rest by dt seconds.
    void update(float dt);
    // Every animation to its end at once; the texts stay, the bursts lose their particles.
    void completeAnimations() override;
    // The "+N" texts, then their bursts (the on-top layer).
    void drawEffects(Kit::Graphics* g) override;
    // The digits, then their bursts (the owner).
    void drawScore(Kit::Graphics* g);

    [[nodiscard]] int getScore() const { return scoreValue; }
    // Null when the score file did not load.
    [[nodiscard]] graphic::ScaledImageText* getScoreText() const { return scoreText.get(); }
    [[nodiscard]] const std::vector<boost::intrusive_ptr<graphic::ScaledImageText>>& getPointTexts() const {
        return pointTexts;
    }
    [[nodiscard]] const std::vector<ParticlesWrapperPtr>& getPointParticles() const { return pointParticles; }
    [[nodiscard]] const std::vector<ParticlesWrapperPtr>& getScoreParticles() const { return scoreParticles; }

    int scoreValue = 0;

private:
    boost::intrusive_ptr<graphic::ScaledImageText> scoreText;
    std::vector<boost::intrusive_ptr<graphic::ScaledImageText>> pointTexts;
    std::unique_ptr<Kit::ImageFont> scoreFont;
    std::unique_ptr<Kit::ImageFont> pointFont;
    Kit::Color pointColor;
    std::vector<ParticlesWrapperPtr> pointParticles;
    ParticlesWrapperPtr pointParticlesTemplate;
    std::vector<ParticlesWrapperPtr> scoreParticles;
    ParticlesWrapperPtr scoreParticlesTemplate;
};

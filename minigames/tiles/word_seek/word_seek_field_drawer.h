#pragma once

// GameWordSeek::WordSeekFieldDrawer: one text graphic per cell of every page of the field, and
// the two animations of the letters: the page change (the letters of the finished page fade out
// one after another, then those of the next page fade in) and the flash of a found word. Also
// the two particle decorations of the board: LetterParticles, systems spread over the letters of
// page 0, and WillParticles, one system at a fixed point.

#include "base/color.h"
#include "base/geometry.h"
#include "effects/graphic.h"
#include "effects/particles_wrapper.h"

#include <string>
#include <vector>

class XmlNode;
namespace Kit {
class Graphics;
}

namespace GameWordSeek {

class WordSeekField;
class WordSeekSelection;

class WordSeekFieldDrawer {
public:
    // The field must be generated already (a field without grids gives no letters).
    explicit WordSeekFieldDrawer(WordSeekField& field);
    virtual ~WordSeekFieldDrawer();
    WordSeekFieldDrawer(const WordSeekFieldDrawer&) = delete;
    WordSeekFieldDrawer& operator=(const WordSeekFieldDrawer&) = delete;

    // A change step when idle and a change runs; then the current page's effectors.
    void update(float seconds);
    void draw(Kit::Graphics* g);
    // No letter of the current page has an unfinished effector.
    [[nodiscard]] bool isIdle() const;
    // One step of the page change (nothing while not idle): 0 → fade out (1), 1 → next page (never
    // past the last) and fade in (2), 2 → done (0). Letter k fades from k × charBlendDelay +
    // fadeStart to k × charBlendDelay + blendTime seconds.
    void advancePageChange();
    // Every cell of the selection's rectangle on the current page: its effectors replaced by a
    // colour change to the highlight colour over 0–0.5 s, then to the end colour over 0.5–1.0 s.
    void flashCells(const WordSeekSelection& selection, const Kit::Color& highlight, const Kit::Color& end);
    // From the top-left of the current page's first letter to the bottom-right of its last;
    // (0, 0, 0, 0) without letters.
    [[nodiscard]] Kit::Rect fieldBounds() const;
    // Rows × cells of page 0's first row; 0 without letters.
    [[nodiscard]] int cellCount() const;
    [[nodiscard]] graphic::Graphic* letter(int page, int column, int row) const;
    [[nodiscard]] int pageChangeState() const { return pageChange; }
    [[nodiscard]] WordSeekField& getField() const { return field; }

    float fadeStart = 0;
    float blendTime = 0.5f;
    float charBlendDelay = 0.01f;
    Kit::Color letterColor{0, 0, 0, 255};

private:
    [[nodiscard]] const std::vector<std::vector<graphic::GraphicPtr>>* currentLetters() const;

    int pageChange = 0;
    WordSeekField& field;
    std::vector<std::vector<std::vector<graphic::GraphicPtr>>> letters;
};

// Systems of one particle file spread over the letters of page 0: of cellCount / 3 systems,
// system e / 3 sits at letter e for every e that is a multiple of 10 (when that system exists);
// only those systems are made, so none is left where its file puts it.
class LetterParticles {
public:
    LetterParticles(const std::string& path, const WordSeekFieldDrawer& drawer);
    void update(float seconds) { systems.update(seconds); }
    void draw(Kit::Graphics* g) { systems.draw(g); }
    [[nodiscard]] std::size_t size() const { return systems.size(); }
    [[nodiscard]] ParticlesWrapper* system(std::size_t i) const { return systems[i]; }

private:
    ParticlesWrapperVector systems;
};

// One system of the element's "path" at ("particle_x", "particle_y").
class WillParticles {
public:
    explicit WillParticles(const XmlNode& node);
    void update(float seconds) { particles->update(seconds); }
    void draw(Kit::Graphics* g) { particles->draw(g); }
    [[nodiscard]] ParticlesWrapper* system() const { return particles.get(); }

private:
    ParticlesWrapperPtr particles;
};

} // namespace GameWordSeek

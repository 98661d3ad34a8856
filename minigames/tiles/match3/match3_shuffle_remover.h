#pragma once

// Match3ShuffleRemover: throws every element off the play area, sends resting key pieces back
// to the waiting list and lets the board refill the whole grid. GameMatch3::Match3ElementGraphic
// carries one element through such a flight.

#include "effects/graphic.h"
#include "effects/image_graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace GameMatch3 {

class KeyPieces;
class Match3Element;
class Match3FallingElements;
class Match3Grid;
class Match3GridDrawer;

class Match3ShuffleRemoverHandler {
public:
    // Once, when the shuffle's flights are over.
    virtual void onShuffleDone() = 0;

protected:
    ~Match3ShuffleRemoverHandler() = default;
};

// A graphic that owns one element and draws its current picture (not its shadow), scaled by
// the graphic's scales about Center + Offset − 0.5 pixel, after the element's particles.
class Match3ElementGraphic : public graphic::Graphic {
public:
    Match3ElementGraphic(std::unique_ptr<Match3Element> element, Match3GridDrawer* gridDrawer);
    ~Match3ElementGraphic() override;
    // The size of the element's current picture.
    [[nodiscard]] int getWidth() const override;
    [[nodiscard]] int getHeight() const override;
    void draw(Kit::Graphics* g) override;

    std::unique_ptr<Match3Element> element;
    Match3GridDrawer* gridDrawer = nullptr; // not owned

private:
    graphic::SharedImageGraphic mPicture;
};

} // namespace GameMatch3

class Match3ShuffleRemover {
public:
    Match3ShuffleRemover(GameMatch3::Match3Grid* grid, GameMatch3::Match3FallingElements* falling,
                         GameMatch3::Match3GridDrawer* gridDrawer, GameMatch3::KeyPieces* keyPieces)
        : grid(grid), falling(falling), gridDrawer(gridDrawer), keyPieces(keyPieces) {}
    // Deletes the fly-away graphics still held, with their elements.
    ~Match3ShuffleRemover() = default;
    Match3ShuffleRemover(const Match3ShuffleRemover&) = delete;
    Match3ShuffleRemover& operator=(const Match3ShuffleRemover&) = delete;

    // Every grid element (columns, then rows top down) and every falling element flies away;
    // the grid and the falling lists are left empty. The caller clears a selection first.
    void start(GameMatch3::Match3ShuffleRemoverHandler* handler);
    // A graphic takes the element and moves it over [0, 1.0] s ("inc") from its centre to a
    // point on the 80-pixel margin of the 800 × 600 play area: side = rand() % 4 (the 15-bit
    // runtime generator), the coordinate along it from Kit::RandFloat.
    void flyAway(std::unique_ptr<GameMatch3::Match3Element> element);
    // Every flight over (true with none).
    [[nodiscard]] bool isDone() const;
    void update(float dt);
    // Resting pieces back to waiting (their particles and effectors removed), the graphics
    // deleted, the handler told once and forgotten.
    void finish();
    void deleteGraphics();
    void draw(Kit::Graphics* g);

    std::vector<boost::intrusive_ptr<GameMatch3::Match3ElementGraphic>> graphics;
    GameMatch3::Match3ShuffleRemoverHandler* handler = nullptr;
    GameMatch3::Match3Grid* grid = nullptr;
    GameMatch3::Match3FallingElements* falling = nullptr;
    GameMatch3::Match3GridDrawer* gridDrawer = nullptr;
    GameMatch3::KeyPieces* keyPieces = nullptr;
    bool active = false;
};

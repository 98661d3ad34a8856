/*
 * Clears the grid by sending its elements off the play area. start takes them from the grid and
 * the falling columns and hands each to flyAway, which wraps it in a graphic with a move effector;
 * update advances the flights and isDone tells when they have ended. finish does not check isDone
 * itself: it returns key pieces, deletes the graphics and tells the handler. The graphics own the
 * elements during the flight, so deleting them deletes the elements.
 */
#include "minigames/tiles/match3/match3_shuffle_remover.h"

#include "base/mersenne_twister.h"
#include "effects/effectors.h"
#include "minigames/tiles/match3/key_pieces.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "platform/crt_random.h"

#include <algorithm>

namespace GameMatch3 {

Match3ElementGraphic::Match3ElementGraphic(std::unique_ptr<Match3Element> element,
                                           Match3GridDrawer* gridDrawer)
    : element(std::move(element)), gridDrawer(gridDrawer) {}

Match3ElementGraphic::~Match3ElementGraphic() = default;

int Match3ElementGraphic::getWidth() const {
    const auto image = gridDrawer != nullptr && element ? gridDrawer->elementImage(*element) : nullptr;
    return image ? image->mWidth : 0;
}

int Match3ElementGraphic::getHeight() const {
    const auto image = gridDrawer != nullptr && element ? gridDrawer->elementImage(*element) : nullptr;
    return image ? image->mHeight : 0;
}

void Match3ElementGraphic::draw(Kit::Graphics* g) {
    if (!element) return;
    const Vec2f at = getAbsoluteCenter();
    // The effector moves this graphic, not the element, so the element's position is brought up to
    // date before its particles are drawn.
    element->setPosition(at.x, at.y);
    if (element->particles) element->particles->draw(g);
    // The picture through an image graphic of the same placement: scaled about its centre,
    // sampled half a pixel back as every transformed image is.
    mPicture.setImage(gridDrawer != nullptr ? gridDrawer->elementImage(*element) : nullptr);
    // Colour and scales are copied on each draw, so changes made to this graphic reach the
    // picture.
    mPicture.mColor = mColor;
    mPicture.mXScale = mXScale;
    mPicture.mYScale = mYScale;
    mPicture.setCenter(at.x, at.y);
    mPicture.draw(g);
}

} // namespace GameMatch3

void Match3ShuffleRemover::start(GameMatch3::Match3ShuffleRemoverHandler* shuffleHandler) {
    handler = shuffleHandler;
    active = true;
    for (int x = 0; x < grid->width; ++x)
        for (int y = 0; y < grid->height; ++y)
            if (GameMatch3::Match3Element* element = grid->getCell(x, y)) {
                // The cell is emptied before a unique_ptr takes the element, so the grid is not
                // left pointing at something the flight owns.
                grid->setCell(x, y, nullptr);
                flyAway(std::unique_ptr<GameMatch3::Match3Element>(element));
            }
    if (falling != nullptr) {
        for (auto& list : falling->fallingColumns) {
            for (auto& holder : list)
                flyAway(std::move(holder->element));
            list.clear();
        }
    }
}

void Match3ShuffleRemover::flyAway(std::unique_ptr<GameMatch3::Match3Element> element) {
    if (!element) return;
    // Read before the move below, which leaves element null.
    const Vec2f from(element->centerX, element->centerY);
    boost::intrusive_ptr<GameMatch3::Match3ElementGraphic> flight(
        new GameMatch3::Match3ElementGraphic(std::move(element), gridDrawer));
    flight->setCenter(from.x, from.y);
    // Beyond one side of the 800 × 600 play area, by its 80-pixel margin.
    Vec2f to;
    // 960 and 760 are the area's sides plus 80 at both ends. In case 0 a draw of 500 gives the
    // target (420, -80).
    switch (platform::Rand() % 4) {
    case 0:
        to = Vec2f(Kit::RandFloat(960.0f) - 80.0f, -80.0f);
        break;
    case 1:
        to = Vec2f(Kit::RandFloat(960.0f) - 80.0f, 680.0f);
        break;
    case 2:
        to = Vec2f(-80.0f, Kit::RandFloat(760.0f) - 80.0f);
        break;
    default:
        to = Vec2f(880.0f, Kit::RandFloat(760.0f) - 80.0f);
        break;
    }
    flight->setEffector(graphic::EffectorPtr(new graphic::MoveEffector(
        0.0f, 1.0f, false, from, to, graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand))));
    graphics.push_back(std::move(flight));
}

bool Match3ShuffleRemover::isDone() const {
    return std::all_of(graphics.begin(), graphics.end(),
                       [](const auto& g) { return g->effectorsFinished(); });
}

void Match3ShuffleRemover::update(float dt) {
    for (const auto& flight : graphics)
        flight->updateEffectors(dt);
}

void Match3ShuffleRemover::finish() {
    active = false;
    for (const auto& flight : graphics) {
        // The pieces are reached through the elements, so this loop must run before deleteGraphics
        // destroys them.
        GameMatch3::KeyPiece* piece = flight->element ? flight->element->keyPiece : nullptr;
        if (piece == nullptr) continue;
        piece->setParticles(nullptr);
        piece->graphic->mEffectors.clear();
        if (keyPieces != nullptr) keyPieces->returnToWaiting(piece);
    }
    deleteGraphics();
    if (handler != nullptr) {
        // handler is cleared before the call, so onShuffleDone may start another shuffle without
        // its new handler being wiped afterwards.
        GameMatch3::Match3ShuffleRemoverHandler* told = handler;
        handler = nullptr;
        told->onShuffleDone();
    }
}

void Match3ShuffleRemover::deleteGraphics() {
    graphics.clear();
}

void Match3ShuffleRemover::draw(Kit::Graphics* g) {
    for (const auto& flight : graphics)
        flight->draw(g);
}

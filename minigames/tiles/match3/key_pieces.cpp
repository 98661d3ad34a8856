/*
 * Runs the life of key pieces, from the level data through a grid element to their end place.
 * KeyPieces owns the pieces and moves plain pointers between its waiting and released lists; a
 * collected piece must stay in the released list, because the count on the board is the difference
 * of two list sizes. NewKeyPieceInFalling takes a waiting piece by chance, sets it into an element
 * and starts its appearance. flyTo later replaces those effectors with the flight, which update
 * carries on and finishes at the exact end place.
 */
#include "minigames/tiles/match3/key_pieces.h"

#include "base/mersenne_twister.h"
#include "effects/app_images.h"
#include "effects/effectors.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_document.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_sounds.h"
#include "platform/crt_random.h"

#include <algorithm>

namespace graphic {

ArcMoveVerticalEffector::ArcMoveVerticalEffector(float start, float end, bool forever, float startX,
                                                 float startY, float endX, float endY, float sideX,
                                                 modifiers::ModifierPtr modifier)
    : EffectorWithTimeModifier(start, end, forever, std::move(modifier)), startX(startX), startY(startY),
      endX(endX), endY(endY), sideX(sideX) {}

void ArcMoveVerticalEffector::apply() {
    if (mTarget == nullptr) return;
    const float t = progress();
    const float y = startY + (endY - startY) * t;
    float x;
    // The cosine ease over (π/2, π) is the "dec" curve, over (0, π/2) the "inc" curve.
    if (t < 0.5f)
        x = startX + modifiers::SinDiminish().apply(2.0f * t) * (sideX - startX);
    else
        x = sideX + modifiers::SinExpand().apply(2.0f * (t - 0.5f)) * (endX - sideX);
    mTarget->setCenter(x, y);
}

} // namespace graphic

namespace GameMatch3 {

KeyPiece::KeyPiece(const std::string& imagePath, float scale, float appearScale, float endX, float endY,
                   graphic::Graphic* shadow)
    : graphic(createImageGraphic(imagePath)), shadow(shadow), endX(endX), endY(endY),
      appearScale(appearScale), scale(scale) {
    graphic->setScale(scale);
}

KeyPiece::~KeyPiece() = default;

// Passing null just drops the effect. The position is read from the picture, so the picture must
// be in place before this is called.
void KeyPiece::setParticles(ParticlesWrapperPtr effect) {
    particles = std::move(effect);
    if (particles) {
        const Vec2f at = graphic->getAbsoluteCenter();
        particles->setPosition(at.x, at.y);
    }
}

void KeyPiece::appear() {
    if (AbstractSoundSystem* sounds = effectSounds()) sounds->play("object_spawn");
    // Both effectors are added to whatever the picture already has. Until they finish, drawOverlay
    // draws the picture above the element instead of the element drawing it underneath.
    graphic->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffectorEx(0.0f, 0.5f, false, 0.0f, 255.0f, 0)));
    graphic->addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, 1.0f, false, appearScale, scale)));
}

float KeyPiece::halfWidth() const {
    return graphic->mCenter.x - graphic->mLeftTop.x;
}
float KeyPiece::halfHeight() const {
    return graphic->mCenter.y - graphic->mLeftTop.y;
}

void KeyPiece::flyTo(float sideX) {
    flying = true;
    // Drops the effect the piece had while resting; an effect for the flight must therefore be set
    // after flyTo.
    setParticles(nullptr);
    // Without this, an appearance still in progress would go on changing the scale during the
    // flight.
    graphic->mEffectors.clear();
    const Vec2f from = graphic->getAbsoluteCenter();
    // endX and endY name the top-left corner but the effector moves the centre, so half the size
    // is added: a corner at 600 with a half width of 20 gives 620.
    const Vec2f to(endX + halfWidth(), endY + halfHeight());
    using graphic::modifiers::ModifierPtr;
    // The inc curve 1 − cos(πu/2) starts slowly: it reaches 0.5, and with it sideX, only at two
    // thirds of the window, about 1.33 s.
    graphic->addEffector(graphic::EffectorPtr(
        new graphic::ArcMoveVerticalEffector(0.0f, 2.0f, false, from.x, from.y, to.x, to.y, sideX,
                                             ModifierPtr(new graphic::modifiers::SinExpand))));
    graphic->addEffector(graphic::EffectorPtr(
        new graphic::ScaleAdvEffector(0.0f, 1.0f, false, 1.0f, 4.0f, false, 1.0f, 1.0f, false,
                                      ModifierPtr(new graphic::modifiers::FullArc))));
    // Takes over at 1.0 s with the width factor 4 at which the first effector ends, so the width
    // does not jump.
    graphic->addEffector(graphic::EffectorPtr(
        new graphic::ScaleAdvEffector(1.0f, 2.0f, false, 4.0f, 1.0f, false, 1.0f, 1.0f, false,
                                      ModifierPtr(new graphic::modifiers::FullArc))));
}

void KeyPiece::update(float dt) {
    if (flying) {
        AbstractSoundSystem* sounds = effectSounds();
        // Tested before the effectors advance, so the final placement happens in the update after
        // the one that ends the flight. flying stays set, and each later update places the piece
        // again.
        if (graphic->effectorsFinished()) {
            graphic->setCenter(endX + halfWidth(), endY + halfHeight());
            if (sounds != nullptr) sounds->setVolume("object_fly", 0.0f);
        } else if (sounds != nullptr) {
            sounds->setVolume("object_fly", 1.0f);
        }
    }
    graphic->updateEffectors(dt);
    if (particles) {
        // Read after the effectors have moved the picture, so that the particles do not lag one
        // step behind.
        const Vec2f at = graphic->getAbsoluteCenter();
        particles->setPosition(at.x, at.y);
        particles->update(dt);
    }
}

void KeyPiece::drawOverlay(Kit::Graphics* g) {
    if (shadow != nullptr) {
        const Vec2f at = graphic->getAbsoluteCenter();
        // One shadow graphic serves all pieces of the set, so it has to be moved to this piece
        // before each draw.
        shadow->setCenter(at.x, at.y);
        shadow->draw(g);
    }
    if (!graphic->effectorsFinished()) {
        if (particles) particles->draw(g);
        graphic->draw(g);
    }
}

KeyPieces::KeyPieces(const std::string& levelPath) {
    XmlDocument document;
    if (document.load(levelPath)) load(document.child("KeyPieces"));
}

KeyPieces::~KeyPieces() = default;

void KeyPieces::load(const XmlNode& node) {
    maxAtATime = node.getInt("max_at_a_time");
    // Must come before the loop, as each piece stores the raw shadow pointer.
    shadow.reset(createImageGraphic(node.getString("shadow_path")));
    const float appearScale = node.getFloat("appear_scale");
    const float scale = node.getFloat("scale");
    for (XmlNode piece = node.child("piece"); piece.isValid(); piece.next()) {
        const XmlNode end = piece.child("endpos");
        allPieces.push_back(std::make_unique<KeyPiece>(piece.getString("path"), scale, appearScale,
                                                       end.getFloat("x"), end.getFloat("y"), shadow.get()));
        // The pointer stays valid when allPieces grows, because the vector moves the unique_ptr
        // and not the piece.
        waitingPieces.push_back(allPieces.back().get());
    }
    const XmlNode onElement = node.child("KeyPieceOnElementParticles");
    if (onElement.isValid()) onElementParticles.reset(new ParticlesWrapper(onElement.getString("path")));
    const XmlNode fly = node.child("KeyPieceFlyParticles");
    if (fly.isValid()) flyParticles.reset(new ParticlesWrapper(fly.getString("path")));
}

int KeyPieces::onBoardCount() const {
    // Each size is converted before the subtraction to keep it signed. With 5 released and 3
    // collected, 2 are on the board.
    return static_cast<int>(releasedPieces.size()) - static_cast<int>(collectedPieces.size());
}

KeyPiece* KeyPieces::takeRandomPiece() {
    if (waitingPieces.empty() || onBoardCount() >= maxAtATime) return nullptr;
    // With 5 waiting pieces, a random value of 17 picks index 2. The check above keeps the divisor
    // from being 0.
    const std::size_t i = static_cast<std::size_t>(platform::Rand()) % waitingPieces.size();
    KeyPiece* piece = waitingPieces[i];
    waitingPieces.erase(waitingPieces.begin() + static_cast<std::ptrdiff_t>(i));
    releasedPieces.push_back(piece);
    return piece;
}

ParticlesWrapperPtr KeyPieces::newOnElementParticles() const {
    return onElementParticles ? onElementParticles->clone() : nullptr;
}

ParticlesWrapperPtr KeyPieces::newFlyParticles() const {
    return flyParticles ? flyParticles->clone() : nullptr;
}

// Leaving the released list lowers onBoardCount, which frees a place for another piece. The piece
// is appended even if it was not found there, so pass only a released, uncollected one, or it
// could be waiting twice.
void KeyPieces::returnToWaiting(KeyPiece* piece) {
    const auto released = std::find(releasedPieces.begin(), releasedPieces.end(), piece);
    if (released != releasedPieces.end()) releasedPieces.erase(released);
    waitingPieces.push_back(piece);
}

void NewKeyPieceInFalling::tryAttach(Match3Element* element) {
    if (element == nullptr || element->keyPiece != nullptr || keyPieces == nullptr) return;
    const float r = Kit::RandFloat(1.0f);
    // Written as a negation so that a NaN coefficient also attaches nothing.
    if (!(r < coefficient.coefficient)) return;
    KeyPiece* piece = keyPieces->takeRandomPiece();
    if (piece == nullptr) return;
    // Centres the picture on the element first; setParticles then reads that centre to place the
    // effect.
    element->setKeyPiece(piece);
    piece->setParticles(keyPieces->newOnElementParticles());
    piece->appear();
}

// Looks at the cells only: an element lifted out by GridSwapper is not seen until the exchange
// completes.
bool holdsKeyPiece(const Match3Grid& grid) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if (const Match3Element* e = grid.getCell(x, y); e != nullptr && e->keyPiece != nullptr)
                return true;
    return false;
}

Match3Element* pickKeyPieceTarget(Match3Grid& grid, std::size_t collected, std::size_t total, int tries) {
    const double share = static_cast<double>(collected) / static_cast<double>(total);
    // The target row moves from 0 to the last as pieces are collected: 3 of 10 in a grid of height
    // 8 gives 0.3 × 7 = 2.1, so row 2.
    const int row = static_cast<int>(share * (grid.height - 1));
    for (int i = 0; i < tries; ++i) {
        Match3Element* e = grid.getCell(platform::Rand() % grid.width, row);
        if (e != nullptr && e->keyPiece == nullptr) return e;
    }
    // The random tries may hit the same taken columns again; this scan finds a free element if the
    // row has one.
    for (int x = 0; x < grid.width; ++x) {
        Match3Element* e = grid.getCell(x, row);
        if (e != nullptr && e->keyPiece == nullptr) return e;
    }
    return nullptr;
}

} // namespace GameMatch3

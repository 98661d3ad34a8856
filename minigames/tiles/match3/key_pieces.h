#pragma once

// Key pieces: pictures of parts of an object that rest inside grid elements and, when their
// element is matched, fly in a swinging arc to their own place at the side.
// GameMatch3::KeyPieces holds every piece of a level and decides which may enter the board,
// GameMatch3::KeyPiece is one piece with its animations, graphic::ArcMoveVerticalEffector is
// the flight path and GameMatch3::NewKeyPieceInFalling puts a piece into an element with a
// given probability.

#include "effects/effector.h"
#include "effects/image_graphics.h"
#include "effects/particles_wrapper.h"
#include "minigames/tiles/match3/match3_element.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class XmlNode;

namespace graphic {

// Moves its target's centre from start to end over its window: y straight, x out to sideX in
// the first half of the (modified) progress, slowing down (start + sin(πt)·(side − start)),
// then back in to end, speeding up (side + (1 − cos(π(t − ½)))·(end − side)).
class ArcMoveVerticalEffector : public EffectorWithTimeModifier {
public:
    ArcMoveVerticalEffector(float start, float end, bool forever, float startX, float startY, float endX,
                            float endY, float sideX, modifiers::ModifierPtr modifier);
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override {
        return EffectorPtr(new ArcMoveVerticalEffector(*this));
    }

    float startX;
    float startY;
    float endX;
    float endY;
    float sideX;
};

} // namespace graphic

namespace GameMatch3 {

class Match3Grid;

class KeyPiece {
public:
    // The picture at the normal scale, no particles, not flying. The shadow is the set's.
    KeyPiece(const std::string& imagePath, float scale, float appearScale, float endX, float endY,
             graphic::Graphic* shadow);
    virtual ~KeyPiece();
    KeyPiece(const KeyPiece&) = delete;
    KeyPiece& operator=(const KeyPiece&) = delete;

    // Deletes the old effect; the new one (or none) is moved to the picture's centre + offset.
    void setParticles(ParticlesWrapperPtr effect);
    // Plays "object_spawn"; alpha 0 → 255 over [0, 0.5] s, scale appearScale → scale over
    // [0, 1.0] s.
    void appear();
    // Sets the piece free: an arc over [0, 2.0] s (the "inc" curve) from where it stands to
    // its end place by way of sideX, widening to 4 × its width at 1.0 s and back (the "smooth"
    // curve).
    void flyTo(float sideX);
    // While flying: once the flight is over the top-left corner is put exactly at the end
    // place and "object_fly" set to volume 0.0, else to 1.0. Then the effectors and the
    // particles (moved along).
    void update(float dt);
    // The shared shadow on the piece; while the piece appears or flies also its particles and
    // its picture on top.
    void drawOverlay(Kit::Graphics* g);
    // Half the drawn size: the picture's centre minus its top-left corner.
    [[nodiscard]] float halfWidth() const;
    [[nodiscard]] float halfHeight() const;

    boost::intrusive_ptr<graphic::ImageGraphic> graphic;
    graphic::Graphic* shadow = nullptr; // the set's, not owned
    float endX = 0;
    float endY = 0;
    ParticlesWrapperPtr particles;
    bool flying = false;
    float appearScale = 1;
    float scale = 1;
};

class KeyPieces {
public:
    KeyPieces() = default;
    // The level file's "KeyPieces"; nothing when the file does not load.
    explicit KeyPieces(const std::string& levelPath);
    virtual ~KeyPieces();
    KeyPieces(const KeyPieces&) = delete;
    KeyPieces& operator=(const KeyPieces&) = delete;

    // "max_at_a_time", "shadow_path", "appear_scale", "scale", every child "piece" ("path",
    // child "endpos" with "x" and "y"; none ends at (0, 0)), "KeyPieceOnElementParticles"
    // and "KeyPieceFlyParticles" ("path").
    void load(const XmlNode& node);
    // Null without a waiting piece or with maxAtATime pieces on the board (released and not
    // collected); otherwise the waiting piece at rand() % waiting count (the 15-bit runtime
    // generator), moved to the released list.
    [[nodiscard]] KeyPiece* takeRandomPiece();
    // Copies of the prototypes (none when a file did not load).
    [[nodiscard]] ParticlesWrapperPtr newOnElementParticles() const;
    [[nodiscard]] ParticlesWrapperPtr newFlyParticles() const;
    // Released and not collected.
    [[nodiscard]] int onBoardCount() const;
    // A shuffle sends a resting piece back: out of the released list, onto the waiting list.
    void returnToWaiting(KeyPiece* piece);

    std::vector<std::unique_ptr<KeyPiece>> allPieces;
    std::vector<KeyPiece*> waitingPieces;
    std::vector<KeyPiece*> releasedPieces;
    std::vector<KeyPiece*> collectedPieces;
    boost::intrusive_ptr<graphic::ImageGraphic> shadow;
    int maxAtATime = 0;
    ParticlesWrapperPtr onElementParticles;
    ParticlesWrapperPtr flyParticles;
};

class BaseKeyPieceAdder {
public:
    virtual void tryAttach(Match3Element* element) = 0;

protected:
    ~BaseKeyPieceAdder() = default;
};

// Puts a waiting piece into an element with the probability of its coefficient.
class NewKeyPieceInFalling final : public BaseKeyPieceAdder {
public:
    NewKeyPieceInFalling(float coefficient, KeyPieces* keyPieces)
        : coefficient(coefficient), keyPieces(keyPieces) {}
    // Nothing without an element or when it carries a piece; r = Kit::RandFloat(1.0) and
    // nothing unless r < coefficient; then a piece taken, set in, given its particles, shown.
    void tryAttach(Match3Element* element) override;

    im::RandomCoeff coefficient;
    KeyPieces* keyPieces = nullptr; // not owned
};

// Whether an element of the grid holds a key piece.
[[nodiscard]] bool holdsKeyPiece(const Match3Grid& grid);

// The element that receives the next key piece: in the row of the collected share of all pieces,
// trunc(collected ÷ total × (height − 1)), the first free element of up to `tries` random columns
// (the platform's rand()), else the first free one from the left; null when the row has none.
// `total` must be above 0 and the grid at least one column wide.
[[nodiscard]] Match3Element* pickKeyPieceTarget(Match3Grid& grid, std::size_t collected, std::size_t total,
                                                int tries);

} // namespace GameMatch3

#pragma once

// The match-3 element and what it is drawn from: GameMatch3::Match3Element (one element in
// or on its way to a cell, with its picture, optional shadow, optional key piece and optional
// sparkle), GameMatch3::Match3Drawer (the pictures of every type, read from the level's
// "Element" entries) and Match3ElementTypes (the weighted table new elements are drawn from).

#include "effects/image_graphics.h"
#include "effects/particles_wrapper.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class XmlDocument;

namespace Kit {
class Graphics;
class Image;
} // namespace Kit

namespace im {

// A probability coefficient in [0, 1], read from data.
class RandomCoeff {
public:
    explicit RandomCoeff(float coefficient = 0) : coefficient(coefficient) {}
    virtual ~RandomCoeff() = default;
    float coefficient;
};

} // namespace im

namespace GameMatch3 {

class KeyPiece;
class Match3Drawer;

struct Match3ElementImage {
    boost::intrusive_ptr<Kit::Image> image; // null when the file did not load
    int width = 0;
    int height = 0;
};

class Match3Element {
public:
    // Cell (−1, −1) until placed; the picture is the drawer's for the type (none without a
    // drawer or a record), and the shadow graphic exists only for types with a shadow picture.
    Match3Element(std::string type, float shadowOffsetX, float shadowOffsetY, Match3Drawer* drawer);
    // Deletes the graphics and the particles, never the key piece.
    virtual ~Match3Element();
    Match3Element(const Match3Element&) = delete;
    Match3Element& operator=(const Match3Element&) = delete;

    // Moves the picture, the shadow (by its offset), the key piece and the particles.
    void setPosition(float x, float y);
    // Deletes the old effect; the new one (or none) is moved to the element's centre.
    void setParticles(ParticlesWrapperPtr effect);
    void setKeyPiece(KeyPiece* piece);
    // 1. finished particles are deleted, 2. else updated, 3. the key piece, 4. the effectors
    // of the picture and the shadow.
    void update(float dt);
    // The shadow (when the type has one), then the picture, both chosen afresh so attaching
    // or detaching a key piece changes the picture at the next draw.
    void drawImages(Kit::Graphics* g);
    // A resting key piece (its particles, then its picture), the element's particles, the
    // shadow and picture, then the piece's overlay: the piece lies under the see-through
    // picture with its shadow on top.
    void draw(Kit::Graphics* g);

    std::string type;
    int column = -1;
    int row = -1;
    KeyPiece* keyPiece = nullptr; // not owned
    float centerX = 0;
    float centerY = 0;
    ParticlesWrapperPtr particles;
    boost::intrusive_ptr<graphic::SharedImageGraphic> graphic;
    boost::intrusive_ptr<graphic::SharedImageGraphic> shadowGraphic; // null without a shadow picture
    float shadowOffsetX = 0;
    float shadowOffsetY = 0;
    Match3Drawer* drawer = nullptr; // not owned
};

// The pictures of every element type: normal, see-through ("empty", shown while the element
// carries a key piece) and shadow, each with the size the level gives.
class Match3Drawer {
public:
    Match3Drawer() = default;
    // Every top-level "Element" in order: "type", "path", "empty_path", "width", "height" and,
    // only where the attribute exists, "shadow_path". A later entry of a type replaces its
    // records.
    explicit Match3Drawer(const XmlDocument& document);
    virtual ~Match3Drawer() = default;

    // The empty picture while the element carries a key piece, else the normal one.
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> getImage(const Match3Element& element) const;
    // Null for a type without a record.
    [[nodiscard]] const Match3ElementImage* normalRecord(const std::string& type) const;
    [[nodiscard]] const Match3ElementImage* emptyRecord(const std::string& type) const;
    [[nodiscard]] const Match3ElementImage* shadowRecord(const std::string& type) const;

    std::map<std::string, std::unique_ptr<Match3ElementImage>> normalImages;
    std::map<std::string, std::unique_ptr<Match3ElementImage>> shadowImages;
    std::map<std::string, std::unique_ptr<Match3ElementImage>> emptyImages;
};

} // namespace GameMatch3

// The weighted table new elements are drawn from.
class Match3ElementTypes {
public:
    void add(const std::string& type, float weight);
    [[nodiscard]] float totalWeight() const;
    [[nodiscard]] std::unique_ptr<GameMatch3::Match3Element> createElement(const std::string& type) const;
    // r = Kit::RandFloat(total) (the framework's Mersenne Twister); walking the table while the
    // running sum is at most r, the last type entered is chosen: r on a boundary goes to the
    // later type, and a type of weight 0 is chosen only when no later type can be. An empty
    // table answers none (one log line): such a level cannot be filled.
    [[nodiscard]] std::unique_ptr<GameMatch3::Match3Element> createRandomElement() const;
    // The type chosen for a given r, the table walk of createRandomElement.
    [[nodiscard]] std::size_t chooseIndex(float r) const;
    // The position of the element's type; 0 for a type not in the table (per-type effects
    // fall back to the first).
    [[nodiscard]] std::size_t indexOf(const GameMatch3::Match3Element& element) const;

    std::vector<std::string> types;
    std::vector<float> weights;
    float shadowOffsetX = 0;
    float shadowOffsetY = 0;
    GameMatch3::Match3Drawer* drawer = nullptr; // not owned

private:
    mutable bool mReportedEmpty = false; // the empty table is logged once
};

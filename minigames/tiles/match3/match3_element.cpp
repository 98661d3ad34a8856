/*
 * Builds, moves and draws single match-3 elements and chooses the types of new ones.
 * Match3ElementTypes draws a type by weight and creates an element bound to its drawer; the
 * element asks that Match3Drawer for its pictures by type name at each draw, so it follows changes
 * such as a key piece being attached. The drawer and the key piece are plain pointers and must
 * outlive their use by the element.
 */
#include "minigames/tiles/match3/match3_element.h"

#include "base/logger.h"
#include "base/mersenne_twister.h"
#include "game/app_images.h"
#include "game/xml_document.h"
#include "minigames/tiles/match3/key_pieces.h"

#include <utility>

namespace GameMatch3 {

Match3Element::Match3Element(std::string type, float shadowOffsetX, float shadowOffsetY, Match3Drawer* drawer)
    : type(std::move(type)), shadowOffsetX(shadowOffsetX), shadowOffsetY(shadowOffsetY), drawer(drawer) {
    // getImage reads type and keyPiece of this half-built element; both are already initialised
    // here, keyPiece to null, so the normal picture is chosen.
    graphic.reset(new graphic::SharedImageGraphic(drawer != nullptr ? drawer->getImage(*this) : nullptr));
    if (drawer != nullptr) {
        // The parameter of the same name has been moved from, so the member must be read.
        if (const Match3ElementImage* shadow = drawer->shadowRecord(this->type))
            shadowGraphic.reset(new graphic::SharedImageGraphic(shadow->image));
    }
}

Match3Element::~Match3Element() = default;

// Changes only what is drawn, not column and row. An attached key piece has its picture moved
// here, while its own particles catch up in KeyPiece::update.
void Match3Element::setPosition(float x, float y) {
    centerX = x;
    centerY = y;
    graphic->setCenter(x, y);
    if (shadowGraphic) shadowGraphic->setCenter(x + shadowOffsetX, y + shadowOffsetY);
    if (keyPiece != nullptr) keyPiece->graphic->setCenter(x, y);
    if (particles) particles->setPosition(x, y);
}

void Match3Element::setParticles(ParticlesWrapperPtr effect) {
    particles = std::move(effect);
    if (particles) particles->setPosition(centerX, centerY);
}

void Match3Element::setKeyPiece(KeyPiece* piece) {
    keyPiece = piece;
    if (keyPiece != nullptr) keyPiece->graphic->setCenter(centerX, centerY);
}

// An attached key piece advances only through this call, so a piece that has been detached must be
// updated by whoever takes it over.
void Match3Element::update(float dt) {
    if (particles) {
        if (particles->isFinished())
            deleteParticlesWrapper(particles);
        else
            particles->update(dt);
    }
    if (keyPiece != nullptr) keyPiece->update(dt);
    graphic->updateEffectors(dt);
    if (shadowGraphic) shadowGraphic->updateEffectors(dt);
}

void Match3Element::drawImages(Kit::Graphics* g) {
    if (drawer == nullptr) return;
    if (const Match3ElementImage* shadow = drawer->shadowRecord(type); shadow != nullptr && shadowGraphic) {
        shadowGraphic->setImage(shadow->image);
        shadowGraphic->draw(g);
    }
    graphic->setImage(drawer->getImage(*this));
    graphic->draw(g);
}

void Match3Element::draw(Kit::Graphics* g) {
    // A piece whose effectors still run is skipped here and drawn on top by drawOverlay, so its
    // picture appears once per draw, either below or above the element.
    if (keyPiece != nullptr && keyPiece->graphic->effectorsFinished()) {
        if (keyPiece->particles) keyPiece->particles->draw(g);
        keyPiece->graphic->draw(g);
    }
    if (particles) particles->draw(g);
    drawImages(g);
    if (keyPiece != nullptr) keyPiece->drawOverlay(g);
}

namespace {

// The size comes from the level entry and not from the image. A record exists even when its image
// did not load, so a record that is found may still hold a null image.
std::unique_ptr<Match3ElementImage> makeRecord(const std::string& path, int width, int height) {
    auto record = std::make_unique<Match3ElementImage>();
    record->image = loadImage(path);
    record->width = width;
    record->height = height;
    return record;
}

const Match3ElementImage* findRecord(const std::map<std::string, std::unique_ptr<Match3ElementImage>>& map,
                                     const std::string& type) {
    // Uses find so that asking for an unknown type adds no entry. The map keeps ownership of the
    // record returned.
    const auto found = map.find(type);
    return found != map.end() ? found->second.get() : nullptr;
}

} // namespace

Match3Drawer::Match3Drawer(const XmlDocument& document) {
    for (XmlNode element = document.child("Element"); element.isValid(); element.next()) {
        const std::string type = element.getString("type");
        const int width = element.getInt("width");
        const int height = element.getInt("height");
        normalImages[type] = makeRecord(element.getString("path"), width, height);
        emptyImages[type] = makeRecord(element.getString("empty_path"), width, height);
        // When a type is listed twice and the later entry has no shadow, the earlier shadow is
        // erased rather than kept with the new pictures.
        if (element.hasAttribute("shadow_path"))
            shadowImages[type] = makeRecord(element.getString("shadow_path"), width, height);
        else
            shadowImages.erase(type);
    }
}

boost::intrusive_ptr<Kit::Image> Match3Drawer::getImage(const Match3Element& element) const {
    const Match3ElementImage* record =
        element.keyPiece != nullptr ? emptyRecord(element.type) : normalRecord(element.type);
    // Null can mean either an unknown type or an image that did not load.
    return record != nullptr ? record->image : nullptr;
}

const Match3ElementImage* Match3Drawer::normalRecord(const std::string& type) const {
    return findRecord(normalImages, type);
}
const Match3ElementImage* Match3Drawer::emptyRecord(const std::string& type) const {
    return findRecord(emptyImages, type);
}
const Match3ElementImage* Match3Drawer::shadowRecord(const std::string& type) const {
    return findRecord(shadowImages, type);
}

} // namespace GameMatch3

// Keeps types and weights the same length; chooseIndex uses one index for both.
void Match3ElementTypes::add(const std::string& type, float weight) {
    types.push_back(type);
    weights.push_back(weight);
}

float Match3ElementTypes::totalWeight() const {
    float total = 0;
    for (float weight : weights)
        total += weight;
    return total;
}

// The name is not checked against the table. Offsets and drawer are taken as they are now, so set
// them before creating elements.
std::unique_ptr<GameMatch3::Match3Element> Match3ElementTypes::createElement(const std::string& type) const {
    return std::make_unique<GameMatch3::Match3Element>(type, shadowOffsetX, shadowOffsetY, drawer);
}

// With weights 2, 1, 3 and r = 2.5 the sum goes 0, 2, 3: index 1 is entered last and returned. At
// r = 2 the result is also 1, and an r equal to the total gives the last type. An empty table
// returns 0, which is no valid index, so callers must check first.
std::size_t Match3ElementTypes::chooseIndex(float r) const {
    std::size_t i = 0;
    std::size_t chosen = 0;
    float sum = 0;
    while (i < types.size() && sum <= r) {
        chosen = i;
        sum += weights[i];
        ++i;
    }
    return chosen;
}

std::unique_ptr<GameMatch3::Match3Element> Match3ElementTypes::createRandomElement() const {
    // Needed before types is indexed below. Callers must be ready for null, which comes back each
    // time although the warning is logged once.
    if (types.empty()) {
        if (!mReportedEmpty)
            Kit::GetGameLogger()->Log("Match3", Kit::Logger::Warning,
                                      "no element types: the grid cannot be filled");
        mReportedEmpty = true;
        return nullptr;
    }
    const float r = Kit::RandFloat(totalWeight());
    return createElement(types[chooseIndex(r)]);
}

// A type listed twice gives its first position. A result of 0 does not tell the first type from an
// unknown one.
std::size_t Match3ElementTypes::indexOf(const GameMatch3::Match3Element& element) const {
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == element.type) return i;
    return 0;
}

/*
 * Reads a board's cast into index-aligned lists of figures and placements, then moves the figures
 * together. The constructor leaves the shared figures' settings alone; reset copies them in, so it
 * has to run before a dialog's first motion. Requests such as selectSpeaker or hideAll only start
 * motions. Repeated calls to update carry them on and, once every figure is idle, tell the owner
 * what has ended, while finishAll cuts the motions short.
 */
#include "story/dialogs/characters.h"

#include "base/string_utils.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "scene/level.h"
#include "story/dialogs/base_character.h"
#include "story/dialogs/character_layer.h"
#include "story/dialogs/character_name_table.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace {

// A missing colour reads 0: transparent black.
Kit::Color colorOf(const XmlNode& node) {
    return node.hasAttribute("color") ? ParseColor(node.getString("color")) : Kit::Color(0, 0, 0, 0);
}

// The screenshot behind a dialog is box-blurred with radius "coef" and its brightness divided
// by "dark"; the pair (-1, -1) asks for a plain copy.
constexpr Kit::DataRange kBlurRadius{1, 10, Kit::DataRange::Outside::Clamp};
// Beyond 255 every channel divides to black.
constexpr Kit::DataRange kBlurDarkness{1, 255, Kit::DataRange::Outside::Clamp};

} // namespace

void Characters::readBlur(const XmlNode& blur) {
    // Both values must be -1 for the plain copy. A lone -1 goes through the ranges below and is
    // clamped: "coef" -1 with "dark" 300 gives 1 and 255.
    if (std::string_view(blur.getString("coef")) == "-1" &&
        std::string_view(blur.getString("dark")) == "-1") {
        mBlurCoefficient = -1;
        mDarkness = -1;
        return;
    }
    // A missing value, or one that is no number, gives 1: no more blur or darkening than the
    // screenshot's least.
    mBlurCoefficient = blur.getIntWithin("coef", kBlurRadius, 1);
    mDarkness = blur.getIntWithin("dark", kBlurDarkness, 1);
}

Characters::Characters(const XmlNode& node, CharactersHandler* owner) : mOwner(owner) {
    XmlDocument globals;
    (void)globals.load("globals.xml");
    const XmlNode dialog = globals.child("Dialog");
    mTint = colorOf(dialog.child("char"));
    mBackgroundColor = colorOf(dialog.child("background"));
    const float transitionTime = dialog.child("time").getFloat("range");
    const float dimXScale = dialog.child("x_scale").getFloat("range");
    const float dimYScale = dialog.child("y_scale").getFloat("range");
    const float walkTime = dialog.child("character_walk").getFloat("time");
    readBlur(dialog.child("blur"));

    CharacterNameTable& table = CharacterNameTable::instance();
    for (XmlNode character = node.child("character"); character.isValid(); character.next()) {
        const int index = static_cast<int>(mCharacters.size());
        // "name" wins over "path": with a name the path is not read, and the table looks for a
        // picture by the name alone.
        BaseCharacter* figure =
            character.hasAttribute("name")
                ? table.getFigure(Kit::Utf8ToWide(character.getString("name")), std::string())
                : table.getFigure(std::wstring(), character.getString("path"));
        mCharacters.push_back(figure);
        Placement placement;
        if (figure) {
            placement.walkTime = character.hasAttribute("time") ? character.getFloat("time") : walkTime;
            placement.transitionTime = transitionTime;
            placement.dimXScale = dimXScale;
            placement.dimYScale = dimYScale;
            const Vec2f offset = figure->pictureOffset();
            placement.home = Vec2f(character.getFloat("x") + offset.x, character.getFloat("y") + offset.y);
            // The away point lies "shift" to the side, and its y is larger by half the shift's
            // size whichever the direction: home (350, 200) with shift -200 gives away (150, 300).
            const float shift = character.getFloat("shift");
            placement.away = Vec2f(placement.home.x + shift, placement.home.y + std::fabs(shift * 0.5f));
            placement.reducing =
                character.hasAttribute("enableReducing") ? character.getBool("enableReducing") : true;
        }
        // Pushed for a null figure too, so that one index serves both lists.
        mPlacements.push_back(placement);
        if (character.hasAttribute("insertAfterLayer")) {
            // The figure gets its own CharacterLayer in insertLayers; left visible here, it would
            // be drawn a second time by draw.
            setHidden(index, true);
            mLayerInsertions.emplace_back(index, character.getString("insertAfterLayer"));
        }
        ++mCount;
    }
}

Characters::~Characters() = default;

BaseCharacter* Characters::at(int index) const {
    if (index < 0 || index >= static_cast<int>(mCharacters.size())) return nullptr;
    return mCharacters[static_cast<std::size_t>(index)];
}

BaseCharacter* Characters::getCharacter(int index) {
    return at(index);
}

int Characters::indexOf(const std::wstring& name) const {
    for (std::size_t i = 0; i < mCharacters.size(); ++i)
        if (mCharacters[i] && mCharacters[i]->name() == name) return static_cast<int>(i);
    // One past the end, for which at gives null, so callers need no separate test for an unknown
    // name.
    return static_cast<int>(mCharacters.size());
}

bool Characters::isOnLeft(const std::wstring& name) const {
    const int index = indexOf(name);
    // The null test has to come first, as it keeps an unknown name's index out of mPlacements. The
    // home is read from this cast's placement because the shared figure may hold another board's.
    return at(index) != nullptr && mPlacements[static_cast<std::size_t>(index)].home.x <= 400.0f;
}

BaseCharacter* Characters::currentSpeaker() const {
    return at(mCurrentSpeaker);
}

void Characters::setCurrent(int index) {
    // The old mark is removed before the new one is set, so choosing the same index again leaves
    // the speaker marked.
    if (BaseCharacter* previous = at(mCurrentSpeaker)) previous->mSpeaker = false;
    mCurrentSpeaker = index;
    if (BaseCharacter* current = at(index)) current->mSpeaker = true;
}

void Characters::selectSpeaker(int index) {
    const BaseCharacter* speaker = at(index);
    for (std::size_t i = 0; i < mCharacters.size(); ++i) {
        BaseCharacter* figure = mCharacters[i];
        if (!figure) continue;
        // With homes at x 300, 350 and 600 and index 0, the first figure appears, the second is 50
        // away and walks out, and the third dims. A distance of exactly 100 dims. An index without
        // a figure leaves speaker null, which also guards the placement lookup.
        if (static_cast<int>(i) == index)
            figure->appear();
        else if (speaker && std::fabs(mPlacements[static_cast<std::size_t>(index)].home.x -
                                      mPlacements[i].home.x) < 100.0f)
            figure->disappear();
        else if (!figure->isDimmed())
            figure->dim();
    }
    setCurrent(index);
}

void Characters::setSpeaker(int index) {
    if (index == mCurrentSpeaker) return;
    mSpeakerChangePending = true;
    for (std::size_t i = 0; i < mCharacters.size(); ++i) {
        BaseCharacter* figure = mCharacters[i];
        if (!figure) continue;
        if (static_cast<int>(i) == index)
            figure->highlight();
        else
            figure->dim();
    }
    setCurrent(index);
}

void Characters::hideOthers(int index) {
    for (std::size_t i = 0; i < mCharacters.size(); ++i)
        if (mCharacters[i] && static_cast<int>(i) != index) mCharacters[i]->disappear();
}

void Characters::hideAll() {
    // Set even when no figure is at home to walk out, so update still comes to set mLeft.
    mLeaving = true;
    for (BaseCharacter* figure : mCharacters)
        if (figure) figure->disappear();
}

void Characters::finishAll() {
    // Both answers are taken before finishNow, which clears the flags they rest on.
    const bool appearing = anyAppearing();
    const bool disappearing = anyDisappearing();
    for (BaseCharacter* figure : mCharacters)
        if (figure) figure->finishNow();
    if (!mOwner) return;
    if (appearing) mOwner->charactersAppeared();
    if (disappearing) mOwner->charactersLeft();
}

bool Characters::anyAppearing() const {
    return std::any_of(mCharacters.begin(), mCharacters.end(),
                       [](const BaseCharacter* f) { return f && f->isAppearing(); });
}

bool Characters::anyDisappearing() const {
    return std::any_of(mCharacters.begin(), mCharacters.end(),
                       [](const BaseCharacter* f) { return f && f->isDisappearing(); });
}

bool Characters::anyBusy() const {
    return std::any_of(mCharacters.begin(), mCharacters.end(),
                       [](const BaseCharacter* f) { return f && !f->isIdle(); });
}

void Characters::reset() {
    mLeaving = false;
    mLeft = false;
    for (std::size_t i = 0; i < mCharacters.size(); ++i) {
        BaseCharacter* figure = mCharacters[i];
        if (!figure) continue;
        // Must precede the figure's reset, which moves the picture to mAwayPoint; otherwise that
        // could be the point of another board's cast.
        applyPlacement(i);
        figure->reset();
    }
}

void Characters::applyPlacement(std::size_t index) {
    BaseCharacter* figure = mCharacters[index];
    const Placement& placement = mPlacements[index];
    figure->mWalkTime = placement.walkTime;
    figure->mTransitionTime = placement.transitionTime;
    figure->mDimXScale = placement.dimXScale;
    figure->mDimYScale = placement.dimYScale;
    figure->mTint = mTint;
    figure->mHomePoint = placement.home;
    figure->mAwayPoint = placement.away;
    figure->mReducingEnabled = placement.reducing;
}

void Characters::swapSpeaker(float time, const std::string& particlesPath, int index) {
    // placeAtHome drops earlier effectors before each fade is added. If the index is the current
    // speaker's, the second placeAtHome ends the fade-out at once and only the fade-in runs.
    // mSpeakerChangePending is not set, so a swap does not itself cause speakerChanged.
    if (BaseCharacter* leaver = currentSpeaker()) {
        leaver->placeAtHome();
        leaver->fadeOut(time);
    }
    if (BaseCharacter* comer = at(index)) {
        comer->placeAtHome();
        comer->fadeIn(time);
    }
    if (!particlesPath.empty()) {
        // The particle files use screen-centred coordinates.
        mSwapParticles = ParticlesWrapperPtr(new ParticlesAutoStopWrapper(particlesPath, time));
        mSwapParticles->moveByHalfScreen();
    }
    setCurrent(index);
}

void Characters::setHidden(int index, bool hidden) {
    if (hidden) {
        // Keeps each index in the list at most once. Hiding affects draw only; update still steps
        // the figure.
        if (!isHidden(index)) mHidden.push_back(index);
    } else {
        std::erase(mHidden, index);
    }
}

bool Characters::isHidden(int index) const {
    return std::find(mHidden.begin(), mHidden.end(), index) != mHidden.end();
}

void Characters::update(float dt) {
    // Read before the figures are stepped, because a figure clears its flags in the very update
    // that ends its motion; read later, that ending would go unreported.
    const bool appearing = anyAppearing();
    const bool disappearing = anyDisappearing();
    int idle = 0;
    for (int i = 0; i < mCount; ++i) {
        BaseCharacter* figure = at(i);
        if (!figure) {
            // An entry without a figure counts as idle, or the total could not reach mCount and
            // nothing would be reported.
            ++idle;
            continue;
        }
        figure->update(dt);
        if (figure->isIdle()) ++idle;
    }
    if (mSwapParticles) {
        mSwapParticles->update(dt);
        if (mSwapParticles->isFinished()) mSwapParticles.reset();
    }
    // One moving figure holds back all the reports below; the swap particles are not counted and
    // may play on.
    if (idle != mCount) return;
    if (mOwner && appearing) mOwner->charactersAppeared();
    // Arrival takes precedence: when a speaker's walk-in and a neighbour's walk-out end in the
    // same step, only charactersAppeared is called.
    if (mOwner && disappearing && !appearing) mOwner->charactersLeft();
    if (mLeaving) mLeft = true;
    if (mSpeakerChangePending) {
        // Cleared before the call, so a setSpeaker made from within speakerChanged keeps its own
        // pending mark.
        mSpeakerChangePending = false;
        if (mOwner) mOwner->speakerChanged(mCurrentSpeaker);
    }
}

void Characters::draw(Kit::Graphics* g) {
    // Later characters of the board file are drawn over earlier ones, and the particles over them
    // all.
    for (int i = 0; i < mCount; ++i) {
        BaseCharacter* figure = at(i);
        if (figure && !isHidden(i)) figure->draw(g);
    }
    if (mSwapParticles) mSwapParticles->draw(g);
}

void Characters::insertLayers(ispy::Level& level) {
    for (const auto& [index, layerName] : mLayerInsertions) {
        BaseCharacter* figure = at(index);
        // A null figure still gets a layer, which has an empty name and draws nothing. The level
        // receives the layer, but the layer only points to the figure, so the name table must not
        // be destroyed while the layer can still draw.
        auto layer = std::make_unique<CharacterLayer>(figure);
        layer->setName(figure ? Kit::WideToNarrowLocale(figure->name()) : std::string());
        (void)level.insertLayer(std::move(layer), layerName, 1);
    }
}

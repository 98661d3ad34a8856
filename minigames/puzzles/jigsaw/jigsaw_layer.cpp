/*
 * Runs a jigsaw as one layer of a scene level. Loading takes each piece's picture and shadow
 * layers out of the level into an owned piece, sets up the fix, connect, hint and complete
 * effects, and scatters the loose pieces. The level then drives everything through this layer:
 * mouse calls go on to the puzzle model, whose callbacks start effects, while draw and update
 * serve the pieces first and the effects after them. The effects keep a plain pointer back to the
 * layer, and the complete effect uses it to wind down the others. Call release while the level's
 * layers still exist, because it unhooks the fixed-piece effect from one of them.
 */
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"

#include "base/data_number.h"
#include "base/geometry.h"
#include "boards/board_app.h"
#include "effects/alpha_masks.h"
#include "framework/app/kit_app_base.h"
#include "game/creator_registry.h"
#include "game/xml_node.h"
#include "minigames/puzzles/jigsaw/jigsaw_model.h"
#include "scene/level.h"

#include <algorithm>

namespace {

// Does nothing when there is no application object, so callers need no test of their own.
void setCursor(int number) {
    if (Kit::gAppBase != nullptr) Kit::gAppBase->SetCursor(number);
}

Vec2f absoluteLeftTop(const graphic::Graphic& g) {
    return {g.mOffset.x + g.mLeftTop.x, g.mOffset.y + g.mLeftTop.y};
}

// The registry's product for the element's "class" when it is a T, else a new Default: an
// empty or unregistered class, or one of another kind, gives the default kind.
template <class T, class Default> std::unique_ptr<T> createEffect(const XmlNode& element) {
    // The fallback creator returns null, so an unknown class name arrives below as null and not as
    // an object of some other kind.
    std::unique_ptr<im::FactoryObject> made = getClassRegistry().create(
        element.getString("class"), [] { return std::unique_ptr<im::FactoryObject>(); });
    // Ownership moves only after the cast succeeds. An object of another kind stays with made and
    // is destroyed on return; a null casts to null and also falls through to the default.
    if (auto* wanted = dynamic_cast<T*>(made.get())) {
        static_cast<void>(made.release());
        return std::unique_ptr<T>(wanted);
    }
    return std::make_unique<Default>();
}

} // namespace

// --- the effects ------------------------------------------------------------------------------------

JigSawEffect::~JigSawEffect() = default;

void JigSawEffect::load(JigSawLayer* owner, const XmlNode& element) {
    mOwner = owner;
    mSound = element.getString("sound");
}

void JigSawEffect::playSound() {
    boards::playSound(mSound);
}

// The flag is set before the owner test, so an effect without an owner counts as finished once
// started instead of holding up the end for good.
void JigSawCompleteEffect::start() {
    mStarted = true;
    if (mOwner == nullptr) return;
    mOwner->hintEffect()->hide();
    mOwner->fixEffect()->stop();
    mOwner->connectEffect()->stop();
    playSound();
}

// Waits for the fix and connect effects that start told to stop, so their last particles can fade
// before the puzzle reports its end.
bool JigSawCompleteEffect::isFinished() {
    if (!mStarted) return false;
    if (mOwner == nullptr) return true;
    return mOwner->fixEffect()->isFinished() && mOwner->connectEffect()->isFinished();
}

JigSawParticleEffect::JigSawParticleEffect() = default;

JigSawParticleEffect::~JigSawParticleEffect() = default;

// The loaded system is only a pattern: each start plays a clone of it, so several bursts can run
// at once. When none could be built, both start methods do nothing.
void JigSawParticleEffect::load(JigSawLayer* owner, const XmlNode& element) {
    JigSawEffect::load(owner, element);
    mTemplate = ParticlesAutoStopWrapper::constructFromXml(element);
}

// Centres the burst on the piece: one at (100, 50) measuring 80 by 60 gets its particles at (140,
// 80). The instance has no mask image, as only seams need one.
void JigSawParticleEffect::start(jigsaw::Piece* piece) {
    if (mTemplate == nullptr || piece == nullptr) return;
    ParticlesWrapperPtr copy = mTemplate->clone();
    const Vec2f at = piece->getPosition();
    const Vec2f size = piece->getSize();
    copy->setPosition(at.x + size.x * 0.5f, at.y + size.y * 0.5f);
    copy->restart();
    mInstances.push_back(Instance{nullptr, std::move(copy)});
    playSound();
}

// Spawns particles along the seam between the dropped piece and the pieces it joined. The outlines
// of the whole set go into the overlap builder, the dropped piece serves as the reference, and the
// resulting mask becomes the spawn area.
void JigSawParticleEffect::startSeam(const std::set<jigsaw::Piece*>& pieces, jigsaw::Piece* dropped) {
    auto* reference = dynamic_cast<JigSawLayer::ISpyPiece*>(dropped);
    if (pieces.empty() || reference == nullptr || mTemplate == nullptr) return;
    // Each outline one pixel up and left of its picture, as it is one pixel wider each side.
    const auto corner = [](JigSawLayer::ISpyPiece& p) {
        // The conversion cuts off the fraction before the step of one pixel, so a picture at x
        // 10.7 has its outline at 9.
        const Vec2f at = absoluteLeftTop(*p.graphic());
        return std::pair{Kit::truncToInt32(at.x) - 1, Kit::truncToInt32(at.y) - 1};
    };
    GroupOverlapMask builder;
    for (jigsaw::Piece* piece : pieces)
        if (auto* p = dynamic_cast<JigSawLayer::ISpyPiece*>(piece)) {
            const auto [x, y] = corner(*p);
            builder.addEntry(p->mOutline, x, y);
        }
    const auto [x, y] = corner(*reference);
    builder.setReference(reference->mOutline, x, y);
    boost::intrusive_ptr<Kit::MemoryImage> seam(new Kit::MemoryImage());
    // No value means that no seam came out of the outlines; the join then stays without particles
    // and without sound.
    const std::optional<Kit::Point> centre = GameJigSaw::JigSaw::buildSeamMask(builder, seam.get());
    if (!centre) return;
    ParticlesWrapperPtr copy = mTemplate->clone();
    copy->setPosition(static_cast<float>(centre->mX), static_cast<float>(centre->mY));
    copy->setSpawnMaskFromImage(seam.get(), 10);
    copy->restart();
    // The instance holds a reference to the mask, so the image lasts until update erases the
    // instance.
    mInstances.push_back(Instance{std::move(seam), std::move(copy)});
    playSound();
}

// Finished systems are erased after the step, so one that ends in this step is gone before the
// next draw.
void JigSawParticleEffect::update(float dt) {
    for (Instance& instance : mInstances)
        instance.system->update(dt);
    mInstances.erase(std::remove_if(mInstances.begin(), mInstances.end(),
                                    [](const Instance& instance) { return instance.system->isFinished(); }),
                     mInstances.end());
}

void JigSawParticleEffect::draw(Kit::Graphics* g) {
    for (Instance& instance : mInstances)
        instance.system->draw(g);
}

// The instances stay in the list and leave it through update once they report their end, so update
// must keep running after a stop.
void JigSawParticleEffect::stop() {
    for (Instance& instance : mInstances)
        instance.system->stop();
}

// --- the piece --------------------------------------------------------------------------------------

JigSawLayer::ISpyPiece::~ISpyPiece() = default;

void JigSawLayer::ISpyPiece::moveTo(Vec2f p) {
    // The position reads offset plus top-left: the top-left takes the offset off, so a graphic
    // with an offset stays where it is put instead of drifting by its offset at every move.
    graphic::Graphic* picture = graphic();
    // With an offset of 5, a move to x 100 stores a left-top of 95, and getPosition adds them up
    // to 100 again.
    picture->setLeftTop(p.x - picture->mOffset.x, p.y - picture->mOffset.y);
    if (mShadow) {
        graphic::Graphic* shadow = mShadow->getGraphic();
        shadow->setLeftTop(p.x + mShadowOffset.x - shadow->mOffset.x,
                           p.y + mShadowOffset.y - shadow->mOffset.y);
    }
    jigsaw::Piece::moveTo(p);
}

// A fixed piece refuses every hit, so it cannot be picked up again and does not count as lying
// under the mouse.
bool JigSawLayer::ISpyPiece::hitTest(int x, int y) {
    return !fixed && mLayer->hitTest(x, y);
}

Vec2f JigSawLayer::ISpyPiece::getPosition() {
    return absoluteLeftTop(*graphic());
}

Vec2f JigSawLayer::ISpyPiece::getSize() {
    return {static_cast<float>(graphic()->getWidth()), static_cast<float>(graphic()->getHeight())};
}

// Both layers were taken out of the level, so their update has to come from the piece.
bool JigSawLayer::ISpyPiece::update(float dt) {
    mLayer->update(dt);
    if (mShadow) mShadow->update(dt);
    return true;
}

// --- the layer --------------------------------------------------------------------------------------

JigSawLayer::JigSawLayer()
    : mFixEffect(std::make_unique<JigSawVisualEffect>()),
      mConnectEffect(std::make_unique<JigSawVisualEffect>()),
      mHintEffect(std::make_unique<JigSawHintEffect>()),
      mCompleteEffect(std::make_unique<JigSawCompleteEffect>()) {}

// The fixed-piece effect was taken off its layer in release while that layer still existed;
// the pieces delete their layers.
JigSawLayer::~JigSawLayer() = default;

// May be called repeatedly: the layer pointer is cleared, and a second call finds nothing to
// detach.
void JigSawLayer::detachFixedDraw() {
    if (mFixedLayer != nullptr && mFixedDraw) mFixedLayer->detachEffect(mFixedDraw.get());
    mFixedLayer = nullptr;
}

void JigSawLayer::release() {
    detachFixedDraw();
    // The pieces' layers left the level's list, so the level cannot tell them itself.
    for (const auto& piece : mPieces) {
        auto& shown = static_cast<ISpyPiece&>(*piece);
        shown.mLayer->release();
        if (shown.mShadow) shown.mShadow->release();
    }
}

// The level pointer is stored before the model loads, because createPiece looks up its layers
// through it. Without a node the layer keeps the constructor's default effects and has nothing to
// scatter.
bool JigSawLayer::loadInLevel(ispy::Level* level, const XmlNode* node, const Vec2f& offset) {
    ispy::SpecLayer::loadInLevel(level, node, offset);
    mLevel = level;
    if (node == nullptr) return true;
    Logic::load(*node);

    if (const XmlNode appearance = node->child("Appearance"); appearance.isValid()) {
        const std::string fixedName = appearance.getString("fixed");
        ispy::Layer* target =
            !fixedName.empty() && mLevel != nullptr ? mLevel->findLayer(fixedName) : nullptr;
        if (target != nullptr) {
            // The old effect comes off its layer first, since the next assignment destroys it and
            // the layer would be left with a dangling pointer.
            detachFixedDraw();
            mFixedDraw = std::make_unique<FixedDrawEffect>(this);
            mFixedLayer = target;
            target->attachEffect(mFixedDraw.get());
        }
        mFileOrder = appearance.getBool("original_order");
    }

    const XmlNode fix = node->child("FixEffect");
    // createEffect never returns null, so draw, update and the callbacks use the four effects
    // without testing them.
    mFixEffect = createEffect<JigSawVisualEffect, JigSawVisualEffect>(fix);
    mFixEffect->load(this, fix);
    const XmlNode connect = node->child("ConnectEffect");
    mConnectEffect = createEffect<JigSawVisualEffect, JigSawVisualEffect>(connect);
    mConnectEffect->load(this, connect);
    const XmlNode hint = node->child("HintEffect");
    mHintEffect = createEffect<JigSawHintEffect, JigSawHintEffect>(hint);
    mHintEffect->load(this, hint);
    const XmlNode complete = node->child("CompleteEffect");
    mCompleteEffect = createEffect<JigSawCompleteEffect, JigSawCompleteEffect>(complete);
    mCompleteEffect->load(this, complete);

    scatterPieces();
    return true;
}

// Gives null when the named layer is missing or has no graphic, before anything is detached, so
// the level stays as it was.
std::unique_ptr<jigsaw::Piece> JigSawLayer::createPiece(const XmlNode& element) {
    const std::string layerName = element.getString("layer");
    ispy::Layer* found = mLevel != nullptr && !layerName.empty() ? mLevel->findLayer(layerName) : nullptr;
    if (found == nullptr || found->getGraphic() == nullptr) {
        Kit::LogDataProblem("jigsaw file \"" + element.fileName() + "\": a piece names the layer \"" +
                            layerName + "\", which the scene does not have: no piece");
        return nullptr;
    }
    // The model's own piece serves only to parse the element; its id, fixed flag and links are
    // copied to the piece that can be shown.
    std::unique_ptr<jigsaw::Piece> base = Logic::createPiece(element);
    auto piece = std::make_unique<ISpyPiece>();
    piece->id = base->id;
    piece->fixed = base->fixed;
    piece->links = base->links;

    piece->mLayer = mLevel->detachLayer(layerName);
    if (element.hasAttribute("shadow")) {
        piece->mShadow = mLevel->detachLayer(element.getString("shadow"));
        // A shadow without a graphic is dropped here, which lets moveTo and the offset below use
        // the shadow's graphic unchecked.
        if (piece->mShadow && piece->mShadow->getGraphic() == nullptr) piece->mShadow.reset();
    }
    // The outline object exists even when the picture is no memory image; it then simply stays
    // unfilled.
    piece->mOutline = new Kit::MemoryImage();
    if (auto* source = dynamic_cast<Kit::MemoryImage*>(piece->mLayer->getImage().get()))
        BuildOutlineMask(source, piece->mOutline.get(), 1);
    if (piece->mShadow) {
        const Vec2f s = absoluteLeftTop(*piece->mShadow->getGraphic());
        const Vec2f p = absoluteLeftTop(*piece->graphic());
        // Measured while both layers still stand where the scene put them: a shadow at (108, 112)
        // for a picture at (100, 100) gives (8, 12), which moveTo adds at every move.
        piece->mShadowOffset = Vec2f(s.x - p.x, s.y - p.y);
    }
    return piece;
}

void JigSawLayer::scatterPieces() {
    for (const auto& piece : mPieces)
        if (!piece->fixed) piece->moveTo(mWorkingArea->randomPlace(*piece));
    clearVisited();
}

// The map is sorted by group number, so group −1 comes first and lies beneath the others; inside a
// group the pieces keep the order of mPieces.
std::map<int, std::vector<JigSawLayer::ISpyPiece*>> JigSawLayer::collectGroups() const {
    std::map<int, std::vector<ISpyPiece*>> groups;
    for (const auto& piece : mPieces)
        groups[piece->group].push_back(static_cast<ISpyPiece*>(piece.get()));
    return groups;
}

// Two passes keep a shadow from darkening a picture of the same group. Groups drawn later still
// cast theirs on earlier ones.
void JigSawLayer::drawPieces(Kit::Graphics* g, const std::vector<ISpyPiece*>& pieces) {
    for (ISpyPiece* piece : pieces)
        if (piece->mShadow) piece->mShadow->draw(g);
    for (ISpyPiece* piece : pieces)
        piece->mLayer->draw(g);
}

void JigSawLayer::drawFixed(Kit::Graphics* g) {
    std::vector<ISpyPiece*> fixedPieces;
    // In file order the fixed flag decides, whatever the group; otherwise membership of group −1
    // does.
    for (const auto& piece : mPieces)
        if (mFileOrder ? piece->fixed : piece->group == -1)
            fixedPieces.push_back(static_cast<ISpyPiece*>(piece.get()));
    drawPieces(g, fixedPieces);
}

// With a fixed-piece effect, group −1 is left to that effect's layer. Without one, file order
// draws the fixed pieces first, and otherwise group −1 is simply the first group of the loop.
void JigSawLayer::draw(Kit::Graphics* g) {
    const bool fixedHere = mFixedDraw == nullptr && mFileOrder;
    if (fixedHere) drawFixed(g);
    for (const auto& [group, pieces] : collectGroups()) {
        // Group −1 is drawn by drawFixed: here above, or on the fixed-piece effect's layer.
        if (group == -1 && (fixedHere || mFixedDraw != nullptr)) continue;
        drawPieces(g, pieces);
    }
    clearVisited();
    mFixEffect->draw(g);
    mConnectEffect->draw(g);
    mHintEffect->draw(g);
    mCompleteEffect->draw(g);
}

bool JigSawLayer::update(float dt) {
    for (const auto& piece : mPieces)
        piece->update(dt);
    // The flag makes the complete effect start once only, although isComplete may hold on every
    // later frame. The start comes before the effect updates, so the stops it causes are already
    // seen in this frame.
    if (!mComplete && isComplete()) {
        mCompleteEffect->start();
        mComplete = true;
    }
    mFixEffect->update(dt);
    mConnectEffect->update(dt);
    mHintEffect->update(dt);
    mCompleteEffect->update(dt);
    return true;
}

bool JigSawLayer::hitTest(int x, int y) {
    // The level draws no hidden layer: a hidden jigsaw (hidden by the scene once done, say)
    // must not keep taking the mouse over its area, nor let its unseen pieces be taken.
    if (!Visible) return false;
    // The second test is for pieces lying outside the working area, which could not be grabbed
    // otherwise.
    return mWorkingArea->contains(x, y) || pieceAt(x, y) != nullptr;
}

// Any press hides the hint, even one that hits no piece, and the press always counts as taken.
bool JigSawLayer::mouseDown(int x, int y, int clicks) {
    mHintEffect->hide();
    Logic::mouseDown(x, y, clicks);
    return true;
}

bool JigSawLayer::mouseUp(int x, int y, int) {
    Logic::mouseUp(x, y);
    return true;
}

// Dragging wins over hovering. The choice reads the model's state, so the model must have handled
// the button first.
bool JigSawLayer::afterMouseButton() {
    const bool overPiece = mHovered != nullptr && !mHovered->fixed;
    setCursor(mDragged != nullptr ? kCursorDragging : overPiece ? kCursorOverPiece : kCursorNormal);
    return true;
}

// The flag is set in update, so a solved puzzle cannot report its end before the next update has
// started the complete effect.
bool JigSawLayer::isFinished() {
    return mComplete && mCompleteEffect->isFinished();
}

void JigSawLayer::onPieceFixed(jigsaw::Piece* piece) {
    mFixEffect->start(piece);
}

// Looks first for two pieces still to be joined, then for a loose piece to bring home, and fills
// in two points: the neighbour and the piece, or the piece and its home. False leaves the request
// untouched.
bool JigSawLayer::getHint(ispy::HintRequest& request) {
    if (request.mExtra < 0) return false;
    const auto centre = [](jigsaw::Piece* piece) {
        return static_cast<ISpyPiece*>(piece)->graphic()->getAbsoluteCenter();
    };
    for (const auto& piece : mPieces)
        for (const jigsaw::Link& link : piece->links) {
            if (link.partner != nullptr) continue;
            jigsaw::Piece* neighbour = findPiece(link.id);
            // A link may name a piece that was never made, for instance because its layer was
            // missing; such a link is passed over.
            if (neighbour == nullptr) continue;
            request.mKind = kHintKind;
            request.mPoints.push_back(centre(neighbour));
            request.mPoints.push_back(centre(piece.get()));
            return true;
        }
    for (const auto& piece : mPieces) {
        if (piece->fixed) continue;
        const Vec2f size = piece->getSize();
        request.mKind = kHintKind;
        request.mPoints.push_back(centre(piece.get()));
        // Home is a top-left corner, so half the size is added to match the centre given before:
        // home (200, 100) and size 60 by 40 give (230, 120).
        request.mPoints.push_back(Vec2f(piece->home.x + size.x * 0.5f, piece->home.y + size.y * 0.5f));
        return true;
    }
    return false;
}

namespace jigsaw {

// Must run before a level with a jigsaw loads: createEffect looks up these names, and an
// unregistered one silently gives the default effect.
void registerJigSawLayer() {
    registerWorkingAreas();
    ClassRegistry& classes = getClassRegistry();
    classes.registerClass<JigSawLayer>("jigsaw");
    classes.registerClass<JigSawParticleEffect>("jigsaw_fx_particle");
    classes.registerClass<JigSawHintEffect>("jigsaw_hint");
}

} // namespace jigsaw

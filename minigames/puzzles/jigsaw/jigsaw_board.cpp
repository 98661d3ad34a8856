/*
 * Runs a jigsaw whose pieces are layers taken out of a level's scene. ISpyPiece wraps such a layer
 * with its shadow, JigSawIspy loads, scatters and draws the pieces and turns mouse events into
 * drags, and JigSawLayer puts them back into the scene's drawing order. ConnectHint pulses two
 * groups that belong together, while TbJigSaw runs the timed solution and the closing trail or
 * glide. The level must be loaded before the pieces are made, and piece text must be stamped
 * before they are scattered. Walks over connected pieces share the visited marks, so they are
 * cleared after use.
 */
#include "minigames/puzzles/jigsaw/jigsaw_board.h"

#include "base/color_blend.h"
#include "base/data_number.h"
#include "base/logger.h"
#include "boards/board_app.h"
#include "boards/small_hint_shower.h"
#include "effects/alpha_masks.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/time_modifiers.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "scene/highlight_effect.h"
#include "scene/highlight_registry.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace GameJigSaw {

namespace {

void setCursor(int number) {
    if (Kit::gAppBase != nullptr) Kit::gAppBase->SetCursor(number);
}

// The cast is unchecked. It holds because JigSawIspy::createPiece, which makes this board's
// pieces, returns nothing but ISpyPiece objects.
ISpyPiece& asIspy(JigSaw::Piece* piece) {
    return static_cast<ISpyPiece&>(*piece);
}

void deleteClickTarget(ispy::Object* target) {
    delete target;
}

} // namespace

// Adds the offset that effects put on a graphic to its own left top, so the result is where it
// stands now: left top (200, 50) with an offset of (10, 0) gives (210, 50). In the middle of a
// pulse it therefore differs from the resting place.
Vec2f absoluteLeftTop(const graphic::Graphic& graphic) {
    return {graphic.mOffset.x + graphic.mLeftTop.x, graphic.mOffset.y + graphic.mLeftTop.y};
}

// --- ISpyPiece ----------------------------------------------------------------------------------------

std::unique_ptr<ISpyPiece> ISpyPiece::create(const XmlNode& element, ispy::Level* level) {
    const std::string layerName = element.getString("layer");
    // Both the layer and its graphic are checked before anything is detached, so a piece that is
    // refused leaves the scene as it was. The caller gets null.
    if (level == nullptr || layerName.empty() || level->findLayer(layerName) == nullptr ||
        level->findLayer(layerName)->getGraphic() == nullptr) {
        Kit::LogDataProblem("jigsaw file \"" + element.fileName() + "\": a piece names the layer \"" +
                            layerName + "\", which the scene does not have: no piece");
        return nullptr;
    }
    auto piece = std::make_unique<ISpyPiece>();
    piece->id = element.getInt("id");
    piece->fixed = element.getBool("fixed");
    // Links start open, with a null partner. Hints and connectAll look for exactly that null to
    // find joins still to be made.
    for (const std::int32_t id : parseConnectIds(element.getString("connect")))
        piece->links.push_back(jigsaw::Link{id, 0.0f, 0.0f, nullptr});

    const std::string shadowName = element.getString("shadow");
    if (!shadowName.empty()) piece->shadow = level->detachLayer(shadowName);
    // A shadow layer without a graphic has already left the scene here and is dropped with the
    // reset, so the rest of the code can rely on a shadow having a graphic.
    if (piece->shadow && piece->shadow->getGraphic() == nullptr) piece->shadow.reset();
    piece->layer = level->detachLayer(layerName);

    piece->outline = new Kit::MemoryImage();
    // When the layer's image is not a MemoryImage the outline stays a newly made, unfilled image;
    // it is never null, which the seam mask relies on.
    if (auto* source = dynamic_cast<Kit::MemoryImage*>(piece->layer->getImage().get()))
        JigSaw::buildOutline(source, piece->outline.get());
    if (piece->shadow) {
        const Vec2f s = absoluteLeftTop(*piece->shadow->getGraphic());
        const Vec2f p = absoluteLeftTop(*piece->graphic());
        // Measured while both layers still stand as the scene placed them: a shadow at (105, 208)
        // and a piece at (100, 200) give (5, 8), which moveTo adds from then on.
        piece->shadowOffset = Vec2f(s.x - p.x, s.y - p.y);
    }
    return piece;
}

ISpyPiece::~ISpyPiece() = default;

// Takes the new left top of the piece. The shadow is placed from the same point rather than from
// its own old place, so repeated moves cannot make the two drift apart.
void ISpyPiece::moveTo(Vec2f p) {
    graphic()->setLeftTop(p.x, p.y);
    if (graphic::Graphic* s = shadowGraphic()) s->setLeftTop(p.x + shadowOffset.x, p.y + shadowOffset.y);
    PieceCore::moveTo(p);
}

// A fixed piece is never hit, whatever the point, so it cannot be picked up through this test.
bool ISpyPiece::hitTest(int x, int y) {
    return !fixed && layer->hitTest(x, y);
}

Vec2f ISpyPiece::getPosition() {
    return absoluteLeftTop(*graphic());
}

Vec2f ISpyPiece::getSize() {
    return {static_cast<float>(graphic()->getWidth()), static_cast<float>(graphic()->getHeight())};
}

bool ISpyPiece::update(float seconds) {
    layer->update(seconds);
    if (shadow) shadow->update(seconds);
    return true;
}

// The piece's graphic comes first and the shadow, if there is one, second. Effects that must treat
// both alike loop over this list.
std::vector<graphic::Graphic*> ISpyPiece::graphics() const {
    std::vector<graphic::Graphic*> all{graphic()};
    if (graphic::Graphic* s = shadowGraphic()) all.push_back(s);
    return all;
}

// --- ConnectHint --------------------------------------------------------------------------------------

ConnectHint::ConnectHint() = default;

ConnectHint::~ConnectHint() = default;

// The timer is set to -1, meaning that no hint is running; start gives it the time read here.
void ConnectHint::load(JigSaw* owner, const XmlNode& element) {
    mOwner = owner;
    mTime = element.getFloat("time");
    mTimer = -1.0f;
    for (Group& group : mGroups)
        clear(group);
    // Prepared only: the groups' pulse is the hint's whole show.
    if (const std::string effect = element.getString("effect"); !effect.empty()) {
        mEffect = std::make_unique<ispy::HighlightEffect>();
        mEffect->copyFrom(ispy::findHighlightDefinition(effect));
    }
}

// The targets are owned and deleted here, while the pieces are only pointed at and stay with the
// board.
void ConnectHint::clear(Group& group) {
    group.targets.clear();
    group.pieces.clear();
    group.centres.clear();
}

// Shows two groups to be joined, each built from one piece of the pair; a null piece leaves its
// group empty. All pulses are queued at once as timed effectors, so update only has to count down
// the time.
void ConnectHint::start(std::pair<ISpyPiece*, ISpyPiece*> pair, const std::string& hintName) {
    if (mActive) stop();
    mHintName = hintName;
    mTimer = mTime;
    mActive = true;
    // NaN or a negative time gives no pulse.
    const double wanted = std::floor(static_cast<double>(mTime) * 0.5);
    // One pulse for every two whole seconds: 5 s gives floor(2.5) = 2 pulses with a period of 2.5
    // s, so they fill the time exactly, and 1.5 s gives none. The upper bound keeps the cast in
    // range and limits the number of effectors.
    const int pulses = wanted >= 1.0 ? static_cast<int>(std::min(wanted, 10000.0)) : 0;
    float period = 0.0f;
    float half = 0.0f;
    if (pulses > 0) {
        period = mTime / static_cast<float>(pulses);
        half = period * 0.5f;
    }

    ISpyPiece* starts[2] = {pair.first, pair.second};
    for (int k = 0; k < 2; ++k) {
        Group& group = mGroups[static_cast<std::size_t>(k)];
        clear(group);
        ISpyPiece* first = starts[k];
        if (first == nullptr) continue;
        if (first->hasConnection()) {
            // Depth first from the piece through set partners; the marks bound the walk.
            std::vector<jigsaw::PieceCore*> stack{first};
            first->visited = true;
            while (!stack.empty()) {
                jigsaw::PieceCore* p = stack.back();
                stack.pop_back();
                group.pieces.push_back(static_cast<ISpyPiece*>(p));
                // Links are pushed in reverse because the stack hands back the last one first; the
                // walk thus follows the piece's links in their own order. Marking a piece when it
                // is pushed, not when it is popped, keeps it from entering the stack twice.
                for (auto link = p->links.rbegin(); link != p->links.rend(); ++link)
                    if (link->partner != nullptr && !link->partner->visited) {
                        link->partner->visited = true;
                        stack.push_back(link->partner);
                    }
            }
            // The second group's walk starts from these same marks, so they must be gone before
            // it.
            if (mOwner != nullptr) mOwner->clearVisited();
        } else {
            group.pieces.push_back(first);
        }

        // The limits start inside out, so the first centre replaces all four.
        float minX = std::numeric_limits<float>::max();
        float minY = minX;
        float maxX = std::numeric_limits<float>::lowest();
        float maxY = maxX;
        for (ISpyPiece* p : group.pieces) {
            const Vec2f c = p->graphic()->getAbsoluteCenter();
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        // This is the middle of the box around the centres, not their average: centres at x = 100,
        // 120 and 300 give 200.
        const Vec2f groupCentre((minX + maxX) / 2, (minY + maxY) / 2);

        for (ISpyPiece* p : group.pieces) {
            if (mOwner != nullptr) mOwner->bringToFront(p);
            // The target lists the layer without taking it: the layer keeps its own owner.
            std::unique_ptr<ispy::Object, void (*)(ispy::Object*)> target(new ispy::Object(),
                                                                          deleteClickTarget);
            ispy::Object* previous = p->layer->getObject();
            target->addLayer(p->layer.get());
            p->layer->setObject(previous);
            group.targets.push_back(std::move(target));
            for (graphic::Graphic* g : p->graphics()) {
                // Effects left from an earlier pulse would add to the new ones, and the centre
                // taken next is the point the shift is worked out from.
                g->mEffectors.clear();
                const Vec2f c = g->getAbsoluteCenter();
                group.centres.push_back(c);
                // The shift is 0.2 of the distance from the group's centre because the scale grows
                // by the same 0.2. A piece 50 pixels to the right moves 10 further right as it
                // grows, so the group swells as one picture and its pieces stay joined.
                const Vec2f d((c.x - groupCentre.x) * 0.2f, (c.y - groupCentre.y) * 0.2f);
                float t = 0.0f;
                // With a time of 4 s there are two pulses of 2 s: growing from 0 to 1, shrinking
                // from 1 to 2, then again from 2 to 3 and 3 to 4. Each pulse ends at scale 1 and
                // offset 0, where the next begins.
                for (int i = 0; i < pulses; ++i) {
                    g->addEffector(
                        graphic::EffectorPtr(new graphic::ScaleEffector(t, t + half, false, 1.0f, 1.2f)));
                    g->addEffector(graphic::EffectorPtr(
                        new graphic::ScaleEffector(t + half, t + 2 * half, false, 1.2f, 1.0f)));
                    g->addEffector(
                        graphic::EffectorPtr(new graphic::OffsetEffector(t, t + half, false, Vec2f(), d)));
                    g->addEffector(graphic::EffectorPtr(
                        new graphic::OffsetEffector(t + half, t + 2 * half, false, d, Vec2f())));
                    t += period;
                }
            }
        }
    }
}

// Returns true in the one call that ends the hint, which is the caller's signal to give the hint
// button back; before and after that it returns false.
bool ConnectHint::update(float seconds) {
    if (!mActive) return false;
    if (mOwner != nullptr && Kit::gAppBase != nullptr && Kit::gAppBase->GetWidgetManager() != nullptr) {
        const Kit::WidgetManager& manager = *Kit::gAppBase->GetWidgetManager();
        setCursor(mOwner->pieceAt(manager.mLastMouseX, manager.mLastMouseY) != nullptr ? 1 : 0);
    }
    if (mTimer > 0.0f) mTimer -= seconds;
    // A hint that started with no time, or whose countdown lands exactly on 0, ends here too:
    // otherwise it would stay active for good, with the hint button never given back.
    if (mTimer <= 0.0f) {
        for (Group& group : mGroups)
            clear(group);
        mTimer = -1.0f;
        mActive = false;
        return true;
    }
    return false;
}

// A click on either group cuts the hint short. It only sets the countdown to 0.1 s; the end itself
// is still reported by update, so the button is given back along one path.
void ConnectHint::onClick(int x, int y) {
    if (!mActive || !(mTimer > 0.0f)) return;
    bool hit = false;
    for (const Group& group : mGroups) {
        for (const auto& target : group.targets)
            if (!target->getLayers().empty() && target->getLayers().front()->hitTest(x, y)) {
                hit = true;
                break;
            }
        if (hit) break;
    }
    if (!hit) return;
    mTimer = 0.1f;
    for (const Group& group : mGroups)
        for (ISpyPiece* p : group.pieces)
            for (graphic::Graphic* g : p->graphics()) {
                g->mEffectors.clear();
                // Starts from the scale and offset of this moment, so a piece caught halfway
                // through a pulse eases back without a jump, in the same 0.1 s that the timer has
                // left.
                g->addEffector(
                    graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, 0.1f, false, g->mXScale, 1.0f)));
                g->addEffector(graphic::EffectorPtr(
                    new graphic::OffsetEffector(0.0f, 0.1f, false, g->getOffset(), Vec2f())));
            }
}

void ConnectHint::stop() {
    for (const Group& group : mGroups)
        for (ISpyPiece* p : group.pieces)
            for (graphic::Graphic* g : p->graphics()) {
                // Finishing comes before clearing: dropping the effectors alone would leave a
                // piece at the size and offset it had in mid-pulse.
                g->finishEffectors();
                g->mEffectors.clear();
            }
}

// --- TbJigSaw -------------------------------------------------------------------------------------------

TbJigSaw::~TbJigSaw() = default;

// Reads the two possible endings, the trail and the glide. The scene must already be loaded, since
// the trail's path is moved by its offset.
void TbJigSaw::load(const XmlDocument& document) {
    if (const XmlNode word = document.child("HereWord"); word.isValid()) {
        if (const XmlNode particles = word.child("Particles");
            particles.isValid() && particles.hasAttribute("path"))
            mTrailParticles = particles.getString("path");
        for (XmlNode spline = word.child("Spline"); spline.isValid(); spline.next()) {
            if (std::string_view(spline.getString("id")) != "herewordpath") continue;
            mTrailSpline.loadFromFile(spline.getString("path"));
            if (ispy::Level* scene = mBoard->getLevel()) {
                const Vec2f offset = scene->getOffset();
                mTrailSpline.translate(Kit::truncToInt32(offset.x), Kit::truncToInt32(offset.y), true);
            }
        }
    }
    // A board that fixes pieces to their places ends with the picture where it belongs, so only a
    // board without fixing glides it to the target.
    mGlideEnabled = !mBoard->fixToPlace();
    mGlideTarget = Kit::Point{kDefaultTargetX, kDefaultTargetY};
    if (const XmlNode assembled = document.child("AssembledImage"); assembled.isValid()) {
        if (assembled.hasAttribute("center")) {
            const IntPair target = parseIntPair(assembled.getString("center"));
            mGlideTarget = Kit::Point{target.first, target.second};
        }
        // Read for the data's sake; the glide keeps its two seconds.
        mAssembledDuration = assembled.hasAttribute("duration") ? assembled.getFloat("duration") : 1.0f;
    }
}

void TbJigSaw::draw(Kit::Graphics* g) {
    if (mFinale) mFinale->draw(g);
}

// First finishes a running solution once its time is up, then drives the ending. The trail has
// precedence: the glide is considered only when no trail particles are named.
void TbJigSaw::update(float dt) {
    if (!mBoard->isPlayable()) return;
    if (mSolving) {
        mSolveElapsed += dt;
        if (mSolveElapsed >= mSolveDuration) {
            mSolving = false;
            if (mBoard->fixToPlace()) mBoard->fixPieces();
            // The pieces are joined only now, when their move effectors have had the full time to
            // bring them home; connecting depends on their distance from each other.
            connectAll();
        }
    }
    if (mFinale) mFinale->update(dt);
    if (!mBoard->isComplete() || mBoard->wasSkipped()) return;
    if (!mTrailParticles.empty()) {
        if (!mFinale) {
            mFinale =
                new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper(mTrailParticles)));
            mFinale->addEffector(graphic::EffectorPtr(new graphic::MoveAlongSplineEffector(
                0.0f, kTrailSeconds, false, {}, mTrailSpline, -1.0f, -1.0f)));
        }
        // Stopping the emitter at the end of the path does not end the show: isFinished goes on
        // waiting until the wrapper reports that it has finished too.
        if (mFinale->effectorsFinished() && mFinale->getWrapper() != nullptr) mFinale->getWrapper()->stop();
    } else if (mGlideEnabled && !mGlideStarted) {
        // Set before the moves are added, since this branch is reached on each update of a
        // complete board and must queue the glide once.
        mGlideStarted = true;
        const Kit::Rect bounds = assembledBounds();
        const int cx =
            Kit::truncToInt32(static_cast<float>(bounds.mX) + static_cast<float>(bounds.mWidth / 2));
        const int cy =
            Kit::truncToInt32(static_cast<float>(bounds.mY) + static_cast<float>(bounds.mHeight / 2));
        // The shift carries the middle of the picture to the target. Bounds at x = 100 with width
        // 301 have their middle at 100 + 150 = 250, so a target of 512 gives a shift of 262.
        moveAssembled(mGlideTarget.mX - cx, mGlideTarget.mY - cy);
    }
}

// Tells whether the ending has played out. With a trail both the path and the particles must be
// done; with a glide it must have started as well, or a board with no effectors yet would count as
// finished.
bool TbJigSaw::isFinished() {
    if (mFinale)
        return mFinale->effectorsFinished() &&
               (mFinale->getWrapper() == nullptr || mFinale->getWrapper()->isFinished());
    if (mGlideEnabled) return mGlideStarted && movesFinished();
    return true;
}

// Shows the message only when every piece is joined, the board wants the picture in its place and
// no piece is fixed yet: the picture is whole but lies elsewhere. The text is remembered so that
// dropPlaceMessage can recognise it.
void TbJigSaw::checkPlaceCorrectly(const std::set<JigSaw::Piece*>&, JigSaw::Piece*) {
    if (!allFullyConnected() || !mBoard->fixToPlace() || countFixed() != 0) return;
    if (ispy::SmallHintShower* shower = mBoard->getShower()) {
        shower->showMessage(boards::textFor("JIGSAW_PLACE_CORRECTLY"));
        mPlaceMessage = shower->getText();
    }
}

void TbJigSaw::dropPlaceMessage() {
    if (mPlaceMessage.empty()) return;
    // Once the picture is in its place the message is stale: its band and the tab that would
    // open it again go, unless another message has taken the band since.
    if (ispy::SmallHintShower* shower = mBoard->getShower();
        shower != nullptr && shower->getText() == mPlaceMessage)
        shower->reset();
    mPlaceMessage.clear();
}

// Sends each piece home over d seconds; update then makes the joins. A call while a solution is
// running is ignored, so its clock is not restarted. The hint is stopped first, so its pulse is
// over before scales and positions are read.
void TbJigSaw::solve(float d) {
    if (mSolving) return;
    mSolveDuration = d;
    mSolving = true;
    mSolveElapsed = 0.0f;
    if (ConnectHint* hint = mBoard->connectHint()) hint->stop();
    mBoard->disableIdleAndInput();
    for (const auto& base : mBoard->pieces()) {
        ISpyPiece& p = asIspy(base.get());
        for (graphic::Graphic* g : p.graphics()) {
            g->mEffectors.clear();
            g->addEffector(
                graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, d, false, g->mXScale, 1.0f)));
            // Any leftover offset is gone after the first fifth of the time, 0.4 s when d is 2,
            // while the move to the home place takes all of it.
            g->addEffector(graphic::EffectorPtr(
                new graphic::OffsetEffector(0.0f, 0.2f * d, false, g->getOffset(), Vec2f())));
        }
        graphic::Graphic* g = p.graphic();
        const Vec2f c = g->getAbsoluteCenter();
        const Vec2f lt = absoluteLeftTop(*g);
        const float scale = g->mXScale != 0.0f ? g->mXScale : 1.0f;
        // The move works on centres, but home is a left top, so the distance between them is
        // added. Dividing by the scale takes out the current enlargement: 60 pixels at scale 1.2
        // become the 50 of a piece at rest. A scale of 0 counts as 1 to avoid dividing by it.
        const Vec2f to(p.home.x + (c.x - lt.x) / scale, p.home.y + (c.y - lt.y) / scale);
        g->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(0.0f, d, false, c, to)));
        if (graphic::Graphic* s = p.shadowGraphic()) {
            const Vec2f sc = s->getAbsoluteCenter();
            const Vec2f slt = absoluteLeftTop(*s);
            const Vec2f sto(p.home.x + p.shadowOffset.x + (sc.x - slt.x),
                            p.home.y + p.shadowOffset.y + (sc.y - slt.y));
            s->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(0.0f, d, false, sc, sto)));
            // The shadow fades during the last 30 percent of the time, from 1.4 to 2 s when d is
            // 2, as the piece settles into the flat picture.
            s->addEffector(
                graphic::EffectorPtr(new graphic::AlphaEffector(0.7f * d, d, false, 255.0f, 0.0f)));
        }
    }
}

// Joins every open link whose two pieces lie within the board's threshold. Links to an id that the
// board does not have are passed over.
void TbJigSaw::connectAll() {
    mBoard->clearVisited();
    for (const auto& p : mBoard->pieces()) {
        std::set<JigSaw::Piece*> connected;
        for (std::size_t i = 0; i < p->links.size(); ++i) {
            if (p->links[i].partner != nullptr) continue;
            JigSaw::Piece* q = mBoard->findPiece(p->links[i].id);
            if (q != nullptr && p->canConnect(*q, mBoard->threshold())) {
                p->connect(*q);
                connected.insert(q);
                // Cleared after each join so that the next connection starts without marks from
                // this one.
                mBoard->clearVisited();
            }
        }
        checkPlaceCorrectly(connected, p.get());
    }
}

// The box around the pieces that have links; pieces without links are not part of the picture and
// neither count here nor glide.
Kit::Rect TbJigSaw::assembledBounds() const {
    Kit::Rect bounds;
    bool any = false;
    for (const auto& p : mBoard->pieces()) {
        if (p->links.empty()) continue;
        const Kit::Rect r = asIspy(p.get()).graphic()->getScreenRect();
        // The first rectangle is taken as it is. Joining it to the default one could stretch the
        // box towards that rectangle's own position.
        bounds = any ? bounds.Union(r) : r;
        any = true;
    }
    return bounds;
}

// Every graphic, shadows included, gets the same shift over the same time, so the picture keeps
// its shape on the way.
void TbJigSaw::moveAssembled(int dx, int dy) {
    for (const auto& p : mBoard->pieces()) {
        if (p->links.empty()) continue;
        for (graphic::Graphic* g : asIspy(p.get()).graphics()) {
            const Vec2f c = g->getAbsoluteCenter();
            g->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
                0.0f, kGlideSeconds, false, c,
                Vec2f(c.x + static_cast<float>(dx), c.y + static_cast<float>(dy)))));
        }
    }
}

bool TbJigSaw::movesFinished() const {
    for (const auto& p : mBoard->pieces())
        for (graphic::Graphic* g : asIspy(p.get()).graphics())
            if (!g->effectorsFinished()) return false;
    return true;
}

int TbJigSaw::countFixed() const {
    return static_cast<int>(std::count_if(mBoard->pieces().begin(), mBoard->pieces().end(),
                                          [](const auto& p) { return p->fixed; }));
}

bool TbJigSaw::allFullyConnected() const {
    return std::all_of(mBoard->pieces().begin(), mBoard->pieces().end(),
                       [](const auto& p) { return p->isFullyConnected(); });
}

// --- JigSawIspy -----------------------------------------------------------------------------------------

JigSawIspy::JigSawIspy(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml), TbJigSaw(this) {}

JigSawIspy::~JigSawIspy() {
    // The hint goes first because its click targets list layers that belong to the pieces, and
    // those must still exist when the targets are deleted.
    mConnectHint.reset();
    mFixEffects.clear();
    mSeamEffects.clear();
    mFixParticles.reset();
}

// The piece takes its layers out of the level, so the level must already be loaded; with a null
// level no piece is made.
std::unique_ptr<JigSaw::Piece> JigSawIspy::createPiece(const XmlNode& element) {
    return ISpyPiece::create(element, level.get());
}

void JigSawIspy::readLevelSettings(const std::string& levelPath, const XmlDocument&) {
    IspyLevelContainer::loadLevel(levelPath, mSceneMeta);
}

// The order matters: JigSaw::load makes the pieces that all later steps work on, the text is
// stamped next, and only then are the pieces scattered.
void JigSawIspy::loadBoard(const XmlDocument& doc, const XmlDocument& interfaceDocument) {
    JigSaw::load(doc);
    const XmlNode root = doc.child("JigSaw");
    if (level) {
        // The level owns the new layer and mLayer only points to it. Its place in the scene
        // decides what is drawn behind and in front of the pieces.
        mLayer = static_cast<JigSawLayer*>(
            level->insertLayer(std::make_unique<JigSawLayer>(this), root.getString("after"), 1));
    }
    if (const XmlNode fix = root.child("FixParticles"); fix.isValid())
        mFixParticles = ParticlesAutoStopWrapper::constructFromXml(fix);
    if (const XmlNode hint = root.child("Hint"); hint.isValid()) {
        const std::string name = hint.getString("layer");
        ispy::Layer* found = level ? level->findLayer(name) : nullptr;
        if (found == nullptr || found->getGraphic() == nullptr) {
            Kit::LogWarning("JigSaw",
                            "the hint names the layer \"%s\", which the scene does not have: no hint layer",
                            name.c_str());
        } else {
            mHintLayer = found;
            graphic::Graphic& g = *found->getGraphic();
            mHintCentre = g.getAbsoluteCenter();
            const Vec2f lt = absoluteLeftTop(g);
            // The level gives the target as a left top, but the layer is moved by its centre: a
            // layer at x = 100 with its centre at 150 and a target of 400 moves to 450.
            mHintTarget =
                Vec2f(hint.getFloat("x") + mHintCentre.x - lt.x, hint.getFloat("y") + mHintCentre.y - lt.y);
            mHintLayer->Visible = false;
        }
    }
    if (const XmlNode connect = root.child("ConnectHint"); connect.isValid()) {
        mConnectHint = std::make_unique<ConnectHint>();
        mConnectHint->load(this, connect);
    }
    // The stamp cuts the text up by where each piece lies at this moment. After scattering, the
    // parts would no longer form a text in the finished picture.
    if (const XmlNode text = doc.child("PieceText"); text.isValid()) stampPieceText(text);

    const Kit::Rect& area = mWorkingRect;
    for (const auto& p : mPieces) {
        if (p->fixed) continue;
        // A piece laid within the snapping distance of its home would be fixed there at the next
        // release of any piece, never to be taken again while its neighbours are still loose: it
        // is laid again, a few times at most (an area of 200 pixels or less has one place).
        Vec2f at;
        for (int tries = 0; tries < kScatterTries; ++tries) {
            // In an area 800 high the offset runs from 0 to 599, which keeps the left top more
            // than 200 pixels from the far edge. The vertical number is drawn before the
            // horizontal one; swapping them changes the layout that a given random sequence
            // produces.
            const int ry = area.mHeight > 200 ? platform::Rand() % (area.mHeight - 200) : 0;
            const int rx = area.mWidth > 200 ? platform::Rand() % (area.mWidth - 200) : 0;
            at = Vec2f(static_cast<float>(area.mX) + static_cast<float>(rx),
                       static_cast<float>(area.mY) + static_cast<float>(ry));
            // Being far enough from home on one axis is sufficient. With a threshold of 20, a
            // place 5 across and 30 down is accepted, and 5 across and 10 down is tried again.
            // When the tries run out, the last place stands.
            if (std::fabs(at.x - p->home.x) >= mThreshold || std::fabs(at.y - p->home.y) >= mThreshold) break;
        }
        p->moveTo(at);
        clearVisited();
    }
    TbJigSaw::load(doc);
    C2MinigameBoard::loadBoard(doc, interfaceDocument);
    clearVisited();
}

// Writes the text into an image, turns it onto a screen-sized sheet and blends onto each piece the
// part of the sheet lying over it, so the text becomes readable as the pieces are put together.
void JigSawIspy::stampPieceText(const XmlNode& text) {
    // The width sizes an allocation from level data: negative counts as 0, and it is bounded.
    const int width = std::clamp(text.getInt("w"), 0, kMaxTextWidth);
    const std::string fontName = text.getString("font");
    BaseApp* app = boards::gameApp();
    Kit::ImageFont* font = app != nullptr ? app->getFont(fontName) : nullptr;
    // Getting the default font for a name that was given is treated as an unknown name. An empty
    // name may use the default font.
    if (font == nullptr || (font == app->getDefaultFont() && !fontName.empty())) {
        Kit::LogWarning("JigSaw", "the piece text's font \"%s\" is not one of the game's: no text stamped",
                        fontName.c_str());
        return;
    }
    if (width == 0) return; // an empty text image stamps nothing
    constexpr int kScreenW = 1024;
    constexpr int kScreenH = 768;

    boost::intrusive_ptr<Kit::MemoryImage> textImage(new Kit::MemoryImage());
    textImage->Create(width, kTextHeight);
    textImage->Clear();
    std::unique_ptr<Kit::ImageFont> copy = app->createFontCopy(fontName);
    {
        Kit::Graphics g(textImage.get());
        g.SetColor(ParseColor(text.getString("color")));
        g.SetFont(copy.get());
        g.WriteWordWrapped(Kit::Rect(20, 20, width, kTextHeight), text.getString("value"), -1,
                           text.getInt("align"));
    }
    boost::intrusive_ptr<Kit::MemoryImage> screen(new Kit::MemoryImage());
    screen->Create(kScreenW, kScreenH);
    screen->Clear();
    {
        Kit::Graphics g(screen.get());
        const double angle = static_cast<double>(text.getFloat("angle")) * 3.14159265 / 180.0;
        // The angle comes in degrees and is passed in radians, 90 becoming about 1.5708. The point
        // (20, 20) is the corner at which the text was written.
        g.DrawImageRotatedF(textImage.get(), text.getFloat("x"), text.getFloat("y"), angle, 20.0f, 20.0f,
                            nullptr);
    }
    const std::uint32_t* over = screen->GetBits();
    for (const auto& base : mPieces) {
        ISpyPiece& p = asIspy(base.get());
        auto* image = dynamic_cast<Kit::MemoryImage*>(p.layer->getImage().get());
        if (image == nullptr) continue;
        const Vec2f at = absoluteLeftTop(*p.graphic());
        // Kept in 64 bits so that adding a pixel index to a position at the edge of the int range
        // cannot overflow.
        const long long px = Kit::truncToInt32(at.x);
        const long long py = Kit::truncToInt32(at.y);
        std::uint32_t* bits = image->GetBits();
        const int w = image->GetWidth();
        const int h = image->GetHeight();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                std::uint32_t& pixel = bits[static_cast<std::size_t>(j) * w + i];
                const long long sx = px + i;
                const long long sy = py + j;
                // Pixels with an alpha of 10 or less are left alone, so the text does not fill in
                // the transparent surroundings of a piece. The range tests protect the lookup:
                // pixel (5, 2) of a piece at (300, 200) reads sheet index 202 * 1024 + 305 =
                // 207153.
                if ((pixel >> 24) <= 10 || sx < 0 || sy < 0 || sx >= kScreenW || sy >= kScreenH) continue;
                pixel = Kit::blendArgbOver(pixel, over[sy * kScreenW + sx]);
            }
        // The pixels were written straight into the buffer, so the image has to be told that they
        // changed.
        image->BitsChanged();
    }
}

// The pieces are drawn as part of the level, through JigSawLayer. Fix effects, seam effects and
// the closing trail then lie above the whole scene.
void JigSawIspy::drawBoard(Kit::Graphics* g) {
    if (level) level->draw(g);
    for (const ParticlesWrapperPtr& p : mFixEffects)
        p->draw(g);
    for (const auto& seam : mSeamEffects)
        seam.second->draw(g);
    TbJigSaw::draw(g);
}

// The ending and the timed solution advance first; everything after the test waits while the board
// is not playable.
void JigSawIspy::updateBoard(float seconds) {
    TbJigSaw::update(seconds);
    if (!isPlayable()) return;
    if (level) level->update(seconds);
    for (const ParticlesWrapperPtr& p : mFixEffects)
        p->update(seconds);
    mFixEffects.erase(std::remove_if(mFixEffects.begin(), mFixEffects.end(),
                                     [](const ParticlesWrapperPtr& p) { return p->isFinished(); }),
                      mFixEffects.end());
    for (const auto& seam : mSeamEffects)
        seam.second->update(seconds);
    mSeamEffects.erase(std::remove_if(mSeamEffects.begin(), mSeamEffects.end(),
                                      [](const auto& s) { return s.second->isFinished(); }),
                       mSeamEffects.end());
    // The hint's end is reported once, so the recharge restarts and the button comes back once for
    // each hint.
    if (mConnectHint && mConnectHint->update(seconds)) {
        restartHintRecharge(mConnectHint->hintName());
        setHintButtonEnabled(mConnectHint->hintName(), true);
    }
    // Complete is not enough: the fix effects and the ending must have played out as well.
    // mWinPlayed keeps the sound from repeating on later updates.
    if (isComplete() && canFinishAfterSkip() && !mWinPlayed) {
        mWinPlayed = true;
        mSkipped = true;
        boards::playSound("puzzle_win");
    }
    // A timer above 0 is counting and a negative one is off, so the pulse fires in the single
    // update that crosses 0.
    if (mIdlePulses && mIdleTimer > 0.0f) {
        mIdleTimer -= seconds;
        if (mIdleTimer < 0.0f) {
            ISpyPiece* candidate = nullptr;
            // Every loose piece without a connection becomes the candidate in turn, and about 3
            // times in 10 the search stops there. With three such pieces the chances are about 30,
            // 21 and 49 percent, the last one being kept when no draw stops the loop.
            for (const auto& p : mPieces) {
                if (!p->isLoose() || p->hasConnection()) continue;
                candidate = &asIspy(p.get());
                if (platform::Rand() % 10 > 6) break;
            }
            // A running connect hint has effects of its own on the pieces, so no idle pulse is
            // added to them. The timer then stays off until the mouse moves over a piece or a
            // button is released.
            if (candidate != nullptr && !(mConnectHint && mConnectHint->isActive())) {
                mPulsed = candidate;
                bringToFront(candidate);
                boards::playSound("piece_hinted");
                for (graphic::Graphic* g : candidate->graphics()) {
                    g->addEffector(
                        graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, 0.3f, false, 1.0f, 1.2f)));
                    g->addEffector(
                        graphic::EffectorPtr(new graphic::ScaleEffector(0.3f, 0.6f, false, 1.2f, 1.0f)));
                }
            }
        }
    }
    // The next wait begins only when the piece and its shadow have both finished pulsing.
    if (mPulsed != nullptr) {
        bool finished = true;
        for (graphic::Graphic* g : mPulsed->graphics())
            finished = finished && g->effectorsFinished();
        if (finished) {
            mPulsed = nullptr;
            rearmIdleTimer();
        }
    }
}

// Gives a wait from 1 to 1.9999 s: a draw of 12345 leaves 2345 and so 1.2345 s.
void JigSawIspy::rearmIdleTimer() {
    mIdleTimer = 1.0f + static_cast<float>(platform::Rand() % 10000) * 0.0001f;
}

// Seam effects are not waited for; only fix effects and the ending hold the finish back.
bool JigSawIspy::canFinishAfterSkip() {
    return mFixEffects.empty() && TbJigSaw::isFinished();
}

void JigSawIspy::useHint(const std::string& name) {
    (void)tryHint(name);
}

// Hints at the first open link whose other piece exists, in the order of the pieces and their
// links. False means that nothing was shown and no hint was used up here.
bool JigSawIspy::tryHint(const std::string& name) {
    if (!mConnectHint) return false;
    for (const auto& p : mPieces)
        for (const jigsaw::Link& link : p->links) {
            if (link.partner != nullptr) continue;
            Piece* other = findPiece(link.id);
            if (other == nullptr) continue;
            mConnectHint->start({&asIspy(p.get()), &asIspy(other)}, name);
            // The base class must be named: a plain useHint would come back to this class, which
            // calls tryHint again, without end.
            C2MinigameBoard::useHint(name);
            return true;
        }
    return false;
}

// Both effect switches go off before the solution starts, so the many joins and fixes at its end
// happen without sounds or particles.
void JigSawIspy::skipPuzzle() {
    boards::playSound("skip_puzzle");
    mSeamEffectsEnabled = false;
    mFixEffectsEnabled = false;
    solve(2.0f);
    enableSkipButton(false, 0.0f, 0.0f);
}

void JigSawIspy::onPieceFixed(Piece* piece) {
    // Comes before the switch is tested, so the message goes even when effects are off.
    dropPlaceMessage();
    if (!mFixEffectsEnabled) return;
    boards::playSound("piece_fixed");
    if (!mFixParticles) return;
    // mFixParticles is a template that is never played itself. Each effect runs on its own clone,
    // so several can overlap.
    ParticlesWrapperPtr copy = mFixParticles->clone();
    const Vec2f c = asIspy(piece).graphic()->getAbsoluteCenter();
    copy->setPosition(c.x, c.y);
    copy->restart();
    mFixEffects.push_back(std::move(copy));
}

// The message is checked first because it must appear even when the seam effects are off. The
// effect itself spawns particles along the join between the dragged piece and those it has just
// met.
void JigSawIspy::onPiecesConnected(const std::set<Piece*>& connected, Piece* dragged) {
    checkPlaceCorrectly(connected, dragged);
    if (connected.empty() || !mSeamEffectsEnabled || dragged == nullptr) return;
    boards::playSound("paper_fix");
    GroupOverlapMask builder;
    const auto entry = [](ISpyPiece& p) {
        const Vec2f at = absoluteLeftTop(*p.graphic());
        // Entries are placed one pixel left of and above the layer: a left top of (100.7, 50)
        // gives (99, 49). Connected pieces and the dragged one must go through the same rule, or
        // their outlines would not line up.
        return std::pair{Kit::truncToInt32(at.x) - 1, Kit::truncToInt32(at.y) - 1};
    };
    for (Piece* p : connected) {
        const auto [x, y] = entry(asIspy(p));
        builder.addEntry(asIspy(p).outline, x, y);
    }
    const auto [x, y] = entry(asIspy(dragged));
    builder.setReference(asIspy(dragged).outline, x, y);
    boost::intrusive_ptr<Kit::MemoryImage> seam(new Kit::MemoryImage());
    const std::optional<Kit::Point> centre = buildSeamMask(builder, seam.get());
    // Without a centre there is no seam to show, and without a template there are no particles;
    // the join itself is not affected.
    if (!centre || !mFixParticles) return;
    ParticlesWrapperPtr copy = mFixParticles->clone();
    copy->setPosition(static_cast<float>(centre->mX), static_cast<float>(centre->mY));
    copy->setSpawnMaskFromImage(seam.get(), 10);
    copy->restart();
    // The mask image is stored beside its particles, so it lives as long as the effect that was
    // given it.
    mSeamEffects.emplace_back(std::move(seam), std::move(copy));
}

void JigSawIspy::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    // Only click counts of 1, 2 or above 3 go on to the pieces. MouseUp applies the same rule, so
    // a press that takes nothing is not followed by a release that drops something.
    if (signedClickCount < 1 || signedClickCount == 3) return;
    if (tb::SmallHintContainer::clickTest(x, y)) return;
    if (!mInputEnabled) return;
    if (mHintLayer != nullptr && mHintLayer->Visible && mHintLayer->hitTest(x, y)) {
        graphic::Graphic* g = mHintLayer->getGraphic();
        // The press is not used up here: it still reaches the pieces below.
        g->setEffector(graphic::EffectorPtr(
            new graphic::MoveEffector(0.0f, 1.0f, false, g->getAbsoluteCenter(), mHintTarget,
                                      graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand()))));
    }
    if (mConnectHint) mConnectHint->onClick(x, y);
    // Taking the pulsing piece ends its pulse at once, before mouseDown picks it up, so it is not
    // dragged while still changing size.
    if (mPulsed != nullptr && pieceAt(x, y) == mPulsed) {
        for (graphic::Graphic* g : mPulsed->graphics())
            g->finishEffectors();
        rearmIdleTimer();
        mPulsed = nullptr;
    }
    JigSaw::mouseDown(x, y, signedClickCount);
    if (mDragged != nullptr) setCursor(kCursorDragging);
    // Stays last because it overrides the timer that the branch above may have armed: no piece
    // pulses while the button is held. MouseUp arms it again.
    mIdleTimer = -1.0f;
}

void JigSawIspy::MouseDrag(int x, int y) {
    if (mInputEnabled) JigSaw::mouseDrag(x, y);
}

void JigSawIspy::MouseUp(int x, int y, int signedClickCount) {
    if (signedClickCount < 1 || signedClickCount == 3 || !mInputEnabled) return;
    JigSaw::mouseUp(x, y);
    // The release may leave the pointer over a piece or over nothing, so the move handler is run
    // to replace the dragging cursor.
    MouseMove(x, y);
    rearmIdleTimer();
}

// Moving over a piece also restarts the idle wait, so the pulse comes only after the player has
// left the pieces alone for a while.
void JigSawIspy::MouseMove(int x, int y) {
    BaseBoard::MouseMove(x, y);
    if (pieceAt(x, y) != nullptr) {
        setCursor(kCursorOverPiece);
        rearmIdleTimer();
    } else {
        setCursor(kCursorNormal);
    }
}

// --- JigSawLayer ----------------------------------------------------------------------------------------

void JigSawIspy::JigSawLayer::draw(Kit::Graphics* g) {
    // Within a group all shadows are drawn before all pieces, so no shadow falls on a joined
    // neighbour. A group drawn later still casts its shadows on the groups drawn before it.
    for (const auto& [group, members] : model->collectGroups()) {
        for (JigSaw::Piece* p : members)
            if (asIspy(p).shadow) asIspy(p).shadow->draw(g);
        for (JigSaw::Piece* p : members)
            asIspy(p).layer->draw(g);
    }
    // The grouping leaves its marks on the pieces, and a walk that began with them set would skip
    // pieces.
    model->clearVisited();
}

// The pieces' layers were detached from the level, so this layer, updated as part of the level, is
// what keeps their effects running.
bool JigSawIspy::JigSawLayer::update(float dt) {
    for (const auto& p : model->pieces())
        p->update(dt);
    return true;
}

} // namespace GameJigSaw

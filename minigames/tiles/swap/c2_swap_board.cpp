/*
 * Runs a tile-swapping puzzle over a layered scene, where each cell pairs a loose tile layer with
 * the layer shown once the tile is in place. Loading shuffles the tiles' logical positions, clicks
 * exchange two of them, and updateBoard lands the moves and has checkPlacement test the picture.
 * swapState goes from 0 (play) through 1 (closing run) to 2 (the scene's finisher, until the flag
 * "finished"). A cell's current position changes when a move starts, while its graphic catches up
 * through an effector. selectedCell points into cells, so that vector must not grow or be
 * reordered after loading.
 */
#include "minigames/tiles/swap/c2_swap_board.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "boards/hint_effects.h"
#include "boards/recharge_skip_button.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/flags.h"
#include "scene/layer.h"
#include "scene/layer_fade_effector.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cmath>

namespace {

constexpr const char* kHintSparkle = "./ps/45_select_hint.ps";
constexpr float kHintSparkleSeconds = 3.0f;
constexpr float kPlaceFadeSeconds = 0.5f;

[[nodiscard]] float distance(const Vec2f& a, const Vec2f& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Play accepts any distance strictly below kHomeDistance, while the shuffle's onHome compares
// exactly.
[[nodiscard]] bool near(const Vec2f& a, const Vec2f& b) {
    return distance(a, b) < C2SwapBoard::kHomeDistance;
}

// A tile shuffled onto its own home: exactly there, as the shuffle moves tiles only between homes.
[[nodiscard]] bool onHome(const SwapCell& cell) {
    return cell.current.x == cell.home.x && cell.current.y == cell.home.y;
}

// An index drawn from the platform's 15-bit generator, modulo the count (which is positive).
[[nodiscard]] std::size_t randomIndex(std::size_t count) {
    return static_cast<std::size_t>(platform::Rand()) % count;
}

// Where a graphic's absolute centre is `centre`, in the coordinates its own centre is set in.
[[nodiscard]] Vec2f ownCentre(const graphic::Graphic& g, const Vec2f& centre) {
    // With an offset of (10, 0), a wanted absolute centre of (200, 80) is set as (190, 80).
    // Without this step a tile with an offset would stand that far from its cell.
    return Vec2f(centre.x - g.mOffset.x, centre.y - g.mOffset.y);
}

} // namespace

// --- the closing run ---------------------------------------------------------------------------------

void SwapFinalEffect::start() {
    runners.clear();
    mStopped.clear();
    // With no runners isFinished is true at once, so a short point list cannot hold up the finish.
    if (points.size() < 4) return;
    // Points 0 and 2 each send a runner to points 1 and 3. With the corners listed in order round
    // the picture, the four runs follow its four sides; points after the fourth are not used.
    const std::pair<int, int> runs[] = {{0, 1}, {0, 3}, {2, 1}, {2, 3}};
    for (const auto& [from, to] : runs) {
        boost::intrusive_ptr<graphic::ParticleGraphic> runner(
            new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper(particlesPath))));
        const Vec2f a = points[static_cast<std::size_t>(from)];
        const Vec2f b = points[static_cast<std::size_t>(to)];
        runner->setCenter(a.x, a.y);
        runner->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(0.0f, duration, false, a, b)));
        runners.push_back(runner);
        mStopped.push_back(false);
    }
}

void SwapFinalEffect::update(float dt) {
    for (std::size_t i = 0; i < runners.size(); ++i) {
        graphic::ParticleGraphic& runner = *runners[i];
        runner.update(dt);
        // A runner that has arrived stops emitting once. mStopped is indexed like runners and
        // keeps stop() from being repeated on later ticks while the particles die out.
        if (!mStopped[i] && runner.effectorsFinished()) {
            mStopped[i] = true;
            if (ParticlesWrapper* wrapper = runner.getWrapper()) wrapper->stop();
        }
    }
}

// A runner is done only when it has arrived and its particles are gone, so the trails can fade
// before the board moves on.
bool SwapFinalEffect::isFinished() const {
    for (const auto& runner : runners) {
        if (!runner->effectorsFinished()) return false;
        if (const ParticlesWrapper* wrapper = runner->getWrapper();
            wrapper != nullptr && !wrapper->isFinished())
            return false;
    }
    return true;
}

void SwapFinalEffect::draw(Kit::Graphics* g) const {
    for (const auto& runner : runners)
        runner->draw(g);
}

// --- the board ---------------------------------------------------------------------------------------------

C2SwapBoard::C2SwapBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml) {}

C2SwapBoard::~C2SwapBoard() {
    // The tiles' effectors belong to the scene's graphics; the sparkles and runners go first,
    // then the level with the container.
    sparkles.clear();
    finalEffect.runners.clear();
}

void C2SwapBoard::readLevelSettings(const std::string& levelPath, const XmlDocument&) {
    // loadBoard finds its layers through getLevel(), so the scene has to be loaded before it runs;
    // without a scene every cell is left out there.
    IspyLevelContainer::loadLevel(levelPath, mMeta);
}

void C2SwapBoard::loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) {
    const XmlNode swap = level.child("Swap");
    // 1. The selection sparkle.
    selectParticlesTemplate.reset(new ParticlesWrapper(swap.getString("select")));
    // 2. The interface's hint effects; an interface without them gives an empty set.
    const HintEffects* shown = C2InterfaceElements::hintEffects();
    hintEffects = shown != nullptr ? std::make_unique<HintEffects>(*shown) : std::make_unique<HintEffects>();
    // 3. The cells, in file order.
    cells.clear();
    ispy::Level* scene = getLevel();
    // Counting first lets an oversized file be refused as a whole instead of being cut to part of
    // a picture.
    std::size_t count = 0;
    for (XmlNode cell = swap.child("Cell"); cell.isValid(); cell.next())
        ++count;
    if (count > kMaxCells) {
        Kit::LogWarning("Swap", "more \"Cell\" elements than the board takes, none read: %s", path.c_str());
        count = 0;
    }
    XmlNode cell = swap.child("Cell");
    for (std::size_t i = 0; i < count; ++i, cell.next()) {
        ispy::Layer* tile = scene != nullptr ? scene->findLayer(cell.getString("layer")) : nullptr;
        ispy::Layer* placed = scene != nullptr ? scene->findLayer(cell.getString("inplace")) : nullptr;
        if (tile == nullptr || placed == nullptr || tile->getGraphic() == nullptr) {
            Kit::LogWarning(
                "Swap", "a \"Cell\" names a layer the scene does not have, the cell is left out: %s",
                (std::string(cell.getString("layer")) + " / " + cell.getString("inplace") + " in " + path)
                    .c_str());
            continue;
        }
        // Stays hidden until checkPlacement finds the tile at home.
        placed->Visible = false;
        SwapCell entry;
        entry.tileLayer = tile;
        entry.placedLayer = placed;
        // The home is where the tile stands in the scene as loaded, so it has to be recorded
        // before the shuffled positions are shown.
        entry.home = entry.current = tile->getGraphic()->getAbsoluteCenter();
        cells.push_back(entry);
    }
    // 4. The move time.
    if (swap.hasAttribute("swapDuration")) swapDuration = swap.getFloat("swapDuration");
    // 5. The shuffle, shown.
    shuffle();
    // The shuffle changes only the logical positions; this moves the graphics to match them.
    for (SwapCell& c : cells)
        placeTile(c.tileLayer, c.current);
    // 6. Tiles the shuffle left home are placed now; with every tile home no move will land.
    mSolvedAtLoad = checkPlacement();
    // 7. The closing run; fewer than four corners cannot make it.
    if (const XmlNode effect = level.child("FinalEffect"); effect.isValid()) {
        std::vector<Vec2f> points;
        for (XmlNode point = effect.child("Point"); point.isValid(); point.next())
            points.emplace_back(point.getFloat("x"), point.getFloat("y"));
        // When the run is left out, present stays unset here and updateBoard passes from state 1
        // to state 2 without waiting.
        if (points.size() >= 4) {
            finalEffect.particlesPath = effect.getString("particlesPath");
            finalEffect.points = std::move(points);
            finalEffect.duration = effect.getFloat("duration");
            finalEffect.present = true;
        } else {
            Kit::LogWarning("Swap",
                            "\"FinalEffect\" has fewer than four \"Point\"s, the closing run is left out: %s",
                            path.c_str());
        }
    }
    // 8. The base's step.
    C2MinigameBoard::loadBoard(level, interfaceDocument);
}

// Draws up to kMaxShuffles layouts, each going on from the one before, and keeps the one with the
// lowest score. Pairs compare by their first member and then their second, so tiles at home weigh
// more than whole seams: (0, 3) beats (1, 0). A layout with neither ends the search early.
void C2SwapBoard::shuffle() {
    // A single tile has nowhere else to go, so it stays home and is placed while loading.
    if (cells.size() < 2) return;
    std::vector<Vec2f> best;
    // At most cells.size() tiles can be home, so this start value loses to every real score and
    // the first attempt always fills best.
    std::pair<std::size_t, std::size_t> bestScore{cells.size() + 1, 0};
    for (int attempt = 0; attempt < kMaxShuffles; ++attempt) {
        shuffleOnce();
        const std::pair<std::size_t, std::size_t> score{tilesHome(), seamsShown()};
        if (score < bestScore) {
            bestScore = score;
            best.clear();
            for (const SwapCell& c : cells)
                best.push_back(c.current);
        }
        if (score.first == 0 && score.second == 0) break;
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i].current = best[i];
    if (bestScore.first > 0)
        Kit::LogWarning("Swap", "no layout leaves every tile away from home, some start placed: %s",
                        path.c_str());
}

void C2SwapBoard::shuffleOnce() {
    const std::size_t count = cells.size();
    for (int n = 0; n < kShuffleExchanges; ++n) {
        const std::size_t i = randomIndex(count);
        const std::size_t j = randomIndex(count);
        std::swap(cells[i].current, cells[j].current);
    }
    // A random partner may be the tile itself, or a later exchange may undo an earlier one of the
    // same round, so the list of home tiles is rebuilt every round and the rounds are limited. A
    // tile can still be home at the end; shuffle's score takes that into account.
    for (int round = 0; round < kMaxRepairRounds; ++round) {
        std::vector<std::size_t> home;
        for (std::size_t i = 0; i < count; ++i)
            if (onHome(cells[i])) home.push_back(i);
        if (home.empty()) return;
        for (const std::size_t e : home)
            std::swap(cells[randomIndex(count)].current, cells[e].current);
    }
}

std::size_t C2SwapBoard::tilesHome() const {
    std::size_t home = 0;
    for (const SwapCell& c : cells)
        if (onHome(c)) ++home;
    return home;
}

std::size_t C2SwapBoard::seamsShown() const {
    // Two tiles meet in the picture when the second's home lies one tile width to the right of
    // the first's or one tile height below it; the seam shows whole when they stand so again.
    std::size_t shown = 0;
    for (const SwapCell& a : cells) {
        const graphic::Graphic* g = a.tileLayer->getGraphic();
        const auto width = static_cast<float>(g->getWidth()) * g->mXScale;
        const auto height = static_cast<float>(g->getHeight()) * g->mYScale;
        for (const SwapCell& b : cells) {
            // For example, tiles 100 wide with homes at (50, 50) and (150, 50) are (100, 0) apart,
            // a pair side by side. If they now stand at (250, 150) and (350, 150), the seam counts
            // although neither tile is home.
            const Vec2f apart(b.home.x - a.home.x, b.home.y - a.home.y);
            const bool beside =
                std::fabs(apart.x - width) < kHomeDistance && std::fabs(apart.y) < kHomeDistance;
            const bool below =
                std::fabs(apart.y - height) < kHomeDistance && std::fabs(apart.x) < kHomeDistance;
            if ((beside || below) && near(b.current, Vec2f(a.current.x + apart.x, a.current.y + apart.y)))
                ++shown;
        }
    }
    return shown;
}

void C2SwapBoard::placeTile(ispy::Layer* tile, const Vec2f& centre) {
    graphic::Graphic* g = tile->getGraphic();
    const Vec2f own = ownCentre(*g, centre);
    g->setCenter(own.x, own.y);
}

// Only adds the timed move. updateBoard notices the landing just for tiles in movingTiles, so a
// caller must also hide the tile and put it in that list.
void C2SwapBoard::glide(ispy::Layer* tile, const Vec2f& from, const Vec2f& to, float seconds) {
    graphic::Graphic* g = tile->getGraphic();
    g->addEffector(graphic::EffectorPtr(
        new graphic::MoveEffector(0.0f, seconds, false, ownCentre(*g, from), ownCentre(*g, to),
                                  graphic::modifiers::ModifierPtr(new graphic::modifiers::FullArc()))));
}

// Places each loose tile whose logical position is near its home and returns whether every cell is
// home. The loop goes on past a tile that is away, because later cells may still have to be
// placed. With no cells the result is true.
bool C2SwapBoard::checkPlacement() {
    bool allHome = true;
    for (SwapCell& c : cells) {
        if (!near(c.current, c.home)) {
            allHome = false;
            continue;
        }
        // A placed tile still counts as home, but its sound and fades are not started again.
        if (c.cellState == SwapCell::kPlaced) continue;
        boards::playSound("movepuzzle_movetileright");
        c.cellState = SwapCell::kPlaced;
        // The placed layer fades in over the same time as the tile fades out. A layer without a
        // graphic has nothing to carry the effector and is shown at once.
        if (graphic::Graphic* g = c.placedLayer->getGraphic())
            g->addEffector(graphic::EffectorPtr(
                new ispy::LayerFadeEffector(c.placedLayer, 0.0f, kPlaceFadeSeconds, true)));
        else
            c.placedLayer->Visible = true;
        if (graphic::Graphic* g = c.tileLayer->getGraphic())
            g->addEffector(graphic::EffectorPtr(
                new ispy::LayerFadeEffector(c.tileLayer, 0.0f, kPlaceFadeSeconds, false)));
    }
    return allHome;
}

// --- play
// ------------------------------------------------------------------------------------------------------

void C2SwapBoard::MouseDown(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseDown(x, y, signedClickCount);
    // 1. The small hints first; nothing after a skip.
    if (clickTest(x, y) || skipped) return;
    ispy::Level* scene = getLevel();
    if (scene == nullptr) return;
    // 2. Hidden layers do not answer: a moving or placed tile cannot be hit.
    ispy::Layer* hit = scene->layerAt(x, y);
    // 3. Only while playing.
    if (swapState != 0 || hit == nullptr) return;
    // 4. The clicked loose tile.
    for (SwapCell& c : cells) {
        if (c.tileLayer != hit || c.cellState != SwapCell::kLoose) continue;
        // The first click selects. A second click on another loose tile swaps the two, and one on
        // the same tile only drops the selection.
        if (selectedCell == nullptr) {
            selectedCell = &c;
            ParticlesWrapperPtr sparkle =
                selectParticlesTemplate ? selectParticlesTemplate->clone() : nullptr;
            if (sparkle) {
                sparkle->setPosition(c.current.x, c.current.y);
                // The list keeps the sparkle alive and the cell has only a bare pointer for
                // stopping it; updateBoard clears that pointer before the sparkle leaves the list.
                c.selectSparkle = sparkle.get();
                sparkles.push_back(std::move(sparkle));
            }
            return;
        }
        // startSwap needs the selected cell, so deselect, which clears selectedCell, has to follow
        // it.
        if (selectedCell != &c) startSwap(*selectedCell, c);
        deselect();
        return;
    }
}

void C2SwapBoard::startSwap(SwapCell& selected, SwapCell& clicked) {
    boards::playSound("movepuzzle_movetile");
    selected.tileLayer->Visible = false;
    clicked.tileLayer->Visible = false;
    // Another swap may start while earlier ones are still in flight, so the list can hold several
    // pairs.
    movingTiles.push_back(selected.tileLayer);
    movingTiles.push_back(clicked.tileLayer);
    glide(selected.tileLayer, selected.current, clicked.current, swapDuration);
    glide(clicked.tileLayer, clicked.current, selected.current, swapDuration);
    // Exchanged only after both glides have read the old positions; done earlier, both flights
    // would run backwards. From here on, hints and placement see each tile at its target.
    std::swap(selected.current, clicked.current);
}

void C2SwapBoard::deselect() {
    if (selectedCell == nullptr) return;
    // The sparkle stops emitting and stays in the list until its particles have died out.
    if (selectedCell->selectSparkle != nullptr) selectedCell->selectSparkle->stop();
    selectedCell->selectSparkle = nullptr;
    selectedCell = nullptr;
}

void C2SwapBoard::updateBoard(float seconds) {
    ispy::Level* scene = getLevel();
    // 1. The scene; the rest only while playable.
    if (scene != nullptr) scene->update(seconds);
    if (!isPlayable()) return;
    // 2. The sparkles.
    for (auto it = sparkles.begin(); it != sparkles.end();) {
        (*it)->update(seconds);
        if ((*it)->isFinished()) {
            for (SwapCell& c : cells)
                if (c.selectSparkle == it->get()) c.selectSparkle = nullptr;
            it = sparkles.erase(it);
        } else {
            ++it;
        }
    }
    if (swapState == 0) {
        // 3.1 The moves.
        bool landed = false;
        for (auto it = movingTiles.begin(); it != movingTiles.end();) {
            ispy::Layer* tile = *it;
            tile->update(seconds);
            if (tile->getGraphic()->effectorsFinished()) {
                // The tile goes back to the scene and can be clicked again, unless checkPlacement
                // below places it.
                tile->Visible = true;
                it = movingTiles.erase(it);
                landed = true;
            } else {
                ++it;
            }
        }
        // 3.2 A landed move may have solved the picture; a picture solved at load finishes on
        // the first playable frame, since no move will ever land.
        if ((landed && checkPlacement()) || std::exchange(mSolvedAtLoad, false)) {
            boards::playSound("puzzle_win");
            advanceFinish();
        }
        // 3.3 The hint effects, while either runs.
        if (hintEffects && hintEffects->anyActive()) {
            hintEffects->update(seconds);
            // Reached on the tick the last effect ends; after that the outer test fails, so the
            // recharge is restarted once per hint effect run.
            if (!hintEffects->anyActive()) restartHintRecharge(std::string());
        }
    } else if (swapState == 1) {
        // 4. The closing run.
        if (!finalEffect.present || finalEffect.isFinished())
            advanceFinish();
        else
            finalEffect.update(seconds);
    } else if (swapState == 2 && !mSkipped && scene != nullptr &&
               scene->getFlags().checkCondition("finished")) {
        // 5. The scene said so: the base ends the level.
        mSkipped = true;
    }
}

// Does the work of each state once, on entering it. Without a closing run, state 1 lasts only
// until the next playable update. A scene without a "Finisher" object runs nothing in state 2, and
// the board still waits for the flag.
void C2SwapBoard::advanceFinish() {
    ++swapState;
    if (swapState == 1) {
        deselect();
        if (finalEffect.present) finalEffect.start();
    } else if (swapState == 2) {
        ispy::Level* scene = getLevel();
        if (ispy::Object* finisher = scene != nullptr ? scene->findObject("Finisher") : nullptr)
            finisher->runClick();
    }
}

// Marks two loose tiles with sparkles and leaves the swap to the player. The base's useHint is
// called only after a pair has been shown; each earlier return leaves it out.
void C2SwapBoard::useHint(const std::string& name) {
    if (swapState != 0) return;
    std::vector<SwapCell*> loose;
    for (SwapCell& c : cells)
        if (c.cellState == SwapCell::kLoose) loose.push_back(&c);
    if (loose.empty()) return;
    SwapCell* first = nullptr;
    SwapCell* second = nullptr;
    // A pair one swap places both of.
    for (std::size_t i = 0; i < loose.size() && first == nullptr; ++i)
        for (std::size_t j = i + 1; j < loose.size(); ++j)
            if (near(loose[i]->current, loose[j]->home) && near(loose[j]->current, loose[i]->home)) {
                first = loose[i];
                second = loose[j];
                break;
            }
    // Otherwise a random tile and the first tile standing on its home.
    if (first == nullptr) {
        // Swapping this pair places at least the first tile. There may be no partner, for example
        // when the picked tile is still flying to its own home: its current position is already
        // there, so no other tile stands on it.
        first = loose[randomIndex(loose.size())];
        for (SwapCell* other : loose)
            if (other != first && near(other->current, first->home)) {
                second = other;
                break;
            }
    }
    if (second == nullptr) return;
    for (const SwapCell* c : {first, second}) {
        // No cell points to these sparkles; they stay in the list until updateBoard finds them
        // finished.
        ParticlesWrapperPtr sparkle(new ParticlesAutoStopWrapper(kHintSparkle, kHintSparkleSeconds));
        sparkle->setPosition(c->current.x, c->current.y);
        sparkles.push_back(std::move(sparkle));
    }
    C2MinigameBoard::useHint(name);
}

// Sends the tiles not yet placed home along the ordinary route: updateBoard lands them,
// checkPlacement places them, and the finish follows as after a last swap. Setting skipped keeps
// clicks from selecting tiles meanwhile.
void C2SwapBoard::skipPuzzle() {
    skipped = true;
    deselect();
    // The tiles on their way stop where they are.
    for (ispy::Layer* tile : movingTiles)
        tile->getGraphic()->mEffectors.clear();
    // Emptied because the loop below lists the unplaced tiles again; a tile caught in flight would
    // otherwise be in the list twice.
    movingTiles.clear();
    for (SwapCell& c : cells) {
        if (c.cellState == SwapCell::kPlaced) continue;
        c.tileLayer->Visible = false;
        movingTiles.push_back(c.tileLayer);
        c.current = c.home;
        // Starts from where the graphic is now. The logical position of a tile caught in flight
        // was already its target, so starting there would make it jump.
        glide(c.tileLayer, c.tileLayer->getGraphic()->getAbsoluteCenter(), c.home, kSkipGlideSeconds);
    }
    boards::playSound("skip_puzzle");
    if (getSkipButton() != nullptr) {
        setInterfaceFlags(2, false);
        enableSkipButton(false, 0.0f, 0.0f);
    }
}

bool C2SwapBoard::handleHotKey(int key) {
    if (key != kKeyFinish) return C2MinigameBoard::handleHotKey(key);
    for (SwapCell& c : cells) {
        if (c.placedLayer == nullptr) continue;
        c.placedLayer->Visible = true;
        c.tileLayer->Visible = false;
    }
    deselect();
    // Set to 1 so that advanceFinish enters state 2 directly: the closing run is passed over and
    // the scene's finisher is run.
    swapState = 1;
    advanceFinish();
    return true;
}

void C2SwapBoard::drawBoard(Kit::Graphics* g) {
    ispy::Level* scene = getLevel();
    if (scene != nullptr) scene->draw(g);
    // Moving tiles and sparkles come after the scene and so lie above it. Sparkles left over from
    // play are still updated in the later states but no longer drawn.
    if (swapState == 0) {
        for (ispy::Layer* tile : movingTiles)
            tile->draw(g);
        for (const ParticlesWrapperPtr& sparkle : sparkles)
            sparkle->draw(g);
        if (hintEffects) hintEffects->draw(g);
    } else if (swapState == 1) {
        finalEffect.draw(g);
    }
}

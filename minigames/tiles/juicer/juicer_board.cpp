/*
 * Runs a match-three board whose matched elements feed a machine of glasses, and ends the board
 * once the glasses have left. Loading builds weight tables, grid and parts, fills the grid, then
 * loads the machine and hangs the grid into the scene as one of the level's layers. Each frame
 * updates the scene first, then, while playable, the parts, the machine and the effects. A click
 * or drag that starts a swap sets swapInProgress, which blocks further swaps until a match check
 * finds nothing and the grid is settled. mSkipped is the shared end mark, set by the emptied
 * machine or by noPressed.
 */
#include "minigames/tiles/juicer/juicer_board.h"

#include "base/mersenne_twister.h"
#include "boards/board_app.h"
#include "boards/small_hint_shower.h"
#include "effects/move_along_spline_effector.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"

#include <algorithm>
#include <cstdlib>

namespace GameMatch3Juicer {

namespace {

using GameMatch3::Match3Element;
using P = Kit::TPoint<int>;

// Falls back to the id itself when the application is not a BaseApp or has no texts loaded, so a
// caller always gets something to show.
std::string textOf(const std::string& id) {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    return app != nullptr && app->texts ? app->texts->getText(id) : id;
}

} // namespace

Match3::Match3(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml) {}

Match3::~Match3() {
    // The machine points into the level: it goes first (the engine's parts go before the level too).
    juicer.reset();
}

void Match3::readLevelSettings(const std::string& levelPath, const XmlDocument&) {
    IspyLevelContainer::loadLevel(levelPath, sceneMeta);
}

void Match3::loadBoard(const XmlDocument& doc, const XmlDocument& interfaceDocument) {
    for (XmlNode element = doc.child("Element"); element.isValid(); element.next()) {
        const std::string name = element.getString("type");
        const float coeff = element.getFloat("coeff");
        refillTypes.add(name, coeff);
        // Opening weights default to the refill weight: coeff 10 without start_coeff gives 10 in
        // both tables, while start_coeff 0 is kept as 0 because presence is tested, not value.
        startTypes.add(name, element.hasAttribute("start_coeff") ? element.getFloat("start_coeff") : coeff);
    }
    // The offset goes to both tables, so opening elements and refilled ones get the same shadow
    // placement.
    if (const XmlNode params = doc.child("ElementsParams"); params.isValid()) {
        const FloatPair offset = parseFloatPair(params.getString("shadowOffset"));
        for (Match3ElementTypes* table : {&refillTypes, &startTypes}) {
            table->shadowOffsetX = offset.first;
            table->shadowOffsetY = offset.second;
        }
    }
    if (const XmlNode hint = doc.child("HintEffect"); hint.isValid()) {
        hintEffect.duration = hint.getFloat("duration");
        hintEffect.particlesPath = hint.getString("particles");
        for (XmlNode spline = hint.child("Spline"); spline.isValid(); spline.next()) {
            hintEffect.splines.emplace_back();
            hintEffect.splines.back().loadFromFile(spline.getString("path"));
        }
    }

    buildGrid(doc);
    refillTypes.drawer = elementDrawer.get();
    startTypes.drawer = elementDrawer.get();
    // The engine's refill (without key pieces) draws from the refill table.
    buildParts(doc, refillTypes);
    // No selection frame: the selected element's sparkle marks it. A matched element explodes
    // and flies into the machine from its cell's centre.
    drawsSelectionFrame = false;
    placeMatchedAtCellCentre = true;

    if (const XmlNode half = doc.child("HalfMatches");
        half.isValid() && half.hasAttribute("guaranteedOnReshuffle"))
        guaranteedOnReshuffle = half.getInt("guaranteedOnReshuffle");
    // This adder draws from startTypes, unlike the engine's refill. It is kept as a member because
    // onShuffleDone fills the grid with it again, and it holds plain pointers to the falling part,
    // the table, the grid and the swapper, which must all outlive its use.
    startAdder =
        std::make_unique<JuicerElementsAdder>(falling.get(), &startTypes, grid.get(), swapper.get(), nullptr);

    // halfMatches is handed over only in this first fill; insertSwapTutorial later searches the
    // list for a pattern that is still on the grid.
    startAdder->fullfillGenerationGrid(minRun, guaranteedOnReshuffle, grid.get(), false, &halfMatches);
    // Puts the opening elements straight onto their cell centres. Cells without an element are
    // passed over.
    for (int x = 0; x < grid->width; ++x)
        for (int y = 0; y < grid->height; ++y)
            if (Match3Element* e = grid->getCell(x, y)) {
                const Vec2f c = gridDrawer->geometry.cellCenter(x, y);
                e->setPosition(c.x, c.y);
            }

    if (const XmlNode machine = doc.child("Juicer"); machine.isValid()) {
        juicer = std::make_unique<Juicer>();
        // The machine receives a plain pointer to the level and to this board, which is why the
        // destructor drops it before the level goes.
        juicer->load(this, level.get(), machine);
    }

    // The level takes ownership of the layer, and boardLayer is only a plain pointer to it. With a
    // "Match3" element the grid sits before the named layer and is clipped to the given rectangle;
    // otherwise it goes to the top with the whole board as its clip.
    if (level) {
        auto layer = std::make_unique<Match3IspyLayer>(this);
        if (const XmlNode placement = doc.child("Match3"); placement.isValid()) {
            layer->setName("match3layer");
            clipRect = parseRect(placement.getString("clip"));
            boardLayer = static_cast<Match3IspyLayer*>(
                level->insertLayer(std::move(layer), placement.getString("before"), -1));
        } else {
            clipRect = Kit::Rect(0, 0, mWidth, mHeight);
            boardLayer = static_cast<Match3IspyLayer*>(level->insertLayer(std::move(layer), "[top]", -1));
        }
    }
    if (const HintEffects* shown = C2InterfaceElements::hintEffects()) hintEffects = *shown;
    C2MinigameBoard::loadBoard(doc, interfaceDocument);
}

// --- per frame --------------------------------------------------------------------------------------

void Match3::updateBoard(float seconds) {
    // The scene keeps animating even while the board is not playable; everything below this line
    // stands still then.
    if (level) level->update(seconds);
    if (!isPlayable() || !grid) return;
    updateParts(seconds);
    if (juicer) {
        juicer->update(seconds);
        // A machine without glasses reports true at once, so such a board ends on its first
        // playable frame.
        if (juicer->allGlassesGone()) mSkipped = true;
    }
    // Finished effects are erased only after the whole list has been updated, so no element is
    // removed while the loop walks over it.
    for (std::vector<ParticlesWrapperPtr>* list : {&matchEffects, &hintParticles}) {
        for (const ParticlesWrapperPtr& p : *list)
            p->update(seconds);
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const ParticlesWrapperPtr& p) { return p->isFinished(); }),
                    list->end());
    }
    // The outer test limits the recharge restart to the one frame in which the last active effect
    // ends; later frames do not get this far.
    if (hintEffects.anyActive()) {
        hintEffects.update(seconds);
        if (!hintEffects.anyActive()) restartHintRecharge(std::string());
    }
}

// --- input ------------------------------------------------------------------------------------------

void Match3::aimHelp(const std::string& name, const Kit::Rect& target) {
    auto* player = dynamic_cast<TutorialSequence*>(help());
    if (player == nullptr) return;
    const int sequence = player->findSequenceIndex(name);
    if (sequence < 0) return;
    // The tip lands halfway down the left edge: a target at y 100 with height 60 gives 130.
    player->setFirstFramePoint(sequence, 0, target.mX, target.mY + target.mHeight / 2);
}

// The base class sees each click first. After that, a click taken by the small hint window goes no
// further, so it cannot also select an element beneath it.
void Match3::MouseDown(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseDown(x, y, signedClickCount);
    if (tb::SmallHintContainer::getShower() != nullptr &&
        tb::SmallHintContainer::getShower()->clickTest(x, y))
        return;
    // A finished board (every glass gone, or skipped) waits for its continue button: the grid
    // it leaves on screen takes no more swaps.
    if (signedClickCount < 1 || signedClickCount == 3 || swapInProgress || !grid || mSkipped) return;
    if (!swapper->isRunning()) clickCell(x, y);
}

void Match3::clickCell(int x, int y) {
    if (clickElement(elementAt(x, y))) swapInProgress = true;
}

// Swaps the selected element with the one under the cursor as soon as mayMove allows it, without
// waiting for a second click. startSwap needs the selected element, so the selection is cleared
// only after that call.
void Match3::MouseDrag(int x, int y) {
    C2MinigameBoard::MouseDrag(x, y);
    if (!grid || mSkipped || selection->selected == nullptr || swapInProgress || swapper->isRunning()) return;
    Match3Element* target = elementAt(x, y);
    if (target == nullptr || target == selection->selected || !mayMove(selection->selected, target)) return;
    startSwap(selection->selected, target);
    swapInProgress = true;
    selection->deselect();
}

// --- matching ---------------------------------------------------------------------------------------

void Match3::playSound(const std::string& id) {
    boards::playSound(id);
}

// With a minRun of 3, a count of 3 plays "match3" and 4 or more plays "match4". With no match,
// input is released only when the grid is settled and no swap is running, so it stays locked
// through a chain of falling and matching. The two cells from findMove are unused: only its result
// matters, and a grid without a move is reshuffled.
void Match3::onMatchesChecked(const GameMatch3::Match3Matches& matches) {
    if (matches.count >= 1) {
        playSound(matches.count > minRun ? "match4" : "match3");
    } else if (isSettled() && !swapper->isRunning()) {
        swapInProgress = false;
        P first;
        P second;
        if (!findMove(MoveMode::Random, first, second)) startReshuffle();
    }
}

// An element without a picture throws no fruit. The picture is passed by reference and has to be
// copied during the call, as the element is deleted right after.
void Match3::onElementRemoved(Match3Element* element) {
    if (juicer && element->graphic) juicer->throwFruit(element->type, *element->graphic);
}

// Once completion has started, the engine's usual follow-up to a removal is held back.
void Match3::onAllRemoved() {
    if (!isCompletionStarted()) Match3Engine::onAllRemoved();
}

void Match3::onShuffleDone() {
    // The new grid drops as one block: no start delays, so its rows stay together on the way.
    startAdder->fullfillGenerationGrid(minRun, guaranteedOnReshuffle, nullptr, true, nullptr);
}

// --- moves ------------------------------------------------------------------------------------------

int Match3::runLength(P moving, const P sideA[2], const P sideB[2]) const {
    // Without a grid there are no runs, so the length is 0.
    return grid ? grid->runLength(moving, sideA, sideB) : 0;
}

bool Match3::findMove(MoveMode mode, P& first, P& second) const {
    return Match3Engine::findMove(mode, minRun, kSpecialType, first, second);
}

void Match3::startReshuffle() {
    startShuffle();
    if (ispy::SmallHintShower* shower = tb::SmallHintContainer::getShower())
        shower->showMessage(textOf("TB_MATCH3_RESHUFFLE_HINT"));
}

// Marks the two cells of the best move by sending their pictures around a spline and placing
// particles on them. With no move it returns early, and the base class's useHint is not called
// either.
void Match3::useHint(const std::string& name) {
    P cells[2];
    if (!findMove(MoveMode::Best, cells[0], cells[1])) return;
    const std::size_t splineCount = hintEffect.splines.size();
    // The first cell gets a random spline and the second the next one, wrapping around: with 3
    // splines and a start of 2, the second cell uses 0. With a single spline both share it.
    std::size_t k =
        splineCount > 0 ? static_cast<std::size_t>(Kit::Rand(static_cast<std::int32_t>(splineCount))) : 0;
    for (const P& cell : cells) {
        Match3Element* e = grid->getCell(cell.mX, cell.mY);
        if (e == nullptr) continue;
        if (splineCount > 0) {
            // The path starts and ends at the element's place: it leaves and comes back.
            im::NaturalCubicSpline path = hintEffect.splines[k];
            // Shifting by the negated first point makes the path relative: one starting at (40,
            // 30) then starts at (0, 0), and the point added below brings it back there.
            const std::vector<Kit::Point>& points = path.getPoints();
            if (!points.empty()) path.translate(-points.front().mX, -points.front().mY, false);
            path.addPoint(0, 0, true, true);
            // Picture and shadow each get their own effector with the same path and duration, so
            // the shadow stays with its element.
            for (graphic::Graphic* picture : {static_cast<graphic::Graphic*>(e->graphic.get()),
                                              static_cast<graphic::Graphic*>(e->shadowGraphic.get())}) {
                if (picture == nullptr) continue;
                auto move =
                    new graphic::MoveAlongSplineEffector(0, hintEffect.duration, false, {}, path, 0, -1);
                move->mMode = 2;
                picture->addEffector(graphic::EffectorPtr(move));
            }
            k = (k + 1) % splineCount;
        }
        if (e->graphic) {
            const Vec2f c = e->graphic->getAbsoluteCenter();
            auto particles = ParticlesWrapperPtr(
                new ParticlesAutoStopWrapper(hintEffect.particlesPath, hintEffect.duration));
            // Coordinates are cut to whole pixels, so 120.7 becomes 120. The list owns the
            // particles from here, and updateBoard erases them once they finish.
            particles->setPosition(static_cast<float>(Kit::truncToInt32(c.x)),
                                   static_cast<float>(Kit::truncToInt32(c.y)));
            hintParticles.push_back(std::move(particles));
        }
    }
    C2MinigameBoard::useHint(name);
}

// --- swap tutorial ----------------------------------------------------------------------------------

void Match3::executeTutorialEvent(const std::string& event) {
    if (event == "insertMatch3SwapTut")
        (void)insertSwapTutorial();
    else
        C2MinigameBoard::executeTutorialEvent(event);
}

// Adds a two-frame tooltip group to the current tutorial sequence, explaining a swap that is
// possible on the present grid. It returns false, with the tutorial unchanged, when there is no
// grid, no intact pattern, no tutorial player or no fitting partner cell.
bool Match3::insertSwapTutorial() {
    if (!grid) return false;
    // The patterns date from the opening fill and the grid may have changed since, so the first
    // one whose cells still hold the right types is taken.
    const auto found = std::find_if(halfMatches.begin(), halfMatches.end(), [&](const HALF_MATCH& pattern) {
        return grid->holdsTypes(pattern.cells);
    });
    const HALF_MATCH* intact = found != halfMatches.end() ? &*found : nullptr;
    auto* player = dynamic_cast<TutorialSequence*>(tutorial());
    if (intact == nullptr || player == nullptr) return false;

    // 54 × 54 squares centred on the elements; the spot is their union.
    const auto centre = [&](const HALF_MATCH::Cell& c) {
        const Vec2f at = gridDrawer->geometry.cellCenter(c.column, c.row);
        return Kit::Point{Kit::truncToInt32(at.x), Kit::truncToInt32(at.y)};
    };
    Kit::Rect spot;
    for (std::size_t i = 0; i < intact->cells.size(); ++i) {
        const Kit::Point c = centre(intact->cells[i]);
        const Kit::Rect square(c.mX - 27, c.mY - 27, 54, 54);
        // The first square is assigned rather than united, so the default rectangle has no
        // influence. Centres (100, 200) and (154, 200) give squares starting at x 73 and 127, and
        // a spot 108 wide and 54 high.
        spot = i == 0 ? square : spot.Union(square);
    }
    const HALF_MATCH::Cell& odd = intact->cells.front();
    const HALF_MATCH::Cell* partner = nullptr;
    // The partner must be an end cell of the pattern and at most one column and one row from the
    // first listed cell, diagonals included. With that cell at column 3, row 1, an end cell at (2,
    // 0) fits, while (1, 0) is two columns away.
    for (std::size_t i = 1; i < intact->cells.size() && partner == nullptr; ++i) {
        const HALF_MATCH::Cell& c = intact->cells[i];
        const Kit::TPoint<int> at{c.column, c.row};
        if ((at == intact->firstCell || at == intact->lastCell) && std::abs(c.column - odd.column) <= 1 &&
            std::abs(c.row - odd.row) <= 1)
            partner = &c;
    }
    if (partner == nullptr) return false;

    // A repeated call replaces the group added earlier instead of stacking a second one. This
    // relies on that group still being the last of the current sequence, and it comes after the
    // checks so a failed call leaves the old group in place.
    if (swapTutorialInserted) (void)player->removeLastGroupOfCurrent();
    auto group = std::make_unique<ToolTipFrames>();
    group->spot = spot;
    const auto frame = [&](const HALF_MATCH::Cell& cell, const char* textId, const char* event) {
        auto desc = std::make_unique<ToolTipFrameDesc>();
        const Kit::Point c = centre(cell);
        desc->x = c.mX;
        desc->y = c.mY;
        desc->w = 300;
        desc->h = 0;
        desc->vertical = true;
        // Above the middle of the screen the arrow points up from below the frame.
        desc->mirrored = static_cast<float>(c.mY) < static_cast<float>(mHeight) * 0.5f;
        desc->timedOnly = false;
        desc->needSpotClick = false;
        desc->needClickToContinue = true;
        desc->absolutePlacing = true;
        desc->text = textOf(textId);
        desc->event = event;
        return desc;
    };
    // Frames are shown in the order they are pushed: the partner cell first, then the odd one,
    // whose frame also carries the hide event.
    group->frames.push_back(frame(*partner, "TB_MATCH3_TUTORIAL_03", ""));
    group->frames.push_back(frame(odd, "TB_MATCH3_TUTORIAL_04", "hideLastFrame;"));
    player->appendGroupToCurrent(std::move(group));
    swapTutorialInserted = true;
    return true;
}

// --- skip, dialogs ----------------------------------------------------------------------------------

void Match3::skipPuzzle() {
    if (!juicer) {
        C2MinigameBoard::skipPuzzle();
        return;
    }
    juicer->fastFinish();
    enableSkipButton(false, 0.0f, 0.0f);
    boards::playSound("skip_puzzle");
}

void Match3::yesPressed() {
    if (BaseApp* app = dynamic_cast<BaseApp*>(Kit::gAppBase)) app->restartCurrentLevel();
}

// Ends the board directly, without waiting for the glasses; mouse input then starts no more swaps.
void Match3::noPressed() {
    mSkipped = true;
}

// --- drawing ----------------------------------------------------------------------------------------

void Match3::Match3IspyLayer::draw(Kit::Graphics* g) {
    // Called while the level draws its layers, which places the grid between the scene's pictures.
    board->drawGridLayer(g);
}

void Match3::drawGridLayer(Kit::Graphics* g) {
    if (!grid) return;
    // The clip is set on a copy, so the caller's graphics keeps its own. Hint particles use the
    // unclipped one and, being drawn first, lie beneath the parts; drawParts gets both.
    Kit::Graphics clipped(*g);
    clipped.SetClipRect(clipRect);
    for (const ParticlesWrapperPtr& p : hintParticles)
        p->draw(g);
    drawParts(g, &clipped);
}

// The grid is not drawn directly here: it comes with the level through the inserted layer. The
// remover and match effects follow, so they lie above the whole scene.
void Match3::drawBoard(Kit::Graphics* g) {
    if (level) level->draw(g);
    if (remover) remover->draw(g);
    drawMatchEffects(g);
}

void Match3::drawOnTop(Kit::Graphics* g) {
    C2MinigameBoard::drawOnTop(g);
    hintEffects.draw(g);
}

} // namespace GameMatch3Juicer

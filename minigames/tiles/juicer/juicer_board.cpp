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
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace GameMatch3Juicer {

namespace {

using GameMatch3::Match3Element;
using P = Kit::TPoint<int>;

std::string textOf(const std::string& id) {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    return app != nullptr && app->texts ? app->texts->getText(id) : id;
}

} // namespace

Match3::Match3(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml) {}

Match3::~Match3() {
    if (grid)
        GameMatch3::deleteGridElements(*grid, swapper.get());
    // The machine and the board layer point into the level: they go first.
    juicer.reset();
    shuffleRemover.reset();
    falling.reset();
    remover.reset();
}

void Match3::readLevelSettings(const std::string& levelPath, const XmlDocument&) {
    IspyLevelContainer::loadLevel(levelPath, sceneMeta);
}

void Match3::loadBoard(const XmlDocument& doc, const XmlDocument& interfaceDocument) {
    for (XmlNode element = doc.child("Element"); element.isValid(); element.next()) {
        const char* type = element.getString("type");
        const std::string name = type != nullptr ? type : "";
        const float coeff = element.getFloat("coeff");
        refillTypes.add(name, coeff);
        startTypes.add(name, element.hasAttribute("start_coeff") ? element.getFloat("start_coeff") : coeff);
    }
    if (const XmlNode params = doc.child("ElementsParams"); params.isValid()) {
        const char* text = params.getString("shadowOffset");
        const FloatPair offset = parseFloatPair(text != nullptr ? text : "");
        for (Match3ElementTypes* table : {&refillTypes, &startTypes}) {
            table->shadowOffsetX = offset.first;
            table->shadowOffsetY = offset.second;
        }
    }
    if (const XmlNode hint = doc.child("HintEffect"); hint.isValid()) {
        hintEffect.duration = hint.getFloat("duration");
        const char* particles = hint.getString("particles");
        hintEffect.particlesPath = particles != nullptr ? particles : "";
        for (XmlNode spline = hint.child("Spline"); spline.isValid(); spline.next()) {
            hintEffect.splines.emplace_back();
            const char* path = spline.getString("path");
            hintEffect.splines.back().loadFromFile(path != nullptr ? path : "");
        }
    }

    const XmlNode gridNode = doc.child("Grid");
    int width = 0;
    int height = 0;
    GameMatch3::readGridSize(gridNode, width, height);
    grid = std::make_unique<GameMatch3::Match3Grid>(width, height);
    drawer = std::make_unique<GameMatch3::Match3Drawer>(doc);
    refillTypes.drawer = drawer.get();
    startTypes.drawer = drawer.get();
    gridDrawer = std::make_unique<GameMatch3::Match3GridDrawer>(gridNode, drawer.get());

    swapper = std::make_unique<GridSwapper>(grid.get(), doc.child("Swapper").getFloat("anim_time"), this);
    swapperDrawer = std::make_unique<GameMatch3::Match3SwapperDrawer>(swapper.get(), gridDrawer.get());
    selection = std::make_unique<GameMatch3::Match3Selection>(doc.child("Selection"), &refillTypes, gridDrawer.get());
    remover = std::make_unique<GameMatch3::Match3Remover>(doc.child("Remover").getFloat("anim_time"), gridDrawer.get(), this);
    const XmlNode fall = doc.child("FallingElements");
    falling = std::make_unique<GameMatch3::Match3FallingElements>(
        grid.get(), gridDrawer.get(), selection.get(), swapper.get(), remover.get(), this, fall.getFloat("fall_from_y"),
        fall.getFloat("acceleration"), fall.getFloat("max_speed"), fall.getFloat("initial_speed"));

    if (const XmlNode half = doc.child("HalfMatches"); half.isValid() && half.hasAttribute("guaranteedOnReshuffle"))
        guaranteedOnReshuffle = half.getInt("guaranteedOnReshuffle");
    refillAdder = std::make_unique<JuicerElementsAdder>(falling.get(), &refillTypes, grid.get(), swapper.get(), nullptr);
    startAdder = std::make_unique<JuicerElementsAdder>(falling.get(), &startTypes, grid.get(), swapper.get(), nullptr);
    shuffleRemover = std::make_unique<Match3ShuffleRemover>(grid.get(), falling.get(), gridDrawer.get(), nullptr);
    explosions = std::make_unique<TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>>(doc.child("Particles"),
                                                                                              &refillTypes.types);

    startAdder->fullfillGenerationGrid(minRun, guaranteedOnReshuffle, grid.get(), false, &halfMatches);
    for (int x = 0; x < grid->width; ++x)
        for (int y = 0; y < grid->height; ++y)
            if (Match3Element* e = grid->getCell(x, y)) {
                const Vec2f c = gridDrawer->geometry.cellCenter(x, y);
                e->setPosition(c.x, c.y);
            }

    if (const XmlNode machine = doc.child("Juicer"); machine.isValid()) {
        juicer = std::make_unique<Juicer>();
        juicer->load(this, level.get(), machine);
    }

    if (level) {
        auto layer = std::make_unique<Match3IspyLayer>(this);
        if (const XmlNode placement = doc.child("Match3"); placement.isValid()) {
            layer->setName("match3layer");
            const char* before = placement.getString("before");
            const char* clip = placement.getString("clip");
            clipRect = parseRect(clip != nullptr ? clip : "");
            boardLayer = static_cast<Match3IspyLayer*>(
                level->insertLayer(std::move(layer), before != nullptr ? before : "", -1));
        } else {
            clipRect = Kit::Rect(0, 0, mWidth, mHeight);
            boardLayer = static_cast<Match3IspyLayer*>(level->insertLayer(std::move(layer), "[top]", -1));
        }
    }
    if (const HintEffects* shown = C2InterfaceElements::hintEffects())
        hintEffects = *shown;
    C2MinigameBoard::loadBoard(doc, interfaceDocument);
}

// --- per frame --------------------------------------------------------------------------------------

void Match3::updateBoard(float seconds) {
    if (level)
        level->update(seconds);
    if (!isPlayable() || !grid)
        return;
    gridDrawer->update(seconds, *grid);
    swapper->update(seconds);
    swapperDrawer->update(seconds);
    remover->update(seconds);
    falling->update(seconds);
    if (shuffleRemover->active && shuffleRemover->isDone())
        shuffleRemover->finish();
    shuffleRemover->update(seconds);
    if (juicer) {
        juicer->update(seconds);
        if (juicer->allGlassesGone())
            mSkipped = true;
    }
    for (std::vector<ParticlesWrapperPtr>* list : {&matchParticles, &hintParticles}) {
        for (const ParticlesWrapperPtr& p : *list)
            p->update(seconds);
        list->erase(std::remove_if(list->begin(), list->end(), [](const ParticlesWrapperPtr& p) { return p->isFinished(); }),
                    list->end());
    }
    if (hintEffects.anyActive()) {
        hintEffects.update(seconds);
        if (!hintEffects.anyActive())
            restartHintRecharge(std::string());
    }
}

// --- input ------------------------------------------------------------------------------------------

Match3Element* Match3::elementAt(int x, int y) const {
    if (!grid)
        return nullptr;
    const auto& geometry = gridDrawer->geometry;
    const int column = static_cast<int>(std::floor(static_cast<float>(x - geometry.left) / static_cast<float>(geometry.cellWidth)));
    const int row = static_cast<int>(std::floor(static_cast<float>(y - geometry.top) / static_cast<float>(geometry.cellHeight)));
    return grid->getCell(column, row);
}

bool Match3::mayMove(const Match3Element* a, const Match3Element* b) const {
    return a != nullptr && b != nullptr && a != b && GameMatch3::areAdjacent(a, b) && !falling->isFalling(a) &&
           !falling->isFalling(b) && !remover->isRemovingBelow(*a) && !remover->isRemovingBelow(*b);
}

void Match3::startSwap(Match3Element* from, Match3Element* to) {
    boards::playSound("swap");
    // start forgets the undo pair of the last swap.
    swapper->start(from->column, from->row, to->column, to->row);
    swapInProgress = true;
}

void Match3::MouseDown(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseDown(x, y, signedClickCount);
    if (tb::SmallHintContainer::getShower() != nullptr && tb::SmallHintContainer::getShower()->clickTest(x, y))
        return;
    if (signedClickCount < 1 || signedClickCount == 3 || swapInProgress || !grid)
        return;
    if (!swapper->isRunning())
        clickCell(x, y);
}

void Match3::clickCell(int x, int y) {
    Match3Element* clicked = elementAt(x, y);
    Match3Element* selected = selection->selected;
    if (clicked == nullptr || clicked == selected) {
        selection->deselect();
        return;
    }
    if (selected == nullptr) {
        selection->select(clicked);
        boards::playSound("select");
        return;
    }
    if (mayMove(selected, clicked))
        startSwap(selected, clicked);
    selection->deselect();
}

void Match3::MouseDrag(int x, int y) {
    C2MinigameBoard::MouseDrag(x, y);
    if (!grid || selection->selected == nullptr || swapInProgress || swapper->isRunning())
        return;
    Match3Element* target = elementAt(x, y);
    if (target == nullptr || target == selection->selected || !mayMove(selection->selected, target))
        return;
    startSwap(selection->selected, target);
    selection->deselect();
}

// --- matching ---------------------------------------------------------------------------------------

void Match3::onSwapFinished() {
    swapper->complete();
    if (checkMatches() > 0)
        return;
    if (swapper->undoFirst != nullptr && swapper->undoSecond != nullptr)
        swapper->swapBack();
}

int Match3::checkMatches() {
    if (!grid)
        return 0;
    const int n = grid->findMatches(this);
    if (n >= 1) {
        boards::playSound(n > minRun ? "match4" : "match3");
    } else if (falling->fallingCount() == 0 && remover->empty() && !swapper->isRunning()) {
        swapInProgress = false;
        P first;
        P second;
        if (!findMove(MoveMode::Random, first, second))
            startReshuffle();
    }
    return n;
}

void Match3::onMatch(int column, int row, Match3Element* element) {
    // The sparkle dies with the leaving element: the selection must not outlive it.
    if (selection->selected == element)
        selection->deselect();
    const Vec2f at = gridDrawer->geometry.cellCenter(column, row);
    element->setPosition(at.x, at.y);
    // A type the particle list does not name explodes with nothing.
    if (ParticlesWrapperPtr explosion = explosions->spawn(element->type, at.x, at.y))
        matchParticles.push_back(std::move(explosion));
    grid->setCell(column, row, nullptr);
    remover->add(std::unique_ptr<Match3Element>(element));
}

void Match3::onElementRemoved(Match3Element* element) {
    if (juicer && element->graphic)
        juicer->throwFruit(element->type, *element->graphic);
}

void Match3::onAllRemoved() {
    if (isCompletionStarted() || !grid)
        return;
    for (int x = 0; x < grid->width; ++x)
        for (int y = grid->height - 1; y >= 0; --y)
            falling->makeFall(x, y);
    falling->setStartDelays();
    refillAdder->fill();
}

void Match3::onShuffleDone() {
    // The new grid drops as one block: no start delays, so its rows stay together on the way.
    startAdder->fullfillGenerationGrid(minRun, guaranteedOnReshuffle, nullptr, true, nullptr);
}

// --- moves ------------------------------------------------------------------------------------------

int Match3::runLength(P moving, const P sideA[2], const P sideB[2]) const {
    const Match3Element* e = grid->getCell(moving.mX, moving.mY);
    if (e == nullptr)
        return 0;
    const auto same = [&](P cell) {
        const Match3Element* other = grid->getCell(cell.mX, cell.mY);
        return other != nullptr && other->type == e->type;
    };
    int count = 1;
    for (const P* side : {sideA, sideB})
        if (same(side[0])) {
            ++count;
            if (same(side[1]))
                ++count;
        }
    return count;
}

std::vector<CandidateMove> Match3::candidateMoves() const {
    std::vector<CandidateMove> moves;
    if (!grid)
        return moves;
    const auto test = [&](P moving, P a0, P a1, P b0, P b1, P first, P second) {
        const P a[2] = {a0, a1};
        const P b[2] = {b0, b1};
        if (runLength(moving, a, b) == minRun) {
            const Match3Element* e = grid->getCell(moving.mX, moving.mY);
            moves.push_back({first, second, e->type == "6"});
        }
    };
    for (int c = 0; c < grid->width; ++c) {
        for (int r = 0; r < grid->height; ++r) {
            if (r + 1 < grid->height) {
                const P top{c, r};
                const P bottom{c, r + 1};
                test(bottom, {c - 1, r}, {c - 2, r}, {c + 1, r}, {c + 2, r}, top, bottom);
                test(top, {c - 1, r + 1}, {c - 2, r + 1}, {c + 1, r + 1}, {c + 2, r + 1}, top, bottom);
                // After the swap the other element lies just below (or above) the moved one.
                test(bottom, {c, r - 1}, {c, r - 2}, top, {c, r + 2}, top, bottom);
                test(top, bottom, {c, r - 1}, {c, r + 2}, {c, r + 3}, top, bottom);
            }
            if (c + 1 < grid->width) {
                const P left{c, r};
                const P right{c + 1, r};
                test(right, {c, r - 1}, {c, r - 2}, {c, r + 1}, {c, r + 2}, left, right);
                test(left, {c + 1, r - 1}, {c + 1, r - 2}, {c + 1, r + 1}, {c + 1, r + 2}, left, right);
                test(right, {c - 1, r}, {c - 2, r}, left, {c + 2, r}, left, right);
                test(left, right, {c - 1, r}, {c + 2, r}, {c + 3, r}, left, right);
            }
        }
    }
    return moves;
}

bool Match3::findMove(MoveMode mode, P& first, P& second) const {
    std::vector<CandidateMove> moves = candidateMoves();
    if (moves.empty())
        return false;
    std::size_t chosen = 0;
    if (mode == MoveMode::Best)
        std::stable_sort(moves.begin(), moves.end(),
                         [](const CandidateMove& a, const CandidateMove& b) { return !a.movesSpecial && b.movesSpecial; });
    else
        chosen = static_cast<std::size_t>(platform::Rand()) % moves.size();
    first = moves[chosen].first;
    second = moves[chosen].second;
    return true;
}

void Match3::startReshuffle() {
    // An element leaving play while selected is deselected first.
    selection->deselect();
    shuffleRemover->start(this);
    if (ispy::SmallHintShower* shower = tb::SmallHintContainer::getShower())
        shower->showMessage(textOf("TB_MATCH3_RESHUFFLE_HINT"));
}

void Match3::useHint(const std::string& name) {
    P cells[2];
    if (!findMove(MoveMode::Best, cells[0], cells[1]))
        return;
    const std::size_t splineCount = hintEffect.splines.size();
    std::size_t k = splineCount > 0 ? static_cast<std::size_t>(Kit::Rand(static_cast<std::int32_t>(splineCount))) : 0;
    for (const P& cell : cells) {
        Match3Element* e = grid->getCell(cell.mX, cell.mY);
        if (e == nullptr)
            continue;
        if (splineCount > 0) {
            // The path starts and ends at the element's place: it leaves and comes back.
            im::NaturalCubicSpline path = hintEffect.splines[k];
            const std::vector<Kit::Point>& points = path.getPoints();
            if (!points.empty())
                path.translate(-points.front().mX, -points.front().mY, false);
            path.addPoint(0, 0, true, true);
            for (graphic::Graphic* picture : {static_cast<graphic::Graphic*>(e->graphic.get()),
                                              static_cast<graphic::Graphic*>(e->shadowGraphic.get())}) {
                if (picture == nullptr)
                    continue;
                auto move = new graphic::MoveAlongSplineEffector(0, hintEffect.duration, false, {}, path, 0, -1);
                move->mMode = 2;
                picture->addEffector(graphic::EffectorPtr(move));
            }
            k = (k + 1) % splineCount;
        }
        if (e->graphic) {
            const Vec2f c = e->graphic->getAbsoluteCenter();
            auto particles = ParticlesWrapperPtr(new ParticlesAutoStopWrapper(hintEffect.particlesPath, hintEffect.duration));
            particles->setPosition(static_cast<float>(Kit::truncToInt32(c.x)), static_cast<float>(Kit::truncToInt32(c.y)));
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

bool Match3::insertSwapTutorial() {
    if (!grid)
        return false;
    const HALF_MATCH* intact = nullptr;
    for (const HALF_MATCH& pattern : halfMatches) {
        const bool whole = std::all_of(pattern.cells.begin(), pattern.cells.end(), [&](const HALF_MATCH::Cell& c) {
            const Match3Element* e = grid->getCell(c.column, c.row);
            return e != nullptr && e->type == c.type;
        });
        if (whole && !pattern.cells.empty()) {
            intact = &pattern;
            break;
        }
    }
    auto* player = dynamic_cast<TutorialSequence*>(tutorial());
    if (intact == nullptr || player == nullptr)
        return false;

    // 54 × 54 squares centred on the elements; the spot is their union.
    const auto centre = [&](const HALF_MATCH::Cell& c) {
        const Vec2f at = gridDrawer->geometry.cellCenter(c.column, c.row);
        return Kit::Point{Kit::truncToInt32(at.x), Kit::truncToInt32(at.y)};
    };
    Kit::Rect spot;
    for (std::size_t i = 0; i < intact->cells.size(); ++i) {
        const Kit::Point c = centre(intact->cells[i]);
        const Kit::Rect square(c.mX - 27, c.mY - 27, 54, 54);
        spot = i == 0 ? square : spot.Union(square);
    }
    const HALF_MATCH::Cell& odd = intact->cells.front();
    const HALF_MATCH::Cell* partner = nullptr;
    for (std::size_t i = 1; i < intact->cells.size() && partner == nullptr; ++i) {
        const HALF_MATCH::Cell& c = intact->cells[i];
        const Kit::TPoint<int> at{c.column, c.row};
        if ((at == intact->firstCell || at == intact->lastCell) && std::abs(c.column - odd.column) <= 1 &&
            std::abs(c.row - odd.row) <= 1)
            partner = &c;
    }
    if (partner == nullptr)
        return false;

    if (swapTutorialInserted)
        (void)player->removeLastGroupOfCurrent();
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
    if (BaseApp* app = dynamic_cast<BaseApp*>(Kit::gAppBase))
        app->restartCurrentLevel();
}

void Match3::noPressed() { mSkipped = true; }

// --- drawing ----------------------------------------------------------------------------------------

void Match3::Match3IspyLayer::draw(Kit::Graphics* g) { board->drawGridLayer(g); }

void Match3::drawGridLayer(Kit::Graphics* g) {
    if (!grid)
        return;
    Kit::Graphics clipped(*g);
    clipped.SetClipRect(clipRect);
    for (const ParticlesWrapperPtr& p : hintParticles)
        p->draw(g);
    gridDrawer->draw(&clipped, *grid);
    swapperDrawer->draw(&clipped);
    // No selection frame here: the selected element shows its sparkle, drawn with it.
    remover->draw(g);
    falling->draw(&clipped);
    shuffleRemover->draw(&clipped);
}

void Match3::drawBoard(Kit::Graphics* g) {
    if (level)
        level->draw(g);
    if (remover)
        remover->draw(g);
    for (const ParticlesWrapperPtr& p : matchParticles)
        p->draw(g);
}

void Match3::drawOnTop(Kit::Graphics* g) {
    C2MinigameBoard::drawOnTop(g);
    hintEffects.draw(g);
}

} // namespace GameMatch3Juicer

// The party's movement: the click, the path search, the merged and eased moves, the footsteps,
// the dotted path; and the party itself.

#include "minigames/puzzles/maze/maze.h"

#include "boards/board_app.h"
#include "effects/animated_image_graphic.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace GameMaze {

namespace {

constexpr float kTwoPi = 6.2831855f;

// Null when there is no application or it has no sound system; both fades then do nothing.
AbstractSoundSystem* effectSounds() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

// How the search entered a cell.
constexpr int kCameNorth = 8;
constexpr int kCameSouth = 4;
constexpr int kCameEast = 1;
constexpr int kCameWest = 2;

} // namespace

// --- click -----------------------------------------------------------------------------------------

void Maze::mouseDown(int x, int y) {
    const bool wasMoving = !mQueue.empty();
    // A press drops the current walk before a new way is looked for, so a press on a place that
    // cannot be reached stops the party where it stands.
    mQueue.clear();
    if (!isLoaded()) return;

    // The view is centred on the party, so the press counts from the screen's middle. With cells
    // of 100, a screen 1024 wide and the party at x 250, a press at 612 gives (250 + 612 - 512) /
    // 100 = column 3.
    const int targetColumn = (mPartyX + x - mScreenWidth / 2) / kCellSize;
    const int targetRow = (mPartyY + y - mScreenHeight / 2) / kCellSize;
    const int column = partyColumn();
    const int row = partyRow();
    if (targetColumn == column && targetRow == row) {
        // A press on the party's own cell walks it to the centre. Both ends are already pixels, so
        // scale 1 just works out the duration.
        Segment toCentre{mPartyX, mPartyY, kCellSize * column + kCellSize / 2,
                         kCellSize * row + kCellSize / 2};
        segmentToPixels(1, toCentre, mSpeed);
        mQueue.push_back(toCentre);
    } else if (inGrid(column, row)) {
        const int w = cell(column, row).walls;
        struct Step {
            int wall;
            int dc;
            int dr;
            int came;
        };
        static constexpr Step kSteps[] = {{kNorth, 0, -1, kCameNorth},
                                          {kSouth, 0, 1, kCameSouth},
                                          {kEast, 1, 0, kCameEast},
                                          {kWest, -1, 0, kCameWest}};
        // The open neighbours are tried in a fixed order and the first one with a way wins, even
        // if another would be shorter.
        for (const Step& step : kSteps) {
            if ((w & step.wall) != 0) continue;
            const int nc = column + step.dc;
            const int nr = row + step.dr;
            if (!inGrid(nc, nr)) continue;
            // The bounds count from the party's cell and keep a click's search near it. Passing
            // the entry direction stops the search from turning straight back.
            if (findPath(mQueue, column, row, nc, nr, targetColumn, targetRow, step.came, kClickColumnBound,
                         kClickRowBound)) {
                // findPath lists the steps from the neighbour onwards, and none at all if the
                // neighbour is the target. The step out of the party's cell is therefore added in
                // front, before the merge.
                mQueue.push_front(Segment{column, row, nc, nr});
                buildSegments(mQueue);
                break;
            }
        }
    }

    // The sound changes only when the party starts or stops. A new way chosen while walking leaves
    // the footsteps running.
    if (!mQueue.empty() && !wasMoving)
        fadeFootstepsIn();
    else if (mQueue.empty() && wasMoving)
        fadeFootstepsOut();
}

void Maze::fadeFootstepsIn() {
    AbstractSoundSystem* sounds = effectSounds();
    if (sounds == nullptr || mStepsSound.empty()) return;
    // Stopping first makes the sound start afresh if it is still fading out from the last walk.
    sounds->stop(mStepsSound);
    sounds->setVolume(mStepsSound, 1.0f);
    sounds->play(mStepsSound);
    fadeSoundIn(mStepsSound, kFootstepsFade, *sounds);
}

void Maze::fadeFootstepsOut() {
    AbstractSoundSystem* sounds = effectSounds();
    if (sounds == nullptr || mStepsSound.empty()) return;
    fadeSoundOut(mStepsSound, kFootstepsFade, *sounds);
}

// --- search ----------------------------------------------------------------------------------------

bool Maze::findPath(Path& path, int startColumn, int startRow, int column, int row, int targetColumn,
                    int targetRow, int cameFrom, int columnBound, int rowBound) {
    // The recursion of a plain depth-first search, kept on an explicit stack: a maze of the
    // largest size would nest thousands of calls deep. Every cell is entered at most once per
    // search; on a maze without loops no way is ever offered twice, so the mark changes nothing
    // there, and on one with a loop it is what makes the search end.
    struct Frame {
        int column;
        int row;
        int cameFrom;
        int next; // the next direction to try: 0 north, 1 south, 2 east, 3 west
    };
    std::vector<char> entered(mCells.size(), 0);
    // 1 the target, 0 refused, −1 entered and to be searched.
    auto enter = [&](int c, int r) {
        // The target is tested before the bounds, so it may lie one cell beyond them: with a
        // column bound of 5, a target 6 columns away is still found from a searched cell next to
        // it.
        if (c == targetColumn && r == targetRow) return 1;
        if (columnBound > 0 && std::abs(c - startColumn) > columnBound) return 0;
        if (rowBound > 0 && std::abs(r - startRow) > rowBound) return 0;
        if (!inGrid(c, r)) return 0;
        char& mark = entered[static_cast<std::size_t>(r * mWidth + c)];
        if (mark != 0) return 0;
        mark = 1;
        return -1;
    };
    // Marking the start keeps a click's path from running back through the party's cell. A hint
    // search begins in the start cell itself, where a mark would make enter refuse it at once.
    if (inGrid(startColumn, startRow) && (startColumn != column || startRow != row) &&
        (startColumn != targetColumn || startRow != targetRow))
        entered[static_cast<std::size_t>(startRow * mWidth + startColumn)] = 1;

    // When the first cell is already the target, the search succeeds and leaves the path as it
    // was.
    const int first = enter(column, row);
    if (first == 1) return true;
    if (first == 0) return false;
    // The stack holds the chain of cells from the first one to the one being searched, so on
    // success it is the path itself.
    std::vector<Frame> stack{{column, row, cameFrom, 0}};
    while (!stack.empty()) {
        // A copy, because the push at the end of the loop may move the stack's storage.
        const Frame f = stack.back();
        // All four directions have failed, so the cell is a dead end. Its mark stays and it is not
        // searched again.
        if (f.next > 3) {
            stack.pop_back();
            continue;
        }
        // The direction is counted before it is tried, so each "continue" below goes on to the
        // next one.
        ++stack.back().next;
        const int w = cell(f.column, f.row).walls;
        int nc = f.column;
        int nr = f.row;
        int came = 0;
        switch (f.next) {
        case 0:
            // A cell entered by a step south does not try north, which would lead straight back.
            // The row test guards the edge of the grid even where no wall is set.
            if ((w & kNorth) != 0 || f.cameFrom == kCameSouth || f.row < 1) continue;
            nr = f.row - 1;
            came = kCameNorth;
            break;
        case 1:
            if ((w & kSouth) != 0 || f.cameFrom == kCameNorth || f.row >= mHeight - 1) continue;
            nr = f.row + 1;
            came = kCameSouth;
            break;
        case 2:
            if ((w & kEast) != 0 || f.cameFrom == kCameWest || f.column >= mWidth - 1) continue;
            nc = f.column + 1;
            came = kCameEast;
            break;
        default:
            if ((w & kWest) != 0 || f.cameFrom == kCameEast || f.column < 1) continue;
            nc = f.column - 1;
            came = kCameWest;
            break;
        }
        const int result = enter(nc, nr);
        if (result == 1) {
            // The unit steps along the stack, then the last one into the target, in front of
            // what the list held.
            Path steps;
            // With (1,1) and (1,2) on the stack and the target at (2,2), this gives the steps
            // (1,1) to (1,2) and (1,2) to (2,2).
            for (std::size_t i = 0; i < stack.size(); ++i) {
                const int toColumn = i + 1 < stack.size() ? stack[i + 1].column : nc;
                const int toRow = i + 1 < stack.size() ? stack[i + 1].row : nr;
                steps.push_back(Segment{stack[i].column, stack[i].row, toColumn, toRow});
            }
            path.splice(path.begin(), steps);
            return true;
        }
        if (result == -1) stack.push_back(Frame{nc, nr, came, 0});
    }
    return false;
}

// --- segments --------------------------------------------------------------------------------------

void Maze::segmentToPixels(int scale, Segment& s, float speed) {
    // Cell numbers become the pixels of cell centres: cell 3 at scale 100 is 350. Scale 1 means
    // the ends are pixels already.
    if (scale != 1) {
        s.startX = s.startX * scale + scale / 2;
        s.startY = s.startY * scale + scale / 2;
        s.endX = s.endX * scale + scale / 2;
        s.endY = s.endY * scale + scale / 2;
    }
    // The longer of the two distances sets the time: 200 pixels at a speed of 100 take 2 seconds.
    const int distance = std::max(std::abs(s.endX - s.startX), std::abs(s.endY - s.startY));
    s.duration = static_cast<float>(distance) / speed;
}

// Turns unit steps between cells into timed moves in pixels, in place. The path has to hold cell
// numbers on entry; a second call on the same path would scale it again.
void Maze::buildSegments(Path& path) {
    if (path.empty()) return;
    // Straight runs become one move.
    for (auto q = path.begin(); q != path.end();) {
        auto r = std::next(q);
        if (r == path.end()) break;
        // The next step ends in the column or row where this run began, so both lie on one line.
        // (1,1) to (1,2) and (1,2) to (1,3) become (1,1) to (1,3), and q stays to take in more. A
        // following step to (2,3) shares neither and begins a new run.
        if (r->endX == q->startX || r->endY == q->startY) {
            q->endX = r->endX;
            q->endY = r->endY;
            path.erase(r);
        } else {
            q = r;
        }
    }
    for (Segment& s : path)
        segmentToPixels(kCellSize, s, mSpeed);

    // The first move starts where the party stands: off its line, a move onto it comes first.
    Segment& f = path.front();
    // A first move along a column needs the party on that column's centre line, because update
    // changes just one coordinate per move.
    if (f.startX == f.endX) {
        if (mPartyX != f.startX) {
            Segment join{mPartyX, mPartyY, f.startX, f.startY};
            segmentToPixels(1, join, mSpeed);
            path.push_front(join);
        } else {
            // On the line, the move begins at the party instead of the cell's centre, so it does
            // not jump back. From y 180, a move from 150 to 350 shrinks to 170 pixels, and its
            // duration is worked out again.
            f.startY = mPartyY;
            segmentToPixels(1, f, mSpeed);
        }
    } else {
        // The same for a first move along a row, with the axes exchanged.
        if (mPartyY != f.startY) {
            Segment join{mPartyX, mPartyY, f.startX, f.startY};
            segmentToPixels(1, join, mSpeed);
            path.push_front(join);
        } else {
            f.startX = mPartyX;
            segmentToPixels(1, f, mSpeed);
        }
    }
}

// --- frame step ------------------------------------------------------------------------------------

void Maze::update(float seconds) {
    // The cell is taken before the move, so the reveal below uncovers the one the party was in
    // when the frame began.
    const int column = partyColumn();
    const int row = partyRow();
    if (mParty) mParty->setMoving(!mQueue.empty());

    if (!mQueue.empty()) {
        Segment& f = mQueue.front();
        f.elapsed += seconds;
        // A move of no length is over at once (its ease would be 0 ÷ 0).
        if (f.elapsed > f.duration || f.duration <= 0.0f) {
            // The exact end is set, since the eased position need not land on it. Time left over
            // in this frame is not carried into the next move.
            mPartyX = f.endX;
            mPartyY = f.endY;
            // A move that ends in the exit cell drops the rest of the walk. This gives the board
            // the empty queue it waits for before it marks the puzzle solved.
            if (partyColumn() == mExitColumn && partyRow() == mExitRow && isLoaded())
                mQueue.clear();
            else
                mQueue.pop_front();
            if (mQueue.empty()) fadeFootstepsOut();
        } else {
            // The cosine eases each move in and out: a quarter of the time covers about 15 % of
            // the way, half the time 50 %. Merged straight runs therefore do not slow down at
            // every cell.
            const float u = (1.0f - std::cos(std::numbers::pi_v<float> * f.elapsed / f.duration)) / 2.0f;
            if (f.startX == f.endX)
                mPartyY = static_cast<int>(static_cast<float>(f.startY) +
                                           u * static_cast<float>(f.endY - f.startY));
            else
                mPartyX = static_cast<int>(static_cast<float>(f.startX) +
                                           u * static_cast<float>(f.endX - f.startX));
            int direction = kDirEast;
            if (f.endY < f.startY)
                direction = kDirNorth;
            else if (f.endY > f.startY)
                direction = kDirSouth;
            else if (f.endX < f.startX)
                direction = kDirWest;
            if (mParty) mParty->setDirection(direction);
        }
        // The flag lets a cell be revealed once here. Without it, every frame would add to the
        // soft edge until it was solid.
        if (mMap && mMapCell > 0 && inGrid(column, row) && !cell(column, row).revealed) {
            cell(column, row).revealed = true;
            revealMinimapCell(column, row);
        }
    }

    // Cells are updated even while the party stands still, each told whether its centre is farther
    // from the party than kFarDistance.
    for (Cell& c : mCells) {
        const float dx = static_cast<float>(mPartyX - (c.x + kCellSize / 2));
        const float dy = static_cast<float>(mPartyY - (c.y + kCellSize / 2));
        updateCell(c, seconds, std::sqrt(dx * dx + dy * dy) > kFarDistance);
    }

    // The pulse swings between 1 and 2 by a fixed step per call, not by elapsed time. Setting it
    // to the limit before turning round keeps the next step inside the range.
    mPulse += mPulseStep;
    if (mPulse > 2.0f) {
        mPulse = 2.0f;
        mPulseStep = -mPulseStep;
    } else if (mPulse < 1.0f) {
        mPulse = 1.0f;
        mPulseStep = -mPulseStep;
    }

    if (mParty) mParty->update(seconds);
    if (mMap) {
        if (mExitMarker) mExitMarker->update(seconds);
        if (mPositionMarker) mPositionMarker->update(seconds);
    }
}

// --- path drawing ----------------------------------------------------------------------------------

std::vector<std::pair<int, int>> Maze::dotPositions(int endX, int endY, int startX, int startY, int w,
                                                    int h) {
    std::vector<std::pair<int, int>> dots;
    const bool alongColumn = endX == startX;
    const int n = alongColumn ? std::abs(endY - startY) : std::abs(endX - startX);
    // Too short for a dot; n - 2 below would also be negative.
    if (n < 2) return dots;
    // Dots are laid from the end towards the start, the last at least 2 pixels short of it. With a
    // spacing of 20, a length of 100 gives 98 / 20 + 1 = 5 dots, at 0 to 80 from the end.
    const int count = (n - 2) / static_cast<int>(kDotSpacing) + 1;
    const int spacing = static_cast<int>(kDotSpacing);
    for (int i = 0; i < count; ++i) {
        if (alongColumn) {
            const int step = startY > endY ? spacing : -spacing;
            dots.emplace_back(startX - w / 2, endY - h / 2 + i * step);
        } else {
            const int step = startX > endX ? spacing : -spacing;
            dots.emplace_back(endX - w / 2 + i * step, startY - h / 2);
        }
    }
    return dots;
}

void Maze::drawDots(int endX, int endY, int startX, int startY, Kit::Graphics* g) {
    Kit::Image* dot = mSmallCircle.get();
    if (dot == nullptr) return;
    for (const auto& [x, y] : dotPositions(endX, endY, startX, startY, dot->mWidth, dot->mHeight))
        g->DrawImage(dot, x, y);
}

void Maze::drawPath(const Path& path, Kit::Graphics* g, bool fromParty) {
    if (path.empty()) return;
    // The view's left edge in maze pixels; subtracting it turns maze positions into screen
    // positions.
    const int viewX = mPartyX - mScreenWidth / 2;
    const int viewY = mPartyY - mScreenHeight / 2;
    bool first = true;
    for (const Segment& s : path) {
        // The first move is drawn from where the party is now, so the walked part disappears. As
        // the dots count from the end, the remaining ones keep their places on the path.
        if (first && fromParty)
            drawDots(s.endX - viewX, s.endY - viewY, mPartyX - viewX, mPartyY - viewY, g);
        else
            drawDots(s.endX - viewX, s.endY - viewY, s.startX - viewX, s.startY - viewY, g);
        first = false;
    }
    if (Kit::Image* marker = mSmallCircle.get()) {
        const Segment& last = path.back();
        // The circle at the path's end grows with the pulse, up to twice its size, and half of the
        // scaled size is taken off to keep it centred.
        const int w = static_cast<int>(static_cast<float>(marker->mWidth) * mPulse);
        const int h = static_cast<int>(static_cast<float>(marker->mHeight) * mPulse);
        g->DrawImage(marker, last.endX - viewX - w / 2, last.endY - viewY - h / 2, w, h);
    }
}

// --- the party -------------------------------------------------------------------------------------

Maze::Hero::Hero(const XmlNode& element) {
    if (element.hasAttribute("path"))
        particles = ParticlesWrapperPtr(new ParticlesWrapper(element.getString("path")));
    // The order of the "Look" elements matters: selectLook takes a direction as an index into this
    // list.
    for (XmlNode node = element.child("Look"); node.isValid(); node.next()) {
        auto look = std::make_unique<Look>();
        look->graphic = AnimationPtr(new graphic::AnimatedImageGraphic());
        look->graphic->load(node);
        look->x = node.getFloat("x");
        look->y = node.getFloat("y");
        looks.push_back(std::move(look));
    }
    // The looks are held by pointer, so current stays valid however the list is stored. The hero
    // owns them; current and previous merely point.
    if (!looks.empty()) current = looks.front().get();
}

void Maze::Hero::update(float seconds, float progress) {
    if (current == nullptr) return;
    current->graphic->update(seconds);
    if (previous != nullptr) {
        previous->graphic->update(seconds);
        if (progress <= 0.0f) {
            previous = nullptr;
            current->graphic->setAlpha(255);
        } else if (progress < 0.5f) {
            current->graphic->setAlpha(static_cast<int>(progress * 2.0f * 255.0f));
        } else {
            previous->graphic->setAlpha(static_cast<int>(255.0f - (progress - 0.5f) * 2.0f * 255.0f));
        }
    }
    if (particles) particles->update(seconds);
}

void Maze::Hero::draw(Kit::Graphics* g) {
    if (current == nullptr) return;
    if (previous != nullptr) {
        // The old look is drawn first, so the new one appears on top of it.
        previous->graphic->setCenter(x, y);
        previous->graphic->draw(g);
    }
    current->graphic->setCenter(x, y);
    current->graphic->draw(g);
    if (particles) {
        particles->setPosition(x + current->x, y + current->y);
        particles->draw(g);
    }
}

void Maze::Hero::selectLook(int index) {
    // A hero with fewer looks than directions keeps the one it has.
    if (index < 0 || index >= static_cast<int>(looks.size())) return;
    Look* look = looks[static_cast<std::size_t>(index)].get();
    // Otherwise a look would become its own predecessor and fade against itself.
    if (look == current) return;
    previous = current;
    current = look;
}

Maze::HeroGroup::HeroGroup(const XmlNode& element) {
    angle = element.getFloat("angle") * std::numbers::pi_v<float> / 180.0f;
    radius = element.getFloat("radius");
    switchTime = element.getFloat("switch_time");
    // Starting beyond the switch time makes the first update end the timer, so no fade runs at the
    // beginning.
    switchTimer = 2.0f * switchTime;
    bool lookless = false;
    for (XmlNode node = element.child("Hero"); node.isValid(); node.next()) {
        // A hero has to have a look to show and to update.
        if (!node.hasChild("Look")) {
            lookless = true;
            continue;
        }
        heroes.push_back(std::make_unique<Hero>(node));
    }
    if (lookless) logMazeProblem("a \"Hero\" without a \"Look\" is left out");
}

// Spreads the heroes evenly on a circle round the group's centre, beginning at the given angle:
// four of them stand a quarter turn apart. A single hero takes the centre itself, whatever the
// radius.
void Maze::HeroGroup::place() {
    const std::size_t n = heroes.size();
    if (n == 1) {
        heroes.front()->x = centreX;
        heroes.front()->y = centreY;
        return;
    }
    float a = angle;
    for (const std::unique_ptr<Hero>& hero : heroes) {
        hero->x = centreX + radius * std::cos(a);
        hero->y = centreY + radius * std::sin(a);
        a += kTwoPi / static_cast<float>(n);
    }
}

void Maze::HeroGroup::update(float seconds) {
    // While the party stands, the heroes keep the positions they were last given.
    if (moving) place();
    if (switchTimer >= 0.0f) {
        // The time is added before progress is worked out, because a progress of exactly 0 would
        // end a fade that has just begun.
        switchTimer += seconds;
        if (switchTimer > switchTime) switchTimer = -1.0f;
    }
    // With no switch time, progress is negative and the look changes at once.
    const float progress = switchTime > 0.0f ? switchTimer / switchTime : -1.0f;
    for (const std::unique_ptr<Hero>& hero : heroes)
        hero->update(seconds, progress);
}

void Maze::HeroGroup::draw(Kit::Graphics* g) {
    for (const std::unique_ptr<Hero>& hero : heroes)
        hero->draw(g);
}

void Maze::HeroGroup::setDirection(int d) {
    // Maze::update calls this on every frame of a move. Without this return the timer would start
    // again each time and the fade would not get beyond its beginning.
    if (d == direction) return;
    direction = d;
    switchTimer = 0.0f;
    for (const std::unique_ptr<Hero>& hero : heroes)
        hero->selectLook(d);
}

void Maze::HeroGroup::setMoving(bool m) {
    moving = m;
    for (const std::unique_ptr<Hero>& hero : heroes) {
        if (hero->current == nullptr) continue;
        graphic::AnimatedImageGraphic& walk = *hero->current->graphic;
        if (m) {
            // The call comes every frame, so a walk already playing is left alone rather than
            // started over. A look newly picked by setDirection begins to play on the next call.
            if (walk.isStopped()) {
                walk.setLoop(true);
                walk.play();
            }
        } else {
            walk.stop();
        }
    }
}

} // namespace GameMaze

#include "minigames/puzzles/movepuzzle/traffic_jam.h"

#include "base/data_number.h"
#include "boards/board_app.h"
#include "effects/app_images.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// A quarter turn in single precision, as the car's rotation is written.
constexpr float kQuarterTurn = 1.5707964f;

int floorDiv(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// --- cars ------------------------------------------------------------------------------------------

TrafficJam::Car::Car(const XmlNode& node) {
    oy = node.getInt("oy");
    ox = node.getInt("ox");
    mImage = loadImage(node.getString("path"));
    mAnchor = Vec2f(static_cast<float>(getWidth() / 2 - ox), static_cast<float>(getHeight() / 2 - oy));
    angle = node.getInt("angle");
    setRotation(static_cast<float>(angle) * kQuarterTurn);
    extent = node.getInt("length") - 1;
    needCursorChange = node.hasAttribute("needCursorChange") ? node.getBool("needCursorChange") : true;
}

void TrafficJam::Car::moveTo(int x, int y) {
    px = x;
    py = y;
    setLeftTop(static_cast<float>(px - ox), static_cast<float>(py - oy));
}

// --- loading ---------------------------------------------------------------------------------------

TrafficJam::~TrafficJam() = default;

bool TrafficJam::load(const XmlNode& parking) {
    Kit::Point position{-1, 0};
    if (parking.hasAttribute("position")) {
        const IntPair pair = parseIntPair(parking.getString("position"));
        position = Kit::Point(pair.first, pair.second);
    }
    const int size = parking.getInt("size");
    const Kit::Rect rect(parking.getInt("x"), parking.getInt("y"), parking.getInt("w"), parking.getInt("h"));
    const int exitColumn = parking.getInt("exit_x");
    const int exitRow = parking.getInt("exit_y");

    // Every mouse event divides by the cell size and the solution check reads the exit row, so
    // a grid that cannot hold them is refused before anything is allocated.
    // Every line names the level file, also when the element is missing.
    const std::string file = parking.fileName();
    auto logProblem = [&file](const std::string& what) {
        Kit::LogDataProblem("traffic jam file \"" + file + "\": " + what);
    };
    const std::string sized = " (size " + std::to_string(parking.isValid() ? size : 0) + ")";
    std::string refusal;
    if (!parking.isValid())
        refusal = "no \"Parking\" element, the puzzle is refused" + sized;
    else if (size < 1 || size > kMaxSize)
        refusal = "\"Parking\" size " + std::to_string(size) + " is outside 1 to 64, the puzzle is refused";
    else if (std::abs(rect.mX) > kMaxCoordinate || std::abs(rect.mY) > kMaxCoordinate ||
             rect.mWidth > kMaxCoordinate || rect.mHeight > kMaxCoordinate)
        refusal = "\"Parking\" grid rectangle lies too far out, the puzzle is refused" + sized;
    else if (rect.mWidth / size < 1)
        refusal = "\"Parking\" cell size is below 1 pixel, the puzzle is refused" + sized;
    else if (exitColumn < 0 || exitColumn >= size || exitRow < 0 || exitRow >= size)
        refusal = "\"Parking\" exit cell lies outside the grid, the puzzle is refused" + sized;
    if (!refusal.empty()) {
        logProblem(refusal);
        return false;
    }

    mPosition = position;
    mSize = size;
    mRect = rect;
    mExitColumn = exitColumn;
    mExitRow = exitRow;
    if (const std::string exit = parking.getString("exit"); !exit.empty()) mExitImage = loadImage(exit);
    mExitOffset = parking.getInt("exit_dx");
    mGrid.assign(static_cast<std::size_t>(mSize) * static_cast<std::size_t>(mSize), nullptr);
    if (const std::string background = parking.getString("path"); !background.empty())
        mBackground = loadImage(background);
    mCellSize = mRect.mWidth / mSize;

    const int maxCars = mSize * mSize;
    // Cells each car holds, to find a car that would lie wholly over earlier ones. Such a pile
    // (every car on one square, say) leaves the cars beneath drawn but never to be taken and
    // the puzzle unplayable, so the car on top is left out; a target car is kept and the cars
    // beneath it go instead, so the puzzle keeps its target.
    std::map<Car*, std::size_t> held;
    int leftOut = 0;
    std::string firstLeftOut;
    int underTarget = 0;
    int shortCars = 0;
    int shortLeftOut = 0;
    std::string firstShortCar;
    int turnedCars = 0;
    int turnedLeftOut = 0;
    std::string firstTurnedCar;
    // How a line names a car the file gets wrong.
    const auto carAt = [](const XmlNode& node, int c, int r) {
        return "car " + std::to_string(node.index()) + " at column " + std::to_string(c) + ", row " +
               std::to_string(r);
    };
    for (XmlNode node = parking.child("Car"); node.isValid(); node.next()) {
        if (static_cast<int>(mCars.size()) >= maxCars) {
            logProblem("more than " + std::to_string(maxCars) + " \"Car\" elements, the rest are left out");
            break;
        }
        const int c = node.getInt("x");
        const int r = node.getInt("y");
        if (c < -mSize || r < -mSize || c >= 2 * mSize || r >= 2 * mSize) {
            logProblem("a \"Car\" anchored far outside the grid is left out (car " +
                       std::to_string(mCars.size()) + ")");
            continue;
        }
        const bool target = node.getBool("target");
        // A car shorter than one cell holds no cell: drawn, it would be driven through (the
        // target too, solving the puzzle in one drag), so it is left out. The target is read as
        // one cell instead: without it the puzzle could only be skipped.
        if (const int length = node.getInt("length"); length < 1) {
            if (shortCars++ == 0) firstShortCar = carAt(node, c, r) + ", length " + std::to_string(length);
            if (!target) {
                ++shortLeftOut;
                continue;
            }
        }
        // An angle outside 0..3 is no direction: such a car covers no cell and cannot move, so
        // it would be drawn where every car drives through it (the target too). It is left out;
        // the target is read at angle 0, as a car without an angle is, or the puzzle could only
        // be skipped.
        const int angle = node.getInt("angle");
        const bool turned = angle < 0 || angle > 3;
        if (turned) {
            if (turnedCars++ == 0) firstTurnedCar = carAt(node, c, r) + ", angle " + std::to_string(angle);
            if (!target) {
                ++turnedLeftOut;
                continue;
            }
        }
        CarPtr car(new Car(node));
        if (turned) {
            car->angle = 0;
            car->setRotation(0.0f);
        }
        car->extent = std::clamp(car->extent, 0, mSize); // a short target holds its anchor cell
        if (node.hasAttribute("sndMove")) car->moveSound = node.getString("sndMove");
        const std::vector<std::size_t> cells = coveredCells(*car, c, r);
        std::map<Car*, std::size_t> taken;
        for (const std::size_t cell : cells)
            if (Car* other = mGrid[cell]) ++taken[other];
        std::vector<Car*> beneath;
        for (const auto& [other, count] : taken)
            if (count == held[other]) beneath.push_back(other);
        if (!beneath.empty() && !target) {
            if (leftOut++ == 0) firstLeftOut = carAt(node, c, r);
            continue;
        }
        for (Car* other : beneath) {
            removeCar(other);
            held.erase(other);
            if (mTarget == other) mTarget = nullptr;
            std::erase_if(mCars, [other](const CarPtr& p) { return p.get() == other; });
            ++underTarget;
        }
        for (const std::size_t cell : cells)
            if (Car* other = mGrid[cell]) --held[other];
        mCars.push_back(car);
        placeCar(car.get(), c, r);
        held[car.get()] = cells.size();
        if (target) mTarget = car.get();
    }
    if (leftOut > 0)
        logProblem(std::to_string(leftOut) + (leftOut == 1 ? " car lies" : " cars lie") +
                   " wholly over earlier cars and " + (leftOut == 1 ? "is" : "are") +
                   " left out (the first: " + firstLeftOut + ")");
    if (shortCars > 0) {
        const std::string fate = shortLeftOut == shortCars ? " and left out"
                                 : shortLeftOut == 0       ? "; the target is read as one cell"
                                                           : " and left out but the target, read as one cell";
        logProblem(std::to_string(shortCars) + (shortCars == 1 ? " car is" : " cars are") +
                   " shorter than one cell" + fate + " (the first: " + firstShortCar + ")");
    }
    if (turnedCars > 0) {
        const std::string fate =
            turnedLeftOut == turnedCars ? (turnedCars == 1 ? " and is left out" : " and are left out")
            : turnedLeftOut == 0        ? "; the target is read at angle 0"
                                        : "; all but the target are left out, the target is read at angle 0";
        logProblem(std::to_string(turnedCars) + (turnedCars == 1 ? " car has" : " cars have") +
                   " an angle outside 0 to 3" + fate + " (the first: " + firstTurnedCar + ")");
    }
    if (underTarget > 0)
        logProblem(std::to_string(underTarget) + (underTarget == 1 ? " car lies" : " cars lie") +
                   " wholly under the target car and " + (underTarget == 1 ? "is" : "are") + " left out");
    if (mTarget == nullptr)
        logProblem("\"Parking\" has no target car: the puzzle can never be solved (" +
                   std::to_string(mCars.size()) + " cars)");
    return true;
}

// --- the grid ------------------------------------------------------------------------------------------

TrafficJam::Car* TrafficJam::carAt(int c, int r) const {
    if (!insideGrid(c, r)) return nullptr;
    return mGrid[static_cast<std::size_t>(c + r * mSize)];
}

std::vector<std::size_t> TrafficJam::coveredCells(const Car& car, int c, int r) const {
    std::vector<std::size_t> cells;
    for (int i = 0; i <= car.extent; ++i) {
        int cc = c;
        int rr = r;
        switch (car.angle) {
        case 0:
            cc = c + i;
            break;
        case 1:
            rr = r - i;
            break;
        case 2:
            cc = c - i;
            break;
        case 3:
            rr = r + i;
            break;
        default:
            continue; // an angle outside 0..3 covers no cell
        }
        if (insideGrid(cc, rr)) cells.push_back(static_cast<std::size_t>(cc + rr * mSize));
    }
    return cells;
}

void TrafficJam::placeCar(Car* car, int c, int r) {
    if (car == nullptr || mSize < 1) return;
    car->moveTo(columnCentre(c), rowCentre(r));
    for (const std::size_t cell : coveredCells(*car, c, r))
        mGrid[cell] = car;
}

void TrafficJam::removeCar(Car* car) {
    std::replace(mGrid.begin(), mGrid.end(), car, static_cast<Car*>(nullptr));
}

bool TrafficJam::insideRect(int x, int y) const {
    return x >= mRect.mX && x < mRect.mX + mRect.mWidth && y >= mRect.mY && y < mRect.mY + mRect.mHeight;
}

int TrafficJam::columnAt(int x) const {
    return floorDiv(x - mRect.mX, mCellSize);
}

int TrafficJam::rowAt(int y) const {
    return floorDiv(y - mRect.mY, mCellSize);
}

void TrafficJam::setCursor(int number) const {
    if (BaseApp* app = boards::gameApp()) app->SetCursor(number);
}

// --- input -------------------------------------------------------------------------------------------------

void TrafficJam::mouseDown(int clickCount, int x, int y) {
    if (mSize < 1) return;
    // A press while a button is still recorded: the release of the earlier one never reached the
    // puzzle (let go outside the window, or while another handler had the input). Waiting for it
    // would swallow this press, the player's next drag; the earlier drag ends as its release
    // would have ended it, and this press starts a new one.
    if (mDragButton != 0) endDrag();
    if (!insideRect(x, y)) return;
    mDragButton = clickCount >= 1 && clickCount != 3 ? 1 : 2;
    const int c = columnAt(x);
    const int r = rowAt(y);
    Car* car = carAt(c, r);
    // An empty cell keeps the button recorded until the matching release.
    if (car == nullptr) return;
    mHeld = car;
    if (car->needCursorChange) setCursor(kCursorGrab);
    mGrabDx = car->px - x;
    mGrabDy = car->py - y;
    removeCar(car);
    mGrabColumn = columnAt(car->px);
    mGrabRow = rowAt(car->py);
    computeDragLimits();
}

int TrafficJam::reach(int from, int step, bool vertical, int fixed) const {
    auto free = [&](int i) { return vertical ? isFree(fixed, i) : isFree(i, fixed); };
    if (!free(from)) return from - step;
    int i = from;
    while (free(i + step))
        i += step;
    return i;
}

void TrafficJam::computeDragLimits() {
    const int a = mGrabColumn;
    const int b = mGrabRow;
    const int e = mHeld->extent;
    int smallest = 0;
    int largest = 0;
    switch (mHeld->angle) {
    case 0:
        smallest = reach(a, -1, false, b);
        largest = reach(a + e, 1, false, b) - e;
        break;
    case 2:
        smallest = reach(a - e, -1, false, b) + e;
        largest = reach(a, 1, false, b);
        break;
    case 1:
        smallest = reach(b - e, -1, true, a) + e;
        largest = reach(b, 1, true, a);
        break;
    case 3:
        smallest = reach(b, -1, true, a);
        largest = reach(b + e, 1, true, a) - e;
        break;
    default:
        // Not a direction: the car cannot move.
        smallest = 1;
        largest = 0;
        break;
    }
    const bool vertical = mHeld->isVertical();
    if (smallest > largest) {
        // An overlapping car or one partly outside the grid can block its own anchor cell: the
        // limits cross, and the car stays where it is.
        mDragMin = mDragMax = vertical ? mHeld->py : mHeld->px;
        return;
    }
    mDragMin = vertical ? rowCentre(smallest) : columnCentre(smallest);
    mDragMax = vertical ? rowCentre(largest) : columnCentre(largest);
}

void TrafficJam::mouseDrag(int x, int y) {
    if (mSize < 1) return;
    setCursor(kCursorNormal);
    if (!insideRect(x, y)) return;
    const int c = columnAt(x);
    const int r = rowAt(y);
    if (!insideGrid(c, r)) return;
    if (Car* car = carAt(c, r); car != nullptr && car->needCursorChange) setCursor(kCursorOverCar);
    if (mHeld == nullptr) return;
    if (mHeld->needCursorChange) setCursor(kCursorDragging);
    if (mHeld->isVertical())
        mHeld->moveTo(mHeld->px, std::clamp(y + mGrabDy, mDragMin, mDragMax));
    else
        mHeld->moveTo(std::clamp(x + mGrabDx, mDragMin, mDragMax), mHeld->py);
}

void TrafficJam::mouseUp(int clickCount) {
    // Only the release of the recorded kind: left + left or other + other sum to 2.
    if (mDragButton + (clickCount >= 1 && clickCount != 3 ? 1 : 0) != 2) return;
    endDrag();
}

void TrafficJam::endDrag() {
    mDragButton = 0;
    if (mHeld == nullptr) return;
    if (!mHeld->moveSound.empty()) boards::playSound(mHeld->moveSound);
    // The anchor lies between two limits that are cell centres, so the cell under it is the
    // nearest cell centre.
    const int c = columnAt(mHeld->px);
    const int r = rowAt(mHeld->py);
    if (c != mGrabColumn || r != mGrabRow) boards::playSound("car_remove");
    placeCar(mHeld, c, r);
    mHeld = nullptr;
    checkSolved();
    setCursor(kCursorNormal);
}

// --- solution and exit
// -----------------------------------------------------------------------------------------

void TrafficJam::checkSolved() {
    if (mTarget == nullptr || mTarget->isVertical()) return;
    int column = mExitColumn;
    while (column < mSize && carAt(column, mExitRow) == nullptr)
        ++column;
    if (column < mSize && carAt(column, mExitRow) != mTarget) return;
    mSolved = true;
    const ExitParams params{0.0f, column};
    startExit(&params);
}

void TrafficJam::startExit(const ExitParams* params) {
    if (mTarget == nullptr || params == nullptr) return;
    const Vec2f from = mTarget->getAbsoluteCenter();
    const Vec2f to(from.x - static_cast<float>(params->column * mCellSize), from.y);
    mTarget->addEffector(graphic::EffectorPtr(
        new graphic::MoveEffector(params->delay, params->delay + 1.0f, false, from, to,
                                  graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand()))));
}

bool TrafficJam::isExitFinished() {
    return mTarget != nullptr && mSolved && mTarget->effectorsFinished();
}

void TrafficJam::update(float dt) {
    if (mSolved && mTarget != nullptr) mTarget->update(dt);
}

void TrafficJam::draw(Kit::Graphics* g) {
    if (mBackground) g->DrawImage(mBackground.get(), 0, 0);
    if (mExitImage) {
        const int x = mRect.mX + mExitOffset - mExitImage->mWidth;
        const int y = mRect.mY + mExitRow * mCellSize + mCellSize / 2 - mExitImage->mHeight / 2;
        g->DrawImage(mExitImage.get(), x, y);
    }
    drawUnderCars(g);
    for (const CarPtr& car : mCars)
        car->draw(g);
}

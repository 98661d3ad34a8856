#include "minigames/puzzles/jigsaw/jigsaw_logic.h"

#include "base/geometry.h"
#include "boards/board_app.h"
#include "framework/app/kit_app_base.h"
#include "game/creator_registry.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "minigames/puzzles/jigsaw/jigsaw_model.h"
#include "platform/crt_random.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace jigsaw {

namespace {

// a + b held inside the int range: positions and sizes come from data and graphics.
int addClamped(long long a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

// A draw of 0 … 9999 from the runtime's generator.
float randomDraw() {
    return static_cast<float>(platform::Rand() % 10000);
}

} // namespace

// --- the rectangle -------------------------------------------------------------------------------------

WorkingRect::WorkingRect() {
    if (Kit::gAppBase != nullptr) {
        mWidth = Kit::gAppBase->GetWidth();
        mHeight = Kit::gAppBase->GetHeight();
    }
}

void WorkingRect::load(const XmlNode& element, Vec2f largestPiece) {
    // A refused rectangle keeps the one it had, the logical screen for a new one.
    const Kit::Rect rect = readWorkingRect(element, Kit::Rect(mX, mY, mWidth, mHeight), true, largestPiece);
    mX = rect.mX;
    mY = rect.mY;
    mWidth = rect.mWidth;
    mHeight = rect.mHeight;
}

Vec2f WorkingRect::randomPlace(Piece& piece) {
    const Vec2f size = piece.getSize();
    // The first draw gives y: start + draw × (extent − piece extent) × 0.0001.
    const float y = static_cast<float>(mY) + randomDraw() * (static_cast<float>(mHeight) - size.y) * 0.0001f;
    const float x = static_cast<float>(mX) + randomDraw() * (static_cast<float>(mWidth) - size.x) * 0.0001f;
    return {x, y};
}

void WorkingRect::clamp(int& x, int& y) {
    // x = min(max(x, left), left + width − 1): an empty rectangle gives left − 1.
    x = static_cast<int>(
        std::min<long long>(std::max<long long>(x, mX), static_cast<long long>(mX) + mWidth - 1));
    y = static_cast<int>(
        std::min<long long>(std::max<long long>(y, mY), static_cast<long long>(mY) + mHeight - 1));
}

bool WorkingRect::contains(int x, int y) {
    return x >= mX && static_cast<long long>(x) < static_cast<long long>(mX) + mWidth && y >= mY &&
           static_cast<long long>(y) < static_cast<long long>(mY) + mHeight;
}

void WorkingRect::keepInside(Piece& piece, Vec2f position, int& x, int& y) {
    const Vec2f size = piece.getSize();
    const double left = mX;
    const double top = mY;
    const double right = left + mWidth;
    const double bottom = top + mHeight;
    if (left > position.x)
        x = addClamped(x, Kit::truncToInt32(left - position.x));
    else if (right < static_cast<double>(position.x) + size.x)
        x = addClamped(
            x, -static_cast<long long>(Kit::truncToInt32(static_cast<double>(position.x) + size.x - right)));
    if (top > position.y)
        y = addClamped(y, Kit::truncToInt32(top - position.y));
    else if (bottom < static_cast<double>(position.y) + size.y)
        y = addClamped(
            y, -static_cast<long long>(Kit::truncToInt32(static_cast<double>(position.y) + size.y - bottom)));
}

// --- the circle ----------------------------------------------------------------------------------------

void WorkingCircle::load(const XmlNode& element, Vec2f) {
    const IntPair centre = parseIntPair(element.getString("center"));
    mCenterX = centre.first;
    mCenterY = centre.second;
    // A negative radius would make the pull onto the circle divide 0 by 0 for a point on the
    // centre; it counts as a circle of no size.
    mRadius = std::max(0, element.getInt("radius"));
}

Vec2f WorkingCircle::randomPlace(Piece& piece) {
    const float angle = randomDraw() * 6.2831855f * 0.0001f;
    const Vec2f size = piece.getSize();
    // reach = radius − half diagonal of the piece.
    const float reach =
        static_cast<float>(mRadius) - std::sqrt((size.x / 2) * (size.x / 2) + (size.y / 2) * (size.y / 2));
    const float distance = randomDraw() * reach * 0.0001f;
    return {static_cast<float>(mCenterX) + std::cos(angle) * distance,
            static_cast<float>(mCenterY) + std::sin(angle) * distance};
}

bool WorkingCircle::contains(int x, int y) {
    const double dx = static_cast<double>(x) - mCenterX;
    const double dy = static_cast<double>(y) - mCenterY;
    return Kit::truncToInt32(std::sqrt(dx * dx + dy * dy)) < mRadius;
}

void WorkingCircle::keepInside(Piece&, Vec2f, int& x, int& y) {
    const double dx = static_cast<double>(x) - mCenterX;
    const double dy = static_cast<double>(y) - mCenterY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A point on the centre (length 0) is inside whatever the radius.
    if (!(mRadius < length)) return;
    x = addClamped(mCenterX, Kit::truncToInt32(dx * mRadius / length));
    y = addClamped(mCenterY, Kit::truncToInt32(dy * mRadius / length));
}

// --- the engine ------------------------------------------------------------------------------------------

// An area from the start, so an engine that was never loaded still answers its hooks.
Logic::Logic() : mWorkingArea(std::make_unique<WorkingRect>()) {}

Logic::~Logic() = default;

std::unique_ptr<Piece> Logic::createPiece(const XmlNode& element) {
    auto piece = std::make_unique<Piece>();
    piece->id = element.getInt("id");
    piece->fixed = element.getBool("fixed");
    for (const std::int32_t id : GameJigSaw::parseConnectIds(element.getString("connect")))
        piece->links.push_back(Link{id, 0.0f, 0.0f, nullptr});
    return piece;
}

void Logic::load(const XmlNode& element) {
    mThreshold = std::max(kMinThreshold, element.getFloat("threshold"));
    mFixToPlace = !element.getBool("no_fix_place");

    loadPieces(mPieces, element.child("Piece"), kMaxPieces,
               [this](const XmlNode& node) { return createPiece(node); });

    const XmlNode areaNode = element.child("WorkingArea");
    std::unique_ptr<im::FactoryObject> made = getClassRegistry().create(areaNode.getString("class"), [] {
        return std::unique_ptr<im::FactoryObject>(std::make_unique<WorkingRect>());
    });
    // A class of another kind (a layer, an effect) is no area: the rectangle stands in.
    if (auto* area = dynamic_cast<WorkingArea*>(made.get())) {
        static_cast<void>(made.release());
        mWorkingArea.reset(area);
    } else {
        mWorkingArea = std::make_unique<WorkingRect>();
    }
    mWorkingArea->load(areaNode, largestLoosePiece(mPieces));

    loadSounds(element.child("Sounds"));
}

void Logic::loadSounds(const XmlNode& element) {
    const auto read = [&](const char* attribute, std::string& sound) {
        if (element.hasAttribute(attribute)) sound = element.getString(attribute);
    };
    read("pick", mPickSound);
    read("drop", mDropSound);
    read("fix", mFixSound);
    read("connect", mConnectSound);
    read("hover", mHoverSound);
}

void Logic::mouseMove(int x, int y) {
    Piece* under = pieceAt(x, y);
    if (under == mHovered) return;
    if (mHovered != nullptr) onPieceHover(mHovered, false);
    mHovered = under;
    if (under != nullptr) onPieceHover(under, true);
}

bool Logic::mouseDown(int x, int y, int) {
    // A press never hit-tests by itself: it takes what the last move found. The piece found
    // may have snapped home since (dropped there with no move after): a fixed piece is never
    // taken, or a press without a move would drag it off its place.
    if (mHovered == nullptr || mHovered->fixed) return false;
    mDragged = mHovered;
    bringToFront(mDragged);
    mGrab = mDragged->offsetFrom(Vec2f(static_cast<float>(x), static_cast<float>(y)));
    onPiecePicked(mDragged);
    return true;
}

void Logic::mouseDrag(int x, int y) {
    mWorkingArea->clamp(x, y);
    if (mDragged == nullptr) return;
    adjustDrag(mDragged, x, y);
    mDragged->moveTo(Vec2f(static_cast<float>(x) - mGrab.x, static_cast<float>(y) - mGrab.y));
    clearVisited();
}

void Logic::adjustDrag(Piece* piece, int& x, int& y) {
    mWorkingArea->keepInside(*piece, Vec2f(static_cast<float>(x) - mGrab.x, static_cast<float>(y) - mGrab.y),
                             x, y);
}

void Logic::mouseUp(int, int) {
    if (mDragged == nullptr) return;
    mDragged->setGroup(mDragged->group);
    const bool connected = connectPieces();
    const bool fixed = fixPieces();
    onPieceDropped(mDragged, connected || fixed);
    mDragged = nullptr;
    clearVisited();
}

bool Logic::connectPieces() {
    const std::set<Piece*> connected = connectLinks(mPieces, mDragged, mThreshold);
    onPiecesConnected(connected, mDragged);
    return !connected.empty();
}

bool Logic::fixPieces() {
    return mFixToPlace &&
           fixWithinThreshold(mPieces, mThreshold, [this](Piece* piece) { onPieceFixed(piece); });
}

bool Logic::isComplete() const {
    return allPlaced(mPieces, mFixToPlace);
}

void Logic::onPieceFixed(Piece*) {
    boards::playSound(mFixSound);
}

void Logic::onPiecesConnected(const std::set<Piece*>&, Piece*) {
    boards::playSound(mConnectSound);
}

void Logic::onPieceHover(Piece*, bool entered) {
    if (entered) boards::playSound(mHoverSound);
}

void Logic::onPiecePicked(Piece*) {
    boards::playSound(mPickSound);
}

void Logic::onPieceDropped(Piece*, bool changed) {
    if (!changed) boards::playSound(mDropSound);
}

void registerWorkingAreas() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerClass<WorkingRect>("area_rect");
    classes.registerClass<WorkingCircle>("area_circle");
}

} // namespace jigsaw

#include "minigames/puzzles/jigsaw/jigsaw_model.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "effects/alpha_masks.h"
#include "framework/app/kit_app_base.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace GameJigSaw {

namespace {

std::int32_t toInt32(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::vector<std::int32_t> parseConnectIds(const std::string& text) {
    std::vector<std::string> parts;
    SplitString(parts, text, ",;");
    std::vector<std::int32_t> ids;
    for (const std::string& part : parts) {
        if (static_cast<int>(ids.size()) == JigSaw::kMaxLinks) {
            Kit::LogWarning("JigSaw", "more than %d links on a piece: the rest dropped", JigSaw::kMaxLinks);
            break;
        }
        ids.push_back(toInt32(part));
    }
    return ids;
}

JigSaw::~JigSaw() = default;

std::unique_ptr<JigSaw::Piece> JigSaw::createPiece(const XmlNode& element) {
    auto piece = std::make_unique<Piece>();
    piece->id = element.getInt("id");
    piece->fixed = element.getBool("fixed");
    const char* connect = element.getString("connect");
    for (const std::int32_t id : parseConnectIds(connect != nullptr ? connect : ""))
        piece->links.push_back(jigsaw::Link{id, 0.0f, 0.0f, nullptr});
    return piece;
}

void JigSaw::load(const XmlDocument& document) {
    const XmlNode root = document.child("JigSaw");
    mThreshold = std::max(kMinThreshold, root.getFloat("threshold"));
    // NaN compares false both ways: keep the least snapping distance then.
    if (!(mThreshold >= kMinThreshold)) mThreshold = kMinThreshold;
    mFixToPlace = !root.getBool("no_fix_place");

    jigsaw::loadPieces(mPieces, root.child("Piece"), kMaxPieces,
                       [this](const XmlNode& element) { return createPiece(element); });

    // A refused rectangle gives the logical screen: the pieces scatter over it and move in it.
    Kit::Rect screen;
    if (Kit::gAppBase != nullptr)
        screen = Kit::Rect(0, 0, Kit::gAppBase->GetWidth(), Kit::gAppBase->GetHeight());
    mWorkingRect =
        jigsaw::readWorkingRect(root.child("WorkingArea"), screen, false, jigsaw::largestLoosePiece(mPieces));
}

void JigSaw::mouseDown(int x, int y, int) {
    mDragged = pieceAt(x, y);
    if (mDragged == nullptr) return;
    boards::playSound("paper_take");
    bringToFront(mDragged);
    mGrab = mDragged->offsetFrom(Vec2f(static_cast<float>(x), static_cast<float>(y)));
}

void JigSaw::mouseDrag(int x, int y) {
    // In 64 bits: a rectangle from data may reach past the int range.
    const long long left = mWorkingRect.mX;
    const long long top = mWorkingRect.mY;
    const long long right = left + mWorkingRect.mWidth;
    const long long bottom = top + mWorkingRect.mHeight;
    const long long cx = std::min<long long>(std::max<long long>(x, left), right - 1);
    const long long cy = std::min<long long>(std::max<long long>(y, top), bottom - 1);
    if (mDragged == nullptr || cx < left || cx >= right || cy < top || cy >= bottom) return;
    mDragged->moveTo(Vec2f(static_cast<float>(cx) - mGrab.x, static_cast<float>(cy) - mGrab.y));
    clearVisited();
}

void JigSaw::mouseUp(int, int) {
    if (mDragged == nullptr) return;
    boards::playSound("piece_release");
    mDragged->setGroup(mDragged->group);
    connectPieces();
    fixPieces();
    mDragged = nullptr;
    clearVisited();
}

void JigSaw::connectPieces() {
    layBesideCoveredNeighbour();
    onPiecesConnected(connectLinks(mPieces, mDragged, mThreshold), mDragged);
}

void JigSaw::layBesideCoveredNeighbour() {
    if (mDragged == nullptr || mDragged->fixed) return;
    // A piece of the dropped set whose middle lies on a neighbour it belongs beside, not yet
    // joined to it: the player laid the two together. The set goes to where that link places it,
    // so the connect pass joins them as if it had been dropped within the snapping distance.
    // A set already dropped within that distance of a neighbour joins it as dropped.
    for (const auto& piece : mPieces) {
        if (piece->group != mDragged->group) continue;
        for (const jigsaw::Link& link : piece->links) {
            Piece* neighbour = link.partner == nullptr ? findPiece(link.id) : nullptr;
            if (neighbour != nullptr && neighbour->group != mDragged->group &&
                piece->canConnect(*neighbour, mThreshold))
                return;
        }
    }
    for (const auto& piece : mPieces) {
        if (piece->group != mDragged->group) continue;
        const Vec2f at = piece->getPosition();
        const Vec2f size = piece->getSize();
        const Vec2f middle(at.x + size.x / 2, at.y + size.y / 2);
        for (const jigsaw::Link& link : piece->links) {
            if (link.partner != nullptr) continue;
            Piece* neighbour = findPiece(link.id);
            if (neighbour == nullptr || neighbour->group == mDragged->group) continue;
            const Vec2f there = neighbour->getPosition();
            const Vec2f extent = neighbour->getSize();
            if (!(middle.x >= there.x && middle.x < there.x + extent.x && middle.y >= there.y &&
                  middle.y < there.y + extent.y))
                continue;
            // Where the piece stands beside the neighbour; the set follows it rigidly.
            piece->moveTo(Vec2f(there.x - link.offsetX, there.y - link.offsetY));
            clearVisited();
            return;
        }
    }
}

void JigSaw::fixPieces() {
    if (mFixToPlace) fixWithinThreshold(mPieces, mThreshold, [this](Piece* piece) { onPieceFixed(piece); });
}

bool JigSaw::isComplete() const {
    return allPlaced(mPieces, mFixToPlace);
}

std::map<int, std::vector<JigSaw::Piece*>> JigSaw::collectGroups() const {
    std::map<int, std::vector<Piece*>> groups;
    for (const auto& piece : mPieces)
        groups[piece->group].push_back(piece.get());
    return groups;
}

void JigSaw::buildOutline(Kit::MemoryImage* source, Kit::MemoryImage* dest) {
    BuildOutlineMask(source, dest, 1);
}

std::optional<Kit::Point> JigSaw::buildSeamMask(GroupOverlapMask& builder, Kit::MemoryImage* dest) {
    Kit::Point centre;
    if (!builder.build(dest, centre)) return std::nullopt;
    return centre;
}

} // namespace GameJigSaw

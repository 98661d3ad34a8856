#pragma once

// GameJigSaw::JigSaw: the rule model of the jigsaw board. It owns the pieces read from the
// level's "JigSaw" element, lets the player drag a piece with every piece joined to it, joins
// neighbours dropped in the right relative place, snaps pieces dropped near home onto it, and
// tells when the puzzle is solved. It knows nothing of images: the board's piece kind supplies
// position, hit test and per-frame update, and overrides the two notifications to show effects.
//
// Level data is untrusted: at most kMaxPieces pieces and kMaxLinks links per piece are read; a
// link naming no piece is dropped at load (one log line), so it can neither be looked up later
// nor keep a puzzle without fixing from completing, and so are the links of a piece to itself. A
// duplicated id answers with the first piece of that id. A working area refused by
// readWorkingRect gives the logical screen.

#include "minigames/puzzles/jigsaw/piece_rules.h"

#include "base/geometry.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class XmlDocument;
class XmlNode;
class GroupOverlapMask;
namespace Kit {
class MemoryImage;
}

namespace GameJigSaw {

class JigSaw {
public:
    using Piece = jigsaw::PieceCore;
    using PieceList = std::vector<std::unique_ptr<Piece>>;

    static constexpr int kMaxPieces = 1024;
    static constexpr int kMaxLinks = 64;
    static constexpr float kMinThreshold = 3.0f;

    JigSaw() = default;
    JigSaw(const JigSaw&) = delete;
    JigSaw& operator=(const JigSaw&) = delete;
    virtual ~JigSaw();

    // Reads "JigSaw": threshold, fix-to-place, the pieces (createPiece each, in file order),
    // groups, home places and link offsets from where the pieces stand now, the working area.
    virtual void load(const XmlDocument& document);
    // A plain piece of "id", "connect" and "fixed"; null means no piece (the element skipped).
    [[nodiscard]] virtual std::unique_ptr<Piece> createPiece(const XmlNode& element);
    // Picks the piece under the point ("paper_take"), raises its set and keeps the grab offset.
    virtual void mouseDown(int x, int y, int clickCount);
    virtual void mouseMove(int x, int y) {}
    // The dragged set follows the point held inside the working rectangle.
    virtual void mouseDrag(int x, int y);
    // "piece_release", then the connect pass and the fix pass.
    virtual void mouseUp(int x, int y);
    virtual void onPieceFixed(Piece* piece) {}
    // After every connect pass: the pieces other than the dragged one that took part in a
    // connection it made (may be empty).
    virtual void onPiecesConnected(const std::set<Piece*>& connected, Piece* dragged) {}

    [[nodiscard]] Piece* findPiece(std::int32_t id) const { return jigsaw::findPiece(mPieces, id); }
    [[nodiscard]] Piece* pieceAt(int x, int y) const { return jigsaw::pieceAt(mPieces, x, y); }
    void bringToFront(Piece* piece) { jigsaw::bringToFront(mPieces, *piece); }
    void clearVisited() { jigsaw::clearVisited(mPieces); }
    // The connect pass of a drop; a piece of the dropped set whose middle lies on a neighbour it
    // links to (not yet joined) is first laid beside that neighbour, so the two join.
    void connectPieces();
    void fixPieces();
    [[nodiscard]] bool isComplete() const;
    [[nodiscard]] std::map<int, std::vector<Piece*>> collectGroups() const;
    // The piece's contour, one pixel wider on each side, as a spawn mask.
    static void buildOutline(Kit::MemoryImage* source, Kit::MemoryImage* dest);
    // Where the dropped piece (the mask's reference) meets the list pieces; the box centre, or
    // nothing (dest untouched) when the mask cannot be built.
    static std::optional<Kit::Point> buildSeamMask(GroupOverlapMask& builder, Kit::MemoryImage* dest);

    [[nodiscard]] const PieceList& pieces() const { return mPieces; }
    [[nodiscard]] const Kit::Rect& workingRect() const { return mWorkingRect; }
    [[nodiscard]] bool fixToPlace() const { return mFixToPlace; }
    [[nodiscard]] float threshold() const { return mThreshold; }
    [[nodiscard]] Piece* dragged() const { return mDragged; }

protected:
    void layBesideCoveredNeighbour();

    PieceList mPieces;
    Kit::Rect mWorkingRect;
    bool mFixToPlace = true;
    float mThreshold = kMinThreshold;
    Piece* mDragged = nullptr;
    Vec2f mGrab;
};

// The ids of a "connect" text: split at "," and ";", trimmed, empty parts skipped, at most
// JigSaw::kMaxLinks; parts that are no number read as 0, as the data format's integers do.
[[nodiscard]] std::vector<std::int32_t> parseConnectIds(const std::string& text);

} // namespace GameJigSaw

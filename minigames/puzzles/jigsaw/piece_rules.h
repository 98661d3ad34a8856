#pragma once

// jigsaw::PieceCore and the piece rules every jigsaw of the game follows: the board's model
// (GameJigSaw::JigSaw) and the engine that runs a jigsaw inside a scene both keep their pieces
// as PieceCore subclasses and call these rules, so picking, raising, grouping, joining and
// snapping behave the same wherever a jigsaw is played.
//
// Pieces stay in data-file order, and that order breaks every tie. A piece's group names its
// connected set and is also its depth: a higher group is drawn and picked in front; fixed pieces
// have group −1. Two pieces are connected when each one's link to the other has its partner
// set; walks over partners are bounded by the visited marks, which every walk clears after.

#include "base/data_number.h"
#include "base/geometry.h"
#include "game/vectors.h"
#include "game/xml_node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace jigsaw {

class PieceCore;

struct Link {
    std::int32_t id = 0;  // the neighbour's id
    float offsetX = 0.0f; // neighbour's home minus this piece's home
    float offsetY = 0.0f;
    PieceCore* partner = nullptr; // the neighbour once the two are joined
};

class PieceCore {
public:
    PieceCore() = default;
    PieceCore(const PieceCore&) = delete;
    PieceCore& operator=(const PieceCore&) = delete;
    virtual ~PieceCore() = default;

    // Moves the piece to p, then every partner not yet visited to p + its link offset: one call
    // moves the whole connected set rigidly. The caller clears the visited marks afterwards.
    virtual void moveTo(Vec2f p);
    [[nodiscard]] virtual bool hitTest(int x, int y) { return true; }
    [[nodiscard]] virtual Vec2f offsetFrom(Vec2f point) {
        const Vec2f at = getPosition();
        return {point.x - at.x, point.y - at.y};
    }
    [[nodiscard]] virtual Vec2f getPosition() { return {}; }
    // Width and height of what shows the piece; (1, 1) here.
    [[nodiscard]] virtual Vec2f getSize() { return {1.0f, 1.0f}; }
    // Some link names the other's id and the other stands within the threshold (strictly, on
    // both axes) of where that link expects it. The link's partner is not looked at.
    [[nodiscard]] virtual bool canConnect(PieceCore& other, float threshold);
    // Every link naming the other that has no partner takes it and pulls the other's set into
    // place; then the other does the same towards this piece.
    virtual void connect(PieceCore& other);
    // Within the threshold of home (strictly, both axes): moved home with its set, fixed,
    // group −1, true. False for a fixed piece.
    virtual bool tryFix(float threshold);
    [[nodiscard]] virtual bool isFullyConnected() const;
    [[nodiscard]] virtual bool hasConnection() const;
    [[nodiscard]] virtual bool isLoose() const { return !fixed && !isFullyConnected(); }
    virtual bool update(float seconds) { return true; }

    // The whole connected set takes group g.
    void setGroup(int g);

    std::int32_t id = 0;
    bool fixed = false;
    bool visited = false;
    int group = 0;
    Vec2f home;
    std::vector<Link> links;
};

// The piece whose hit test takes the point, highest group first, the later piece among equals;
// null for none.
template <class P> [[nodiscard]] P* pieceAt(const std::vector<std::unique_ptr<P>>& pieces, int x, int y) {
    P* best = nullptr;
    int bestGroup = -5;
    for (const auto& piece : pieces)
        if (piece->hitTest(x, y) && piece->group >= bestGroup) {
            best = piece.get();
            bestGroup = piece->group;
        }
    return best;
}

template <class P> void clearVisited(const std::vector<std::unique_ptr<P>>& pieces) {
    for (const auto& piece : pieces)
        piece->visited = false;
}

// The piece's set above every other, then the groups renumbered 0 … k − 1 in their order;
// fixed pieces keep −1.
template <class P> void bringToFront(const std::vector<std::unique_ptr<P>>& pieces, PieceCore& piece) {
    piece.setGroup(static_cast<int>(pieces.size()) + 2);
    std::map<int, int> ranks;
    for (const auto& p : pieces)
        ranks.emplace(p->group, 0);
    int next = 0;
    for (auto& [group, rank] : ranks)
        rank = group == -1 ? -1 : next++;
    for (const auto& p : pieces)
        p->group = ranks[p->group];
}

// The first piece with that id in list order, or null.
template <class P>
[[nodiscard]] P* findPiece(const std::vector<std::unique_ptr<P>>& pieces, std::int32_t id) {
    for (const auto& piece : pieces)
        if (piece->id == id) return piece.get();
    return nullptr;
}

// The connect pass after a drop: every link without a partner whose neighbour stands within the
// threshold joins the two. Answers the pieces that joined, the dragged one left out; the dragged
// set then rises to the front unless it was fixed.
template <class P>
std::set<P*> connectLinks(const std::vector<std::unique_ptr<P>>& pieces, P* dragged, float threshold) {
    std::set<P*> connected;
    for (const auto& p : pieces) {
        for (std::size_t i = 0; i < p->links.size(); ++i) {
            if (p->links[i].partner != nullptr) continue;
            P* q = findPiece(pieces, p->links[i].id);
            if (q == nullptr || !p->canConnect(*q, threshold)) continue;
            p->connect(*q);
            if (p.get() != dragged) connected.insert(p.get());
            if (q != dragged) connected.insert(q);
            clearVisited(pieces);
        }
    }
    if (dragged != nullptr && !dragged->fixed) bringToFront(pieces, *dragged);
    return connected;
}

// The fix pass after a drop: every piece within the threshold of home is fixed there and
// reported to onFixed(P*). True when any was.
template <class P, class OnFixed>
bool fixWithinThreshold(const std::vector<std::unique_ptr<P>>& pieces, float threshold, OnFixed onFixed) {
    bool any = false;
    for (const auto& piece : pieces)
        if (piece->tryFix(threshold)) {
            clearVisited(pieces);
            onFixed(piece.get());
            any = true;
        }
    return any;
}

// Reads a puzzle's pieces from its "Piece" children, the first of them given, in file order: at
// most maxPieces (one log line for the rest), each made by create(node), which may answer null.
// Then each piece takes its list index as group and its position as home, and its links the
// offsets to their neighbours. A link to a piece the puzzle does not have (an unknown id, or a
// piece whose picture or layer was missing) is dropped with a log line: it would be looked up as
// nothing later, and would keep a puzzle without fixing from ever completing. Links of a piece to
// its own id are dropped too, with one line for the file.
template <class P, class Create>
void loadPieces(std::vector<std::unique_ptr<P>>& pieces, XmlNode node, int maxPieces, Create create) {
    const std::string file = node.fileName();
    auto logProblem = [&file](const std::string& what) {
        Kit::LogDataProblem("jigsaw file \"" + file + "\": " + what);
    };
    for (; node.isValid(); node.next()) {
        if (static_cast<int>(pieces.size()) == maxPieces) {
            logProblem("more than " + std::to_string(maxPieces) + " pieces: the rest dropped");
            break;
        }
        if (std::unique_ptr<P> piece = create(node)) {
            piece->visited = false;
            piece->home = Vec2f();
            pieces.push_back(std::move(piece));
        }
    }

    int index = 0;
    int selfLinked = 0;
    std::int32_t firstSelfLinked = 0;
    for (const auto& piece : pieces) {
        piece->group = index++;
        const Vec2f at = piece->getPosition();
        piece->home = at;
        auto& links = piece->links;
        // A link to the piece's own id would join the piece to itself at any drop: a sound and
        // seam sparkles for a join that never happened, a piece that never pulses, and a connect
        // hint that points a piece at itself.
        const auto self = std::remove_if(links.begin(), links.end(), [&](const Link& link) {
            return findPiece(pieces, link.id) == piece.get();
        });
        if (self != links.end() && selfLinked++ == 0) firstSelfLinked = piece->id;
        links.erase(self, links.end());
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const Link& link) {
                                       if (findPiece(pieces, link.id) != nullptr) return false;
                                       logProblem("a link names piece " + std::to_string(link.id) +
                                                  ", which the puzzle does not have: dropped");
                                       return true;
                                   }),
                    links.end());
        for (Link& link : links) {
            const Vec2f there = findPiece(pieces, link.id)->getPosition();
            link.offsetX = there.x - at.x;
            link.offsetY = there.y - at.y;
        }
    }
    if (selfLinked > 0)
        logProblem(
            "piece " + std::to_string(firstSelfLinked) + " links to itself" +
            (selfLinked > 1 ? ", as do " + std::to_string(selfLinked - 1) + " more pieces" : std::string()) +
            ": those links dropped");
}

// A working area's rectangle: "rect" ("x y w h") when `rectText` is on and the element has it,
// else "x", "y", "w", "h"; missing values read 0 (and fewer than four numbers in "rect" give all
// four 0). Each value
// present is read in full: a place that is no number or lies beyond the data range, or a size
// below 1 pixel, would pile every piece at one corner and let none be dragged, so it refuses the
// whole rectangle (one line each, naming the value and the file) and `fallback` is answered. So
// does a rectangle whose part on the application's logical screen (where the pointer can drag)
// is narrower or lower than `largestPiece`, or empty (one line).
[[nodiscard]] Kit::Rect readWorkingRect(const XmlNode& area, const Kit::Rect& fallback, bool rectText,
                                        Vec2f largestPiece);

// The largest width and the largest height among the pieces not fixed: what a working area must
// hold on the screen. (1, 1) without such a piece.
template <class List> [[nodiscard]] Vec2f largestLoosePiece(const List& pieces) {
    Vec2f largest(1.0f, 1.0f);
    for (const auto& piece : pieces) {
        if (piece->fixed) continue;
        const Vec2f size = piece->getSize();
        largest.x = std::max(largest.x, size.x);
        largest.y = std::max(largest.y, size.y);
    }
    return largest;
}

// Solved: every piece fixed when pieces snap home, else every link joined.
template <class P>
[[nodiscard]] bool allPlaced(const std::vector<std::unique_ptr<P>>& pieces, bool fixToPlace) {
    if (fixToPlace) return std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->fixed; });
    return std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->isFullyConnected(); });
}

} // namespace jigsaw

#pragma once

// A jigsaw model over a piece kind that is only a point: "x" and "y" of its "Piece" element
// give where it stands at load (its home), and the notifications are recorded.

#include "minigames/puzzles/jigsaw/jigsaw_model.h"

#include "game/xml_document.h"
#include "game/xml_node.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace jigsaw_test {

class PointPiece : public jigsaw::PieceCore {
public:
    void moveTo(Vec2f p) override {
        at = p;
        PieceCore::moveTo(p);
    }
    [[nodiscard]] Vec2f getPosition() override { return at; }
    // A 10 × 10 square from the position; fixed pieces are no longer taken.
    [[nodiscard]] bool hitTest(int x, int y) override {
        return !fixed && x >= at.x && x < at.x + 10 && y >= at.y && y < at.y + 10;
    }
    Vec2f at;
};

class PointJigSaw : public GameJigSaw::JigSaw {
public:
    std::unique_ptr<Piece> createPiece(const XmlNode& element) override {
        std::unique_ptr<Piece> base = JigSaw::createPiece(element);
        auto piece = std::make_unique<PointPiece>();
        piece->id = base->id;
        piece->fixed = base->fixed;
        piece->links = base->links;
        piece->at = Vec2f(element.getFloat("x"), element.getFloat("y"));
        return piece;
    }
    void onPieceFixed(Piece* piece) override { fixedLog.push_back(piece->id); }
    void onPiecesConnected(const std::set<Piece*>& connected, Piece* dragged) override {
        std::vector<int> ids;
        for (Piece* p : connected)
            ids.push_back(p->id);
        std::sort(ids.begin(), ids.end());
        connectLog.push_back(ids);
        draggedLog.push_back(dragged != nullptr ? dragged->id : -100);
    }
    PointPiece& at(std::size_t i) const { return static_cast<PointPiece&>(*mPieces.at(i)); }

    std::vector<int> fixedLog;
    std::vector<std::vector<int>> connectLog;
    std::vector<int> draggedLog;
};

// The model loaded from a "JigSaw" element's attributes and children.
inline std::unique_ptr<PointJigSaw> loadJigSaw(const std::string& attributes, const std::string& children) {
    XmlDocument doc;
    doc.loadFromText("<JigSaw " + attributes + ">" + children + "</JigSaw>", "test.xml");
    auto model = std::make_unique<PointJigSaw>();
    model->load(doc);
    return model;
}

} // namespace jigsaw_test

// Loads the jigsaw model from a fuzzed level file with a piece kind that stands where its
// "Piece" element's "x" and "y" say (a 64-pixel square for the hit test), then replays presses,
// drags and releases taken from the input over the working area and around the pieces, and
// asks every question the board asks: groups, completion, the hint's first open link.

#include "fuzz/reader_probe.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "minigames/puzzles/jigsaw/jigsaw_model.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

class PointPiece : public jigsaw::PieceCore {
public:
    void moveTo(Vec2f p) override {
        at = p;
        PieceCore::moveTo(p);
    }
    [[nodiscard]] Vec2f getPosition() override { return at; }
    [[nodiscard]] bool hitTest(int x, int y) override {
        return !fixed && static_cast<float>(x) >= at.x && static_cast<float>(x) < at.x + 64 &&
               static_cast<float>(y) >= at.y && static_cast<float>(y) < at.y + 64;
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
    void onPiecesConnected(const std::set<Piece*>& connected, Piece* dragged) override {
        for (Piece* p : connected)
            (void)p->isFullyConnected();
        (void)dragged;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    XmlDocument doc;
    (void)doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    PointJigSaw model;
    model.load(doc);
    // Points over the working area and around the first pieces, so presses find pieces.
    const Kit::Rect& area = model.workingRect();
    // In 64 bits, held to the int range: positions and areas come from the data.
    const auto clampInt = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    const auto point = [&](std::uint8_t a, std::uint8_t b, std::size_t k) {
        if (!model.pieces().empty() && a % 2 == 0) {
            const Vec2f at = model.pieces()[k % model.pieces().size()]->getPosition();
            return Kit::Point(clampInt(static_cast<long long>(Kit::truncToInt32(at.x)) + b % 64),
                              clampInt(static_cast<long long>(Kit::truncToInt32(at.y)) + a % 64));
        }
        return Kit::Point(clampInt(static_cast<long long>(area.mX) + a * 4 - 20),
                          clampInt(static_cast<long long>(area.mY) + b * 3 - 20));
    };
    for (std::size_t step = 0; size > 0 && step < 64; ++step) {
        const std::uint8_t a = data[(step * 3) % size];
        const std::uint8_t b = data[(step * 3 + 1) % size];
        const std::uint8_t c = data[(step * 3 + 2) % size];
        const Kit::Point from = point(a, b, step);
        const Kit::Point to = point(c, static_cast<std::uint8_t>(a ^ c), step + 1);
        model.mouseDown(from.mX, from.mY, 1);
        model.mouseDrag(clampInt((static_cast<long long>(from.mX) + to.mX) / 2),
                        clampInt((static_cast<long long>(from.mY) + to.mY) / 2));
        model.mouseDrag(to.mX, to.mY);
        model.mouseUp(to.mX, to.mY);
        if (c % 16 == 0) {
            model.connectPieces();
            model.fixPieces();
        }
    }
    (void)model.isComplete();
    (void)model.collectGroups();
    for (const auto& piece : model.pieces())
        for (const jigsaw::Link& link : piece->links)
            if (link.partner == nullptr)
                (void)model.findPiece(link.id)->isLoose(); // dropped at load when it names no piece
    return 0;
}

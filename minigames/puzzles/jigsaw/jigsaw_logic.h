#pragma once

// jigsaw::Logic: the rule engine of a jigsaw played inside a hidden-object scene (the scene's
// JigSawLayer derives from it). It follows the piece rules every jigsaw of the game shares
// (piece_rules.h) and adds what a scene needs: the piece under the mouse (hover), a press that
// takes only that piece, a working area of a shape chosen by class key ("area_rect",
// "area_circle") that bounds every drag, and one virtual notification per event whose default
// plays a sound of its own, configurable in "Sounds".
//
// Level data is untrusted: at most kMaxPieces pieces and kMaxLinks links a piece are read; a
// link naming no piece is dropped at load (one log line), so every link walk and lookup stays
// among the pieces. A working-area class that names a registered class of another kind gives
// the rectangle.
//
// Random numbers: the areas' placing draws from the platform's 15-bit platform::Rand.

#include "minigames/puzzles/jigsaw/piece_rules.h"

#include "game/factory_object.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class XmlNode;

namespace jigsaw {

// A piece of the engine: the shared piece rules, its size read by the areas.
class Piece : public PieceCore {};

// Where the dragged pieces may go. Made by class key through the class registry.
class WorkingArea : public im::FactoryObject {
public:
    // `largestPiece`: the width and height (each the largest) of the loose pieces the area
    // scatters and takes, which a part of it on the screen must hold.
    virtual void load(const XmlNode& element, Vec2f largestPiece) = 0;
    // A position (top-left) where a loose piece may start.
    [[nodiscard]] virtual Vec2f randomPlace(Piece& piece) = 0;
    // Brings a mouse point into the area, in place.
    virtual void clamp(int& x, int& y) = 0;
    [[nodiscard]] virtual bool contains(int x, int y) = 0;
    // Corrects the mouse point (x, y), in place, so that the piece, which would stand at
    // `position`, stays in the area.
    virtual void keepInside(Piece& piece, Vec2f position, int& x, int& y) = 0;
};

// "area_rect": x, y, width, height. A new one covers the application's logical screen (none
// without an application: 0 × 0).
class WorkingRect : public WorkingArea {
public:
    WorkingRect();
    // Always sets all four: "rect" ("x y w h", all 0 unless four numbers), else "x", "y",
    // "w", "h"; a rectangle refused (readWorkingRect, piece_rules.h: also one whose part on the
    // screen cannot hold the largest piece) keeps the rectangle it had.
    void load(const XmlNode& element, Vec2f largestPiece) override;
    // y first, then x, each rect start + (rand() % 10000) × (extent − piece extent) × 0.0001.
    [[nodiscard]] Vec2f randomPlace(Piece& piece) override;
    // Each axis held to start … start + extent − 1.
    void clamp(int& x, int& y) override;
    [[nodiscard]] bool contains(int x, int y) override;
    // The whole piece inside: the point moves by how far the piece would stick out, truncated.
    void keepInside(Piece& piece, Vec2f position, int& x, int& y) override;

    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// "area_circle": centre and radius. A radius below 0 counts as 0.
class WorkingCircle : public WorkingArea {
public:
    // "center" ("x y", both 0 unless two numbers) and "radius".
    void load(const XmlNode& element, Vec2f largestPiece) override;
    // A random angle and a random distance up to radius minus the piece's half diagonal from
    // the centre; the answer is the piece's top-left.
    [[nodiscard]] Vec2f randomPlace(Piece& piece) override;
    // Leaves the point.
    void clamp(int& x, int& y) override {}
    // The distance from the centre, truncated, is below the radius.
    [[nodiscard]] bool contains(int x, int y) override;
    // The mouse point alone: one farther than the radius from the centre is pulled onto the
    // circle (truncated); a point on the centre stays.
    void keepInside(Piece& piece, Vec2f position, int& x, int& y) override;

    int mCenterX = 0;
    int mCenterY = 0;
    int mRadius = 0;
};

class Logic {
public:
    using PieceList = std::vector<std::unique_ptr<Piece>>;

    static constexpr int kMaxPieces = 1024;
    static constexpr int kMaxLinks = 64;
    static constexpr float kMinThreshold = 3.0f;

    Logic();
    Logic(const Logic&) = delete;
    Logic& operator=(const Logic&) = delete;
    virtual ~Logic();

    // "threshold", "no_fix_place", the pieces (createPiece each, file order), groups, home
    // places and link offsets from where the pieces stand now; "WorkingArea" by its "class";
    // then "Sounds".
    virtual void load(const XmlNode& element);
    // "pick", "drop", "hover", "fix", "connect": only those present replace the sounds.
    virtual void loadSounds(const XmlNode& element);
    // A plain piece of "id", "connect" and "fixed"; null means no piece (the element skipped).
    [[nodiscard]] virtual std::unique_ptr<Piece> createPiece(const XmlNode& element);
    // Takes the hovered piece (none without a move over one first, and never a fixed one):
    // raised, grab offset kept.
    // True when a piece was taken (the answer lets a layer, whose press answers a bool, be
    // this engine too).
    virtual bool mouseDown(int x, int y, int clickCount);
    // Tracks the hovered piece: left, then entered.
    virtual void mouseMove(int x, int y);
    // The point clamped by the area; the dragged set follows, kept inside by adjustDrag.
    virtual void mouseDrag(int x, int y);
    // The connect pass, the fix pass, then onPieceDropped with whether either did anything.
    virtual void mouseUp(int x, int y);
    virtual void onPieceFixed(Piece* piece);
    // After every connect pass: the pieces other than the dragged one that took part in a
    // connection it made (may be empty).
    virtual void onPiecesConnected(const std::set<Piece*>& connected, Piece* dragged);
    // The mouse point of a drag, corrected in place: the area's keepInside.
    virtual void adjustDrag(Piece* piece, int& x, int& y);
    virtual void onPieceHover(Piece* piece, bool entered);
    virtual void onPiecePicked(Piece* piece);
    // changed: the drop joined or fixed something; the drop sound plays only when not.
    virtual void onPieceDropped(Piece* piece, bool changed);

    [[nodiscard]] Piece* findPiece(std::int32_t id) const { return jigsaw::findPiece(mPieces, id); }
    [[nodiscard]] Piece* pieceAt(int x, int y) const { return jigsaw::pieceAt(mPieces, x, y); }
    void bringToFront(Piece* piece) { jigsaw::bringToFront(mPieces, *piece); }
    void clearVisited() { jigsaw::clearVisited(mPieces); }
    [[nodiscard]] bool isComplete() const;
    // True when the pass joined something.
    bool connectPieces();
    // True when some piece snapped home.
    bool fixPieces();

    [[nodiscard]] const PieceList& pieces() const { return mPieces; }
    [[nodiscard]] WorkingArea* workingArea() const { return mWorkingArea.get(); }
    [[nodiscard]] bool fixToPlace() const { return mFixToPlace; }
    [[nodiscard]] float threshold() const { return mThreshold; }
    [[nodiscard]] Piece* dragged() const { return mDragged; }
    [[nodiscard]] Piece* hovered() const { return mHovered; }
    [[nodiscard]] Vec2f grabOffset() const { return mGrab; }
    [[nodiscard]] const std::string& pickSound() const { return mPickSound; }
    [[nodiscard]] const std::string& dropSound() const { return mDropSound; }
    [[nodiscard]] const std::string& fixSound() const { return mFixSound; }
    [[nodiscard]] const std::string& connectSound() const { return mConnectSound; }
    [[nodiscard]] const std::string& hoverSound() const { return mHoverSound; }

protected:
    PieceList mPieces;
    // Never null: a new rectangle until load replaces it.
    std::unique_ptr<WorkingArea> mWorkingArea;
    bool mFixToPlace = true;
    float mThreshold = kMinThreshold;
    Piece* mDragged = nullptr;
    Piece* mHovered = nullptr;
    Vec2f mGrab;
    std::string mPickSound = "paper_take";
    std::string mDropSound = "paper_release";
    std::string mFixSound = "paper_fix";
    std::string mConnectSound = "paper_fix";
    std::string mHoverSound = "paper_hover";
};

// "area_rect" and "area_circle" in the class registry.
void registerWorkingAreas();

} // namespace jigsaw

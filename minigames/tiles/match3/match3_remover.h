#pragma once

// GameMatch3::Match3Remover: fades matched elements out over a fixed time, then deletes them,
// telling the board when a batch is gone and handing over any key piece an element carried.

#include <memory>
#include <vector>

namespace Kit {
class Graphics;
}

namespace GameMatch3 {

class KeyPiece;
class Match3Element;
class Match3GridDrawer;

class Match3RemoverHandler {
public:
    // Once per update in which at least one element finished.
    virtual void onAllRemoved() = 0;
    // An element added to the remover carried this piece; it is free now.
    virtual void onKeyPieceReleased(KeyPiece* piece) = 0;
    // Kept for the handler's layout; the remover never calls it.
    virtual void onReserved(void* unused) { (void)unused; }
    // Just before the element is deleted.
    virtual void onElementRemoved(Match3Element* element) = 0;

protected:
    ~Match3RemoverHandler() = default;
};

class Match3Remover {
public:
    class ElementHolder {
    public:
        ElementHolder(std::unique_ptr<Match3Element> element, Match3Remover* remover, float duration);
        virtual ~ElementHolder();
        // While elapsed < duration: elapsed += dt and the element is updated by dt.
        virtual void update(float dt);
        virtual void draw(Kit::Graphics* g) { (void)g; }
        [[nodiscard]] virtual bool isFinished() const { return duration <= elapsed; }

        std::unique_ptr<Match3Element> element;
        Match3Remover* remover = nullptr;
        float duration = 0;
        float elapsed = 0;
    };

    Match3Remover(float animTime, Match3GridDrawer* gridDrawer, Match3RemoverHandler* handler)
        : gridDrawer(gridDrawer), handler(handler), animTime(animTime) {}
    virtual ~Match3Remover();
    Match3Remover(const Match3Remover&) = delete;
    Match3Remover& operator=(const Match3Remover&) = delete;

    // Takes the element; a key piece it carries is handed to the handler and detached first,
    // so the fade shows the normal picture. The caller empties the element's cell.
    virtual void add(std::unique_ptr<Match3Element> element);
    // In whole ticks: every holder advances; each finished one is removed, reported and
    // deleted with its element; onAllRemoved once when any finished.
    void update(float dt);
    [[nodiscard]] bool isRemovingAt(int column, int row) const;
    // An element fading in the same column at or below the element's row.
    [[nodiscard]] bool isRemovingBelow(const Match3Element& element) const;
    [[nodiscard]] bool empty() const { return active.empty(); }
    // alpha = 255 − trunc(255 × (1 − cos(t × π/2))), t = elapsed / duration (1 when the
    // duration is 0 or less), on the picture and the shadow; each at its elementRect. Then
    // colourised drawing is switched off.
    virtual void draw(Kit::Graphics* g);

    std::vector<std::unique_ptr<ElementHolder>> active;
    std::vector<ElementHolder*> finished;
    Match3GridDrawer* gridDrawer = nullptr; // not owned
    Match3RemoverHandler* handler = nullptr;
    float animTime = 0;
};

// The fade's alpha at progress t: 255 at 0, 181 at 0.5, 0 at 1 and after.
[[nodiscard]] int fadeAlpha(float t);

} // namespace GameMatch3

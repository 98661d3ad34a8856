#include "minigames/puzzles/jigsaw/piece_rules.h"

#include "base/logger.h"

namespace jigsaw {

void PieceCore::moveTo(Vec2f p) {
    visited = true;
    for (const Link& link : links)
        if (link.partner != nullptr && !link.partner->visited)
            link.partner->moveTo(Vec2f(p.x + link.offsetX, p.y + link.offsetY));
}

bool PieceCore::canConnect(PieceCore& other, float threshold) {
    const Vec2f mine = getPosition();
    const Vec2f theirs = other.getPosition();
    const float dx = theirs.x - mine.x;
    const float dy = theirs.y - mine.y;
    for (const Link& link : links)
        if (link.id == other.id && std::fabs(dx - link.offsetX) < threshold &&
            std::fabs(dy - link.offsetY) < threshold)
            return true;
    return false;
}

void PieceCore::connect(PieceCore& other) {
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i].id != other.id || links[i].partner != nullptr) continue;
        links[i].partner = &other;
        visited = true;
        const Vec2f mine = getPosition();
        other.moveTo(Vec2f(mine.x + links[i].offsetX, mine.y + links[i].offsetY));
        other.connect(*this);
    }
}

bool PieceCore::tryFix(float threshold) {
    if (fixed) return false;
    const Vec2f p = getPosition();
    if (std::fabs(p.x - home.x) < threshold && std::fabs(p.y - home.y) < threshold) {
        moveTo(home);
        fixed = true;
        setGroup(-1);
        return true;
    }
    return false;
}

bool PieceCore::isFullyConnected() const {
    return std::all_of(links.begin(), links.end(), [](const Link& l) { return l.partner != nullptr; });
}

bool PieceCore::hasConnection() const {
    return std::any_of(links.begin(), links.end(), [](const Link& l) { return l.partner != nullptr; });
}

void PieceCore::setGroup(int g) {
    group = g;
    for (const Link& link : links)
        if (link.partner != nullptr && link.partner->group != g) link.partner->setGroup(g);
}

} // namespace jigsaw

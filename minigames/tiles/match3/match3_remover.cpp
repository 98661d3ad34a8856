/*
 * Fades elements out and then deletes them. add wraps each element in a holder on the list active,
 * update ages the holders and takes out those whose time is up, and draw turns a holder's elapsed
 * share of its duration into the alpha of picture and shadow. The two queries read the same list,
 * so an element counts as being removed from add until the update that finishes it.
 */
#include "minigames/tiles/match3/match3_remover.h"

#include "effects/time_modifiers.h"
#include "minigames/tiles/match3/key_pieces.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "render/graphics/graphics.h"

#include <algorithm>

namespace GameMatch3 {

Match3Remover::ElementHolder::ElementHolder(std::unique_ptr<Match3Element> element, Match3Remover* remover,
                                            float duration)
    : element(std::move(element)), remover(remover), duration(duration) {}

Match3Remover::ElementHolder::~ElementHolder() = default;

void Match3Remover::ElementHolder::update(float dt) {
    // With a duration of 0 the element is never updated and the next update removes it. Otherwise
    // elapsed may overshoot: a duration of 0.25 and steps of 0.1 end at 0.3, on the third step.
    if (elapsed < duration) {
        elapsed += dt;
        element->update(dt);
    }
}

Match3Remover::~Match3Remover() = default;

void Match3Remover::add(std::unique_ptr<Match3Element> element) {
    if (!element) return;
    if (element->keyPiece != nullptr) {
        KeyPiece* piece = element->keyPiece;
        if (handler != nullptr) handler->onKeyPieceReleased(piece);
        element->keyPiece = nullptr;
    }
    active.push_back(std::make_unique<ElementHolder>(std::move(element), this, animTime));
}

void Match3Remover::update(float dt) {
    // Finished holders are only noted here, because erasing from active inside this loop would
    // invalidate its iterators.
    for (const auto& holder : active) {
        holder->update(dt);
        if (holder->isFinished()) finished.push_back(holder.get());
    }
    const bool any = !finished.empty();
    for (ElementHolder* done : finished) {
        const auto at =
            std::find_if(active.begin(), active.end(), [done](const auto& h) { return h.get() == done; });
        // Ownership leaves the list before the erase, so the element is still alive for
        // onElementRemoved and is deleted at the end of this pass.
        std::unique_ptr<ElementHolder> holder = std::move(*at);
        active.erase(at);
        if (handler != nullptr) handler->onElementRemoved(holder->element.get());
    }
    finished.clear();
    if (any && handler != nullptr) handler->onAllRemoved();
}

bool Match3Remover::isRemovingAt(int column, int row) const {
    return std::any_of(active.begin(), active.end(),
                       [&](const auto& h) { return h->element->column == column && h->element->row == row; });
}

bool Match3Remover::isRemovingBelow(const Match3Element& element) const {
    return std::any_of(active.begin(), active.end(), [&](const auto& h) {
        return h->element->column == element.column && h->element->row >= element.row;
    });
}

int fadeAlpha(float t) {
    // cosineEase(t, 0, π/2) = 1 − cos(tπ/2) is the "inc" curve, held at 1.
    const float a = graphic::modifiers::SinExpand().apply(std::max(t, 0.0f));
    return 255 - static_cast<int>(a * 255.0f);
}

void Match3Remover::draw(Kit::Graphics* g) {
    for (const auto& holder : active) {
        // A "Remover" without "anim_time" reads 0: the fade is over at once.
        const float t = holder->duration > 0.0f ? holder->elapsed / holder->duration : 1.0f;
        const int alpha = fadeAlpha(t);
        Match3Element& element = *holder->element;
        element.graphic->setAlpha(alpha);
        if (element.shadowGraphic) element.shadowGraphic->setAlpha(alpha);
        drawElementAt(g, element, gridDrawer->elementRect(&element));
        holder->draw(g);
    }
    g->SetColorizeImages(false);
}

} // namespace GameMatch3

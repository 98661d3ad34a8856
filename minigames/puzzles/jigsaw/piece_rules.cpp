#include "minigames/puzzles/jigsaw/piece_rules.h"

#include "base/data_number.h"
#include "base/logger.h"
#include "framework/app/kit_app_base.h"
#include "game/text_parsing.h"

#include <optional>
#include <string>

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

Kit::Rect readWorkingRect(const XmlNode& area, const Kit::Rect& fallback, bool rectText, Vec2f largestPiece) {
    constexpr Kit::DataRange kPlace{-Kit::kMaxDataReal, Kit::kMaxDataReal};
    constexpr Kit::DataRange kSize{1, Kit::kMaxDataReal};
    const Kit::DataRange* ranges[4] = {&kPlace, &kPlace, &kSize, &kSize};
    double values[4] = {0, 0, 0, 0};
    bool refused = false;
    if (rectText && area.hasAttribute("rect")) {
        std::vector<std::string> pieces;
        SplitString(pieces, area.getString("rect"), kNumberDelimiters);
        if (pieces.size() < 4) return {};
        const std::string file = area.fileName();
        for (std::size_t i = 0; i < 4; ++i) {
            const std::optional<double> value =
                Kit::ReadDataRealIn(pieces[i], {"rect", file, area.name()}, *ranges[i]);
            refused = refused || !value;
            values[i] = value.value_or(0);
        }
    } else {
        const char* names[4] = {"x", "y", "w", "h"};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!area.hasAttribute(names[i])) continue; // a missing value reads 0
            const std::optional<double> value = area.findDouble(names[i], *ranges[i]);
            refused = refused || !value;
            values[i] = value.value_or(0);
        }
    }
    if (refused) return fallback;
    // Inside the data range, so each converts; the int reads truncate toward zero.
    const Kit::Rect rect(static_cast<int>(values[0]), static_cast<int>(values[1]),
                         static_cast<int>(values[2]), static_cast<int>(values[3]));
    // The pointer that drags a piece is held inside the area, so only the area's part on the
    // logical screen can take and move pieces. An area wholly off it, or whose part on it is
    // narrower or lower than the largest piece (a corner of 24 x 28 pixels, say), scatters the
    // pieces where no mouse reaches them or lets none be brought home: the puzzle could only be
    // skipped. It is refused like a damaged one.
    if (Kit::gAppBase != nullptr) {
        const long long width = Kit::gAppBase->GetWidth();
        const long long height = Kit::gAppBase->GetHeight();
        // A rectangle of no size (no element) is not placed anywhere: it keeps its own rule.
        if (rect.mWidth <= 0 || rect.mHeight <= 0) return rect;
        const long long left = std::max<long long>(rect.mX, 0);
        const long long top = std::max<long long>(rect.mY, 0);
        const long long shownWidth =
            std::min<long long>(static_cast<long long>(rect.mX) + rect.mWidth, width) - left;
        const long long shownHeight =
            std::min<long long>(static_cast<long long>(rect.mY) + rect.mHeight, height) - top;
        // Piece sizes are image sizes; NaN or less than a pixel holds to one pixel.
        const auto needed = [](float size) {
            return size >= 1.0f ? static_cast<long long>(std::ceil(std::min(size, 1e9f))) : 1LL;
        };
        const long long pieceWidth = needed(largestPiece.x);
        const long long pieceHeight = needed(largestPiece.y);
        std::string why;
        if (shownWidth <= 0 || shownHeight <= 0)
            why = "lies wholly off the " + std::to_string(width) + " x " + std::to_string(height) + " screen";
        else if (shownWidth < pieceWidth || shownHeight < pieceHeight)
            why = "shows only " + std::to_string(shownWidth) + " x " + std::to_string(shownHeight) +
                  " on the " + std::to_string(width) + " x " + std::to_string(height) +
                  " screen, less than its largest piece (" + std::to_string(pieceWidth) + " x " +
                  std::to_string(pieceHeight) + ")";
        if (!why.empty()) {
            Kit::LogDataProblem("working area " + std::to_string(rect.mX) + ", " + std::to_string(rect.mY) +
                                ", " + std::to_string(rect.mWidth) + " x " + std::to_string(rect.mHeight) +
                                " of <" + area.name() + "> in \"" + area.fileName() + "\" " + why +
                                ": refused, " + std::to_string(fallback.mX) + ", " +
                                std::to_string(fallback.mY) + ", " + std::to_string(fallback.mWidth) + " x " +
                                std::to_string(fallback.mHeight) + " used");
            return fallback;
        }
    }
    return rect;
}

} // namespace jigsaw

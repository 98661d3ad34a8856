/*
 * Adds end places and flying copies to the key-piece match-3 board. A match takes a slot in the
 * place of its element type and launches a copy towards it; the update moves the copies and writes
 * the filled and total slots into the HUD counter. The goal looks only at taken slots, so it is
 * met when the last copy leaves, not when it lands. Copies stay in the list after landing.
 */
#include "minigames/tiles/match3_boards/match3_many_board.h"

#include "base/logic_tick.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "minigames/tiles/hud/interface_items.h"

#include <algorithm>

namespace GameMatch3 {

Match3ManyEndPlaces::Match3ManyEndPlaces(const XmlNode& node) {
    endScale = node.getFloat("end_scale");
    for (XmlNode child = node.child("place"); child.isValid(); child.next()) {
        auto place = std::make_unique<EndPlace>();
        place->x = child.getInt("x");
        place->y = child.getInt("y");
        place->w = child.getInt("w");
        place->h = child.getInt("h");
        place->amount = std::max(0, child.getInt("amount"));
        place->rows = child.getInt("rows");
        places[child.getString("type")] = std::move(place);
    }
}

const Match3ManyEndPlaces::EndPlace* Match3ManyEndPlaces::place(const std::string& type) const {
    const auto found = places.find(type);
    return found == places.end() ? nullptr : found->second.get();
}

bool Match3ManyEndPlaces::hasRoom(const std::string& type) const {
    const EndPlace* p = place(type);
    return p != nullptr && p->filled < p->amount;
}

// Uses integer division throughout. With x 100, w 90, h 60, amount 7 and rows 2 there are 3 slots
// per row: slot 4 falls in row 1, column 1, at x 130 and y + 30. Slot 6 would open a third row, is
// held in row 1 and comes out at column 3, x 190.
Vec2f Match3ManyEndPlaces::nextSlot(const std::string& type) const {
    const EndPlace* p = place(type);
    if (p == nullptr) return {};
    const int rows = std::max(1, p->rows);
    const int perRow = std::max(1, p->amount / rows);
    const int i = p->filled;
    const int row = std::min(i / perRow, rows - 1);
    return Vec2f(static_cast<float>(p->x + (i - perRow * row) * (p->w / perRow)),
                 static_cast<float>(p->y + (p->h / rows) * row));
}

void Match3ManyEndPlaces::takeSlot(const std::string& type) {
    const auto found = places.find(type);
    if (found != places.end() && found->second->filled < found->second->amount) ++found->second->filled;
}

// A place with amount 0 is full from the start, so it does not hold the goal back.
bool Match3ManyEndPlaces::allFull() const {
    return std::none_of(places.begin(), places.end(),
                        [](const auto& entry) { return entry.second->filled < entry.second->amount; });
}

int Match3ManyEndPlaces::totalAmount() const {
    int sum = 0;
    for (const auto& entry : places)
        sum += entry.second->amount;
    return sum;
}

int Match3ManyEndPlaces::totalFilled() const {
    int sum = 0;
    for (const auto& entry : places)
        sum += entry.second->filled;
    return sum;
}

Match3ManyBoard::Match3ManyBoard(BaseApp* app, const std::string& levelFile, const std::string& interfaceFile,
                                 int maxInitialRedraws)
    : Match3Board(app, levelFile, interfaceFile, maxInitialRedraws) {
    XmlDocument document;
    if (document.load(levelFile))
        endPlaces = std::make_unique<Match3ManyEndPlaces>(document.child("ElementEndPlaces"));
    // The counter is right from the first frame, before the first update.
    if (items && endPlaces) items->itemsTotal = endPlaces->totalAmount();
}

Match3ManyBoard::~Match3ManyBoard() = default;

bool Match3ManyBoard::isGoalReached() const {
    // Without places, because the level file did not load, the goal is met at once.
    return !endPlaces || endPlaces->allFull();
}

void Match3ManyBoard::onMatch(int column, int row, Match3Element* element) {
    // Type and centre are taken before the base handles the match, so the copy does not depend on
    // what that does to the element or its cell.
    const std::string type = element->type;
    const Vec2f from = gridDrawer->geometry.cellCenter(column, row);
    Match3Board::onMatch(column, row, element);
    if (!endPlaces || !endPlaces->hasRoom(type)) return;
    std::unique_ptr<Match3Element> made = types.createElement(type);
    if (!made) return;
    boost::intrusive_ptr<Match3ElementGraphic> copy(
        new Match3ElementGraphic(std::move(made), gridDrawer.get()));
    copy->setCenter(from.x, from.y);
    // nextSlot uses the filled count as its index, so it must run before takeSlot. A type that
    // cannot be made has returned above and uses up no slot.
    const Vec2f to = endPlaces->nextSlot(type);
    copy->setEffector(graphic::EffectorPtr(
        new graphic::MoveEffector(0.0f, kFlightTime, false, from, to,
                                  graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand))));
    // Same duration and modifier as the move, so the copy reaches its final size as it reaches its
    // slot.
    const float scale = endPlaces->endScale;
    copy->addEffector(graphic::EffectorPtr(
        new graphic::ScaleAdvEffector(0.0f, kFlightTime, false, 1.0f, scale, false, 1.0f, scale, false,
                                      graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand))));
    copies.push_back(std::move(copy));
    endPlaces->takeSlot(type);
}

void Match3ManyBoard::Update() {
    Match3Board::Update();
    if (pauseCount() < 1)
        for (const auto& copy : copies)
            copy->updateEffectors(Kit::kTickSeconds);
    // Written after the base's update, so slots taken during it show in the same tick; the counter
    // is refreshed even while paused.
    if (items && endPlaces) {
        items->itemsDone = endPlaces->totalFilled();
        items->itemsTotal = endPlaces->totalAmount();
    }
}

bool Match3ManyBoard::copiesVisible() const {
    const DialogSequenceInterface* dialog = dialogs();
    return !endPicturesShown() && (dialog == nullptr || !dialog->isActive() || dialog->isFinished());
}

void Match3ManyBoard::Draw(Kit::Graphics* g) {
    Match3Board::Draw(g);
    if (!copiesVisible()) return;
    for (const auto& copy : copies)
        copy->draw(g);
}

} // namespace GameMatch3

#pragma once

// GameMatch3::Match3ManyBoard: the match-3 board of "Match3Many" levels. It plays as the key-piece
// board (match3_board.h) with another goal: every element type has an end place of a few slots,
// each matched element sends a copy of itself flying into the next free slot of its type's place,
// shrinking on the way, and the level is won when every place is full. The HUD counter shows the
// filled slots of all places. Copies stay where they land and hide while an end picture or a
// character dialog is on screen.
//
// GameMatch3::Match3ManyEndPlaces holds the places of the level file's "ElementEndPlaces". They
// are data: "amount" and "rows" are only counted (a negative amount counts as 0; a place divides
// by at least one row and one slot per row), and a copy is sent only while its place has room, so
// the copies are bounded by the sum of the amounts. A file without the element has no places and
// meets its goal at once.

#include "minigames/tiles/match3_boards/match3_board.h"

#include "base/geometry.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class XmlNode;

namespace GameMatch3 {

class Match3ManyEndPlaces {
public:
    struct EndPlace {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        int amount = 0;
        int filled = 0;
        int rows = 0;
    };

    Match3ManyEndPlaces() = default;
    // "end_scale" and every "place" child ("type", "x", "y", "w", "h", "amount", "rows"); a later
    // place of a type replaces the earlier one.
    explicit Match3ManyEndPlaces(const XmlNode& node);
    virtual ~Match3ManyEndPlaces() = default;

    // A type without a place has no room (and gets none).
    [[nodiscard]] bool hasRoom(const std::string& type) const;
    // The centre of slot `filled` of the type's place: row by row from the top, left to right,
    // the slots left over by the rows continuing the last row; (0, 0) for a type without place.
    [[nodiscard]] Vec2f nextSlot(const std::string& type) const;
    void takeSlot(const std::string& type);
    // No place has room (true without places).
    [[nodiscard]] bool allFull() const;
    [[nodiscard]] int totalAmount() const;
    [[nodiscard]] int totalFilled() const;
    [[nodiscard]] const EndPlace* place(const std::string& type) const;

    std::map<std::string, std::unique_ptr<EndPlace>> places;
    float endScale = 0;
};

class Match3ManyBoard : public Match3Board {
public:
    static constexpr float kFlightTime = 1.0f;

    Match3ManyBoard(BaseApp* app, const std::string& levelFile, const std::string& interfaceFile,
                    int maxInitialRedraws = kMaxInitialRedraws);
    ~Match3ManyBoard() override;

    // The key-piece board's tick, the copies' flights while not paused, then the counter.
    void Update() override;
    // The board base's drawing, then the copies unless an end picture or a dialog is shown.
    void Draw(Kit::Graphics* g) override;
    // Every place full.
    [[nodiscard]] bool isGoalReached() const override;
    // The key-piece board's handling, then a copy into the type's place while it has room.
    void onMatch(int column, int row, Match3Element* element) override;

    [[nodiscard]] Match3ManyEndPlaces* getEndPlaces() const { return endPlaces.get(); }
    [[nodiscard]] const std::vector<boost::intrusive_ptr<Match3ElementGraphic>>& getCopies() const {
        return copies;
    }
    // The copies are drawn now (no end picture, no character dialog on screen).
    [[nodiscard]] bool copiesVisible() const;

private:
    std::vector<boost::intrusive_ptr<Match3ElementGraphic>> copies;
    std::unique_ptr<Match3ManyEndPlaces> endPlaces;
};

} // namespace GameMatch3

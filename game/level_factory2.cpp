/*
 * Turns a level's type string into a board slot and interface file through ordered tests: a
 * prefix, substrings, whole names, then more substrings. createBoard asks slotOf and passes the
 * row to the board creators, or leaves the record to the base class when no row fits.
 */
#include "game/level_factory2.h"

#include "base/string_utils.h"
#include "game/game_owner.h"
#include "game/game_profiles.h"

#include <string_view>

namespace {

constexpr const char* kMinigameInterface = "./interface/iface_xmls/iface_minigame_default.xml";

struct ExactRow {
    const char* type;
    BoardSlot slot;
    const char* interfaceFile;
};

// Types compared whole, in the order they are tested (after the prefix and substring tests).
constexpr ExactRow kExactRows[] = {
    {"C2JigSaw", BoardSlot::JigSaw, kMinigameInterface},
    {"Maze", BoardSlot::Maze, kMinigameInterface},
    {"TBWordSeek", BoardSlot::WordSeek, "interface/iface_xmls/iface_wordseek.xml"},
    {"C2SwapPuzzle", BoardSlot::SwapPuzzle, kMinigameInterface},
    {"C2PhotoRobot", BoardSlot::PhotoRobot, "interface/iface_xmls/iface_photorobot.xml"},
    {"Match3", BoardSlot::Match3Juicer, kMinigameInterface},
    {"MovePuzzle", BoardSlot::MovePuzzle, kMinigameInterface},
    {"FindSingle", BoardSlot::FindSingle, kMinigameInterface},
    {"Movie", BoardSlot::Movie, ""},
    {"FinalMovie", BoardSlot::FinalMovie, ""},
};

} // namespace

LevelFactory2::LevelFactory2(GameOwner* owner, const std::string& levelsFile, const BoardCreators& creators)
    : LevelFactory(owner, levelsFile, creators) {
    // Runs after the base has set its theme, so getLevelMusic gives "" for a level that names no
    // music.
    mDefaultMusic.clear();
}

std::optional<LevelFactory::SlotRow> LevelFactory2::slotOf(const std::string& type) const {
    // Compares at most the first eight characters: "MainMenu2" matches, "Main" does not. The first
    // test that fits wins, so a type containing both "C2ISpy" and "TbTama" gets the ISpy slot.
    if (type.compare(0, 8, "MainMenu") == 0) return SlotRow{BoardSlot::MainMenu, ""};
    if (Kit::StringContains(type, "C2ISpy")) return SlotRow{BoardSlot::ISpy, "interface/tb_ispy/ispy.xml"};
    if (Kit::StringContains(type, "SokobanRooms"))
        return SlotRow{BoardSlot::SokobanRooms, "interface/tb_ispy/ispy_sokoban_rooms.xml"};
    for (const ExactRow& row : kExactRows)
        if (type == row.type) return SlotRow{row.slot, row.interfaceFile};
    if (Kit::StringContains(type, "TbTama"))
        return SlotRow{BoardSlot::TamaFeeding, "interface/iface_xmls/iface_tama_quest.xml"};
    if (Kit::StringContains(type, "PreExitScreen"))
        return SlotRow{BoardSlot::PreExit, "interface/tb_ispy/ispy_empty.xml"};
    return std::nullopt;
}

std::unique_ptr<BoardInterface> LevelFactory2::createBoard(const LevelRecord& record) {
    const std::optional<SlotRow> row = slotOf(record.type);
    // The class registry is asked only from here, so it cannot replace a type that has a row
    // above. "Match3Many" has none and goes to the base, while "Match3" stops at Match3Juicer.
    if (!row) return LevelFactory::createBoard(record);
    if (row->slot == BoardSlot::TamaFeeding) {
        // Returns null without trying the base, although slotOf still reports the row.
        if (mOwner == nullptr || !mOwner->isPetFeatureOn()) return nullptr;
        std::unique_ptr<BoardInterface> board = mCreators.create(row->slot, record, row->interfaceFile);
        if (board) board->leavesRelaxedModeWhenShown = true;
        return board;
    }
    return mCreators.create(row->slot, record, row->interfaceFile);
}

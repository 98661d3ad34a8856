/*
 * Finds levels by name in a list read at construction and builds their boards. createLevel notes
 * the name, finds the record, copies it, hands the copy to the virtual createBoard and files any
 * reported failure under the name for loadFailure. The story queries read one record through
 * findLevel or walk the chain up to the wanted level. Separate mutexes guard the last name, the
 * option bytes and the failures, and none is held during a build, so builds can overlap.
 */
#include "game/level_factory.h"

#include "game/creator_registry.h"
#include "game/game_owner.h"
#include "game/story_chain.h"

#include "base/string_utils.h"

// The creators are kept by reference, so they must outlive the factory.
LevelFactory::LevelFactory(GameOwner* owner, const std::string& levelsFile, const BoardCreators& creators)
    : mOwner(owner), mCreators(creators), mLevelsFile(levelsFile), mRecords(readLevelRecords(levelsFile)) {}

std::unique_ptr<BoardInterface> LevelFactory::createLevel(const std::string& name) {
    {
        std::lock_guard<std::mutex> guard(mLastCreatedLock);
        // Stored before the lookup, so lastCreatedLevel also reports names that turn out to be
        // unknown or fail to build.
        mLastCreatedLevel = name;
    }
    const LevelRecord* record = findLevel(name);
    if (record == nullptr) {
        if (mOwner != nullptr)
            mOwner->logToFile(Kit::FormatString("No level with name \"%s\" in levels.xml, can't load level.",
                                                name.c_str()));
        return nullptr;
    }
    LevelRecord copy;
    {
        std::lock_guard<std::mutex> guard(mOptionLock);
        copy = *record;
    }
    std::unique_ptr<BoardInterface> board;
    try {
        board = createBoard(copy);
    } catch (...) {
        // A board that cannot be built or loaded is no board; the caller falls back.
        board.reset();
    }
    // A null board counts as having no failure text: it erases an older refusal of this level and
    // leaves through the first return below as null, unlogged.
    const std::string failure = board ? board->levelLoadFailure() : std::string();
    {
        std::lock_guard<std::mutex> guard(mFailureLock);
        if (failure.empty())
            mLoadFailures.erase(name);
        else
            mLoadFailures[name] = failure;
    }
    if (failure.empty()) return board;
    // Played, the level would be an empty or broken scene.
    if (mOwner != nullptr)
        mOwner->logToFile(Kit::FormatString("Level \"%s\" not loaded: %s", name.c_str(), failure.c_str()));
    return nullptr;
}

std::string LevelFactory::loadFailure(const std::string& name) const {
    std::lock_guard<std::mutex> guard(mFailureLock);
    const auto found = mLoadFailures.find(name);
    return found != mLoadFailures.end() ? found->second : std::string();
}

std::unique_ptr<BoardInterface> LevelFactory::createFirstLevel() {
    if (mRecords.empty()) return nullptr;
    return createLevel(mRecords.front().name);
}

std::string LevelFactory::lastCreatedLevel() const {
    std::lock_guard<std::mutex> guard(mLastCreatedLock);
    return mLastCreatedLevel;
}

void LevelFactory::setLevelOption(const std::string& name, std::uint8_t option) {
    std::lock_guard<std::mutex> guard(mOptionLock);
    for (LevelRecord& record : mRecords)
        if (record.name == name) {
            // Stops at the first record of that name, the same one findLevel returns, so with
            // duplicate names the option reaches the record that gets built.
            record.option = option;
            return;
        }
}

const LevelRecord* LevelFactory::findLevel(const std::string& name) const {
    for (const LevelRecord& record : mRecords)
        if (record.name == name) return &record;
    return nullptr;
}

bool LevelFactory::hasLevelAfter(const std::string& name) const {
    return !getLevelAfter(name).empty();
}

std::string LevelFactory::getLevelAfter(const std::string& name) const {
    const LevelRecord* record = findLevel(name);
    return record != nullptr ? record->level_after : std::string();
}

bool LevelFactory::hasNextPart(const std::string& name) const {
    return !getNextPart(name).empty();
}

std::string LevelFactory::getNextPart(const std::string& name) const {
    const LevelRecord* record = findLevel(name);
    return record != nullptr ? record->next_part : std::string();
}

std::string LevelFactory::getLevelMusic(const std::string& name) const {
    const LevelRecord* record = findLevel(name);
    if (record == nullptr) return {};
    return record->music.empty() ? getDefaultMusic() : record->music;
}

bool LevelFactory::isSuccessor(const std::string& from, const std::string& to) const {
    const LevelRecord* record = findLevel(from);
    if (record == nullptr) return false;
    // The empty checks matter when "to" is empty: without them a level with no next part would
    // count it as a successor.
    return (!record->next_part.empty() && record->next_part == to) ||
           (!record->level_after.empty() && record->level_after == to);
}

bool LevelFactory::isOnStoryChain(const std::string& name) const {
    bool found = false;
    walkStoryChain(mRecords, [&](const std::string& level, const LevelRecord*) {
        // Overwritten at each level visited, so the walk has to end at the match; returning false
        // asks for that.
        found = level == name;
        return !found;
    });
    return found;
}

void LevelFactory::collectLevelsBefore(const std::string& name, std::vector<std::string>& list) const {
    list.clear();
    // Gathered aside, so a name off the chain leaves the list empty instead of holding the whole
    // chain. With a chain A, B, C, asking for C gives A, B; asking for A gives an empty list too.
    std::vector<std::string> before;
    bool found = false;
    walkStoryChain(mRecords, [&](const std::string& level, const LevelRecord*) {
        found = level == name;
        if (!found) before.push_back(level);
        return !found;
    });
    if (found) list = std::move(before);
}

std::unique_ptr<BoardInterface> LevelFactory::createBoard(const LevelRecord& record) {
    std::unique_ptr<im::FactoryObject> product = createFactoryObject(record.type);
    if (auto* board = dynamic_cast<BoardInterface*>(product.get())) {
        // Ownership moves only after the cast succeeds; otherwise product still owns the object
        // and the reset below frees it.
        product.release();
        std::unique_ptr<BoardInterface> result(board);
        result->setLevelDescription(record);
        return result;
    }
    // A product that is not a board is dropped; the built-in types follow.
    product.reset();
    // The qualified call skips overrides: this step must use the base rows even when a derived
    // factory calls it for a type its own rows lack.
    if (const std::optional<SlotRow> row = LevelFactory::slotOf(record.type))
        return mCreators.create(row->slot, record, row->interfaceFile);
    return nullptr;
}

std::optional<LevelFactory::SlotRow> LevelFactory::slotOf(const std::string& type) const {
    if (type == "ISpy_New_Test") return SlotRow{BoardSlot::ISpyNewTest, "interface/ispy_new.xml"};
    if (type == "Match3") return SlotRow{BoardSlot::Match3, "interface/minigames.xml"};
    if (type == "Match3Many") return SlotRow{BoardSlot::Match3Many, "interface/minigames.xml"};
    return std::nullopt;
}

#include "game/story_chain.h"

namespace {

const LevelRecord* findRecord(const std::vector<LevelRecord>& records, const std::string& name) {
    for (const LevelRecord& record : records)
        if (record.name == name) return &record;
    return nullptr;
}

} // namespace

const std::string& nextOnStoryChain(const LevelRecord& record) {
    return record.next_part.empty() ? record.level_after : record.next_part;
}

void walkStoryChain(const std::vector<LevelRecord>& records,
                    const std::function<bool(const std::string& name, const LevelRecord* record)>& visit) {
    if (records.empty()) return;
    std::string name = records.front().name;
    // A chain without loops visits each record at most once, and at most one name that the
    // list does not hold, at its end.
    for (std::size_t step = 0; step <= records.size(); ++step) {
        const LevelRecord* record = findRecord(records, name);
        if (!visit(name, record) || record == nullptr) return;
        const std::string& next = nextOnStoryChain(*record);
        if (next.empty()) return;
        name = next;
    }
}

/*
 * Copies the attributes of each Level element into a record during one forward walk. The option
 * byte keeps its default, since no attribute is read for it.
 */
#include "game/level_record.h"

#include "game/xml_document.h"

std::vector<LevelRecord> readLevelRecords(const std::string& path) {
    std::vector<LevelRecord> records;
    XmlDocument document(path);
    if (!document.isLoaded()) return records;
    for (XmlNode node = document.child("Level"); node.isValid(); node.next()) {
        LevelRecord record;
        record.music = node.getString("music");
        record.next_part = node.getString("next_part");
        record.level_after = node.getString("level_after");
        record.story_path = node.getString("story_path");
        record.xml_cfg_path = node.getString("xml_cfg_path");
        record.type = node.getString("type");
        record.name = node.getString("name");
        // A fresh record is built on each pass, so its strings can be moved out here.
        records.push_back(std::move(record));
    }
    return records;
}

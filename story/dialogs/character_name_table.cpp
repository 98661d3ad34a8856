#include "story/dialogs/character_name_table.h"

#include "base/string_utils.h"
#include "game/xml_document.h"
#include "story/dialogs/animated_character.h"
#include "story/dialogs/character.h"

namespace {

std::unique_ptr<CharacterNameTable>& table() {
    static std::unique_ptr<CharacterNameTable> theTable;
    return theTable;
}

} // namespace

CharacterNameTable& CharacterNameTable::instance() {
    if (!table()) table() = std::make_unique<CharacterNameTable>();
    return *table();
}

void CharacterNameTable::destroy() {
    table().reset();
}

void CharacterNameTable::load(const std::string& path) {
    std::map<std::string, std::wstring> loaded;
    XmlDocument doc;
    if (doc.load(path)) {
        for (XmlNode character = doc.child("Character"); character.isValid(); character.next())
            loaded[character.getString("pic_path")] = Kit::Utf8ToWide(character.getString("name"));
    }
    const std::lock_guard<std::mutex> hold(mLock);
    mPicturesToNames = std::move(loaded);
    for (const auto& [picture, name] : mPicturesToNames)
        (void)getFigureLocked(name, picture);
}

BaseCharacter* CharacterNameTable::getFigure(const std::wstring& name, const std::string& picturePath) {
    const std::lock_guard<std::mutex> hold(mLock);
    return getFigureLocked(name, picturePath);
}

// 1. No name but a path: the name mapped to the path, else the path itself.
// 2. A figure of the name: that one.
// 3. No path: the path of the first entry (path order) with that name; none gives null.
// 4. A new figure: animated for a path containing ".xml", else still; base scale 1.0.
BaseCharacter* CharacterNameTable::getFigureLocked(const std::wstring& name, const std::string& picturePath) {
    std::wstring key = name;
    std::string path = picturePath;
    if (key.empty() && !path.empty()) {
        const auto named = mPicturesToNames.find(path);
        key = named != mPicturesToNames.end() ? named->second : Kit::Utf8ToWide(path);
    }
    if (const auto found = mFigures.find(key); found != mFigures.end()) return found->second.get();
    if (path.empty()) {
        for (const auto& [picture, entryName] : mPicturesToNames) {
            if (entryName == key) {
                path = picture;
                break;
            }
        }
        if (path.empty()) return nullptr;
    }
    std::unique_ptr<BaseCharacter> figure;
    if (path.find(".xml") != std::string::npos)
        figure = std::make_unique<AnimatedCharacter>(path, 1.0f);
    else
        figure = std::make_unique<Character>(path, 1.0f);
    figure->setName(key);
    BaseCharacter* made = figure.get();
    mFigures[key] = std::move(figure);
    return made;
}

#pragma once

// The process-wide table of talking characters: picture paths to display names, read once at
// start-up from the file that "./cfg.xml" "CharactersPicsToNamesMap" names, and one figure per
// display name, made on first use and kept for the whole run. Every board's cast takes its
// figures from here, so a figure is shared by all boards that use the name.
//
// Threads: loaded by the application's late start-up step (possibly on the level-loading
// thread); casts are built on the level-loading thread, and two board constructions can
// overlap, so the maps are guarded by one lock (figures, once made, live until destroy).

#include "story/dialogs/base_character.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class CharacterNameTable {
public:
    // Created on first use with both maps empty.
    [[nodiscard]] static CharacterNameTable& instance();
    // Drops every name and figure (shutdown).
    static void destroy();

    // Every top-level "Character" ("name" in UTF-8, "pic_path"); a later element with the same
    // picture path replaces the earlier name. The loaded map replaces the table's, then a figure
    // is made for every entry in picture-path order. A file that does not load gives an empty map.
    void load(const std::string& path);
    // The figure of the name, made when missing (see the .cpp); null when neither the name nor
    // the path leads to a picture.
    [[nodiscard]] BaseCharacter* getFigure(const std::wstring& name, const std::string& picturePath);

    [[nodiscard]] const std::map<std::string, std::wstring>& picturesToNames() const {
        return mPicturesToNames;
    }
    [[nodiscard]] std::size_t figureCount() const {
        const std::lock_guard<std::mutex> hold(mLock);
        return mFigures.size();
    }

private:
    [[nodiscard]] BaseCharacter* getFigureLocked(const std::wstring& name, const std::string& picturePath);

    mutable std::mutex mLock;
    std::map<std::string, std::wstring> mPicturesToNames; // byte-wise path order
    std::map<std::wstring, std::unique_ptr<BaseCharacter>> mFigures;
};

#pragma once

// The main menu's two replay lists, menu windows on hidden-object levels.
//
// MinigamesLevel ("./tb/tb_minigames.xml"): one scene button per "Minigame" entry, enabled once
// the active profile has completed the entry's "check_id" (or a cheat is on). A press starts the
// mini-game through the application's return path, which brings the player back to this list.
//
// MovieList ("./tb/tb_movies.xml"): one scene button per "Movie" entry, enabled once the
// active profile has completed its "levelToPass" (its own "level" when absent). A press plays
// the movie board over everything; its end returns to the list with the menu music.
//
// Entries that name no scene button of the file are skipped with one log line. A locked entry
// pressed in either list opens a message box ("EXTRAS_LOCKED") saying it opens later.

#include "menus/ispy_based_common_widget.h"

#include "boards/movie_board_ex.h"

#include <string>
#include <vector>

class MinigamesLevel : public tb::TbMenuSubWindow {
public:
    struct MinigameEntry {
        ISpyButton* button = nullptr;
        std::string checkId;
        std::string miniGameName;
    };

    MinigamesLevel(BaseApp* app, const std::string& name, const std::string& levelPath,
                   const std::string& interfacePath);

    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    void refresh() override;
    void ButtonDepress(int id) override;
    using tb::TbMenuSubWindow::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;

    [[nodiscard]] const std::vector<MinigameEntry>& entries() const { return mEntries; }
    [[nodiscard]] const std::string& selectedMiniGame() const { return mSelectedMiniGame; }

private:
    std::string mSelectedMiniGame;
    std::vector<MinigameEntry> mEntries;
};

// Told when a movie board started from a list has ended.
class MovieHandler : public MovieFinishListener {
public:
    ~MovieHandler() override = default;
};

class MovieList : public tb::TbMenuSubWindow, public MovieHandler {
public:
    struct MovieEntry {
        int buttonId = 0;
        std::string level;
        std::string levelToPass;
    };

    MovieList(BaseApp* app, const std::string& name, const std::string& levelPath,
              const std::string& interfacePath);
    // A movie still playing from this list leaves the manager and is deleted later.
    ~MovieList() override;

    void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                           const XmlDocument& config) override;
    void refresh() override;
    // Called by the main menu before it opens the list: nothing.
    virtual void beforeOpen() {}
    void ButtonDepress(int id) override;
    using tb::TbMenuSubWindow::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    void movieFinished(MovieBoardEx* board) override;

    [[nodiscard]] const std::vector<MovieEntry>& movies() const { return mMovies; }
    [[nodiscard]] MovieBoardEx* playingMovie() const { return mPlayingMovie; }

private:
    std::vector<MovieEntry> mMovies;
    MovieBoardEx* mPlayingMovie = nullptr;
};

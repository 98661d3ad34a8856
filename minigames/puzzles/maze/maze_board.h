#pragma once

// GameMaze::MazeBoard: the mini-game board of "Maze" levels. It owns one Maze, loads it from the
// level document with the tile set of "./images/maze/", passes clicks and frame steps to it,
// draws it with its minimap, shows the next two steps towards the exit on the hint button, and
// marks the puzzle solved once the party stands still in the exit cell. Everything else
// (interface, dialogs, pause, skip, the end of the level) is the mini-game board base's.
//
// The solved mark is the base's skipped flag, the one road by which a mini-game board ends its
// level: the base's update then finishes the puzzle through the continue button. A maze that
// was refused at load never reads as solved; its level ends through the skip.

#include "hidden_object/minigame_board.h"
#include "minigames/puzzles/maze/maze.h"

#include <memory>
#include <string>

namespace GameMaze {

class MazeBoard : public C2MinigameBoard {
public:
    static constexpr float kHintDuration = 5.0f;
    static constexpr const char* kTileFolder = "./images/maze/";

    MazeBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    ~MazeBoard() override;

    // --- C2MinigameBoard ----------------------------------------------------------------------------
    // The maze (tile folder, the application's screen size), then the base's loader.
    void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) override;
    // The maze, with the hint path while a hint shows, then the minimap.
    void drawBoard(Kit::Graphics* g) override;
    // Only while playable: the maze, the hint timer, and the solved test.
    void updateBoard(float seconds) override;
    // The next two steps from the party towards the exit, shown for five seconds. Nothing (and no
    // cost) while a hint shows or when no way is found.
    void useHint(const std::string& name) override;

    // --- widget -----------------------------------------------------------------------------------------
    using C2MinigameBoard::MouseDown;
    // A shown small hint takes the press first; otherwise the maze, then the board base.
    void MouseDown(int x, int y, int signedClickCount) override;

    // --- state ------------------------------------------------------------------------------------------
    [[nodiscard]] Maze& maze() { return *mMaze; }
    [[nodiscard]] const Maze& maze() const { return *mMaze; }
    [[nodiscard]] float hintTimer() const { return mHintTimer; }
    [[nodiscard]] const Maze::Path& hintPath() const { return mHintPath; }
    [[nodiscard]] bool isSolved() const { return mSkipped; }

private:
    // Paints the hint path between the move path and the party, blinking once a second.
    class HintPathDrawer : public ExternalDrawer {
    public:
        explicit HintPathDrawer(MazeBoard& board) : mBoard(board) {}
        void draw(Kit::Graphics* g) override;

    private:
        MazeBoard& mBoard;
    };

    std::unique_ptr<Maze> mMaze;
    float mHintTimer = 0.0f;
    float mHintDuration = kHintDuration;
    Maze::Path mHintPath;
    std::unique_ptr<HintPathDrawer> mHintDrawer;
};

} // namespace GameMaze

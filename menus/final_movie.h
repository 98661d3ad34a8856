#pragma once

// tb::FinalMovie: the board of the story's closing video ("FinalMovie" levels). A cut-scene
// board that, from "loopTimeStart" of its video on, fades its own credits in over the picture
// and keeps the stretch from "loopTimeStart" to "loopTimeEnd" looping underneath (the
// description's "FinalMovieParams"; 0 when missing) until the credits have run; then the
// application goes on as after any finished level. A "loopTimeEnd" not after "loopTimeStart"
// (both missing among them) would hold the picture by a seek at every frame: the stretch then
// runs to the video's end (loopTimeEnd reads infinity), with one log line when the file gave it.
//
// The credits are built with the board (on the level-loading thread) and owned by it: deleted
// directly while they were never shown, removed from the board first once they are its child.
// An opener still fading them in is cancelled when the board goes. The board does not pause
// when the window loses the focus, and the end of the video never leaves the level: it shows the
// credits and the video goes on from "loopTimeStart". It draws no loading text: that gives way to
// the cut-scenes' Skip button, which the closing video does not have.
//
// Escape does what a click does: once the credits are on the board it closes them, which ends
// the level (the credits take it while they hold the focus, the board while it does). When the
// credits' column has run out, the picture fades to
// black together with the final song instead of standing dimmed under the empty credits, and
// the hub level is loaded in the background from the moment the credits come, so the main menu
// follows the credits' close at once.

#include "boards/movie_board_ex.h"
#include "menus/credits.h"

#include <memory>
#include <string>

namespace tb {

class FinalMovie : public MovieBoardEx, public CreditsHandler {
public:
    static constexpr const char* kCreditsFile = "./tb/tb_credits.xml";

    // The movie board on (description, story path, name), then the credits, loaded at once,
    // with their close button hidden, this board as their finish handler and the final song
    // forced; then "FinalMovieParams" of the description.
    FinalMovie(BaseApp* app, const std::string& descriptionPath, const std::string& storyPath,
               const std::string& name);
    ~FinalMovie() override;

    // The movie board's, then: an ended video is reopened at loopTimeStart; from loopTimeStart
    // on the credits show (once); at loopTimeEnd the video goes back to loopTimeStart.
    void UpdateF(float fraction) override;
    // The plain widget's: the board goes on playing without the focus.
    void GotFocus() override;
    void LostFocus() override;
    // The end of the video: the board keeps updating and the credits show. Skip (the movie
    // board's finish) leaves the level as on any cut-scene.
    void movieEnded() override;
    // The credits have closed: they stay in place and the level is finished (once).
    void creditsFinished() override;
    // Escape closes the credits once they are on the board, as a click on them does; other keys
    // are the movie board's.
    void KeyDown(int key) override;
    // The movie board's picture, then the black that ends it after the credits' column: opaque
    // by the end of the song's fade.
    void drawBoard(Kit::Graphics* g) override;

    // Fades the credits in over the board, the first time only.
    void showCredits();

    [[nodiscard]] Credits* credits() const { return mCredits.get(); }
    [[nodiscard]] bool creditsShown() const { return mCreditsShown; }
    [[nodiscard]] float loopTimeStart() const { return mLoopTimeStart; }
    [[nodiscard]] float loopTimeEnd() const { return mLoopTimeEnd; }
    // How far the picture has faded to black after the credits' column: 0 .. 1.
    [[nodiscard]] float pictureFade() const { return mPictureFade; }

private:
    std::unique_ptr<Credits> mCredits;
    float mLoopTimeStart = 0.0f;
    float mLoopTimeEnd = 0.0f;
    float mPictureFade = 0.0f;
    bool mCreditsShown = false;
    bool mLevelFinished = false;
};

// The level factory's "FinalMovie" slot, built as "Movie" levels are: the board on the record's
// layout file and story path, then loadMovie (layout file, level name).
[[nodiscard]] std::unique_ptr<BoardInterface> createFinalMovie(const BoardRequest& request);

} // namespace tb

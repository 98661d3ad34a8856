#pragma once

// MovieBoardEx: the board of a cut-scene ("Movie" levels). A video over a black backdrop,
// subtitles that fade in and out at set movie times, phrase sounds started at set times, a
// "Next" button that jumps to the next phrase, a loading text that gives way to the "Skip"
// button once the next level is loaded behind it, and an optional overlay picture. When the
// video ends or Skip is pressed, the board leaves through the board base's level-finished path.
//
// The movie time runs only while the board is playable, and the video's clock only through the
// board's update, so a paused board pauses its video. loadMovie builds everything from
// "movies/config.xml" and the level's description; until it is called the board has none of it.

#include "boards/base_board.h"
#include "boards/widget_animation.h"
#include "effects/effector.h"
#include "effects/four_state_button_factory.h"
#include "effects/graphic.h"
#include "game/board_creators.h"

#include <memory>
#include <string>
#include <vector>

class AbstractSoundSystem;
class VideoPlayer;
namespace graphic {
class Dimmer;
class ScaledImageText;
class ScaledMultilineImageTextFixedWidth;
} // namespace graphic

class MovieBoardEx;

// Told when the cut-scene ends in place of the level-finished path (a board that embeds one).
class MovieFinishListener {
public:
    virtual ~MovieFinishListener() = default;
    virtual void movieFinished(MovieBoardEx* board) = 0;
};

struct MoviePhrase {
    std::string text; // the resolved display text
    float start = 0.0f;
    float end = 0.0f;
    bool shown = false;
    bool fading = false;
};

struct MovieSound {
    static constexpr int kWaiting = 0;
    static constexpr int kStarted = 1;
    static constexpr int kPassed = 3;
    std::string path;
    std::string id; // "MoviePhrase#<index>"
    float start = 0.0f;
    int state = kWaiting;
};

class MovieBoardEx : public BaseBoard {
public:
    static constexpr int kSkipButtonId = 0;
    static constexpr int kNextButtonId = 1;
    static constexpr int kKeySpace = 32;

    struct Options {
        bool skipPhrase = true;
        bool skipMovie = true;
        bool drawLoadingText = true;
        bool drawBackdrop = true;
        bool leaveWhenFinished = true;
    };

    // The board base's board and tutorial files; the third path is not used.
    MovieBoardEx(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                 const std::string& unused);
    // Stops and unloads every phrase sound first.
    ~MovieBoardEx() override;

    // Reads "movies/config.xml", then the description; makes the backdrop; loads the phrase
    // sounds. The level name becomes the board's.
    void loadMovie(const std::string& descriptionPath, const std::string& levelName);

    // Fades the started sounds; then the finish listener, else (leave-when-finished) the
    // level-finished path. The Skip button's operation.
    virtual void finish();
    // The player's rectangle, each value truncated.
    virtual void setVideoRect(float x, float y, float width, float height);
    // Called once the video has ended by itself (the finished mark is set first): finish. A
    // board that goes on after its video (the final movie's credits) overrides this one, so
    // that Skip still leaves the level.
    virtual void movieEnded() { finish(); }

    void skipToNextPhrase();

    // --- widget ------------------------------------------------------------------------------------
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void UpdateF(float fraction) override;
    void Update() override;
    void drawBoard(Kit::Graphics* g) override;
    using BaseBoard::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    void KeyDown(int key) override;
    void ButtonDepress(int id) override;

    // --- for boards that embed a cut-scene, and tests -------------------------------------------------
    [[nodiscard]] Options& options() { return mOptions; }
    void setFinishListener(MovieFinishListener* listener) { mFinishListener = listener; }
    [[nodiscard]] bool isFinished() const { return mFinished; }
    [[nodiscard]] VideoPlayer* player() const { return mPlayer.get(); }
    [[nodiscard]] double videoDuration() const;
    [[nodiscard]] double videoTime() const;
    [[nodiscard]] float movieTime() const { return mMovieTime; }
    [[nodiscard]] float loadingTextTime() const { return mLoadingTextTime; }
    [[nodiscard]] float soundFadeDuration() const { return mSoundFadeDuration; }
    [[nodiscard]] const std::vector<MoviePhrase>& phrases() const { return mPhrases; }
    [[nodiscard]] const std::vector<MovieSound>& sounds() const { return mSounds; }
    [[nodiscard]] FourStateButton* skipButton() const { return mSkipButton.get(); }
    [[nodiscard]] FourStateButton* nextButton() const { return mNextButton.get(); }
    [[nodiscard]] bool nextButtonWithdrawn() const { return mNextWithdrawn; }
    [[nodiscard]] graphic::ScaledMultilineImageTextFixedWidth* subtitle() const { return mSubtitle.get(); }
    [[nodiscard]] graphic::ScaledImageText* loadingText() const { return mLoadingText.get(); }
    [[nodiscard]] graphic::Graphic* overlay() const { return mOverlay.get(); }
    [[nodiscard]] graphic::Dimmer* backdrop() const { return mBackdrop.get(); }
    [[nodiscard]] const WidgetAnimationTemplate<Kit::ButtonWidget>& slides() const { return mSlides; }
    // Replaces the video player (tests drive the board with a player of their own).
    void setPlayer(std::unique_ptr<VideoPlayer> player);

protected:
    // Clears the finished mark, so the board goes on updating its video (a board that loops it).
    void clearFinished() { mFinished = false; }

private:
    void readConfig(const XmlDocument& config);
    void readDescription(const XmlDocument& description);
    // The "Font" element: every part, or (onlyPresent) only the attributes it has.
    void readFont(const XmlNode& font, bool onlyPresent);
    void readButton(const XmlNode& node, FourStateButtonDesc& desc, std::unique_ptr<FourStateButton>& button,
                    int id);
    // The first phrase with start ≤ movie time < end, or null.
    [[nodiscard]] MoviePhrase* currentPhrase();
    [[nodiscard]] bool phraseStartsAfter(float time) const;
    void applyNextButtonRule();
    void fadeStartedSounds();
    void startDueSounds(float time);
    void clearSubtitle();
    void slide(FourStateButton* button, bool in);
    [[nodiscard]] AbstractSoundSystem* soundSystem();

    graphic::GraphicPtr mOverlay;
    std::unique_ptr<VideoPlayer> mPlayer;
    std::unique_ptr<Kit::ImageFont> mSubtitleFont;
    boost::intrusive_ptr<graphic::ScaledMultilineImageTextFixedWidth> mSubtitle;
    graphic::EffectorPtr mAppear;
    graphic::EffectorPtr mDisappear;
    float mAppearTime = 0.0f;
    float mDisappearTime = 0.0f;
    float mMovieTime = 0.0f;
    float mLoadingTextTime = 0.0f;
    bool mNextWithdrawn = false;
    bool mFinished = false;
    std::vector<MoviePhrase> mPhrases;
    boost::intrusive_ptr<graphic::Dimmer> mBackdrop;
    std::unique_ptr<Kit::ImageFont> mLoadingFont;
    boost::intrusive_ptr<graphic::ScaledImageText> mLoadingText;
    std::unique_ptr<FourStateButton> mSkipButton;
    FourStateButtonDesc mSkipDesc;
    std::unique_ptr<FourStateButton> mNextButton;
    FourStateButtonDesc mNextDesc;
    WidgetAnimationTemplate<Kit::ButtonWidget> mSlides;
    std::vector<MovieSound> mSounds;
    float mSoundFadeDuration = 0.5f;
    Options mOptions;
    MovieFinishListener* mFinishListener = nullptr;
};

// The level factory's "Movie" slot: the board on the record's level file and story path, then
// loadMovie (level file, level name).
[[nodiscard]] std::unique_ptr<BoardInterface> createMovieBoard(const BoardRequest& request);

/*
 * Plays a cut-scene by running one movie clock beside the video player and deriving subtitles,
 * phrase sounds and button changes from it. loadMovie reads the shared configuration first and the
 * movie's own description over it, and that order matters because the second pass changes objects
 * the first one made. UpdateF then advances the clock and the player by the same step, while the
 * skipping methods move both to a phrase's start or end. Ending by itself or by Skip goes through
 * finish, which tells a listener or leaves the level. The clock, the phrase marks and the sound
 * states are shared by all these paths, so a jump has to keep them in agreement.
 */
#include "boards/movie_board_ex.h"

#include "base/data_number.h"
#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/dimmer.h"
#include "effects/effectors.h"
#include "effects/graphic_factory.h"
#include "effects/text_graphics.h"
#include "game/base_app.h"
#include "game/level_loader.h"
#include "game/sound/abstract_sound_system.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "media/video_player.h"
#include "render/fonts/image_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// Loading-text fade-out once the Skip button may come, in seconds.
constexpr float kLoadingTextFade = 0.5f;

// A rectangle value of a movie: within the data range, so that the player's far edges and the
// stretch's arithmetic stay inside the int range.
constexpr Kit::DataRange kMovieRectValue{-Kit::kMaxDataReal, Kit::kMaxDataReal};

// "x y w h" with blanks, commas or semicolons between; all four 0 unless four numbers are given,
// each within the data range. A rectangle refused (all four 0: the video is not shown) leaves
// one line naming the value and the file.
Kit::Rect parseMovieRect(std::string_view text, const std::string& file) {
    const Kit::DataSource where{"rect", file, "Movie"};
    auto malformed = [&] {
        Kit::LogDataProblem("value \"" + std::string(text.substr(0, 40)) + "\" of \"rect\" of <Movie> in \"" +
                            file + "\" refused: not four whole numbers, the video is not shown");
        return Kit::Rect();
    };
    int values[4] = {};
    int count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == ',' || text[at] == ';'))
            ++at;
        if (at >= text.size()) break;
        // For the last number find_first_of gives npos; npos minus at is still larger than the
        // rest of the text, and substr cuts it to what is left.
        const std::string piece(text.substr(at, text.find_first_of(" \t,;", at) - at));
        at += piece.size();
        char* end = nullptr;
        const long value = std::strtol(piece.c_str(), &end, 10);
        // Text such as "12px" fails because parsing stops before its end. The count test refuses a
        // fifth number before it could be written past values[3], so "10 20 30 40 50" gives no
        // rectangle at all, not the first four numbers.
        if (end == piece.c_str() || *end != '\0' || count == 4) return malformed();
        // strtol holds a number beyond long at its ends (errno ERANGE), which the range refuses.
        const std::optional<double> checked =
            Kit::CheckDataReal(static_cast<double>(value), piece, where, kMovieRectValue, 0.0);
        if (!checked) return {};
        values[count++] = static_cast<int>(*checked);
    }
    if (count != 4) return malformed();
    return Kit::Rect(values[0], values[1], values[2], values[3]);
}

// A coordinate of the player's rectangle from a computed placement: truncated, held to the
// data range (NaN gives 0).
int videoCoordinate(float value) {
    // NaN is caught first because clamp would pass it through, and converting NaN or an
    // out-of-range value to int is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(static_cast<double>(value), -Kit::kMaxDataReal, Kit::kMaxDataReal));
}

// An option given as an integer: non-zero is on; "0" or text that is no number is off.
bool optionValue(const XmlNode& node, const char* attribute) {
    return std::atoi(node.getString(attribute)) != 0;
}

void dropEffectors(graphic::Graphic& graphic) {
    // The loop walks a copy, since removing effectors from the very list being walked would
    // invalidate its iterators.
    const std::vector<graphic::EffectorPtr> effectors = graphic.mEffectors;
    for (const graphic::EffectorPtr& effector : effectors)
        graphic.removeEffector(effector);
}

bool effectorsRunning(const graphic::Graphic& graphic) {
    return !graphic.effectorsFinished();
}

std::unique_ptr<Kit::ImageFont> fontCopy(const std::string& path) {
    BaseApp* app = boards::gameApp();
    // Without an application the texts still get a font object, so their font pointer is never
    // null on this path.
    if (app == nullptr) return std::make_unique<Kit::ImageFont>();
    return app->createFontCopy(path);
}

} // namespace

MovieBoardEx::MovieBoardEx(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                           const std::string& /*unused*/)
    : BaseBoard(app, boardXml, tutorialXml) {
    // Focus is needed for the space key, which KeyDown treats like a click.
    mWantsFocus = true;
}

MovieBoardEx::~MovieBoardEx() {
    if (AbstractSoundSystem* system = soundSystem()) {
        for (const MovieSound& sound : mSounds) {
            system->stop(sound.id);
            system->unloadSound(sound.id);
        }
    }
    mPlayer.reset();
    // The slides and the widget manager refer to the buttons by plain pointer, so both must let go
    // before the unique_ptr members delete them. A button that was never added has no manager and
    // needs only the first step.
    for (FourStateButton* button : {mSkipButton.get(), mNextButton.get()}) {
        if (button == nullptr) continue;
        mSlides.forget(button);
        if (button->mWidgetManager != nullptr) button->mWidgetManager->RemoveWidget(button);
    }
}

AbstractSoundSystem* MovieBoardEx::soundSystem() {
    BaseApp* app = gameApp();
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

void MovieBoardEx::loadMovie(const std::string& descriptionPath, const std::string& levelName) {
    setLevelName(levelName);
    // The configuration must come first: it creates the subtitle that a "Font" element in the
    // description then alters. Sounds are loaded last because the description fills mSounds.
    readConfig(XmlDocument("movies/config.xml"));
    readDescription(XmlDocument(descriptionPath));

    // Opaque black over the logical screen, from a half-size tile.
    mBackdrop = new graphic::Dimmer();
    mBackdrop->setup(2, 2, boards::screenWidth(), boards::screenHeight(), Kit::Color(0, 0, 0, 255));

    if (AbstractSoundSystem* system = soundSystem()) {
        for (const MovieSound& sound : mSounds)
            system->loadSound(sound.path, sound.id, std::string());
    }
}

void MovieBoardEx::readButton(const XmlNode& node, FourStateButtonDesc& desc,
                              std::unique_ptr<FourStateButton>& button, int id) {
    readFourStateButtonDesc(node, desc);
    button.reset(createFourStateButtonFromDesc(desc, id, this));
    // The button takes its size from the normal image; without one it is 0 by 0.
    const int width = desc.normalImage ? desc.normalImage->GetWidth() : 0;
    const int height = desc.normalImage ? desc.normalImage->GetHeight() : 0;
    button->Resize(node.getInt("x"), node.getInt("y"), width, height);
    const Kit::Color color = readColor(node, "color");
    const Kit::Color hover = readColor(node, "color_hover");
    // Colour index 1 alone gets the hover colour; the other three share the plain one.
    button->SetColor(0, color);
    button->SetColor(1, hover);
    button->SetColor(2, color);
    button->SetColor(3, color);
    button->SetVisible(false);
}

// Called first with onlyPresent false, which creates mSubtitle, and then perhaps with true for the
// movie's own changes. The later code uses mSubtitle unchecked, so the full pass must have run
// before. For example, a description font that has only "color" keeps the configured typeface,
// rectangle and fade times.
void MovieBoardEx::readFont(const XmlNode& font, bool onlyPresent) {
    if (!onlyPresent || font.hasAttribute("path")) {
        mSubtitleFont = fontCopy(font.getString("path"));
        if (!mSubtitle) {
            mSubtitle = new graphic::ScaledMultilineImageTextFixedWidth(mSubtitleFont.get());
        } else {
            // Reassigning mSubtitleFont has already deleted the old copy, so the subtitle's plain
            // pointer must be switched before measure or render uses it.
            mSubtitle->mFont = mSubtitleFont.get();
            mSubtitle->measure();
            mSubtitle->render();
        }
    }
    const XmlNode rect = font.child("rect");
    if (rect.isValid()) {
        if (!onlyPresent || rect.hasAttribute("w")) {
            // The subtitle is drawn through an image of this width: wider than the screen
            // shows nothing more and only costs memory (a huge value, gigabytes).
            int width = rect.getInt("w");
            if (width > boards::screenWidth()) {
                if (BaseApp* app = gameApp()) {
                    char line[160];
                    std::snprintf(line, sizeof line,
                                  "Movie: subtitle width %d is wider than the screen; %d used", width,
                                  boards::screenWidth());
                    app->logToFile(line);
                }
                width = boards::screenWidth();
            }
            // A new width changes the line breaks, so the text is measured again before it is
            // rendered.
            mSubtitle->mWidth = width;
            mSubtitle->measure();
            mSubtitle->render();
        }
        // "x" decides for both coordinates: in an override, a "y" without an "x" is ignored.
        if (!onlyPresent || rect.hasAttribute("x"))
            mSubtitle->setLeftTop(rect.getFloat("x"), rect.getFloat("y"));
        if (!onlyPresent || rect.hasAttribute("align")) {
            mSubtitle->mAlign = rect.getInt("align");
            mSubtitle->measure();
            mSubtitle->render();
        }
    }
    if (!onlyPresent || font.hasAttribute("color")) mSubtitle->setColor(readColor(font, "color"));
    if (!onlyPresent || font.hasAttribute("time_appear")) {
        mAppearTime = font.getFloat("time_appear");
        // This effector and mDisappear are patterns: UpdateF attaches a clone for each phrase, so
        // the pattern itself stays unplayed.
        mAppear = new graphic::AlphaEffectorEx(0.0f, mAppearTime, false, 0.0f, 255.0f);
    }
    if (!onlyPresent || font.hasAttribute("time_disappear")) {
        // This time also fixes when a phrase starts to fade and when Next may go, so changing it
        // moves both.
        mDisappearTime = font.getFloat("time_disappear");
        mDisappear = new graphic::AlphaEffectorEx(0.0f, mDisappearTime, false, 255.0f, 0.0f);
    }
}

void MovieBoardEx::readConfig(const XmlDocument& config) {
    const XmlNode soundParams = config.child("SoundsParams");
    // The 0.5 s applies only when the whole element is missing, not when it merely lacks the
    // attribute.
    mSoundFadeDuration = soundParams.isValid() ? soundParams.getFloat("fadeDuration") : 0.5f;

    const XmlNode skip = config.child("Skip");
    const XmlNode loading = skip.child("LoadingText");
    mLoadingTextTime = loading.getFloat("time");
    mLoadingFont = fontCopy(loading.getString("path"));
    mLoadingText = new graphic::ScaledImageText(mLoadingFont.get());
    mLoadingText->setColor(readColor(loading, "color"));
    mLoadingText->setText(boards::textFor(loading.getString("text")));
    mLoadingText->setLeftTop(loading.getFloat("x"), loading.getFloat("y"));

    readButton(skip.child("skip_button"), mSkipDesc, mSkipButton, kSkipButtonId);
    readButton(config.child("Next").child("next_button"), mNextDesc, mNextButton, kNextButtonId);

    mOverlay = createGraphicFromXml(config.child("Overlay"));
    readFont(config.child("Font"), false);
}

void MovieBoardEx::readDescription(const XmlDocument& description) {
    const XmlNode movie = description.child("Movie");
    // Any other type leaves mPlayer null, and without a player UpdateF advances neither the clock
    // nor the phrases and sounds.
    if (std::string_view(movie.getString("type")) == "video") {
        mPlayer = std::make_unique<VideoPlayer>(movie.getString("path"));
        // A missing rectangle and a refused one differ: the first gives (0, 90, -1, -1), the
        // second four zeros, which hides the video.
        const Kit::Rect rect = movie.hasAttribute("rect")
                                   ? parseMovieRect(movie.getString("rect"), description.fileName())
                                   : Kit::Rect(0, 90, -1, -1);
        mPlayer->setRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    }
    // An absent attribute keeps the default of Options, which is on for both.
    if (movie.hasAttribute("skipPhrase")) mOptions.skipPhrase = optionValue(movie, "skipPhrase");
    if (movie.hasAttribute("skipMovie")) mOptions.skipMovie = optionValue(movie, "skipMovie");

    // Phrases stay in file order and lookups take the first match, so the file must list them by
    // start time. With starts 9 and 4 in that order, a skip at time 2 would jump to 9.
    for (XmlNode text = description.child("Texts").child("Text"); text.isValid(); text.next()) {
        MoviePhrase phrase;
        phrase.text = boards::textFor(text.getString("text"));
        phrase.start = text.getFloat("start");
        phrase.end = text.getFloat("end");
        mPhrases.push_back(phrase);
    }
    unsigned index = 0;
    for (XmlNode sound = description.child("Sounds").child("Sound"); sound.isValid(); sound.next(), ++index) {
        MovieSound entry;
        entry.path = sound.getString("path");
        char id[32];
        // The index keeps ids unique within the movie: the third sound is "MoviePhrase#2". Even a
        // ten-digit index needs only 23 of the 32 characters, terminator included.
        std::snprintf(id, sizeof id, "MoviePhrase#%u", index);
        entry.id = id;
        entry.start = sound.getFloat("start");
        mSounds.push_back(entry);
    }
    if (const XmlNode overlay = description.child("Overlay"); overlay.isValid())
        mOverlay = createGraphicFromXml(overlay);
    if (const XmlNode font = description.child("Font"); font.isValid()) readFont(font, true);
}

double MovieBoardEx::videoDuration() const {
    return mPlayer ? mPlayer->getDuration() : 0.0;
}

double MovieBoardEx::videoTime() const {
    return mPlayer ? mPlayer->getTime() : 0.0;
}

void MovieBoardEx::setPlayer(std::unique_ptr<VideoPlayer> player) {
    mPlayer = std::move(player);
}

void MovieBoardEx::setVideoRect(float x, float y, float width, float height) {
    if (mPlayer)
        mPlayer->setRect(videoCoordinate(x), videoCoordinate(y), videoCoordinate(width),
                         videoCoordinate(height));
}

// --- life cycle ---------------------------------------------------------------------------------

void MovieBoardEx::AddedToManager(Kit::WidgetManager* manager) {
    BaseBoard::AddedToManager(manager);
    // slide does nothing while the slides have no manager, so this must precede the Next button's
    // entry.
    mSlides.setManager(manager);
    if (mOptions.skipPhrase) slide(mNextButton.get(), true);
    if (BaseApp* app = gameApp()) app->SetCursor(0);
}

void MovieBoardEx::RemovedFromManager(Kit::WidgetManager* manager) {
    // The buttons are widgets of the manager in their own right and do not leave with the board.
    // HasWidget is asked because Skip may not have been slid in yet.
    for (FourStateButton* button : {mSkipButton.get(), mNextButton.get()}) {
        if (button == nullptr) continue;
        mSlides.forget(button);
        if (manager != nullptr && manager->HasWidget(button)) manager->RemoveWidget(button);
    }
    // From here on slide is a no-op, so a late skip cannot put a button back.
    mSlides.setManager(nullptr);
    BaseBoard::RemovedFromManager(manager);
}

void MovieBoardEx::slide(FourStateButton* button, bool in) {
    if (button == nullptr || mSlides.manager() == nullptr) return;
    mSlides.animate(button, in, true, true);
}

void MovieBoardEx::Update() {
    BaseBoard::Update();
}

// --- phrases and sounds ----------------------------------------------------------------------------

MoviePhrase* MovieBoardEx::currentPhrase() {
    // The end is exclusive, so touching phrases do not compete: with 2 to 5 and 5 to 8, time 5
    // belongs to the second.
    for (MoviePhrase& phrase : mPhrases)
        if (phrase.start <= mMovieTime && mMovieTime < phrase.end) return &phrase;
    return nullptr;
}

bool MovieBoardEx::phraseStartsAfter(float time) const {
    for (const MoviePhrase& phrase : mPhrases)
        if (phrase.start > time) return true;
    return false;
}

void MovieBoardEx::applyNextButtonRule() {
    // Next stays while a later phrase exists or the current one has not begun to fade. With a last
    // phrase from 10 to 14 and a fade of 0.5 s, it leaves at 13.5. mNextWithdrawn makes this
    // happen once, though the rule is applied on every update.
    if (mNextWithdrawn || phraseStartsAfter(mMovieTime)) return;
    const MoviePhrase* current = currentPhrase();
    if (current != nullptr && mMovieTime < current->end - mDisappearTime) return;
    mNextWithdrawn = true;
    slide(mNextButton.get(), false);
}

void MovieBoardEx::fadeStartedSounds() {
    AbstractSoundSystem* system = soundSystem();
    if (system == nullptr) return;
    // The choice goes by start time, not by state, and is strict: a sound that begins exactly at
    // the present movie time is not faded.
    for (const MovieSound& sound : mSounds)
        if (sound.start < mMovieTime) fadeSoundOut(sound.id, mSoundFadeDuration, *system);
}

void MovieBoardEx::startDueSounds(float time) {
    AbstractSoundSystem* system = soundSystem();
    for (MovieSound& sound : mSounds) {
        // Leaving kWaiting is what makes a sound play once. The state changes even without a sound
        // system, so the sound does not come late if one appears.
        if (sound.state != MovieSound::kWaiting || sound.start > time) continue;
        if (system != nullptr) {
            if (!system->hasSound(sound.id)) system->loadSound(sound.path, sound.id, std::string());
            system->play(sound.id);
        }
        sound.state = MovieSound::kStarted;
    }
}

void MovieBoardEx::clearSubtitle() {
    if (!mSubtitle) return;
    mSubtitle->setText(std::string());
    // The effectors go with the text, so a half-finished fade does not run on into the next
    // phrase.
    dropEffectors(*mSubtitle);
}

// Jumps to the next phrase's start or, in the last phrase, to its end; after the last phrase the
// time stays put. With phrases 2 to 5 and 6 to 9, a call at time 3 moves to 6, and another one
// there moves to 9.
void MovieBoardEx::skipToNextPhrase() {
    MoviePhrase* next = nullptr;
    for (MoviePhrase& phrase : mPhrases) {
        if (phrase.start > mMovieTime) {
            next = &phrase;
            break;
        }
    }
    MoviePhrase* current = currentPhrase();
    if (next == nullptr) {
        if (current != nullptr) {
            current->shown = true;
            current->fading = true;
            clearSubtitle();
            if (mPlayer) mPlayer->seek(current->end);
            mMovieTime = current->end;
            fadeStartedSounds();
        }
    } else {
        if (current != nullptr) {
            // Both marks keep UpdateF from writing this phrase or adding its fade again if the
            // phrases overlap and the new time still lies inside it.
            current->shown = true;
            current->fading = true;
            clearSubtitle();
        }
        // The player and the movie time are separate clocks, so each jump must set both or the
        // subtitles drift from the picture.
        if (mPlayer) mPlayer->seek(next->start);
        mMovieTime = next->start;
        AbstractSoundSystem* system = soundSystem();
        for (MovieSound& sound : mSounds) {
            // kPassed keeps skipped sounds from being started as overdue. A sound starting exactly
            // at the new time is not passed, so startDueSounds below plays it at once.
            if (sound.start < mMovieTime) {
                sound.state = MovieSound::kPassed;
                if (system != nullptr) system->stop(sound.id);
            }
        }
        startDueSounds(mMovieTime);
    }
    applyNextButtonRule();
}

// A listener takes precedence over leaveWhenFinished; with neither, the board simply stays.
// mFinished is not set here, so after Skip the video goes on updating as long as the board is
// playable.
void MovieBoardEx::finish() {
    fadeStartedSounds();
    if (mFinishListener != nullptr)
        mFinishListener->movieFinished(this);
    else if (mOptions.leaveWhenFinished)
        beginLeaveLevel();
}

// --- update and drawing -----------------------------------------------------------------------------

void MovieBoardEx::UpdateF(float fraction) {
    BaseBoard::UpdateF(fraction);
    if (isPlayable() && mPlayer && !mFinished) {
        if (MoviePhrase* phrase = currentPhrase()) {
            if (!phrase->shown && mSubtitle) {
                phrase->shown = true;
                // The corner is saved and put back around setText, so each phrase starts at the
                // configured place whatever its size.
                const Vec2f leftTop = mSubtitle->mLeftTop;
                mSubtitle->setText(phrase->text);
                mSubtitle->setLeftTop(leftTop.x, leftTop.y);
                if (mAppear) mSubtitle->setEffector(mAppear->clone());
            }
            // The fade is timed to finish with the phrase: for an end at 8 and a fade of 0.5 s it
            // starts at 7.5. The mark prevents a new clone on every update after that.
            if (!phrase->fading && mMovieTime >= phrase->end - mDisappearTime) {
                phrase->fading = true;
                if (mSubtitle && mDisappear) mSubtitle->addEffector(mDisappear->clone());
            }
        }
        if (mOptions.skipPhrase) applyNextButtonRule();

        const float step = fraction * Kit::kTickSeconds;
        mMovieTime += step;
        mPlayer->update(step);

        if (mPlayer->isFinished()) {
            if (BaseApp* app = gameApp()) app->logToFile("Movie play: finished");
            // The mark is set before movieEnded so that an override can clear it again to go on.
            // The rest of this update still uses the board's members after that call, so a finish
            // listener must not delete the board from inside it.
            mFinished = true;
            movieEnded();
        }

        if (mOverlay) mOverlay->update(step);
        if (mSubtitle) mSubtitle->update(step);
        if (mLoadingText) mLoadingText->update(step);
        mSlides.update(step);

        BaseApp* app = gameApp();
        // No application or no loader counts as idle, so the loading text cannot wait for a load
        // that is not running.
        const bool loaderIdle = app == nullptr || !app->levelLoader || app->levelLoader->isFinished();
        // The handover takes several updates. The first one past the time attaches the fade; while
        // it runs, both conditions below fail; once it has ended with the text gone, Skip slides
        // in. With a time of 3 and an idle loader, the fade starts just after 3 and Skip comes at
        // about 3.5.
        if (mLoadingTextTime < mMovieTime && loaderIdle && mLoadingText) {
            if (mLoadingText->mColor.mAlpha != 0 && !effectorsRunning(*mLoadingText))
                mLoadingText->setEffector(
                    new graphic::AlphaEffectorEx(0.0f, kLoadingTextFade, false, 255.0f, 0.0f));
            if (mLoadingText->mColor.mAlpha <= 1 && !effectorsRunning(*mLoadingText) && mSkipButton &&
                mSkipButton->mWidgetManager == nullptr && mOptions.skipMovie)
                slide(mSkipButton.get(), true);
        }

        startDueSounds(mMovieTime);
    }
    // Outside the condition, so the board is redrawn while paused or finished too.
    MarkDirty();
}

void MovieBoardEx::drawBoard(Kit::Graphics* g) {
    // Drawn from back to front: the overlay covers the video, and the subtitle lies on top of
    // everything here.
    if (mOptions.drawBackdrop && mBackdrop) mBackdrop->draw(g);
    if (mPlayer) mPlayer->draw(g);
    if (mOverlay) mOverlay->draw(g);
    if (mOptions.drawLoadingText && mLoadingText) mLoadingText->draw(g);
    if (mSubtitle) mSubtitle->draw(g);
}

// --- input -----------------------------------------------------------------------------------------

void MovieBoardEx::MouseDown(int /*x*/, int /*y*/, int /*signedClickCount*/) {
    if (!mOptions.skipPhrase) return;
    // Fading comes before the jump because it goes by the movie time; afterwards it would also
    // pick sounds that were jumped over and never started.
    fadeStartedSounds();
    skipToNextPhrase();
}

void MovieBoardEx::KeyDown(int key) {
    if (key != kKeySpace || !mOptions.skipPhrase) return;
    fadeStartedSounds();
    skipToNextPhrase();
}

void MovieBoardEx::ButtonDepress(int id) {
    // Skip needs no test of skipMovie, since UpdateF slides the button in only when that option is
    // on.
    if (id == kSkipButtonId) {
        finish();
    } else if (id == kNextButtonId && mOptions.skipPhrase) {
        fadeStartedSounds();
        skipToNextPhrase();
    }
}

std::unique_ptr<BoardInterface> createMovieBoard(const BoardRequest& request) {
    auto board = std::make_unique<MovieBoardEx>(boards::gameApp(), request.record.xml_cfg_path,
                                                request.record.story_path, std::string());
    // The same level file serves as the base board's XML and as the movie's description, so it has
    // to suit both readers.
    board->loadMovie(request.record.xml_cfg_path, request.record.name);
    board->setLevelDescription(request.record);
    return board;
}

#include "pet/first_cutscene_effect.h"

#include "base/logic_tick.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/movie_board_ex.h"
#include "effects/dimmer.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_owner.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/level_record.h"
#include "game/tb_app.h"
#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/c2_interface_elements.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cmath>
#include <string>

namespace TamagotchiStuff {

namespace {

// The loader's priority when the cut-scene has to start it itself, as leaving the level would.
constexpr int kLoaderPriority = 5;
constexpr float kLoaderDelay = 1.0f;

} // namespace

FirstTamaCutsceneEffect::FirstTamaCutsceneEffect() {
    mZOrder = kZOrder;
}

FirstTamaCutsceneEffect::~FirstTamaCutsceneEffect() {
    leaveManager();
    movie.reset();
}

BaseBoard* FirstTamaCutsceneEffect::keptBoard() {
    auto* app = dynamic_cast<TbApp*>(boards::gameApp());
    return app != nullptr ? dynamic_cast<BaseBoard*>(app->getKeptBoard()) : nullptr;
}

boost::intrusive_ptr<graphic::Graphic> FirstTamaCutsceneEffect::captureScreen(int blur, int darken) {
    boost::intrusive_ptr<graphic::ScreenshotImage> shot(new graphic::ScreenshotImage(blur, darken));
    shot->capture();
    return shot;
}

std::unique_ptr<MovieBoardEx> FirstTamaCutsceneEffect::createMovie() {
    auto board = std::make_unique<MovieBoardEx>(boards::gameApp(), kFile, std::string(), std::string());
    board->loadMovie(kFile, "movie_tamag");
    return board;
}

void FirstTamaCutsceneEffect::deleteLater() {
    if (BaseApp* app = boards::gameApp())
        app->SafeDeleteWidget(this);
    else
        delete this;
}

void FirstTamaCutsceneEffect::loadFromXml(ispy::Level* sceneLevel, const std::string& objectToClick) {
    // 1. The whole screen; the kept board's interface.
    BaseApp* app = boards::gameApp();
    if (app != nullptr) Resize(0, 0, app->GetWidth(), app->GetHeight());
    level = sceneLevel;
    callObject = objectToClick;
    interface = dynamic_cast<C2InterfaceElements*>(keptBoard());

    // 2. The black veil, hidden until the end.
    dimmer = boost::intrusive_ptr<graphic::Dimmer>(new graphic::Dimmer());
    dimmer->setup(2, 2, mWidth, mHeight, Kit::Color(0, 0, 0));
    dimmer->mVisible = false;

    // 3. The movie, drawn into the phone: no backdrop, no loading text, and its end is ours.
    movie = createMovie();
    if (movie) {
        MovieBoardEx::Options& options = movie->options();
        options.drawBackdrop = false;
        options.drawLoadingText = false;
        options.leaveWhenFinished = false;
        movie->UpdateF(0.01f);
        movie->UpdateF(0.01f);
        movie->pause(0);
    }

    // 4. The parameters.
    growTime = 0;
    readParameters();

    // 5.
    setStage(kWaitingForCall);
}

void FirstTamaCutsceneEffect::readParameters() {
    const XmlDocument document(kFile);
    const XmlNode root = document.child("TransitionEffectParameters");
    durationStart = root.getFloat("durationStart");
    durationBlackIn = root.getFloat("durationBlackIn");
    durationBlackOut = root.getFloat("durationBlackOut");
    preMovieEndBlackIn = root.getFloat("preMovieEndBlackIn");
    blurStart = root.getInt("blurStart");
    darkenStart = root.getInt("darkenStart");
    blurEnd = root.getInt("blurEnd");
    darkenEnd = root.getInt("darkenEnd");
    videoRatio = root.child("Video").getFloat("ratio");
    const XmlNode phone = root.child("Phone");
    readPhonePicture(phone, *this);
    callPrewait = phone.getFloat("callPrewait");
    callerImage = phone.getString("imgCaller");
    readIntPair(phone, "imgCallerOffset", callerImageOffset);
    const XmlNode tooltip = phone.child("Tooltip");
    tooltipText = tooltip.getString("text");
    readIntPair(tooltip, "pos", tooltipPos);
}

bool FirstTamaCutsceneEffect::isChildOf(Kit::WidgetManager* manager) const {
    return manager != nullptr && mWidgetManager == manager;
}

BaseBoard* FirstTamaCutsceneEffect::interfaceBoard() {
    return interface != nullptr ? interface->getBoard() : nullptr;
}

CellPhone* FirstTamaCutsceneEffect::cellPhone() {
    return interface != nullptr ? interface->cellPhone() : nullptr;
}

void FirstTamaCutsceneEffect::showCallerTooltip() {
    if (tooltipShown) return;
    BaseBoard* board = interfaceBoard();
    if (board == nullptr || !board->isPlayable()) return;
    tooltipShown = true;

    CellPhone* phone = cellPhone();
    if (phone == nullptr) {
        logToGameOwner("FirstTamaCutsceneEffect: no phone to call");
        return;
    }
    if (tb::C2ToolTipHolder* holder = phone->mHolder) {
        BaseApp* app = boards::gameApp();
        const std::string text =
            app != nullptr && app->texts ? app->texts->getText(tooltipText) : tooltipText;
        holder->requestTipDefaultWidth(text, Kit::Point(tooltipPos[0], tooltipPos[1]), "left");
        holder->scheduleShow(0.0f);
        // Locked: nothing hides or replaces the caller's tooltip until the call connects.
        holder->mSuppressed = true;
    }

    auto call = std::make_unique<CellPhoneCall>();
    call->handler = this;
    call->objToClickInTheEnd = callObject;
    call->condition.clear();
    call->delay = callPrewait;
    call->callerImagePath = callerImage;
    call->callerImagePos =
        Vec2f(static_cast<float>(callerImageOffset[0]), static_cast<float>(callerImageOffset[1]));
    phone->addCall(std::move(call));
}

void FirstTamaCutsceneEffect::onCallConnected(CellPhoneCall* /*call*/) {
    if (CellPhone* phone = cellPhone())
        if (phone->mHolder != nullptr) phone->mHolder->mSuppressed = false;
    setStage(kGrowing);
}

bool FirstTamaCutsceneEffect::loaderFinished() {
    BaseApp* app = boards::gameApp();
    return app == nullptr || !app->levelLoader || app->levelLoader->isFinished();
}

bool FirstTamaCutsceneEffect::loaderHoldsBoard() {
    BaseApp* app = boards::gameApp();
    return app != nullptr && app->levelLoader && app->levelLoader->getResult() != nullptr;
}

bool FirstTamaCutsceneEffect::startLoader(const std::string& levelName, std::uint8_t option) {
    BaseApp* app = boards::gameApp();
    return app != nullptr && app->levelLoader &&
           app->levelLoader->start(levelName, option, kLoaderPriority, kLoaderDelay);
}

std::unique_ptr<BoardInterface> FirstTamaCutsceneEffect::takeLoadedLevel(std::string& levelName,
                                                                         std::uint8_t& option) {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !app->levelLoader) return nullptr;
    levelName = app->levelLoader->getLevelName();
    option = app->levelLoader->getOption();
    return app->levelLoader->stop();
}

bool FirstTamaCutsceneEffect::isLevelLoadDone() {
    BaseApp* app = boards::gameApp();
    if (app != nullptr && app->isDeveloperMode()) return true;
    return loaderFinished();
}

void FirstTamaCutsceneEffect::joinManager() {
    BaseApp* app = boards::gameApp();
    Kit::WidgetManager* manager = app != nullptr ? app->GetWidgetManager() : nullptr;
    if (manager == nullptr) return;
    if (!manager->HasWidget(this)) manager->AddWidget(this);
    manager->SetFocus(this);
}

void FirstTamaCutsceneEffect::leaveManager() {
    if (mParent != nullptr) mParent->RemoveWidget(this);
}

void FirstTamaCutsceneEffect::growPhone(float p) {
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = rectSrc[i] + (rectDst[i] - rectSrc[i]) * p;
    // Rectangles beyond the float range give no placement: the phone stays where it is.
    for (const float value : r)
        if (!std::isfinite(value)) return;
    if (!phonePicture) return;
    const int width = phonePicture->getWidth();
    const int height = phonePicture->getHeight();
    // A picture without a size has no scale to give: it keeps the one it has. The scales go
    // first: they keep the picture's centre, and the phone's corner must end at (r.x, r.y),
    // where the movie's rectangle is placed.
    if (width > 0) phonePicture->setXScale(r[2] / static_cast<float>(width));
    if (height > 0) phonePicture->setYScale(r[3] / static_cast<float>(height));
    phonePicture->setLeftTop(r[0], r[1]);
    float video[4];
    if (movie && phoneVideoRect(videoRect, width, r[0], r[1], r[2], video))
        movie->setVideoRect(video[0], video[1], video[2], video[3]);
}

void FirstTamaCutsceneEffect::startLoaderIfIdle() {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || app->isDeveloperMode()) return;
    // A load running or a board waiting: the preload is there and kCallOver waits for it.
    if (!loaderFinished() || loaderHoldsBoard()) return;
    LevelFactory* factory = app->getLevelFactory();
    const LevelRecord* record = factory != nullptr ? factory->findLevel(app->currentLevelName) : nullptr;
    if (record == nullptr || record->level_after.empty()) {
        logToGameOwner("FirstTamaCutsceneEffect: no level after \"" + app->currentLevelName + "\" to load");
        return;
    }
    if (!startLoader(record->level_after, record->option))
        logToGameOwner("FirstTamaCutsceneEffect: the level \"" + record->level_after +
                       "\" could not be loaded");
}

void FirstTamaCutsceneEffect::enterCallOver() {
    // The interface no longer holds the effect: from here on it owns itself, so the level
    // change ahead does not delete it with the board.
    if (interface != nullptr && interface->firstPetCutscene == this) interface->firstPetCutscene = nullptr;
    if (releaseFromOwner()) mSelfOwned = true;
    // The preload may be switched off or its board gone: without a board to go to, the
    // level after this one is loaded now, and this stage waits for it.
    startLoaderIfIdle();
    if (CellPhone* phone = cellPhone()) phone->stopCall();
    if (level != nullptr && !callObject.empty()) {
        if (ispy::Object* finished = level->findObject(kFinishedObject))
            (void)finished->runClick();
        else
            logToGameOwner(std::string("FirstTamaCutsceneEffect: the scene has no object \"") +
                           kFinishedObject + "\"");
    }
}

void FirstTamaCutsceneEffect::enterFadingOut() {
    BaseApp* app = boards::gameApp();
    if (app != nullptr && !app->isDeveloperMode()) {
        // The level is left won, past its end dialog's way out: its statistics record reads
        // "result" 1, as a level left through its end dialog does.
        if (BaseBoard* board = keptBoard()) board->stats().set(BaseBoard::kStatResult, 1);
        app->completeCurrentLevel();
        std::string name;
        std::uint8_t option = 0;
        std::unique_ptr<BoardInterface> board = takeLoadedLevel(name, option);
        // The kept board, its interface and its scene go with this change.
        interface = nullptr;
        level = nullptr;
        app->loadLevelNow(name, option, std::move(board));
    } else if (BaseBoard* board = keptBoard()) {
        board->SetVisible(true);
        board->mUpdatesPaused = false;
    }
    if (dimmer) {
        dimmer->mVisible = true;
        dimmer->addEffector(phoneEffectAlpha(durationBlackIn, 0.0f, 255.0f));
    }
}

void FirstTamaCutsceneEffect::setStage(int next) {
    PhoneFullScreenEffect::setStage(next);
    switch (next) {
    case kGrowing: {
        effectPicture = captureScreen(blurStart, darkenStart);
        if (effectPicture) effectPicture->addEffector(phoneEffectAlpha(durationStart, 0.0f, 255.0f));
        if (BaseBoard* board = keptBoard()) {
            board->SetVisible(false);
            board->mUpdatesPaused = true;
        }
        // Taking the focus takes it from the board.
        joinManager();
        break;
    }
    case kMovie:
        if (movie) movie->resume();
        break;
    case kCallOver:
        enterCallOver();
        break;
    case kFadingOut:
        enterFadingOut();
        break;
    case kFadingIn:
        phonePicture.reset();
        movie.reset();
        effectPicture.reset();
        if (dimmer) dimmer->addEffector(phoneEffectAlpha(durationBlackOut, 255.0f, 0.0f));
        break;
    case kDone: {
        leaveManager();
        BaseApp* app = boards::gameApp();
        Kit::WidgetManager* manager = app != nullptr ? app->GetWidgetManager() : nullptr;
        BaseBoard* board = keptBoard();
        if (manager != nullptr && board != nullptr) manager->SetFocus(board);
        // Owned by the interface still (a cut-scene that never reached kCallOver in a test):
        // the owner deletes it.
        if (mSelfOwned || owner == nullptr) deleteLater();
        break;
    }
    default:
        break;
    }
}

void FirstTamaCutsceneEffect::update(float dt) {
    switch (PhoneFullScreenEffect::stage) {
    case kGrowing:
        growTime += dt;
        // Also ends on a duration that is no number.
        if (!(growTime < durationStart)) {
            growPhone(1.0f);
            setStage(kMovie);
        } else {
            growPhone(growTime / durationStart);
        }
        break;
    case kMovie: {
        if (!movie || movie->isFinished()) {
            setStage(kCallOver);
            break;
        }
        const double left = movie->videoDuration() - movie->videoTime();
        if (left <= static_cast<double>(preMovieEndBlackIn) && isLevelLoadDone()) setStage(kCallOver);
        break;
    }
    case kCallOver:
        if (isLevelLoadDone()) setStage(kFadingOut);
        break;
    case kFadingOut:
        if (!dimmer || dimmer->effectorsFinished()) setStage(kFadingIn);
        break;
    case kFadingIn:
        if (!dimmer || dimmer->effectorsFinished()) setStage(kDone);
        break;
    default:
        break;
    }
}

void FirstTamaCutsceneEffect::UpdateF(float fraction) {
    const float dt = fraction * Kit::kTickSeconds;
    if (dimmer) dimmer->update(dt);
    if (effectPicture) effectPicture->update(dt);
    if (movie) movie->UpdateF(fraction);
    if (phonePicture) phonePicture->update(dt);
    update(dt);
    MarkDirty();
}

void FirstTamaCutsceneEffect::Draw(Kit::Graphics* g) {
    if (effectPicture) effectPicture->draw(g);
    if (movie && movie->mVisible) movie->Draw(g);
    if (phonePicture) phonePicture->draw(g);
    if (dimmer) dimmer->draw(g);
}

} // namespace TamagotchiStuff

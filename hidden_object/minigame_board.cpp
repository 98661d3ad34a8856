#include "hidden_object/minigame_board.h"

#include "boards/board_app.h"
#include "boards/board_seam_creators.h"
#include "boards/cell_phone.h"
#include "boards/game_menu_seam.h"
#include "boards/hint_button.h"
#include "boards/level_finished_effect.h"
#include "boards/pause_widget.h"
#include "boards/recharge_skip_button.h"
#include "boards/small_hint_shower.h"
#include "effects/four_state_button.h"
#include "effects/particle_graphic.h"
#include "effects/screenshot_image.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "hidden_object/task_shower.h"
#include "platform/file.h"
#include "scene/level.h"

#include "base/logic_tick.h"
#include "framework/widgets/widget_manager.h"

#include <limits>

namespace {

// A mini-game board's tutorial starts only through the explicit callers, never by delay.
constexpr float kNoTutorialDelay = 0.0f;

bool hasReturnLevel(const BaseApp* app) {
    return app != nullptr && !app->returnLevel.empty();
}

} // namespace

C2MinigameBoard::C2MinigameBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : BaseBoard(app, hasReturnLevel(app) ? std::string() : dialogXml, tutorialXml) {
    if (hasReturnLevel(app)) mTutorial.reset();
    mTutorialDelay = kNoTutorialDelay;
}

C2MinigameBoard::~C2MinigameBoard() {
    if (mSublocation) reportStatistics = false;
}

// --- loading --------------------------------------------------------------------------------------

void C2MinigameBoard::loadLevel(const std::string& levelPath, const std::string& interfacePath,
                                const std::string& levelName) {
    XmlDocument level;
    mLevelLoadFailure.clear();
    if (!level.load(levelPath))
        mLevelLoadFailure =
            levelPath.empty() ? std::string("the level names no level file")
                              : levelPath + (platform::FileExists(levelPath) ? " is damaged" : " is missing");
    GoalContainer::readGoal(XmlDocument(level), nullptr, *this);
    readLevelSettings(levelPath, level);
    if (levelName.find("subloc") != std::string::npos) mSublocation = true;
    mInterfacePath = interfacePath;
    XmlDocument interfaceDocument;
    interfaceDocument.load(interfacePath);
    loadInterface(this, interfaceDocument, levelName, level, nullptr);
    if (tb_ispy::TaskShower* tasks = taskPanel()) tasks->setInterfaceLink(&messageQueue());
    if (const XmlNode recharge = level.child("Recharge"); recharge.isValid()) {
        // Seconds the skip button recharges: a time below 0, or one that is no number, is
        // refused for the 0 a missing one gives. A huge time is an author's "no skip": it is
        // held at the data bound (194 days), never taken for the 0 of a skip ready at once.
        // The first read refuses (with its line), the second holds the top (with its line).
        const bool usable =
            recharge.findDouble("skip", {0, std::numeric_limits<double>::infinity()}).has_value();
        mSkipRechargeTime = usable ? recharge.getFloatWithin(
                                         "skip", {0, Kit::kMaxDataReal, Kit::DataRange::Outside::Clamp}, 0.0f)
                                   : 0.0f;
        if (recharge.hasAttribute("continue")) continueFlag = recharge.getSwitch("continue");
    }
    loadBoard(level, interfaceDocument);
}

void C2MinigameBoard::loadBoard(const XmlDocument&, const XmlDocument&) {
    tabControl().mContainer = this;
}

// --- skip, hints ------------------------------------------------------------------------------------

void C2MinigameBoard::useHint(const std::string& name) {
    restartHintRecharge(name);
    stats().add(kStatHintsUsed, 1);
    boards::playSound("hint_minigame");
}

void C2MinigameBoard::withdrawHintButtons() {
    for (const auto& [name, button] : hintButtons()) {
        button->mActive = false;
        button->setButtonDisabled(true);
        button->SetVisible(false);
    }
}

void C2MinigameBoard::enableSkip(bool enabled, float rechargeTime) {
    enableSkipButton(enabled, rechargeTime, 0.0f);
}

void C2MinigameBoard::skipPuzzle() {
    enableSkipButton(false, 0.0f, 0.0f);
    mSkipped = true;
    boards::playSound("skip_puzzle");
}

RechargeSkipButton* C2MinigameBoard::getSkipButton() {
    if (!mSublocation) return C2InterfaceElements::getSkipButton();
    // The hidden-object board this mini-game was opened from keeps the skip button.
    auto* app = dynamic_cast<TbApp*>(gameApp());
    BoardInterface* kept = app != nullptr ? app->getKeptBoard() : nullptr;
    auto* keptBoard = kept != nullptr ? dynamic_cast<BaseBoard*>(kept->boardWidget()) : nullptr;
    auto* keptInterface = keptBoard != nullptr ? dynamic_cast<C2InterfaceElements*>(keptBoard) : nullptr;
    if (keptInterface == nullptr || keptInterface == static_cast<C2InterfaceElements*>(this)) return nullptr;
    return keptInterface->getSkipButton();
}

// --- life cycle ----------------------------------------------------------------------------------------

void C2MinigameBoard::AddedToManager(Kit::WidgetManager* manager) {
    restoreHintProgress();
    BaseBoard::AddedToManager(manager);
    addToBoard(this, manager);
}

void C2MinigameBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    BaseBoard::RemovedFromManager(manager);
    removeFromBoard(this, manager);
}

void C2MinigameBoard::Update() {
    if (isPlayable()) {
        if (mSkipped) {
            if (canFinishAfterSkip() && !mFinishAfterSkipStarted) {
                mFinishAfterSkipStarted = true;
                if (ispy::Level* level = getLevel()) level->finish();
                // The continue flag without a continue button would wait for a click nobody can
                // give: finish at once then, as the hidden-object board's end test does.
                if (continueFlag && continueButton() != nullptr)
                    showContinueButton(true);
                else
                    ButtonDepress(kButtonContinue);
            }
        } else if (mFailed) {
            if (BaseApp* app = gameApp()) app->goToLevelMap();
        }
    }
    BaseBoard::Update();
}

void C2MinigameBoard::UpdateF(float fraction) {
    const float seconds = fraction * Kit::kTickSeconds;
    BaseApp* app = gameApp();
    if (app == nullptr || app->mActive) {
        C2InterfaceElements::update(seconds);
    } else {
        // The board plays on in a window that is not active (a window system may never activate
        // it, and its input still arrives), so a button it slides in meanwhile (the continue
        // button at the end) must still reach its place: frozen on its way it stays cut off at
        // the screen's edge.
        animator().update(seconds);
    }
    if (isPlayable()) {
        updateTamaData(seconds);
        updateBoard(seconds);
    }
}

void C2MinigameBoard::startGameplay() {
    RechargeSkipButton* skip = getSkipButton();
    if (skip == nullptr) return;
    skip->SetVisible(true);
    setInterfaceFlags(2, true);
    if (mSkipRechargeTime > 0.0f) skip->restart(mSkipRechargeTime, 0.0f);
    enableSkipButton(true, 0.0f, 0.0f);
}

void C2MinigameBoard::executeTutorialEvent(const std::string& command) {
    executeCommand(command);
}

void C2MinigameBoard::executeTutorialClickEvent(const std::string& command) {
    executeClickCommand(command);
}

void C2MinigameBoard::executeDialogLineCommands(const std::wstring& commands) {
    executeDialogCommands(commands);
}

bool C2MinigameBoard::canInteract() const {
    if (isPetViewOpen()) return false;
    return BaseBoard::canInteract();
}

// --- dialogs
// -------------------------------------------------------------------------------------------------

void C2MinigameBoard::releaseDialogScreenshot(bool) {
    if (!mDialogs) return;
    if (auto* screenshot = dynamic_cast<graphic::ScreenshotImage*>(mDialogs->backgroundGraphic()))
        screenshot->releaseImage();
}

void C2MinigameBoard::startCharDialog(int index, ToolTipSequenceHandler* handler, int mode) {
    if (!canInteract()) return;
    // The skip button waits while the dialog runs; its recharge is left as it is.
    enableSkipButton(false, -1.0f, -1.0f);
    releaseDialogScreenshot(false);
    if (ispy::SmallHintShower* hints = getShower()) hints->reset();
    if (canInteract() && mDialogs) {
        // Dimmed as on every other board: mode 0 a darkened capture, mode 1 a dark fill.
        mDialogs->startDialog(this, index, handler, mode == 0, mode == 1);
        if (mDialogs->currentDialog() == -1 || (!mDialogs->isHolding() && mDialogs->isFinished()))
            onCharDialogFinished();
        return;
    }
    onCharDialogFinished();
}

void C2MinigameBoard::startEndDialog() {
    // The captured picture behind the last dialog is not needed any more.
    releaseDialogScreenshot(true);
    BaseBoard::startEndDialog();
}

void C2MinigameBoard::stopConnectedCall() {
    if (CellPhone* phone = cellPhone(); phone != nullptr && phone->callState() == CellPhone::kConnected)
        phone->stopCall();
}

void C2MinigameBoard::onCharDialogFinished() {
    enableSkipButton(true, -1.0f, -1.0f);
    stopConnectedCall();
    BaseBoard::onCharDialogFinished();
}

void C2MinigameBoard::onStartDialogFinished() {
    enableSkipButton(true, -1.0f, -1.0f);
    stopConnectedCall();
    BaseBoard::onStartDialogFinished();
}

void C2MinigameBoard::onEndDialogFinished() {
    stopConnectedCall();
    BaseBoard::onEndDialogFinished();
}

// --- level end
// --------------------------------------------------------------------------------------------------

void C2MinigameBoard::onFinishEffectDone() {
    const float value = journalProgress();
    BaseApp* app = gameApp();
    GameProfile* profile = app != nullptr && app->profiles ? app->profiles->getActive() : nullptr;
    // The journal only moves forward; the 0.01 absorbs the rounding of stored values.
    if (profile != nullptr && value > 0.0f && value + 0.01f > profile->journalValue) {
        profile->journalValue = value;
        profile->journalShowValue = value;
    }
    finishLevel();
}

void C2MinigameBoard::createLevelFinishedEffect() {
    mLevelFinishedEffect =
        std::make_unique<TbLevelFinishedEffect>(static_cast<LevelFinishedEffectHandler*>(this));
    mLevelFinishedEffect->setPosition(static_cast<float>(boards::screenWidth()) * 0.5f,
                                      static_cast<float>(boards::screenHeight()) * 0.5f);
}

// --- buttons and menus
// -------------------------------------------------------------------------------------------

void C2MinigameBoard::ButtonDepress(int id) {
    switch (id) {
    case kButtonMenu:
        onGameMenu();
        break;
    case kButtonHelp:
        if (mHelp) {
            mHelp->setCurrentName(std::string());
            onHelp();
        }
        break;
    case kButtonSkip:
        mSkipPressed = true;
        skipPuzzle();
        break;
    case kButtonHint:
        useHintButtonById(kButtonHint);
        break;
    case kButtonJournal:
        if (BaseApp* app = gameApp()) app->onJournalShown();
        break;
    case kButtonContinue: {
        if (Kit::Widget* button = continueButton()) animator().animate(button, false, false, true);
        BaseApp* app = gameApp();
        LevelFactory* factory = app != nullptr ? app->getLevelFactory() : nullptr;
        if (factory != nullptr && factory->hasNextPart(app->currentLevelName))
            finishLevel();
        else
            levelCompleted();
        break;
    }
    default:
        break;
    }
}

void C2MinigameBoard::onGameMenu() {
    // Unlike the board base, a mini-game opens its menu even while it cannot interact or is
    // completing; but there is one menu per process, so never a second one over an open menu.
    if (openGameMenu() != nullptr || !boardSeamCreators().createGameMenu) return;
    CommonMenuWidget* menu = boardSeamCreators().createGameMenu(gameApp(), "interface/game_menu.xml");
    if (menu == nullptr) return;
    menu->Resize(0, 0, mWidth, mHeight);
    if (Kit::WidgetManager* manager = gameApp() != nullptr ? gameApp()->GetWidgetManager() : nullptr)
        manager->AddWidget(menu);
    putOverlayBehind(menu);
}

// --- drawing
// ------------------------------------------------------------------------------------------------------

void C2MinigameBoard::drawOnTop(Kit::Graphics* g) {
    BaseBoard::drawOnTop(g);
    drawFront(g, tutorialShown());
}

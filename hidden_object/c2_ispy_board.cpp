/*
 * Runs a hidden-object level from loading to its end. Loading reads the goal, hints and graph from
 * the level's documents, builds the interface, then ties the scene interface, task panel,
 * inventory and tutorial together through plain pointers, which the destructor undoes before the
 * members go. Button presses arrive by id and act on the scene interface's top sublocation or on
 * the level itself. The level can end from the continue button, from a skip in recharge mode or
 * from the scene-end check; all three test the same handed-over mark and set it before they finish
 * the level, so it is finished once.
 */
#include "hidden_object/c2_ispy_board.h"

#include "boards/board_app.h"
#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_log.h"
#include "game/base_app.h"
#include "game/board_creators.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/level_record.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/highlights.h"
#include "hidden_object/interface.h"
#include "hidden_object/penalties.h"
#include "hidden_object/tb_interfaces.h"
#include "render/fonts/font.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <algorithm>
#include <cstdio>

namespace {

// The black screen's values on this board (its field defaults, set here on purpose).
constexpr float kBlackScreenMax = 100.0f;
constexpr float kBlackScreenFade = 5.0f;
// Feeds both the draw and the block threshold of the black screen, so changing it moves the two
// together.
constexpr float kBlackScreenThreshold = 50.0f;
constexpr float kBlackScreenStep = 20.0f;
// The slow cursor lasts this long until its first start sets its own 3 s.
constexpr float kSlowCursorFirstDuration = 8.0f;
// The cursor throw of a wrong-click penalty: turns and seconds.
constexpr float kThrowMinTurns = 3.5f;
constexpr float kThrowMaxTurns = 4.0f;
constexpr float kThrowDuration = 1.8f;
// The interface kind the interface file's "tag" attributes name for this board: an element
// tagged for mini-game levels stays off the hidden-object board whatever the level is called.
constexpr const char* kInterfaceKind = "ispy";
// Messages of the task panel the game tutorial listens to: found, strike done, counted.
constexpr int kFirstPanelMessage = 100;
// Inclusive: the subscription loop runs from 100 through 102, three messages in all.
constexpr int kLastPanelMessage = 102;
// The debug lines start this far from the left.
constexpr int kDebugTextX = 300;

// Accepts a null application and answers null for it, so callers need a single check on the
// result.
LevelFactory* levelFactoryOf(BaseApp* app) {
    return app != nullptr ? app->getLevelFactory() : nullptr;
}

// False without an application or a factory. A non-null factory implies a non-null app, which is
// what makes reading app->currentLevelName after the && valid. The answer picks between
// finishLevel, when another part follows, and levelCompleted, when this was the last.
bool currentLevelHasNextPart(BaseApp* app) {
    LevelFactory* factory = levelFactoryOf(app);
    return factory != nullptr && factory->hasNextPart(app->currentLevelName);
}

} // namespace

// The penalties are created in the initializer list because the body writes straight into them.
// The game tutorial is created here but gets its task list, board and messages later, in
// loadLevelSettings, when the panel exists.
C2ISpyBoard::C2ISpyBoard(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                         const std::string& storyXml, const std::string& levelName)
    : ISpyBaseBoard(app, boardXml, tutorialXml, storyXml), mBoardLevelName(levelName),
      mBlackScreen(std::make_unique<tb_ispy::PenaltyBlackScreen>()),
      mSlowCursor(std::make_unique<tb_ispy::PenaltySlowCursor>()) {
    mBlackScreen->mDarkness = 0.0f;
    mBlackScreen->mMaxDarkness = kBlackScreenMax;
    mBlackScreen->mFadeRate = kBlackScreenFade;
    mBlackScreen->mDrawThreshold = kBlackScreenThreshold;
    mBlackScreen->mBlockThreshold = kBlackScreenThreshold;
    mBlackScreen->mStep = kBlackScreenStep;
    mSlowCursor->mDuration = kSlowCursorFirstDuration;

    // The tutorial is optional at every step: an empty path, a file that does not load, no
    // "TbTutorial" element or an unset seam leaves mGameTutorial null, and later uses test for
    // that.
    if (!storyXml.empty()) {
        XmlDocument story;
        if (story.load(storyXml)) {
            const XmlNode element = story.child("TbTutorial");
            if (element.isValid() && c2ISpyBoardSeams().createTutorial) {
                mGameTutorial = c2ISpyBoardSeams().createTutorial();
                if (mGameTutorial) mGameTutorial->loadFromXml(element);
            }
        }
    }

    mOtherLocationRechargeTime = 5.0f;
    mWantsFocus = true;
    // The base's timed tutorial start never fires on this board.
    mTutorialDelay = 0.0f;
}

C2ISpyBoard::~C2ISpyBoard() {
    // The interface keeps plain pointers to the panel and the inventory, which are the HUD's
    // and go with it: it lets go of them first.
    if (ispy::Interface* scene = getInterface()) {
        scene->setTaskList(nullptr);
        scene->setInventory(nullptr);
    }
    // The queue holds the tutorial as a plain pointer from loadLevelSettings, so it is
    // unsubscribed while the object still exists; otherwise a later message would reach a
    // destroyed tutorial.
    if (mGameTutorial) messageQueue().unsubscribeAll(mGameTutorial.get());
    leavePetQueue();
    deletePenalties();
    // The cursors belong to the application and outlive this board, so a held picture or a lock
    // left behind would carry over to the next screen. The lock is released only when one is held.
    if (BaseApp* app = gameApp(); app != nullptr && app->cursors) {
        app->cursors->resetAttachedItem();
        if (app->cursors->isLocked()) app->cursors->releaseLock();
    }
    mActionsBeforeStartDialog.reset();
}

// --- loading --------------------------------------------------------------------------------------

std::unique_ptr<ispy::Interface> C2ISpyBoard::createInterface(const std::string& type) {
    // A substring test, so a longer type that merely contains "C2ISpy_Spot" also gets the spot
    // interface. Every other type, the empty one included, gets the ordinary one.
    if (type.find("C2ISpy_Spot") != std::string::npos)
        return std::make_unique<C2InterfaceSpot>(gameApp(), ISpyBaseBoard::getLevel(), this,
                                                 mGeneralHint.get());
    return std::make_unique<CTbIspyInterface>(gameApp(), ISpyBaseBoard::getLevel(), this, mGeneralHint.get());
}

void C2ISpyBoard::loadLevelFiles(ispy::Level& level, const std::string& levelPath, XmlDocument& meta) {
    ISpyBaseBoard::loadLevelFiles(level, levelPath, meta);
}

// Null until a graph has been loaded, which is how callers tell a level without a graph from one
// with it.
const tb_ispy::ISpyGraph* C2ISpyBoard::locationGraph() const {
    return mGraph.isLoaded() ? &mGraph : nullptr;
}

// Loads the sublocation graph when the level describes one, and otherwise reports its absence only
// if the level needs it. The type and the config document are not used. Problems end up as a line
// in the application log and do not stop the loading.
void C2ISpyBoard::loadGraph(const std::string& /*type*/, const XmlDocument& meta,
                            const XmlDocument& /*config*/) {
    if (!mGraphEnabled) return;
    ispy::Interface* scene = getInterface();
    ispy::Level* current = scene != nullptr ? scene->getCurrentLevel() : nullptr;
    std::string report;
    if (const XmlNode element = meta.child("ISpyLevelGraph"); element.isValid()) {
        mGraph.load(element, ISpyBaseBoard::getLevel());
        report = mGraph.describeUnlistedSublocations(current);
    } else if (current != nullptr &&
               std::any_of(current->getSublocations().begin(), current->getSublocations().end(),
                           [](const auto& sublocation) {
                               return tb_ispy::ISpyGraph::embeddedLevelOf(sublocation.get()) != nullptr;
                           })) {
        // Only an embedded hidden-object sublocation can hold a hint's target, so only one of
        // those needs the graph; a puzzle played as a sublocation does not.
        report = tb_ispy::ISpyGraph::kMissingGraphLine;
    }
    // The report is passed as an argument to "%s" and not as the format itself, so a percent sign
    // in a sublocation's name is printed as it stands.
    if (!report.empty()) {
        if (BaseApp* app = gameApp(); app != nullptr && app->appLog) app->appLog->write("%s", report.c_str());
    }
}

// Reads the level's settings and wires the parts together. The order matters: loadInterface comes
// before the code that asks for the panel, inventory and buttons, and the message shower is moved
// to the scene interface before the panel is given the scene's shower.
void C2ISpyBoard::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                    const XmlDocument& config) {
    ispy::Interface* scene = getInterface();
    ispy::Level* level = ISpyBaseBoard::getLevel();

    GoalContainer::readGoal(meta, nullptr, *this);
    if (meta.child("TaskHints").isValid()) mTaskHints.load(meta);
    loadGraph(type, meta, config);
    // The HUD reaches the board through getBoard; the play-area mask ("Mask" "path" of the
    // same interface document) is the scene interface's own, read with its configuration.

    loadInterface(this, config, kInterfaceKind, meta, level);

    // The HUD's message shower becomes the scene interface's.
    if (mShower != nullptr && scene != nullptr && mOwnsShower) {
        // Ownership moves from the board's raw pointer into the unique_ptr. mShower is cleared
        // right after so that the shower has one owner and is not deleted twice.
        scene->setMessageShower(std::unique_ptr<ispy::SmallHintShower>(mShower));
        mShower = nullptr;
    }

    // The link goes both ways: the inventory tells the scene which object is held, and the scene
    // adds and removes objects through the inventory. Both pointers are non-owning.
    if (C2Inventory* items = inventory(); items != nullptr && scene != nullptr) {
        items->setSceneInterface(scene);
        scene->setInventory(items);
    }

    if (tb_ispy::TaskShower* panel = taskPanel()) {
        // Tasks are prepared first because the highlights below pick their candidates with the
        // panel as an argument.
        panel->prepareTasks();
        if (scene != nullptr) {
            scene->setTaskList(panel);
            if (ispy::AutoHighlights* lights = scene->getAutoHighlights();
                lights != nullptr && level != nullptr)
                lights->fillCandidates(*level, panel);
            // Read back from the scene interface so that the panel shares the shower that was
            // handed over above.
            panel->setMessageShower(scene->getMessageShower());
        }
        panel->setHintHandler(this);
        panel->setInterfaceLink(&messageQueue());
        if (const XmlNode params = meta.child("TaskShowerParams");
            params.isValid() && params.hasAttribute("tasksAddMode"))
            panel->setTasksAddMode(params.getInt("tasksAddMode"));
    }

    // Subscribes the tutorial to ids 100, 101 and 102. The destructor removes these subscriptions,
    // so a message added to the range needs no change there.
    if (mGameTutorial) {
        mGameTutorial->setTaskList(taskPanel());
        mGameTutorial->setBoard(this);
        for (int id = kFirstPanelMessage; id <= kLastPanelMessage; ++id)
            messageQueue().subscribe(id, mGameTutorial.get());
    }

    // Only remembered here: the profile they are reset in belongs to the main thread, and this
    // runs on the loading thread (the board is shown in AddedToManager).
    for (XmlNode help = meta.child("AlwaysHelp"); help.isValid(); help.next())
        mAlwaysHelp.push_back(help.getString("id"));

    // Keeps a non-owning pointer to the first button with the close id and hides it, since no
    // sublocation is open yet. The search stops there, so a second button with that id would stay
    // as loaded.
    for (const std::unique_ptr<TbButton>& button : buttons()) {
        if (button && button->mId == kButtonCloseSublocation) {
            sublocationCloseButton = button.get();
            button->SetVisible(false);
            break;
        }
    }

    // The skip button starts hidden, disabled and with zero times; enableSkipButton is the way it
    // is offered later.
    if (RechargeSkipButton* skip = skipButton()) {
        setInterfaceFlags(kFlagSkip, false);
        skip->setButtonDisabled(true);
        skip->mActive = false;
        skip->restart(0.0f, 0.0f);
    }

    // The presence of "Recharge" alone switches the mode on, and with it the meaning of the skip
    // button: it then ends the whole level instead of the open sublocation. Without a "continue"
    // attribute continueFlag keeps the value it had.
    if (const XmlNode recharge = meta.child("Recharge"); recharge.isValid()) {
        mRechargeMode = true;
        mSkipRechargeTime = recharge.getFloat("skip");
        if (recharge.hasAttribute("continue")) continueFlag = recharge.getBool("continue");
    }

    mCursorThrow.minTurns = kThrowMinTurns;
    mCursorThrow.maxTurns = kThrowMaxTurns;
    mCursorThrow.duration = kThrowDuration;

    if (const XmlNode actions = meta.child("ActionsBeforeStartDialog"); actions.isValid()) {
        // A bare object that serves as the holder of the click actions, so they can be loaded and
        // run like those of a scene object. It is built on the level and owned by the board.
        mActionsBeforeStartDialog = std::make_unique<ispy::Object>(level);
        mActionsBeforeStartDialog->getClickActions().load(mActionsBeforeStartDialog.get(), actions);
    }

    if (const XmlNode secret = meta.child("TopSecret");
        secret.isValid() && secret.hasAttribute("showCondition"))
        mShowCondition = secret.getString("showCondition");

    // The element's presence is enough; its content is not read.
    if (meta.child("DisableObjectBlinks").isValid()) mObjectBlinks = false;
}

// --- buttons ---------------------------------------------------------------------------------------

void C2ISpyBoard::ButtonDepress(int id) {
    switch (id) {
    case kButtonMenu:
        onGameMenu();
        break;
    case kButtonHelp:
        if (mHelp) {
            // Chosen on every press, because the topic depends on which sublocation is on top at
            // that moment.
            setHelpTopic();
            onHelp();
        }
        break;
    case kButtonSkip:
        onSkipPressed();
        break;
    case kButtonCloseSublocation: {
        // The close reads the open sublocation: with none open there is nothing to close.
        ispy::Interface* scene = getInterface();
        ispy::SubLocationBase* open = scene != nullptr ? scene->topSublocation() : nullptr;
        if (open != nullptr) {
            // The sublocation is told first and the scene interface second, with the pointer
            // fetched beforehand, so both calls concern the same sublocation even if the first
            // changes which one is on top.
            open->setShown(scene, false);
            scene->setSublocationShown(open, false);
        }
        break;
    }
    case kButtonHint:
        useHintButtonById(kButtonHint);
        break;
    case kButtonJournal:
        if (BaseApp* app = gameApp()) app->onJournalShown();
        break;
    case kButtonContinue:
        // The button goes at once, without a slide: the level is ending behind it.
        if (Kit::Widget* button = continueButton()) button->SetVisible(false);
        // A second press, or one after the level has ended by another route, stops here. The break
        // leaves the switch, not just the if.
        if (hasHandedOver()) break;
        markHandedOver();
        if (currentLevelHasNextPart(gameApp()))
            finishLevel();
        else
            levelCompleted();
        break;
    case kButtonPage:
        openPage();
        break;
    default:
        break;
    }
}

// Has two meanings. In recharge mode it ends the level, once, through the same mark as the other
// endings. Otherwise it skips the top sublocation and withdraws the button; with none open it does
// nothing.
void C2ISpyBoard::onSkipPressed() {
    if (mRechargeMode) {
        if (hasHandedOver()) return;
        markHandedOver();
        // Set before finishLevel or levelCompleted runs, so the ending already sees the level as
        // skipped.
        mLevelSkipped = true;
        if (currentLevelHasNextPart(gameApp()))
            finishLevel();
        else
            levelCompleted();
        return;
    }
    ispy::Interface* scene = getInterface();
    if (ispy::SubLocationBase* open = scene != nullptr ? scene->topSublocation() : nullptr) {
        open->skip();
        enableSkipButton(false, 0.0f, 0.0f);
    }
}

void C2ISpyBoard::setSkipButton(bool show, float time) {
    enableSkipButton(show, time, 0.0f);
}

// Builds the topic from the top sublocation's name: one called "cellar" gives "cellar_help". With
// none open the topic is empty. An embedded hidden-object level that has no help of its own also
// falls back to the empty topic, while another kind of sublocation keeps its name even when no
// such help exists.
void C2ISpyBoard::setHelpTopic() {
    if (!mHelp) return;
    std::string topic;
    ispy::Interface* scene = getInterface();
    if (ispy::SubLocationBase* open = scene != nullptr ? scene->topSublocation() : nullptr) {
        topic = open->getName() + "_help";
        if (tb_ispy::ISpyGraph::embeddedLevelOf(open) != nullptr && !hasHelp(topic, false)) topic.clear();
    }
    mHelp->setCurrentName(topic);
}

void C2ISpyBoard::openPage() {
    Kit::Widget* page = extraPage();
    if (page == nullptr) return;
    BaseApp* app = gameApp();
    const std::string levelName = app != nullptr ? app->currentLevelName : std::string();
    // A seam, when set, replaces the default opening entirely and must show the page itself.
    if (const auto& open = c2ISpyBoardSeams().openPage) {
        open(app, page, levelName);
    } else if (Kit::WidgetManager* manager = app != nullptr ? app->GetWidgetManager() : nullptr) {
        // A page that already has a parent is in a widget tree, so opening it twice does not add
        // it twice.
        if (page->mParent == nullptr) manager->AddWidget(page);
    }
    mPageOpened = true;
}

// Draws one line of text under another; the lambda advances y by the font height after each. A
// loader that has finished without a result prints no state line, so the level name then moves up
// to the top.
void C2ISpyBoard::drawDebugInfo(Kit::Graphics* g) {
    BaseApp* app = gameApp();
    if (g == nullptr || app == nullptr || !app->levelLoader) return;
    LevelLoader& loader = *app->levelLoader;
    const int lineHeight = g->GetFont() != nullptr ? g->GetFont()->GetHeight() : 0;
    const Kit::Color white(255, 255, 255, 255);
    int y = 0;
    auto line = [&](const std::string& text, const Kit::Color& color) {
        g->SetColor(color);
        g->DrawString(text, kDebugTextX, y);
        y += lineHeight;
    };
    // Shared by the formatted lines in turn. snprintf cuts a longer name at 511 characters plus
    // the terminator, so long names cannot overrun it.
    char text[512];
    g->PushState();
    if (!loader.isFinished())
        line("Loader state: loading", Kit::Color(0, 0, 255, 255));
    else if (loader.getResult() != nullptr)
        line("Loader state: loaded", Kit::Color(0, 255, 0, 255));
    std::snprintf(text, sizeof text, "Level: %s", loader.getLevelName().c_str());
    line(text, white);
    std::snprintf(text, sizeof text, "Priority: %d", loader.getPriority());
    line(text, white);
    if (ispy::Interface* scene = getInterface()) {
        ispy::Object* hovered = scene->getHoveredObject();
        std::snprintf(text, sizeof text, "Hovered ispy object: %s",
                      hovered != nullptr ? hovered->getName().c_str() : "-");
        line(text, white);
        if (ispy::SmallHintShower* shower = scene->getMessageShower()) {
            ispy::Object* target = shower->mOwner;
            std::snprintf(text, sizeof text, "Smallhints target: %s",
                          target != nullptr ? target->getName().c_str() : "-");
            line(text, white);
        }
    }
    // Pairs with PushState above so that the colours set here do not leak into later drawing; an
    // early return between the two would break that.
    g->PopState();
}

// --- end of the scene ------------------------------------------------------------------------------

bool C2ISpyBoard::canFinishScene() {
    // The end waits for the panel's strike effects and for a phone call to return to idle. A
    // missing panel or phone does not hold it back.
    tb_ispy::TaskShower* panel = taskPanel();
    if (panel != nullptr && !panel->strikeEffectsDone()) return false;
    CellPhone* phone = cellPhone();
    return phone == nullptr || phone->callState() == CellPhone::kIdle;
}

// Decides how a settled scene ends. A following part is started at once, without any button.
// Otherwise the continue and unlocked-stuff buttons are offered where they exist, and the level
// completes by itself only when neither is there. Offering a button does not set the handed-over
// mark, so a later call can pass through here again.
void C2ISpyBoard::checkSceneEnd() {
    if (hasHandedOver() || !sceneSettled(false)) return;
    if (currentLevelHasNextPart(gameApp())) {
        markHandedOver();
        finishLevel();
        return;
    }
    const bool continueOffered = continueButton() != nullptr && continueFlag;
    if (continueOffered) setInterfaceFlags(kFlagContinue, true);
    if (unlockedStuffButton) {
        ispy::Level* level = ISpyBaseBoard::getLevel();
        // An empty condition counts as met. One that is set but not met, or cannot be checked for
        // want of a level, leaves the button hidden and returns without completing the level,
        // though a continue button offered above stays.
        if (!mShowCondition.empty() &&
            (level == nullptr || !level->getFlags().checkCondition(mShowCondition)))
            return;
        setInterfaceFlags(kFlagUnlockedStuff, true);
        return;
    }
    if (!continueOffered) {
        markHandedOver();
        levelCompleted();
    }
}

// --- the factory's board ----------------------------------------------------------------------------

namespace tb_ispy {

// Gives the factory its entry point for this board; the shared template does the construction from
// the request.
std::unique_ptr<BoardInterface> createC2ISpyBoard(const BoardRequest& request) {
    return createGameISpyBoard<C2ISpyBoard>(request);
}

} // namespace tb_ispy

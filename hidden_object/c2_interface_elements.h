#pragma once

// C2InterfaceElements: the in-game interface a board carries as a base. It reads the board's
// interface file (an XML document with "Include" documents read before or after it), creates
// the widgets the file names (inventory, task panel, objectives, cell phone, journal button,
// buttons, continue, skip and hint buttons, decor images, small hints, the pet entry), keeps
// them in fixed slots, adds them to the board and removes them again, and owns them.
//
// While the board runs it slides those widgets in and out as the board's interface flags ask
// (requests in bits 16-23 of the board's flag word, applied bits 0-7 written back on each
// update), enables the skip button, restarts and restores the hint buttons' recharge, shows the
// hint-earned particles, reminds the player to pick up a ringing phone, opens and closes the pet
// view, and runs the commands tutorials and dialog lines send to the board.
//
// Threads: loadInterface runs on the level-loading thread while the board is built (before it
// joins the widget manager, so nothing refers to a widget that loading replaces); the extra
// pages open during level loading too; everything else runs on the main thread. Loading writes
// nothing that the board on screen reads: the interface colour it sets is kept here and handed
// to the application in addToBoard, on the main thread, when this board is shown.
//
// Sources: c2_interface_elements.cpp (slots, loading, the board), c2_interface_behaviour.cpp
// (flags, slides, update, hints, tabs, commands, pet view, extra pages).

#include "boards/base_board.h"
#include "boards/decor.h"
#include "boards/small_hint_shower.h"
#include "boards/tabs.h"
#include "boards/widget_animation.h"
#include "effects/particle_graphic.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/message_queue.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BaseRechargingButton;
class C2Inventory;
class CellPhone;
class FirstPetCutscene;
class FourStateButton;
class HintButton;
class HintEffects;
class Objectives;
class PetOpenEffect;
class RechargeSkipButton;
class TbButton;
class XmlDocument;
namespace Kit {
class ButtonListener;
class Graphics;
class WidgetManager;
} // namespace Kit
namespace ispy {
class Level;
}
namespace tb {
class C2ToolTipHolder;
}
namespace tb_ispy {
class TaskShower;
}

class C2InterfaceElements;

// Full-screen layer under the interface's widgets (z-order −2, takes no mouse input): draws
// the owner's small hints and its "decor" layer in the interface colour.
class C2InterfaceElementsDrawer : public Kit::Widget {
public:
    C2InterfaceElementsDrawer();
    // Also sizes the layer to the application's screen.
    void setOwner(C2InterfaceElements* owner);
    [[nodiscard]] C2InterfaceElements* owner() const { return mOwner; }
    void Draw(Kit::Graphics* g) override;

private:
    C2InterfaceElements* mOwner = nullptr;
};

class C2InterfaceElements : public Decor::DecorContainer,
                            public tb::SmallHintContainer,
                            public InGameInterface,
                            public Kit::PressWatcher {
public:
    // The interface flags (bits of the board's applied byte).
    static constexpr int kFlagCloseButton = 1;
    static constexpr int kFlagSkip = 2;
    static constexpr int kFlagContinue = 4;
    static constexpr int kFlagTutorial = 8;
    static constexpr int kFlagDialog = 16;
    static constexpr int kFlagUnlockedStuff = 32;

    // The extra pages: a TopSecret page (the first two kinds) or a WebCam page, built by the
    // menus library and loaded with the level file and the interface file. Unset: no page.
    enum class ExtraPageKind { TopSecret, Sketches, WebCam };
    using ExtraPageCreator = std::function<std::unique_ptr<Kit::Widget>(
        ExtraPageKind kind, const std::string& levelFile, const std::string& interfaceFile)>;
    static void setExtraPageCreator(ExtraPageCreator creator);

    // Both tooltip holders are built from "interface/tooltips_iface.xml".
    C2InterfaceElements();
    C2InterfaceElements(const C2InterfaceElements&) = delete;
    C2InterfaceElements& operator=(const C2InterfaceElements&) = delete;
    // Sound ids unloaded first; then the widgets deleted. The pet entry is the pet data's.
    ~C2InterfaceElements() override;

    // --- virtual operations, in the design's order ---------------------------------------------------
    virtual void dropHeldItem();
    virtual void executeCommand(const std::string& command);
    virtual void executeClickCommand(const std::string& command);
    [[nodiscard]] virtual RechargeSkipButton* getSkipButton() { return mSkipButton.get(); }
    virtual void restoreHintProgress();
    // The board's widgets added; the manager's presses watched (see PressComing).
    virtual void addToBoard(Kit::Widget* board, Kit::WidgetManager* manager);
    // A press on the skip button while it charges reaches no widget (a disabled button takes
    // none): the small-hint band says that it is charging, where the press would otherwise do
    // nothing and say nothing. (x, y) in the manager's coordinates.
    void PressComing(int x, int y, int clickCount) override;
    virtual void removeFromBoard(Kit::Widget* board, Kit::WidgetManager* manager);
    [[nodiscard]] virtual std::string tasksLeftText() { return std::string(); }
    virtual void setHintButtonEnabled(const std::string& name, bool enabled);
    virtual void setHintButtonFlag(const std::string& name, int flag);
    virtual void onHintButtonUsed(const std::string& name) {}
    virtual void restartHintRecharge(const std::string& name);
    virtual void restartHintRechargeWith(const std::string& name, float seconds);
    // A close-up with no hint to show withholds the hint buttons while it is open: the shown
    // ones are hidden (kept hidden over a slide) with their recharge and state untouched, so no
    // press is spent on nothing; given back, they show again as they are.
    void withholdHintButtons(bool withhold);
    [[nodiscard]] bool hintButtonsWithheld() const { return mHintButtonsWithheld; }
    [[nodiscard]] virtual BaseBoard* getBoard() = 0;
    [[nodiscard]] virtual ispy::Level* getLevel() = 0;
    virtual void switchTab(const std::string& name);
    virtual void setTabVisible(const std::string& name, bool visible);
    [[nodiscard]] virtual BaseRechargingButton* getShowObjectRecharger();
    virtual void openTopSecret();
    virtual void openSketches();
    virtual void openWebCam();
    virtual void readSounds(const XmlDocument& levelDocument);

    // --- InGameInterface ---------------------------------------------------------------------------
    [[nodiscard]] BaseBoard* interfaceBoard() override { return getBoard(); }
    void enterLevel(const std::string& levelName) override { startPetLevel(levelName); }
    void dropExtraPage() override;

    // --- loading --------------------------------------------------------------------------------------
    // Steps: the drawer; "Tama" "load" of the level document; the pre-includes; the document;
    // the post-includes; the level's "Sounds"; its "JournalProgress" "setTo".
    void loadInterface(Kit::ButtonListener* listener, const XmlDocument& interfaceDocument,
                       const std::string& levelName, const XmlDocument& levelDocument, ispy::Level* level);
    // One document of the interface (see c2_interface_elements.cpp for the element table).
    void parseInterface(const XmlDocument& levelDocument, const std::string& levelName,
                        Kit::ButtonListener* listener, const XmlDocument& document, ispy::Level* level);
    // The first hint button in name order with that button id, or null.
    [[nodiscard]] HintButton* findButtonById(int id) const;
    [[nodiscard]] HintButton* findButtonByName(const std::string& name) const;
    // The interface button of a hint button's id: `onHintButtonUsed` with the name of the
    // first hint button of that id (the name is what the hint operations take); nothing
    // without one.
    void useHintButtonById(int id);

    // --- behaviour ----------------------------------------------------------------------------------
    // Once a frame while the application is active: slides, flags, highlights, tooltips, small
    // hints, the first pet cut-scene, the hint-earned effect, the phone pickup reminder.
    void update(float seconds) override;
    void applyInterfaceFlags(BaseBoard* board);
    // −1 for either time leaves the recharge untouched.
    void enableSkipButton(bool enabled, float rechargeTime, float elapsedTime);
    void showContinueButton(bool show);
    void showHintEarnedEffect(float stopTime);
    // What the boards draw over everything of theirs: the phone's front, unless a tutorial's
    // shade is up (then the phone's own overlay beneath the shade shows it dimmed like the rest
    // of the screen, its spot still showing it), then the hint-earned effect.
    void drawFront(Kit::Graphics* g, bool underTutorial);
    void executeDialogCommands(const std::wstring& commands);
    void updateTamaData(float seconds);
    void openTamaView();
    void closeTamaView();
    void startPetLevel(const std::string& levelName);

    // --- slots, for the boards and tests ----------------------------------------------------------------
    [[nodiscard]] C2InterfaceElementsDrawer* drawer() const { return mDrawer.get(); }
    [[nodiscard]] Kit::Widget* petEntry() const { return mPetEntry; }
    [[nodiscard]] TabControl& tabControl() { return mTabControl; }
    [[nodiscard]] C2Inventory* inventory() const { return mInventory.get(); }
    [[nodiscard]] tb_ispy::TaskShower* taskPanel() const { return mTaskPanel.get(); }
    [[nodiscard]] Objectives* objectives() const { return mObjectives.get(); }
    [[nodiscard]] CellPhone* cellPhone() const { return mCellPhone.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<TbButton>>& buttons() const { return mButtons; }
    [[nodiscard]] FourStateButton* continueButton() const { return mContinueButton.get(); }
    [[nodiscard]] TbButton* interfaceHelpButton() const { return mHelpButton; }
    [[nodiscard]] RechargeSkipButton* skipButton() const { return mSkipButton.get(); }
    [[nodiscard]] TbButton* journalButton() const { return mJournalButton.get(); }
    [[nodiscard]] WidgetAnimationTemplate<Kit::Widget>& animator() { return mAnimator; }
    [[nodiscard]] Kit::Widget* extraPage() const { return mExtraPage.get(); }
    [[nodiscard]] HintEffects* hintEffects() const { return mHintEffects.get(); }
    [[nodiscard]] const std::map<std::string, std::unique_ptr<HintButton>>& hintButtons() const {
        return mHintButtons;
    }
    [[nodiscard]] Messaging::MessageQueue& messageQueue() { return mMessageQueue; }
    [[nodiscard]] tb::C2ToolTipHolder* tooltipHolder() const { return mToolTipHolder1.get(); }
    [[nodiscard]] tb::C2ToolTipHolder* tooltipHolder2() const { return mToolTipHolder2.get(); }
    [[nodiscard]] const std::vector<std::string>& soundIds() const { return mSoundIds; }
    [[nodiscard]] bool loadPet() const { return mLoadPet; }
    [[nodiscard]] bool isPetViewOpen() const { return mPetViewOpen; }
    [[nodiscard]] int petViewVisits() const { return mPetViewVisits; }
    [[nodiscard]] PetOpenEffect* petOpenEffect() const { return mPetOpenEffect.get(); }
    [[nodiscard]] float journalProgress() const { return mJournalProgress; }
    [[nodiscard]] graphic::ParticleGraphic* hintEarnedEffect() const { return mHintEarnedEffect.get(); }
    [[nodiscard]] ParticlesWrapper* continueHighlight() const { return mContinueHighlight.get(); }
    [[nodiscard]] bool isTabHidden(const std::string& name) const;
    [[nodiscard]] bool phoneReminderRunning() const { return mPhoneHintTimerRunning; }

    // The continue button shows after a skip ("ContinueButton" sets it; the board's level
    // settings may clear it).
    bool continueFlag = false;
    // The button with id 13, chosen by the hidden-object board (slides with flag 1).
    Kit::Widget* sublocationCloseButton = nullptr;
    // Created by the pet laboratory board (slides with flag 32).
    std::unique_ptr<FourStateButton> unlockedStuffButton;
    ParticlesWrapperPtr unlockedStuffHighlight;
    // Set by the scene script's first pet cut-scene (not owned).
    FirstPetCutscene* firstPetCutscene = nullptr;

protected:
    std::unique_ptr<C2InterfaceElementsDrawer> mDrawer;
    Kit::Widget* mPetEntry = nullptr;
    TabControl mTabControl;
    std::unique_ptr<C2Inventory> mInventory;
    std::unique_ptr<tb_ispy::TaskShower> mTaskPanel;
    std::unique_ptr<Objectives> mObjectives;
    std::unique_ptr<CellPhone> mCellPhone;
    float mPhoneHintTimer = 0;
    bool mPhoneHintTimerRunning = false;
    // The phone rang at the last update, playable or not.
    bool mPhoneWasRinging = false;
    std::vector<std::unique_ptr<TbButton>> mButtons;
    std::unique_ptr<FourStateButton> mContinueButton;
    TbButton* mHelpButton = nullptr;
    std::unique_ptr<RechargeSkipButton> mSkipButton;
    std::unique_ptr<TbButton> mJournalButton;
    WidgetAnimationTemplate<Kit::Widget> mAnimator;
    std::unique_ptr<Kit::Widget> mExtraPage;
    std::unique_ptr<HintEffects> mHintEffects;
    std::map<std::string, std::unique_ptr<HintButton>> mHintButtons;
    bool mHintButtonsWithheld = false;
    // The hint buttons that were shown when withheld (and those shown since): shown again once
    // given back.
    std::vector<HintButton*> mWithheldHintButtons;
    Messaging::MessageQueue mMessageQueue;
    std::unique_ptr<tb::C2ToolTipHolder> mToolTipHolder1;
    std::unique_ptr<tb::C2ToolTipHolder> mToolTipHolder2;
    std::vector<std::string> mSoundIds;
    bool mLoadPet = true;
    bool mPetViewOpen = false;
    int mPetViewVisits = 0;
    std::unique_ptr<PetOpenEffect> mPetOpenEffect;
    float mJournalProgress = -1.0f;
    // This board's interface colour, given to the application when the board is shown.
    int mInterfaceColor[4] = {255, 255, 255, 255};
    boost::intrusive_ptr<graphic::ParticleGraphic> mHintEarnedEffect;
    ParticlesWrapperPtr mContinueHighlight;
    // Tabs hidden through setTabVisible ("inv", "items", "objectives").
    std::vector<std::string> mHiddenTabs;

private:
    // While withheld, a hint button shown again (a slide in) is hidden again.
    void keepHintButtonsWithheld();
    void showFlag(BaseBoard* board, int flag, int applied);
    void hideFlag(BaseBoard* board, int flag, int applied);
    void updatePhoneReminder(float seconds);
    // Once the phone stops ringing, a pickup reminder still held by the message shower goes
    // (its band with it), so the band's tab does not open it again.
    void withdrawPhoneReminder();
    // The scene interface's message shower on a hidden-object board, else the small-hint one.
    [[nodiscard]] ispy::SmallHintShower* messageShower();
    void openExtraPage(ExtraPageKind kind, const char* labelId, const char* levelFile);
    [[nodiscard]] HintButton* hintTarget(const std::string& name) const;
};

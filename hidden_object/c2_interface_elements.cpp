/*
 * Builds a board's interface widgets from XML documents, keeps ownership of them, and puts them on
 * and takes them off a board. loadInterface sends the interface document and its includes one
 * after another through parseInterface, which fills the same members each time, so the reading
 * order decides which document supplies an element. addToBoard then lends the widgets to the board
 * as raw pointers, and removeFromBoard or the destructor detaches them again. Tab headers take a
 * second path through mTabControl, which holds raw pointers to buttons that belong to the tab
 * pages. The pet data and the extra page creator are shared by the whole process and not kept per
 * instance.
 */
#include "hidden_object/c2_interface_elements.h"

#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "boards/tooltiped_object.h"
#include "effects/four_state_button.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/sound/sound_list.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface_pet_data.h"
#include "hidden_object/task_shower.h"
#include "media/ambient_sounds.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr const char* kTooltipFile = "interface/tooltips_iface.xml";
constexpr const char* kTextSkipCharging = "SKIP_CHARGING";
constexpr const char* kContinueHighlight = "./ps/interface/btn_highlight2.ps";
constexpr const char* kPetOpenEffect = "./tama/tama_open_effect.xml";

// Borrowed pointer, null until setInterfacePetData is called; nothing here deletes it.
InterfacePetData* gPetData = nullptr;

// The tag rule: with a level name, an element with "tag" is used only when the tag contains
// the name (a substring test, so "a,b" serves "a", "b" and "," alike).
bool tagAllows(const XmlNode& element, const std::string& levelName) {
    // An empty level name or an absent attribute lets the element through. A tag that is present
    // but empty matches no level name, so such an element is used only when levelName is empty.
    if (levelName.empty() || !element.hasAttribute("tag")) return true;
    return std::string(element.getString("tag")).find(levelName) != std::string::npos;
}

// The cast yields null both for a null widget and for one that is not a TooltipedObject, so
// callers may pass either and nothing happens. The holder is stored as a raw pointer and has to
// outlive the widget.
void giveTooltipHolder(Kit::Widget* widget, tb::C2ToolTipHolder* holder) {
    if (auto* tooltiped = dynamic_cast<TooltipedObject*>(widget)) tooltiped->setTooltipHolder(holder);
}

// Registers only the header button with the control; the page itself reaches the board separately
// in addToBoard. A tab without a button still gets the holder but no header. The tab pointer is
// used unchecked, so it must not be null.
void addTabOf(TabControl& control, Tab* tab, tb::C2ToolTipHolder* holder) {
    giveTooltipHolder(tab, holder);
    if (tab->button() != nullptr) {
        giveTooltipHolder(tab->button(), holder);
        control.addTab(tab->button());
    }
}

// The level file's title: no folder, no extension, a trailing "_meta" cut off.
std::string ambientNameOf(const std::string& fileName) {
    // Worked example: "levels/attic_meta.xml" becomes "attic_meta.xml", then "attic_meta", then
    // "attic".
    std::string title = fileName;
    // The folder goes first, so that a dot in a folder name such as "v1.2/attic" is not taken for
    // the start of an extension.
    if (const auto slash = title.find_last_of("/\\"); slash != std::string::npos) title.erase(0, slash + 1);
    if (const auto dot = title.rfind('.'); dot != std::string::npos) title.erase(dot);
    constexpr std::string_view kMeta = "_meta";
    // The size test comes first because the subtraction is unsigned and would wrap for a title
    // shorter than the suffix.
    if (title.size() >= kMeta.size() && title.compare(title.size() - kMeta.size(), kMeta.size(), kMeta) == 0)
        title.erase(title.size() - kMeta.size());
    return title;
}

// The static lives inside the function, so it is constructed on first use and can be set even
// during the start-up of another translation unit.
C2InterfaceElements::ExtraPageCreator& extraPageCreator() {
    static C2InterfaceElements::ExtraPageCreator creator;
    return creator;
}

} // namespace

InterfacePetData* interfacePetData() {
    return gPetData;
}
// Swaps the pointer without freeing the previous data, and null is accepted. A board that already
// took its pet entry from the earlier data notices the change in removeFromBoard, which compares
// the widgets before touching them.
void setInterfacePetData(InterfacePetData* data) {
    gPetData = data;
}

namespace c2_interface_detail {
// Returns the stored creator by reference, so a caller sees whatever setExtraPageCreator stored
// last.
C2InterfaceElements::ExtraPageCreator& pageCreator() {
    return extraPageCreator();
}
} // namespace c2_interface_detail

// Replaces the one creator that every instance shares.
void C2InterfaceElements::setExtraPageCreator(ExtraPageCreator creator) {
    extraPageCreator() = std::move(creator);
}

// --- the drawer ------------------------------------------------------------------------------------

C2InterfaceElementsDrawer::C2InterfaceElementsDrawer() {
    // The drawer spans the whole screen, so it must not accept the mouse, or it would take presses
    // meant for widgets beneath it.
    mWidgetFlagsMod.mRemoveFlags |= Kit::WIDGETFLAGS_ALLOW_MOUSE;
    mZOrder = -2;
}

// Keeps a raw back pointer; the owner holds the drawer in a smart pointer and so outlives it. The
// size is read once here, so a later change of screen size needs another call.
void C2InterfaceElementsDrawer::setOwner(C2InterfaceElements* owner) {
    mOwner = owner;
    Resize(0, 0, boards::screenWidth(), boards::screenHeight());
}

void C2InterfaceElementsDrawer::Draw(Kit::Graphics* g) {
    if (mOwner == nullptr) return;
    mOwner->draw(g);
    // The owner's draw may leave another colour set, so it is put back to opaque white before the
    // wrapper is built from g. The "decor" layer comes second and therefore lies over what the
    // owner drew.
    g->SetColor(Kit::Color(255, 255, 255, 255));
    InterfaceGraphics tinted(*g);
    tinted.SetColor(Kit::Color(255, 255, 255, 255));
    mOwner->drawLayer(&tinted, "decor");
}

// --- life cycle --------------------------------------------------------------------------------------

C2InterfaceElements::C2InterfaceElements()
    : mToolTipHolder1(std::make_unique<tb::C2ToolTipHolder>()),
      mToolTipHolder2(std::make_unique<tb::C2ToolTipHolder>()) {
    (void)mToolTipHolder1->loadFromFile(kTooltipFile);
    (void)mToolTipHolder2->loadFromFile(kTooltipFile);
}

// Works in two passes: first each widget leaves its parent while every pointer is still valid,
// then the objects are freed. Merging the passes could leave a parent pointing at a freed child,
// or a page freed while its header is still attached.
C2InterfaceElements::~C2InterfaceElements() {
    unloadSoundList(mSoundIds);
    // A board normally takes the widgets off in removeFromBoard; any still attached leave
    // their parent before they go, so no container keeps a dangling child.
    auto detach = [](Kit::Widget* widget) {
        if (widget != nullptr && widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
    };
    detach(mExtraPage.get());
    detach(mSkipButton.get());
    for (auto& button : mButtons)
        detach(button.get());
    detach(mDrawer.get());
    detach(unlockedStuffButton.get());
    for (TabButton* button : mTabControl.mButtons)
        detach(button);
    detach(mObjectives.get());
    detach(mInventory.get());
    detach(mTaskPanel.get());
    detach(mCellPhone.get());
    for (auto& [name, button] : mHintButtons)
        detach(button.get());
    detach(mJournalButton.get());
    detach(mContinueButton.get());
    mExtraPage.reset();
    mSkipButton.reset();
    // A raw pointer into mButtons, so it is cleared before the button it points to is destroyed.
    mHelpButton = nullptr;
    mButtons.clear();
    mDrawer.reset();
    unlockedStuffButton.reset();
    if (mObjectives) {
        // The header is reached through the page, so it has to leave the tab control before the
        // page is reset; the same order holds for the two tabs below.
        mTabControl.removeTab(mObjectives->button());
        mObjectives.reset();
    }
    if (mInventory) {
        mTabControl.removeTab(mInventory->button());
        mInventory.reset();
    }
    if (mTaskPanel) {
        mTabControl.removeTab(mTaskPanel->button());
        mTaskPanel.reset();
    }
    mCellPhone.reset();
    mHintButtons.clear();
    // The holders go only after the tabs, phone, buttons and hint buttons that were given a raw
    // pointer to the first one.
    mToolTipHolder1.reset();
    mToolTipHolder2.reset();
    mJournalButton.reset();
    mContinueButton.reset();
    mPetOpenEffect.reset();
    deleteParticlesWrapper(mContinueHighlight);
    deleteParticlesWrapper(unlockedStuffHighlight);
    mHintEarnedEffect.reset();
}

// --- loading -----------------------------------------------------------------------------------------

void C2InterfaceElements::loadInterface(Kit::ButtonListener* listener, const XmlDocument& interfaceDocument,
                                        const std::string& levelName, const XmlDocument& levelDocument,
                                        ispy::Level* level) {
    mDrawer = std::make_unique<C2InterfaceElementsDrawer>();
    mDrawer->setOwner(this);

    // Read before any parsing, because the pet step in parseInterface tests mLoadPet. Only the
    // exact text "1" turns it on, and without a "Tama" element the flag keeps its value.
    if (const XmlNode tama = levelDocument.child("Tama"); tama.isValid())
        mLoadPet = std::string(tama.getString("load")) == "1";

    auto readIncludes = [&](bool post) {
        for (XmlNode include = interfaceDocument.child("Include"); include.isValid(); include.next()) {
            const bool hasMethod = include.hasAttribute("method");
            const std::string method = include.getString("method");
            // The first pass takes includes with no method attribute or with "pre", the second
            // only "post". Any other value, for example "late", is skipped in both passes.
            if (post ? method != "post" : (hasMethod && method != "pre")) continue;
            const std::string path = include.getString("xml");
            XmlDocument document;
            // An empty path or a failed load is logged and skipped, so one bad include does not
            // stop the rest of the interface.
            if (path.empty() || !document.load(path)) {
                boards::writeAppLog("Failed to load include interface: " + path);
                continue;
            }
            // Only the main document's "Include" elements are walked, so an include inside an
            // included document is not followed.
            parseInterface(levelDocument, levelName, listener, document, level);
        }
    };
    // The order sets priority. For elements guarded by an "is it there yet" test, such as the
    // inventory, a "pre" include beats the main document and a "post" include can only fill gaps.
    // For ContinueButton and for hint buttons of the same name it is the reverse: the last one
    // read wins.
    readIncludes(false);
    parseInterface(levelDocument, levelName, listener, interfaceDocument, level);
    readIncludes(true);

    if (levelDocument.hasChild("Sounds")) readSounds(levelDocument);
    if (const XmlNode progress = levelDocument.child("JournalProgress"); progress.isValid())
        mJournalProgress = progress.getFloat("setTo");
}

// Runs once per document, always with the same level document, so the steps that read the level
// (goal, ambients) are repeated with the same input. The order of steps matters: objectives must
// exist before the goal text is set, and hint buttons before EnableHintButtons is applied.
void C2InterfaceElements::parseInterface(const XmlDocument& levelDocument, const std::string& levelName,
                                         Kit::ButtonListener* listener, const XmlDocument& document,
                                         ispy::Level* level) {
    tb::C2ToolTipHolder* holder = mToolTipHolder1.get();

    // 1. Inventory.
    if (const XmlNode node = document.child("Inventory");
        node.isValid() && !mInventory && tagAllows(node, levelName)) {
        mInventory = std::make_unique<C2Inventory>();
        mInventory->loadFromXml(node);
        addTabOf(mTabControl, mInventory.get(), holder);
    }
    // 2. Tasks: the whole document goes to the panel.
    if (const XmlNode node = document.child("Tasks");
        node.isValid() && !mTaskPanel && tagAllows(node, levelName)) {
        mTaskPanel = std::make_unique<tb_ispy::TaskShower>(level);
        mTaskPanel->setDefaultAlignment(2);
        mTaskPanel->loadPanel(document);
        addTabOf(mTabControl, mTaskPanel.get(), holder);
    }
    // 3. Objectives.
    if (const XmlNode node = document.child("Objectives");
        node.isValid() && !mObjectives && tagAllows(node, levelName)) {
        mObjectives = std::make_unique<Objectives>();
        mObjectives->loadFromXml(document);
        addTabOf(mTabControl, mObjectives.get(), holder);
    }
    // 4. CellPhone, with the level's calls.
    if (const XmlNode node = document.child("CellPhone");
        node.isValid() && !mCellPhone && tagAllows(node, levelName)) {
        mCellPhone = std::make_unique<CellPhone>();
        mCellPhone->loadFromXml(document);
        mCellPhone->setLevel(level);
        giveTooltipHolder(mCellPhone.get(), holder);
        // fileIndex is the call's position in the level document, so three calls get 0, 1 and 2.
        // This sits inside the branch that creates the phone, so the calls are added once however
        // many documents are parsed.
        int index = 0;
        for (XmlNode call = levelDocument.child("CellPhoneCall"); call.isValid(); call.next()) {
            auto entry = std::make_unique<CellPhoneCall>();
            CellPhoneCall::loadFromXml(call, *entry);
            entry->fileIndex = index++;
            mCellPhone->addCall(std::move(entry));
        }
    }
    // 5. TabVisibility, every element.
    for (XmlNode node = document.child("TabVisibility"); node.isValid(); node.next())
        setTabVisible(node.getString("tab"), node.getBool("visible"));
    // 6. Journal.
    if (const XmlNode node = document.child("Journal"); node.isValid() && !mJournalButton) {
        // The journal is not subject to the tag rule; the first document that has the element
        // supplies it.
        mJournalButton = std::make_unique<TbButton>(0, listener);
        mJournalButton->loadFromXml(node);
    }
    // 7. SmallHints, while there is no shower.
    if (const XmlNode node = document.child("SmallHints"); node.isValid() && getShower() == nullptr)
        (void)loadFromElement(node);
    // 8. The images of the first "Decorate".
    if (const XmlNode decorate = document.child("Decorate"); decorate.isValid()) {
        for (XmlNode image = decorate.child("Image"); image.isValid(); image.next()) {
            if (!tagAllows(image, levelName)) continue;
            Entry entry;
            // An image without a path still adds an entry, with its image left at the default and
            // its position read as usual.
            if (const std::string path = image.getString("path"); !path.empty())
                entry.image = loadImage(path);
            entry.x = image.getInt("x");
            entry.y = image.getInt("y");
            // Entries are appended in reading order and never replaced, so the decor of several
            // documents adds up.
            mLayers["decor"].push_back(std::move(entry));
        }
    }
    // 9. Buttons.
    for (XmlNode node = document.child("Button"); node.isValid(); node.next()) {
        if (!tagAllows(node, levelName)) continue;
        auto button = std::make_unique<TbButton>(0, listener);
        button->loadFromXml(node);
        if (holder != nullptr) button->setTooltipHolder(holder);
        // The raw pointer stays valid after the move below, since only the smart pointer moves and
        // not the button. If several buttons have this id, the last one read is kept.
        if (button->mId == 11) mHelpButton = button.get();
        mButtons.push_back(std::move(button));
    }
    // 10. ContinueButton: the last one read wins; an earlier one was never shown and goes.
    if (const XmlNode node = document.child("ContinueButton"); node.isValid()) {
        BaseBoard* board = getBoard();
        Kit::ButtonListener* boardListener =
            board != nullptr ? static_cast<Kit::ButtonListener*>(board) : nullptr;
        // The factory hands over a raw pointer that mContinueButton takes ownership of. When it
        // returns null, the earlier button, its highlight and continueFlag are left as they were.
        if (FourStateButton* created = createFourStateButtonFromXml(node, boardListener)) {
            mContinueButton.reset(created);
            mContinueButton->SetVisible(false);
            continueFlag = true;
            deleteParticlesWrapper(mContinueHighlight);
            mContinueHighlight = ParticlesWrapperPtr(new ParticlesWrapper(kContinueHighlight));
            // Centres the effect on the button: with x 100 and width 61 it lands at 130.5. The
            // position is computed once, so moving the button later does not move the highlight.
            mContinueHighlight->setPosition(
                static_cast<float>(mContinueButton->mX) + mContinueButton->mWidth * 0.5f,
                static_cast<float>(mContinueButton->mY) + mContinueButton->mHeight * 0.5f);
            // The button starts hidden, so its effect is also created idle, with no spawning.
            mContinueHighlight->setSpawnCount(0);
            mContinueHighlight->stop();
        }
    }
    // 11. SkipButton.
    if (const XmlNode node = document.child("SkipButton"); node.isValid() && !mSkipButton) {
        mSkipButton = std::make_unique<RechargeSkipButton>(listener);
        mSkipButton->loadFromXml(node);
    }
    // 12. HintButtons, keyed by name; a later one of the same name replaces the entry.
    for (XmlNode node = document.child("HintButton"); node.isValid(); node.next()) {
        if (!tagAllows(node, levelName)) continue;
        auto button = std::make_unique<HintButton>();
        button->loadFromXml(node, listener);
        if (holder != nullptr) button->setTooltipHolder(holder);
        // The key is available only after loadFromXml has filled the button, and it is copied
        // before the move, after which button is null. Assigning to an existing key destroys the
        // earlier button, so no raw pointer to it may be kept.
        const std::string name = button->mHintType;
        mHintButtons[name] = std::move(button);
    }
    // 13. Sounds of the document.
    for (XmlNode node = document.child("Sounds"); node.isValid(); node.next())
        loadSoundsFromXml(node, &mSoundIds);
    // 14. Tama: the pet entry.
    if (document.hasChild("Tama") && mLoadPet && levelName != "subloc") {
        if (InterfacePetData* pet = interfacePetData()) {
            // The entry widget is borrowed from the pet data, which is why the destructor neither
            // detaches nor deletes it. A null entry also means no opening effect.
            mPetEntry = pet->petWidget();
            if (mPetEntry != nullptr) mPetOpenEffect = pet->createOpenEffect(this, kPetOpenEffect, mPetEntry);
        }
    }
    // 15. Goal of the level document.
    if (const XmlNode goal = levelDocument.child("Goal"); goal.isValid() && mObjectives)
        mObjectives->setGoalText(boards::textFor(goal.getString("id")));
    // 16. The interface colour back to opaque white: this board's own, handed to the
    // application when the board is shown (the board on screen meanwhile draws with its own).
    for (int& channel : mInterfaceColor)
        channel = 255;
    // 17. HintEffects.
    if (document.hasChild("HintEffects") && !mHintEffects) {
        mHintEffects = std::make_unique<HintEffects>();
        mHintEffects->loadFromXml(document);
    }
    // 18. EnableHintButtons: the hint buttons that exist now.
    if (const XmlNode node = document.child("EnableHintButtons"); node.isValid()) {
        // Affects only buttons already in the map: one from a "pre" include or from this document
        // is switched, while one from a later "post" include keeps its own state.
        const bool enable = node.getBool("enable");
        const bool implemented = node.getBool("implemented");
        for (auto& [name, button] : mHintButtons) {
            button->mActive = enable;
            button->setButtonDisabled(!enable);
            button->mImplemented = implemented;
        }
    }
    // 19. Ambients of the board.
    if (BaseBoard* board = getBoard(); board != nullptr && board->ambients() != nullptr) {
        // The level's file title is the default; an "Ambients" element replaces it only if it
        // passes the tag rule and has a name.
        std::string name = ambientNameOf(levelDocument.fileName());
        if (const XmlNode node = levelDocument.child("Ambients");
            node.isValid() && tagAllows(node, levelName) && node.hasAttribute("name"))
            name = node.getString("name");
        (void)board->ambients()->loadAmbient(name);
        // Activation and the board's set name follow whether or not the load succeeded, since its
        // result is dropped.
        board->ambients()->activate(name);
        board->setAmbientSetName(name);
    }
}

void C2InterfaceElements::readSounds(const XmlDocument& levelDocument) {
    // Reads one "Sounds" element of the level, unlike the loop in parseInterface that takes each
    // one in a document. The ids go into the same list, which the destructor unloads.
    loadSoundsFromXml(levelDocument.child("Sounds"), &mSoundIds);
}

// The map is keyed by name, so an id needs a linear search. Returns null when nothing matches;
// with duplicate ids the first in map order wins.
HintButton* C2InterfaceElements::findButtonById(int id) const {
    for (const auto& [name, button] : mHintButtons)
        if (button->mId == id) return button.get();
    return nullptr;
}

void C2InterfaceElements::useHintButtonById(int id) {
    for (const auto& [name, button] : mHintButtons)
        if (button->mId == id) {
            // Returns right after the call, so the loop does not go on over a map that the handler
            // may have changed. An unknown id does nothing.
            onHintButtonUsed(name);
            return;
        }
}

// Uses find because indexing the map would insert a null entry for an unknown name, and the loops
// over mHintButtons dereference entries without a check.
HintButton* C2InterfaceElements::findButtonByName(const std::string& name) const {
    const auto it = mHintButtons.find(name);
    return it != mHintButtons.end() ? it->second.get() : nullptr;
}

// --- the board -----------------------------------------------------------------------------------------

void C2InterfaceElements::addToBoard(Kit::Widget* board, Kit::WidgetManager* manager) {
    if (board == nullptr) return;
    // Copies the whole colour array, so the application's array needs room for at least as many
    // channels.
    if (BaseApp* app = boards::gameApp())
        std::copy(std::begin(mInterfaceColor), std::end(mInterfaceColor), app->interfaceColor);
    mAnimator.setManager(manager);
    // This registration is what delivers PressComing. It has to be paired with removeFromBoard and
    // the same manager, or the manager would go on calling this object.
    if (manager != nullptr) manager->WatchPresses(this);
    auto add = [board](Kit::Widget* widget) {
        if (widget != nullptr) board->AddWidget(widget);
    };
    // Null members are skipped, so an interface with only some elements works. The extra page and
    // the pet entry are not added here, although removeFromBoard does take them off.
    add(mDrawer.get());
    for (auto& button : mButtons)
        add(button.get());
    add(getSkipButton());
    add(mInventory.get());
    add(mTaskPanel.get());
    add(mObjectives.get());
    // A header with a page is the page's child, placed on it (the page adds it when it enters
    // the tree): on the board as well it would be drawn and hit twice, the second time at its
    // page coordinates taken as the board's.
    for (TabButton* button : mTabControl.mButtons)
        if (button->mPage == nullptr) add(button);
    add(mCellPhone.get());
    add(mJournalButton.get());
    for (auto& [name, button] : mHintButtons)
        add(button.get());
    add(mContinueButton.get());
    add(unlockedStuffButton.get());
    // The tab pages share one place on screen: the board holds them, so selecting a tab brings
    // its page above the others there (the selection made before the board had them is
    // applied now).
    mTabControl.mContainer = board;
    if (mTabControl.mCurrent != nullptr) mTabControl.selectTab(mTabControl.mCurrent);
}

// Watches presses to explain a skip button that is still charging: a press on it shows a hint
// text. Click counts below 1 and the value 3 are ignored, and the button must be active, visible,
// disabled, not yet ready and attached to a manager. The press is only observed, nothing here
// consumes it.
void C2InterfaceElements::PressComing(int x, int y, int clickCount) {
    RechargeSkipButton* skip = getSkipButton();
    // Charging: offered (its recharge running), shown, not ready. A withdrawn button sliding out
    // is not charging.
    if (clickCount < 1 || clickCount == 3 || skip == nullptr || !skip->mActive || !skip->mVisible ||
        !skip->mDisabled || skip->isReady() || skip->mWidgetManager == nullptr)
        return;
    // The button's own coordinates are relative to its parent, so the absolute position is used
    // for the hit test. With the button at (700, 500) and 80 by 40 in size, a press at (710, 520)
    // counts and one at (650, 520) does not.
    const Kit::Point at = skip->GetAbsPos();
    if (!Kit::Rect(at.mX, at.mY, skip->mWidth, skip->mHeight).Contains(x, y)) return;
    if (ispy::SmallHintShower* band = getShower()) band->showMessage(boards::textFor(kTextSkipCharging));
}

// Detaches each widget from whatever parent it has now, not necessarily the board passed in, and
// skips those without one. Nothing is freed, so the same widgets can be added to a board again.
void C2InterfaceElements::removeFromBoard(Kit::Widget* board, Kit::WidgetManager* manager) {
    if (manager != nullptr) manager->StopWatchingPresses(this);
    auto remove = [](Kit::Widget* widget) {
        if (widget != nullptr && widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
    };
    if (mPetEntry != nullptr) {
        InterfacePetData* pet = interfacePetData();
        // Acts only if the current pet data still offers the same widget. After the data has been
        // replaced, mPetEntry may point to something that no longer exists, so it is compared but
        // not dereferenced.
        if (pet != nullptr && pet->petWidget() == mPetEntry) {
            pet->leaveEntry();
            if (manager != nullptr && manager->HasWidget(mPetEntry)) manager->RemoveWidget(mPetEntry);
        }
    }
    remove(mExtraPage.get());
    remove(mCellPhone.get());
    remove(mJournalButton.get());
    // The container is set by addToBoard, so headers are removed only after the tabs were placed.
    // This also takes a header off its page, before the pages themselves leave below.
    if (mTabControl.mContainer != nullptr)
        for (TabButton* button : mTabControl.mButtons)
            remove(button);
    remove(mInventory.get());
    remove(mTaskPanel.get());
    remove(mObjectives.get());
    for (auto& [name, button] : mHintButtons)
        remove(button.get());
    for (auto& button : mButtons)
        remove(button.get());
    remove(getSkipButton());
    remove(mContinueButton.get());
    remove(unlockedStuffButton.get());
    remove(mDrawer.get());
    // Cleared only if the tabs belong to this board, so a call for another board does not disturb
    // their container.
    if (mTabControl.mContainer == board) mTabControl.mContainer = nullptr;
}

// Does nothing when there is no page, so repeated calls are harmless.
void C2InterfaceElements::dropExtraPage() {
    if (!mExtraPage) return;
    if (mExtraPage->mParent != nullptr) mExtraPage->mParent->RemoveWidget(mExtraPage.get());
    // release() passes ownership to the deferred deletion and leaves mExtraPage null at once, so
    // the destructor cannot delete the page a second time. The page must already have left its
    // parent by then.
    boards::deleteWidgetLater(mExtraPage.release());
}

/*
 * Connects the rest of the game to the one TgData instance, where the pets live, and keeps no pet
 * data of its own. TgPetService puts itself into the global interface, phone and found-object
 * hooks when constructed, and from then on forwards calls either to TgData or to the laboratory
 * view it owns. Laboratory calls do nothing until createLaboratory has run. TgScriptService serves
 * the scene scripts and reaches pets by name and views through the current feeding view, so its
 * answers change with whichever view is current. Teardown goes through clear, which unhooks first
 * and destroys afterwards.
 */
#include "pet/pet_services.h"

#include "boards/board_app.h"
#include "game/base_app.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "pet/first_cutscene_effect.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "scene/object.h"

namespace TamagotchiStuff {

TgPetService::TgPetService() {
    setInterfacePetData(this);
    setCellPhonePetData(this);
    setTbInterfacePetHooks(this);
    // The lambda captures nothing and asks for the instance on each call, so it holds no pointer
    // to this service.
    c2ISpyBoardSeams().petMessageQueue = [] {
        return static_cast<Messaging::MessageQueue*>(&TgData::instance());
    };
    // Lets uninstall do its work once, although both clear and the destructor lead to it.
    mInstalled = true;
}

TgPetService::~TgPetService() {
    clear();
}

void TgPetService::uninstall() {
    if (!mInstalled) return;
    mInstalled = false;
    // Each of these three hooks is emptied only while it still points here, so a service installed
    // later keeps its own.
    if (interfacePetData() == this) setInterfacePetData(nullptr);
    if (cellPhonePetData() == this) setCellPhonePetData(nullptr);
    if (tbInterfacePetHooks() == this) setTbInterfacePetHooks(nullptr);
    c2ISpyBoardSeams().petMessageQueue = nullptr;
}

void TgPetService::loadFromXml(const XmlNode& tamagotchi) {
    TgData::instance().loadFromXml(tamagotchi);
}

// The order matters: the hooks go first so that no caller can reach the laboratory while it is
// being destroyed, then the laboratory, and last the data and its listeners. A second call, as
// from the destructor after an explicit clear, finds the hooks and the laboratory already gone.
void TgPetService::clear() {
    uninstall();
    if (mLaboratory) {
        // The global view pointer and the parent's child list do not own the laboratory; both must
        // let go before reset frees it.
        if (laboratoryView() == mLaboratory.get()) setLaboratoryView(nullptr);
        if (mLaboratory->mParent != nullptr) mLaboratory->mParent->RemoveWidget(mLaboratory.get());
        mLaboratory.reset();
    }
    // An empty node has no WishSlot children, so this only empties the slot list and releases the
    // icons it holds.
    loadWishSlots(XmlNode());
    TgData::instance().clear();
    TgData::instance().dropListeners();
}

void TgPetService::createLaboratory() {
    // A repeated call keeps the existing view, so pointers handed out by petWidget and laboratory
    // stay valid until clear.
    if (mLaboratory) return;
    mLaboratory = TamagotchiStuff::createLaboratory(boards::gameApp());
    setLaboratoryView(mLaboratory.get());
}

Kit::Widget* TgPetService::petWidget() {
    return mLaboratory.get();
}

bool TgPetService::isFeedingView(Kit::Widget* widget) const {
    return dynamic_cast<TgFeedingView*>(widget) != nullptr;
}

void TgPetService::entryCommand(const std::string& command) {
    if (mLaboratory) mLaboratory->executeCommand(command);
}

void TgPetService::entryClickCommand(const std::string& command) {
    if (mLaboratory) mLaboratory->executeClickCommand(command);
}

void TgPetService::openEntry() {
    if (mLaboratory) mLaboratory->onTamaOpen();
}

void TgPetService::closeEntry() {
    if (!mLaboratory) return;
    mLaboratory->onTamaClose();
    // Runs after onTamaClose and only when the laboratory has a scene interface.
    if (ispy::Interface* scene = mLaboratory->getInterface()) scene->completeFoundAnimations();
}

void TgPetService::leaveEntry() {
    if (mLaboratory) mLaboratory->leavePetScreen();
}

void TgPetService::advanceClock(float seconds) {
    TgData::instance().update(seconds);
}

PetMode TgPetService::levelMode() const {
    return TgData::instance().mLevelMode;
}

void TgPetService::setState(int state) {
    // The in-game interface's numbers are the care states' own; it sets 1 as the pet screen
    // closes.
    if (state == TgData::kCareOver)
        TgData::instance().petScreenClosed();
    else
        TgData::instance().mCareState = static_cast<TgData::CareState>(state);
}

bool TgPetService::hasActivePets() const {
    return TgData::instance().hasActivePets();
}

void TgPetService::enterTamaMode(const std::string& levelName) {
    TgData::instance().enterTamaMode(levelName);
}

void TgPetService::startLevel(PetMode mode, const std::string& levelName) {
    TgData::instance().startLevel(mode, levelName);
}

int TgPetService::state() const {
    return TgData::instance().mCareState;
}

std::unique_ptr<CellPhonePetView> TgPetService::createPhoneView(const Kit::Rect& screen,
                                                                const XmlNode& element, int mode) {
    auto view = std::make_unique<TgCellPhoneView>();
    // The mode and the screen rectangle are used while loading, so the view is filled before the
    // caller gets it.
    view->loadPetAnims(element, TgData::instance(), mode, screen);
    return view;
}

void TgPetService::subscribe(CellPhonePetView* view, int lowerExclusive, int upperExclusive) {
    // The view type is cast across to the listener interface; a view that is not a listener, or a
    // null one, is skipped without a message.
    if (auto* listener = dynamic_cast<Messaging::MessageListener*>(view))
        TgData::instance().subscribeRange(lowerExclusive, upperExclusive, false, listener);
}

void TgPetService::unsubscribe(CellPhonePetView* view) {
    if (auto* listener = dynamic_cast<Messaging::MessageListener*>(view))
        TgData::instance().unsubscribeAll(listener);
}

bool TgPetService::hasFoundReaction(const std::string& levelName, const std::string& objectName) {
    return TgData::instance().findItem(levelName, objectName) != nullptr;
}

void TgPetService::reactToFound(const std::string& levelName, ispy::Object* object) {
    // collectItem takes the object name before the level name, the reverse of findItem above; both
    // are strings, so a swap would still compile.
    if (object != nullptr) TgData::instance().collectItem(object->mName, levelName, object);
}

namespace {

// Holds the name and not a TgPet pointer. When no pet has that name, the setters do nothing and
// the mood question answers false.
class ScriptPetAdapter final : public ScriptPet {
public:
    explicit ScriptPetAdapter(std::string name) : mName(std::move(name)) {}
    void setGrowthOn(bool on) override {
        if (TgPet* pet = find()) pet->mGrowthOn = on;
    }
    [[nodiscard]] bool shortMoodChangesAllowed() const override {
        const TgPet* pet = find();
        return pet != nullptr && pet->mShortMoodChangesAllowed;
    }
    void setShortMoodChangesAllowed(bool allowed) override {
        if (TgPet* pet = find()) pet->mShortMoodChangesAllowed = allowed;
    }
    void setHappiness(float value, bool updateMood) override {
        if (TgPet* pet = find()) pet->setHappiness(value, updateMood);
    }
    void addHappiness(float delta) override {
        if (TgPet* pet = find()) pet->addHappiness(delta);
    }

private:
    [[nodiscard]] TgPet* find() const { return TgData::instance().findPet(mName); }
    std::string mName;
};

} // namespace

ScriptPet* TgScriptService::findPet(const std::string& name) {
    if (petFeatureOff || TgData::instance().findPet(name) == nullptr) return nullptr;
    // Adapters are made on first request and not erased while the service lives, so a script may
    // keep the pointer even if the pet goes away meanwhile.
    std::unique_ptr<ScriptPet>& adapter = mPets[name];
    if (!adapter) adapter = std::make_unique<ScriptPetAdapter>(name);
    return adapter.get();
}

PetStateView* TgScriptService::findPetState(const std::string& name) {
    auto* view = dynamic_cast<TgFeedingView*>(currentFeedingView());
    // Null can mean no feeding view, no record of that name, or a record whose pet has no state
    // layer.
    PetRecord* record = view != nullptr ? view->findPetRecord(name) : nullptr;
    return record != nullptr ? record->mStateLayer : nullptr;
}

void TgScriptService::addTooltip(const TamaMessageParams& params) {
    auto* view = dynamic_cast<TgFeedingView*>(currentFeedingView());
    if (PetToolTipHolder* holder = view != nullptr ? view->getTooltipHolder() : nullptr)
        holder->addTooltip(params);
}

void TgScriptService::ensurePetData() {
    (void)TgData::instance();
}

std::unique_ptr<FirstCutsceneWidget> TgPetService::createFirstCutscene() {
    return std::make_unique<FirstTamaCutsceneEffect>();
}

std::unique_ptr<PetOpenEffect> TgPetService::createOpenEffect(C2InterfaceElements* elements,
                                                              const std::string& path, Kit::Widget* entry) {
    auto effect = std::make_unique<TamaOpenEffect>();
    effect->init(elements, path, entry);
    return effect;
}

} // namespace TamagotchiStuff

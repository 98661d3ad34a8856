#pragma once

// The pet data as the rest of the game reaches it: the application's pet service (made by
// TbApp::Init while the pet feature is on), the in-game interface's pet data, the phone's pet
// data, the hidden-object board's found-object hooks and pet message queue, and the scene
// scripts' pet service. All of them answer from TgData::instance().
//
// The process-wide seams (setInterfacePetData, setCellPhonePetData, setTbInterfacePetHooks,
// the board's pet message queue) are installed by TgPetService's constructor and taken out by
// its clear (and destructor): with the feature off no service is made and the game runs as
// without a pet. The service owns the game's laboratory (the pet entry of the in-game
// interface), answers a TgCellPhoneView for the phone's pet view and a TamaOpenEffect for the
// interface's open effect and a FirstTamaCutsceneEffect for the scene script's first cut-scene.

#include "boards/cell_phone_pet.h"
#include "game/app_wiring.h"
#include "game/pet_service.h"
#include "hidden_object/interface_pet_data.h"
#include "hidden_object/tb_interfaces.h"

#include <map>
#include <memory>
#include <string>

namespace TamagotchiStuff {

class TgFeedingView;

class TgPetService final : public PetService,
                           public InterfacePetData,
                           public CellPhonePetData,
                           public TbInterfacePetHooks {
public:
    TgPetService();
    ~TgPetService() override;

    // PetService
    void loadFromXml(const XmlNode& tamagotchi) override;
    // The late data's laboratory (the pet screen of ordinary levels): built and loaded on the
    // loading thread, once.
    void createLaboratory() override;
    void clear() override;

    // InterfacePetData
    // The laboratory, or null before the late data made it.
    [[nodiscard]] Kit::Widget* petWidget() override;
    // The phone timer (TgData::update), not the pet clock.
    void advanceClock(float seconds) override;
    [[nodiscard]] PetMode levelMode() const override;
    void setState(int state) override;
    [[nodiscard]] bool hasActivePets() const override;
    void enterTamaMode(const std::string& levelName) override;
    void startLevel(PetMode mode, const std::string& levelName) override;
    [[nodiscard]] bool isFeedingView(Kit::Widget* widget) const override;
    void entryCommand(const std::string& command) override;
    void entryClickCommand(const std::string& command) override;
    void openEntry() override;
    void closeEntry() override;
    void leaveEntry() override;
    // A TamaOpenEffect initialised with the three.
    [[nodiscard]] std::unique_ptr<PetOpenEffect>
    createOpenEffect(C2InterfaceElements* elements, const std::string& path, Kit::Widget* entry) override;

    // CellPhonePetData
    [[nodiscard]] int state() const override;
    // A TgCellPhoneView loaded from the element with the pet data's pets, in that mode.
    [[nodiscard]] std::unique_ptr<CellPhonePetView>
    createPhoneView(const Kit::Rect& screen, const XmlNode& element, int mode) override;
    void subscribe(CellPhonePetView* view, int lowerExclusive, int upperExclusive) override;
    void unsubscribe(CellPhonePetView* view) override;

    // TbInterfacePetHooks
    [[nodiscard]] bool hasFoundReaction(const std::string& levelName, const std::string& objectName) override;
    void reactToFound(const std::string& levelName, ispy::Object* object) override;
    // A FirstTamaCutsceneEffect, loaded by the interface that asked.
    [[nodiscard]] std::unique_ptr<FirstCutsceneWidget> createFirstCutscene() override;

    [[nodiscard]] TgFeedingView* laboratory() const { return mLaboratory.get(); }

private:
    void uninstall();
    bool mInstalled = false;
    std::unique_ptr<TgFeedingView> mLaboratory;
};

// The scripts' pets: one adapter per name, which finds the pet afresh at every call, so an
// adapter never outlives the pet it speaks for.
class TgScriptService final : public PetScriptService {
public:
    [[nodiscard]] ScriptPet* findPet(const std::string& name) override;
    // The state layer of the pet's record in the current pet view.
    [[nodiscard]] PetStateView* findPetState(const std::string& name) override;
    // To the current pet view's tooltip holder.
    void addTooltip(const TamaMessageParams& params) override;
    void ensurePetData() override;

private:
    std::map<std::string, std::unique_ptr<ScriptPet>> mPets;
};

} // namespace TamagotchiStuff

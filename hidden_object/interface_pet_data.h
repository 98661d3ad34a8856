#pragma once

// What the in-game interface asks of the virtual pet, which lives above this library: the pet
// data (its pet widget, clock, level mode, state and active pets), the pet entry's commands,
// the open effect and the first pet cut-scene. The pet library implements InterfacePetData and
// installs it with setInterfacePetData; while none is installed the pet feature counts as off
// and every pet step of the interface is skipped.

#include <memory>
#include <string>

namespace Kit {
class Widget;
class WidgetManager;
} // namespace Kit
class C2InterfaceElements;

// The pet's part in a level, told by the in-game interface at every level start.
enum class PetMode : int {
    kNone = 0,      // no pet in the level
    kPetScreen = 1, // an ordinary level: the phone pet calls, the pet screen opens over it
    kPetLevel = 2,  // the pet level itself, played like a hidden-object level
};

// The effect played when the pet view opens; told to close through its button part (id 5).
class PetOpenEffect {
public:
    virtual ~PetOpenEffect() = default;
    virtual void start() = 0;
    virtual void close() = 0;
};

// The first pet cut-scene, set by the game's scene interface script.
class FirstPetCutscene {
public:
    virtual ~FirstPetCutscene() = default;
    [[nodiscard]] virtual bool isChildOf(Kit::WidgetManager* manager) const = 0;
    [[nodiscard]] virtual int stage() const = 0;
    virtual void showCallerTooltip() = 0;
};

class InterfacePetData {
public:
    virtual ~InterfacePetData() = default;
    // The pet's widget (owned by the pet data), or null.
    [[nodiscard]] virtual Kit::Widget* petWidget() = 0;
    virtual void advanceClock(float seconds) = 0;
    [[nodiscard]] virtual PetMode levelMode() const = 0;
    virtual void setState(int state) = 0;
    [[nodiscard]] virtual bool hasActivePets() const = 0;
    virtual void enterTamaMode(const std::string& levelName) = 0;
    virtual void startLevel(PetMode mode, const std::string& levelName) = 0;
    // Whether the widget is the laboratory feeding view.
    [[nodiscard]] virtual bool isFeedingView(Kit::Widget* widget) const = 0;

    // The pet entry's own operations.
    virtual void entryCommand(const std::string& command) = 0;
    virtual void entryClickCommand(const std::string& command) = 0;
    virtual void openEntry() = 0;
    // Told to close; its scene interface ends its running found-object flights.
    virtual void closeEntry() = 0;
    // Told to leave before it is taken off the board.
    virtual void leaveEntry() = 0;

    // A new open effect initialised with the interface, the file and the pet entry, or null.
    [[nodiscard]] virtual std::unique_ptr<PetOpenEffect>
    createOpenEffect(C2InterfaceElements* elements, const std::string& path, Kit::Widget* entry) = 0;
};

// The installed pet data (not owned), or null while the pet feature is off.
[[nodiscard]] InterfacePetData* interfacePetData();
void setInterfacePetData(InterfacePetData* data);

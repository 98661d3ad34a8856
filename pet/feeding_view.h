#pragma once

// What the pet model asks of the pet view of the current board (the laboratory): exactly the
// calls the model makes, so the model stays testable with a recording view and the
// laboratory can come later without the model knowing its board.

#include "hidden_object/interface_pet_data.h"

#include <string>

namespace ispy {
class Level;
class Object;
} // namespace ispy
namespace Messaging {
class MessageListener;
}

namespace TamagotchiStuff {

class TgItem;

// The pet's part in a level (hidden_object/interface_pet_data.h). The in-game interface tells it
// at every level start (InterfacePetData::startLevel, the pet view's setViewMode); the phone,
// below the in-game interface, hands on its number (CellPhonePetData::createPhoneView), which the
// phone view takes back into a PetMode.
using PetMode = ::PetMode;

class FeedingView {
public:
    virtual ~FeedingView() = default;
    // Told at every level start.
    virtual void setViewMode(PetMode mode) = 0;
    virtual void clearPetInventories() = 0;
    // After the inventory rebuild: the inventories scroll back to their start.
    virtual void scrollInventoriesBack() = 0;
    // The scene level that owns the inventory objects the model makes; null: none are made.
    [[nodiscard]] virtual ispy::Level* sceneLevel() = 0;
    virtual void addPetItem(ispy::Object* object, TgItem* item) = 0;
    // The feeding tutorial: whether it runs and its current step.
    [[nodiscard]] virtual bool tutorialRunning() const = 0;
    [[nodiscard]] virtual int tutorialStep() const = 0;
    // The view's in-game interface lets go of the item the cursor carries.
    virtual void dropHeldItem() = 0;
    // Receives the pets' "new idea" messages; may be null.
    [[nodiscard]] virtual Messaging::MessageListener* messageListener() = 0;
};

// The pet view of the application's current board: the installed view (the laboratory puts
// itself here while it is shown), else the current widget when it is a pet view, else the
// game's laboratory (the pet screen of ordinary levels, which holds the pet items while it
// is closed), else null.
[[nodiscard]] FeedingView* currentFeedingView();
void installFeedingView(FeedingView* view);
// The installed view alone (null when none is installed).
[[nodiscard]] FeedingView* installedFeedingView();
// The game's laboratory, set by the pet service that owns it; null: none.
void setLaboratoryView(FeedingView* view);
[[nodiscard]] FeedingView* laboratoryView();

} // namespace TamagotchiStuff

#pragma once

// ispy::SceneInterface: what a scene's objects, levels and actions ask of the screen that
// shows the scene (its task list, inventory, messages, hover handling and sublocations). The
// game's scene screen implements it; the level holds a pointer to it (not owned).

#include <string>

namespace ispy {

class Level;
class Object;

class SceneInterface {
public:
    virtual ~SceneInterface() = default;

    [[nodiscard]] virtual Level* getCurrentLevel() const = 0;
    virtual void setCurrentLevel(Level* level) = 0;
    // Shows or hides the named sublocation of the current level.
    virtual void setSublocationShown(const std::string& name, bool shown) = 0;
    // The object counts as found for its task.
    virtual void taskObjectFound(Object* object) = 0;
    // The object of that name in the current level (or the scene's other levels), or null.
    [[nodiscard]] virtual Object* findObject(const std::string& name) const = 0;
    // An object's hover or click message: the object, a text id and a sound id.
    virtual void showMessage(Object* object, const std::string& message, const std::string& sound) = 0;
    // A message by text id alone.
    virtual void showMessage(const std::string& message) = 0;
    virtual void addToInventory(const std::string& name) = 0;
    virtual void removeFromInventory(const std::string& name) = 0;
    // Runs the named function of the scene; true when something ran.
    virtual bool callFunction(const std::string& name) = 0;
    // The name of the sublocation shown, or empty.
    [[nodiscard]] virtual std::string currentSublocation() const = 0;
    // Switches the hover updates (object under the cursor, hover messages) on or off; a
    // positive timeout switches them back on after that many seconds.
    virtual void setHoverUpdates(bool enabled, float timeout) = 0;
    virtual void setSpotActive(const std::string& name, bool active) = 0;
    // The item held on the cursor goes back to the inventory.
    virtual void dropHeldItem() = 0;
    [[nodiscard]] virtual bool hasItem(const std::string& name) const = 0;
    // The object of the inventory item of that name, or null.
    [[nodiscard]] virtual Object* findItem(const std::string& name) const = 0;
};

} // namespace ispy

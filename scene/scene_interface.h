#pragma once

// ispy::SceneInterface: what a scene's objects, levels and actions ask of the screen that
// shows the scene (its task list, inventory, messages, hover handling and sublocations). The
// game's scene screen implements it; the level holds a pointer to it (not owned).

#include <string>

namespace Kit {
class Graphics;
}

namespace ispy {

class Level;
class Object;
class SubLocationBase;
class SublocationHandler;

class SceneInterface {
public:
    virtual ~SceneInterface() = default;

    [[nodiscard]] virtual Level* getCurrentLevel() const = 0;
    virtual void setCurrentLevel(Level* level) = 0;
    // The level has shown or hidden one of its sublocations (after the sublocation's own
    // set-shown operation): the interface keeps its list of open sublocations.
    virtual void setSublocationShown(SubLocationBase* sublocation, bool shown) = 0;
    // One found object of the named task goes to the scene's task list (progress and the
    // task flags); the object may be null.
    virtual void taskObjectFound(const std::string& task, Object* object) = 0;
    // The object of that name in the current level (or the scene's other levels), or null.
    [[nodiscard]] virtual Object* findObject(const std::string& name) const = 0;
    // The object is found as if the player had clicked it (its found effect and task
    // progress); false for null and for an object with neither inventory data nor a clicker.
    virtual bool findObject(Object* object) = 0;
    // An object's hover or click message: the object, a text id and a sound id.
    virtual void showMessage(Object* object, const std::string& message, const std::string& sound) = 0;
    // A message by text key (resolved by the interface), for the object or none.
    virtual void showMessage(Object* object, const std::string& message) = 0;
    // The object joins the inventory when it has inventory data.
    virtual void addToInventory(Object* object) = 0;
    // The item leaves the inventory (put back first when it is the held item).
    virtual void itemRemoved(Object* object) = 0;
    // Runs the scene operation registered under the name with the object and the parameter
    // text; an unknown name does nothing.
    virtual void callFunction(const std::string& name, Object* object, const std::string& params) = 0;
    // The name of the open sublocation (the last opened and not yet closed), or empty.
    [[nodiscard]] virtual std::string currentSublocation() const = 0;
    // Hover tracking (the object under the cursor recomputed at every update, with its hover
    // messages) and its timeout in seconds.
    [[nodiscard]] virtual bool isHoverTracking() const = 0;
    virtual void setHoverTracking(bool enabled) = 0;
    virtual void setHoverTrackingTime(float seconds) = 0;
    // The click spot's switch.
    virtual void setSpotActive(bool active) = 0;
    // Of the interface's inventory: the held item goes back into the inventory; whether it
    // holds an item of that name; the object of that item, or null.
    virtual void dropHeldItem() = 0;
    [[nodiscard]] virtual bool hasItem(const std::string& name) const = 0;
    [[nodiscard]] virtual Object* findItem(const std::string& name) const = 0;
    // The screen's handler of sublocations opening and closing, or null.
    [[nodiscard]] virtual SublocationHandler* getSublocationHandler() const = 0;
    // Draws the scene as the screen shows it (a sublocation's fader takes its picture of the
    // scene from here). Here: the current level, when there is one.
    virtual void draw(Kit::Graphics* g);
};

} // namespace ispy

#pragma once

// ispy::Inventory: what the scene interface asks of the inventory panel that holds the items
// the player picked up. The operations keep the panel's slot order; every base form does
// nothing or answers null, 0 or false, so a scene can run with the base (or no) inventory.
// The game's inventory page implements it.

#include "base/geometry.h"

#include <string>

namespace ispy {

class Level;
class Object;

class Inventory {
public:
    // The items the level starts with.
    virtual void collectLevelItems(Level* level) {}
    virtual ~Inventory() = default;
    // The object joins the panel (its entry, or a new one).
    virtual void addObject(Object* object) {}
    // The item leaves the panel; the answer is the next item of the same kind, which the
    // player then holds at once, or null.
    virtual Object* removeObject(Object* object) { return nullptr; }
    // The same as the first form; the flag is the panel's own.
    virtual void addObject(Object* object, bool blink) { addObject(object); }
    // The held item goes back into the panel; nothing is held afterwards.
    virtual void dropHeldItem() {}
    // The held item's cursor picture is attached again.
    virtual void reattachCursorPicture() {}
    // Where a found item flies (screen coordinates).
    [[nodiscard]] virtual Kit::Point getFlyTarget(Object* object) { return {0, 0}; }
    [[nodiscard]] virtual Kit::Point getOrigin() { return {0, 0}; }
    // While an item is held: whether the pointer is over the play area.
    virtual void setPointerInPlayArea(bool inPlayArea) {}
    // Drops the entries no task needs any more (the refresh after a find).
    virtual void purgeObjects() {}
    // The item the player holds, or null.
    [[nodiscard]] virtual Object* getHeldObject() { return nullptr; }
    // The item of that name in the panel, or null.
    [[nodiscard]] virtual Object* findItem(const std::string& name) { return nullptr; }
    // The item is marked as the one on the cursor.
    virtual void setHeldObject(Object* object) {}
    // Whether the panel holds an item of that name.
    [[nodiscard]] virtual bool hasItem(const std::string& name) { return false; }
};

} // namespace ispy

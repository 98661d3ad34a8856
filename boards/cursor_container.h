#pragma once

// The game's cursor set. Every cursor has an integer id; seventeen ids carry built-in names
// that match the application's cursor numbers, and "./globals.xml" `Cursors` adds or replaces
// cursors. A cursor shows itself in one of three ways: as a system cursor, as an image the
// display draws at the polled cursor position, or as a graphic the cursor widget draws on top
// of the widget tree (boards/cursor_widget.h).
//
// Cursors::CursorContainer keeps the cursors, their names, aliases (one id shown as another),
// the current id, a freeze switch (the wrong-click penalty) and a one-level lock that hides
// the cursor for a while. Everything runs on the main thread.

#include "effects/graphic.h"
#include "platform/cursor.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class XmlNode;

namespace graphic {
class AnimatedImageGraphic;
}

namespace Cursors {

// What a cursor needs of the application and the display to become the visible one, and how
// pictures named in the cursor file are made. The application's side is AppCursorHost
// (boards/app_cursor_service.h); tests record.
class CursorHost {
public:
    virtual ~CursorHost() = default;
    // The system's predefined cursor of a system id (IDC_ARROW ...).
    [[nodiscard]] virtual platform::CursorHandle systemCursor(int systemId) = 0;
    // A ".cur" file (a data path); the arrow when it cannot be read.
    [[nodiscard]] virtual platform::CursorHandle loadCursorFile(const std::string& path) = 0;
    // The system cursor over the window; None shows none.
    virtual void setSystemCursor(platform::CursorHandle cursor) = 0;
    // The image the display draws at the cursor position (null: none); true when it changed.
    virtual bool setDisplayCursorImage(const boost::intrusive_ptr<Kit::Image>& image) = 0;
    // Whether a system cursor is what the player sees.
    virtual void setSystemCursorShown(bool shown) = 0;
    // The display's cursor image changed: the next frame must be presented.
    virtual void cursorImageChanged() = 0;
    // The application's set-cursor operation (the lock asks for cursor 11 and back).
    virtual void requestCursor(int id) = 0;
    // The size (width and height) of the pictures the display draws itself.
    [[nodiscard]] virtual int displayCursorSize() const { return 96; }
    // A still picture of a data path, or an animation of an ".xml" file; null when the file
    // does not load.
    [[nodiscard]] virtual graphic::GraphicPtr loadImageGraphic(const std::string& path);
    [[nodiscard]] virtual graphic::GraphicPtr loadAnimatedGraphic(const std::string& path);
};

// How a cursor is shown (bits of its mode).
enum CursorMode : int {
    kSystemCursor = 1,  // a system cursor
    kWidgetGraphic = 2, // a graphic drawn by the cursor widget
    kDisplayImage = 4,  // an image drawn by the display
};

// The ids with built-in names.
enum BuiltInCursor : int {
    kPointer = 0,
    kHand = 1,
    kDrag = 2,
    kText = 3,
    kCircleSlash = 4,
    kSizeAll = 5,
    kSizeNeSw = 6,
    kSizeNs = 7,
    kSizeNwSe = 8,
    kSizeWe = 9,
    kWait = 10,
    kNone = 11,
    kCustom = 12,
    kClickUp = 13,
    kClickDown = 14,
    kStop = 15,
    kUpArrow = 121,
};

// The system cursor shown for an id in system mode when the cursor has no handle of its own
// (0 for "none" and "custom": no cursor).
[[nodiscard]] int systemCursorIdFor(int id);

class Cursor {
public:
    Cursor() = default;
    virtual ~Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Stores all six (the references replace the earlier ones).
    virtual void init(int id, platform::CursorHandle handle, boost::intrusive_ptr<Kit::Image> image, int hotX,
                      int hotY, graphic::GraphicPtr graphic);
    // The graphic when it is an animation, else null.
    [[nodiscard]] virtual graphic::AnimatedImageGraphic* getAnimatedGraphic() const;
    [[nodiscard]] virtual boost::intrusive_ptr<Kit::Image> getCursorImage() const { return mImage; }
    [[nodiscard]] virtual std::pair<int, int> getHotSpot() const { return {mHotX, mHotY}; }
    [[nodiscard]] virtual graphic::GraphicPtr getGraphic() const { return mGraphic; }
    [[nodiscard]] virtual graphic::GraphicPtr& graphicSlot() { return mGraphic; }
    // Makes the cursor the visible one.
    virtual void activate(CursorHost& host);

    // The override mode when it is not 0, else the own mode.
    [[nodiscard]] int effectiveMode() const { return mOverrideMode != 0 ? mOverrideMode : mOwnMode; }

    int mId = -1;
    int mOwnMode = 0;
    // 0: the own mode; kSystemCursor while custom cursors are off.
    int mOverrideMode = 0;
    platform::CursorHandle mHandle = platform::CursorHandle::None;
    boost::intrusive_ptr<Kit::Image> mImage;
    int mHotX = 0;
    int mHotY = 0;
    graphic::GraphicPtr mGraphic;
};

class CursorContainer {
public:
    // Bit 0 of mFlags: the container's cursor is what the player sees (set and cleared when
    // the application enforces the cursor; a screen capture clears it while it reads).
    static constexpr std::uint32_t kCustomActive = 1;
    // Ids given to names that are not registered start here.
    static constexpr int kFirstFreeId = 16;

    // The host must outlive the container.
    explicit CursorContainer(CursorHost& host);
    virtual ~CursorContainer();
    CursorContainer(const CursorContainer&) = delete;
    CursorContainer& operator=(const CursorContainer&) = delete;

    // The seventeen built-in names under their ids.
    virtual void registerBuiltInNames();

    // Forgets every cursor, name and alias; the state returns to that of construction.
    void clear();
    // Builds the cursors of a `Cursors` element; afterwards every built-in id without a
    // cursor has a default system cursor.
    void loadFromXml(const XmlNode& cursors);

    // The only way to change the visible cursor. Ignored while frozen; with refreshOnly only
    // the current id is shown again; an alias replaces the id; an id without a cursor changes
    // nothing. While locked the id becomes current without being shown.
    void setCursor(int id, bool refreshOnly);

    [[nodiscard]] int idOf(const std::string& name) const;
    // The first name registered for the id, or "".
    [[nodiscard]] std::string nameOf(int id) const;
    [[nodiscard]] bool isBuiltInId(int id) const;
    // Registers the name for the id (a name registered before moves to the new id).
    void registerName(const std::string& name, int id);

    // Every request for `id` shows `other`.
    void setAlias(int id, int other) { mAliases[id] = other; }
    void removeAlias(int id) { mAliases.erase(id); }
    [[nodiscard]] int aliasOf(int id) const;

    // The lock: taken by the application (BaseApp::beginCursorOverride) with the id that was
    // current; releasing it shows that id again when the current one moved on meanwhile.
    void takeLock(int savedId);
    void releaseLock();
    [[nodiscard]] bool isLocked() const { return mLockCount > 0; }

    // Custom cursors on: every cursor its own mode; off: system cursors. The current cursor is
    // shown again.
    void setCustomCursors(bool on);

    [[nodiscard]] Cursor* getCurrentCursor() const { return findCursor(mCurrentId); }
    [[nodiscard]] Cursor* findCursor(int id) const;
    [[nodiscard]] std::size_t cursorCount() const { return mCursors.size(); }
    [[nodiscard]] CursorHost& host() const { return mHost; }

    int mCurrentId = -1;
    std::uint32_t mFlags = 0;
    // While set every setCursor request is ignored (a penalty holds its cursor).
    bool mFrozen = false;
    bool mCustomEnabled = true;
    int mSavedId = 0;
    int mLockCount = 0;
    int mNextFreeId = kFirstFreeId;

private:
    // One "Cursor" element; null when it names no id.
    std::unique_ptr<Cursor> readCursor(const XmlNode& node);

    CursorHost& mHost;
    std::map<std::string, int> mNames;
    // Names in registration order, for nameOf.
    std::vector<std::pair<std::string, int>> mNameOrder;
    std::vector<int> mBuiltInIds;
    std::map<int, std::unique_ptr<Cursor>> mCursors;
    std::map<int, int> mAliases;
};

} // namespace Cursors

/*
 * Builds the cursors of a "Cursors" element and makes one of them the visible one through the
 * host. registerBuiltInNames has to run before loadFromXml, which resolves names against that
 * table and then gives built-in ids without a cursor a default one. A request enters at setCursor,
 * which settles the alias and the current id, and Cursor::activate turns the cursor's effective
 * mode into calls on the host. Freezing drops requests altogether, while the lock still records
 * the requested id and leaves the showing to releaseLock.
 */
#include "boards/cursor_container.h"

#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "platform/debug_output.h"
#include "platform/window_messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Cursors {

namespace {

struct BuiltInName {
    const char* name;
    int id;
};

constexpr BuiltInName kBuiltInNames[] = {
    {"pointer", kPointer},
    {"hand", kHand},
    {"drag", kDrag},
    {"text", kText},
    {"circle_slash", kCircleSlash},
    {"sizeall", kSizeAll},
    {"sizenesw", kSizeNeSw},
    {"sizens", kSizeNs},
    {"sizenwse", kSizeNwSe},
    {"sizewe", kSizeWe},
    {"wait", kWait},
    {"none", kNone},
    {"custom", kCustom},
    {"clickup", kClickUp},
    {"clickdown", kClickDown},
    {"stop", kStop},
    {"uparrow", kUpArrow},
};

bool endsWithXml(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for bytes above 127.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".xml";
}

} // namespace

int systemCursorIdFor(int id) {
    switch (id) {
    case kPointer:
        return platform::IDC_ARROW;
    case kHand:
    case kDrag:
    case kClickUp:
        return platform::IDC_HAND;
    case kText:
        return platform::IDC_IBEAM;
    case kCircleSlash:
        return platform::IDC_NO;
    case kSizeAll:
        return platform::IDC_SIZEALL;
    case kSizeNeSw:
        return platform::IDC_SIZENESW;
    case kSizeNs:
        return platform::IDC_SIZENS;
    case kSizeNwSe:
        return platform::IDC_SIZENWSE;
    case kSizeWe:
        return platform::IDC_SIZEWE;
    case kWait:
        return platform::IDC_WAIT;
    // Callers read 0 as "no cursor" and pass the None handle on instead of asking the host for a
    // system cursor.
    case kNone:
    case kCustom:
        return 0;
    case kUpArrow:
        return platform::IDC_UPARROW;
    // kClickDown, kStop and ids handed out to new names end here and get the arrow.
    default:
        return platform::IDC_ARROW;
    }
}

// --- CursorHost -------------------------------------------------------------------------------

graphic::GraphicPtr CursorHost::loadImageGraphic(const std::string& path) {
    graphic::GraphicPtr picture(new graphic::ImageGraphic(path));
    return picture->getImage() ? picture : nullptr;
}

graphic::GraphicPtr CursorHost::loadAnimatedGraphic(const std::string& path) {
    boost::intrusive_ptr<graphic::AnimatedImageGraphic> animation(new graphic::AnimatedImageGraphic);
    animation->loadFile(path, "");
    // An animation still empty after loading counts as a failed load; the local pointer then
    // releases it.
    if (animation->mAnimation.isEmpty()) return nullptr;
    return animation;
}

// --- Cursor -----------------------------------------------------------------------------------

void Cursor::init(int id, platform::CursorHandle handle, boost::intrusive_ptr<Kit::Image> image, int hotX,
                  int hotY, graphic::GraphicPtr graphic) {
    mId = id;
    mHandle = handle;
    mImage = std::move(image);
    mHotX = hotX;
    mHotY = hotY;
    mGraphic = std::move(graphic);
}

graphic::AnimatedImageGraphic* Cursor::getAnimatedGraphic() const {
    return dynamic_cast<graphic::AnimatedImageGraphic*>(mGraphic.get());
}

// The widget bit is tested first, so it wins if both picture bits are set. A mode with neither
// picture bit, 0 included, is shown as a system cursor.
void Cursor::activate(CursorHost& host) {
    const int mode = effectiveMode();
    if ((mode & kWidgetGraphic) != 0) {
        host.setSystemCursor(platform::CursorHandle::None);
        host.setSystemCursorShown(false);
        // The host reports whether the image really changed, so a new frame is asked for only when
        // there is something different to present.
        if (host.setDisplayCursorImage(nullptr)) host.cursorImageChanged();
        if (graphic::AnimatedImageGraphic* animation = getAnimatedGraphic()) animation->play();
    } else if ((mode & kDisplayImage) != 0) {
        if (host.setDisplayCursorImage(mGraphic ? mGraphic->getImage() : nullptr)) host.cursorImageChanged();
        host.setSystemCursor(platform::CursorHandle::None);
        host.setSystemCursorShown(false);
    } else {
        if (host.setDisplayCursorImage(nullptr)) host.cursorImageChanged();
        // A handle of the cursor's own goes before the system cursor derived from its id.
        if (mHandle != platform::CursorHandle::None) {
            host.setSystemCursor(mHandle);
        } else {
            const int systemId = systemCursorIdFor(mId);
            host.setSystemCursor(systemId == 0 ? platform::CursorHandle::None : host.systemCursor(systemId));
        }
        host.setSystemCursorShown(true);
    }
}

// --- CursorContainer --------------------------------------------------------------------------

CursorContainer::CursorContainer(CursorHost& host) : mHost(host) {}

CursorContainer::~CursorContainer() = default;

void CursorContainer::registerBuiltInNames() {
    for (const BuiltInName& entry : kBuiltInNames) {
        registerName(entry.name, entry.id);
        // The test keeps the id list free of duplicates when the names are registered again.
        if (!isBuiltInId(entry.id)) mBuiltInIds.push_back(entry.id);
    }
}

// Built-in names and ids go too, so registerBuiltInNames must run again before the next load. The
// host is not called, and mCustomEnabled keeps its value, which cursors loaded later follow.
void CursorContainer::clear() {
    mCursors.clear();
    mNames.clear();
    mNameOrder.clear();
    mBuiltInIds.clear();
    mAliases.clear();
    mNextFreeId = kFirstFreeId;
    mCurrentId = -1;
    mFrozen = false;
    mSavedId = 0;
    mLockCount = 0;
}

void CursorContainer::registerName(const std::string& name, int id) {
    mNames[name] = id;
    // Dropping the old entry keeps one entry per name and moves the name to the end, so nameOf no
    // longer finds it under its former id.
    std::erase_if(mNameOrder, [&](const auto& entry) { return entry.first == name; });
    mNameOrder.emplace_back(name, id);
}

int CursorContainer::idOf(const std::string& name) const {
    const auto it = mNames.find(name);
    return it == mNames.end() ? -1 : it->second;
}

std::string CursorContainer::nameOf(int id) const {
    for (const auto& [name, namedId] : mNameOrder)
        if (namedId == id) return name;
    return {};
}

bool CursorContainer::isBuiltInId(int id) const {
    return std::find(mBuiltInIds.begin(), mBuiltInIds.end(), id) != mBuiltInIds.end();
}

// Follows one step only: with 1 shown as 2 and 2 shown as 3, asking for 1 gives 2.
int CursorContainer::aliasOf(int id) const {
    const auto it = mAliases.find(id);
    return it == mAliases.end() ? id : it->second;
}

// The container keeps ownership; the pointer dangles once clear runs or a load replaces that id.
Cursor* CursorContainer::findCursor(int id) const {
    const auto it = mCursors.find(id);
    return it == mCursors.end() ? nullptr : it->second.get();
}

// "id" goes before "name". A cursor whose picture fails to load is still returned; null is only
// for an element that yields no id.
std::unique_ptr<Cursor> CursorContainer::readCursor(const XmlNode& node) {
    auto cursor = std::make_unique<Cursor>();
    platform::CursorHandle handle = platform::CursorHandle::None;
    bool hasHotSpot = false;
    IntPair hotSpot;
    graphic::GraphicPtr picture;
    int mode = 0;

    int id = -1;
    if (node.hasAttribute("id")) {
        id = node.getInt("id");
        char name[32];
        std::snprintf(name, sizeof name, "CurId_%d", id);
        registerName(name, id);
        // Names that come later get ids above every id given so far (this one included), and
        // never one below the first free id: a new name must not take over a built-in cursor.
        int largest = id;
        for (const auto& entry : mCursors)
            largest = std::max(largest, entry.first);
        // With no larger ids present, id 5 leaves the next free id at 16, while id 20 moves it to
        // 21.
        mNextFreeId = std::max(mNextFreeId, largest + 1);
    } else if (node.hasAttribute("name")) {
        const std::string name = node.getString("name");
        id = idOf(name);
        // A name already known keeps its id, so an element named "hand" replaces cursor 1 once the
        // built-in names are registered. An unknown name takes the next free id.
        if (id == -1) {
            id = mNextFreeId++;
            registerName(name, id);
        }
    }
    if (id == -1) return nullptr;

    if (node.hasAttribute("img")) {
        const std::string path = node.getString("img");
        if (endsWithXml(path)) {
            picture = mHost.loadAnimatedGraphic(path);
            mode |= kWidgetGraphic;
        } else {
            picture = mHost.loadImageGraphic(path);
            const int size = mHost.displayCursorSize();
            // The display draws only pictures of exactly its own size: with the default of 96, a
            // 96 by 96 picture goes to the display and a 96 by 64 one to the cursor widget.
            if (picture && picture->getWidth() == size && picture->getHeight() == size)
                mode = kDisplayImage;
            else
                mode |= kWidgetGraphic;
        }
    } else {
        mode = kSystemCursor;
    }
    if (node.hasAttribute("hotSpot")) {
        hotSpot = parseIntPair(node.getString("hotSpot"));
        hasHotSpot = true;
    }
    // This sets only the handle, not the mode, so next to an "img" it matters when custom cursors
    // are off and the system cursor is shown.
    if (node.hasAttribute("winCursorId")) {
        const int windowsId = idOf(node.getString("winCursorId"));
        if (windowsId != -1 && isBuiltInId(windowsId)) {
            const int systemId = systemCursorIdFor(windowsId);
            handle = systemId == 0 ? platform::CursorHandle::None : mHost.systemCursor(systemId);
        }
    }
    // Read last so that the file overrides both the handle from "winCursorId" and the mode chosen
    // for "img".
    if (node.hasAttribute("winCursorFile")) {
        handle = mHost.loadCursorFile(node.getString("winCursorFile"));
        mode = kSystemCursor;
    }

    int hotX = 0;
    int hotY = 0;
    if (picture) {
        if (hasHotSpot) {
            // The offset moves the picture so that the hot spot, not its middle, lies on the
            // point the graphic is centred on.
            hotX = picture->getWidth() / 2 - hotSpot.first;
            // For a 64 by 64 picture with the hot spot pair 10 and 20, the offsets are 32 - 10 =
            // 22 and 32 - 20 = 12.
            hotY = picture->getHeight() / 2 - hotSpot.second;
            picture->setOffset(static_cast<float>(hotX), static_cast<float>(hotY));
        }
        // The file gives degrees and the graphic takes radians: 90 becomes about 1.5708.
        if (node.hasAttribute("angle")) picture->setRotation(node.getFloat("angle") * 3.1415927f / 180.0f);
    }
    cursor->init(id, handle, nullptr, hotX, hotY, picture);
    cursor->mOwnMode = mode;
    // A cursor loaded while custom cursors are off must start overridden, as setCustomCursors
    // reaches only those already stored.
    cursor->mOverrideMode = mCustomEnabled ? 0 : kSystemCursor;
    return cursor;
}

// A later element with the same id replaces the earlier cursor. Nothing is activated here, so a
// replaced current cursor appears only when it is next shown.
void CursorContainer::loadFromXml(const XmlNode& cursors) {
    for (XmlNode node = cursors.child("Cursor"); node.isValid(); node.next()) {
        std::unique_ptr<Cursor> cursor = readCursor(node);
        if (!cursor) continue;
        const int id = cursor->mId;
        mCursors[id] = std::move(cursor);
    }
    for (int id : mBuiltInIds) {
        if (mCursors.count(id) != 0) continue;
        auto cursor = std::make_unique<Cursor>();
        cursor->init(id, platform::CursorHandle::None, nullptr, 0, 0, nullptr);
        cursor->mOwnMode = kSystemCursor;
        cursor->mOverrideMode = mCustomEnabled ? 0 : kSystemCursor;
        mCursors[id] = std::move(cursor);
        platform::OutputDebugString("Creating default cursor \"" + nameOf(id) + "\"\n");
    }
}

void CursorContainer::setCursor(int id, bool refreshOnly) {
    if (mFrozen) return;
    // Compared before the alias is applied: if 2 is current and has just been aliased to 3,
    // refreshing 2 passes this test and switches to 3.
    if (refreshOnly && id != mCurrentId) return;
    id = aliasOf(id);
    if (id == mCurrentId && !refreshOnly) return;
    Cursor* cursor = findCursor(id);
    if (cursor == nullptr) return;
    // Stored before the lock is checked, so that releaseLock can show the latest request.
    mCurrentId = id;
    if (mLockCount > 0) return;
    cursor->activate(mHost);
}

void CursorContainer::takeLock(int savedId) {
    // The lock does not nest: a second call keeps the first saved id, and one release ends it.
    if (mLockCount > 0) return;
    mSavedId = savedId;
    mLockCount = 1;
}

void CursorContainer::releaseLock() {
    if (mLockCount < 1) return;
    // The count must drop before the request below, since setCursor shows nothing while it is
    // above 0.
    if (--mLockCount > 0) return;
    if (mSavedId != mCurrentId) mHost.requestCursor(mSavedId);
    // Needed even when the saved id is still current: setCursor would skip an unchanged id, so the
    // cursor is activated directly.
    if (Cursor* cursor = getCurrentCursor()) cursor->activate(mHost);
}

// Only the override changes, so each cursor's own mode survives and returns when the switch goes
// back on.
void CursorContainer::setCustomCursors(bool on) {
    mCustomEnabled = on;
    for (auto& entry : mCursors)
        entry.second->mOverrideMode = on ? 0 : kSystemCursor;
    if (Cursor* cursor = getCurrentCursor()) cursor->activate(mHost);
}

} // namespace Cursors

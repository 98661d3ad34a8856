/*
 * Keeps a per-thread list of objects that were built but have no owner yet: a caller takes a mark,
 * later objects are noted behind it, adopted ones leave the list, and a failure destroys the rest
 * back to the mark. Also looks up fonts by name through the running app, and holds one map of
 * levels shared by all threads.
 */
#include "serialization/adapters.h"
#include "serialization/archive_levels.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"
#include "scene/layer.h"

#include <algorithm>

namespace quendal::ser {

namespace {

struct Pending {
    const void* mObject;
    void (*mDestroy)(const void*);
};

std::vector<Pending>& pending() {
    thread_local std::vector<Pending> objects;
    return objects;
}

void deleteCounted(const void* object) {
    // The cast from void adjusts no address, so the pointer must have been stored as a
    // basic_counted pointer, as notePending does.
    delete static_cast<const boost::basic_counted*>(object);
}

BaseApp* baseApp() {
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

} // namespace

void notePendingWith(const void* object, void (*destroy)(const void*)) {
    pending().push_back(Pending{object, destroy});
}

void notePending(const boost::basic_counted* object) {
    notePendingWith(object, deleteCounted);
}

std::size_t pendingMark() {
    // A mark is an index: adopting an entry below it shifts later ones down, past its reach.
    return pending().size();
}

void adoptPendingAt(const void* object) {
    auto& objects = pending();
    const auto found = std::find_if(objects.rbegin(), objects.rend(),
                                    [object](const Pending& p) { return p.mObject == object; });
    // base() points one past the match: for index 1 of 3 it gives 2, so next() is needed to erase
    // 1.
    if (found != objects.rend()) objects.erase(std::next(found).base());
}

void adoptPending(const boost::basic_counted* object) {
    adoptPendingAt(object);
}

bool isPendingSince(std::size_t mark, const void* object) {
    const auto& objects = pending();
    for (std::size_t i = mark; i < objects.size(); ++i)
        if (objects[i].mObject == object) return true;
    return false;
}

void dropPendingSince(std::size_t mark) {
    auto& objects = pending();
    while (objects.size() > mark) {
        const Pending object = objects.back();
        // Popped before the destroy call, so a destructor that uses the list finds it consistent.
        objects.pop_back();
        object.mDestroy(object.mObject);
    }
}

std::string fontNameOf(Kit::Font* font) {
    BaseApp* app = baseApp();
    return app != nullptr && font != nullptr ? app->getFontName(font) : std::string();
}

Kit::Font* fontCopyFor(const std::string& name) {
    BaseApp* app = baseApp();
    // The caller owns the released copy.
    return app != nullptr ? app->createFontCopy(name).release() : nullptr;
}

void FontByName::deleteFont() {
    delete mFont;
    mFont = nullptr;
}

std::map<const void*, ispy::Level*>& archiveLevels() {
    static std::map<const void*, ispy::Level*> levels;
    return levels;
}

std::string savedLayerName(const ispy::Layer* layer) {
    return layer != nullptr ? layer->getName() : std::string();
}

ArchiveLevelGuard::~ArchiveLevelGuard() {
    auto& levels = archiveLevels();
    // Restoring the earlier entry lets guards on the same key nest.
    if (mPrevious)
        levels[mKey] = *mPrevious;
    else
        levels.erase(mKey);
}

} // namespace quendal::ser

#include "serialization/adapters.h"
#include "serialization/archive_levels.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"

#include <algorithm>

namespace quendal::ser {

namespace {

std::vector<const boost::basic_counted*>& pending() {
    thread_local std::vector<const boost::basic_counted*> objects;
    return objects;
}

BaseApp* baseApp() { return dynamic_cast<BaseApp*>(Kit::gAppBase); }

} // namespace

void notePending(const boost::basic_counted* object) { pending().push_back(object); }

std::size_t pendingMark() { return pending().size(); }

void adoptPending(const boost::basic_counted* object) {
    auto& objects = pending();
    const auto found = std::find(objects.rbegin(), objects.rend(), object);
    if (found != objects.rend()) objects.erase(std::next(found).base());
}

void dropPendingSince(std::size_t mark) {
    auto& objects = pending();
    while (objects.size() > mark) {
        const boost::basic_counted* object = objects.back();
        objects.pop_back();
        delete object;
    }
}

std::string fontNameOf(Kit::Font* font) {
    BaseApp* app = baseApp();
    return app != nullptr && font != nullptr ? app->getFontName(font) : std::string();
}

Kit::Font* fontCopyFor(const std::string& name) {
    BaseApp* app = baseApp();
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

ArchiveLevelGuard::~ArchiveLevelGuard() {
    auto& levels = archiveLevels();
    if (mPrevious)
        levels[mKey] = *mPrevious;
    else
        levels.erase(mKey);
}

} // namespace quendal::ser

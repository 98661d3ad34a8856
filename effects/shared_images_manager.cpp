/*
 * Serves images by name from a map, loading on a miss, and holds the pointer through which others
 * reach the manager.
 */
#include "effects/shared_images_manager.h"

#include "effects/app_images.h"

namespace tb {

namespace {

SharedImagesManager* gAppManager = nullptr;

} // namespace

SharedImagesManager* GetAppSharedImagesManager() {
    return gAppManager;
}
void SetAppSharedImagesManager(SharedImagesManager* manager) {
    gAppManager = manager;
}

boost::intrusive_ptr<Kit::Image> SharedImagesManager::getImage(const std::string& name) {
    const auto found = mImages.find(name);
    if (found != mImages.end()) return found->second;
    boost::intrusive_ptr<Kit::Image> image = loadImageEx(name, true);
    // A stored null would be found next time and stop the retry.
    if (image) mImages.emplace(name, image);
    return image;
}

} // namespace tb

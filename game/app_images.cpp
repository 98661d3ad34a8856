/*
 * Asks the running application object for pictures and hands them on as counted references.
 * Without an application object each loader answers with an empty reference.
 */
#include "game/app_images.h"

#include "framework/app/kit_app_base.h"
#include "render/display/dd_image.h"

namespace {

// The texture-creation hint loadImageEx leaves on images loaded for a 3D display.
constexpr std::uint32_t kLoadedFor3D = 8;

} // namespace

boost::intrusive_ptr<Kit::Image> loadImageEx(const std::string& path, bool commit) {
    Kit::KitAppBase* app = Kit::gAppBase;
    if (app == nullptr) return {};
    Kit::DDImage* image = app->GetImage(path, commit);
    if (image == nullptr) return {};
    // Or-ed in, so flags already on the image stay as they are.
    if (app->Is3DAccelerated()) image->mTextureFlags |= kLoadedFor3D;
    return boost::intrusive_ptr<Kit::Image>(image);
}

boost::intrusive_ptr<Kit::Image> loadImage(const std::string& path) {
    return loadImageEx(path, true);
}

boost::intrusive_ptr<Kit::Image> getSharedImageByName(const std::string& name) {
    Kit::KitAppBase* app = Kit::gAppBase;
    return app != nullptr ? app->GetSharedImageByName(name) : boost::intrusive_ptr<Kit::Image>();
}

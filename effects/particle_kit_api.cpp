/*
 * Carries out the particle engine's image and drawing calls on the application's shared images and
 * a graphics context. Images from createImage return to the draw calls as plain Image pointers;
 * drawable turns them back into pictures, or into null when nothing can be drawn. The object's
 * lifetime brackets the drawing, since the constructor turns image colorizing on and the
 * destructor turns it off.
 */
#include "effects/particle_kit_api.h"

#include "base/transform2d.h"
#include "effects/particle_system.h"
#include "framework/app/kit_app_base.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"
#include "render/images/image_lib.h"

#include <algorithm>
#include <cstring>

ParticleKitAPI::KitImage::KitImage(Kit::SharedImageRef image, std::string fileName)
    : mImage(image), mFileName(std::move(fileName)) {}

int ParticleKitAPI::KitImage::getWidth() const {
    Kit::Image* picture = mImage.GetImage();
    // The fallback of 1 keeps a caller that divides by the size from dividing by zero.
    return picture ? picture->GetWidth() : 1;
}

int ParticleKitAPI::KitImage::getHeight() const {
    Kit::Image* picture = mImage.GetImage();
    return picture ? picture->GetHeight() : 1;
}

std::unique_ptr<std::uint32_t[]> ParticleKitAPI::KitImage::copyPixels() const {
    Kit::Image* picture = mImage.GetImage();
    if (!picture) return nullptr;
    std::unique_ptr<ImageLib::Image> file = ImageLib::GetImage(mFileName, true);
    // Callers learn the size from getWidth and getHeight, which describe the shared picture, so a
    // buffer with other dimensions would be indexed wrongly.
    if (!file || file->GetBits() == nullptr || file->GetWidth() != picture->GetWidth() ||
        file->GetHeight() != picture->GetHeight())
        return nullptr;
    const std::size_t count =
        static_cast<std::size_t>(file->GetWidth()) * static_cast<std::size_t>(file->GetHeight());
    // The copy below reads count pixels, so a shorter buffer would be read past its end.
    if (file->mBits.size() < count) return nullptr;
    auto pixels = std::make_unique<std::uint32_t[]>(count);
    std::memcpy(pixels.get(), file->GetBits(), count * sizeof(std::uint32_t));
    return pixels;
}

ParticleKitAPI::ParticleKitAPI(Kit::KitAppBase* app, Kit::Graphics* graphics)
    : mApp(app), mGraphics(graphics) {
    if (mGraphics) {
        mGraphics->SetColorizeImages(true);
        mGraphics->SetFastStretch(true);
    }
}

ParticleKitAPI::~ParticleKitAPI() {
    // The context is used once more here, so it has to outlive this object.
    if (mGraphics) mGraphics->SetColorizeImages(false);
}

std::unique_ptr<ParticleSystemAPI::Image> ParticleKitAPI::createImage(const std::string& name) {
    if (!mApp) return nullptr;
    // The name is stored with the image because copyPixels reads the file again by it.
    return std::make_unique<KitImage>(mApp->GetSharedImage(name, ""), name);
}

bool ParticleKitAPI::isImageValid(const Image* image) {
    const auto* kitImage = dynamic_cast<const KitImage*>(image);
    return kitImage && kitImage->image() != nullptr;
}

void ParticleKitAPI::setBlendMode(int mode) {
    // Any mode other than 1 falls back to draw mode 0.
    if (mGraphics) mGraphics->SetDrawMode(mode == 1 ? 1 : 0);
}

void ParticleKitAPI::setColor(float red, float green, float blue, float alpha) {
    if (!mGraphics) return;
    // 0.5 gives 127.5 and so 128; 1.2 gives 306, cut to 255. Rounding saturates first, so a huge
    // value is still a valid int when it is clamped.
    auto channel = [](float value) { return std::clamp(roundToIntSaturating(value * 255.0f), 0, 255); };
    mGraphics->SetColor(Kit::Color(channel(red), channel(green), channel(blue), channel(alpha)));
}

void ParticleKitAPI::fillRect(int x, int y, int width, int height) {
    if (mGraphics) mGraphics->FillRect(x, y, width, height);
}

Kit::Image* ParticleKitAPI::drawable(Image* image) const {
    // Checking the context here lets the image drawing methods use mGraphics without a test of
    // their own once they hold a picture.
    if (!mGraphics) return nullptr;
    auto* kitImage = dynamic_cast<KitImage*>(image);
    return kitImage ? kitImage->image() : nullptr;
}

void ParticleKitAPI::drawImageRect(Image* image, const ParticleRect& dest, const ParticleRect& source) {
    if (Kit::Image* picture = drawable(image))
        mGraphics->DrawImage(picture, Kit::Rect(dest.x, dest.y, dest.width, dest.height),
                             Kit::Rect(source.x, source.y, source.width, source.height));
}

void ParticleKitAPI::drawImageStretched(Image* image, int x, int y, int width, int height) {
    if (Kit::Image* picture = drawable(image)) mGraphics->DrawImage(picture, x, y, width, height);
}

void ParticleKitAPI::drawImageRotatedRect(Image* image, int x, int y, float angle, float scale,
                                          const ParticleRect& source) {
    Kit::Image* picture = drawable(image);
    if (!picture) return;
    Kit::Transform2D transform;
    transform.RotateRad(angle);
    // The factor is the same on both axes, so the picture keeps its proportions and the order of
    // rotation and scaling does not change the result.
    transform.Scale(scale, scale);
    mGraphics->DrawImageTransform(picture, transform,
                                  Kit::Rect(source.x, source.y, source.width, source.height),
                                  static_cast<float>(x), static_cast<float>(y));
}

void ParticleKitAPI::drawImageRotated(Image* image, int x, int y, float angle, float scale) {
    Kit::Image* picture = drawable(image);
    if (!picture) return;
    Kit::Transform2D transform;
    transform.RotateRad(angle);
    transform.Scale(scale, scale);
    mGraphics->DrawImageTransform(picture, transform, static_cast<float>(x), static_cast<float>(y));
}

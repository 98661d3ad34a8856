// graphic_viewer: draws a frame animation and a text graphic into a PNG, without a display.
//
//   graphic_viewer <animation.xml> <font descriptor> <text> <out.png> [seconds]
//
// Run from the game's data folder: image and font paths in the files are relative to it.
// The animation is played for the given seconds (default 0) before the picture is taken.

#include "effects/animated_image_graphic.h"
#include "effects/text_graphics.h"
#include "platform/frame_sink.h"
#include "render/fonts/font_host.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/image_host.h"
#include "render/images/memory_image.h"
#include "render/images/shared_image.h"
#include "swrender/sw_tri.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 200;

// Frame images are loaded straight from files, as there is no application object.
class FileAnimation : public graphic::FrameAnimation {
public:
    boost::intrusive_ptr<Kit::Image> getImageByName(Kit::KitAppBase*, const std::string& name) override {
        boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
        if (!Kit::LoadImageFile(*image, name, true)) {
            std::fprintf(stderr, "graphic_viewer: cannot load image %s\n", name.c_str());
            return {};
        }
        return image;
    }
};

// The fonts' images come from the built-in image host's shared images.
class ViewerFontHost : public Kit::FontHost {
public:
    Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                       bool* isNew) override {
        return Kit::GetImageHost()->GetSharedImage(fileName, variant, isNew);
    }
    void Popup(const std::string& text) override {
        std::fprintf(stderr, "graphic_viewer: %s\n", text.c_str());
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: graphic_viewer <animation.xml> <font descriptor> <text> <out.png> [seconds]\n");
        return 2;
    }
    const float seconds = argc > 5 ? static_cast<float>(std::atof(argv[5])) : 0.0f;
    SWTri_InitDrawFuncs();

    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    std::vector<std::uint32_t> background(static_cast<std::size_t>(kWidth) * kHeight, 0xFF203040u);
    canvas->SetBits(background.data(), kWidth, kHeight, true);
    Kit::Graphics g(canvas.get());

    FileAnimation animation;
    animation.loadFile(argv[1], "");
    if (animation.isEmpty()) {
        std::fprintf(stderr, "graphic_viewer: no frames in %s\n", argv[1]);
        return 1;
    }
    graphic::GraphicPtr animated(new graphic::AnimatedImageGraphic());
    auto& animatedGraphic = static_cast<graphic::AnimatedImageGraphic&>(*animated);
    animatedGraphic.mAnimation = animation;
    animatedGraphic.setCenter(kWidth / 4.0f, kHeight / 2.0f);
    for (float t = 0; t + 0.005f < seconds; t += 0.01f)
        animated->update(0.01f);
    animated->draw(&g);

    ViewerFontHost host;
    Kit::ImageFont font(&host, argv[2]);
    graphic::GraphicPtr text(new graphic::ScaledImageText(&font));
    text->mColor = Kit::Color(255, 255, 255, 255);
    text->setText(std::string(argv[3]));
    text->setCenter(kWidth * 0.65f, kHeight / 2.0f);
    text->setScale(1.25f);
    text->draw(&g);
    if (text->getWidth() == 0) std::fprintf(stderr, "graphic_viewer: the font measured nothing\n");

    if (!platform::WriteArgbPng(argv[4], canvas->GetBits(), kWidth, kHeight, kWidth)) {
        std::fprintf(stderr, "graphic_viewer: cannot write %s\n", argv[4]);
        return 1;
    }
    std::printf("graphic_viewer: frame %d of %d, text %d x %d, written to %s\n",
                animatedGraphic.getCurrentFrame(), animation.getLength(), text->getWidth(), text->getHeight(),
                argv[4]);
    return 0;
}

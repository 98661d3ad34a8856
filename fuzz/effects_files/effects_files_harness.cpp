// Fuzzes the effects library's file readers. The first byte picks the reader, the rest is the
// file's text: an even byte an animation element (loaded, played, drawn and hit-tested), an
// odd byte a spline element (loaded, queried by arc length, edited and saved again).
// Animation frames take their images from a small table instead of the application, and
// "xml" references to other files are dropped so that a run never reads the disk.
#include "effects/animated_image_graphic.h"
#include "effects/natural_cubic_spline.h"
#include "fuzz/reader_probe.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "swrender/sw_tri.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

boost::intrusive_ptr<Kit::MemoryImage> checkerImage(int width, int height) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = (i % 3 == 0) ? 0x00000000u : 0xC0FF8040u;
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->SetBits(bits.data(), width, height, true);
    return image;
}

class FuzzAnimation : public graphic::FrameAnimation {
public:
    boost::intrusive_ptr<Kit::Image> getImageByName(Kit::KitAppBase*, const std::string& name) override {
        if (name.empty() || name[0] == 'x') return {};
        return name[0] == 'b' ? checkerImage(64, 48) : checkerImage(8, 5);
    }
};

void dropFileReferences(TiXmlElement* element) {
    for (; element != nullptr; element = element->NextSiblingElement()) {
        element->RemoveAttribute("xml");
        dropFileReferences(element->FirstChildElement());
    }
}

void fuzzAnimation(XmlDocument& doc) {
    XmlNode node = doc.child("Animation");
    if (!node.isValid()) return;
    dropFileReferences(node.element());
    FuzzAnimation animation;
    animation.load(node);
    graphic::AnimatedImageGraphic graphic;
    graphic.mAnimation = animation;
    graphic.setCenter(20, 20);
    boost::intrusive_ptr<Kit::MemoryImage> canvas = checkerImage(40, 40);
    Kit::Graphics g(canvas.get());
    for (int step = 0; step < 40; ++step) {
        graphic.update(0.037f);
        if (step % 8 == 0) {
            graphic.draw(&g);
            graphic.mAnimation.drawAt(&g, 3, 3);
        }
        (void)graphic.hitTest(20 + step % 7, 20 - step % 5, true, step * 6);
        (void)graphic.hitTestRect(10, 10, step, 7, step % 2 == 0, 40);
        if (step == 20) {
            graphic.setScale(1.5f);
            graphic.setRotation(0.5f);
            graphic.mAnimation.setFrame(step);
        }
    }
    graphic.play();
    graphic.update(10.0f);
}

void fuzzSpline(XmlDocument& doc) {
    XmlNode node = doc.child("NaturalCubicSpline");
    if (!node.isValid()) return;
    im::NaturalCubicSpline spline;
    spline.load(node);
    const float length = spline.getLength();
    for (int i = -1; i <= 12; ++i) {
        const float s = length * static_cast<float>(i) / 10.0f;
        const Kit::Point p = spline.pointAt(s);
        (void)spline.pointAtF(s);
        (void)spline.tangentAt(s);
        (void)spline.lengthAt(p.mX, p.mY);
        (void)spline.findSegment(p.mX, p.mY);
        (void)spline.findPoint(p.mX, p.mY);
        (void)spline.angleAtPoint(i);
    }
    (void)spline.getBounds();
    if (spline.getPointCount() < 64) {
        spline.splitSegment(0);
        spline.splitSegment(spline.getSegmentCount() - 1);
        spline.removePoint(1, true);
    }
    const Kit::Rect bounds = spline.getBounds();
    // The drawing context's own coordinate conversions are not this harness's subject: debug
    // drawing is tried only for splines that lie on a plausible screen.
    const auto onScreen = [](int start, int size) {
        return start > -100000 && start < 100000 && size < 200000;
    };
    const bool drawable = onScreen(bounds.mX, bounds.mWidth) && onScreen(bounds.mY, bounds.mHeight);
    boost::intrusive_ptr<Kit::MemoryImage> canvas = checkerImage(32, 32);
    Kit::Graphics g(canvas.get());
    if (drawable && spline.getPointCount() < 16) spline.drawDebug(&g);
    XmlDocument out;
    spline.saveAsChild(out);
    im::NaturalCubicSpline again;
    again.load(out.child("NaturalCubicSpline"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 64 * 1024) return 0;
    static const bool initialised = [] {
        SWTri_InitDrawFuncs();
        return true;
    }();
    (void)initialised;
    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.xml"))
        return 0;
    if (data[0] % 2 == 0)
        fuzzAnimation(doc);
    else
        fuzzSpline(doc);
    return 0;
}

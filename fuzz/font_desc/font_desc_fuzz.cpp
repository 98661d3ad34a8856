// Feeds arbitrary bytes to the font descriptor reader, once as a file (encoding detection,
// command assembly, every command) and once as a single command text; then builds a font on
// the result and measures and scales it. Every layer image is one 64 × 32 memory image, so the
// image-map commands run too. The sanitizers watch every access.

#include "fuzz/reader_probe.h"
#include "render/fonts/font_data.h"
#include "render/fonts/font_host.h"
#include "render/fonts/image_font.h"
#include "render/images/memory_image.h"
#include "render/images/shared_image.h"

#include "base/critical_section.h"
#include "base/string_utils.h"
#include "fuzz/scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class FuzzHost : public Kit::FontHost {
public:
    Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                       bool* isNew) override {
        return mRegistry.Get(fileName, variant, isNew, mLock, [](const std::string&) -> Kit::Image* {
            auto* image = new Kit::MemoryImage();
            image->Create(64, 32);
            return image;
        });
    }
    void Popup(const std::string& text) override { mShown += text.size(); }

    std::size_t mShown = 0;
    Kit::CriticalSection mLock;
    Kit::SharedImageRegistry mRegistry;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(fuzz_support::ScratchPath("font_desc_fuzz"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    FuzzHost host;
    {
        Kit::ImageFont font(&host, fuzz_support::ScratchPath("font_desc_fuzz"));
        (void)font.StringWidth(L"AVa\x20AC\U0001F600");
        (void)font.GetDefine(L"A");
        font.AddTag("bold");
        font.SetPointSize(font.GetPointSize() * 2 + 1);
        (void)font.StringWidth(L"AV");
        font.SetScale(0.5);
        (void)font.CharWidthKern(L'V', L'A');
    }
    {
        Kit::FontData parser;
        parser.mApp = &host;
        (void)parser.ParseCommandText(
            Kit::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
    }
    return 0;
}

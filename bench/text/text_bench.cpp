// Text drawing with the sample fonts: a 1024 × 768 screen filled with word-wrapped paragraphs
// (Windsor 16, and Windsor 8 with its shadow layer), the same text only measured, and one
// long line at a scaled size.

#include "base/critical_section.h"
#include "render/fonts/font_host.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "render/images/shared_image.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Serves the fonts' image requests through a registry and a lock that the host owns. Popup does
// nothing, so a message from a font neither shows nor holds up a run.
class BenchFontHost : public Kit::FontHost {
public:
    Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                       bool* isNew) override {
        // The loader passed to the registry gives up its MemoryImage with release() only when the
        // file loads. On failure the unique_ptr deletes the image and the loader returns null.
        return mRegistry.Get(fileName, variant, isNew, mLock, [](const std::string& name) -> Kit::Image* {
            auto image = std::make_unique<Kit::MemoryImage>();
            return Kit::LoadImageFile(*image, name, true) ? image.release() : nullptr;
        });
    }
    void Popup(const std::string& text) override {}
    Kit::CriticalSection mLock;
    Kit::SharedImageRegistry mRegistry;
};

const std::wstring kParagraph =
    L"The lighthouse keeper counted the ships that passed the point each evening, and wrote their names "
    L"in a small green book. On stormy nights the ^FFD040^lamp^oldclr^ turned slower, or so it seemed, and "
    L"the gulls sat in rows along the railing. Nobody remembered who had painted the door blue.\n";

// Each of the twelve copies ends in a newline, so the next paragraph starts on a line of its own.
std::wstring ScreenText() {
    std::wstring text;
    for (int i = 0; i < 12; ++i)
        text += kParagraph;
    return text;
}

// Shared body of the two drawing benchmarks. Host, font, screen and text are built before the
// loop, so their construction is not timed.
void DrawWrappedScreen(benchmark::State& state, const char* file, bool shadow) {
    BenchFontHost host; // outlives the font, which holds its images
    Kit::ImageFont font(&host, std::string(PROJECT_DATA_DIR) + "/fonts/" + file);
    if (shadow) font.AddTag("shadow");
    Kit::MemoryImage screen;
    screen.Create(1024, 768);
    Kit::Graphics g(&screen);
    g.SetFont(&font);
    const std::wstring text = ScreenText();
    int height = 0;
    for (auto _ : state) {
        g.SetColor(Kit::Color(230, 230, 230));
        // The rectangle leaves 16 pixels free on every side: 16 + 992 + 16 = 1024 across and 16 +
        // 736 + 16 = 768 down.
        height = g.WriteWordWrapped(Kit::Rect(16, 16, 992, 736), text);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.counters["height"] = height;
    // The value is the character count of one pass; this counter kind multiplies it by the
    // iterations and divides by the elapsed time.
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(text.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WrappedScreen_Windsor16(benchmark::State& state) {
    DrawWrappedScreen(state, "Windsor16.txt", false);
}
void BM_WrappedScreen_Windsor8Shadow(benchmark::State& state) {
    DrawWrappedScreen(state, "Windsor8.txt", true);
}

// Wraps the same text at 992, the width the drawing benchmarks use, on a Graphics without a target
// image. Set against the Windsor 16 screen, it shows how much of that time is layout.
void BM_MeasureWrappedHeight(benchmark::State& state) {
    BenchFontHost host;
    Kit::ImageFont font(&host, std::string(PROJECT_DATA_DIR) + "/fonts/Windsor16.txt");
    Kit::Graphics g;
    g.SetFont(&font);
    const std::wstring text = ScreenText();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.GetWordWrappedHeight(992, text));
}

// Size, font and colour are set once before the loop, so the loop times WriteString alone.
void BM_ScaledLine(benchmark::State& state) {
    BenchFontHost host;
    Kit::ImageFont font(&host, std::string(PROJECT_DATA_DIR) + "/fonts/Windsor16.txt");
    font.SetPointSize(28);
    Kit::MemoryImage screen;
    screen.Create(1024, 64);
    Kit::Graphics g(&screen);
    g.SetFont(&font);
    g.SetColor(Kit::Color(255, 255, 255));
    for (auto _ : state)
        g.WriteString(L"A scaled headline, kerned: AVATAR Wavy", 8, 40);
}

} // namespace

BENCHMARK(BM_WrappedScreen_Windsor16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrappedScreen_Windsor8Shadow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureWrappedHeight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaledLine)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

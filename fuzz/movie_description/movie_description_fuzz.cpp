// Reads one input as the cut-scene board's shared configuration ("movies/config.xml") and as a
// movie description: the text before the first "<!-- description -->" is the configuration and
// the text after it the description; without the marker the whole input is both. The files are
// written into a scratch folder that is the working folder, and MovieBoardEx::loadMovie reads
// them (every element of the configuration's table, the description's video, texts, sounds,
// overlay and font). Then the board plays a few steps, jumps phrases by press, key and button,
// draws and finishes. No application exists: images, fonts and sounds do not load, and a video
// the input names does not open unless it exists in the scratch folder.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"

#include "boards/movie_board_ex.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void writeText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inScratch = [] {
        const std::string& folder = fuzz_support::ScratchFolder("movie_fuzz");
        std::filesystem::create_directories(folder + "/movies");
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)inScratch;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A device named as the video would be read (and could block); no such input is kept.
    if (text.find("/dev/") != std::string_view::npos || text.find("/proc/") != std::string_view::npos)
        return 0;
    constexpr std::string_view kMarker = "<!-- description -->";
    const std::size_t split = text.find(kMarker);
    const std::string_view config = split == std::string_view::npos ? text : text.substr(0, split);
    const std::string_view description =
        split == std::string_view::npos ? text : text.substr(split + kMarker.size());
    writeText("movies/config.xml", config);
    writeText("movies/fuzz_movie.xml", description);

    boost::intrusive_ptr<Kit::MemoryImage> screen(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(64u * 48u, 0xFF000000u);
    screen->SetBits(bits.data(), 64, 48, true);
    Kit::Graphics g(screen.get());

    fuzz::readerEntered();
    MovieBoardEx board(nullptr, std::string(), std::string(), std::string());
    board.loadMovie("movies/fuzz_movie.xml", "Fuzz Movie");
    for (int i = 0; i < 3; ++i)
        board.UpdateF(25.0f);
    board.MouseDown(10, 10, 1);
    board.KeyDown(MovieBoardEx::kKeySpace);
    board.KeyDown(27);
    board.ButtonDepress(MovieBoardEx::kNextButtonId);
    board.skipToNextPhrase();
    board.setVideoRect(-5.0f, 3.5f, 1e9f, -1.0f);
    for (int i = 0; i < 3; ++i)
        board.UpdateF(50.0f);
    board.drawBoard(&g);
    board.options().leaveWhenFinished = false;
    board.finish();
    return 0;
}

// Reads one input as the meta file of every menu window of the main menu: the credits, the
// movie list, the mini-games list, the top-secret pages (with and without sketches) and the web
// cam, each against its own sample scene of data/, and the main menu itself against its layout
// (its extras windows load from data/ as they are). Each window then refreshes, restarts its
// level, runs and draws a few frames, takes the pointer and clicks at points taken from the
// input, has every scene button pressed and is destroyed; the top-secret window also sets its
// pages both ways, and the main menu runs its groups, the extras and a freeze. The main menu
// runs once, as the first menu of a run (inputs of even size) or as a later one with the extras
// already open (odd size). That is the corpus replay; a fuzzed input is read by one window or
// the main menu, picked by its size.
//
// No application exists: pictures, fonts, texts, sounds and profiles do not resolve, and a
// window closed outside any manager stays where it is. The harness works in a copy of data/ (the
// scenes name their pictures and close-ups from there) and writes the layout copies and the input
// beside it, all in its scratch folder.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/menu_lists.h"
#include "menus/top_secret.h"

#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/scene_keys.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

volatile std::size_t gSink;

// The window scenes whose layouts are copied beside the input.
const char* const kScenes[] = {
    "tb_credits", "tb_movies", "tb_minigames", "tb_topsecret", "tb_topsecret_nosketches",
    "tb_siberia", "main_menu"};

struct Canvas {
    Canvas() {
        image.reset(new Kit::MemoryImage());
        std::vector<std::uint32_t> bits(64u * 48u, 0xFF000000u);
        image->SetBits(bits.data(), 64, 48, true);
    }
    boost::intrusive_ptr<Kit::MemoryImage> image;
};

std::string layoutPath(const char* scene) {
    return fuzz_support::ScratchFolder("menu_windows") + "/" + scene + ".xml";
}

void exercise(tb::TbMenuSubWindow& window, int x, int y) {
    Canvas canvas;
    Kit::Graphics g(canvas.image.get());
    window.refresh();
    window.restartLevel("(01)_Tollamberine_01_Fruits");
    std::size_t sum = window.finishIfSublocCloses().size() + (window.hasClipRect() ? 1u : 0u);
    for (int i = 0; i < 4; ++i) {
        window.Update();
        window.UpdateF(25.0f);
    }
    window.Draw(&g);
    for (const auto& [px, py] : {std::pair{x, y}, std::pair{512, 384}, std::pair{-5, -5}}) {
        window.MouseMove(px, py);
        window.MouseDown(px, py, 1);
        window.MouseUp(px, py, 1);
    }
    std::vector<int> ids;
    for (const auto& button : window.ISpyButtonContainer::buttons())
        ids.push_back(button->getId());
    for (const int id : ids)
        window.ButtonDepress(id);
    for (const int id : {100, 101, 115})
        window.ButtonDepress(id);
    window.KeyDown(27);
    window.UpdateF(100.0f);
    window.Draw(&g);
    sum += ids.size();
    gSink = sum;
}

template <class Window> std::unique_ptr<Window> load(const char* scene) {
    auto window = std::make_unique<Window>(nullptr, std::string(), layoutPath(scene),
                                           ISpyBasedCommonWidget::kEmptyInterface);
    window->loadWindow(layoutPath(scene), ISpyBasedCommonWidget::kEmptyInterface);
    return window;
}

void runMainMenu(bool laterMenu, int x, int y) {
    C2MainMenu::resetRunFlags();
    C2MainMenu::introSeen = laterMenu;
    C2MainMenu::extrasStarted = laterMenu;
    Canvas canvas;
    Kit::Graphics g(canvas.image.get());
    {
        C2MainMenu menu(nullptr);
        menu.Resize(0, 0, 64, 48);
        menu.loadLevel(layoutPath("main_menu"));
        for (int i = 0; i < 4; ++i) {
            menu.Update();
            menu.UpdateF(50.0f);
        }
        menu.MouseMove(x, y);
        menu.MouseDown(x, y, 1);
        menu.MouseUp(x, y, 1);
        menu.ButtonDepress(151);
        menu.UpdateF(50.0f);
        menu.Draw(&g);
        menu.ButtonDepress(152);
        menu.Draw(&g);
        menu.unfreeze();
        for (const int id : {153, 154, 155, 156})
            menu.ButtonDepress(id);
        menu.setSkipSceneFlag(!laterMenu);
        gSink = menu.buttons().size() + (menu.buttonsReady() ? 1u : 0u) + (menu.magicStickReady() ? 2u : 0u);
    }
    C2MainMenu::resetRunFlags();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        ispy::registerSceneKeys();
        for (const char* scene : kScenes)
            std::filesystem::copy_file(std::string(QUENDAL_SAMPLE_DATA_DIR "/tb/") + scene + ".xml",
                                       layoutPath(scene), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(fuzz_support::DataCopy(QUENDAL_SAMPLE_DATA_DIR, "menu_windows"));
        return true;
    }();
    (void)prepared;
    const std::string& folder = fuzz_support::ScratchFolder("menu_windows");
    for (const char* scene : kScenes)
        std::ofstream(folder + "/" + scene + "_meta.xml", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const int x = size > 0 ? static_cast<int>(data[0]) * 4 : 0;
    const int y = size > 1 ? static_cast<int>(data[1]) * 3 : 0;

    // Every window below reads the written meta file first.
    fuzz::readerEntered();
    const std::function<void()> windows[] = {
        [&] {
            auto credits = load<Credits>("tb_credits");
            if (credits->layer != nullptr) {
                credits->layer->reset();
                for (int i = 0; i < 3; ++i)
                    (void)credits->layer->update(0.5f);
            }
            exercise(*credits, x, y);
            gSink = static_cast<std::size_t>(credits->isEnd());
        },
        [&] { exercise(*load<MovieList>("tb_movies"), x, y); },
        [&] { exercise(*load<MinigamesLevel>("tb_minigames"), x, y); },
        [&] {
            for (const char* scene : {"tb_topsecret", "tb_topsecret_nosketches"}) {
                auto pages = load<TopSecret>(scene);
                pages->refreshPages(std::string(), false);
                pages->unlockAllPages();
                exercise(*pages, x, y);
            }
        },
        [&] { exercise(*load<WebCam>("tb_siberia"), x, y); },
    };
    constexpr std::size_t kWindows = sizeof(windows) / sizeof(windows[0]);
    if (fuzz::gReplayingCorpus) {
        for (const auto& window : windows)
            window();
        // The main menu builds all its extras windows from data/ on every run, which took most
        // of an input's time: each input runs it once, as the first menu of a run or as a later
        // one, by its size.
        runMainMenu(size % 2 == 1, x, y);
    } else if (size % (kWindows + 1) < kWindows) {
        // Fuzzing reads the input with one window, or with the main menu, picked by its size:
        // all of them made about five inputs a second.
        windows[size % (kWindows + 1)]();
    } else {
        runMainMenu(size / (kWindows + 1) % 2 == 1, x, y);
    }
    return 0;
}

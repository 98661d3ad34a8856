// Builds a board's cast and dialog player from fuzzed files and plays every dialog through. The
// input holds up to four parts, each ended by a line "=====": the board XML ("Characters" and a
// "Dialog" of "Sequence"s), the dialog script, an animated figure file and the dialog settings
// ("interface/dialogs.xml"). They are written into this process's scratch folder, the working
// folder, beside a name table that maps "Guide" to a picture and "Keeper" to the figure file.
// No application exists, so pictures, fonts and sounds do not load: figures without pictures,
// speakers outside the cast and empty groups must all end.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/story_texts.h"
#include "game/xml_document.h"
#include "story/dialogs/character_name_table.h"
#include "story/dialogs/dialog_sequence.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSeparator = "\n=====\n";
constexpr int kTicksPerDialog = 400;

std::vector<std::string_view> splitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    while (parts.size() < 3) {
        const std::size_t at = text.find(kSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(text);
    parts.resize(4);
    return parts;
}

void write(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

void play(DialogSequence& player, Kit::Widget& parent, int index) {
    ToolTipSequenceHandler handler;
    player.startDialog(&parent, index, &handler, index % 2 == 0, index % 2 == 1);
    for (int tick = 0; tick < kTicksPerDialog && player.isActive(); ++tick) {
        player.Update();
        for (const auto& bubble : player.bubbles())
            bubble->Update();
        if (tick % 7 == 0) player.MouseDown(500, 500, 0, 1);
        if (tick % 40 == 0) player.ButtonDepress(DialogSequence::kNextButtonId + (tick / 40) % 2);
        if (tick == 300) player.ButtonDepress(DialogSequence::kSkipButtonId);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool entered = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("dialog_cast"));
        std::filesystem::create_directories("interface");
        write(
            "map.xml",
            R"(<Character name="Guide" pic_path="guide.png"/><Character name="Keeper" pic_path="keeper.xml"/>)");
        return true;
    }();
    (void)entered;
    fuzz::readerEntered();
    const std::vector<std::string_view> parts =
        splitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    write("keeper.xml", parts[2]);
    write("interface/dialogs.xml", parts[3]);
    XmlDocument board;
    if (!board.loadFromText(parts[0], "board.xml")) return 0;
    story::Texts::instance().loadFromText(parts[1]);
    CharacterNameTable::destroy();
    CharacterNameTable::instance().load("map.xml");
    {
        DialogSequence player;
        player.loadCharacters(board.child("Characters"));
        for (XmlNode sequence = board.child("Dialog").child("Sequence"); sequence.isValid(); sequence.next())
            player.loadSequence(sequence);
        // The script's first line names its first dialog.
        const std::string_view script = parts[1];
        (void)player.loadDialog(std::string(script.substr(0, script.find('\n'))));
        Kit::Widget parent;
        parent.Resize(0, 0, 1024, 768);
        for (int i = 0; i < player.dialogCount(); ++i)
            play(player, parent, i);
    }
    CharacterNameTable::destroy();
    return 0;
}

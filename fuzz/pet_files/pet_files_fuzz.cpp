// Cuts one input into the pet file, the balancing rules and the wish tables at lines "%%" (a
// missing part is a missing file) and writes them where the pet model reads them, in the
// process's scratch folder, which is also its working folder. The model loads the "Tamagotchi"
// element, starts a level in phone mode, frees every pet so the phone and the care phase have
// work, runs updates, a care phase with ticks and every item applied to every pet, and a
// laboratory start. No application exists: pictures do not load and the story chain is empty.
// The sanitizers watch every access.

#include "base/mersenne_twister.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "pet/tg_data.h"
#include "pet/tg_item.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

constexpr std::size_t kMaxNames = 8;

void prepareFolder() {
    static const bool ready = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("pet_files"));
        std::filesystem::create_directories("tama");
        return true;
    }();
    (void)ready;
}

// The parts of the input between lines that hold only "%%".
std::vector<std::string_view> cut(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t mark = text.find("\n%%\n", start);
        if (mark == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, mark - start));
        start = mark + 4;
    }
}

void writeOrRemove(const char* path, const std::vector<std::string_view>& parts, std::size_t index) {
    if (index >= parts.size()) {
        std::filesystem::remove(path);
        return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(parts[index].data(), static_cast<std::streamsize>(parts[index].size()));
}

// The level names the rules and tables mention, at most a few, and always "default".
std::vector<std::string> levelNames() {
    std::vector<std::string> names{"default"};
    const XmlDocument rules("./tama/tama_balancing.xml");
    for (XmlNode level = rules.child("BalancingRules").child("Level");
         level.isValid() && names.size() < kMaxNames; level.next())
        names.push_back(level.getString("name"));
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFolder();
    const std::vector<std::string_view> parts =
        cut(std::string_view(reinterpret_cast<const char*>(data), size));
    writeOrRemove("./tama/tama.xml", parts, 0);
    writeOrRemove("./tama/tama_balancing.xml", parts, 1);
    writeOrRemove("./tama/tama_wish_tables.xml", parts, 2);

    fuzz::readerEntered();
    petFeatureOff = false;
    Kit::SeedRand(static_cast<std::uint32_t>(size));
    platform::SRand(static_cast<std::uint32_t>(size));
    TamagotchiStuff::TgData& pets = TamagotchiStuff::TgData::instance();
    pets.clear();
    {
        const XmlDocument file("./tama/tama.xml");
        pets.loadFromXml(file.child("Tamagotchi"));
    }
    std::size_t sum = 0;
    for (const std::string& level : levelNames()) {
        pets.startLevel(PetMode::kPetScreen, level);
        for (const auto& pet : pets.pets())
            pet->mFreed = true;
        for (int i = 0; i < 20; ++i)
            pets.update(0.5f);
        pets.enterTamaMode(level);
        for (int i = 0; i < 40; ++i)
            pets.tick(0.25f);
        std::size_t applied = 0;
        for (const auto& pet : pets.pets())
            for (const auto& item : pets.items())
                if (applied++ < kMaxNames * kMaxNames)
                    sum += static_cast<std::size_t>(pets.applyItem(pet->mName, item->mName));
        sum += static_cast<std::size_t>(pets.applyItem("", ""));
        sum += static_cast<std::size_t>(pets.countSadPets() + pets.countPetPlaces(level));
        pets.leaveTamaMode();
        pets.startLevel(PetMode::kPetLevel, level);
    }
    pets.clear();
    gSink = sum;
    return 0;
}

// Loads the pet screen (the laboratory board in mode 1) on the sample laboratory scene (the
// "Layer" lines of data/'s tb/laboratory.xml) with the fuzzed input as the scene's companion
// file: its "TamaInv" elements become the pet inventories (a later one of a category replacing
// an earlier one), beside whatever else the input holds. Then every category is selected, items
// of every wish type are added, the take commands and tab names address them, the inventories
// scroll back, let go and are emptied, and the board is destroyed. No application exists:
// pictures, fonts and sounds do not load.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_item.h"
#include "platform/crt_random.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

volatile std::size_t gSink;

constexpr const char* kPets = R"(<Tamagotchi><Pets><Pet name="cavy" /><Pet name="marten" /></Pets>
<Wishes><Wish type="hunger" /><Wish type="play" /><Wish type="health" /></Wishes></Tamagotchi>)";

// The wish types an item may carry: the three categories, and one of none.
constexpr const char* kWishes[] = {"hunger", "play", "health", "rock"};

const std::string& prepareFolder() {
    static const std::string folder = [] {
        const std::string& path = fuzz_support::ScratchFolder("pet_view_inventories");
        std::filesystem::current_path(path);
        std::filesystem::create_directories("tama");
        std::ofstream("tama/tama.xml", std::ios::binary | std::ios::trunc) << kPets;
        std::ofstream("lab.xml", std::ios::binary | std::ios::trunc)
            << fuzz_support::SceneLayerLines(std::string(PROJECT_DATA_DIR) + "/tb/laboratory.xml");
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = prepareFolder();
    std::ofstream(folder + "/lab_meta.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    petFeatureOff = false;
    platform::SRand(static_cast<std::uint32_t>(size));
    TamagotchiStuff::TgData& pets = TamagotchiStuff::TgData::instance();
    pets.clear();
    {
        const XmlDocument file("./tama/tama.xml");
        pets.loadFromXml(file.child("Tamagotchi"));
    }
    pets.mLevelMode = PetMode::kPetScreen;

    std::size_t sum = 0;
    {
        std::vector<std::unique_ptr<TamagotchiStuff::TgItem>> items;
        TamagotchiStuff::TgFeedingView view(nullptr, std::string(), std::string(), std::string(),
                                            "TbTama_Feeding", 1);
        fuzz::readerEntered();
        view.loadLevel("TbTama_Feeding", folder + "/lab.xml",
                       std::string(PROJECT_DATA_DIR) + "/interface/iface_xmls/iface_tama.xml");
        for (int category = -1; category <= 3; ++category)
            view.selectCategory(category);
        if (ispy::Level* scene = view.getLevel()) {
            for (int copy = 0; copy < 3; ++copy) {
                for (const char* wish : kWishes) {
                    auto item = std::make_unique<TamagotchiStuff::TgItem>();
                    item->mName = std::string(wish) + "_item";
                    item->mForWish = wish;
                    auto object = std::make_unique<ispy::Object>(scene);
                    object->mName = item->mName;
                    object->taskName = item->mName;
                    object->inventory = std::make_unique<ispy::Object::InventoryData>();
                    ispy::Object* added = scene->addObject(std::move(object));
                    sum += static_cast<std::size_t>(view.addPetItemTo(added, item.get()));
                    items.push_back(std::move(item));
                }
            }
        }
        for (const char* command :
             {"takeFoodItem=hunger_item", "takeGameItem=play_item", "takeHealthItem=health_item",
              "takeFoodItem=nothing", "takeInvItem=rock_item"})
            view.executeClickCommand(command);
        for (const char* tab : {"tamatab_food", "tamatab_game", "tamatab_health", "tamatab_", "tamatab_rock"})
            view.switchTab(tab);
        view.scrollBack();
        view.dropHeldItem();
        for (int category = 0; category < 3; ++category)
            if (C2Inventory* inventory = view.petInventory(category))
                sum += static_cast<std::size_t>(inventory->firstVisible());
        sum += view.petInventories().size();
        view.clearPetInventories();
    }
    pets.clear();
    gSink = sum;
    return 0;
}

// Writes the input as the laboratory's view file and reads its "Pet" elements into pet records
// against a small scene (the layers "cavy" and "hare", animations of four frames, and their
// objects), its "PetTooltips" into a tooltip holder and the wish slots. The records then pick
// idles, change moods with and without transitions, and their state layers raise an idea for a
// few seconds. No application exists: pictures and fonts do not load. The sanitizers watch
// every access.

#include "effects/animated_image_graphic.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/pet_tooltips.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"
#include "scene/layer.h"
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

// The volatile store at the end of each run makes the sums observable, so the compiler cannot drop
// the reads that feed them.
volatile std::size_t gSink;

// Bounds the work of one input: further "Pet" elements are left unread once this many records
// exist.
constexpr std::size_t kMaxPets = 8;

constexpr const char* kPets = R"(<Tamagotchi><Pets><Pet name="cavy" /><Pet name="hare" /></Pets>
<Wishes><Wish type="hunger" /><Wish type="play" /></Wishes></Tamagotchi>)";

void prepareFolder() {
    // The static initialiser runs its lambda once per process, so later inputs find the folder
    // entered and the constant tama.xml already written. The relative "tama/" paths in this
    // harness depend on this change of working folder.
    static const bool ready = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("pet_view"));
        std::filesystem::create_directories("tama");
        std::ofstream("tama/tama.xml", std::ios::binary | std::ios::trunc) << kPets;
        return true;
    }();
    (void)ready;
}

// Gives the layer and the object the same name. The sequence 0, 1, 2, 3 indexes the four
// default-made frames, so each entry has a frame behind it.
void addPetLayer(ispy::Level& scene, const char* name) {
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    auto* animated = new graphic::AnimatedImageGraphic();
    for (int i = 0; i < 4; ++i) {
        animated->mAnimation.mFrames.emplace_back();
        animated->mAnimation.mSequence.push_back(i);
    }
    layer->Graphic = animated;
    scene.addLayer(std::move(layer));
    auto object = std::make_unique<ispy::Object>();
    object->setName(name);
    scene.addObject(std::move(object));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFolder();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before XmlDocument opens it below.
    std::ofstream("tama/tama_view.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    petFeatureOff = false;
    // Seeding from the size makes an input repeat the same random choices on replay.
    platform::SRand(static_cast<std::uint32_t>(size));
    TamagotchiStuff::TgData& pets = TamagotchiStuff::TgData::instance();
    // The instance outlives a single input, so it is emptied before loading and again at the end.
    pets.clear();
    {
        const XmlDocument file("./tama/tama.xml");
        pets.loadFromXml(file.child("Tamagotchi"));
    }
    pets.mLevelMode = PetMode::kPetScreen;
    for (const auto& pet : pets.pets())
        pet->mFreed = true;

    std::size_t sum = 0;
    {
        // Declared before the records, so the scene is destroyed after them.
        ispy::Level scene;
        addPetLayer(scene, "cavy");
        addPetLayer(scene, "hare");
        const XmlDocument view("./tama/tama_view.xml");
        const XmlNode root = view.child("TamaLargeView");
        // Counted before the first element is read, so an input without any "Pet" still counts as
        // having reached the reader.
        fuzz::readerEntered();
        std::vector<std::unique_ptr<TamagotchiStuff::PetRecord>> records;
        for (XmlNode pet = root.child("Pet"); pet.isValid() && records.size() < kMaxPets; pet.next()) {
            records.push_back(std::make_unique<TamagotchiStuff::PetRecord>());
            records.back()->loadFromXml(pet, scene, nullptr, nullptr);
        }
        const XmlNode tooltips = root.child("PetTooltips");
        TamagotchiStuff::PetToolTipHolder holder;
        holder.loadFromXml(tooltips);
        TamagotchiStuff::publishedWishArea = parseRect(tooltips.child("WishArea").getString("rect"));
        const IntPair wishSize = parseIntPair(root.getString("wishSize"));
        TamagotchiStuff::publishedWishSize[0] = wishSize.first;
        TamagotchiStuff::loadWishSlots(tooltips);
        sum += TamagotchiStuff::wishSlots().size();

        for (auto& record : records) {
            // The record's name comes from the input and may match no loaded pet, hence the null
            // test.
            if (TamagotchiStuff::TgPet* pet = pets.findPet(record->mName)) pet->showIdea(3);
            // The flag is true for 0 and 2 and false for -1, 1 and 7 (-1 % 2 is -1 in C++). The
            // second 1 makes the level fall as well as rise.
            for (int level : {-1, 0, 1, 2, 1, 7}) {
                record->setMoodLevel(level % 2 == 0, level);
                for (int i = 0; i < 5; ++i)
                    record->update();
            }
            if (TamagotchiStuff::PetStateLayer* layer = record->mStateLayer) {
                layer->showIdea();
                layer->blink(0, 0.5f);
                layer->fade(true, 0.3f);
                // Sixty steps of 0.25 add up to 15, well past the 0.5 and 0.3 passed to blink and
                // fade.
                for (int i = 0; i < 60; ++i)
                    layer->update(0.25f);
                sum += layer->ideaBubbles().size() + static_cast<std::size_t>(layer->heartsTarget().x != 0);
            }
            sum += record->mAnimations.size();
        }
    }
    // The wish slots are reached through free functions and outlive the block above, so they are
    // loaded again from a default node.
    TamagotchiStuff::loadWishSlots(XmlNode());
    pets.clear();
    gSink = sum;
    return 0;
}

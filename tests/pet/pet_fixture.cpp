/*
 * Gives each pet test its own application around the pet data singleton, which outlives the test.
 * SetUp saves the globals a test may change, clears the data and hooks in the recording view and
 * listener; TearDown takes them out again. The helpers write small XML files and load them through
 * the game's own classes; the level list and texts go into the application SetUp makes.
 */
#include "tests/pet/pet_fixture.h"

#include "scene/level.h"

#include <filesystem>
#include <fstream>

namespace pet_test {

void RecordingView::addPetItem(ispy::Object* object, TamagotchiStuff::TgItem* item) {
    (void)item;
    mCalls.push_back("add " + object->mName);
}

void PetTest::SetUp() {
    HeadlessAppTest::SetUp();
    mPreviousPetOff = petFeatureOff;
    petFeatureOff = false;
    mPreviousFillSpeed = TamagotchiStuff::petStateHapFillSpeed;
    write("cfg.xml", "<Texts />");
    mApp = std::make_unique<PetApp>(mWiring);
    data().clear();
    TamagotchiStuff::installFeedingView(&mView);
    data().subscribeRange(300, 321, false, &mListener);
    // Fixed seeds for both generators make random draws repeat from run to run.
    platform::SRand(1);
    Kit::SeedRand(4357);
}

void PetTest::TearDown() {
    // The singleton must not keep a pointer to a listener that dies with this fixture.
    data().unsubscribeAll(&mListener);
    data().clear();
    TamagotchiStuff::installFeedingView(nullptr);
    TamagotchiStuff::petStateHapFillSpeed = mPreviousFillSpeed;
    mApp.reset();
    petFeatureOff = mPreviousPetOff;
    HeadlessAppTest::TearDown();
}

void PetTest::write(const std::string& path, const std::string& text) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so a caller can parse the file at
    // once; an existing file is replaced.
    std::ofstream(file, std::ios::binary) << text;
}

void PetTest::loadPets(const std::string& tamagotchi) {
    write("tama/tama.xml", tamagotchi);
    const XmlDocument document("./tama/tama.xml");
    data().loadFromXml(document.child("Tamagotchi"));
}

void PetTest::useChain(const std::vector<std::string>& levels, const std::vector<std::string>& offChain) {
    std::string text;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        text += "<Level name=\"" + levels[i] + "\" type=\"TestBoard\"";
        // With {"L1", "L2"}, L1 gets level_after="L2" and L2, being last, gets none.
        if (i + 1 < levels.size()) text += " level_after=\"" + levels[i + 1] + "\"";
        text += " />\n";
    }
    for (const std::string& level : offChain)
        text += "<Level name=\"" + level + "\" type=\"TestBoard\" />\n";
    write("levels.xml", text);
    mApp->levelFactory = std::make_unique<LevelFactory>(mApp.get(), "levels.xml");
}

void PetTest::useTexts(const std::vector<std::string>& ids) {
    std::string text;
    // Each text's value equals its id, so a test can recognise a text by its id.
    for (const std::string& id : ids)
        text += "<text id=\"" + id + "\" value=\"" + id + "\" />\n";
    write("texts.xml", text);
    mApp->texts = std::make_unique<Texts>("texts.xml");
}

TamagotchiStuff::TgPet& PetTest::pet(const std::string& name) {
    TamagotchiStuff::TgPet* found = data().findPet(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

} // namespace pet_test

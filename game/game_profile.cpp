/*
 * Moves a player's progress, settings and play time between memory and an XML document. save()
 * fills a document through write() and stores it; load() opens one and hands it to read(), so
 * element and attribute names must match on both sides. Play time is whole seconds in timePassed
 * plus a starting tick, which startPlaying(), countPlayTime() and stopPlaying() keep in step. The
 * installed owner supplies the developer-mode switches, the log and the level factory that
 * rebuildLevelState() asks for the story order.
 */
#include "game/game_profile.h"

#include "game/game_owner.h"
#include "game/level_factory.h"
#include "game/xml_document.h"

#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <random>
#include <vector>

bool GameProfile::save(const std::string& fileName) {
    GameOwner* owner = getGameOwner();
    // Leaving here skips write(), so the seconds being played are not moved into timePassed and
    // stateKeyStored keeps its value.
    if (owner != nullptr && owner->isDeveloperMode() && !owner->saveInDeveloperMode()) return true;
    XmlDocument document;
    write(document);
    if (document.save(fileName)) {
        stateKeyStored = true;
        return true;
    }
    if (owner != nullptr) {
        owner->logToFile("Failed to save profile " + fileName);
        owner->saveFailed(fileName);
    }
    return false;
}

void GameProfile::write(XmlDocument& document) {
    document.addChild("PlayerName").setString("value", playerName);
    document.addChild("Mode").setBool("relaxed", relaxed);
    XmlNode settings = document.addChild("Settings");
    settings.setBool("disable_eyecandies", disableEyeCandies);
    settings.setBool("disable_tips", disableTips);
    document.addChild("LevelMap").setInt("last_page_index", lastPageIndex);
    document.addChild("Score").setInt("value", score);
    document.addChild("LastSeenDivM").setInt("value", lastSeenDivM);
    XmlNode hints = document.addChild("Hints");
    hints.setInt("object", hintObject);
    hints.setInt("region", hintRegion);
    hints.setInt("wand", hintWand);
    hints.setInt("diamonds", hintDiamonds);
    hints.setFloat("hintProgress", hintProgress);
    XmlNode journal = document.addChild("Journal");
    journal.setFloat("value", journalValue);
    journal.setInt("page", journalPage);
    journal.setFloat("show_value", journalShowValue);
    // Saving twice never counts a second twice; a profile not being played gains nothing.
    countPlayTime(platform::GetTickCount());
    // Has to come after countPlayTime(), or the file would lack the seconds played since the last
    // count.
    document.addChild("TimePassed").setInt("value", timePassed);
    document.addChild("LevelStates").setString("owner", stateKey);
    for (const auto& [name, completed] : levelCompleted) {
        XmlNode level = document.addChild("LevelCompleted");
        level.setString("name", name);
        level.setBool("completed", completed);
    }
}

void GameProfile::startPlaying(std::uint32_t nowTicks) {
    // Started again while playing: the count goes on, the part of a second included.
    if (mPlaying) return;
    activeSinceTicks = nowTicks;
    mPlaying = true;
}

void GameProfile::stopPlaying(std::uint32_t nowTicks) {
    // Counting comes first because countPlayTime() does nothing once mPlaying is false. A
    // remainder below one second is lost, as the next startPlaying() sets a new base.
    countPlayTime(nowTicks);
    mPlaying = false;
}

void GameProfile::countPlayTime(std::uint32_t nowTicks) {
    if (!mPlaying) return;
    // From base 1000 at tick 4700 the difference is 3700 ms: 3 seconds are added, the base moves
    // to 4000 and 700 ms wait for the next count. Across the wrap, base 4294967000 and tick 1704
    // still differ by 2000.
    const std::uint32_t seconds = (nowTicks - activeSinceTicks) / 1000;
    timePassed += static_cast<int>(seconds);
    activeSinceTicks += seconds * 1000;
}

// Works out the same sum as countPlayTime() but leaves the base and timePassed alone, so it can be
// asked at any rate without changing the total.
int GameProfile::playedSeconds(std::uint32_t nowTicks) const {
    return mPlaying ? timePassed + static_cast<int>((nowTicks - activeSinceTicks) / 1000) : timePassed;
}

bool GameProfile::load(const std::string& fileName) {
    XmlDocument document(fileName);
    // Returning before read() leaves every field as it was when the file does not load.
    if (!document.isLoaded()) return false;
    return read(document);
}

bool GameProfile::read(const XmlDocument& document) {
    playerName = document.child("PlayerName").getString("value");
    relaxed = document.child("Mode").getBool("relaxed");
    const XmlNode settings = document.child("Settings");
    disableEyeCandies = settings.getBool("disable_eyecandies");
    disableTips = settings.getBool("disable_tips");
    lastPageIndex = document.child("LevelMap").getInt("last_page_index");
    score = document.child("Score").getInt("value");
    const XmlNode journal = document.child("Journal");
    journalValue = journal.getFloat("value");
    journalPage = journal.getInt("page");
    journalShowValue = journal.getFloat("show_value");
    timePassed = document.child("TimePassed").getInt("value");
    // Time of a play in progress is dropped here, since timePassed has just been replaced by the
    // stored total.
    activeSinceTicks = platform::GetTickCount();
    mPlaying = false;
    lastSeenDivM = document.child("LastSeenDivM").getInt("value");
    const XmlNode hints = document.child("Hints");
    hintObject = hints.getInt("object");
    hintRegion = hints.getInt("region");
    hintWand = hints.getInt("wand");
    hintDiamonds = hints.getInt("diamonds");
    hintProgress = hints.hasAttribute("hintProgress") ? hints.getFloat("hintProgress") : 0.0f;
    // Without a stored key the one made with the object stays, and stateKeyStored is left as it
    // was.
    if (const std::string key = document.child("LevelStates").getString("owner"); !key.empty()) {
        stateKey = key;
        stateKeyStored = true;
    }
    // Entries merge into the map: names the document lacks keep their value, and for a repeated
    // name the last one counts.
    for (XmlNode level = document.child("LevelCompleted"); level.isValid(); level.next())
        levelCompleted[level.getString("name")] = level.getBool("completed");
    for (XmlNode help = document.child("HelpSeen"); help.isValid(); help.next())
        helpSeen[help.getString("name")] = help.getBool("seen");
    return true;
}

bool GameProfile::rebuildLevelState(const std::string& levelName) {
    for (auto& entry : levelCompleted)
        entry.second = false;
    GameOwner* owner = getGameOwner();
    LevelFactory* factory = owner != nullptr ? owner->getLevelFactory() : nullptr;
    // A missing owner or factory is treated like a level off the chain: the flags are already
    // cleared, and the journal fields stay as they were.
    if (factory == nullptr || !factory->isOnStoryChain(levelName)) return true;
    std::vector<std::string> before;
    factory->collectLevelsBefore(levelName, before);
    for (const std::string& name : before)
        levelCompleted[name] = true;
    journalValue = 0.0f;
    journalShowValue = 0.0f;
    journalPage = 1;
    return false;
}

std::string GameProfile::newStateKey() {
    std::uint64_t bits = 0;
    try {
        std::random_device source;
        // One draw fills the upper 32 bits and another is mixed into the lower ones, giving a
        // 64-bit value.
        bits = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    } catch (const std::exception&) {
        // No random source: the clock still tells two profiles apart.
        bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(std::time(nullptr)) << 20);
    }
    // Sixteen digits and the closing null. The format pads with zeros, so a value of 0x1f still
    // gives the full length, "000000000000001f".
    char text[17] = {};
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

bool GameProfile::isHelpSeen(const std::string& id) const {
    // Looks up with find(), so unlike isLevelCompleted() asking about an unknown id adds no entry.
    auto found = helpSeen.find(id);
    return found != helpSeen.end() && found->second;
}

namespace {

// One lock serves all profiles; as a local static it is built on first use, which the language
// makes safe between threads.
std::mutex& levelStateLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

bool GameProfile::isLevelCompleted(const std::string& name) {
    const std::lock_guard<std::mutex> guard(levelStateLock());
    // The lookup may insert a node and so change the map, which is why even this question needs
    // the lock.
    return levelCompleted[name];
}

void GameProfile::setLevelCompleted(const std::string& name, bool completed) {
    const std::lock_guard<std::mutex> guard(levelStateLock());
    levelCompleted[name] = completed;
}

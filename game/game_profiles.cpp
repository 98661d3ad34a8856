#include "game/game_profiles.h"

#include "game/file_names.h"
#include "game/game_owner.h"
#include "game/text_parsing.h"

#include "base/path_utils.h"
#include "base/settings_store.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/safe_write.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kNewSuffix = ".new";

GameOwner* ownerOr(GameOwner* owner) {
    return owner != nullptr ? owner : getGameOwner();
}

void logLine(GameOwner* owner, const std::string& text) {
    if (owner != nullptr) owner->logToFile(text);
}

} // namespace

GameProfiles::~GameProfiles() {
    if (mFolder.empty()) return;
    // The end of the run. The whole list is never written in developer mode, but with "-save"
    // the player's own profile is, as at every other save of it: else the run's play time (and
    // anything since its last save) is lost however the run ends (Alt+F4, a signal).
    GameOwner* owner = ownerOr(mOwner);
    if (owner != nullptr && owner->isDeveloperMode())
        (void)saveActive(); // writes nothing without "-save"
    else
        (void)saveAll();
}

std::unique_ptr<GameProfile> GameProfiles::newProfile() {
    return std::make_unique<GameProfile>();
}

std::string GameProfiles::fileName(int position) const {
    return mFolder + std::to_string(position) + ".profile";
}

std::string GameProfiles::commitMarkName() const {
    return mFolder + "profiles.commit";
}

GameProfile* GameProfiles::at(int position) const {
    if (position < 0 || position >= count()) return nullptr;
    return mProfiles[static_cast<std::size_t>(position)].get();
}

std::string GameProfiles::testerName() {
    std::uint8_t buffer[256] = {};
    std::uint32_t type = 0;
    std::uint32_t length = sizeof(buffer) - 1;
    if (Kit::RegistryReadValue("TesterName", type, buffer, length) && type == Kit::kRegistryTypeText &&
        length > 0)
        return std::string(reinterpret_cast<const char*>(buffer), length);
    return "qmwplanor47";
}

bool GameProfiles::init(GameOwner* owner) {
    mOwner = owner;
    // The folder keeps the default per-user permissions; nothing opens it to other users.
    mFolder = Kit::GetAppDataFolder() + "profiles/";
    platform::CreateFolderTree(mFolder);
    loadAll();
    if (mProfiles.empty()) {
        mProfiles.push_back(newProfile());
        if (GameOwner* app = ownerOr(mOwner)) app->switchScreenMode(false);
    }
    activateFront();
    return mTester;
}

void GameProfiles::loadAll() {
    recoverInterruptedSave();
    std::vector<std::string> files;
    ListFolderFiles(mFolder, "profile", files);
    for (const std::string& file : files) {
        std::unique_ptr<GameProfile> profile = newProfile();
        int problem = 0;
        if (!profile->load(file))
            problem = kProblemNotLoaded;
        else if (profile->playerName.empty())
            problem = kProblemNameless;
        else if (indexOf(profile->playerName) >= 0)
            problem = kProblemDuplicate;
        if (problem == 0) {
            mFiles[profile.get()] = file;
            mProfiles.push_back(std::move(profile));
            continue;
        }
        mLoadProblems |= problem;
        if (problem != kProblemDuplicate && mProfiles.empty()) mLoadProblems |= kProblemBeforeGood;
        // The file is not in the list, so the next save would not write it back: keep it.
        const std::string kept = platform::KeepFileAside(file);
        logLine(ownerOr(mOwner), "Profile " + file +
                                     (problem == kProblemNotLoaded ? " did not load" : " was skipped") +
                                     (kept.empty() ? "" : ", kept as " + kept));
    }
}

bool GameProfiles::saveAll() {
    GameOwner* owner = ownerOr(mOwner);
    if (owner != nullptr && owner->isDeveloperMode()) return true;
    if (mFolder.empty()) return false;
    const int total = count();
    // A failure before the mark leaves the old files as they are.
    auto abandon = [&](int written, const std::string& failed) {
        for (int position = 0; position < written; ++position)
            platform::DeleteFile(fileName(position) + kNewSuffix);
        logLine(owner, "Profiles not saved: " + failed + " could not be written");
        if (owner != nullptr) owner->saveFailed(failed);
        return false;
    };
    // 1. Every profile beside the old files.
    for (int position = 0; position < total; ++position)
        if (!mProfiles[static_cast<std::size_t>(position)]->save(fileName(position) + kNewSuffix))
            return abandon(position + 1, fileName(position));
    // 2. The mark: from here on the new set is complete, and a later load finishes the job.
    if (!platform::WriteFileSafely(commitMarkName(), std::to_string(total)))
        return abandon(total, commitMarkName());
    // 3. and 4.
    recoverInterruptedSave();
    mFiles.clear();
    for (int position = 0; position < total; ++position)
        mFiles[mProfiles[static_cast<std::size_t>(position)].get()] = fileName(position);
    return true;
}

// Finishes a save whose commit mark exists (the new files replace the old ones, numbers past
// the saved count go, the mark goes), or drops the new files of a save that stopped before it.
void GameProfiles::recoverInterruptedSave() {
    if (mFolder.empty()) return;
    const std::string mark = commitMarkName();
    const bool committed = platform::FileExists(mark);
    // How many profiles the committed set holds; the numbers past it are deleted below. A mark
    // that does not read as a count in range deletes nothing: a damaged mark must never cost
    // the player a profile.
    int total = kMaxProfiles;
    if (committed) {
        std::FILE* file = platform::OpenFile(mark.c_str(), "rb");
        if (file != nullptr) {
            char text[16] = {};
            std::size_t length = std::fread(text, 1, sizeof(text) - 1, file);
            std::fclose(file);
            while (length > 0 &&
                   (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
                --length;
            int count = 0;
            const auto [end, error] = std::from_chars(text, text + length, count);
            if (error == std::errc() && end == text + length && count >= 0 && count <= kMaxProfiles)
                total = count;
            else
                logLine(ownerOr(mOwner), "Damaged save mark " + mark + ": no profile deleted");
        }
    }
    bool complete = true;
    std::vector<std::string> leftovers;
    ListFolderFiles(mFolder, "new", leftovers);
    for (const std::string& newFile : leftovers) {
        const std::string target = newFile.substr(0, newFile.size() - 4);
        if (getExtension(target) != "profile") continue;
        if (!committed) {
            platform::DeleteFile(newFile);
        } else if (std::rename(newFile.c_str(), target.c_str()) != 0) {
            complete = false;
            logLine(ownerOr(mOwner), "Failed to replace " + target);
        }
    }
    if (!committed || !complete) return;
    for (int position = total; position < kMaxProfiles; ++position)
        if (platform::FileExists(fileName(position))) platform::DeleteFile(fileName(position));
    platform::DeleteFile(mark);
}

bool GameProfiles::saveActive() {
    if (mLoadProblems != 0 || mActive == nullptr) return false;
    const std::string file = fileOf(mActive);
    if (file.empty() || !mActive->save(file)) return false;
    mFiles[mActive] = file;
    return true;
}

std::string GameProfiles::fileOf(const GameProfile* profile) const {
    if (mFolder.empty() || profile == nullptr) return {};
    const auto known = mFiles.find(profile);
    if (known != mFiles.end()) return known->second;
    // Never another player's file: the first number that no profile of the list holds.
    for (int number = 0;; ++number) {
        const std::string candidate = fileName(number);
        const bool held = std::any_of(mFiles.begin(), mFiles.end(),
                                      [&](const auto& entry) { return entry.second == candidate; });
        if (!held) return candidate;
    }
}

void GameProfiles::removeStatesOf(const std::string& name) {
    // The player's saved level states lie in a folder of the player's name (the application's
    // level state). A name another listed profile still holds keeps its folder; a name that
    // reaches no folder of its own inside the profiles folder ("", "..", a profile file's name)
    // removes nothing. Folder names are matched in any letter case, so a listed name that differs
    // only in case keeps it too.
    if (mFolder.empty() || name.empty()) return;
    for (const std::unique_ptr<GameProfile>& listed : mProfiles)
        if (compareNoCase(listed->playerName, name) == 0) return;
    const std::string states = mFolder + name;
    if (platform::IsInsideFolder(mFolder, states)) (void)platform::RemoveFolderTree(states);
}

std::deque<std::unique_ptr<GameProfile>>::iterator
GameProfiles::erase(std::deque<std::unique_ptr<GameProfile>>::iterator it) {
    // The states go with the player, however the player leaves the list, so a new player of that
    // name starts afresh.
    const std::string name = (*it)->playerName;
    std::unique_ptr<GameProfile> leaving = std::move(*it);
    it = mProfiles.erase(it);
    removeStatesOf(name);
    mFiles.erase(leaving.get());
    if (leaving.get() == mActive) mActive = nullptr;
    return it;
}

void GameProfiles::fixDefaultName() {
    GameOwner* owner = ownerOr(mOwner);
    const std::string defaultName =
        owner != nullptr ? owner->resolveText("DEFAULT_PLAYER") : "DEFAULT_PLAYER";
    bool activeRemoved = false;
    for (auto it = mProfiles.begin(); it != mProfiles.end();) {
        if ((*it)->playerName == defaultName) {
            activeRemoved = activeRemoved || it->get() == mActive;
            it = erase(it);
        } else {
            ++it;
        }
    }
    // The name dialog may still write to the active profile: never leave it dangling.
    if (activeRemoved) activateFront();
    saveAll();
}

void GameProfiles::selectByIndex(int position) {
    if (position < 0 || position >= count()) return;
    auto it = mProfiles.begin() + position;
    std::unique_ptr<GameProfile> profile = std::move(*it);
    mProfiles.erase(it);
    mProfiles.push_front(std::move(profile));
    activate(mProfiles.front().get());
}

void GameProfiles::selectByName(const std::string& name) {
    const int position = indexOf(name);
    if (position >= 0) selectByIndex(position);
}

int GameProfiles::indexOf(const std::string& name) const {
    for (int i = 0; i < count(); ++i)
        if (mProfiles[static_cast<std::size_t>(i)]->playerName == name) return i;
    return -1;
}

void GameProfiles::setActive(GameProfile* profile) {
    activate(profile);
}

GameProfile* GameProfiles::addProfile(const std::string& name) {
    // States left under the name by a player no longer listed (set aside as damaged, renamed) are
    // not the new player's.
    removeStatesOf(name);
    std::unique_ptr<GameProfile> profile = newProfile();
    profile->playerName = name;
    mProfiles.push_front(std::move(profile));
    return mProfiles.front().get();
}

void GameProfiles::deleteProfile(int position) {
    if (position < 0 || position >= count()) return;
    erase(mProfiles.begin() + position);
    activateFront();
    saveAll();
}

void GameProfiles::activateFront() {
    if (mProfiles.empty()) mProfiles.push_back(newProfile());
    activate(mProfiles.front().get());
}

void GameProfiles::activate(GameProfile* profile) {
    // The time so far goes to the player who played it; from now on only the activated one counts.
    const std::uint32_t now = platform::GetTickCount();
    if (mActive != nullptr && mActive != profile) mActive->stopPlaying(now);
    mActive = profile;
    if (profile == nullptr) return;
    profile->startPlaying(now);
    mTester = profile->playerName == testerName();
    if (GameOwner* owner = ownerOr(mOwner)) owner->setCheatBits(kTesterCheatBit, mTester);
}

GameProfile* activeProfileOf(GameOwner* owner) {
    GameProfiles* profiles = owner != nullptr ? owner->getProfiles() : nullptr;
    return profiles != nullptr ? profiles->getActive() : nullptr;
}

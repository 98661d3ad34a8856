#include "game/game_profiles.h"

#include "game/level_factory.h"
#include "game/profile_progress.h"
#include "game/xml_document.h"
#include "game_test_support.h"
#include "tests/platform/temp_folder.h"

#include "base/path_utils.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

std::string profileXml(const std::string& name, const std::string& extra = "") {
    return "<PlayerName value=\"" + name + "\" />" + extra;
}

struct ProfilesTest : ::testing::Test {
    ProfilesTest() : scopedClock(clock) {
        Kit::SetAppDataFolder(data.Path() + "/");
        setGameOwner(&owner);
    }
    ~ProfilesTest() override {
        setGameOwner(nullptr);
        Kit::SetAppDataFolder("");
    }
    std::string profilesFile(const std::string& name) const { return data / ("profiles/" + name); }
    // "<i>.profile" holding the i-th name.
    void writeProfiles(const std::vector<std::string>& names) const {
        for (std::size_t i = 0; i < names.size(); ++i)
            data.Write("profiles/" + std::to_string(i) + ".profile", profileXml(names[i]));
    }
    std::string nameIn(const std::string& file) const {
        return XmlDocument(profilesFile(file)).child("PlayerName").getString("value");
    }

    platform::ManualClock clock{5000, 0};
    platform::ScopedClock scopedClock;
    platform_test::TempFolder data;
    RecordingOwner owner;
};

TEST_F(ProfilesTest, FirstStartMakesOneNamelessActiveProfileAndWritesNothing) {
    GameProfiles profiles;
    EXPECT_FALSE(profiles.init(&owner));
    EXPECT_EQ(profiles.getFolder(), data.Path() + "/profiles/");
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.getActive(), profiles.at(0));
    EXPECT_EQ(profiles.getActive()->playerName, "");
    EXPECT_EQ(owner.screenModeRequests, std::vector<bool>{false});
    EXPECT_FALSE(platform::FileExists(profilesFile("0.profile")));
}

TEST_F(ProfilesTest, WriteAndReadKeepEveryField) {
    GameProfile profile;
    profile.playerName = "Ann & <Bo>";
    profile.score = 42;
    profile.relaxed = true;
    profile.disableTips = true;
    profile.hintDiamonds = 5;
    profile.hintProgress = 0.5f;
    profile.journalShowValue = 0.25f;
    profile.journalPage = 3;
    profile.setLevelCompleted("Hall", true);
    profile.setHelpSeen("help_zoom", true);
    profile.startPlaying(platform::GetTickCount());
    clock.Advance(65'500);
    XmlDocument document;
    profile.write(document);
    EXPECT_EQ(profile.timePassed, 65);
    clock.Advance(1'000);
    XmlDocument second;
    profile.write(second); // the minute already counted is not counted again
    EXPECT_EQ(profile.timePassed, 66);
    EXPECT_FALSE(document.hasChild("HelpSeen"));

    XmlDocument parsed;
    ASSERT_TRUE(parsed.loadFromText(second.toText(), "p.profile"));
    GameProfile read;
    EXPECT_TRUE(read.read(parsed));
    EXPECT_EQ(read.playerName, "Ann & <Bo>");
    EXPECT_EQ(read.score, 42);
    EXPECT_TRUE(read.relaxed);
    EXPECT_TRUE(read.disableTips);
    EXPECT_FALSE(read.disableEyeCandies);
    EXPECT_EQ(read.hintDiamonds, 5);
    EXPECT_FLOAT_EQ(read.hintProgress, 0.5f);
    EXPECT_FLOAT_EQ(read.journalShowValue, 0.25f);
    EXPECT_EQ(read.journalPage, 3);
    EXPECT_EQ(read.timePassed, 66);
    EXPECT_TRUE(read.isLevelCompleted("Hall"));
    EXPECT_FALSE(read.isLevelCompleted("Garden"));
    EXPECT_EQ(read.levelCompleted.count("Garden"), 1u); // asking adds the level, not completed
}

// Two players over four sessions of the game (the list made, played, and destroyed, which
// saves every profile). Each player's stored time is what that player played: the one not
// played gains nothing, whoever is saved how often, and parts of a second add up across saves.
TEST_F(ProfilesTest, EachPlayerKeepsOnlyTheTimeThatPlayerPlayed) {
    writeProfiles({"Ann", "Bo"});
    const auto stored = [&](const std::string& name) {
        for (int i = 0; i < 2; ++i) {
            const XmlDocument file(profilesFile(std::to_string(i) + ".profile"));
            if (file.child("PlayerName").getString("value") == name)
                return file.child("TimePassed").getInt("value");
        }
        ADD_FAILURE() << "no file for " << name;
        return -1;
    };
    const auto played = [&](GameProfiles& profiles, const std::string& name) {
        return profiles.at(profiles.indexOf(name))->playedSeconds(platform::GetTickCount());
    };
    {
        GameProfiles profiles; // session 1: Ann plays, then Bo
        profiles.init(&owner);
        ASSERT_EQ(profiles.getActive()->playerName, "Ann");
        clock.Advance(100'600);
        EXPECT_TRUE(profiles.saveActive()); // a level completed: 100 s stored, 0.6 s still counted
        clock.Advance(50'600);
        EXPECT_EQ(played(profiles, "Ann"), 151);
        profiles.selectByName("Bo");
        clock.Advance(30'000);
        EXPECT_EQ(played(profiles, "Ann"), 151);
        EXPECT_EQ(played(profiles, "Bo"), 30);
        EXPECT_TRUE(profiles.saveAll()); // the player screens
        clock.Advance(5'000);
    }
    EXPECT_EQ(stored("Ann"), 151);
    EXPECT_EQ(stored("Bo"), 35);
    clock.Advance(3'600'000); // the game is not running
    {
        GameProfiles profiles; // session 2: Bo again, saved often
        profiles.init(&owner);
        ASSERT_EQ(profiles.getActive()->playerName, "Bo");
        for (int i = 0; i < 4; ++i) {
            clock.Advance(50'000);
            EXPECT_TRUE(profiles.saveAll());
            EXPECT_TRUE(profiles.saveActive());
        }
    }
    EXPECT_EQ(stored("Ann"), 151);
    EXPECT_EQ(stored("Bo"), 235);
    {
        GameProfiles profiles; // session 3: Ann chosen at once; choosing her again loses nothing
        profiles.init(&owner);
        profiles.selectByName("Ann");
        clock.Advance(20'500);
        profiles.selectByName("Ann");
        profiles.setActive(profiles.getActive());
        clock.Advance(20'500);
    }
    EXPECT_EQ(stored("Ann"), 192);
    EXPECT_EQ(stored("Bo"), 235);
    {
        GameProfiles profiles; // session 4: a new player plays; the others keep their time
        profiles.init(&owner);
        profiles.addProfile("Cy");
        clock.Advance(10'000); // Ann still plays while Cy's name is typed
        profiles.selectByName("Cy");
        clock.Advance(70'000);
        EXPECT_EQ(played(profiles, "Cy"), 70);
        profiles.deleteProfile(profiles.indexOf("Cy"));
        clock.Advance(1'000);
    }
    EXPECT_EQ(stored("Ann"), 203);
    EXPECT_EQ(stored("Bo"), 235);
}

TEST_F(ProfilesTest, MissingElementsReadAsZero) {
    const struct {
        const char* xml;
        int hintObject;
        float hintProgress;
    } kCases[] = {
        {"<PlayerName value=\"A\" />", 0, 0.0f},
        {"<PlayerName value=\"A\" /><Hints object=\"4\" />", 4, 0.0f},
        {"<PlayerName value=\"A\" /><Hints object=\"4\" hintProgress=\"0.75\" />", 4, 0.75f},
    };
    for (const auto& c : kCases) {
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(c.xml, "p.profile"));
        GameProfile profile;
        profile.read(document);
        EXPECT_EQ(profile.hintObject, c.hintObject) << c.xml;
        EXPECT_EQ(profile.hintRegion, 0) << c.xml;
        EXPECT_FLOAT_EQ(profile.hintProgress, c.hintProgress) << c.xml;
        EXPECT_FLOAT_EQ(profile.journalShowValue, 0.0f) << c.xml;
    }
}

TEST_F(ProfilesTest, SelectingMovesToTheFrontAndSavingRenumbers) {
    writeProfiles({"Ann", "Bo", "Cy"});
    {
        GameProfiles profiles;
        profiles.init(&owner);
        ASSERT_EQ(profiles.count(), 3);
        EXPECT_EQ(profiles.getActive()->playerName, "Ann");
        profiles.selectByIndex(2);
        EXPECT_EQ(profiles.getActive()->playerName, "Cy");
        EXPECT_EQ(profiles.indexOf("Cy"), 0);
        EXPECT_EQ(profiles.indexOf("Ann"), 1);
        profiles.selectByName("nobody");
        EXPECT_EQ(profiles.getActive()->playerName, "Cy");
        EXPECT_TRUE(profiles.saveAll());
        EXPECT_EQ(nameIn("0.profile"), "Cy");
        EXPECT_EQ(nameIn("1.profile"), "Ann");
        EXPECT_EQ(nameIn("2.profile"), "Bo");
        profiles.addProfile("Di"); // at the front, not active
        EXPECT_EQ(profiles.getActive()->playerName, "Cy");
        profiles.deleteProfile(3); // Bo
        EXPECT_EQ(profiles.getActive()->playerName, "Di");
    } // the list saves itself when it goes
    EXPECT_EQ(nameIn("0.profile"), "Di");
    EXPECT_EQ(nameIn("2.profile"), "Ann");
    EXPECT_FALSE(platform::FileExists(profilesFile("3.profile")));
    EXPECT_FALSE(platform::FileExists(profilesFile("profiles.commit")));
}

// A player's saved level states lie in a folder of the player's name: deleting the player takes
// it along, so a new player of that name starts every level afresh. Names that reach no folder of
// their own inside the profiles folder remove nothing.
TEST_F(ProfilesTest, DeletingAPlayerTakesTheirSavedLevelStatesAlong) {
    writeProfiles({"Ann", "Bo", "..", "0.profile"});
    data.Write("profiles/Ann/levels/market.xml", "<state/>");
    data.Write("profiles/Bo/levels/market.xml", "<state/>");
    data.Write("outside/keep.txt", "x");
    {
        GameProfiles profiles;
        profiles.init(&owner);
        ASSERT_EQ(profiles.count(), 4);
        profiles.deleteProfile(profiles.indexOf("Ann"));
        EXPECT_FALSE(platform::FileExists(profilesFile("Ann/levels/market.xml")));
        EXPECT_FALSE(std::filesystem::exists(profilesFile("Ann")));
        EXPECT_TRUE(platform::FileExists(profilesFile("Bo/levels/market.xml")));
        profiles.deleteProfile(profiles.indexOf(".."));
        profiles.deleteProfile(profiles.indexOf("0.profile"));
        EXPECT_TRUE(std::filesystem::is_directory(data / "profiles"));
        EXPECT_TRUE(platform::FileExists(data / "outside/keep.txt"));
        EXPECT_TRUE(platform::FileExists(profilesFile("Bo/levels/market.xml")));
        EXPECT_EQ(profiles.count(), 1);
    }
    EXPECT_EQ(nameIn("0.profile"), "Bo");
}

// However a player leaves the list (deleted, removed for the default name) the states go along;
// a player added under a name whose folder a player no longer listed left behind (set aside as
// damaged, renamed) starts afresh. A name another listed profile still holds keeps its folder.
TEST_F(ProfilesTest, StatesGoWheneverTheirPlayerLeavesTheList) {
    writeProfiles({"Ann", "Player", "Bo"});
    data.Write("profiles/Player/levels/market.xml", "<state/>");
    data.Write("profiles/Cy/levels/market.xml", "<state of a profile set aside/>");
    data.Write("profiles/Bo/levels/market.xml", "<state/>");
    GameProfiles profiles;
    profiles.init(&owner);
    ASSERT_EQ(profiles.count(), 3);
    profiles.fixDefaultName();
    EXPECT_EQ(profiles.count(), 2);
    EXPECT_FALSE(std::filesystem::exists(profilesFile("Player")));
    (void)profiles.addProfile("Cy");
    EXPECT_FALSE(std::filesystem::exists(profilesFile("Cy")));
    // Bo is listed: a second "Bo" or a "bo" added (no dialog allows either) leaves Bo's states
    // alone.
    (void)profiles.addProfile("Bo");
    (void)profiles.addProfile("bo");
    EXPECT_TRUE(platform::FileExists(profilesFile("Bo/levels/market.xml")));
}

// The key the level states are kept for is made with the profile, differs between profiles,
// and comes back from the profile's file; a file written before keys were kept gets a new key,
// marked as not yet in the file.
TEST_F(ProfilesTest, EachProfileKeepsItsOwnStateKeyInItsFile) {
    GameProfile ann;
    GameProfile bo;
    EXPECT_EQ(ann.stateKey.size(), 16u);
    EXPECT_NE(ann.stateKey, bo.stateKey);
    EXPECT_FALSE(ann.stateKeyStored);
    XmlDocument document;
    ann.write(document);
    XmlDocument parsed;
    ASSERT_TRUE(parsed.loadFromText(document.toText(), "p.profile"));
    GameProfile read;
    EXPECT_TRUE(read.read(parsed));
    EXPECT_EQ(read.stateKey, ann.stateKey);
    EXPECT_TRUE(read.stateKeyStored);

    XmlDocument old;
    ASSERT_TRUE(old.loadFromText(profileXml("Ann"), "old.profile"));
    GameProfile fromOld;
    EXPECT_TRUE(fromOld.read(old));
    EXPECT_EQ(fromOld.stateKey.size(), 16u);
    EXPECT_FALSE(fromOld.stateKeyStored);
}

TEST_F(ProfilesTest, LoadProblemsKeepTheFilesAsideAndTurnSaveActiveOff) {
    data.Write("profiles/0.profile", "<PlayerName value=\"Ann\""); // not XML
    data.Write("profiles/1.profile", profileXml("Bo", "<Score value=\"1\" />"));
    data.Write("profiles/2.profile", profileXml("Bo", "<Score value=\"2\" />"));
    data.Write("profiles/3.profile", "<Score value=\"3\" />"); // nameless
    GameProfiles profiles;
    profiles.init(&owner);
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.getActive()->score, 1); // the first listed of the two stays
    EXPECT_EQ(profiles.getLoadProblems(), GameProfiles::kProblemNotLoaded | GameProfiles::kProblemBeforeGood |
                                              GameProfiles::kProblemDuplicate |
                                              GameProfiles::kProblemNameless);
    EXPECT_FALSE(profiles.saveActive());
    for (const char* kept : {"0.profile.bad", "2.profile.bad", "3.profile.bad"})
        EXPECT_TRUE(platform::FileExists(profilesFile(kept))) << kept;
    EXPECT_EQ(data.Read("profiles/0.profile.bad"), "<PlayerName value=\"Ann\"");
    EXPECT_TRUE(profiles.saveAll()); // writes Bo; the kept files stay
    EXPECT_TRUE(platform::FileExists(profilesFile("0.profile.bad")));
    EXPECT_EQ(nameIn("0.profile"), "Bo");
    EXPECT_FALSE(platform::FileExists(profilesFile("1.profile")));
}

// After the order changed, saving the active player writes that player's own file and no
// other: in developer mode with "-save", where saving the whole list writes nothing, as in
// play, where the player screens save the list anyway.
TEST_F(ProfilesTest, SavingTheActiveProfileWritesItsOwnFileWhateverTheOrder) {
    enum Change { Select, Add, Delete };
    struct Case {
        const char* name;
        Change change;
        bool developer;
        const char* active;
        const char* file;
    };
    const Case cases[] = {
        {"select, developer", Select, true, "Cy", "2.profile"},
        {"select", Select, false, "Cy", "2.profile"},
        {"add, developer", Add, true, "Di", "3.profile"}, // the first number no profile holds
        {"add", Add, false, "Di", "3.profile"},
        {"delete, developer", Delete, true, "Bo", "1.profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RemoveFolderTree(data / "profiles");
        writeProfiles({"Ann", "Bo", "Cy"});
        owner.developerMode = c.developer;
        owner.saveInDeveloper = c.developer;
        GameProfiles profiles;
        profiles.init(&owner);
        if (c.change == Select) profiles.selectByIndex(2);
        if (c.change == Add) {
            profiles.addProfile("Di");
            profiles.selectByName("Di");
        }
        if (c.change == Delete) profiles.deleteProfile(0); // Ann; the front profile (Bo) becomes active
        std::map<std::string, std::string> before;
        for (const char* file : {"0.profile", "1.profile", "2.profile"})
            before[file] = data.Read(std::string("profiles/") + file);

        ASSERT_EQ(profiles.getActive()->playerName, c.active);
        profiles.getActive()->score = 77;
        EXPECT_TRUE(profiles.saveActive());
        EXPECT_EQ(nameIn(c.file), c.active);
        EXPECT_EQ(XmlDocument(profilesFile(c.file)).child("Score").getInt("value"), 77);
        for (const auto& [file, text] : before) {
            if (file != c.file) {
                EXPECT_EQ(data.Read("profiles/" + file), text) << file;
            }
        }
        profiles.getActive()->score = 78; // and the same file the next time
        EXPECT_TRUE(profiles.saveActive());
        EXPECT_EQ(XmlDocument(profilesFile(c.file)).child("Score").getInt("value"), 78);
    }

    // A deleted player's file is free for the next new profile; the others stay as they were.
    platform::RemoveFolderTree(data / "profiles");
    writeProfiles({"Ann", "Bo", "Cy"});
    owner.developerMode = true;
    owner.saveInDeveloper = true;
    {
        GameProfiles profiles;
        profiles.init(&owner);
        profiles.deleteProfile(1); // Bo
        profiles.addProfile("Eve");
        profiles.selectByName("Eve");
        EXPECT_TRUE(profiles.saveActive());
    }
    EXPECT_EQ(nameIn("0.profile"), "Ann");
    EXPECT_EQ(nameIn("1.profile"), "Eve");
    EXPECT_EQ(nameIn("2.profile"), "Cy");

    // Files that do not start at 0 keep their numbers too.
    platform::RemoveFolderTree(data / "profiles");
    data.Write("profiles/1.profile", profileXml("Di"));
    data.Write("profiles/2.profile", profileXml("Ed"));
    owner.developerMode = false;
    GameProfiles gap;
    gap.init(&owner);
    gap.setActive(gap.at(1));
    gap.getActive()->score = 5;
    EXPECT_TRUE(gap.saveActive());
    EXPECT_EQ(nameIn("1.profile"), "Di");
    EXPECT_EQ(XmlDocument(profilesFile("2.profile")).child("Score").getInt("value"), 5);
    EXPECT_FALSE(platform::FileExists(profilesFile("0.profile")));
}

TEST_F(ProfilesTest, TheTesterNameSetsTheCheatBitOnEveryActivation) {
    writeProfiles({"qmwplanor47", "Ann"});
    GameProfiles profiles;
    EXPECT_TRUE(profiles.init(&owner));
    EXPECT_EQ(owner.cheatWord, GameProfiles::kTesterCheatBit);
    profiles.selectByIndex(1);
    EXPECT_EQ(owner.cheatWord, 0u);
    profiles.setActive(profiles.at(1));
    EXPECT_EQ(owner.cheatWord, GameProfiles::kTesterCheatBit);
    EXPECT_EQ(profiles.getActive()->activeSinceTicks, platform::GetTickCount());
}

TEST_F(ProfilesTest, DeletingTheLastProfileLeavesAFreshActiveOne) {
    GameProfiles profiles;
    profiles.init(&owner);
    profiles.getActive()->playerName = "Ann";
    profiles.deleteProfile(0);
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.getActive(), profiles.at(0));
    EXPECT_EQ(profiles.getActive()->playerName, "");
}

TEST_F(ProfilesTest, FixDefaultNameNeverLeavesTheActiveProfileDangling) {
    writeProfiles({"Player", "Ann"});
    GameProfiles profiles;
    profiles.init(&owner);
    ASSERT_EQ(profiles.getActive()->playerName, "Player");
    profiles.fixDefaultName();
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.getActive(), profiles.at(0));
    EXPECT_EQ(nameIn("0.profile"), "Ann");
    EXPECT_FALSE(platform::FileExists(profilesFile("1.profile")));
}

TEST_F(ProfilesTest, DeveloperModeSavesOnlyTheActiveProfileWithSave) {
    data.Write("profiles/0.profile", profileXml("Ann", "<Score value=\"1\" />"));
    owner.developerMode = true;
    owner.saveInDeveloper = true;
    GameProfiles profiles;
    profiles.init(&owner);
    profiles.getActive()->score = 9;
    EXPECT_TRUE(profiles.saveAll());
    EXPECT_EQ(XmlDocument(profilesFile("0.profile")).child("Score").getInt("value"), 1);
    EXPECT_TRUE(profiles.saveActive());
    EXPECT_EQ(XmlDocument(profilesFile("0.profile")).child("Score").getInt("value"), 9);
    owner.saveInDeveloper = false;
    profiles.getActive()->score = 10;
    profiles.saveActive();
    EXPECT_EQ(XmlDocument(profilesFile("0.profile")).child("Score").getInt("value"), 9);
}

// The end of a run (the list destroyed) in developer mode: with "-save" the active profile is
// written, with its play time; without it, nothing. The other profiles are never rewritten.
TEST_F(ProfilesTest, TheEndOfADeveloperRunSavesTheActiveProfileOnlyWithSave) {
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        data.Write("profiles/0.profile",
                   profileXml("Ann", "<Score value=\"1\" /><TimePassed value=\"5\" />"));
        data.Write("profiles/1.profile", profileXml("Bob", "<Score value=\"2\" />"));
        owner.developerMode = true;
        owner.saveInDeveloper = save;
        {
            GameProfiles profiles;
            profiles.init(&owner);
            ASSERT_EQ(profiles.getActive()->playerName, "Ann");
            profiles.getActive()->score = 9;
            profiles.at(1)->score = 8;
            clock.Advance(3000);
        }
        const XmlDocument ann(profilesFile("0.profile"));
        EXPECT_EQ(ann.child("Score").getInt("value"), save ? 9 : 1);
        EXPECT_EQ(ann.child("TimePassed").getInt("value"), save ? 8 : 5);
        EXPECT_EQ(XmlDocument(profilesFile("1.profile")).child("Score").getInt("value"), 2);
    }
}

// A profile whose save stops the run (as a kill would) once `stopAt` saves have happened.
struct StoppingProfile : GameProfile {
    StoppingProfile(int& saves, const int& stopAt, const bool& fail)
        : mSaves(saves), mStopAt(stopAt), mFail(fail) {}
    bool save(const std::string& fileName) override {
        if (mSaves++ == mStopAt) {
            if (mFail) return false; // a full disk
            throw std::runtime_error("killed");
        }
        return GameProfile::save(fileName);
    }
    int& mSaves;
    const int& mStopAt;
    const bool& mFail;
};
struct StoppingProfiles : GameProfiles {
    std::unique_ptr<GameProfile> newProfile() override {
        return std::make_unique<StoppingProfile>(saves, stopAt, fail);
    }
    void abandon() { setFolder(""); }
    int saves = 0;
    int stopAt = -1;
    bool fail = false;
};

TEST_F(ProfilesTest, AStopInTheMiddleOfSavingLosesNothing) {
    for (int stopAt = 0; stopAt < 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        platform::RemoveFolderTree(data / "profiles");
        writeProfiles({"Ann", "Bo", "Cy"});
        {
            StoppingProfiles profiles;
            profiles.init(&owner);
            profiles.selectByIndex(2); // Cy, Ann, Bo: every file changes hands
            profiles.saves = 0;
            profiles.stopAt = stopAt;
            EXPECT_THROW(profiles.saveAll(), std::runtime_error);
            profiles.stopAt = -1;
            profiles.abandon(); // no save on the way out: the run is over
        }
        GameProfiles reloaded;
        reloaded.init(&owner);
        EXPECT_EQ(reloaded.count(), 3);
        EXPECT_EQ(reloaded.getLoadProblems(), 0);
        EXPECT_EQ(nameIn("0.profile"), "Ann"); // the old set, whole
    }
}

TEST_F(ProfilesTest, AFailedWriteKeepsTheOldFilesAndIsReported) {
    writeProfiles({"Ann", "Bo"});
    StoppingProfiles profiles;
    profiles.init(&owner);
    profiles.selectByIndex(1);
    profiles.saves = 0;
    profiles.stopAt = 1;
    profiles.fail = true;
    EXPECT_FALSE(profiles.saveAll());
    EXPECT_EQ(nameIn("0.profile"), "Ann");
    EXPECT_EQ(nameIn("1.profile"), "Bo");
    EXPECT_FALSE(platform::FileExists(profilesFile("0.profile.new")));
    EXPECT_EQ(owner.log().back(),
              "Profiles not saved: " + profilesFile("1.profile") + " could not be written");
    EXPECT_EQ(owner.failedSaves.back(), profilesFile("1.profile"));
    profiles.stopAt = -1;
}

TEST_F(ProfilesTest, AProfileTheDiskRefusesIsReportedToTheOwner) {
    GameProfiles profiles;
    profiles.init(&owner);
    profiles.getActive()->playerName = "Ann";
    ASSERT_TRUE(profiles.saveActive());
    EXPECT_TRUE(owner.failedSaves.empty());
    // A file where the folder was: nothing can be written there any more.
    std::filesystem::remove_all(data / "profiles");
    data.Write("profiles", "in the way");
    EXPECT_FALSE(profiles.saveActive());
    ASSERT_FALSE(owner.failedSaves.empty());
    EXPECT_EQ(owner.failedSaves.front().rfind(data / "profiles/", 0), 0u) << owner.failedSaves.front();
    owner.failedSaves.clear();
    EXPECT_FALSE(profiles.saveAll());
    EXPECT_FALSE(owner.failedSaves.empty());
}

TEST_F(ProfilesTest, ASaveStoppedAfterItsCommitMarkIsFinishedAtTheNextLoad) {
    // Cy, Ann and Bo were written as new files and the mark set; only the first replaced.
    writeProfiles({"Cy", "Bo", "Cy"});
    data.Write("profiles/3.profile", profileXml("Old"));
    data.Write("profiles/1.profile.new", profileXml("Ann"));
    data.Write("profiles/2.profile.new", profileXml("Bo"));
    data.Write("profiles/profiles.commit", "3");
    GameProfiles profiles;
    profiles.init(&owner);
    ASSERT_EQ(profiles.count(), 3);
    EXPECT_EQ(profiles.getLoadProblems(), 0);
    EXPECT_EQ(profiles.at(1)->playerName, "Ann");
    EXPECT_EQ(profiles.at(2)->playerName, "Bo");
    EXPECT_FALSE(platform::FileExists(profilesFile("3.profile")));
    EXPECT_FALSE(platform::FileExists(profilesFile("profiles.commit")));
}

// The mark's count decides which numbers are deleted; one that does not read as a count in
// range ("", text, negative, past the limit, a number with trailing text) deletes nothing.
TEST_F(ProfilesTest, ADamagedCommitMarkFinishesTheSaveButDeletesNoProfile) {
    for (const char* mark : {"", "garbage", "-1", "0x1", "99", "2junk"}) {
        SCOPED_TRACE(mark);
        std::filesystem::remove_all(data / "profiles");
        writeProfiles({"Cy", "Bo", "Cy"});
        data.Write("profiles/3.profile", profileXml("Old"));
        data.Write("profiles/1.profile.new", profileXml("Ann"));
        data.Write("profiles/profiles.commit", mark);
        GameProfiles profiles;
        profiles.init(&owner);
        EXPECT_EQ(profiles.at(1)->playerName, "Ann");
        EXPECT_TRUE(platform::FileExists(profilesFile("3.profile")));
        EXPECT_FALSE(platform::FileExists(profilesFile("profiles.commit")));
    }
}

TEST_F(ProfilesTest, ResumeQueriesWalkTheStoryChain) {
    platform_test::TempFolder folder;
    // A -> B -> C by next parts; then D -> Main Menu.
    const std::string file = folder.Write(
        "levels.xml",
        "<Level name=\"A\" next_part=\"B\" level_after=\"D\" /><Level name=\"B\" next_part=\"C\" />"
        "<Level name=\"C\" /><Level name=\"D\" level_after=\"Main Menu\" /><Level name=\"Main Menu\" />");
    LevelFactory factory(&owner, file, BoardCreators());
    owner.factory = &factory;
    GameProfile ann;
    ann.setLevelCompleted("A", true);
    ann.setLevelCompleted("B", true);
    ResumePoint point = findResumeLevel(factory, ann);
    EXPECT_EQ(point.result, 0);
    EXPECT_EQ(point.level, "C");
    EXPECT_FALSE(isStoryCompleted(factory, ann));
    EXPECT_EQ(countCompletedLevels(factory, ann).completedCount, 2);

    GameProfile bo;
    bo.setLevelCompleted("A", true);
    GameProfile cy;
    for (const char* level : {"A", "B", "C"})
        cy.setLevelCompleted(level, true);
    point = findResumeLevel(factory, cy);
    EXPECT_EQ(point.result, 1);
    EXPECT_EQ(point.level, "");
    EXPECT_TRUE(isStoryCompleted(factory, cy));

    point = furthestResumeLevel(factory, {&bo, &ann});
    EXPECT_EQ(point.result, 0);
    EXPECT_EQ(point.level, "C");
    EXPECT_EQ(furthestResumeLevel(factory, {&bo, &cy, &ann}).result, 1);

    // rebuildLevelState marks the chain before the level.
    EXPECT_FALSE(bo.rebuildLevelState("C"));
    EXPECT_TRUE(bo.isLevelCompleted("A"));
    EXPECT_TRUE(bo.isLevelCompleted("B"));
    EXPECT_FALSE(bo.isLevelCompleted("C"));
    EXPECT_EQ(bo.journalPage, 1);
    EXPECT_TRUE(bo.rebuildLevelState("D"));
    EXPECT_FALSE(bo.isLevelCompleted("A"));
}

TEST_F(ProfilesTest, ResumeStopsAtTheMainMenu) {
    platform_test::TempFolder folder;
    const std::string file = folder.Write(
        "levels.xml", "<Level name=\"A\" level_after=\"Main Menu\" /><Level name=\"Main Menu\" />");
    LevelFactory factory(&owner, file, BoardCreators());
    GameProfile profile;
    profile.setLevelCompleted("A", true);
    const ResumePoint point = findResumeLevel(factory, profile);
    EXPECT_EQ(point.result, 2);
    EXPECT_EQ(point.level, "");
    EXPECT_TRUE(isStoryCompleted(factory, profile));
}

} // namespace

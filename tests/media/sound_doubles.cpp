/*
 * Stands in for sound output by turning calls into plain fields and lists that a test reads back.
 * The manager hands out instances but keeps owning them, and an instance counts as playing until
 * it is stopped, released or finished. Music is a record per song id whose fades advance only in
 * UpdateMusic, so their length is counted in calls and not in time. Log rows go through a real
 * logger and are parsed from its file once it is closed.
 */
#include "tests/media/sound_doubles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace media_test {

namespace {

// The pattern must take exactly one double. With %g trailing zeros vanish, so 0.50 is logged as
// 0.5 and 1.0 as 1, which is the text that tests have to expect.
std::string format(const char* pattern, double a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

} // namespace

// --- instances and manager -----------------------------------------------------------------------

bool RecordingInstance::Play(bool loop, bool autoRelease) {
    looping = loop;
    hasPlayed = true;
    // Kept for IsReleased, which acts on it once playing has ended.
    mReleaseWhenDone = autoRelease;
    mPlaying = true;
    return true;
}

void RecordingInstance::Stop() {
    ++stops;
    mPlaying = false;
}

// Unlike Stop, this doesn't add to the stop count.
void RecordingInstance::Release() {
    mPlaying = false;
    released = true;
}

void RecordingInstance::SetVolume(double volume) {
    mVolume = volume;
    volumes.push_back(volume);
}

void RecordingInstance::SetPan(int pan) {
    mPan = pan;
    pans.push_back(pan);
}

void RecordingInstance::SetBaseVolume(double volume) {
    mBaseVolume = volume;
}

bool RecordingInstance::IsReleased() {
    // Auto-release takes effect when it is asked about: after finish or Stop, the public released
    // flag stays false until this call sets it. From then on it stays set, even if the instance is
    // played again.
    if (!released && mReleaseWhenDone && hasPlayed && !mPlaying) released = true;
    return released;
}

// Gives the lowest free slot, or -1 when all are taken. The slot isn't reserved: until a load
// succeeds, the next call returns the same id.
int RecordingManager::FindFreeSoundId() {
    for (int id = 0; id < kMaxSounds; ++id)
        if (!loaded.contains(id)) return id;
    return -1;
}

bool RecordingManager::LoadSoundFile(int soundId, const std::string& baseName) {
    // Noted before the check for missing names, so failed attempts are in the list too.
    loads.push_back(baseName);
    if (missing.contains(baseName)) return false;
    loaded[soundId] = baseName;
    return true;
}

// Instances handed out earlier are left alone, and releasing an empty slot is recorded as well.
void RecordingManager::ReleaseSound(int soundId) {
    loaded.erase(soundId);
    released.push_back(soundId);
}

Kit::SoundInstance* RecordingManager::GetSoundInstance(int soundId) {
    // Counts down one refusal per request: with 2 set, two requests get null and the third gets an
    // instance.
    if (refuseInstances > 0) {
        --refuseInstances;
        return nullptr;
    }
    instances.push_back(std::make_unique<RecordingInstance>());
    return instances.back().get();
}

void RecordingManager::StopAllSounds() {
    ++stopAllCount;
    // Ends playing through finish, so the instances' own stop counts don't change.
    for (const auto& instance : instances)
        instance->finish();
}

// --- music ---------------------------------------------------------------------------------------

bool RecordingMusic::LoadSong(int songId, const std::string& fileName) {
    calls.push_back("LoadSong " + std::to_string(songId) + " " + fileName);
    // An empty text would be found in every name, so it is tested first and means that no load
    // fails.
    if (!failing.empty() && fileName.find(failing) != std::string::npos) return false;
    // Replaces the whole record: a song loaded again is stopped, with volume 0 and no fade.
    songs[songId] = Song{fileName};
    return true;
}

void RecordingMusic::PlaySong(int songId, int offset, bool noLoop) {
    calls.push_back("PlaySong " + std::to_string(songId) + " " + std::to_string(offset) + " " +
                    std::to_string(noLoop ? 1 : 0));
    const auto it = songs.find(songId);
    // As in the other song calls, an unknown id is logged and otherwise ignored.
    if (it == songs.end()) return;
    // Starts at full volume at once; clearing the step on the next line cancels a running fade.
    it->second.volume = it->second.cap;
    it->second.step = 0;
    it->second.stopWhenSilent = noLoop;
    it->second.noLoop = noLoop;
    it->second.playing = true;
}

void RecordingMusic::StopSong(int songId) {
    calls.push_back("StopSong " + std::to_string(songId));
    const auto it = songs.find(songId);
    if (it == songs.end()) return;
    it->second.volume = 0;
    it->second.playing = false;
}

void RecordingMusic::UnloadSong(int songId) {
    calls.push_back("UnloadSong " + std::to_string(songId));
    songs.erase(songId);
}

void RecordingMusic::FadeInSong(int songId, int offset, double speed, bool noLoop) {
    calls.push_back("FadeInSong " + std::to_string(songId) + " " + std::to_string(offset) +
                    format(" %g", speed) + " " + std::to_string(noLoop ? 1 : 0));
    const auto it = songs.find(songId);
    if (it == songs.end()) return;
    it->second.step = speed;
    it->second.stopWhenSilent = noLoop;
    it->second.noLoop = noLoop;
    it->second.playing = true; // from the song's current volume
}

void RecordingMusic::FadeOutSong(int songId, bool stopWhenSilent, double speed) {
    calls.push_back("FadeOutSong " + std::to_string(songId) + " " + std::to_string(stopWhenSilent ? 1 : 0) +
                    format(" %g", speed));
    const auto it = songs.find(songId);
    if (it == songs.end()) return;
    it->second.stopWhenSilent = stopWhenSilent;
    // Only the direction is set here. The song keeps playing until UpdateMusic takes its volume
    // below zero.
    it->second.step = -speed;
}

void RecordingMusic::SetSongVolume(int songId, double volume) {
    calls.push_back("SetSongVolume " + std::to_string(songId) + format(" %g", volume));
    if (const auto it = songs.find(songId); it != songs.end()) it->second.volume = volume;
}

bool RecordingMusic::IsSongPlaying(int songId) {
    const auto it = songs.find(songId);
    return it != songs.end() && it->second.playing;
}

void RecordingMusic::SetMusicVolume(double volume) {
    calls.push_back(format("SetMusicVolume %g", volume));
    musicVolumes.push_back(volume);
}

// One call is one fade step. From volume 1 with a fade-out speed of 0.4 the values are 0.6, 0.2,
// then -0.2, which is set to 0, ends the fade and stops the song if that was asked for. The
// comparisons are strict, so with speed 0.5 the second call reaches exactly 0 and the third one
// stops the song.
void RecordingMusic::UpdateMusic() {
    for (auto& [id, song] : songs) {
        if (song.step == 0) continue;
        song.volume += song.step;
        if (song.volume > song.cap) {
            song.volume = song.cap;
            song.step = 0;
        } else if (song.volume < 0) {
            song.volume = 0;
            song.step = 0;
            if (song.stopWhenSilent) song.playing = false;
        }
    }
}

// Null for an unknown id. The pointer is good until that song is unloaded.
const RecordingMusic::Song* RecordingMusic::song(int songId) const {
    const auto it = songs.find(songId);
    return it != songs.end() ? &it->second : nullptr;
}

// Empties the log as it returns it, so each check sees just the calls since the last one.
std::vector<std::string> RecordingMusic::takeCalls() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

// --- log -----------------------------------------------------------------------------------------

CapturedLog::CapturedLog(const std::string& file)
    : mFile(file), mLogger(std::make_unique<Kit::Logger>(std::wstring(file.begin(), file.end()))) {}

CapturedLog::~CapturedLog() = default;

std::vector<std::string> CapturedLog::rows() {
    // The logger has to go first so that its rows are complete in the file. Afterwards logger()
    // returns null, so nothing more can be logged through it.
    mLogger.reset();
    std::vector<std::string> rows;
    std::ifstream in(mFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("<tr><td>", 0) != 0) continue;
        // <tr><td>N</td><td>category</td><td>level</td><td>message</td></tr>
        std::vector<std::string> cells;
        std::size_t at = 0;
        // Each pass starts at the end of the previous cell. If a closing tag is missing, the cell
        // takes the rest of the line and the loop ends.
        while ((at = line.find("<td>", at)) != std::string::npos) {
            at += 4;
            const std::size_t end = line.find("</td>", at);
            cells.push_back(line.substr(at, end - at));
            at = end;
        }
        // The first cell, the row number, is dropped; rows with another number of cells are left
        // out.
        if (cells.size() == 4) rows.push_back(cells[1] + "|" + cells[2] + "|" + cells[3]);
    }
    return rows;
}

} // namespace media_test

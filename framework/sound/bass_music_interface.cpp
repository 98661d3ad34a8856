/*
 * Keeps a table of songs by id, each with a mixer stream and its fade state, and turns song calls
 * into calls on the shared mixer. LoadSong opens a stream and the unload methods close it; in
 * between, PlaySong and FadeInSong set the fade fields and leave the playback calls to Start.
 * Fades move only in UpdateMusic, so it has to be called regularly. An unknown id is ignored or
 * gives a neutral result.
 */
#include "framework/sound/bass_music_interface.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "framework/sound/music_sources.h"
#include "platform/audio_output.h"

#include <cmath>

namespace Kit {

BassMusicInterface::BassMusicInterface(std::shared_ptr<platform::AudioOutput> output)
    : mOutput(std::move(output)) {}

BassMusicInterface::~BassMusicInterface() {
    // mOutput is shared and may outlive this object, so the streams have to be closed here, while
    // the member is still valid.
    UnloadAllSongs();
}

platform::AudioMixer& BassMusicInterface::Mixer() const {
    return mOutput->Mixer();
}

BassMusicInterface::Song* BassMusicInterface::Find(int songId) {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

// Picks the decoder by the lower-cased text after the last dot: "theme.OGG" goes to OpenOggStream,
// while a name without a dot is tried as a module.
bool BassMusicInterface::LoadSong(int songId, const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : StringToLower(fileName.substr(dot + 1));
    if (extension == "mp3") {
        GetGameLogger()->Log("DSoundManager", Logger::Warning, "MP3 music is not supported: %s",
                             fileName.c_str());
        return false;
    }
    Song song;
    if (extension == "wav" || extension == "ogg") {
        const bool ogg = extension == "ogg";
        song.stream = Mixer().OpenStream(
            [&]() -> std::unique_ptr<platform::AudioStreamSource> {
                std::unique_ptr<PakByteSource> file = PakByteSource::Open(fileName);
                if (!file) return nullptr;
                return ogg ? OpenOggStream(std::move(file)) : OpenWavStream(std::move(file));
            },
            fileName);
    } else {
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(fileName, bytes)) return false;
        song.module = true;
        song.stream = Mixer().OpenStream([&] { return OpenModule(bytes); }, fileName);
        // Modules load with the loop flag.
        if (song.stream >= 0) Mixer().SetStreamLoop(song.stream, true);
    }
    if (song.stream < 0) return false;
    // The old song goes only once the new stream is open, so a failed load leaves the song under
    // this id as it was.
    UnloadSong(songId);
    mSongs[songId] = song;
    return true;
}

void BassMusicInterface::ApplyVolume(const Song& song) {
    // The cast cuts off the fraction: 0.625 gives 62.
    Mixer().SetStreamVolume(song.stream, static_cast<int>(song.volume * 100.0));
}

void BassMusicInterface::Start(Song& song, int offset, bool noLoop, bool fadeIn) {
    platform::AudioMixer& mixer = Mixer();
    if (song.module) {
        // This case returns early, so noLoop is not applied and the stream keeps the loop setting
        // it had.
        if (fadeIn && offset == -1) {
            mixer.PlayStream(song.stream, true);
            return;
        }
        mixer.StopStream(song.stream);
        mixer.SetStreamPosition(song.stream, offset);
        mixer.SetStreamLoop(song.stream, !noLoop);
        mixer.PlayStream(song.stream, false);
        return;
    }
    mixer.SetStreamLoop(song.stream, !noLoop);
    // Offset -1 passes false and sets no position, 0 passes true, and a positive offset passes
    // true and then sets the position.
    mixer.PlayStream(song.stream, offset != -1);
    if (offset > 0) mixer.SetStreamPosition(song.stream, offset);
}

void BassMusicInterface::PlaySong(int songId, int offset, bool noLoop) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    // The song starts at its cap, and the zero step ends a fade that was still running.
    song->volume = song->volumeCap;
    song->volumeStep = 0;
    song->stopWhenSilent = noLoop;
    ApplyVolume(*song);
    Mixer().StopStream(song->stream);
    Start(*song, offset, noLoop, false);
}

// Unlike PlaySong, this leaves volume alone: after StopSong, which sets it to 0, the fade starts
// from silence, and after a fade-out cut short it starts from the level reached.
void BassMusicInterface::FadeInSong(int songId, int offset, double speed, bool noLoop) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    song->volumeStep = speed;
    song->stopWhenSilent = noLoop;
    Mixer().StopStream(song->stream);
    // The fade starts from the song's current volume.
    ApplyVolume(*song);
    Start(*song, offset, noLoop, true);
}

void BassMusicInterface::FadeOutSong(int songId, bool stopWhenSilent, double speed) {
    if (Song* song = Find(songId)) song->fadeOut(stopWhenSilent, speed);
}

void BassMusicInterface::FadeOutAllSongs(bool stopWhenSilent, double speed) {
    for (auto& [id, song] : mSongs)
        FadeOutSong(id, stopWhenSilent, speed);
}

void BassMusicInterface::StopSong(int songId) {
    if (Song* song = Find(songId)) {
        song->volume = 0;
        Mixer().StopStream(song->stream);
    }
}

void BassMusicInterface::StopAllSongs() {
    for (auto& [id, song] : mSongs)
        StopSong(id);
}

void BassMusicInterface::PauseSong(int songId) {
    if (Song* song = Find(songId)) Mixer().PauseStream(song->stream);
}

void BassMusicInterface::ResumeSong(int songId) {
    if (Song* song = Find(songId)) Mixer().PlayStream(song->stream, false);
}

void BassMusicInterface::PauseAllSongs() {
    // State 1 is the one IsSongPlaying tests for, so songs that are not playing are left as they
    // are.
    for (auto& [id, song] : mSongs)
        if (Mixer().GetStreamActive(song.stream) == 1) Mixer().PauseStream(song.stream);
}

void BassMusicInterface::ResumeAllSongs() {
    for (auto& [id, song] : mSongs)
        if (Mixer().GetStreamActive(song.stream) == 3) Mixer().ResumeStream(song.stream);
}

void BassMusicInterface::UnloadSong(int songId) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    // StopSong keeps the map entry, so the pointer stays valid until the erase. The stream is
    // closed first because its handle is lost with the entry.
    StopSong(songId);
    Mixer().CloseStream(song->stream);
    mSongs.erase(songId);
}

void BassMusicInterface::UnloadAllSongs() {
    StopAllSongs();
    for (auto& [id, song] : mSongs)
        Mixer().CloseStream(song.stream);
    mSongs.clear();
}

void BassMusicInterface::SetSongVolume(int songId, double volume) {
    if (Song* song = Find(songId)) {
        song->volume = volume;
        ApplyVolume(*song);
    }
}

// Lowering the cap pulls a louder song down at once, from 0.8 to 0.5 for a cap of 0.5; raising it
// leaves the current volume unchanged.
void BassMusicInterface::SetSongMaxVolume(int songId, double volume) {
    if (Song* song = Find(songId)) {
        song->volumeCap = volume;
        if (song->volume > volume) song->volume = volume;
        ApplyVolume(*song);
    }
}

bool BassMusicInterface::IsSongPlaying(int songId) {
    Song* song = Find(songId);
    return song != nullptr && Mixer().GetStreamActive(song->stream) == 1;
}

void BassMusicInterface::SetMusicVolume(double volume) {
    // One global volume serves music and streams alike.
    Mixer().SetMusicVolume(static_cast<int>(std::trunc(volume * 100.0)));
}

void BassMusicInterface::SetSongAmplify(int songId, double amplify) {
    // The player volume of a module: 100 is its own level, so 0.5 leaves it as it is.
    Song* song = Find(songId);
    // The fraction is cut off before doubling: 0.5 gives 50 and then 100, 0.625 gives 62 and then
    // 124.
    if (song != nullptr && song->module)
        Mixer().SetStreamAmplify(song->stream, 2 * static_cast<int>(std::trunc(amplify * 100.0)));
}

void BassMusicInterface::UpdateMusic() {
    for (auto& [id, song] : mSongs) {
        const SongFade::Step step = song.advance();
        // Still needs no mixer call. Silenced stops the stream but keeps the entry, so the song
        // can be played again without loading.
        if (step == SongFade::Step::Still) continue;
        if (step == SongFade::Step::Silenced) Mixer().StopStream(song.stream);
        ApplyVolume(song);
    }
}

double BassMusicInterface::GetSongVolume(int songId) const {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? 0.0 : it->second.volume;
}

int BassMusicInterface::GetSongStream(int songId) const {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? -1 : it->second.stream;
}

} // namespace Kit

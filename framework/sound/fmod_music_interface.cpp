/*
 * Plays songs by id through the mixer. A loaded song is either a module on a stream or a decoded
 * sample on a voice; the handle it does not use stays -1, and the methods choose their mixer calls
 * by that. Loading opens the new stream or voice first and only then replaces the song that held
 * the id. Each song has its own volume, which ApplyVolume combines with the global one, and fades
 * move on only when UpdateMusic is called. The class takes no lock of its own.
 */
#include "framework/sound/fmod_music_interface.h"

#include "base/path_utils.h"
#include "framework/sound/music_sources.h"
#include "framework/sound/sound_file_readers.h"
#include "platform/audio_output.h"
#include "platform/file.h"
#include "platform/path.h"

#include <cmath>
#include <cstdio>

namespace Kit {

namespace {

// A linear level 0..1 as hundredths of a decibel for a voice.
int VoiceLevel(double linear) {
    if (!(linear > 0.0)) return platform::AudioMixer::kSilence;
    // 0.5 gives 2000 × -0.301, rounded to -602, and 1 gives 0. Levels above 1 are held at 0, and
    // very small ones at the silence value.
    return std::max(platform::AudioMixer::kSilence,
                    std::min(0, static_cast<int>(std::lround(2000.0 * std::log10(linear)))));
}

// A plain WAV file: "RIFF", data length + 36, "WAVE", "fmt " of 16 bytes, "data".
void WritePlainWav(const std::string& path, const DecodedSound& sound) {
    std::vector<std::uint8_t> out;
    const auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Low half first, and low byte first within each half: 0x12345678 is stored as 78 56 34 12.
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto length = static_cast<std::uint32_t>(sound.data.size());
    // The bytes of one frame: 16-bit stereo gives 2 × 16 / 8 = 4, which at 44100 Hz makes 176400
    // bytes per second below.
    const auto align = static_cast<std::uint32_t>(sound.channels * sound.bitsPerSample / 8);
    tag("RIFF");
    // The 36 bytes between this field and the samples are 4 for "WAVE", 24 for the "fmt " chunk
    // with its 8-byte header, and 8 for the header of "data".
    put32(length + 36);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format number 1 is uncompressed PCM.
    put16(1);
    put16(static_cast<std::uint32_t>(sound.channels));
    put32(static_cast<std::uint32_t>(sound.rate));
    put32(static_cast<std::uint32_t>(sound.rate) * align);
    put16(align);
    put16(static_cast<std::uint32_t>(sound.bitsPerSample));
    tag("data");
    put32(length);
    out.insert(out.end(), sound.data.begin(), sound.data.end());
    std::FILE* file = platform::OpenFile(path.c_str(), "wb");
    if (file == nullptr) return;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first in the test so that it runs even after a short write, and the file is
    // closed before it is removed. Otherwise a partial file would be found as a cached sample next
    // time.
    if (std::fclose(file) != 0 || !ok) std::remove(platform::ResolvePath(path).c_str());
}

} // namespace

// The output must not be null, because Mixer() uses it without a test. Sharing ownership keeps the
// mixer alive until the destructor has closed the streams and voices.
FModMusicInterface::FModMusicInterface(std::shared_ptr<platform::AudioOutput> output)
    : mOutput(std::move(output)) {}

FModMusicInterface::~FModMusicInterface() {
    for (auto& [id, song] : mSongs) {
        if (song.stream >= 0) Mixer().CloseStream(song.stream);
        if (song.voice >= 0) Mixer().DestroyVoice(song.voice);
    }
}

platform::AudioMixer& FModMusicInterface::Mixer() const {
    return mOutput->Mixer();
}

FModMusicInterface::Song* FModMusicInterface::Find(int songId) {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

// Gives the stream or voice back to the mixer before erasing the entry, since the entry holds the
// only handle kept here. Pointers obtained from Find for this id are invalid afterwards.
void FModMusicInterface::Forget(int songId) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    if (song->stream >= 0) Mixer().CloseStream(song->stream);
    if (song->voice >= 0) Mixer().DestroyVoice(song->voice);
    mSongs.erase(songId);
}

bool FModMusicInterface::LoadSong(int songId, const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes)) return false;
    Song song;
    song.stream = Mixer().OpenStream([&] { return OpenModule(bytes); }, fileName);
    if (song.stream < 0) return false;
    // The song that held this id is dropped only now, so a file that cannot be read or opened
    // leaves it in place.
    Forget(songId);
    mSongs[songId] = song;
    return true;
}

// The two kinds use different scales. With a song volume of 0.5 and a global volume of 0.5, a
// module gets 0.25 × 100 = 25, while a sample gets VoiceLevel(0.25), which is -1204.
void FModMusicInterface::ApplyVolume(const Song& song) {
    if (song.stream >= 0)
        Mixer().SetStreamVolume(song.stream,
                                static_cast<int>(song.volume * mGlobalVolume * mModuleVolumeScale));
    if (song.voice >= 0)
        Mixer().SetVoiceVolume(song.voice,
                               VoiceLevel(song.volume * mGlobalVolume * mSampleVolumeScale / 100.0));
}

// The song must have a stream. With onlyWhenStopped, as a fade-in asks, a module that is already
// active is not restarted, and an offset of -1 leaves its position alone. Without it, the module
// is started and positioned each time.
void FModMusicInterface::StartModule(Song& song, int offset, bool noLoop, bool onlyWhenStopped) {
    platform::AudioMixer& mixer = Mixer();
    mixer.SetStreamLoop(song.stream, !noLoop);
    if (!onlyWhenStopped || mixer.GetStreamActive(song.stream) != 1) mixer.PlayStream(song.stream, true);
    // An order beyond the module's list starts at order 0.
    if (offset != -1 || !onlyWhenStopped) mixer.SetStreamPosition(song.stream, offset);
}

void FModMusicInterface::PlaySong(int songId, int offset, bool noLoop) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    // Going straight to the cap with a step of 0 ends any fade still in progress. For a sample,
    // offset and noLoop have no effect: whether it loops was settled when it was loaded.
    song->volume = song->volumeCap;
    song->volumeStep = 0;
    ApplyVolume(*song);
    if (song->stream >= 0)
        StartModule(*song, offset, noLoop, false);
    else
        Mixer().PlayVoice(song->voice, song->looping);
}

void FModMusicInterface::FadeInSong(int songId, int offset, double speed, bool noLoop) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    // Only the step is set, so the fade starts from the song's present volume, which is 0 after
    // StopSong.
    song->volumeStep = speed;
    ApplyVolume(*song);
    if (song->stream >= 0) {
        StartModule(*song, offset, noLoop, true);
    } else if (!Mixer().IsVoicePlaying(song->voice)) {
        Mixer().PlayVoice(song->voice, song->looping);
    }
}

void FModMusicInterface::FadeOutSong(int songId, bool stopWhenSilent, double speed) {
    if (Song* song = Find(songId)) song->fadeOut(stopWhenSilent, speed);
}

void FModMusicInterface::FadeOutAllSongs(bool stopWhenSilent, double speed) {
    // FadeOutSong looks each song up again by id but neither adds nor removes entries, so the loop
    // over the map stays valid.
    for (auto& [id, song] : mSongs)
        FadeOutSong(id, stopWhenSilent, speed);
}

void FModMusicInterface::Stop(Song& song) {
    if (song.stream >= 0) Mixer().StopStream(song.stream);
    if (song.voice >= 0) Mixer().StopVoice(song.voice);
}

void FModMusicInterface::StopSong(int songId) {
    if (Song* song = Find(songId)) {
        song->volume = 0;
        Stop(*song);
    }
}

void FModMusicInterface::StopAllSongs() {
    for (auto& [id, song] : mSongs)
        StopSong(id);
}

// The fade state is left alone, and UpdateMusic still advances the fade of a paused song.
void FModMusicInterface::PauseSong(int songId) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    if (song->stream >= 0)
        Mixer().PauseStream(song->stream);
    else
        Mixer().SetVoicePaused(song->voice, true);
}

void FModMusicInterface::ResumeSong(int songId) {
    Song* song = Find(songId);
    if (song == nullptr) return;
    if (song->stream >= 0)
        Mixer().ResumeStream(song->stream);
    else
        Mixer().SetVoicePaused(song->voice, false);
}

// Leaves volumeStep as it is, so setting the volume does not cancel a fade in progress.
void FModMusicInterface::SetSongVolume(int songId, double volume) {
    if (Song* song = Find(songId)) {
        song->volume = volume;
        ApplyVolume(*song);
    }
}

bool FModMusicInterface::IsSongPlaying(int songId) {
    // Only modules report playing, as the module player's own query does.
    Song* song = Find(songId);
    return song != nullptr && song->stream >= 0 && Mixer().GetStreamActive(song->stream) == 1;
}

void FModMusicInterface::SetMusicVolume(double volume) {
    mGlobalVolume = volume;
    for (auto& [id, song] : mSongs)
        ApplyVolume(song);
}

void FModMusicInterface::UpdateMusic() {
    for (auto& [id, song] : mSongs) {
        const SongFade::Step step = song.advance();
        if (step == SongFade::Step::Still) continue;
        // A song that has just faded to silence is stopped but stays loaded, so its id can be
        // played again.
        if (step == SongFade::Step::Silenced) Stop(song);
        ApplyVolume(song);
    }
}

// The folder part of the name is dropped: "music\theme" gives "cached\theme.wav". An empty result
// tells LoadSampleData to neither read nor write a cache file.
std::string FModMusicInterface::SampleCachePath(const std::string& name) {
    const std::string folder = GetAppDataFolder() + "cached";
    const std::string path = folder + "\\" + GetFileNameNoExt(name) + ".wav";
    return platform::IsInsideFolder(folder, path) ? path : std::string();
}

bool FModMusicInterface::LoadSampleData(const std::string& name, DecodedSound& out) {
    const std::string cachePath = SampleCachePath(name);
    if (!cachePath.empty()) {
        if (std::unique_ptr<PakByteSource> file = PakByteSource::Open(cachePath))
            if (ReadWavSound(*file, cachePath, SoundSourceFileTime, out)) return true;
    }
    std::unique_ptr<PakByteSource> file = PakByteSource::Open(name + ".ogg");
    if (!file || !ReadOggSound(*file, name + ".ogg", out)) return false;
    // Writing the cache does not affect the result: the samples are already in out, so the load
    // succeeds even when the file cannot be created.
    if (!cachePath.empty()) {
        MakeDirectories(GetFileDirectory(cachePath));
        WritePlainWav(cachePath, out);
    }
    return true;
}

// loopStart counts frames, not bytes. The old song under the id is forgotten only after the new
// voice exists, so a failure leaves it untouched.
bool FModMusicInterface::Install(int songId, const DecodedSound& sound, std::size_t loopStart, bool looping,
                                 const std::string& label) {
    platform::AudioSamplesRef samples = platform::AudioSamples::FromPcm(
        sound.data.data(), sound.data.size(), sound.channels, sound.bitsPerSample, sound.rate);
    if (!samples) return false;
    const int voice = Mixer().CreateVoice(std::move(samples), loopStart, label);
    if (voice < 0) return false;
    Forget(songId);
    Song song;
    song.voice = voice;
    song.looping = looping;
    mSongs[songId] = song;
    return true;
}

bool FModMusicInterface::LoadSample(int songId, const std::string& name, bool looping) {
    DecodedSound sound;
    return LoadSampleData(name, sound) && Install(songId, sound, 0, looping, name);
}

bool FModMusicInterface::LoadJoinedSample(int songId, const std::string& introName,
                                          const std::string& loopName, bool looping) {
    DecodedSound intro;
    DecodedSound loop;
    if (!LoadSampleData(introName, intro) || !LoadSampleData(loopName, loop)) return false;
    // The joined data is handed on with a single rate, channel count and sample size, so parts
    // that differ cannot be combined.
    if (intro.rate != loop.rate || intro.channels != loop.channels ||
        intro.bitsPerSample != loop.bitsPerSample)
        return false;
    // The intro is cut to whole frames so that the loop part starts on a frame boundary. For
    // 16-bit stereo a frame is 4 bytes: 4002 bytes make 1000 frames, and the last 2 bytes are
    // dropped. Without the cut, the bytes of the loop part would be split into the wrong samples.
    const std::size_t frameBytes = static_cast<std::size_t>(intro.channels * intro.bitsPerSample / 8);
    const std::size_t introFrames = intro.data.size() / frameBytes;
    intro.data.resize(introFrames * frameBytes);
    intro.data.insert(intro.data.end(), loop.data.begin(), loop.data.end());
    // The joined sample loops over its second part: loop points (intro length, loop length).
    return Install(songId, intro, introFrames, looping, introName);
}

// The song's own volume, before the global volume and the scales are applied; an unknown id gives
// 0.
double FModMusicInterface::GetSongVolume(int songId) const {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? 0.0 : it->second.volume;
}

// -1 stands for an unknown id as well as for a song that is a sample; GetSongVoice does the same
// for modules.
int FModMusicInterface::GetSongStream(int songId) const {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? -1 : it->second.stream;
}

int FModMusicInterface::GetSongVoice(int songId) const {
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? -1 : it->second.voice;
}

} // namespace Kit

#pragma once

// The software mixer behind every sound and all music: 44,100 Hz, 16-bit stereo out.
//
// Static sounds are immutable, counted sample buffers; a voice plays one with its own volume
// and pan (hundredths of a decibel), frequency and looping. Music streams are decoded by a
// feeder a few hundred milliseconds ahead into one ring per stream; it visits a ring again when
// about half of it has been played, so a playing stream costs it a few wake-ups a second.
//
// Real-time rules of the pulling side (Pull, the audio callback): it never allocates or frees,
// never reads a file or decodes, never calls into a decoder or module library, and never waits
// on a lock that is held across such work. Voice parameters reach it through one short critical
// section that only copies fixed-size records; stream parameters through atomics. Sample buffers
// and decoders are freed on other threads only: a voice leaves the table the pull copies from
// before its reference is dropped, and a reference still in use by a running pull is kept in a
// retirement list until that pull is over.
//
// The feeder owns every stream source: sources are created, sought, rendered and destroyed on
// it, under their stream's own lock, which the pulling side never takes. Threaded, it runs on a
// thread of its own; synchronous (the null sink, deterministic tests), the caller runs each
// request itself and the feeder fills the rings right before each mix.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

inline constexpr int kAudioOutputRate = 44100;

// One static sound: 16-bit interleaved samples, 1 or 2 channels, at its own rate.
class AudioSamples {
public:
    // Converts 8-bit unsigned or 16-bit signed little-endian PCM. Null for a format outside
    // 1..2 channels, 8 or 16 bits, rate 1..1,000,000. A trailing partial frame is dropped.
    [[nodiscard]] static std::shared_ptr<const AudioSamples>
    FromPcm(const void* data, std::size_t bytes, int channels, int bitsPerSample, int rate);

    [[nodiscard]] int Channels() const { return mChannels; }
    [[nodiscard]] int Rate() const { return mRate; }
    [[nodiscard]] std::size_t Frames() const { return mFrames; }
    [[nodiscard]] const std::int16_t* Data() const { return mData.data(); }

private:
    AudioSamples() = default;
    int mChannels = 1;
    int mRate = kAudioOutputRate;
    std::size_t mFrames = 0;
    std::vector<std::int16_t> mData;
};
using AudioSamplesRef = std::shared_ptr<const AudioSamples>;

// A music source, driven only by the feeder.
class AudioStreamSource {
public:
    AudioStreamSource() = default;
    virtual ~AudioStreamSource() = default;
    AudioStreamSource(const AudioStreamSource&) = delete;
    AudioStreamSource& operator=(const AudioStreamSource&) = delete;

    [[nodiscard]] virtual int Channels() const = 0; // 1 or 2
    [[nodiscard]] virtual int Rate() const = 0;
    // Up to `frames` frames of interleaved 16-bit samples; 0 at the end (or on a decode error).
    virtual std::size_t Render(std::int16_t* out, std::size_t frames) = 0;
    // Moves to a position in the source's own unit (bytes of decoded PCM, or a module order).
    virtual bool Seek(std::int64_t position) = 0;
    // The current decoding position in that unit.
    [[nodiscard]] virtual std::int64_t Position() const = 0;
    // Modules loop inside their player; plain streams are rewound by the feeder.
    [[nodiscard]] virtual bool LoopsItself() const { return false; }
    virtual void SetLooping(bool looping) {}
    // Player volume of a module, 0..200 (100 is the module's own level).
    virtual void SetAmplify(int amplify) {}
};

// What the null sink records: every request, in order, with the clock tick it came at.
struct AudioRecord {
    enum class Kind {
        SoundLoad, // target: voice-less sound load; value: frames
        VoicePlay, // value: 1 looping, 0 once
        VoiceStop,
        VoicePause,     // value: 1 paused, 0 resumed
        VoiceVolume,    // value: hundredths of a decibel
        VoicePan,       // value: hundredths of a decibel
        VoiceFrequency, // value: Hz
        StreamLoad,
        StreamUnload,
        StreamPlay, // value: 1 restart, 0 continue
        StreamStop,
        StreamPause,
        StreamResume,
        StreamVolume,   // value: 0..100
        StreamPosition, // value: the position asked for
        StreamLoop,     // value: 1 looping
        StreamAmplify,  // value: 0..200
        MusicVolume,    // value: 0..100
        MasterGain,     // value: 0..65535
    };
    Kind kind;
    int target = -1; // voice or stream id
    std::int64_t value = 0;
    std::string name; // the sound's or stream's label
    std::uint32_t tick = 0;
};

class AudioMixer {
public:
    static constexpr int kMaxVoices = 128;
    static constexpr int kMaxStreams = 16;
    static constexpr int kMinFrequency = 100;
    static constexpr int kMaxFrequency = 100000;
    static constexpr int kSilence = -10000; // hundredths of a decibel that mean "off"
    static constexpr std::size_t kBlockFrames = 512;
    static constexpr std::size_t kRingBlocks = 32;      // about 370 ms ahead
    static constexpr std::size_t kMaxPullFrames = 1024; // one pull is mixed in chunks of this
    static constexpr std::size_t kMaxRecords = 100000;  // the null sink's record keeps at most this

    enum class Feeder { Threaded, Synchronous };
    // clockDriven: the null sink. Every request first mixes (and discards) the output that the
    // active clock says has played since the last one, so voices end and streams move as they
    // would on a device.
    AudioMixer(Feeder feeder, bool clockDriven);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // --- static voices -------------------------------------------------------------------
    // A voice for the sound, stopped, at 0 dB, centred, at the sound's own rate. loopStart:
    // the frame a looping voice jumps back to. -1 when all voices are taken.
    [[nodiscard]] int CreateVoice(AudioSamplesRef samples, std::size_t loopStart = 0, std::string label = {});
    // Stops the voice and frees its slot; the samples are dropped once no pull uses them.
    void DestroyVoice(int voice);
    void SetVoiceVolume(int voice, int hundredths);
    void SetVoicePan(int voice, int hundredths);
    // Clamped to 100..100,000 Hz.
    void SetVoiceFrequency(int voice, int hz);
    [[nodiscard]] int GetVoiceFrequency(int voice) const;
    // Plays from the start (looping or once).
    void PlayVoice(int voice, bool looping);
    // Stops and rewinds to 0.
    void StopVoice(int voice);
    // A paused voice keeps its place (and counts as playing) until it is resumed.
    void SetVoicePaused(int voice, bool paused);
    [[nodiscard]] bool IsVoicePlaying(int voice);
    // A label-only record of a static load (the null sink lists loads with the plays).
    void RecordSoundLoad(const std::string& label, std::size_t frames);

    // Master gain 0..65535 applied to all output (stands in for the system mixer's volume).
    void SetMasterGain(unsigned gain);
    [[nodiscard]] unsigned GetMasterGain() const { return mMasterGain.load(std::memory_order_relaxed); }

    // --- music streams -------------------------------------------------------------------
    using SourceFactory = std::function<std::unique_ptr<AudioStreamSource>()>;
    // Runs the factory on the feeder; the new stream is stopped, volume 100, not looping.
    // -1 when the factory gives nothing or all streams are taken.
    [[nodiscard]] int OpenStream(const SourceFactory& factory, std::string label = {});
    // Stops the stream; the feeder destroys its source.
    void CloseStream(int stream);
    // restart: from position 0; else a stopped stream goes on where it stopped (a stream that
    // played to its end starts again).
    void PlayStream(int stream, bool restart);
    void StopStream(int stream);  // keeps the position
    void PauseStream(int stream); // active state 3
    void ResumeStream(int stream);
    // Moves the source (bytes of decoded PCM, or module order) and drops what was queued.
    void SetStreamPosition(int stream, std::int64_t position);
    [[nodiscard]] std::int64_t GetStreamPosition(int stream);
    void SetStreamLoop(int stream, bool looping);
    void SetStreamAmplify(int stream, int amplify);
    void SetStreamVolume(int stream, int volume); // 0..100, applied while mixing
    [[nodiscard]] int GetStreamVolume(int stream) const;
    // 0 stopped, 1 playing, 3 paused.
    [[nodiscard]] int GetStreamActive(int stream);
    void SetMusicVolume(int volume); // 0..100, all streams
    [[nodiscard]] int GetMusicVolume() const { return mMusicVolume.load(std::memory_order_relaxed); }

    // --- pulling -------------------------------------------------------------------------
    // Mixes `frames` stereo frames into `out` (interleaved left, right). The audio callback's
    // body; tests call it directly. Does not allocate.
    void Pull(std::int16_t* out, std::size_t frames);
    // One pass of the feeder over every stream (the synchronous feeder runs it before each mix).
    // Fills the rings of the open streams; true while a stream plays and its source goes on,
    // so the feeder must come back soon.
    bool Feed();
    // Makes a feeder that waits for work (nothing played) look at the streams again.
    void WakeFeeder();
    // While the output rests (it stopped pulling: the game is hidden and silent), the feeder
    // renders nothing ahead and waits for work or the end of the rest, whatever plays.
    void SetResting(bool resting);
    [[nodiscard]] bool IsResting() const { return mResting.load(std::memory_order_acquire); }
    // The null sink: mixes what the clock says has played since the last call.
    void CatchUp();

    // --- the null sink's record ----------------------------------------------------------
    void SetRecording(bool on);
    [[nodiscard]] std::vector<AudioRecord> Records() const;
    void ClearRecords();

private:
    struct VoiceParams {
        const AudioSamples* samples = nullptr;
        std::size_t loopStart = 0;
        int volume = 0;
        int pan = 0;
        int frequency = kAudioOutputRate;
        bool playing = false;
        bool looping = false;
        bool paused = false;
        std::uint32_t playSeq = 0; // a new play or a stop rewinds
    };
    struct VoiceMix {
        double position = 0;
        std::uint32_t seq = 0;
    };
    struct Block {
        std::size_t frames = 0;
        bool end = false;
        std::int64_t position = 0; // the source position at the block's first frame
    };
    struct Stream;

    void Record(AudioRecord::Kind kind, int target, std::int64_t value, const std::string& name);
    void BeginRequest();
    [[nodiscard]] bool ValidVoice(int voice) const { return voice >= 0 && voice < kMaxVoices; }
    [[nodiscard]] bool ValidStream(int stream) const { return stream >= 0 && stream < kMaxStreams; }
    void Retire(AudioSamplesRef samples);
    void PurgeRetired();
    void RunOnFeeder(const std::function<void()>& job);
    void FeederLoop();
    // One pass of the feeder: the milliseconds until the playing streams need it again, or -1
    // when none plays.
    int FeedPass();
    void FillStream(Stream& stream);
    void FlushStream(Stream& stream);
    void MixStreams(float* acc, std::size_t frames);
    void MixChunk(std::int16_t* out, std::size_t frames);
    void WaitForRunningPull();
    [[nodiscard]] bool AnythingPlaying();

    const Feeder mFeederMode;
    const bool mClockDriven;

    // Voice slots (the owning references), taken by non-pulling threads only.
    mutable std::mutex mVoiceLock;
    std::array<AudioSamplesRef, kMaxVoices> mVoiceOwners{};
    std::array<std::string, kMaxVoices> mVoiceLabels{};
    std::vector<std::pair<AudioSamplesRef, std::uint64_t>> mRetired; // reference, pull count to wait for

    // The records the pull copies; held only while copying.
    mutable std::mutex mParamLock;
    std::array<VoiceParams, kMaxVoices> mParams{};
    bool mInPull = false; // under mParamLock
    std::atomic<std::uint64_t> mPullCount{0};

    // Owned by the pulling side.
    std::array<VoiceParams, kMaxVoices> mPullParams{};
    std::array<VoiceMix, kMaxVoices> mVoiceMix{};
    std::array<std::atomic<std::uint32_t>, kMaxVoices> mVoiceEnded{}; // seq of the play that ran out
    std::array<float, kMaxPullFrames * 2> mAccumulator{};
    std::mutex mPullLock; // one pull at a time (the null sink may be driven from two threads)

    std::atomic<unsigned> mMasterGain{65535};
    std::atomic<int> mMusicVolume{100};

    std::array<std::unique_ptr<Stream>, kMaxStreams> mStreams;

    // The feeder's job queue (threaded mode).
    std::mutex mFeederLock;
    std::condition_variable mFeederWake;
    std::condition_variable mFeederDone;
    std::deque<std::pair<const std::function<void()>*, std::uint64_t>> mJobs;
    std::uint64_t mJobsQueued = 0;
    std::uint64_t mJobsDone = 0;
    bool mStopFeeder = false;
    bool mFeederKick = false; // a stream started playing: feed at once
    std::atomic<bool> mResting{false};
    std::thread mFeederThread;

    // The null sink.
    std::mutex mCatchUpLock;
    bool mClockStarted = false;
    std::uint32_t mStartTick = 0;
    std::uint32_t mLastTick = 0;
    std::uint64_t mFramesMixed = 0;
    std::array<std::int16_t, kMaxPullFrames * 2> mDiscard{};

    mutable std::mutex mRecordLock;
    bool mRecording = false;
    std::vector<AudioRecord> mRecords;
};

} // namespace platform

/*
 * Mixes sound voices and music streams into 16-bit stereo blocks. Requests change shared
 * parameters under short locks or through atomics, while a pull copies the voice table and mixes
 * from its copy. Music is decoded ahead by a feeder, on its own thread or inside the pull, into a
 * ring that the pull reads without waiting. Without an audio device the mixer can be clock driven:
 * a request first mixes and discards what the elapsed time would have played. Sample data leaving
 * a voice is kept until a running pull has finished with it.
 */
#include "platform/audio_mixer.h"

#include "platform/clock.h"
#include "platform/thread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Gain of a level in hundredths of a decibel: 10^(h / 2000); -10000 and below is off.
float GainOf(int hundredths) {
    // A level of -2000 gives 0.1 and -600 about 0.5. The lower end is cut to exact silence, and
    // levels above 0 do not amplify.
    if (hundredths <= AudioMixer::kSilence) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

std::int16_t Clip(float value) {
    // Rounds first and clamps second, so a loud sum such as 40000 becomes 32767 and does not wrap
    // to a negative sample.
    const long v = std::lrintf(value);
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
}

// The null sink mixes at most this much when the clock jumps; the rest counts as played.
constexpr std::uint64_t kMaxCatchUpFrames = static_cast<std::uint64_t>(kAudioOutputRate) * 10;
// Frames of source audio the feeder's resampler holds.
constexpr std::size_t kSourceFrames = 1024;

} // namespace

std::shared_ptr<const AudioSamples> AudioSamples::FromPcm(const void* data, std::size_t bytes, int channels,
                                                          int bitsPerSample, int rate) {
    // A null pointer is accepted with 0 bytes and gives an empty sound, which the mix ends at
    // once.
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) || rate <= 0 ||
        rate > 1000000 || (data == nullptr && bytes != 0))
        return nullptr;
    const std::size_t frameBytes =
        static_cast<std::size_t>(channels) * static_cast<std::size_t>(bitsPerSample / 8);
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2
    // frames.
    const std::size_t frames = bytes / frameBytes;
    std::shared_ptr<AudioSamples> samples(new AudioSamples());
    samples->mChannels = channels;
    samples->mRate = rate;
    samples->mFrames = frames;
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    samples->mData.resize(count);
    const auto* in = static_cast<const std::uint8_t*>(data);
    if (bitsPerSample == 8) {
        // 8-bit PCM is unsigned: 128 is the middle.
        for (std::size_t i = 0; i < count; ++i)
            samples->mData[i] = static_cast<std::int16_t>((static_cast<int>(in[i]) - 128) * 256);
    } else {
        // The bytes are joined low byte first, so the result depends neither on the host's byte
        // order nor on the alignment of the data: 0x34, 0x12 become 0x1234.
        for (std::size_t i = 0; i < count; ++i)
            samples->mData[i] =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
    }
    return samples;
}

// One music stream: its source and resampler (feeder side, under `lock`), its ring of output
// blocks (written by the feeder, read by the pull) and its parameters (atomics).
struct AudioMixer::Stream {
    std::mutex lock;
    std::unique_ptr<AudioStreamSource> source;
    std::string label;
    bool looping = false;
    bool sourceEnded = false;      // the end block is queued; nothing more to render
    std::int64_t nextPosition = 0; // the source position of the next block to be written

    // Resampler: source frames as stereo, the read index and the fraction between two frames.
    std::array<std::int16_t, kSourceFrames * 2> sourceBuffer{};
    std::size_t sourceCount = 0;
    std::size_t sourceIndex = 0;
    double phase = 0;
    std::int64_t sourceBufferPosition = 0;
    bool sourceDrained = false;

    std::array<std::int16_t, kRingBlocks * kBlockFrames * 2> ring{};
    std::array<Block, kRingBlocks> blocks{};
    // Block counters that only grow; the slot is the counter modulo kRingBlocks. Equal counters
    // mean an empty ring, a difference of kRingBlocks a full one. The feeder advances writeBlock
    // and the pull readBlock, so neither side needs the other's lock.
    std::atomic<std::uint64_t> writeBlock{0};
    std::atomic<std::uint64_t> readBlock{0};
    // The feeder may not move readBlock, so it asks for a flush by storing here the first block
    // that is still valid. The pull jumps there on its next visit.
    std::atomic<std::uint64_t> flushTo{0};
    std::atomic<std::size_t> readOffset{0}; // frames into readBlock; written by the pull only

    std::atomic<bool> open{false};
    std::atomic<int> volume{100};
    // 0 is stopped, 1 playing and 3 paused. The pull changes 1 to 0 itself when the end block has
    // been played.
    std::atomic<int> active{0};
    std::atomic<bool> endReached{false};
};

AudioMixer::AudioMixer(Feeder feeder, bool clockDriven) : mFeederMode(feeder), mClockDriven(clockDriven) {
    // The streams must exist before the thread starts, because the feeder walks this array at
    // once.
    for (std::unique_ptr<Stream>& stream : mStreams)
        stream = std::make_unique<Stream>();
    if (mFeederMode == Feeder::Threaded) mFeederThread = StartThread([this] { FeederLoop(); });
}

AudioMixer::~AudioMixer() {
    if (mFeederThread.joinable()) {
        {
            // Set under the lock so that the feeder cannot test its wait condition, miss the flag
            // and then sleep through the notification.
            std::lock_guard<std::mutex> guard(mFeederLock);
            mStopFeeder = true;
        }
        mFeederWake.notify_all();
        mFeederThread.join();
    }
}

void AudioMixer::Record(AudioRecord::Kind kind, int target, std::int64_t value, const std::string& name) {
    std::lock_guard<std::mutex> guard(mRecordLock);
    // Checked under the lock, so nothing is added once SetRecording(false) has returned. Turning
    // recording off keeps what was recorded.
    if (!mRecording) return;
    // A long headless run keeps the newer half once the record is full.
    if (mRecords.size() >= kMaxRecords)
        mRecords.erase(mRecords.begin(), mRecords.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    mRecords.push_back(AudioRecord{kind, target, value, name, GetTickCount()});
}

void AudioMixer::SetRecording(bool on) {
    std::lock_guard<std::mutex> guard(mRecordLock);
    mRecording = on;
}

std::vector<AudioRecord> AudioMixer::Records() const {
    std::lock_guard<std::mutex> guard(mRecordLock);
    return mRecords;
}

void AudioMixer::ClearRecords() {
    std::lock_guard<std::mutex> guard(mRecordLock);
    mRecords.clear();
}

void AudioMixer::BeginRequest() {
    // Mixing up to the present comes first, so the time already passed is heard with the old
    // parameters and the coming change applies from now on.
    if (mClockDriven) CatchUp();
    PurgeRetired();
}

// ------------------------------------------------------------------------------------------
// Voices

int AudioMixer::CreateVoice(AudioSamplesRef samples, std::size_t loopStart, std::string label) {
    // Takes the first slot without an owner and returns -1 when none is free. The voice lock is
    // taken before the parameter lock here and in DestroyVoice; nesting them the other way round
    // could deadlock.
    if (!samples) return -1;
    BeginRequest();
    std::lock_guard<std::mutex> guard(mVoiceLock);
    for (int voice = 0; voice < kMaxVoices; ++voice) {
        if (mVoiceOwners[voice]) continue;
        VoiceParams params;
        // The table holds a plain pointer, so the pull touches no reference counts; mVoiceOwners
        // holds the reference that keeps it valid. It is read here before the reference is moved
        // away below.
        params.samples = samples.get();
        // A loop start at or past the end falls back to 0: with 1000 frames, 999 is kept and 1000
        // becomes 0.
        params.loopStart = loopStart < samples->Frames() ? loopStart : 0;
        params.frequency = std::clamp(samples->Rate(), kMinFrequency, kMaxFrequency);
        {
            std::lock_guard<std::mutex> paramGuard(mParamLock);
            // Continues the slot's old count instead of starting over. A number not used before
            // makes the mix reset its position and keeps an earlier sound's end mark from matching
            // the new one.
            params.playSeq = mParams[voice].playSeq + 1;
            mParams[voice] = params;
        }
        mVoiceOwners[voice] = std::move(samples);
        mVoiceLabels[voice] = std::move(label);
        return voice;
    }
    return -1;
}

void AudioMixer::DestroyVoice(int voice) {
    if (!ValidVoice(voice)) return;
    BeginRequest();
    // Declared outside the locked block so that the reference outlives the lock and is handed to
    // Retire afterwards.
    AudioSamplesRef owner;
    {
        std::lock_guard<std::mutex> guard(mVoiceLock);
        if (!mVoiceOwners[voice]) return;
        {
            // Once the pointer is cleared under this lock, a later pull cannot pick the samples
            // up; just a pull that already copied the table can still use them.
            std::lock_guard<std::mutex> paramGuard(mParamLock);
            mParams[voice].samples = nullptr;
            mParams[voice].playing = false;
            ++mParams[voice].playSeq;
        }
        owner = std::move(mVoiceOwners[voice]);
        mVoiceLabels[voice].clear();
    }
    Retire(std::move(owner));
}

void AudioMixer::Retire(AudioSamplesRef samples) {
    // A pull that copied the table before the voice left it may still read the samples: keep
    // the reference until that pull is over. Otherwise it can go at once (on this thread).
    std::uint64_t waitFor = 0;
    {
        // MixChunk copies the table and sets mInPull under this same lock, so the flag reliably
        // tells whether an old copy may exist. With 41 pulls counted and one running, the samples
        // wait for count 42.
        std::lock_guard<std::mutex> paramGuard(mParamLock);
        if (!mInPull) return; // `samples` is released here, outside every lock the pull takes
        waitFor = mPullCount.load(std::memory_order_relaxed) + 1;
    }
    std::lock_guard<std::mutex> guard(mVoiceLock);
    mRetired.emplace_back(std::move(samples), waitFor);
}

void AudioMixer::PurgeRetired() {
    // Filled under the lock but destroyed after it is released, so freeing large sample data does
    // not hold up other voice calls.
    std::vector<AudioSamplesRef> drop;
    {
        std::lock_guard<std::mutex> guard(mVoiceLock);
        if (mRetired.empty()) return;
        const std::uint64_t done = mPullCount.load(std::memory_order_acquire);
        for (auto it = mRetired.begin(); it != mRetired.end();) {
            if (done >= it->second) {
                drop.push_back(std::move(it->first));
                it = mRetired.erase(it);
            } else {
                ++it;
            }
        }
    }
}

template <class Change> static void ChangeVoice(std::mutex& lock, Change&& change) {
    std::lock_guard<std::mutex> guard(lock);
    change();
}

void AudioMixer::SetVoiceVolume(int voice, int hundredths) {
    if (!ValidVoice(voice)) return;
    BeginRequest();
    ChangeVoice(mParamLock, [&] { mParams[voice].volume = std::clamp(hundredths, kSilence, 0); });
    // The record keeps the level as requested, while the table holds it clamped to the range from
    // silence to 0.
    Record(AudioRecord::Kind::VoiceVolume, voice, hundredths, {});
}

void AudioMixer::SetVoicePan(int voice, int hundredths) {
    // Negative pan moves the sound left and positive right: the mix lowers the opposite channel by
    // the absolute value.
    if (!ValidVoice(voice)) return;
    BeginRequest();
    ChangeVoice(mParamLock, [&] { mParams[voice].pan = std::clamp(hundredths, kSilence, -kSilence); });
    Record(AudioRecord::Kind::VoicePan, voice, hundredths, {});
}

void AudioMixer::SetVoiceFrequency(int voice, int hz) {
    if (!ValidVoice(voice)) return;
    BeginRequest();
    const int clamped = std::clamp(hz, kMinFrequency, kMaxFrequency);
    ChangeVoice(mParamLock, [&] { mParams[voice].frequency = clamped; });
    Record(AudioRecord::Kind::VoiceFrequency, voice, clamped, {});
}

int AudioMixer::GetVoiceFrequency(int voice) const {
    if (!ValidVoice(voice)) return 0;
    std::lock_guard<std::mutex> guard(mParamLock);
    return mParams[voice].frequency;
}

// Starts from the first frame even if the voice is already playing: the raised number makes the
// mix reset its position and makes an earlier end mark stale. A slot without samples is ignored.
void AudioMixer::PlayVoice(int voice, bool looping) {
    if (!ValidVoice(voice)) return;
    BeginRequest();
    std::string label;
    {
        std::lock_guard<std::mutex> guard(mVoiceLock);
        if (!mVoiceOwners[voice]) return;
        label = mVoiceLabels[voice];
    }
    ChangeVoice(mParamLock, [&] {
        mParams[voice].playing = true;
        mParams[voice].looping = looping;
        mParams[voice].paused = false;
        ++mParams[voice].playSeq;
    });
    Record(AudioRecord::Kind::VoicePlay, voice, looping ? 1 : 0, label);
}

void AudioMixer::StopVoice(int voice) {
    if (!ValidVoice(voice)) return;
    BeginRequest();
    ChangeVoice(mParamLock, [&] {
        mParams[voice].playing = false;
        // Raising the number discards the position, so a stop is not a pause.
        ++mParams[voice].playSeq;
    });
    Record(AudioRecord::Kind::VoiceStop, voice, 0, {});
}

void AudioMixer::SetVoicePaused(int voice, bool paused) {
    if (!ValidVoice(voice)) return;
    BeginRequest();
    // The play number stays as it is, so the mix keeps its position and continues from there when
    // the pause ends.
    ChangeVoice(mParamLock, [&] { mParams[voice].paused = paused; });
    Record(AudioRecord::Kind::VoicePause, voice, paused ? 1 : 0, {});
}

bool AudioMixer::IsVoicePlaying(int voice) {
    if (!ValidVoice(voice)) return false;
    BeginRequest();
    std::lock_guard<std::mutex> guard(mParamLock);
    const VoiceParams& params = mParams[voice];
    // A non-looping voice ends in the mix, which stores the number of the play that finished. The
    // comparison ignores marks from earlier plays. A paused voice still counts as playing.
    return params.playing && params.samples != nullptr &&
           mVoiceEnded[voice].load(std::memory_order_acquire) != params.playSeq;
}

void AudioMixer::RecordSoundLoad(const std::string& label, std::size_t frames) {
    Record(AudioRecord::Kind::SoundLoad, -1, static_cast<std::int64_t>(frames), label);
}

void AudioMixer::SetMasterGain(unsigned gain) {
    BeginRequest();
    // Full scale is 65535, which the mix divides by to get 1.0; larger values are cut to it.
    mMasterGain.store(std::min(gain, 65535u), std::memory_order_relaxed);
    Record(AudioRecord::Kind::MasterGain, -1, std::min(gain, 65535u), {});
}

// ------------------------------------------------------------------------------------------
// Streams: requests go to the feeder

void AudioMixer::RunOnFeeder(const std::function<void()>& job) {
    if (mFeederMode == Feeder::Synchronous) {
        job();
        return;
    }
    std::unique_lock<std::mutex> guard(mFeederLock);
    const std::uint64_t id = ++mJobsQueued;
    mJobs.emplace_back(&job, id);
    mFeederWake.notify_all();
    // Jobs run in queue order, so a finished number of at least this id means this job is done as
    // well.
    mFeederDone.wait(guard, [&] { return mJobsDone >= id; });
}

void AudioMixer::FeederLoop() {
    std::unique_lock<std::mutex> guard(mFeederLock);
    while (!mStopFeeder) {
        while (!mJobs.empty()) {
            const auto [job, id] = mJobs.front();
            mJobs.pop_front();
            // Released while the job runs, so other callers can queue meanwhile. After mJobsDone
            // is set, the waiting caller may return and destroy the job, so it is not touched
            // again.
            guard.unlock();
            (*job)();
            guard.lock();
            mJobsDone = id;
            mFeederDone.notify_all();
        }
        guard.unlock();
        const int wait = FeedPass();
        guard.lock();
        // The kick flag covers a wake-up that arrives during FeedPass, when the lock is free and
        // nobody is waiting; without it that notification would be lost.
        const auto due = [&] { return mStopFeeder || !mJobs.empty() || mFeederKick; };
        if (wait >= 0 && !mResting.load(std::memory_order_acquire)) {
            // Until the rings of the playing streams are about half played.
            mFeederWake.wait_for(guard, std::chrono::milliseconds(wait), due);
        } else {
            // Nothing drains a ring while no stream plays, or while the output rests; a job, a
            // resumed stream or the end of the rest wakes it.
            mFeederWake.wait(guard, due);
        }
        mFeederKick = false;
    }
    guard.unlock();
    // The sources die on the feeder, like everything else done with them.
    for (std::unique_ptr<Stream>& stream : mStreams) {
        std::lock_guard<std::mutex> streamGuard(stream->lock);
        stream->source.reset();
    }
}

void AudioMixer::WaitForRunningPull() {
    std::uint64_t count = 0;
    {
        std::lock_guard<std::mutex> guard(mParamLock);
        // With no pull running, the next one sees the current open flags, so there is nothing to
        // wait for.
        if (!mInPull) return;
        count = mPullCount.load(std::memory_order_relaxed);
    }
    // One pull lasts a few milliseconds; give up after a generous wait rather than hang if the
    // device stopped calling.
    for (int i = 0; i < 2000 && mPullCount.load(std::memory_order_acquire) <= count; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Call under the stream's lock and after any Seek, since the new positions are read from the
// source. It resets the resampler and the end marks, then tells the pull to skip what is queued:
// with 16 blocks written and 10 read, flushTo becomes 16 and blocks 10 to 15 go unheard.
void AudioMixer::FlushStream(Stream& stream) {
    stream.sourceCount = 0;
    stream.sourceIndex = 0;
    stream.phase = 0;
    stream.sourceDrained = false;
    stream.sourceEnded = false;
    stream.endReached.store(false, std::memory_order_relaxed);
    stream.nextPosition = stream.source ? stream.source->Position() : 0;
    stream.sourceBufferPosition = stream.nextPosition;
    stream.flushTo.store(stream.writeBlock.load(std::memory_order_relaxed), std::memory_order_release);
}

int AudioMixer::OpenStream(const SourceFactory& factory, std::string label) {
    BeginRequest();
    int result = -1;
    const std::function<void()> job = [&] {
        // The factory runs on the feeder, so opening a file does not mix with other source work; a
        // source that is refused is destroyed there too.
        std::unique_ptr<AudioStreamSource> source = factory ? factory() : nullptr;
        if (!source || (source->Channels() != 1 && source->Channels() != 2) || source->Rate() <= 0) return;
        for (int id = 0; id < kMaxStreams; ++id) {
            Stream& stream = *mStreams[id];
            std::lock_guard<std::mutex> guard(stream.lock);
            // Both are tested because CloseStream clears the open flag first and drops the source
            // later, in its own job.
            if (stream.open.load(std::memory_order_relaxed) || stream.source) continue;
            stream.source = std::move(source);
            stream.label = label;
            stream.looping = false;
            stream.source->SetLooping(false);
            stream.volume.store(100, std::memory_order_relaxed);
            stream.active.store(0, std::memory_order_relaxed);
            // Skips blocks a former stream left in this slot before the new source is rendered.
            // The open flag is set last, with release order, so a pull that sees it also sees the
            // finished setup.
            FlushStream(stream);
            FillStream(stream);
            stream.open.store(true, std::memory_order_release);
            result = id;
            return;
        }
    };
    // A pull that began while a closed slot was still open may be reading its ring.
    WaitForRunningPull();
    RunOnFeeder(job);
    if (result >= 0) Record(AudioRecord::Kind::StreamLoad, result, 0, label);
    return result;
}

void AudioMixer::CloseStream(int stream) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    Stream& s = *mStreams[stream];
    if (!s.open.load(std::memory_order_acquire)) return;
    // The pull is told to leave the stream before its source goes. The ring belongs to the slot
    // and stays allocated, so a pull already inside it still reads valid memory.
    s.active.store(0, std::memory_order_relaxed);
    s.open.store(false, std::memory_order_release);
    std::string label;
    const std::function<void()> job = [&] {
        std::lock_guard<std::mutex> guard(s.lock);
        label = std::move(s.label);
        s.source.reset();
        s.label.clear();
    };
    RunOnFeeder(job);
    Record(AudioRecord::Kind::StreamUnload, stream, 0, label);
}

void AudioMixer::PlayStream(int stream, bool restart) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    Stream& s = *mStreams[stream];
    if (!s.open.load(std::memory_order_acquire)) return;
    std::string label;
    const std::function<void()> job = [&] {
        std::lock_guard<std::mutex> guard(s.lock);
        label = s.label;
        // A stream that played to its end starts again.
        if (restart || s.endReached.load(std::memory_order_acquire)) {
            if (s.source) (void)s.source->Seek(0);
            FlushStream(s);
            FillStream(s);
        }
    };
    RunOnFeeder(job);
    // Set after the job, so a stopped stream does not sound with old blocks before the flush is
    // requested. The feeder is woken because it may be sleeping without a time limit.
    s.active.store(1, std::memory_order_release);
    WakeFeeder();
    Record(AudioRecord::Kind::StreamPlay, stream, restart ? 1 : 0, label);
}

void AudioMixer::StopStream(int stream) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    mStreams[stream]->active.store(0, std::memory_order_release);
    Record(AudioRecord::Kind::StreamStop, stream, 0, {});
}

void AudioMixer::PauseStream(int stream) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    int playing = 1;
    // Changes 1 to 3 and nothing else, so a stopped stream stays stopped, and one that the pull
    // ends at this moment is not turned into a paused one. ResumeStream mirrors this with 3 to 1.
    mStreams[stream]->active.compare_exchange_strong(playing, 3, std::memory_order_acq_rel);
    Record(AudioRecord::Kind::StreamPause, stream, 0, {});
}

void AudioMixer::ResumeStream(int stream) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    int paused = 3;
    if (mStreams[stream]->active.compare_exchange_strong(paused, 1, std::memory_order_acq_rel)) WakeFeeder();
    Record(AudioRecord::Kind::StreamResume, stream, 0, {});
}

void AudioMixer::SetStreamPosition(int stream, std::int64_t position) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    Stream& s = *mStreams[stream];
    if (!s.open.load(std::memory_order_acquire)) return;
    const std::function<void()> job = [&] {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.source) return;
        // A position the source refuses falls back to its start. The play state stays as it was,
        // so seeking does not start a stopped stream.
        if (!s.source->Seek(position)) (void)s.source->Seek(0);
        FlushStream(s);
        FillStream(s);
    };
    RunOnFeeder(job);
    Record(AudioRecord::Kind::StreamPosition, stream, position, {});
}

std::int64_t AudioMixer::GetStreamPosition(int stream) {
    if (!ValidStream(stream)) return -1;
    BeginRequest();
    Stream& s = *mStreams[stream];
    // The block metadata is written by the feeder under this lock, so it holds still here.
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open.load(std::memory_order_acquire)) return -1;
    const std::uint64_t read =
        std::max(s.readBlock.load(std::memory_order_acquire), s.flushTo.load(std::memory_order_acquire));
    if (read >= s.writeBlock.load(std::memory_order_acquire)) return s.nextPosition;
    return s.blocks[read % kRingBlocks].position;
}

void AudioMixer::SetStreamLoop(int stream, bool looping) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    Stream& s = *mStreams[stream];
    const std::function<void()> job = [&] {
        std::lock_guard<std::mutex> guard(s.lock);
        // Kept in the stream as well, because FillStream has to rewind sources that do not loop by
        // themselves.
        s.looping = looping;
        if (s.source) s.source->SetLooping(looping);
    };
    RunOnFeeder(job);
    Record(AudioRecord::Kind::StreamLoop, stream, looping ? 1 : 0, {});
}

void AudioMixer::SetStreamAmplify(int stream, int amplify) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    Stream& s = *mStreams[stream];
    const int clamped = std::clamp(amplify, 0, 200);
    const std::function<void()> job = [&] {
        std::lock_guard<std::mutex> guard(s.lock);
        // Handed to the source and not applied in the mix, so blocks already in the ring keep
        // their old loudness, in contrast to SetStreamVolume.
        if (s.source) s.source->SetAmplify(clamped);
    };
    RunOnFeeder(job);
    Record(AudioRecord::Kind::StreamAmplify, stream, clamped, {});
}

void AudioMixer::SetStreamVolume(int stream, int volume) {
    if (!ValidStream(stream)) return;
    BeginRequest();
    const int clamped = std::clamp(volume, 0, 100);
    mStreams[stream]->volume.store(clamped, std::memory_order_relaxed);
    Record(AudioRecord::Kind::StreamVolume, stream, clamped, {});
}

int AudioMixer::GetStreamVolume(int stream) const {
    return ValidStream(stream) ? mStreams[stream]->volume.load(std::memory_order_relaxed) : 0;
}

int AudioMixer::GetStreamActive(int stream) {
    if (!ValidStream(stream)) return 0;
    BeginRequest();
    const Stream& s = *mStreams[stream];
    // A closed slot answers 0 whatever its state field holds.
    return s.open.load(std::memory_order_acquire) ? s.active.load(std::memory_order_acquire) : 0;
}

void AudioMixer::SetMusicVolume(int volume) {
    BeginRequest();
    const int clamped = std::clamp(volume, 0, 100);
    mMusicVolume.store(clamped, std::memory_order_relaxed);
    Record(AudioRecord::Kind::MusicVolume, -1, clamped, {});
}

// ------------------------------------------------------------------------------------------
// The feeder

bool AudioMixer::Feed() {
    return FeedPass() >= 0;
}

// Fills each stream that has a source, stopped ones included, so that they can start without a
// delay. Returns the milliseconds until the next visit is worthwhile, or -1 when no playing stream
// has anything left to render.
int AudioMixer::FeedPass() {
    // The output plays a block in kBlockFrames / 44.1 ms; a playing stream's ring is worth
    // visiting again once about half of it has been played, which leaves the other half (about
    // 185 ms) for a late wake-up on a loaded machine. Waking every few milliseconds instead cost
    // a hidden game several per cent of a core for nothing.
    constexpr double kBlockMs = 1000.0 * static_cast<double>(kBlockFrames) / kAudioOutputRate;
    constexpr std::uint64_t kLowBlocks = kRingBlocks / 2;
    constexpr int kShortestWaitMs = 4;
    int wait = -1;
    for (std::unique_ptr<Stream>& stream : mStreams) {
        std::lock_guard<std::mutex> guard(stream->lock);
        if (stream->source) FillStream(*stream);
        if (stream->source && !stream->sourceEnded && stream->active.load(std::memory_order_acquire) == 1) {
            const std::uint64_t queued = stream->writeBlock.load(std::memory_order_relaxed) -
                                         stream->readBlock.load(std::memory_order_acquire);
            const int due = queued > kLowBlocks
                                ? static_cast<int>(static_cast<double>(queued - kLowBlocks) * kBlockMs)
                                : 0;
            // The most urgent stream decides, but no sooner than the shortest wait: delays of 90
            // and 0 ms give 90 first and then min(90, 4) = 4.
            wait = wait < 0 ? std::max(due, kShortestWaitMs) : std::min(wait, std::max(due, kShortestWaitMs));
        }
    }
    return wait;
}

void AudioMixer::SetResting(bool resting) {
    // Repeating the same state does nothing. Leaving the rest needs a wake-up because the feeder
    // then sleeps without a time limit; entering it does not, since the feeder notices after its
    // current wait.
    if (mResting.exchange(resting, std::memory_order_acq_rel) == resting) return;
    if (!resting) WakeFeeder();
}

void AudioMixer::WakeFeeder() {
    if (mFeederMode != Feeder::Threaded) return;
    std::lock_guard<std::mutex> guard(mFeederLock);
    mFeederKick = true;
    mFeederWake.notify_all();
}

// Renders blocks into the free part of the ring: the source resampled to the output rate
// (linear interpolation), mono spread to both channels. Under the stream's lock.
void AudioMixer::FillStream(Stream& s) {
    if (!s.source || s.sourceEnded) return;
    AudioStreamSource& source = *s.source;
    const int channels = source.Channels();
    // Source frames advanced per output frame: at 44100 output, a 22050 source gives 0.5, so each
    // source frame serves two output frames.
    const double step = static_cast<double>(source.Rate()) / kAudioOutputRate;

    // Makes frames sourceIndex and sourceIndex + 1 available; false once the source is over.
    const auto refill = [&]() -> bool {
        if (s.sourceDrained) return false;
        // Keep the last frame: it is the left side of the next interpolation.
        std::size_t keep = 0;
        if (s.sourceIndex < s.sourceCount) {
            // Interpolation needs a frame and its right neighbour, so unread frames move to the
            // front and the new ones follow them directly, with no click at the seam.
            keep = s.sourceCount - s.sourceIndex;
            std::memmove(s.sourceBuffer.data(), s.sourceBuffer.data() + s.sourceIndex * 2,
                         keep * 2 * sizeof(std::int16_t));
        }
        s.sourceIndex = 0;
        s.sourceCount = keep;
        s.sourceBufferPosition = source.Position();
        std::array<std::int16_t, kSourceFrames * 2> rendered{};
        std::size_t want = kSourceFrames - keep;
        std::size_t got = source.Render(rendered.data(), want);
        // Rewinds and renders once more, not in a loop, so a looping source with no audio at all
        // ends instead of spinning. The kept frame blends into the first one across the loop
        // point.
        if (got == 0 && s.looping && !source.LoopsItself() && source.Seek(0)) {
            got = source.Render(rendered.data(), want);
        }
        if (got == 0) {
            s.sourceDrained = true;
            return s.sourceCount > 0;
        }
        // Guards the buffer against a source that reports more frames than it was asked for.
        got = std::min(got, want);
        for (std::size_t i = 0; i < got; ++i) {
            const std::int16_t left = rendered[i * static_cast<std::size_t>(channels)];
            const std::int16_t right = channels == 2 ? rendered[i * 2 + 1] : left;
            s.sourceBuffer[(keep + i) * 2] = left;
            s.sourceBuffer[(keep + i) * 2 + 1] = right;
        }
        s.sourceCount = keep + got;
        return true;
    };

    while (!s.sourceEnded) {
        const std::uint64_t write = s.writeBlock.load(std::memory_order_relaxed);
        const std::uint64_t read = s.readBlock.load(std::memory_order_acquire);
        if (write - read >= kRingBlocks) return; // full
        Block& block = s.blocks[write % kRingBlocks];
        std::int16_t* out = s.ring.data() + (write % kRingBlocks) * kBlockFrames * 2;
        // The source position at the last refill, so it is accurate to a buffer load and not to
        // the frame.
        block.position = s.sourceBufferPosition;
        std::size_t frames = 0;
        bool end = false;
        while (frames < kBlockFrames) {
            // Refills one frame early, while the current frame still lacks its right neighbour.
            // Once the source is drained, the remaining frames are used up without another
            // attempt.
            if (s.sourceIndex + 1 >= s.sourceCount && !s.sourceDrained) {
                if (!refill() && s.sourceCount == 0) {
                    end = true;
                    break;
                }
            }
            if (s.sourceIndex >= s.sourceCount) {
                end = true;
                break;
            }
            const std::int16_t* a = s.sourceBuffer.data() + s.sourceIndex * 2;
            // The very last frame has no neighbour and is blended with itself.
            const std::int16_t* b = s.sourceIndex + 1 < s.sourceCount ? a + 2 : a;
            const double f = s.phase;
            // The fraction lies between 0 and 1, so the result stays between two 16-bit values and
            // needs no clamping.
            out[frames * 2] = static_cast<std::int16_t>(std::lrint(a[0] + (b[0] - a[0]) * f));
            out[frames * 2 + 1] = static_cast<std::int16_t>(std::lrint(a[1] + (b[1] - a[1]) * f));
            ++frames;
            s.phase += step;
            // Moves whole frames into the index and keeps the rest: a phase of 0.5 plus a step of
            // 0.75 is 1.25, so the index grows by 1 and the phase becomes 0.25.
            const auto whole = static_cast<std::size_t>(s.phase);
            s.phase -= static_cast<double>(whole);
            s.sourceIndex += whole;
            if (s.sourceDrained && s.sourceIndex >= s.sourceCount) {
                end = true;
                break;
            }
        }
        block.frames = frames;
        block.end = end;
        s.nextPosition = source.Position();
        // The last block may be short or even empty; it is still queued because its end mark is
        // what stops the stream in the pull.
        if (end) s.sourceEnded = true;
        if (frames == 0 && !end) return;
        // Stored last with release order, so a pull that sees the new count also sees the block's
        // samples, length and end mark.
        s.writeBlock.store(write + 1, std::memory_order_release);
    }
}

// ------------------------------------------------------------------------------------------
// The pull

bool AudioMixer::AnythingPlaying() {
    {
        // Paused voices count here although they make no sound; paused streams do not.
        std::lock_guard<std::mutex> guard(mParamLock);
        for (int voice = 0; voice < kMaxVoices; ++voice) {
            const VoiceParams& params = mParams[voice];
            if (params.playing && params.samples != nullptr &&
                mVoiceEnded[voice].load(std::memory_order_acquire) != params.playSeq)
                return true;
        }
    }
    for (const std::unique_ptr<Stream>& stream : mStreams)
        if (stream->open.load(std::memory_order_acquire) &&
            stream->active.load(std::memory_order_acquire) == 1)
            return true;
    return false;
}

void AudioMixer::CatchUp() {
    std::lock_guard<std::mutex> guard(mCatchUpLock);
    // The signed difference tells a clock set back from a counter that wrapped: from 4294967290 to
    // 5 is +11 and goes on normally.
    const std::uint32_t now = GetTickCount();
    // A clock that went back (another clock made active) starts the count again.
    if (mClockStarted && static_cast<std::int32_t>(now - mLastTick) < 0) mClockStarted = false;
    mLastTick = now;
    if (!mClockStarted) {
        mClockStarted = true;
        mStartTick = now;
        mFramesMixed = 0;
        return;
    }
    // Computed from the start and not added up per call, so rounding does not accumulate: 33 ms
    // give 1455 frames and 100 ms exactly 4410.
    const std::uint64_t target = static_cast<std::uint64_t>(now - mStartTick) * kAudioOutputRate / 1000;
    if (target <= mFramesMixed) return;
    // Silence needs no mixing; the time simply counts as played.
    if (!AnythingPlaying()) {
        mFramesMixed = target;
        return;
    }
    // After a jump of 60 seconds, the first 50 are skipped and the last 10 are mixed, which bounds
    // the work of one request.
    if (target - mFramesMixed > kMaxCatchUpFrames) mFramesMixed = target - kMaxCatchUpFrames;
    while (mFramesMixed < target) {
        const auto frames =
            static_cast<std::size_t>(std::min<std::uint64_t>(kMaxPullFrames, target - mFramesMixed));
        Pull(mDiscard.data(), frames);
        mFramesMixed += frames;
    }
}

void AudioMixer::Pull(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> pullGuard(mPullLock);
    while (frames > 0) {
        // Long requests are split because the mixing buffer is used for at most kMaxPullFrames at
        // a time. With a synchronous feeder the rings are refilled before each piece.
        const std::size_t chunk = std::min(frames, kMaxPullFrames);
        if (mFeederMode == Feeder::Synchronous) Feed();
        MixChunk(out, chunk);
        out += chunk * 2;
        frames -= chunk;
    }
}

void AudioMixer::MixChunk(std::int16_t* out, std::size_t frames) {
    {
        std::lock_guard<std::mutex> guard(mParamLock);
        // Copying keeps the lock short and gives the whole chunk one consistent set of parameters.
        // Setting mInPull under the same lock is what Retire and WaitForRunningPull depend on.
        mPullParams = mParams;
        mInPull = true;
    }
    std::fill_n(mAccumulator.begin(), frames * 2, 0.0f);

    for (int voice = 0; voice < kMaxVoices; ++voice) {
        const VoiceParams& params = mPullParams[voice];
        VoiceMix& mix = mVoiceMix[voice];
        // A new number means the voice was played, stopped or reassigned since the last chunk, so
        // it starts at frame 0.
        if (mix.seq != params.playSeq) {
            mix.seq = params.playSeq;
            mix.position = 0;
        }
        if (!params.playing || params.paused || params.samples == nullptr ||
            mVoiceEnded[voice].load(std::memory_order_relaxed) == params.playSeq)
            continue;
        const AudioSamples& samples = *params.samples;
        const std::size_t length = samples.Frames();
        // An empty sound ends even when looping; the code below would otherwise read a frame that
        // does not exist.
        if (length == 0) {
            mVoiceEnded[voice].store(params.playSeq, std::memory_order_release);
            continue;
        }
        const float gain = GainOf(params.volume);
        // Pan attenuates only the far channel.
        const float leftGain = gain * (params.pan > 0 ? GainOf(-params.pan) : 1.0f);
        // With a pan of 2000, the left channel drops to 0.1 and the right keeps the full voice
        // gain.
        const float rightGain = gain * (params.pan < 0 ? GainOf(params.pan) : 1.0f);
        // A voice frequency of 22050 at 44100 output gives 0.5, which plays at half the speed and
        // an octave lower than 44100 would.
        const double step = static_cast<double>(params.frequency) / kAudioOutputRate;
        const std::int16_t* data = samples.Data();
        const bool stereo = samples.Channels() == 2;
        const std::size_t loopStart = params.loopStart < length ? params.loopStart : 0;
        double position = mix.position;
        bool ended = false;
        for (std::size_t i = 0; i < frames; ++i) {
            if (position >= static_cast<double>(length)) {
                if (!params.looping) {
                    ended = true;
                    break;
                }
                const double span = static_cast<double>(length - loopStart);
                // Keeps the overshoot so the loop stays in time: length 1000, loop start 200 and
                // position 1000.5 continue at 200.5. The remainder also covers a step longer than
                // the loop.
                position =
                    static_cast<double>(loopStart) + std::fmod(position - static_cast<double>(length), span);
            }
            const auto index = static_cast<std::size_t>(position);
            const auto fraction = static_cast<float>(position - static_cast<double>(index));
            std::size_t next = index + 1;
            // The last frame blends towards the loop start when looping, otherwise with itself, so
            // no index passes the end.
            if (next >= length) next = params.looping ? loopStart : index;
            float left, right;
            if (stereo) {
                left = data[index * 2] + (data[next * 2] - data[index * 2]) * fraction;
                right = data[index * 2 + 1] + (data[next * 2 + 1] - data[index * 2 + 1]) * fraction;
            } else {
                left = right = data[index] + (data[next] - data[index]) * fraction;
            }
            // Voices add up as floats without clipping; the limit is applied once, after the
            // master gain.
            mAccumulator[i * 2] += left * leftGain;
            mAccumulator[i * 2 + 1] += right * rightGain;
            position += step;
        }
        // Catches a sound that finishes exactly with the chunk, so IsVoicePlaying turns false now
        // and not one pull later.
        if (!ended && !params.looping && position >= static_cast<double>(length)) ended = true;
        mix.position = position;
        // Stores the number of the play that was mixed. If PlayVoice raised it meanwhile, this
        // mark does not match and the new play is unaffected.
        if (ended) mVoiceEnded[voice].store(params.playSeq, std::memory_order_release);
    }

    MixStreams(mAccumulator.data(), frames);

    const float master = static_cast<float>(mMasterGain.load(std::memory_order_relaxed)) / 65535.0f;
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = Clip(mAccumulator[i] * master);

    {
        // Flag and count change together under the lock, so Retire sees either a running pull or a
        // counted one. The release order lets PurgeRetired free samples once it reads the new
        // count.
        std::lock_guard<std::mutex> guard(mParamLock);
        mInPull = false;
        mPullCount.fetch_add(1, std::memory_order_release);
    }
}

void AudioMixer::MixStreams(float* acc, std::size_t frames) {
    const float music = static_cast<float>(mMusicVolume.load(std::memory_order_relaxed)) / 100.0f;
    for (std::unique_ptr<Stream>& pointer : mStreams) {
        Stream& s = *pointer;
        if (!s.open.load(std::memory_order_acquire)) continue;
        std::uint64_t read = s.readBlock.load(std::memory_order_relaxed);
        std::size_t offset = s.readOffset.load(std::memory_order_relaxed);
        const std::uint64_t flush = s.flushTo.load(std::memory_order_acquire);
        // Done before the play state is checked, so a stopped stream also frees its flushed blocks
        // and the feeder can refill them.
        if (read < flush) {
            read = flush;
            offset = 0;
            s.readOffset.store(0, std::memory_order_relaxed);
            s.readBlock.store(read, std::memory_order_release);
        }
        if (s.active.load(std::memory_order_acquire) != 1) continue;
        // Volume and pause are applied here, not in the ring, so fades take effect at once.
        const float gain = static_cast<float>(s.volume.load(std::memory_order_relaxed)) / 100.0f * music;
        std::size_t done = 0;
        while (done < frames) {
            if (read >= s.writeBlock.load(std::memory_order_acquire))
                break; // nothing decoded yet: silence, never a wait
            const Block& block = s.blocks[read % kRingBlocks];
            const std::int16_t* data = s.ring.data() + (read % kRingBlocks) * kBlockFrames * 2;
            // The comparison keeps the unsigned subtraction from wrapping. An empty end block
            // gives 0 frames and is passed over below.
            const std::size_t take =
                std::min(frames - done, block.frames > offset ? block.frames - offset : 0);
            for (std::size_t i = 0; i < take; ++i) {
                acc[(done + i) * 2] += data[(offset + i) * 2] * gain;
                acc[(done + i) * 2 + 1] += data[(offset + i) * 2 + 1] * gain;
            }
            done += take;
            offset += take;
            if (offset >= block.frames) {
                // Read before the block is released, because the feeder may overwrite the slot as
                // soon as readBlock moves on.
                const bool end = block.end;
                ++read;
                offset = 0;
                s.readOffset.store(0, std::memory_order_relaxed);
                s.readBlock.store(read, std::memory_order_release);
                if (end) {
                    // Lets a later PlayStream start from the beginning. The exchange turns only 1
                    // into 0, so a pause made at the same moment is not overwritten.
                    s.endReached.store(true, std::memory_order_release);
                    int playing = 1;
                    s.active.compare_exchange_strong(playing, 0, std::memory_order_acq_rel);
                    break;
                }
            } else {
                s.readOffset.store(offset, std::memory_order_relaxed);
            }
        }
    }
}

} // namespace platform

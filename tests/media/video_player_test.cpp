// The video engine and VideoPlayer on generated clips (tools/video_gen/make_videos.sh). The
// clock moves only through update; every wait for the worker threads is bounded.

#include "media/video_player.h"
#include "media/video_settings.h"

#include "game/xml_document.h"
#include "platform/crash_report.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/video_layer.h"
#include "tests/base/data_log_capture.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The lossless clip: 64 × 48, 25 frames per second, 2 s; frame N is red N × 5, green 40, blue 200.
constexpr double kTick = 0.04;
constexpr int kFrames = 50;

std::string clip(const char* name) {
    return std::string(VIDEO_TEST_CLIPS_DIR) + "/" + name;
}

#define REQUIRE_CLIPS()                                                                                      \
    do {                                                                                                     \
        if (!std::filesystem::exists(clip("numbered.avi")))                                                  \
            GTEST_SKIP() << "video clips not generated: install Debian's ffmpeg and rebuild";                \
    } while (0)

// Waits up to 20 s (sanitizer builds are slow) for the condition.
bool waitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

std::uint32_t firstPixel(VideoPlayer& player) {
    Kit::DDImage* image = player.getImage();
    if (image == nullptr || image->GetWidth() == 0) return 0;
    return image->GetBits()[0];
}

// The frame number a picture of the lossless clip shows; -1 for anything else.
int frameOf(std::uint32_t pixel) {
    if ((pixel & 0xFF00FFFFu) != 0xFF0028C8u) return -1;
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    return red % 5 == 0 ? red / 5 : -1;
}

// The audio-first clip is plain blue (through a YUV encoding, so not exactly 255).
bool isBlue(std::uint32_t pixel) {
    return (pixel >> 24) == 0xFF && ((pixel >> 16) & 0xFF) < 8 && ((pixel >> 8) & 0xFF) < 8 &&
           (pixel & 0xFF) > 0xF0;
}

// The first frame whose time (as the engine computes it) is at or after the clock.
int firstDueFrame(double clock) {
    for (int n = 0; n < kFrames; ++n)
        if (n * kTick >= clock) return n;
    return kFrames;
}

// Waits until the player shows the picture for its clock (or has finished).
bool waitShown(VideoPlayer& player) {
    return waitFor([&] { return player.isFinished() || player.engine()->frontTime() >= player.getTime(); });
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { movie::setVideoSettings(0, 0, 0); }
    void TearDown() override { movie::setVideoSettings(0, 0, 0); }
};

TEST(VideoSettings, DefaultsAndValues) {
    struct Case {
        const char* name;
        int frames, packetBytes, sleep;
        movie::VideoSettings expected;
    };
    const Case cases[] = {
        {"no Video element", 0, 0, 0, {3, 786432, 0}},
        {"packets 512", 0, 512 * 1024, 0, {3, 524288, 0}},
        {"frames 0", 0, 65536, 5, {3, 65536, 5}},
        {"negative frames and packets", -2, -1024, 0, {3, 786432, 0}},
        {"data/ values", 8, 64 * 1024, 5, {8, 65536, 5}},
        {"sleep -1: no pause", 4, 2048, -1, {4, 2048, -1}},
        {"frames above 64 held to 64", 1000, 2048, 0, {64, 2048, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        movie::setVideoSettings(c.frames, c.packetBytes, c.sleep);
        const movie::VideoSettings s = movie::videoSettings();
        EXPECT_EQ(s.frames, c.expected.frames);
        EXPECT_EQ(s.packetBytes, c.expected.packetBytes);
        EXPECT_EQ(s.sleepMs, c.expected.sleepMs);
    }
    movie::setVideoSettings(0, 0, 0);
}

// A file that gives no playable video leaves a player without a picture that reports the end
// at once (a cut-scene leaves at its first update), and one line of the game log naming the
// file and why.
TEST_F(VideoPlayerTest, FilesWithoutAPlayableVideoFailWithOneLogLine) {
    REQUIRE_CLIPS();
    platform_test::TempFolder folder;
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {clip("missing.avi"), "missing"},      {folder.Write("empty.avi", ""), "empty"},
        {clip("text.avi"), "not a video"},     {clip("audio_only.avi"), "no video stream"},
        {folder.Path(), "not a regular file"},
    };
    data_test::DataLogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        VideoPlayer player(c.path);
        EXPECT_EQ(player.getSize(), std::make_pair(0, 0));
        EXPECT_EQ(player.getImageRef(), nullptr);
        EXPECT_TRUE(player.isFinished());
        EXPECT_EQ(player.getDuration(), 0.0);
        EXPECT_TRUE(log.OneLineWith({"\"" + c.path + "\"", c.reason}))
            << (log.Lines().empty() ? "no line" : log.Lines().front());
        // The scene's adapter gives no picture, so a video layer keeps its placeholder.
        movie::VideoLayerPlayer layerPlayer(c.path);
        EXPECT_EQ(layerPlayer.currentFrame(), nullptr);
    }
    log.Clear();
    VideoPlayer empty;
    EXPECT_EQ(empty.getSize(), std::make_pair(0, 0));
    EXPECT_TRUE(empty.isFinished());
    EXPECT_TRUE(log.Lines().empty());
}

// A clip that is a FIFO (or any file that is not a regular one) is refused at once: the open
// never waits for a writer, so the level that plays it still loads.
TEST_F(VideoPlayerTest, AFifoIsRefusedWithoutWaiting) {
    platform_test::TempFolder folder;
    const std::string fifo = folder / "clip.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    data_test::DataLogCapture log;
    std::atomic<bool> opened{false};
    std::pair<int, int> size{-1, -1};
    bool finished = false;
    std::thread opener([&] {
        VideoPlayer player(fifo);
        size = player.getSize();
        finished = player.isFinished();
        opened = true;
    });
    const bool inTime = waitFor([&] { return opened.load(); });
    if (!inTime) {
        // Let the waiting open go: a writer comes and goes, so the reader meets the end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    opener.join();
    ASSERT_TRUE(inTime) << "the open waited for a writer";
    EXPECT_EQ(size, std::make_pair(0, 0));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(log.OneLineWith({fifo, "not a regular file"}))
        << (log.Lines().empty() ? "no line" : log.Lines().front());
}

TEST_F(VideoPlayerTest, OpensWithABlankPictureOfTheVideosSize) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    EXPECT_EQ(player.getSize(), std::make_pair(64, 48));
    EXPECT_NEAR(player.getDuration(), 2.0, 1e-6);
    const Kit::Rect rect = player.getRect();
    EXPECT_EQ(rect.mWidth, 64);
    EXPECT_EQ(rect.mHeight, 48);
    ASSERT_NE(player.getImageRef(), nullptr);
    EXPECT_EQ(player.getImage()->GetWidth(), 64);
    EXPECT_EQ(firstPixel(player), 0u);
    EXPECT_NE(player.engine()->describe().find("numbered.avi (64x48) \nCodec="), std::string::npos);

    // Without updates the clock stands: nothing new is shown and the video never ends, though
    // the ring fills.
    ASSERT_TRUE(waitFor([&] { return player.engine()->picturesWritten() == 3; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(firstPixel(player), 0u);
    EXPECT_FALSE(player.isFinished());
    EXPECT_EQ(player.getTime(), 0.0);

    player.setRect(10, 20, -1, 30);
    EXPECT_EQ(player.getRect().mWidth, 64);
    EXPECT_EQ(player.getRect().mHeight, 30);
}

// draw stretches the current picture into the player's rectangle: twice the size at (8, 4) on
// a black 160 × 120 canvas covers exactly (8, 4)–(136, 100) with the picture's colour (within
// the one step per channel that the stretching filler's colour modulation may take).
TEST_F(VideoPlayerTest, DrawStretchesThePictureIntoTheRectangle) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    player.update(0.2f);
    ASSERT_TRUE(waitShown(player));
    const std::uint32_t colour = firstPixel(player);
    ASSERT_EQ(frameOf(colour), firstDueFrame(player.getTime()));
    player.setRect(8, 4, 128, 96);
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    std::vector<std::uint32_t> pixels(160u * 120u, 0xFF000000u);
    canvas->SetBits(pixels.data(), 160, 120, true);
    {
        Kit::Graphics g(canvas.get());
        player.draw(&g);
    }
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    const std::uint32_t* drawn = canvas->GetBits();
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const bool inside = x >= 8 && x < 136 && y >= 4 && y < 100;
            const std::uint32_t pixel = drawn[y * 160 + x] | 0xFF000000u;
            if (inside ? !near(pixel, colour) : pixel != 0xFF000000u) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << std::hex << "inside " << drawn[50 * 160 + 50] << ", picture " << colour;
}

TEST_F(VideoPlayerTest, SmallStepsShowTheFirstPictureDueForTheClock) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    int lastFrame = -1;
    for (int step = 0; step < 210 && !player.isFinished(); ++step) {
        player.update(0.01f);
        ASSERT_TRUE(waitShown(player)) << "step " << step;
        if (player.isFinished()) break;
        const double clock = player.getTime();
        const int frame = frameOf(firstPixel(player));
        ASSERT_EQ(frame, firstDueFrame(clock)) << "clock " << clock;
        EXPECT_GE(frame, lastFrame);
        lastFrame = frame;
    }
    EXPECT_EQ(lastFrame, kFrames - 1);
    ASSERT_TRUE(waitFor([&] { return player.isFinished(); }));
    // The last picture stays the current one after the end.
    EXPECT_EQ(frameOf(firstPixel(player)), kFrames - 1);
}

TEST_F(VideoPlayerTest, ALargeStepDropsLateFramesBeforeConversion) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    // Frames 0–2 fill the ring; frame 3 waits for room.
    ASSERT_TRUE(waitFor([&] { return player.engine()->picturesWritten() == 3; }));
    player.update(0.8f);
    ASSERT_TRUE(waitShown(player));
    // No late picture is shown. Whether the engine also skipped ahead a second (the only
    // picture left late while the read thread still reads) depends on the threads' timing.
    EXPECT_GE(frameOf(firstPixel(player)), firstDueFrame(player.getTime()));
    while (!player.isFinished()) {
        player.update(0.04f);
        ASSERT_TRUE(waitShown(player));
    }
    // Frames 3–7 (before 0.3 s) were more than half a second late when they came: never converted.
    EXPECT_LE(player.engine()->picturesWritten(), static_cast<std::uint64_t>(kFrames - 5));
}

TEST_F(VideoPlayerTest, AudioFirstFilePlaysItsVideoStream) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("audio_first.avi"));
    ASSERT_EQ(player.getSize(), std::make_pair(32, 32));
    player.update(0.1f);
    ASSERT_TRUE(waitShown(player));
    EXPECT_TRUE(isBlue(firstPixel(player))) << std::hex << firstPixel(player);
    for (int i = 0; i < 30 && !player.isFinished(); ++i) {
        player.update(0.05f);
        ASSERT_TRUE(waitShown(player));
    }
    EXPECT_TRUE(waitFor([&] { return player.isFinished(); }));
}

class SeekTest : public VideoPlayerTest {
protected:
    // A queue limit of one byte keeps the read thread alive (it reads ahead one packet), so it
    // serves seeks until the end of the file.
    void SetUp() override { movie::setVideoSettings(3, 1, 0); }
};

TEST_F(SeekTest, SeekWithoutFlagEightSetsTheClockAndWithItKeepsIt) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    player.update(0.2f);
    ASSERT_TRUE(waitShown(player));

    player.engine()->seek(1.2, movie::PlayerImpl::kSeekKeepClock);
    ASSERT_TRUE(waitFor([&] { return player.engine()->pendingSeekTarget() < 0; }));
    // The pictures decoded before the seek come first; then the stream continues at frame 30
    // while the clock goes on from 0.2 s.
    float expectedClock = 0.2f;
    for (int i = 0; i < 10 && frameOf(firstPixel(player)) < 30; ++i) {
        player.update(0.04f);
        expectedClock += 0.04f;
        ASSERT_TRUE(waitShown(player));
    }
    EXPECT_GE(frameOf(firstPixel(player)), 30);
    EXPECT_FLOAT_EQ(static_cast<float>(player.getTime()), expectedClock);

    player.engine()->seek(0.4, 0);
    ASSERT_TRUE(waitFor([&] { return player.engine()->pendingSeekTarget() < 0; }));
    EXPECT_FLOAT_EQ(static_cast<float>(player.getTime()), 0.4f);
    ASSERT_TRUE(waitFor([&] { return frameOf(firstPixel(player)) == firstDueFrame(player.getTime()); }));
}

TEST_F(SeekTest, FirstPictureAfterASeekSetsTheClockOneTickBeforeIt) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    player.update(0.1f);
    ASSERT_TRUE(waitShown(player));
    // 1.03 s lies between frames 25 and 26: the first picture after it is frame 26 at 1.04 s.
    player.seek(1.03f);
    ASSERT_TRUE(waitFor([&] { return frameOf(firstPixel(player)) == 26; }));
    EXPECT_NEAR(player.getTime(), 26 * kTick - kTick, 1e-5);
}

TEST_F(SeekTest, SeekBeyondTheEndIsLoweredToTheDuration) {
    REQUIRE_CLIPS();
    movie::PlayerImpl2 engine;
    ASSERT_TRUE(engine.open(clip("numbered.avi")));
    // Not started: the request waits for a read thread, so it can be read back as stored.
    engine.seek(10.0, 0);
    EXPECT_EQ(engine.pendingSeekTarget(), 2000000);
    engine.seek(1.5, 0);
    EXPECT_EQ(engine.pendingSeekTarget(), 1500000);
}

TEST_F(VideoPlayerTest, DrainedLastFrameOfABFrameClipIsShownBeforeTheEnd) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("bframes.avi"));
    ASSERT_EQ(player.getSize(), std::make_pair(32, 32));
    bool sawMarked = false;
    for (int i = 0; i < 100 && !player.isFinished(); ++i) {
        player.update(0.02f);
        ASSERT_TRUE(waitShown(player));
        if ((firstPixel(player) & 0xFF) > 0xF0) sawMarked = true;
    }
    ASSERT_TRUE(waitFor([&] { return player.isFinished(); }));
    EXPECT_TRUE(sawMarked);
    EXPECT_GT(firstPixel(player) & 0xFF, 0xF0u);
}

TEST_F(VideoPlayerTest, DamagedFilesPlayToAnEndOrFailToOpen) {
    REQUIRE_CLIPS();
    for (const char* name : {"truncated.avi", "flipped.avi"}) {
        SCOPED_TRACE(name);
        VideoPlayer player(clip(name));
        for (int i = 0; i < 300 && !player.isFinished(); ++i) {
            player.update(0.04f);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(waitFor([&] { return player.isFinished(); }));
    }
}

// The read, decode and clock threads start through the platform's thread start, so each has
// the alternate signal stack on which a stack overflow is still reported; they give it back
// when the player stops.
TEST_F(VideoPlayerTest, TheWorkerThreadsCarryTheCrashReportsSignalStack) {
    REQUIRE_CLIPS();
    // A one-byte queue keeps the read thread from reaching the end while the count is read.
    movie::setVideoSettings(3, 1, 0);
    const int before = platform::LiveThreadSignalStacks();
    {
        VideoPlayer player(clip("numbered.avi"));
        EXPECT_TRUE(waitFor([&] { return platform::LiveThreadSignalStacks() == before + 3; }))
            << platform::LiveThreadSignalStacks() - before << " of the three threads have one";
        player.update(0.1f);
        ASSERT_TRUE(waitShown(player));
    }
    EXPECT_EQ(platform::LiveThreadSignalStacks(), before);
}

TEST_F(VideoPlayerTest, OpenAndRestartReplaceTheEngine) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    player.update(0.4f);
    const int shown = firstDueFrame(player.getTime());
    ASSERT_TRUE(waitFor([&] { return frameOf(firstPixel(player)) == shown; }));

    // The previous picture stays until the new video shows a frame.
    player.open(clip("audio_first.avi"));
    EXPECT_EQ(player.getSize(), std::make_pair(32, 32));
    EXPECT_EQ(player.getRect().mWidth, 32);
    EXPECT_EQ(frameOf(firstPixel(player)), shown);
    EXPECT_EQ(player.getTime(), 0.0);
    player.update(0.1f);
    ASSERT_TRUE(waitFor([&] { return isBlue(firstPixel(player)); }));

    player.open(clip("numbered.avi"));
    player.update(0.4f);
    ASSERT_TRUE(waitFor([&] { return frameOf(firstPixel(player)) == shown; }));
    player.restart();
    EXPECT_EQ(player.getTime(), 0.0);
    EXPECT_FALSE(player.isFinished());
    player.update(0.2f);
    ASSERT_TRUE(waitFor([&] { return frameOf(firstPixel(player)) == firstDueFrame(player.getTime()); }));
    EXPECT_EQ(player.getFileName(), clip("numbered.avi"));
}

// The picture the game holds (a slow draw, the video layer's graphic) is never written while it
// is held: the engine writes into an image of its pool that nobody else holds, grows the pool
// while every image is held (up to its cap), and then lets the due picture wait in the ring.
TEST_F(VideoPlayerTest, HeldPicturesKeepTheirPixelsAndThePoolStaysWithinItsCap) {
    REQUIRE_CLIPS();
    VideoPlayer player(clip("numbered.avi"));
    movie::PlayerImpl2& engine = *player.engine();
    EXPECT_EQ(engine.poolSize(), movie::PlayerImpl2::kPoolImages);
    player.update(0.1f);
    ASSERT_TRUE(waitShown(player));
    const boost::intrusive_ptr<Kit::DDImage> held = player.getImageRef();
    const std::vector<std::uint32_t> heldPixels(held->GetBits(), held->GetBits() + 64 * 48);
    ASSERT_EQ(frameOf(heldPixels[0]), firstDueFrame(player.getTime()));

    // Ten pictures shown while the game fetches none of them; one shown late, through a step
    // of almost half a second. A step of more than half a second may let the engine skip a
    // second ahead (when the decoder is behind, as on a loaded machine), past the end of this
    // two-second clip, and nothing would be left to keep below.
    for (int i = 0; i < 10; ++i) {
        player.update(0.04f);
        ASSERT_TRUE(waitShown(player));
    }
    player.update(0.45f);
    ASSERT_TRUE(waitShown(player));
    ASSERT_FALSE(player.isFinished());
    EXPECT_EQ(std::vector<std::uint32_t>(held->GetBits(), held->GetBits() + 64 * 48), heldPixels);
    EXPECT_EQ(engine.poolSize(), movie::PlayerImpl2::kPoolImages);

    // Every new picture kept: the pool grows to its cap, no further, and the next picture waits.
    std::vector<boost::intrusive_ptr<Kit::DDImage>> kept;
    std::vector<int> keptFrames;
    for (int i = 0; i < 6; ++i) {
        player.update(0.04f);
        ASSERT_TRUE(waitFor([&] {
            return engine.frontTime() >= player.getTime() ||
                   engine.poolSize() == movie::PlayerImpl2::kMaxPoolImages;
        }));
        std::this_thread::sleep_for(50ms);
        kept.push_back(player.getImageRef());
        keptFrames.push_back(frameOf(kept.back()->GetBits()[0]));
    }
    EXPECT_EQ(engine.poolSize(), movie::PlayerImpl2::kMaxPoolImages);
    EXPECT_LT(engine.frontTime(), player.getTime());
    // What was kept still shows the frames it showed when it was taken.
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(frameOf(kept[i]->GetBits()[0]), keptFrames[i]) << i;
    EXPECT_EQ(std::vector<std::uint32_t>(held->GetBits(), held->GetBits() + 64 * 48), heldPixels);

    // Let go, the engine catches up with the clock.
    kept.clear();
    ASSERT_TRUE(waitShown(player));
    EXPECT_EQ(frameOf(firstPixel(player)), firstDueFrame(player.getTime()));
    EXPECT_EQ(engine.poolSize(), movie::PlayerImpl2::kMaxPoolImages);
    // Pictures and a seek make no second ring or scaler (a restart opens the file afresh).
    player.seek(0.2f);
    player.update(0.04f);
    ASSERT_TRUE(waitShown(player));
    EXPECT_EQ(engine.pictureResourceBuilds(), 1);
    EXPECT_EQ(engine.poolSize(), movie::PlayerImpl2::kMaxPoolImages);
}

TEST_F(SeekTest, DestructionWithAFullRingOrAPendingSeekJoinsEveryThread) {
    REQUIRE_CLIPS();
    {
        // Never updated: the ring fills and the decode thread waits for room.
        VideoPlayer player(clip("numbered.avi"));
        ASSERT_TRUE(waitFor([&] { return player.engine()->picturesWritten() == 3; }));
    }
    {
        VideoPlayer player(clip("numbered.avi"));
        player.update(0.1f);
        player.seek(1.5f);
        player.engine()->seek(0.5, 0);
    }
    SUCCEED();
}

// Several players at once, one of them opened on another thread as the level loader opens a
// video layer's player, while this thread updates and draws them all (a ThreadSanitizer case).
TEST_F(VideoPlayerTest, SeveralPlayersWhileOneIsOpenedOnAnotherThread) {
    REQUIRE_CLIPS();
    std::vector<std::unique_ptr<VideoPlayer>> players;
    players.push_back(std::make_unique<VideoPlayer>(clip("numbered.avi")));
    players.push_back(std::make_unique<VideoPlayer>(clip("audio_first.avi")));
    std::unique_ptr<movie::VideoLayerPlayer> loaded;
    std::thread loader([&] { loaded = std::make_unique<movie::VideoLayerPlayer>(clip("numbered.avi")); });
    for (int i = 0; i < 20; ++i) {
        for (auto& player : players) {
            player->update(0.04f);
            (void)player->getImageRef();
        }
        std::this_thread::sleep_for(1ms);
    }
    loader.join();
    ASSERT_NE(loaded, nullptr);
    players[0]->seek(0.2f);
    players[1]->restart();
    for (int i = 0; i < 10; ++i) {
        loaded->advance(0.04f);
        ASSERT_NE(loaded->currentFrame(), nullptr);
        for (auto& player : players)
            player->update(0.04f);
    }
    ASSERT_TRUE(waitShown(loaded->player()));
    EXPECT_EQ(frameOf(loaded->player().getImageRef()->GetBits()[0]),
              firstDueFrame(loaded->player().getTime()));
    players.clear();
    loaded.reset();
}

// A video layer of the scene on the real player through the adapter: the frame it shows follows
// its clock, speed 0 freezes it, a stopped layer keeps its frame, a finished video stops the
// layer and starts again from its first frame on restart, and a file that does not open leaves
// the placeholder.
TEST_F(VideoPlayerTest, AVideoLayerPlaysTheClipThroughTheAdapter) {
    REQUIRE_CLIPS();
    movie::registerVideoPlayers();
    struct EmptySlot {
        ~EmptySlot() { ispy::setVideoPlayerCreator(nullptr); }
    } emptySlot;
    const auto makeLayer = [](const std::string& path) {
        XmlDocument doc;
        EXPECT_TRUE(doc.loadFromText("<Layer name=\"tv\" path=\"" + path + "\"/>", "tv.xml"));
        auto layer = std::make_unique<ispy::VideoLayer>();
        layer->load(doc.child("Layer"), 0, 0);
        return layer;
    };
    std::unique_ptr<ispy::VideoLayer> layer = makeLayer(clip("numbered.avi"));
    auto* adapter = dynamic_cast<movie::VideoLayerPlayer*>(layer->getPlayer());
    ASSERT_NE(adapter, nullptr);
    VideoPlayer& player = adapter->player();
    EXPECT_EQ(layer->Graphic->getWidth(), 64);
    const auto shownFrame = [&] {
        // What the layer's graphic shows once the engine has caught up.
        EXPECT_TRUE(waitShown(player));
        boost::intrusive_ptr<Kit::Image> frame = adapter->currentFrame();
        auto* image = dynamic_cast<Kit::DDImage*>(frame.get());
        return image != nullptr ? frameOf(image->GetBits()[0]) : -2;
    };

    layer->update(0.4f);
    const int due = firstDueFrame(player.getTime());
    EXPECT_EQ(shownFrame(), due);
    layer->speed = 0.0f;
    layer->update(0.5f);
    EXPECT_EQ(shownFrame(), due);
    layer->speed = 1.0f;
    layer->stopped = true;
    layer->update(0.5f);
    EXPECT_EQ(shownFrame(), due);
    EXPECT_FLOAT_EQ(static_cast<float>(player.getTime()), 0.4f);

    // To the end: the layer stops there, keeping the last frame.
    layer->stopped = false;
    for (int i = 0; i < 500 && !layer->stopped; ++i) {
        layer->update(0.04f);
        ASSERT_TRUE(waitShown(player));
    }
    ASSERT_TRUE(layer->stopped);
    EXPECT_TRUE(player.isFinished());
    EXPECT_EQ(frameOf(player.getImageRef()->GetBits()[0]), kFrames - 1);
    // A restart (what "videocontrol" play 1 does with a finished video) plays from the start.
    layer->getPlayer()->restart();
    layer->stopped = false;
    layer->update(0.05f);
    EXPECT_EQ(shownFrame(), firstDueFrame(player.getTime()));
    EXPECT_LE(firstDueFrame(player.getTime()), 2);

    std::unique_ptr<ispy::VideoLayer> broken = makeLayer(clip("text.avi"));
    EXPECT_EQ(broken->getPlayer(), nullptr);
    EXPECT_EQ(broken->Graphic->getWidth(), 1);
}

} // namespace

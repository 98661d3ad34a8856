// The application's particle-system cache, the wrappers, the wrapper vectors, the particle
// graphic and the adapter over the drawing context.
#include "effects/particles_wrapper.h"

#include "effects/particle_graphic.h"
#include "effects/particle_kit_api.h"
#include "effects/particle_system.h"
#include "effects/particle_system_cache.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read straight away. Binary mode keeps the bytes as given. A failed open is not reported
// here; it would only show up later as a load that fails.
void writeWrapperFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Squares spawned one per update (0.01 s), living 0.05 s, at most five; one collision line.
constexpr const char* kSquares =
    "<System><ParticleEmitter><GeneralSettings name=\"sq\" maxParticles=\"5\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.05\" maxLifeTime=\"0.05\"/>"
    "<VisualParams partType=\"0\" startSize0=\"4\" startSize1=\"4\" endSize=\"4\" color1A=\"1\" color2A=\"1\""
    " color3A=\"1\" dtColor=\"0.5\" dtAlpha=\"0.5\"/><MovingAandDynamic posType=\"1\"/>"
    "<GravityAndPhisic><collisionList size=\"1\"><L size=\"2\"><P x=\"512\" y=\"400\"/><P x=\"600\" "
    "y=\"384\"/>"
    "</L></collisionList></GravityAndPhisic></ParticleEmitter></System>";

// Counts the log lines the loader prints, which is how the cache tests tell a file read from a
// cache hit. The output has to be captured around the calls being measured.
int countLoads(const std::string& output) {
    int count = 0;
    for (std::size_t at = output.find("Loading Particle"); at != std::string::npos;
         at = output.find("Loading Particle", at + 1))
        ++count;
    return count;
}

// Sums the live particles over the system's emitters. A wrapper whose file did not load has no
// system and counts as 0.
int liveParticles(const ParticlesWrapper& wrapper) {
    int live = 0;
    if (wrapper.getSystem())
        for (const auto& emitter : wrapper.getSystem()->emitters())
            live += emitter->liveCount();
    return live;
}

class ParticleFilesTest : public ::testing::Test {
protected:
    // Runs before each test and writes the file again under a relative path, so the tests depend
    // on the working directory being writable.
    void SetUp() override {
        std::filesystem::create_directories("ps");
        writeWrapperFile("ps/sq.ps", kSquares);
    }
};

// A plain relative path gains a "./" prefix, while one that already has "./" at its start or
// further in stays as it is. Backslashes are kept, so "ps\a.ps" and "ps/a.ps" are two different
// keys.
TEST_F(ParticleFilesTest, CacheKeys) {
    struct Case {
        const char* in;
        const char* key;
    };
    const Case cases[] = {{"ps/help_btn.ps", "./ps/help_btn.ps"},
                          {"./ps/a.ps", "./ps/a.ps"},
                          {"data/./ps/a.ps", "data/./ps/a.ps"},
                          {"ps\\a.ps", "./ps\\a.ps"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ParticleSystemCache::cacheKey(c.in), c.key);
    }
}

// The same file is asked for under two spellings that share one key, then once more without
// caching. Only the first request reads the file; the uncached one is also served as a copy of the
// entry already held.
TEST_F(ParticleFilesTest, CacheReadsOnceKeepsTheFirstAndHandsOutCopies) {
    ParticleSystemCache cache(nullptr);
    testing::internal::CaptureStdout();
    // Held as a raw pointer because the request that fills the cache gets the cache's own system.
    // The later results are copies owned by the caller, hence the unique_ptr around them.
    ParticleSystem* first = cache.loadParticleSystem("ps/sq.ps", true);
    std::unique_ptr<ParticleSystem> second(cache.loadParticleSystem("./ps/sq.ps", true));
    std::unique_ptr<ParticleSystem> third(cache.loadParticleSystem("ps/sq.ps", false));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLoads(output), 1);
    EXPECT_NE(output.find("[./ps/sq.ps]"), std::string::npos);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(second && third);
    EXPECT_NE(second.get(), first);
    EXPECT_NE(third.get(), first);
    EXPECT_EQ(second->emitters().size(), 1u);
    EXPECT_EQ(cache.size(), 1u);
    // The cached system stays the cache's until it is cleared.
    EXPECT_EQ(first->emitters()[0]->mName, "sq");
    // The cache gives up its system here, so first must not be used after this line.
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

// With nothing cached, each uncached request reads the file again and leaves no entry behind. A
// failed load does leave one, so asking again for the missing file returns null without another
// attempt.
TEST_F(ParticleFilesTest, UncachedRequestsCacheNothingAndFailuresAreRemembered) {
    ParticleSystemCache cache(nullptr);
    testing::internal::CaptureStdout();
    std::unique_ptr<ParticleSystem> own(cache.loadParticleSystem("ps/sq.ps", false));
    std::unique_ptr<ParticleSystem> again(cache.loadParticleSystem("ps/sq.ps", false));
    EXPECT_EQ(cache.loadParticleSystem("ps/none.ps", true), nullptr);
    EXPECT_EQ(cache.loadParticleSystem("ps/none.ps", true), nullptr);
    // The two uncached loads above stored nothing, so the first preload still has to read the
    // file; the second finds the entry.
    cache.preload("ps/sq.ps");
    cache.preload("ps/sq.ps");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(own && again);
    EXPECT_EQ(countLoads(output), 4); // two uncached, the failed one once, the preload once
    // The entries are the failed ps/none.ps and the preloaded ps/sq.ps.
    EXPECT_EQ(cache.size(), 2u);
}

// Both threads ask for one file under both spellings, mixed with preloads, and must end up with a
// single entry.
TEST_F(ParticleFilesTest, TwoThreadsLoadThroughTheCache) {
    ParticleSystemCache cache(nullptr);
    testing::internal::CaptureStdout();
    // Each thread appends only to its own vector, so the results need no lock. They are read after
    // the join.
    std::vector<ParticleSystem*> results[2];
    // Each side loads before it preloads, so the entry is always created by a load. That is why
    // exactly one of the 40 results is the cache's own system.
    auto load = [&](int side) {
        for (int i = 0; i < 20; ++i) {
            results[side].push_back(cache.loadParticleSystem(i % 2 ? "ps/sq.ps" : "./ps/sq.ps", true));
            cache.preload("ps/sq.ps");
        }
    };
    std::thread loader(load, 0);
    load(1);
    loader.join();
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(cache.size(), 1u);
    // One result is the cache's own system (the request that filled it); the rest are copies,
    // each the caller's, that run on their own.
    int cached = 0;
    for (auto& side : results)
        for (ParticleSystem* system : side) {
            ASSERT_NE(system, nullptr);
            // The cache's own system must be left out before the unique_ptr below takes ownership,
            // or it would be deleted here and again by the cache.
            if (cache.isCachedSystem(system)) {
                ++cached;
                continue;
            }
            std::unique_ptr<ParticleSystem> copy(system);
            copy->update(1);
            EXPECT_EQ(copy->emitters()[0]->liveCount(), 1);
        }
    EXPECT_EQ(cached, 1);
    cache.clear();
}

// Follows one emitter through stop, running dry, resume and restart. Stopping sets the emitter's
// cap to 0 while the saved cap keeps the original value for resume, and a wrapper counts as
// finished only when it is stopped and no particle lives.
TEST_F(ParticleFilesTest, WrapperStopResumeAndFinish) {
    testing::internal::CaptureStdout();
    ParticlesWrapperPtr wrapper(new ParticlesWrapper("ps/sq.ps"));
    (void)testing::internal::GetCapturedStdout();
    ASSERT_NE(wrapper->getSystem(), nullptr);
    // One saved cap for the single emitter, taken from maxParticles="5" in the file.
    EXPECT_EQ(wrapper->savedCaps(), std::vector<int>{5});
    EXPECT_FALSE(wrapper->isFinished()); // not stopped, no particles yet
    wrapper->update(0.01f);
    EXPECT_EQ(liveParticles(*wrapper), 1);
    EXPECT_FLOAT_EQ(wrapper->getElapsed(), 0.01f);
    wrapper->stop();
    EXPECT_TRUE(wrapper->isStopped());
    EXPECT_EQ(wrapper->getSystem()->emitters()[0]->mMaxParticles, 0);
    EXPECT_FALSE(wrapper->isFinished()); // a particle still lives
    // The square lives 0.05 s, so five updates of 0.01 s use up its life. The cap of 0 keeps new
    // ones from replacing it.
    for (int i = 0; i < 5; ++i)
        wrapper->update(0.01f);
    EXPECT_TRUE(wrapper->isFinished());
    wrapper->resume();
    EXPECT_EQ(wrapper->getSystem()->emitters()[0]->mMaxParticles, 5);
    // No particle lives at this point either, but clearing the stopped flag is enough to make the
    // wrapper unfinished.
    EXPECT_FALSE(wrapper->isFinished());

    // Spawn count 0 stops, so resume starts again; other counts leave the flag.
    wrapper->setSpawnCount(2);
    EXPECT_FALSE(wrapper->isStopped());
    wrapper->setSpawnCount(0);
    EXPECT_TRUE(wrapper->isStopped());
    wrapper->resume();
    EXPECT_EQ(wrapper->getSystem()->emitters()[0]->mMaxParticles, 5);

    // Gives restart a live particle and some elapsed time to clear.
    wrapper->update(0.01f);
    wrapper->restart();
    EXPECT_EQ(liveParticles(*wrapper), 0);
    EXPECT_EQ(wrapper->getElapsed(), 0.0f);
}

// A clone starts afresh instead of taking over the source's running state: not stopped, no elapsed
// time and no particles. It also needs the original cap, since a copied cap of 0 would let the
// last update spawn nothing.
TEST_F(ParticleFilesTest, CloneOfAStoppedWrapperEmits) {
    testing::internal::CaptureStdout();
    ParticlesWrapperPtr wrapper(new ParticlesWrapper("ps/sq.ps"));
    (void)testing::internal::GetCapturedStdout();
    wrapper->update(0.5f);
    wrapper->stop();
    ParticlesWrapperPtr copy = wrapper->clone();
    EXPECT_FALSE(copy->isStopped());
    EXPECT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_EQ(liveParticles(*copy), 0);
    copy->update(0.01f);
    EXPECT_EQ(liveParticles(*copy), 1);
}

// Loading subtracts (512, 384), the centre of a 1024 by 768 screen, from each point in the file.
// (512, 400) becomes (0, 16) and (600, 384) becomes (88, 0).
TEST_F(ParticleFilesTest, CollisionPointsShiftFromTheEditorScreen) {
    testing::internal::CaptureStdout();
    ParticlesWrapperPtr wrapper(new ParticlesWrapper("ps/sq.ps"));
    (void)testing::internal::GetCapturedStdout();
    const CollisionLine& line = wrapper->getSystem()->emitters()[0]->mCollisionLines[0];
    EXPECT_EQ(line.points[0].relX, 0.0f);
    EXPECT_EQ(line.points[0].relY, 16.0f);
    EXPECT_EQ(line.points[0].absX, 512.0f); // until the next setPosition
    // Absolute points are the position plus the relative point: x is 100 + 0 for the first point
    // and y is 50 + 0 for the second.
    wrapper->setPosition(100, 50);
    EXPECT_EQ(line.points[0].absX, 100.0f);
    EXPECT_EQ(line.points[1].absY, 50.0f);
}

// The stop time comes from the stop attribute and is measured against the elapsed time, which
// restart sets back to 0. The second round shows that the wrapper emits again and stops again at
// the same moment.
TEST_F(ParticleFilesTest, AutoStopAtItsTimeAndAgainAfterRestart) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText("<P path=\"ps/sq.ps\" stop=\"0.03\"/>", "a.xml"));
    testing::internal::CaptureStdout();
    auto wrapper = ParticlesAutoStopWrapper::constructFromXml(doc.child("P"));
    (void)testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(wrapper->getStopTime(), 0.03f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        wrapper->update(0.01f);
        wrapper->update(0.01f);
        EXPECT_FALSE(wrapper->isStopped());
        // Slightly more than 0.01, so that the float sum surely reaches 0.03 whatever the rounding
        // of the earlier steps.
        wrapper->update(0.0100001f);
        EXPECT_TRUE(wrapper->isStopped());
        // One square from each of the three updates, including the one that stops the wrapper.
        // None has reached its 0.05 s yet, so stopping leaves them alive.
        EXPECT_EQ(liveParticles(*wrapper), 3);
        wrapper->restart();
    }
    ParticlesWrapperPtr copy = wrapper->clone();
    // clone is called for a base pointer but must give the derived type, or the copy would lose
    // its stop time. This check also makes the static_cast below valid.
    ASSERT_NE(dynamic_cast<ParticlesAutoStopWrapper*>(copy.get()), nullptr);
    EXPECT_FLOAT_EQ(static_cast<ParticlesAutoStopWrapper*>(copy.get())->getStopTime(), 0.03f);
}

// Every call must cope with a null system. The stopped flag still works without one, so the
// wrapper becomes finished as soon as it is stopped, and anything waiting for that is not held up
// for good.
TEST_F(ParticleFilesTest, AFileThatDoesNotLoadGivesAWrapperThatDoesNothing) {
    testing::internal::CaptureStdout();
    ParticlesWrapperPtr wrapper(new ParticlesWrapper("ps/none.ps"));
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(wrapper->getSystem(), nullptr);
    wrapper->update(1);
    wrapper->setPosition(3, 4);
    wrapper->draw(nullptr);
    wrapper->restart();
    EXPECT_FALSE(wrapper->isFinished());
    wrapper->stop();
    EXPECT_TRUE(wrapper->isFinished());
    EXPECT_EQ(wrapper->clone()->getSystem(), nullptr);
}

TEST_F(ParticleFilesTest, SpawnMaskFromImageAboveTheThresholdCentredOnTheSystem) {
    testing::internal::CaptureStdout();
    ParticlesWrapperPtr wrapper(new ParticlesWrapper("ps/sq.ps"));
    (void)testing::internal::GetCapturedStdout();
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    // Two rows of four pixels with alpha in the top byte. Alpha must be greater than the
    // threshold, so 0x10 is left out and 0x11 is taken. Pixels (1, 0), (2, 0) and (2, 1) pass, and
    // subtracting the image centre (2, 1) gives the three points expected below.
    const std::uint32_t bits[] = {0x10FFFFFFu, 0x11000000u, 0xFF000000u, 0x00FFFFFFu,
                                  0x00000000u, 0x00000000u, 0x80123456u, 0x00000000u};
    image->SetBits(bits, 4, 2, true);
    wrapper->setSpawnMaskFromImage(image.get(), 0x10);
    const ParticleEmitter& e = *wrapper->getSystem()->emitters()[0];
    EXPECT_EQ(e.spawnPoints(), (std::vector<SpawnPoint>{{-1, -1}, {0, -1}, {0, 0}}));
    EXPECT_EQ(e.mTypeResp, 2);
}

// A name's index in the list picks the wrapper at the same index. Only the explosion elements
// become wrappers, so the list has two entries for three names: "blue" is index 1 and gets the 2 s
// one, while "green" is index 2 and gets nothing.
TEST_F(ParticleFilesTest, DifferentWrappersSpawnByName) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText("<Fx><explosion path=\"ps/sq.ps\" autostop=\"0.5\"/><other/>"
                                 "<explosion path=\"ps/sq.ps\" autostop=\"2\"/></Fx>",
                                 "a.xml"));
    const std::vector<std::string> names = {"red", "blue", "green"};
    testing::internal::CaptureStdout();
    // The names are passed by pointer, so the list is declared first and outlives the vector.
    DifferentParticlesWrapperVector vector(doc.child("Fx"), &names);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_EQ(vector.size(), 2u);
    struct Case {
        const char* name;
        float stopTime;
        bool none;
    };
    const Case cases[] = {{"blue", 2, false},
                          {"red", 0.5f, false},
                          {"unknown uses the first", 0.5f, false},
                          {"green", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticlesWrapperPtr spawned = vector.spawn(c.name, 30, 40);
        if (c.none) {
            EXPECT_EQ(spawned, nullptr); // names beyond the wrapper list
            continue;
        }
        ASSERT_NE(spawned, nullptr);
        EXPECT_FLOAT_EQ(static_cast<ParticlesAutoStopWrapper*>(spawned.get())->getStopTime(), c.stopTime);
        EXPECT_EQ(spawned->getSystem()->getX(), 30.0f);
        EXPECT_FALSE(spawned->isStopped());
    }
    // Updating the vector runs the wrappers it holds, so the first one now has its first square.
    vector.update(0.01f);
    EXPECT_EQ(liveParticles(*vector[0]), 1);

    // With no element there are no wrappers, and even a known name, or the fallback to the first
    // wrapper, gives null.
    DifferentParticlesWrapperVector empty(XmlDocument().child("Fx"), &names);
    EXPECT_EQ(empty.spawn("red", 0, 0), nullptr);
}

// An offset is only stored when it is set; the next setCenter or setLeftTop adds it to the
// position handed to the system.
TEST_F(ParticleFilesTest, ParticleGraphicMovesTheSystemWithCentreAndLeftTopOnly) {
    testing::internal::CaptureStdout();
    graphic::GraphicPtr graphic(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper("ps/sq.ps"))));
    (void)testing::internal::GetCapturedStdout();
    // The graphic keeps the wrapper, so this pointer and the system reference below hold as long
    // as the graphic does.
    auto* particles = static_cast<graphic::ParticleGraphic*>(graphic.get());
    const ParticleSystem& system = *particles->getWrapper()->getSystem();
    // The size is 100 by 100 without being set, which is what puts the centre at (50, 50) for
    // setLeftTop below.
    EXPECT_EQ(graphic->getWidth(), 100);
    EXPECT_EQ(graphic->getHeight(), 100);
    graphic->setCenter(200, 100);
    EXPECT_EQ(system.getX(), 200.0f);
    graphic->setOffset(10, 20);
    EXPECT_EQ(system.getX(), 200.0f); // still emitting at its old place
    graphic->update(0.01f);
    EXPECT_EQ(system.emitters()[0]->particleFromFront(0).x, 200.0f);
    graphic->setLeftTop(0, 0); // centre (50, 50)
    // 50 + the offset 10 across, and 50 + 20 down.
    EXPECT_EQ(system.getX(), 60.0f);
    EXPECT_EQ(system.getY(), 70.0f);
    graphic->setCenter(1, 2);
    EXPECT_EQ(system.getX(), 11.0f);
}

class ParticleAdapterTest : public kit_test::HeadlessAppTest {};

// Covers a readable image, one whose file changes after loading, a missing file and an adapter
// without an application.
TEST_F(ParticleAdapterTest, ImagesThroughTheApplication) {
    ImageLib::Image picture(3, 2);
    picture.mBits = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF123456u};
    ASSERT_TRUE(ImageLib::WritePNGImage("pic.png", picture));
    kit_test::DisplayApp app(false);
    app.Init();
    {
        // The adapter and its images live in this inner scope, so they are gone before the
        // application is.
        ParticleKitAPI api(&app, nullptr);
        std::unique_ptr<ParticleSystemAPI::Image> image = api.createImage("pic.png");
        ASSERT_TRUE(image);
        EXPECT_TRUE(api.isImageValid(image.get()));
        EXPECT_EQ(image->getWidth(), 3);
        EXPECT_EQ(image->getFileName(), "pic.png");
        std::unique_ptr<std::uint32_t[]> pixels = image->copyPixels();
        ASSERT_TRUE(pixels);
        // The half-transparent blue comes back with its full 0xFF, so the colour is not multiplied
        // by alpha on the way.
        EXPECT_EQ(pixels[2], 0x800000FFu);
        EXPECT_EQ(pixels[5], 0xFF123456u);
        // The file changed size since it was shared: no copy.
        ASSERT_TRUE(ImageLib::WritePNGImage("pic.png", ImageLib::Image(1, 1)));
        EXPECT_FALSE(image->copyPixels());

        // A missing file still gives an object, 1 by 1 and marked invalid, so callers must ask
        // isImageValid and not only test for null.
        std::unique_ptr<ParticleSystemAPI::Image> missing = api.createImage("missing.png");
        ASSERT_TRUE(missing);
        EXPECT_FALSE(api.isImageValid(missing.get()));
        EXPECT_EQ(missing->getWidth(), 1);
        EXPECT_EQ(missing->getHeight(), 1);
        EXPECT_FALSE(missing->copyPixels());
        EXPECT_FALSE(api.isImageValid(nullptr));
        // Drawing without a context does nothing.
        api.drawImageRect(image.get(), {0, 0, 3, 2}, {0, 0, 3, 2});
    }
    // Without an application the result is null, even though pic.png exists.
    ParticleKitAPI noApp(nullptr, nullptr);
    EXPECT_FALSE(noApp.createImage("pic.png"));
}

// The adapter switches the context's flags when it is made and turns colourizing off again when it
// goes; fast stretch is left on. The inner scope makes both moments visible.
TEST(ParticleAdapter, ContextFlagsColourAndBlendMode) {
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    canvas->Create(8, 8);
    Kit::Graphics g(canvas.get());
    // Turned off first, so that the check below shows the adapter switching it on.
    g.SetFastStretch(false);
    {
        ParticleKitAPI api(nullptr, &g);
        EXPECT_TRUE(g.GetColorizeImages());
        EXPECT_TRUE(g.mFastStretch);
        struct Case {
            float in;
            int out;
        };
        // Channels are scaled by 255 and rounded, not cut off: 0.5 gives 127.5 and so 128, and
        // 0.498 gives 126.99 and so 127. Values outside 0 to 1 are clamped, and NaN becomes 0.
        const Case cases[] = {{0.5f, 128}, {0.498f, 127}, {1.0f, 255}, {0, 0},
                              {1.7f, 255}, {-0.2f, 0},    {NAN, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.in);
            api.setColor(c.in, 0, 0, 1);
            EXPECT_EQ(g.GetColor().mRed, c.out);
            EXPECT_EQ(g.GetColor().mAlpha, 255);
        }
        api.setBlendMode(1);
        EXPECT_EQ(g.GetDrawMode(), 1);
        // Mode 1 passes through as it is, while 2 falls back to draw mode 0, which the fill below
        // then uses.
        api.setBlendMode(2);
        EXPECT_EQ(g.GetDrawMode(), 0);
        api.setColor(0, 1, 0, 1);
        // Covers x and y from 2 to 4, so pixel (2, 2) turns green and (1, 1) stays empty. The
        // checks index the canvas as y * 8 + x.
        api.fillRect(2, 2, 3, 3);
    }
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_TRUE(g.mFastStretch); // stays on
    EXPECT_EQ(canvas->GetBits()[2 * 8 + 2], 0xFF00FF00u);
    EXPECT_EQ(canvas->GetBits()[1 * 8 + 1], 0u);
}

} // namespace

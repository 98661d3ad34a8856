// Particle system files read into systems through a recording interface.
#include "effects/particle_system_loader.h"

#include "effects/particle_system.h"
#include "tests/effects/recording_particle_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using particle_test::RecordingParticleAPI;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// loader can open the complete file straight after. Binary mode keeps each newline as one byte on
// every platform, and a file of the same name is overwritten.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An emitter element with the given name and extra attribute text per group.
std::string emitter(const std::string& name,
                    const std::string& visual = "partType=\"1\" spriteName=\"spot.png\"",
                    const std::string& physics = "", const std::string& physicsChildren = "") {
    // All four groups are written because an emitter that lacks one is dropped by the loader. The
    // last group has separate start and end tags so that physicsChildren, such as a collisionList,
    // can stand inside it. No numGenerateParticle is written, so tests that check that count must
    // build their own text.
    return "<ParticleEmitter><GeneralSettings name=\"" + name + "\" maxParticles=\"50\"/><VisualParams " +
           visual + "/><MovingAandDynamic/><GravityAndPhisic " + physics + ">" + physicsChildren +
           "</GravityAndPhisic></ParticleEmitter>";
}

// Result of one load: the system, which is null when the file could not be read, and the text
// printed to stdout meanwhile.
struct Loaded {
    std::unique_ptr<ParticleSystem> system;
    std::string output;
};

// The path is fixed because the loader prints it in its first line, which the expected outputs
// spell out. Each call overwrites the file of the call before. Capturing starts after the file is
// written and ends right after the load, so output holds the loader's lines alone. The capture
// must be closed before another one starts, as GoogleTest allows one at a time.
Loaded load(const std::string& text, RecordingParticleAPI& api) {
    writeFile("test.ps", text);
    testing::internal::CaptureStdout();
    Loaded loaded;
    loaded.system = LoadParticleSystem("test.ps", api);
    loaded.output = testing::internal::GetCapturedStdout();
    return loaded;
}

// Pictures are given as width, height and pixels, and an empty pixel list is enough where only the
// size matters. The strip is 64 by 16, which makes 64 / 16 = 4 square frames. The mask has one
// opaque black pixel, which spawns nothing, and one transparent pixel, which does. Each test gets
// its own copy, so recorded calls do not leak from one test to the next.
RecordingParticleAPI apiWithSprites() {
    RecordingParticleAPI api;
    // The default sprite every emitter loads when it is built, as the game's data holds it.
    api.pictures["data/particles/gfx_spot_01.png"] = {32, 32, {}};
    api.pictures["spot.png"] = {16, 16, {}};
    api.pictures["strip.png"] = {64, 16, {}};
    api.pictures["mask.png"] = {2, 1, {0xFF000000u, 0x00000000u}};
    return api;
}

// Nearly every attribute gets a value of its own, so an attribute read into the wrong field shows
// up as a mismatch. The root is called System here and Root in the other tests, and both load.
TEST(ParticleFile, EveryAttributeInItsGroup) {
    RecordingParticleAPI api = apiWithSprites();
    const std::string text =
        "<System mandatory=\"2\"><ParticleEmitter>"
        "<GeneralSettings name=\"Sparks\" maxParticles=\"120\" timeForGenerate=\"0.05\" "
        "numGenerateParticle=\"4\""
        " minLifeTime=\"1.5\" maxLifeTime=\"2.5\"/>"
        "<VisualParams partType=\"2\" posX=\"3\" posY=\"-4\" startSize0=\"6\" startSize1=\"9\" endSize=\"1\""
        " typeResp=\"1\" quadRespSizeX=\"11\" quadRespSizeY=\"12\" sphereRespRad=\"40\" "
        "respMaskName=\"mask.png\""
        " spriteName=\"strip.png\" numAnimFrame=\"3\" animSpeed=\"12\" bRndStartFrame=\"1\" blendType=\"1\""
        " color1R=\"0.1\" color1G=\"0.2\" color1B=\"0.3\" color1A=\"0.4\" color2R=\"0.5\" color2G=\"0.6\""
        " color2B=\"0.7\" color2A=\"0.8\" color3R=\"0.9\" color3G=\"1\" color3B=\"0\" color3A=\"0.25\""
        " dtColor=\"0.6\" dtAlpha=\"0.2\"/>"
        "<MovingAandDynamic startAngleMove0=\"1.5\" startAngleMove1=\"0.5\" startSpeed0=\"30\" "
        "startSpeed1=\"5\""
        " acceleration0=\"0.1\" acceleration1=\"0.2\" posType=\"0\" speedRotation=\"2\" "
        "bRotateMoveVector=\"1\"/>"
        "<GravityAndPhisic gravityForce=\"9\" windDirX=\"-1\" windDirY=\"0.5\" windForce=\"7\""
        " bDestroyForCollision=\"1\"><collisionList size=\"1\"><Line size=\"2\"><P x=\"10\" y=\"20\"/>"
        "<P x=\"30\" y=\"40\"/></Line></collisionList></GravityAndPhisic>"
        "</ParticleEmitter></System>";
    Loaded loaded = load(text, api);
    ASSERT_TRUE(loaded.system);
    EXPECT_TRUE(loaded.system->isMandatory());
    ASSERT_EQ(loaded.system->emitters().size(), 1u);
    const ParticleEmitter& e = *loaded.system->emitters()[0];
    EXPECT_EQ(e.mName, "Sparks");
    EXPECT_EQ(e.mMaxParticles, 120);
    EXPECT_FLOAT_EQ(e.mTimeForGenerate, 0.05f);
    EXPECT_EQ(e.mNumGenerateParticle, 4);
    EXPECT_FLOAT_EQ(e.mMinLifeTime, 1.5f);
    EXPECT_FLOAT_EQ(e.mMaxLifeTime, 2.5f);
    // Type 2 survives because strip.png loads; a sprite that fails to load would turn the type
    // into 0, as ValueRules shows.
    EXPECT_EQ(e.mPartType, 2);
    EXPECT_FLOAT_EQ(e.mPosX, 3);
    EXPECT_FLOAT_EQ(e.mPosY, -4);
    EXPECT_FLOAT_EQ(e.mStartSize0, 6);
    EXPECT_FLOAT_EQ(e.mStartSize1, 9);
    EXPECT_FLOAT_EQ(e.mEndSize, 1);
    EXPECT_EQ(e.mTypeResp, 1);
    EXPECT_FLOAT_EQ(e.mQuadRespSizeX, 11);
    EXPECT_FLOAT_EQ(e.mQuadRespSizeY, 12);
    EXPECT_FLOAT_EQ(e.mSphereRespRad, 40);
    EXPECT_EQ(e.mRespMaskName, "mask.png");
    // Of the two mask pixels, the one at x = 0 is opaque black and is skipped, which leaves the
    // single point (1, 0).
    EXPECT_EQ(e.spawnPoints(), (std::vector<SpawnPoint>{{1, 0}}));
    EXPECT_EQ(e.mSpriteName, "strip.png");
    ASSERT_NE(e.sprite(), nullptr);
    EXPECT_EQ(e.mNumAnimFrame, 3); // the file's count replaces the strip's 4
    EXPECT_FLOAT_EQ(e.mAnimSpeed, 12);
    EXPECT_TRUE(e.mRndStartFrame);
    EXPECT_EQ(e.mBlendType, 1);
    EXPECT_FLOAT_EQ(e.mColor1.red, 0.1f);
    EXPECT_FLOAT_EQ(e.mColor1.alpha, 0.4f);
    EXPECT_FLOAT_EQ(e.mColor2.green, 0.6f);
    EXPECT_FLOAT_EQ(e.mColor3.blue, 0);
    EXPECT_FLOAT_EQ(e.mColor3.alpha, 0.25f);
    EXPECT_FLOAT_EQ(e.mDtColor, 0.6f);
    EXPECT_FLOAT_EQ(e.mDtAlpha, 0.2f);
    EXPECT_FLOAT_EQ(e.mStartAngleMove0, 1.5f);
    EXPECT_FLOAT_EQ(e.mStartAngleMove1, 0.5f);
    EXPECT_FLOAT_EQ(e.mStartSpeed0, 30);
    EXPECT_FLOAT_EQ(e.mStartSpeed1, 5);
    EXPECT_FLOAT_EQ(e.mAcceleration0, 0.1f);
    EXPECT_FLOAT_EQ(e.mAcceleration1, 0.2f);
    EXPECT_EQ(e.mPosType, 0);
    EXPECT_FLOAT_EQ(e.mSpeedRotation, 2);
    EXPECT_TRUE(e.mRotateMoveVector);
    EXPECT_FLOAT_EQ(e.mGravityForce, 9);
    EXPECT_FLOAT_EQ(e.mWindDirX, -1);
    EXPECT_FLOAT_EQ(e.mWindDirY, 0.5f);
    EXPECT_FLOAT_EQ(e.mWindForce, 7);
    EXPECT_TRUE(e.mDestroyForCollision);
    ASSERT_EQ(e.mCollisionLines.size(), 1u);
    ASSERT_EQ(e.mCollisionLines[0].points.size(), 2u);
    // The relative values are the file's numbers. The absolute ones add the system's position,
    // which is still (0, 0) after loading, so absY equals the 40 in the file.
    EXPECT_EQ(e.mCollisionLines[0].points[1].relX, 30.0f);
    EXPECT_EQ(e.mCollisionLines[0].points[1].absY, 40.0f);
    // The mask and the sprite are loaded at once, in file order, after the default sprite.
    EXPECT_EQ(api.createdImages,
              (std::vector<std::string>{"data/particles/gfx_spot_01.png", "mask.png", "strip.png"}));
}

// Checks which children of the root become emitters, both through the emitter list and through the
// printed lines. An emitter that was announced but not kept, or kept but not announced, would fail
// one of the two.
TEST(ParticleFile, EmitterListCases) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> emitters;
    };
    // An unknown element between two emitters is skipped and reading goes on, while a comment in
    // the same place stops it, so B is lost. In the last row, X has no GravityAndPhisic group: it
    // is left out without a message, and its neighbours still load.
    const Case cases[] = {
        {"no emitters", "<Other/>", {}},
        {"other elements are passed over", emitter("A") + "<Other/>" + emitter("B"), {"A", "B"}},
        {"a comment ends the list", emitter("A") + "<!-- note -->" + emitter("B"), {"A"}},
        {"a missing group drops its emitter silently",
         emitter("A") +
             "<ParticleEmitter><GeneralSettings name=\"X\"/><VisualParams/><MovingAandDynamic/>"
             "</ParticleEmitter>" +
             emitter("B"),
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParticleAPI api = apiWithSprites();
        Loaded loaded = load("<Root>" + c.body + "</Root>", api);
        ASSERT_TRUE(loaded.system);
        std::vector<std::string> names;
        // The expected text is built from the names that should survive, so an extra line about a
        // dropped emitter would make the comparison fail.
        std::string expectedOutput = "Loading Particle System from [test.ps]...\n";
        for (const auto& e : loaded.system->emitters())
            names.push_back(e->mName);
        for (const std::string& name : c.emitters)
            expectedOutput += "  AddEmitter [" + name + "]\n";
        EXPECT_EQ(names, c.emitters);
        EXPECT_EQ(loaded.output, expectedOutput);
        // Calls recorded during loading are cleared first, so that what remains comes from the
        // draw. The draw is forced because these systems are not mandatory and would otherwise be
        // skipped, which would prove nothing about an empty emitter list.
        api.calls.clear();
        loaded.system->draw(api, true);
        if (c.emitters.empty()) {
            EXPECT_TRUE(api.calls.empty());
        }
    }
}

// Each row gives the VisualParams text and the four fields expected from it. The result depends on
// three things: the defaults set when the emitter is built, the sprite that gets loaded and the
// attribute itself.
TEST(ParticleFile, ValueRules) {
    struct Case {
        const char* name;
        std::string visual;
        int partType;
        int numAnimFrame;
        bool rndStartFrame;
        int blendType;
    };
    // A missing number reads as 0, and that 0 is then treated like a written one. So rows without
    // blendType expect 0, whereas the unlisted 5 is refused and leaves the built-in 2. In the same
    // way partType 7 leaves the 1 that came from the default sprite. The frame count is replaced
    // even when the attribute is absent: strip.png alone would give 4, yet the row expects 0.
    const Case cases[] = {
        {"partType 7 keeps the sprite type", "partType=\"7\" spriteName=\"spot.png\" numAnimFrame=\"1\"", 1,
         1, false, 0},
        {"a missing partType reads 0", "spriteName=\"spot.png\"", 0, 0, false, 0},
        {"a missing numAnimFrame gives 0 frames", "partType=\"2\" spriteName=\"strip.png\"", 2, 0, false, 0},
        {"\"true\" reads as false", "partType=\"1\" spriteName=\"spot.png\" bRndStartFrame=\"true\"", 1, 0,
         false, 0},
        {"an unlisted blend type keeps the default", "partType=\"1\" spriteName=\"spot.png\" blendType=\"5\"",
         1, 0, false, 2},
        {"a sprite that does not load gives squares", "partType=\"2\" spriteName=\"gone.png\"", 0, 0, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParticleAPI api = apiWithSprites();
        Loaded loaded = load("<Root>" + emitter("A", c.visual) + "</Root>", api);
        ASSERT_EQ(loaded.system->emitters().size(), 1u);
        const ParticleEmitter& e = *loaded.system->emitters()[0];
        EXPECT_EQ(e.mPartType, c.partType);
        EXPECT_EQ(e.mNumAnimFrame, c.numAnimFrame);
        EXPECT_EQ(e.mRndStartFrame, c.rndStartFrame);
        EXPECT_EQ(e.mBlendType, c.blendType);
        // The root here has no mandatory attribute, which counts as not mandatory.
        EXPECT_FALSE(loaded.system->isMandatory());
    }
}

// A size attribute is an upper limit, not a promise: the number read is the smaller of size and
// the children present. The list says 5 but holds 2 lines, the first line says 9 but holds 2
// points, and the second says 1 but holds 2, so its point (7, 8) is ignored. The element names
// inside the list do not matter, as A, B and p work like the Line and P used above.
TEST(ParticleFile, CollisionListsStopAtTheLastChild) {
    RecordingParticleAPI api = apiWithSprites();
    const std::string lines =
        "<collisionList size=\"5\"><A size=\"9\"><p x=\"1\" y=\"2\"/><p x=\"3\" y=\"4\"/></A>"
        "<B size=\"1\"><p x=\"5\" y=\"6\"/><p x=\"7\" y=\"8\"/></B></collisionList>";
    Loaded loaded = load("<Root>" + emitter("A", "", "", lines) + "</Root>", api);
    const ParticleEmitter& e = *loaded.system->emitters()[0];
    ASSERT_EQ(e.mCollisionLines.size(), 2u);
    EXPECT_EQ(e.mCollisionLines[0].points.size(), 2u);
    // This has to be an ASSERT, since the next line indexes the point.
    ASSERT_EQ(e.mCollisionLines[1].points.size(), 1u);
    EXPECT_EQ(e.mCollisionLines[1].points[0].relX, 5.0f);
}

// A file that cannot be read gives a null system and exactly one error line after the loading
// line. The output is compared whole, so a changed message or an additional line fails the test.
TEST(ParticleFile, FilesThatDoNotLoad) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        const char* output;
    };
    // The deep nesting row also has null text, because its content is generated in the loop below
    // and not written out here.
    const Case cases[] = {
        {"missing file", nullptr,
         "Loading Particle System from [missing.ps]...\nERROR <Failed to open file>\n"},
        {"malformed", "<Root><ParticleEmitter></Root>",
         "Loading Particle System from [missing.ps]...\nERROR <Error reading end tag.>\n"},
        {"empty", "", "Loading Particle System from [missing.ps]...\nERROR <Error document empty.>\n"},
        {"nested too deeply", nullptr,
         "Loading Particle System from [missing.ps]...\nERROR <Elements nested too deeply>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name serves all rows, so a file left by the previous row or by an earlier run
        // must go first; otherwise the missing file row would find one. Removing a file that does
        // not exist merely returns an error, which is ignored.
        std::remove("missing.ps");
        if (c.text) writeFile("missing.ps", c.text);
        if (std::string(c.name) == "nested too deeply") {
            std::string deep;
            // The 1000 elements are opened and not closed. The expected message speaks of depth
            // and not of a missing end tag, so the nesting limit must stop the reader before it
            // reaches the end of the text.
            for (int i = 0; i < 1000; ++i)
                deep += "<a>";
            writeFile("missing.ps", deep);
        }
        RecordingParticleAPI api;
        testing::internal::CaptureStdout();
        std::unique_ptr<ParticleSystem> system = LoadParticleSystem("missing.ps", api);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_FALSE(system);
    }
}

// The first count does not fit a 32-bit int and the second fits but is far too large. Both must
// end at kMaxLiveParticles, and one printed line covers the two of them.
TEST(ParticleFile, CountsThatWouldAllocateWithoutBoundAreLowered) {
    RecordingParticleAPI api = apiWithSprites();
    const std::string text =
        "<Root><ParticleEmitter><GeneralSettings name=\"Big\" maxParticles=\"99999999999\""
        " numGenerateParticle=\"2000000\"/><VisualParams/><MovingAandDynamic/>"
        "<GravityAndPhisic/></ParticleEmitter></Root>";
    Loaded loaded = load(text, api);
    const ParticleEmitter& e = *loaded.system->emitters()[0];
    EXPECT_EQ(e.mMaxParticles, kMaxLiveParticles);
    EXPECT_EQ(e.mNumGenerateParticle, kMaxLiveParticles);
    EXPECT_EQ(loaded.output, "Loading Particle System from [test.ps]...\n"
                             "  Particle counts of [Big] bounded to 10000\n  AddEmitter [Big]\n");
}

// Every update touches every live particle once per wall segment: the reader bounds the live
// particles of the whole system (a later emitter gets what the earlier ones left) and the
// segments of each emitter, one line each, so no file can make an update take seconds.
TEST(ParticleFile, TheSystemsParticlesAndEachEmittersWallsAreBounded) {
    RecordingParticleAPI api = apiWithSprites();
    // This local emitter hides the function of the same name within the test, because here the cap
    // and the walls vary while the visual settings do not matter.
    const auto emitter = [](const char* name, const char* cap, const std::string& walls = "") {
        return std::string("<ParticleEmitter><GeneralSettings name=\"") + name + "\" maxParticles=\"" + cap +
               "\" numGenerateParticle=\"1\"/><VisualParams/><MovingAandDynamic/><GravityAndPhisic>" + walls +
               "</GravityAndPhisic></ParticleEmitter>";
    };
    // Three lines of 30 points each: 29 + 29 segments, then 6 of the third line's.
    std::string walls = "<collisionList size=\"3\">";
    for (int line = 0; line < 3; ++line) {
        walls += "<l size=\"30\">";
        for (int point = 0; point < 30; ++point)
            walls += "<p x=\"" + std::to_string(point) + "\" y=\"" + std::to_string(line) + "\"/>";
        walls += "</l>";
    }
    walls += "</collisionList>";
    // The system's budget is 10000 and is used up in file order: A takes 6000, B gets the
    // remaining 4000, and C gets 0. The cap of -5 on D is kept as it is, and no line is printed
    // for it, since it is below any bound.
    Loaded loaded = load("<Root>" + emitter("A", "6000") + emitter("B", "6000", walls) +
                             emitter("C", "6000") + emitter("D", "-5") + "</Root>",
                         api);
    const auto& emitters = loaded.system->emitters();
    ASSERT_EQ(emitters.size(), 4u);
    EXPECT_EQ(emitters[0]->mMaxParticles, 6000);
    EXPECT_EQ(emitters[1]->mMaxParticles, 4000);
    EXPECT_EQ(emitters[2]->mMaxParticles, 0);
    EXPECT_EQ(emitters[3]->mMaxParticles, -5);
    int segments = 0;
    // A line of n points has n - 1 segments. The max keeps a line without points from counting as
    // -1.
    for (const CollisionLine& line : emitters[1]->mCollisionLines)
        segments += std::max(0, static_cast<int>(line.points.size()) - 1);
    EXPECT_EQ(segments, kMaxCollisionSegments);
    ASSERT_EQ(emitters[1]->mCollisionLines.size(), 3u);
    // The first two lines use 58 of the 64 segments. The 6 that are left need 7 points, so the
    // third line is cut and not dropped.
    EXPECT_EQ(emitters[1]->mCollisionLines[2].points.size(), 7u);
    // The notes about an emitter come before its AddEmitter line, with particle counts ahead of
    // walls. A and D were not changed and so have no note.
    EXPECT_EQ(loaded.output,
              "Loading Particle System from [test.ps]...\n  AddEmitter [A]\n"
              "  Particle counts of [B] bounded to 4000\n  Walls of [B] bounded to 64 segments\n"
              "  AddEmitter [B]\n  Particle counts of [C] bounded to 0\n  AddEmitter [C]\n"
              "  AddEmitter [D]\n");
}

} // namespace

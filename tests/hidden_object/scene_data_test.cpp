// The data of data/ that the hidden-object scene reads, through the loaders the scene uses: the
// interface's particle file and its fallbacks, the penalty mark, the two hint animations, and
// the sample workshop "Demo_B" with what its scripted play needs (the task objects, the
// dragged gear, the speaking clock, the two close-ups with their fades, sounds and ambient
// sets). Run in a copy of data/ on a headless application (images and sprites come through its
// shared images), as the game runs in its data folder.

#include "effects/animated_image_graphic.h"
#include "effects/particle_system.h"
#include "effects/particles_wrapper.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/ispy_task_shower.h"
#include "render/images/image_lib.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"
#include "scene/tasks.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SceneData : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, fs::current_path());
        mApp = std::make_unique<kit_test::LoggingDisplayApp>();
        mApp->Init();
    }
    void TearDown() override {
        mApp.reset();
        HeadlessAppTest::TearDown();
    }

private:
    std::unique_ptr<kit_test::LoggingDisplayApp> mApp;
};

// Runs the wrapper in 0.05 s steps for up to `seconds`: whether it ever had live particles,
// and whether it ended (stopped, nothing alive) by then.
struct ParticleRun {
    bool spawned = false;
    bool finished = false;
};

ParticleRun run(ParticlesWrapper& wrapper, float seconds) {
    ParticleRun result;
    wrapper.setPosition(300.0f, 200.0f);
    for (float t = 0; t < seconds && !result.finished; t += 0.05f) {
        wrapper.update(0.05f);
        for (const auto& emitter : wrapper.getSystem()->emitters())
            result.spawned = result.spawned || emitter->liveCount() > 0;
        result.finished = wrapper.isFinished();
    }
    return result;
}

TEST_F(SceneData, InterfaceParticlesAndTheirFallbacksSpawnAndEnd) {
    const XmlDocument file("interface/ispy_particles.xml");
    ASSERT_TRUE(file.isLoaded());
    struct Case {
        std::string path;
        float autostop;
    };
    std::vector<Case> cases;
    for (const char* element : {"found", "wrong_click"}) {
        const XmlNode node = file.child(element);
        ASSERT_TRUE(node.isValid()) << element;
        EXPECT_GT(node.getFloat("autostop"), 0.0f) << element;
        cases.push_back({node.getString("particle"), node.getFloat("autostop")});
    }
    // The fallbacks, with the stop times the interface gives them.
    cases.push_back({"./ps/ispy_found.ps", 1.0f});
    cases.push_back({"./ps/ispy_wrong.ps", 0.5f});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> wrapper(
            new ParticlesAutoStopWrapper(c.path, c.autostop));
        ASSERT_NE(wrapper->getSystem(), nullptr);
        ASSERT_FALSE(wrapper->getSystem()->emitters().empty());
        // A sprite that does not load turns its emitter into plain squares.
        for (const auto& emitter : wrapper->getSystem()->emitters())
            EXPECT_NE(emitter->mPartType, 0) << emitter->mName << " lost its sprite " << emitter->mSpriteName;
        // The found flight of an object that stays ends when its particles have ended.
        const ParticleRun result = run(*wrapper, c.autostop + 3.0f);
        EXPECT_TRUE(result.spawned);
        EXPECT_TRUE(result.finished);
    }
}

// The "?" of a scene with a close-up open asks the board's help for "<close-up>_help"; only an
// embedded scene falls back to the scene's help. So every close-up of another kind in a level
// that has a help brings its own, or the "?" does nothing while it is open.
TEST_F(SceneData, EveryCloseUpOfALevelWithHelpHasItsOwnHelp) {
    const std::vector<std::pair<std::string, std::string>> levels = {
        {"levels/sample_hall_meta.xml", "levels/sample_hall_story.xml"},
        {"levels/sample_rooms_meta.xml", "levels/sample_rooms_story.xml"},
        {"levels/sample_study_meta.xml", "levels/sample_study_story.xml"},
        {"levels/sample_workshop_meta.xml", "levels/sample_workshop_story.xml"},
        {"levels/sample_atelier_meta.xml", "levels/sample_atelier_story.xml"},
        {"minigames/mahjong/sample_mahjong_meta.xml", "minigames/mahjong/sample_mahjong_story.xml"},
        {"levels/tollamberine_01_fruits_meta.xml", "levels/tollamberine_01_fruits_story.xml"},
        {"levels/tollamberine_02_harbour_meta.xml", "levels/tollamberine_02_harbour_story.xml"},
        {"levels/tollamberine_03_verandah_meta.xml", "levels/tollamberine_03_verandah_story.xml"},
    };
    int closeUps = 0;
    for (const auto& [meta, story] : levels) {
        SCOPED_TRACE(meta);
        XmlDocument scene;
        XmlDocument tutorial;
        ASSERT_TRUE(scene.load(meta));
        ASSERT_TRUE(tutorial.load(story));
        std::set<std::string> helps;
        for (XmlNode sequence = tutorial.child("Help").child("Sequence"); sequence.isValid(); sequence.next())
            helps.insert(sequence.getString("name"));
        if (helps.empty()) continue;
        for (XmlNode closeUp = scene.child("SubLocation"); closeUp.isValid(); closeUp.next()) {
            if (std::string(closeUp.getString("type")) == "embedded_ispy") continue;
            ++closeUps;
            EXPECT_EQ(helps.count(std::string(closeUp.getString("name")) + "_help"), 1u)
                << closeUp.getString("name");
        }
    }
    EXPECT_EQ(closeUps, 5);
}

TEST_F(SceneData, PenaltyMarkLoadsByItsName) {
    const std::unique_ptr<ImageLib::Image> image = ImageLib::GetImage("interface/penalty", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 64);
    EXPECT_EQ(image->mBits.front() >> 24, 0u); // transparent round the mark
}

TEST_F(SceneData, HintAnimationsPlayOnceAndEnd) {
    struct Case {
        const char* path;
        int width;
        int height;
    };
    for (const Case& c : {Case{"./interface/tb_ispy/anim_claws/clawhint.xml", 96, 96},
                          Case{"./interface/tb_ispy/anim_goto_arrow/goto_arrow.xml", 96, 64}}) {
        SCOPED_TRACE(c.path);
        boost::intrusive_ptr<tb::SharedAnimatedImageGraphic> animation(new tb::SharedAnimatedImageGraphic());
        animation->loadFile(c.path, "");
        ASSERT_EQ(animation->getAnimation().getLength(), 8);
        ASSERT_NE(animation->getAnimation().frameAt(7), nullptr);
        EXPECT_NE(animation->getAnimation().frameAt(7)->mImage, nullptr);
        EXPECT_EQ(animation->getWidth(), c.width);
        EXPECT_EQ(animation->getHeight(), c.height);
        EXPECT_FALSE(animation->isLoop());
        animation->play();
        float played = 0;
        while (!animation->isStopped() && played < 5.0f) {
            animation->update(0.01f);
            played += 0.01f;
        }
        EXPECT_TRUE(animation->isStopped());
        // Long enough to be seen before the hint's fade starts, short of a dawdle.
        EXPECT_GT(played, 1.2f);
        EXPECT_LT(played, 2.0f);
    }
}

// The fader kinds and move handlers the scene asks for, recorded instead of made.
struct RecordedFader : ispy::SublocationFader {
    explicit RecordedFader(std::string kind) : kind(std::move(kind)) {}
    std::string kind;
};
struct RecordedMove : ispy::FadeHandler {
    RecordedMove(std::string from, float scale) : from(std::move(from)), scale(scale) {}
    void fadeStartedIn(ispy::SublocationFader&) override {}
    void fadeStartedOut(ispy::SublocationFader&) override {}
    std::string from;
    float scale;
};

class DemoBScene : public SceneData {
protected:
    void SetUp() override {
        SceneData::SetUp();
        ispy::registerSceneKeys();
        mCreators = ispy::getSublocationFaderCreators();
        ispy::setSublocationFaderCreators(
            {[](const std::string& kind, const XmlNode&) { return std::make_unique<RecordedFader>(kind); },
             [](const XmlNode& fade) {
                 return std::make_unique<RecordedMove>(fade.getString("src_pos"), fade.getFloat("src_scale"));
             }});
        XmlDocument meta;
        mLevel.load("levels/demo_b.xml", meta, true);
    }
    void TearDown() override {
        ispy::setSublocationFaderCreators(mCreators);
        SceneData::TearDown();
    }

    ispy::Level mLevel;
    ispy::SublocationFaderCreators mCreators;
};

TEST_F(DemoBScene, TaskObjectsDraggedGearAndSpeakingClock) {
    // The new pictures are there at their sizes.
    struct Picture {
        const char* sublocation; // empty: the workshop itself
        const char* layer;
        int width;
        int height;
    };
    for (const Picture& p :
         {Picture{"", "clock", 72, 72}, Picture{"", "horseshoe", 56, 56}, Picture{"", "toolbox", 130, 80},
          Picture{"", "hammer", 110, 44}, Picture{"", "gear", 64, 64}, Picture{"", "pegboard", 180, 120},
          Picture{"", "gear_slot", 72, 72}, Picture{"toolbox", "toolbox_inside", 560, 360},
          Picture{"toolbox", "screws", 100, 60}, Picture{"window", "window_view", 560, 380}}) {
        SCOPED_TRACE(p.layer);
        ispy::Level* level = &mLevel;
        if (*p.sublocation != 0)
            level = dynamic_cast<ispy::EmbeddedISpy*>(mLevel.findSublocation(p.sublocation));
        ASSERT_NE(level, nullptr);
        ispy::Layer* layer = level->findLayer(p.layer);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->getGraphic(), nullptr);
        EXPECT_EQ(layer->getGraphic()->getWidth(), p.width);
        EXPECT_EQ(layer->getGraphic()->getHeight(), p.height);
    }

    // Four tasks: the two finds, one of which stays where it is when found while the other
    // flies, and the gear's and the box's, which their flags complete. The task list makes one
    // task of one find of each finding, so a single find completes it.
    ispy::ISpyTaskShower taskList(&mLevel);
    EXPECT_EQ(taskList.loadTasks(), 4);
    for (const char* done : {"demo_b_gear", "demo_b_box"}) {
        const auto task = taskList.findTask(done, nullptr);
        ASSERT_NE(task, taskList.getTasks().end()) << done;
        EXPECT_EQ((*task)->count, 1) << done;
    }
    for (const auto& [name, stays] : {std::pair{"horseshoe", false}, std::pair{"hammer", false}}) {
        SCOPED_TRACE(name);
        ispy::Object* object = mLevel.findObject(name);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->hasClicker);
        EXPECT_EQ(object->taskName, name);
        EXPECT_EQ(object->isNoRemove(), stays);
        EXPECT_TRUE(object->isClickable(false));
        const auto task = taskList.findTask(name, object);
        ASSERT_NE(task, taskList.getTasks().end());
        EXPECT_EQ((*task)->count, 1);
        EXPECT_EQ((*task)->objects, std::list<ispy::Object*>{object});
    }

    // The gear: its drop area holds its destination, its highlight layer waits hidden, and its
    // drop brings it in front of the pegboard.
    ispy::Object* gear = mLevel.findObject("gear");
    ASSERT_NE(gear, nullptr);
    ASSERT_NE(gear->drag, nullptr);
    const ispy::Object::DragData& drag = *gear->drag;
    EXPECT_EQ(drag.flags & ispy::Object::kEffectMask, ispy::Object::kEffectFly);
    const Kit::Rect& area = drag.dropArea;
    EXPECT_GT(area.mWidth, 0);
    EXPECT_GE(drag.destination.first, area.mX);
    EXPECT_LT(drag.destination.first, area.mX + area.mWidth);
    EXPECT_GE(drag.destination.second, area.mY);
    EXPECT_LT(drag.destination.second, area.mY + area.mHeight);
    const ispy::Layer* slot = mLevel.findLayer(drag.highlight);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->Visible);
    ASSERT_EQ(drag.zOrder, "after:pegboard");
    EXPECT_NE(mLevel.findLayer("pegboard"), nullptr);
    EXPECT_FALSE(gear->clickMessages.empty());
    // The gear starts outside the drop area, so a drop elsewhere is possible.
    const Vec2f at = gear->currentLayer()->getPosition();
    EXPECT_FALSE(at.x >= area.mX && at.x < area.mX + area.mWidth && at.y >= area.mY &&
                 at.y < area.mY + area.mHeight);

    // The clock speaks on hover (a message) and on a press (a message action, in the small-hint
    // band), and idle highlights may pick it.
    ispy::Object* clock = mLevel.findObject("clock");
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(clock->hoverMessages.size(), 1u);
    EXPECT_TRUE(clock->clickMessages.empty());
    EXPECT_TRUE(clock->hasAutoHighlight());

    // Every message of the scene has its text.
    const XmlDocument texts("languages/eng_texts.xml");
    std::set<std::string> ids;
    for (XmlNode text = texts.child("text"); text.isValid(); text.next())
        ids.insert(text.getString("id"));
    for (const char* name : {"clock", "gear", "vase", "bell"}) {
        const ispy::Object* object = mLevel.findObject(name);
        for (const auto* list : {&object->hoverMessages, &object->clickMessages})
            for (const ispy::Object::Message& message : *list)
                EXPECT_TRUE(ids.count(message.message)) << message.message;
    }
    // And the remarks the clock's and the bell's presses give.
    EXPECT_TRUE(ids.count("DEMO_B_CLOCK"));
    EXPECT_TRUE(ids.count("DEMO_B_BELL"));
}

TEST_F(DemoBScene, TwoCloseUpsWithTheirFadesSoundsAndAmbientSets) {
    struct Case {
        const char* name;
        const char* kind;
        bool moving;
        const char* showSound;
        const char* hideSound;
    };
    for (const Case& c : {Case{"toolbox", "darken", false, "toolbox_open", "toolbox_close"},
                          Case{"window", "blur", true, "window_open", "window_close"}}) {
        SCOPED_TRACE(c.name);
        auto* sublocation = dynamic_cast<ispy::EmbeddedISpy*>(mLevel.findSublocation(c.name));
        ASSERT_NE(sublocation, nullptr);
        EXPECT_EQ(sublocation->getGate(), mLevel.findObject(c.name));
        EXPECT_FALSE(sublocation->getLayers().empty());
        const auto* fader = dynamic_cast<const RecordedFader*>(sublocation->mFader.get());
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->kind, c.kind);
        EXPECT_GT(fader->mTimeIn, 0.0f);
        const auto* move = dynamic_cast<const RecordedMove*>(fader->mMoveHandler.get());
        EXPECT_EQ(move != nullptr, c.moving);
        if (move != nullptr) {
            EXPECT_EQ(move->from, "230 260");
            EXPECT_FLOAT_EQ(move->scale, 0.3f);
        }
        // Its sounds are the level's, from files that are there; its ambient set has a file.
        EXPECT_EQ(sublocation->mShowSound, c.showSound);
        EXPECT_EQ(sublocation->mHideSound, c.hideSound);
        const std::vector<std::string>& sounds = mLevel.getSoundIds();
        for (const std::string& id : {sublocation->mShowSound, sublocation->mHideSound}) {
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), id), sounds.end()) << id;
            EXPECT_TRUE(fs::is_regular_file("sounds/" + id + ".ogg")) << id;
        }
        EXPECT_EQ(sublocation->getAmbientsId(), std::string("demo_b_") + c.name);
        EXPECT_TRUE(fs::is_regular_file("environmentals/" + sublocation->getAmbientsId() + ".ini"));
    }
    // The toolbox holds something to press.
    auto* toolbox = dynamic_cast<ispy::EmbeddedISpy*>(mLevel.findSublocation("toolbox"));
    ASSERT_NE(toolbox, nullptr);
    EXPECT_NE(toolbox->findObject("screws"), nullptr);
}

} // namespace

// Whole-level snapshots of data/'s scene levels ("Demo_A", "Ambience", "Demo_B", "Sample
// Hall" with its cabinet and task panel), on a headless game application over a copy of data/:
// two copies of a scene are built from the same files, copy A is played by a script on the
// stepped clock, saved in each archive kind and loaded into a fresh copy B; B then describes as
// A does, and B saved again gives A's bytes. The game's embedded scenes save only their skip
// state, so their inner levels are not compared.

#include "tests/boards/interface_test_support.h"
#include "tests/scene/recording_scene_interface.h"
#include "tests/serialization/archive_test_support.h"

#include "game/creator_registry.h"
#include "hidden_object/game_sublocations.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/task_shower.h"
#include "scene/effect.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "serialization/archive_levels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;

namespace {

// A level and, after it in the same archive, the task list the scene's board keeps.
struct SceneState {
    ispy::Level* mLevel;
    ispy::ISpyTaskShower* mTasks;

    template <class Archive>
    void save(Archive& ar, unsigned int) const {
        const ispy::Level& level = *mLevel;
        ar << boost::serialization::make_nvp("Level", level);
        if (mTasks != nullptr) {
            const ispy::ISpyTaskShower& tasks = *mTasks;
            ar << boost::serialization::make_nvp("TaskShower", tasks);
        }
    }
    template <class Archive>
    void load(Archive& ar, unsigned int) {
        ar >> boost::serialization::make_nvp("Level", *mLevel);
        if (mTasks != nullptr) ar >> boost::serialization::make_nvp("TaskShower", *mTasks);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

} // namespace

BOOST_CLASS_IMPLEMENTATION(SceneState, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(SceneState, boost::serialization::track_never)

namespace {

// One copy of a scene: its level on a recording scene interface, started; with a task panel
// for a scene that has one, linked as the board links it.
struct Scene {
    Scene(const std::string& layout, bool withPanel) {
        scene.mLevel = &level;
        level.setSceneInterface(&scene);
        level.load(layout, meta, true);
        if (withPanel) {
            panel = std::make_unique<tb_ispy::TaskShower>(&level);
            const XmlDocument interfaceFile("interface/tb_ispy/ispy.xml");
            panel->loadPanel(interfaceFile);
            panel->setTasksAddMode(meta.child("TaskShowerParams").getInt("tasksAddMode"));
            panel->prepareTasks();
        }
        level.start();
    }

    [[nodiscard]] ispy::Object& object(const std::string& name) const {
        ispy::Object* found = level.findObject(name);
        if (found == nullptr) ADD_FAILURE() << "no object " << name;
        return *found;
    }
    // The stepped clock: frames of a twentieth of a second.
    void play(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 20.0f + 0.5f); i < n; ++i) {
            level.update(0.05f);
            if (panel) panel->updatePanel(0.05f);
        }
    }
    // What the board does when the player finds a task object.
    void find(const std::string& name) {
        ispy::Object& found = object(name);
        found.Found = true;
        found.runClick();
        if (panel) panel->objectFound("", &found);
    }
    [[nodiscard]] SceneState state() { return SceneState{&level, panel.get()}; }

    ispy::RecordingSceneInterface scene;
    XmlDocument meta;
    ispy::Level level;
    std::unique_ptr<tb_ispy::TaskShower> panel;
};

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

template <class List>
std::string effectsOf(const List& list) {
    std::string text = "[";
    for (const auto& effect : list)
        text += effect == nullptr ? std::string(" null") : " " + effect->getTypeName() + (effect->isFinished() ? ":done" : ":on");
    return text + " ]";
}

std::string layerText(const ispy::Layer& layer) {
    return layer.getName() + " visible=" + std::to_string(layer.Visible) + " active=" + std::to_string(layer.Active) +
           " transparent=" + std::to_string(layer.Transparent) + " draw=" + std::to_string(layer.Draw) +
           " additive=" + std::to_string(layer.Additive) + " group=" + std::to_string(layer.GroupFlags) +
           " assigned=" + effectsOf(layer.AssignedEffects) + " named=" + effectsOf(layer.NamedEffects) + "\n";
}

// Everything a snapshot restores, one line per item.
std::string describe(Scene& s) {
    ispy::Level& level = s.level;
    std::ostringstream out;
    out << "flags: " << level.getFlags().describe() << "\n";
    out << "time: " << number(level.getElapsedTime()) << "\n";
    for (const ispy::Level::lvlTimer& t : level.getTimers())
        out << "timer " << t.Id << " " << number(t.Interval) << " " << number(t.MaxInterval) << " " << (t.Multi != 0)
            << " " << number(t.NextTick) << "\n";
    for (const auto& o : level.getObjects()) {
        out << "object " << o->getName() << " enabled=" << o->Enabled << " active=" << o->Active
            << " found=" << o->Found << " layer=" << o->ActiveLayer << " cool=" << number(o->IgnoreTimer);
        if (o->inventory) {
            out << " inventory=" << o->inventory->Found << o->inventory->Active;
            for (const auto& part : o->inventory->parts) out << part.PartFound;
        }
        if (o->drag) out << " dragged=" << o->drag->Completed;
        out << " idle=" << effectsOf(o->IdleEffects) << " hover=" << effectsOf(o->HoverEffects)
            << " click=" << effectsOf(o->ClickEffects) << "\n";
    }
    out << "order:";
    for (const auto& layer : level.getLayers()) out << " " << layer->getName();
    out << "\nremoved:";
    for (const auto& layer : level.getRemovedLayers()) out << " " << layer->getName();
    out << "\n";
    for (const auto& layer : level.getLayers()) out << layerText(*layer);
    for (const auto& layer : level.getRemovedLayers()) out << layerText(*layer);
    for (const auto& sublocation : level.getSublocations())
        out << "sublocation " << sublocation->getName() << " skipped=" << sublocation->mSkipped
            << " elapsed=" << number(sublocation->mSkipElapsed) << "\n";
    if (s.panel) {
        for (const ispy::ISpyTaskShower::TaskData* task : s.panel->getTasks()) {
            out << "task " << task->name << " active=" << task->active << " count=" << task->count
                << " available=" << task->lastAvailable << " objects:";
            for (const ispy::Object* object : task->objects) out << " " << (object ? object->getName() : "null");
            out << "\n";
        }
    }
    return out.str();
}

struct SceneCase {
    const char* name;
    const char* layout;
    bool panel;
    std::function<void(Scene&)> script;
};

class LevelSnapshots : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        // The game's own embedded scene, as its start-up registers it.
        getClassRegistry().registerCreator("embedded_ispy", tb_ispy::embeddedISpyCreator());
    }
    void TearDown() override {
        deleteQueued();
        InterfaceAppTest::TearDown();
    }

    void check(const SceneCase& c) {
        SCOPED_TRACE(c.name);
        Scene a(c.layout, c.panel);
        c.script(a);
        const std::string played = describe(a);
        for (Kind kind : kKinds) {
            SCOPED_TRACE(ser_test::kindName(kind));
            const SceneState saved = a.state();
            const std::string data = ser_test::save(kind, saved);
            EXPECT_TRUE(quendal::ser::archiveLevels().empty());
            Scene b(c.layout, c.panel);
            ASSERT_NE(describe(b), played) << "the script changed nothing";
            SceneState loaded = b.state();
            ser_test::load(kind, data, loaded);
            EXPECT_TRUE(quendal::ser::archiveLevels().empty());
            EXPECT_EQ(describe(b), played);
            const SceneState again = b.state();
            EXPECT_TRUE(ser_test::save(kind, again) == data) << "the second save differs";
        }
    }
};

} // namespace

TEST_F(LevelSnapshots, EveryScenePlayedSavedAndLoadedComesBackTheSame) {
    const SceneCase cases[] = {
        // The key taken (its timer stopped, its fade started), the door tried and opened.
        {"Demo_A", "levels/demo_a.xml", false,
         [](Scene& s) {
             s.play(0.5f);
             s.find("key");
             s.play(0.2f);
             s.object("door").runClick();
             s.play(0.3f);
             s.level.startTimer("late", 4.0f, 6.0f, 1);
             s.play(0.1f);
         }},
        // The bottle's effect started, the firefly's flight, a layer hidden and one removed. The
        // dusk show of the start runs out first: the pictures it puts on the meadow are of a
        // class without a key, which no archive can hold.
        {"Ambience", "levels/ambience.xml", false,
         [](Scene& s) {
             s.play(12.5f);
             s.object("bottle").runClick();
             s.play(0.2f);
             s.object("firefly").runClick();
             s.level.findLayer("bottle")->Visible = false;
             s.level.removeLayer("firefly", false);
             s.play(0.3f);
         }},
        // The bell rung, the hammer and the horseshoe found, the gear's drag completed, the
        // toolbox opened and closed, the screen paused; a flag cleared.
        {"Demo_B", "levels/demo_b.xml", false,
         [](Scene& s) {
             s.play(0.2f);
             s.object("bell").runClick();
             s.find("hammer");
             s.find("horseshoe");
             s.object("gear").runDrop();
             s.object("toolbox").runClick();
             s.play(0.6f);
             s.level.showSublocation("toolbox", false);
             s.play(0.6f);
             s.object("screen").runClick();
             s.level.getFlags().clearFlags("scene_started");
             s.play(0.2f);
         }},
        // The crowbar taken and put to the chest, two coins found, the cabinet opened and
        // closed with its skip recharge partly spent.
        {"Sample Hall", "levels/sample_hall.xml", true,
         [](Scene& s) {
             s.play(0.3f);
             s.object("crowbar").inventory->Found = true;
             s.object("crowbar").Found = true;
             s.object("chest").applyObject(&s.object("crowbar"));
             s.play(0.2f);
             // A find refreshes the tasks waiting for the chest.
             s.find("coin_1");
             s.find("coin_2");
             s.object("cabinet_door").runClick();
             s.play(0.5f);
             s.level.showSublocation("cabinet", false);
             s.level.findSublocation("cabinet")->mSkipElapsed = 2.5f;
             s.play(0.5f);
         }},
    };
    for (const SceneCase& c : cases) check(c);
}

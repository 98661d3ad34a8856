// Whole-level snapshots of data/'s scene levels ("Demo_A", "Ambience", "Demo_B", and the scene
// levels of the story chain with their task panels: the three story levels, "Sample Hall" with
// its cabinet, the rooms, the mahjong (its level only), the study and the workshop; the atelier
// and the mahjong's task list fail the save), on a headless game application over a copy of data/:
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;

namespace {

// A level and, after it in the same archive, the task list the scene's board keeps.
struct SceneState {
    ispy::Level* mLevel;
    ispy::ISpyTaskShower* mTasks;

    template <class Archive> void save(Archive& ar, unsigned int) const {
        const ispy::Level& level = *mLevel;
        ar << boost::serialization::make_nvp("Level", level);
        if (mTasks != nullptr) {
            const ispy::ISpyTaskShower& tasks = *mTasks;
            ar << boost::serialization::make_nvp("TaskShower", tasks);
        }
    }
    template <class Archive> void load(Archive& ar, unsigned int) {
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
            for (const ispy::ISpyTaskShower::TaskData* task : panel->getTasks())
                listedAtStart.emplace_back(
                    task->name, std::vector<ispy::Object*>(task->objects.begin(), task->objects.end()));
        }
        level.start();
    }

    // A finished task leaves the list, its objects found but still enabled; a load deactivates
    // every listed task the archive does not name, so its objects come back disabled. The played
    // copy is brought to that state before it is saved.
    void settleFinishedTasks() {
        if (!panel) return;
        for (const auto& [name, objects] : listedAtStart) {
            const auto& tasks = panel->getTasks();
            const bool listed = std::any_of(tasks.begin(), tasks.end(),
                                            [&name = name](const auto* t) { return t->name == name; });
            if (!listed)
                for (ispy::Object* object : objects)
                    object->Enabled = false;
        }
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
    std::vector<std::pair<std::string, std::vector<ispy::Object*>>> listedAtStart;
};

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

template <class List> std::string effectsOf(const List& list) {
    std::string text = "[";
    for (const auto& effect : list)
        text += effect == nullptr ? std::string(" null")
                                  : " " + effect->getTypeName() + (effect->isFinished() ? ":done" : ":on");
    return text + " ]";
}

std::string layerText(const ispy::Layer& layer) {
    return layer.getName() + " visible=" + std::to_string(layer.Visible) +
           " active=" + std::to_string(layer.Active) + " transparent=" + std::to_string(layer.Transparent) +
           " draw=" + std::to_string(layer.Draw) + " additive=" + std::to_string(layer.Additive) +
           " group=" + std::to_string(layer.GroupFlags) + " assigned=" + effectsOf(layer.AssignedEffects) +
           " named=" + effectsOf(layer.NamedEffects) + "\n";
}

// Everything a snapshot restores, one line per item.
std::string describe(Scene& s) {
    ispy::Level& level = s.level;
    std::ostringstream out;
    out << "flags: " << level.getFlags().describe() << "\n";
    out << "time: " << number(level.getElapsedTime()) << "\n";
    for (const ispy::Level::lvlTimer& t : level.getTimers())
        out << "timer " << t.Id << " " << number(t.Interval) << " " << number(t.MaxInterval) << " "
            << (t.Multi != 0) << " " << number(t.NextTick) << "\n";
    for (const auto& o : level.getObjects()) {
        out << "object " << o->getName() << " enabled=" << o->Enabled << " active=" << o->Active
            << " found=" << o->Found << " layer=" << o->ActiveLayer << " cool=" << number(o->IgnoreTimer);
        if (o->inventory) {
            out << " inventory=" << o->inventory->Found << o->inventory->Active;
            for (const auto& part : o->inventory->parts)
                out << part.PartFound;
        }
        if (o->drag) out << " dragged=" << o->drag->Completed;
        out << " idle=" << effectsOf(o->IdleEffects) << " hover=" << effectsOf(o->HoverEffects)
            << " click=" << effectsOf(o->ClickEffects) << "\n";
    }
    out << "order:";
    for (const auto& layer : level.getLayers())
        out << " " << layer->getName();
    out << "\nremoved:";
    for (const auto& layer : level.getRemovedLayers())
        out << " " << layer->getName();
    out << "\n";
    for (const auto& layer : level.getLayers())
        out << layerText(*layer);
    for (const auto& layer : level.getRemovedLayers())
        out << layerText(*layer);
    for (const auto& sublocation : level.getSublocations())
        out << "sublocation " << sublocation->getName() << " skipped=" << sublocation->mSkipped
            << " elapsed=" << number(sublocation->mSkipElapsed) << "\n";
    if (s.panel) {
        for (const ispy::ISpyTaskShower::TaskData* task : s.panel->getTasks()) {
            out << "task " << task->name << " active=" << task->active << " count=" << task->count
                << " available=" << task->lastAvailable << " objects:";
            for (const ispy::Object* object : task->objects)
                out << " " << (object ? object->getName() : "null");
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

    // One case; an archive error fails it by name.
    void check(const SceneCase& c) {
        try {
            checkCase(c);
        } catch (const boost::archive::archive_exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
    void checkCase(const SceneCase& c) {
        SCOPED_TRACE(c.name);
        Scene a(c.layout, c.panel);
        c.script(a);
        a.settleFinishedTasks();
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
    for (const SceneCase& c : cases)
        check(c);
}

// The scene levels of the story chain beside the hall: the three story levels (the fruit
// market's last fruit asks for the pet's call and shows its basket; the harbour's key fades
// in after its four finds) and the scenes that hold a room, a close-up or a mini-game. The
// atelier and the mahjong's task list cannot be saved (below).
TEST_F(LevelSnapshots, EveryStoryChainScenePlayedSavedAndLoadedComesBackTheSame) {
    const SceneCase cases[] = {
        {"(01)_Tollamberine_01_Fruits", "levels/tollamberine_01_fruits.xml", true,
         [](Scene& s) {
             s.play(0.3f);
             for (const char* name : {"apple_1", "apple_2", "apple_3", "pear", "grapes"})
                 s.find(name);
             s.play(0.2f);
         }},
        {"(02)_Tollamberine_03_Verandah", "levels/tollamberine_03_verandah.xml", true,
         [](Scene& s) {
             s.play(0.2f);
             s.find("seed_bag");
             s.find("teacup");
             s.play(0.3f);
         }},
        {"(02)_Tollamberine_02_Harbour", "levels/tollamberine_02_harbour.xml", true,
         [](Scene& s) {
             s.play(0.2f);
             for (const char* name : {"oar", "lifebuoy", "anchor", "fish"})
                 s.find(name);
             s.play(0.2f);
         }},
        // The close-up opened and shut again, the garage opened.
        {"Sample Rooms", "levels/sample_rooms.xml", true,
         [](Scene& s) {
             s.play(0.2f);
             s.level.showSublocation("room", true);
             s.play(0.4f);
             s.level.showSublocation("room", false);
             s.level.showSublocation("garage", true);
             s.level.findSublocation("garage")->mSkipElapsed = 1.5f;
             s.play(0.4f);
         }},
        // The mahjong without its task list (see below).
        {"Sample Mahjong", "minigames/mahjong/sample_mahjong.xml", false, [](Scene& s) { s.play(0.6f); }},
        // The flask's close-up opened with its skip recharge partly spent.
        {"Sample Study", "levels/sample_study.xml", true,
         [](Scene& s) {
             s.play(0.2f);
             s.level.showSublocation("flask", true);
             s.level.findSublocation("flask")->mSkipElapsed = 2.0f;
             s.play(0.4f);
         }},
        // The fuse box opened and shut, the alarm panel opened.
        {"Sample Workshop", "levels/sample_workshop.xml", true,
         [](Scene& s) {
             s.play(0.2f);
             s.level.showSublocation("fuse_box", true);
             s.play(0.3f);
             s.level.showSublocation("fuse_box", false);
             s.level.showSublocation("alarm", true);
             s.play(0.3f);
         }},
    };
    for (const SceneCase& c : cases)
        check(c);
}

// What no archive can hold (the save fails with the library's unregistered-class error, see
// the table): a task list holds pointers to its tasks' objects, and the mahjong's task names a
// mini-game handler, a class without a type key; the atelier's jigsaw layer draws its fixed
// pieces through an effect of its own class (no type key either) in the tray layer's list.
TEST_F(LevelSnapshots, WhatHasNoTypeKeyFailsTheSave) {
    const struct {
        const char* layout;
        bool panel;
    } cases[] = {{"minigames/mahjong/sample_mahjong.xml", true}, {"levels/sample_atelier.xml", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Scene scene(c.layout, c.panel);
        const SceneState state = scene.state();
        for (Kind kind : kKinds) {
            SCOPED_TRACE(ser_test::kindName(kind));
            try {
                (void)ser_test::save(kind, state);
                ADD_FAILURE() << "saved";
            } catch (const boost::archive::archive_exception& e) {
                EXPECT_EQ(e.code, boost::archive::archive_exception::unregistered_class);
            }
            EXPECT_TRUE(quendal::ser::archiveLevels().empty());
        }
    }
}

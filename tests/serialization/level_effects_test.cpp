// The level effect declarations: owners and layers by name through the registered level, the
// in-place and rebuilt parts, the shared hold of layer fades, the keys and the element goldens.

#include "tests/serialization/scene_archive_fixture.h"

#include "effects/particle_system.h"
#include "scene/effector_effects.h"
#include "scene/highlight_effect.h"
#include "scene/idle_wrappers.h"
#include "scene/layer_fade_effector.h"
#include "scene/layer_group.h"
#include "scene/scroll_effect.h"
#include "scene/self_clocked_effects.h"
#include "scene/shake_effect.h"
#include "serialization/access.h"
#include "serialization/in_place.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_oserializer.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;
using ser_test::Yard;

namespace {

// An in-place effect: the most-derived declaration, or the effect base's for a class without
// one.
std::string saveEffect(Kind kind, ispy::Level* level, ispy::Effect* effect) {
    // The level passed here is the one in which names are later looked up on a load; null saves an
    // effect outside a level.
    return ser_test::saveIn(kind, level, quendal::ser::inPlace(effect));
}

// The state goes into an effect that already exists, so what the archive does not hold, such as
// the timeout of an idle wrapper, keeps the value the effect had.
void loadEffect(Kind kind, const std::string& data, ispy::Level* level, ispy::Effect* effect) {
    auto item = quendal::ser::inPlace(effect);
    ser_test::loadIn(kind, data, level, item);
}

// The body of a pointer-saved effect, loaded through the pointer (its construct function).
std::unique_ptr<ispy::Effect> throughPointer(Kind kind, ispy::Level* level, ispy::Effect* saved) {
    // The pointer starts as null and has the base type, so the object has to be made by the load
    // itself, with its class taken from the archive.
    ispy::Effect* loaded = nullptr;
    ser_test::loadIn(kind, ser_test::saveIn(kind, level, saved), level, loaded);
    // This has to come before the smart pointer takes the effect, as with the pointer-loaded
    // layers.
    quendal::ser::adoptPendingAt(loaded);
    return std::unique_ptr<ispy::Effect>(loaded);
}

// A particle system of its own, loaded from no file.
class EmptyParticles : public ParticlesWrapper {
public:
    // The wrapper has a system from the start, so a test can read the position a load gives it
    // without any particle file.
    EmptyParticles() : ParticlesWrapper(std::make_unique<ParticleSystem>()) {}
};

// Boost keeps one map of pointer serializers for each archive class. A null result from find means
// that this class cannot be saved or loaded through a base pointer in that archive.
template <class Archive> void expectPointerSerializers(const boost::serialization::extended_type_info& type) {
    using boost::archive::detail::archive_serializer_map;
    EXPECT_NE(archive_serializer_map<Archive>::find(type), nullptr) << typeid(Archive).name();
}

// The key is the exported name that an archive stores for a class saved through a base pointer. It
// is null for a class that was not exported.
template <class T> const char* keyOf() {
    return boost::serialization::singleton<
               boost::serialization::extended_type_info_typeid<T>>::get_const_instance()
        .get_key();
}

} // namespace

// The keys are part of the stored format: a renamed class must keep its key, or an archive that
// names it can no longer be loaded.
TEST(SceneKeys, TheTwentyEightResolveWithPointerSerializersAndTheHelpersHaveNone) {
    const char* keys[] = {"ispy_LayerFadeEffector",
                          "ispy_ShakeEffector",
                          "ispy_EffectIdleWrapper",
                          "ispy_GroupIdleWrapper",
                          "ispy_MoveEffect",
                          "ispy_RotateEffect",
                          "ispy_enhancedMoveEffect",
                          "ispy_SplineMoveEffect",
                          "ispy_ScaleEffect",
                          "ispy_AlphaEffect",
                          "ispy_VisibilityEffect",
                          "ispy_SoundEffect",
                          "ispy_AnimateEffect",
                          "ispy_CompositeEffect",
                          "ispy_ShakeEffect",
                          "ispy_ScrollEffect",
                          "ispy_ParticleEffect",
                          "ispy_CursorChangeEffect",
                          "ispy_GroupScrollHelper",
                          "ispy_CompositeEffectOnGraphicBase",
                          "ispy_CompositeEffectOnObject",
                          "ispy_CompositeEffectOnLayer",
                          "ISpyLayerTextEffect",
                          "ispy_Layer",
                          "ispy_EffectLayer",
                          "ispy_SpecLayer",
                          "ispy_NullLayer",
                          "ispy_LayerGroup"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // This lookup by name is what a load does with a key it reads, so a null here means that
        // such an archive would fail.
        const auto* type = boost::serialization::extended_type_info::find(key);
        ASSERT_NE(type, nullptr);
        // Registration is separate for saving and loading and for xml, text and binary, so having
        // a serializer in one of the six says nothing about the others.
        expectPointerSerializers<boost::archive::xml_oarchive>(*type);
        expectPointerSerializers<boost::archive::xml_iarchive>(*type);
        expectPointerSerializers<boost::archive::text_oarchive>(*type);
        expectPointerSerializers<boost::archive::text_iarchive>(*type);
        expectPointerSerializers<boost::archive::binary_oarchive>(*type);
        expectPointerSerializers<boost::archive::binary_iarchive>(*type);
    }
    // These classes have no key. They are written as the base part of another class or as entries
    // of a list, so no archive needs to find them by name.
    EXPECT_EQ(keyOf<ispy::Effect>(), nullptr);
    EXPECT_EQ(keyOf<ispy::EffectorEffect<graphic::RotateEffector>>(), nullptr);
    EXPECT_EQ(keyOf<ispy::EffectorEffect<ispy::ShakeEffector>>(), nullptr);
    EXPECT_EQ(keyOf<ispy::Shaker>(), nullptr);
    EXPECT_EQ(keyOf<ispy::EffectLayer::Scroller>(), nullptr);
}

TEST(LevelEffectGoldens, ElementNamesOfTheBasesAndTheirOwnItems) {
    ispy::EnhancedMoveEffect move;
    // Each base is an element nested in the next: MoveEffect, EffectorEffect, Effect, and then the
    // owner's name as Object. The effector follows once the innermost base is done, and nothing
    // stands inside its pointer element here.
    EXPECT_EQ(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &move)),
              "boost_serialization Item MoveEffect EffectorEffect Effect Object Effector intrusive_ptr");
    ispy::AlphaEffect alpha;
    // No element stands between Item and EffectorEffect, so this effect reaches the shared base
    // directly, without a step like MoveEffect.
    EXPECT_NE(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &alpha))
                  .find("Item EffectorEffect Effect Object Effector"),
              std::string::npos);

    // The names are compared with their case: the elapsed time is "elapsed" here, "Elapsed" for
    // the next two effects, and the cursor change writes "timer". Making them alike would change
    // the xml format.
    ispy::ParticleEffect particles;
    EXPECT_EQ(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &particles)),
              "boost_serialization Item Effect Object X Y elapsed");
    ispy::VisibilityEffect visibility;
    EXPECT_EQ(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &visibility)),
              "boost_serialization Item Effect Object Elapsed");
    ispy::AnimateEffect animate;
    EXPECT_EQ(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &animate)),
              "boost_serialization Item Effect Object Elapsed");
    ispy::CursorChangeEffect cursor;
    EXPECT_EQ(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &cursor)),
              "boost_serialization Item Effect Object timer");
    // Saved through its pointer, the effector is preceded by the elements of the pointer and its
    // class, so the test looks for the run of names and not for the whole string.
    const graphic::EffectorPtr shake(new ispy::ShakeEffector);
    EXPECT_NE(
        ser_test::elementNames(ser_test::save(Kind::Xml, shake))
            .find("Effector TimeRange Start End Forever Elapsed Active Started Amp Time Randomness Speed "
                  "SpeedRand MaxTime AccTime TimeModifier"),
        std::string::npos);

    // A null entry of an in-place list is the integer alone.
    std::vector<ispy::Effect*> entries{nullptr};
    const std::string xml =
        ser_test::saveIn(Kind::Xml, nullptr, quendal::ser::inPlaceList(entries, "Effect"));
    EXPECT_NE(xml.find("<Effect>0</Effect>"), std::string::npos) << xml;
}

// An archive holds the owner's name and no identity. The three cases below follow from that: an
// empty name, a name used twice, and a load with no level to search.
TEST(EffectOwner, ByNameThroughTheRegisteredLevelOnly) {
    Yard yard;
    ispy::Object& crow = yard.object("crow");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // No owner: "" and, in a level, the first object without a name: none here.
        ispy::VisibilityEffect ownerless;
        const std::string empty = saveEffect(kind, &yard.level, &ownerless);
        if (kind == Kind::Xml) {
            EXPECT_NE(empty.find("<Object></Object>"), std::string::npos);
        }
        ispy::VisibilityEffect loaded;
        // The effect starts with an owner, so the null below shows that the load has cleared it
        // and not just left it alone.
        loaded.mOwner = &crow;
        loadEffect(kind, empty, &yard.level, &loaded);
        EXPECT_EQ(loaded.mOwner, nullptr);

        // Two objects of one name: the first.
        std::vector<ispy::Object*> frogs;
        // The objects are collected in the level's own order, so frogs[0] is the one that a search
        // from the front meets first.
        for (const auto& object : yard.level.getObjects())
            if (object->getName() == "frog") frogs.push_back(object.get());
        ASSERT_EQ(frogs.size(), 2u);
        ispy::VisibilityEffect onFrog;
        // The owner is the second frog, but what is saved is "frog". The load therefore ends at
        // frogs[0], and the effect changes its owner on the way.
        onFrog.mOwner = frogs[1];
        loadEffect(kind, saveEffect(kind, &yard.level, &onFrog), &yard.level, &loaded);
        EXPECT_EQ(loaded.mOwner, frogs[0]);

        // Without a level nothing is looked up, whatever the effect had.
        ispy::VisibilityEffect onCrow;
        onCrow.mOwner = &crow;
        loaded.mOwner = &crow;
        // The archive does hold the name "crow", since it was saved in a level. Without a level on
        // the load the owner still becomes null, although it was crow just before.
        loadEffect(kind, saveEffect(kind, &yard.level, &onCrow), nullptr, &loaded);
        EXPECT_EQ(loaded.mOwner, nullptr);
    }
}

TEST(LayerFadeDeclaration, LayerByNameOnlyWhenThereIsOne) {
    Yard yard;
    ispy::Layer& pond = yard.layer("pond");
    const graphic::EffectorPtr withLayer(new ispy::LayerFadeEffector(&pond, 0, 10, true));
    const graphic::EffectorPtr without(new ispy::LayerFadeEffector(nullptr, 0, 10, true));
    // The haveLayer item is written in both cases, and the name follows it when there is a layer.
    // Text and binary archives carry no element names, so the load needs this flag to know whether
    // a name comes next.
    EXPECT_NE(ser_test::elementNames(ser_test::saveIn(Kind::Xml, &yard.level, withLayer))
                  .find("Alpha Start End Forever haveLayer Layer Show Active"),
              std::string::npos);
    EXPECT_NE(ser_test::elementNames(ser_test::saveIn(Kind::Xml, &yard.level, without))
                  .find("Alpha Start End Forever haveLayer Show Active"),
              std::string::npos);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // Without a level the fade keeps what it had: a pointer-loaded one has no layer.
        graphic::EffectorPtr loaded;
        // Saved in a level and loaded without one: the layer's name is in the archive, but there
        // is nowhere to look it up.
        ser_test::loadIn(kind, ser_test::saveIn(kind, &yard.level, withLayer), nullptr, loaded);
        auto* fade = dynamic_cast<ispy::LayerFadeEffector*>(loaded.get());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->layer(), nullptr);
        // The rest of the fade is read as usual after the name that led nowhere, so the flag
        // passed as true to the constructor comes back.
        EXPECT_TRUE(fade->visibleAfter());
    }
}

TEST(LayerFadeDeclaration, LoadedFadesShareTheLayersHoldAndGiveTheFlagBackOnceAtTheLastEnd) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // The shorter fade leaves in three ways: it runs out, it is removed through the graphic,
        // or it is erased from the list. In each of them it must give up its share of the hold
        // without switching the layer on.
        for (int ending = 0; ending < 3; ++ending) {
            SCOPED_TRACE(ending);
            Yard first;
            ispy::Layer& pond = first.layer("pond");
            // The fades end at 2 and at 4, so there is a stretch in which the first is over and
            // the second still needs the layer held.
            pond.Graphic->addEffector(graphic::EffectorPtr(new ispy::LayerFadeEffector(&pond, 0, 2, true)));
            pond.Graphic->addEffector(graphic::EffectorPtr(new ispy::LayerFadeEffector(&pond, 0, 4, true)));
            // Half a second starts both fades. The archive then holds fades that are already
            // running, and the loaded ones have to take hold of their layer without being started
            // again.
            pond.Graphic->update(0.5f);
            ASSERT_FALSE(pond.Active);

            Yard second;
            ispy::Layer& loaded = second.layer("pond");
            // The graphic is loaded in place into the second copy's layer, and its effector list
            // is rebuilt from the archive. The two fades there are new objects, which find their
            // layer by name in the second level.
            auto graphic = quendal::ser::inPlace(loaded.Graphic.get());
            ser_test::loadIn(kind,
                             ser_test::saveIn(kind, &first.level, quendal::ser::inPlace(pond.Graphic.get())),
                             &second.level, graphic);
            ASSERT_EQ(loaded.Graphic->mEffectors.size(), 2u);
            auto* shortFade = dynamic_cast<ispy::LayerFadeEffector*>(loaded.Graphic->mEffectors[0].get());
            auto* longFade = dynamic_cast<ispy::LayerFadeEffector*>(loaded.Graphic->mEffectors[1].get());
            ASSERT_NE(shortFade, nullptr);
            ASSERT_NE(longFade, nullptr);
            EXPECT_EQ(shortFade->layer(), &loaded);
            EXPECT_TRUE(shortFade->holdsActive());
            EXPECT_TRUE(longFade->holdsActive());
            ASSERT_TRUE(loaded.mFadeHold);
            // One hold serves both fades and counts them. The layer's flag is given back when the
            // count reaches 0, not when a single fade ends.
            EXPECT_EQ(loaded.mFadeHold->mFades, 2);
            EXPECT_FALSE(loaded.Active);

            if (ending == 0) {
                // The fades had run 0.5 when saved, so this brings them to 2.5: past the end at 2,
                // before the end at 4.
                loaded.Graphic->update(2.0f); // the short one ends
            } else if (ending == 1) {
                // The extra pointer keeps the effector alive while the graphic drops its own
                // reference. It is gone at the end of this block, and the name hides the first
                // yard just within it.
                const graphic::EffectorPtr first = loaded.Graphic->mEffectors[0];
                loaded.Graphic->removeEffector(first); // stopped first
            } else {
                // Erasing the entry goes round the graphic's own removal, so no stop is asked for
                // there. The fade has to give up its share when it is destroyed.
                loaded.Graphic->mEffectors.erase(loaded.Graphic->mEffectors.begin()); // deleted first
            }
            EXPECT_FALSE(loaded.Active) << "the other fade still runs";
            // The longer fade now reaches 4.5, or 6.5 after the first way, and in both cases it is
            // past its end at 4. The hold is released and its count falls to 0.
            loaded.Graphic->update(4.0f);
            EXPECT_TRUE(loaded.Active);
            EXPECT_EQ(loaded.mFadeHold->mFades, 0);
        }
    }
}

// The loading level has taken the faded layer out of its drawing order: the fade still finds
// it among the removed layers, holds it inactive while it runs and gives the flag back at its
// end.
TEST(LayerFadeDeclaration, AFadeFindsItsLayerAmongTheRemovedLayers) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Yard first;
        ispy::Layer& pond = first.layer("pond");
        // The fade is kept in a variable because it is saved by itself, through its pointer, and
        // not as part of the graphic.
        const graphic::EffectorPtr fade(new ispy::LayerFadeEffector(&pond, 0, 2, true));
        pond.Graphic->addEffector(fade);
        pond.Graphic->update(0.5f);

        Yard second;
        ispy::Layer& removed = second.layer("pond");
        second.level.removeLayer("pond", false);
        ASSERT_EQ(second.level.findLayer("pond"), nullptr);
        // The layer is the same object as before, so the reference taken above stays good; just
        // the search in the drawing order no longer finds it.
        ASSERT_EQ(second.level.findLayerAnywhere("pond", false), &removed);
        // The flag is still set before the load, so the change seen below is the work of the
        // loaded fade.
        ASSERT_TRUE(removed.Active);
        graphic::EffectorPtr loaded;
        ser_test::loadIn(kind, ser_test::saveIn(kind, &first.level, fade), &second.level, loaded);
        auto* loadedFade = dynamic_cast<ispy::LayerFadeEffector*>(loaded.get());
        ASSERT_NE(loadedFade, nullptr);
        EXPECT_EQ(loadedFade->layer(), &removed);
        EXPECT_TRUE(loadedFade->holdsActive());
        // The hold is taken by the load itself, before the fade has been added to any graphic.
        EXPECT_FALSE(removed.Active);
        // The fade was loaded alone and needs a graphic to advance it. After 0.5 before the save,
        // another 2 brings it to 2.5, past its end at 2, and the flag comes back.
        removed.Graphic->addEffector(loaded);
        removed.Graphic->update(2.0f);
        EXPECT_TRUE(removed.Active);
    }
}

TEST(IdleWrapperDeclaration, EffectStateOnlyWhenBothSidesHoldAnEffect) {
    auto wrapped = std::make_unique<ispy::VisibilityEffect>();
    wrapped->mElapsed = 1.5f;
    // The first number is the timeout and the last is the delay, as the checks below read them.
    // The running flag and the remaining time are set by hand, which gives the wrapper a state in
    // the middle of a run.
    ispy::EffectIdleWrapper full(std::move(wrapped), 1, 0, 2, 0, 0.25f);
    full.mRunning = true;
    full.mRemaining = 0.75f;
    // The second "Effect Object Elapsed" belongs to the wrapped effect, which is written in place
    // inside EffectState.
    EXPECT_EQ(ser_test::elementNames(saveEffect(Kind::Xml, nullptr, &full)),
              "boost_serialization Item Effect Object Started NextTime DurationTime EffectState Effect "
              "Object Elapsed");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        auto into = std::make_unique<ispy::VisibilityEffect>();
        // Ownership moves into the wrapper on the next line, so this plain pointer is how the test
        // later sees that the wrapped effect itself was loaded and not replaced.
        ispy::VisibilityEffect* target = into.get();
        // The settings differ from the saved wrapper's on purpose: a timeout of 9 against 1 shows
        // which values a load leaves alone.
        ispy::EffectIdleWrapper loaded(std::move(into), 9, 0, -1, 0, -1);
        loadEffect(kind, saveEffect(kind, nullptr, &full), nullptr, &loaded);
        EXPECT_TRUE(loaded.mRunning);
        EXPECT_FLOAT_EQ(loaded.mDelay, 0.25f);
        EXPECT_FLOAT_EQ(loaded.mRemaining, 0.75f);
        EXPECT_FLOAT_EQ(target->mElapsed, 1.5f);
        EXPECT_FLOAT_EQ(loaded.mTimeout, 9.0f) << "the settings are the level file's";
    }
    // Without an effect there is no "EffectState", and a pointer-loaded wrapper (which holds
    // none) reads none.
    ispy::EffectIdleWrapper empty(nullptr, 1, 0, 2, 0, 0.5f);
    empty.mRunning = true;
    EXPECT_EQ(saveEffect(Kind::Xml, nullptr, &empty).find("EffectState"), std::string::npos);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // Saving and loading must agree on whether there is an EffectState. The saved wrapper
        // holds no effect and the one made by the load holds none either, so nothing is left over
        // or missing in the archive.
        const std::unique_ptr<ispy::Effect> bare = throughPointer(kind, nullptr, &empty);
        auto* plain = dynamic_cast<ispy::EffectIdleWrapper*>(bare.get());
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getWrapped(), nullptr);
        EXPECT_TRUE(plain->mRunning);
        EXPECT_FLOAT_EQ(plain->mDelay, 0.5f);
    }
}

TEST(IdleWrapperDeclaration, AGroupReadsOneEntryPerEffectItHolds) {
    ispy::GroupIdleWrapper saved;
    // Three different times make the order visible: entry i must come back with 0.5 + i, so 0.5,
    // 1.5 and 2.5.
    for (float elapsed : {0.5f, 1.5f, 2.5f}) {
        auto effect = std::make_unique<ispy::VisibilityEffect>();
        effect->mElapsed = elapsed;
        saved.mEffects.push_back(std::move(effect));
    }
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // The group has to be filled with three effects of the same class before the load, because
        // the entries are read into effects it holds and none are created.
        ispy::GroupIdleWrapper loaded;
        for (int i = 0; i < 3; ++i)
            loaded.mEffects.push_back(std::make_unique<ispy::VisibilityEffect>());
        loadEffect(kind, saveEffect(kind, nullptr, &saved), nullptr, &loaded);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(static_cast<ispy::VisibilityEffect*>(loaded.mEffects[i].get())->mElapsed,
                            0.5f + i);
    }
}

TEST(ScrollDeclaration, HelpersAreRebuiltOffTheirLayersAndPointBack) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Yard first;
        // The play comes first because the test needs the scroll effect with its helpers in place;
        // the grove has two members and so there are two helpers.
        first.play(1);
        ispy::Layer& grove = first.layer("grove");
        ispy::ScrollEffect* scroll = nullptr;
        for (ispy::Effect* effect : grove.AssignedEffects)
            if (auto* s = dynamic_cast<ispy::ScrollEffect*>(effect)) scroll = s;
        ASSERT_NE(scroll, nullptr);
        ASSERT_EQ(scroll->getMemberDrawers().size(), 2u);
        const std::string data = saveEffect(kind, &first.level, scroll);

        // The second copy's scroll effect has its own helpers on its members.
        Yard second;
        second.play(1);
        ispy::ScrollEffect* other = nullptr;
        for (ispy::Effect* effect : second.layer("grove").AssignedEffects)
            if (auto* s = dynamic_cast<ispy::ScrollEffect*>(effect)) other = s;
        ASSERT_NE(other, nullptr);
        // The load destroys this helper, so afterwards the pointer serves as a value to look for
        // in the list and must not be followed.
        const ispy::Effect* oldHelper = other->getMemberDrawers()[0].get();
        ispy::Layer& tree = second.layer("tree");
        // The helper is listed once among the effects of its member layer. That list holds a plain
        // pointer, so destroying the helper alone would leave the layer with a dead entry.
        ASSERT_EQ(std::count(tree.AssignedEffects.begin(), tree.AssignedEffects.end(), oldHelper), 1);

        loadEffect(kind, data, &second.level, other);
        EXPECT_EQ(std::count(tree.AssignedEffects.begin(), tree.AssignedEffects.end(), oldHelper), 0)
            << "the old helper left its member before it went";
        ASSERT_EQ(other->getMemberDrawers().size(), 2u);
        for (const auto& helper : other->getMemberDrawers()) {
            // A helper loaded through a pointer has no scroll effect of its own, so the scroll
            // effect has to set this after reading its list. It must be the one in the second
            // copy.
            EXPECT_EQ(helper->getScroll(), other);
            EXPECT_EQ(helper->getGroup(), &second.layer("grove"));
        }
        // The member and the group are found by name in the second level, and the helpers keep the
        // order of the archive: tree first, then bush.
        EXPECT_EQ(other->getMemberDrawers()[0]->getMember(), &tree);
        EXPECT_EQ(other->getMemberDrawers()[1]->getMember(), &second.layer("bush"));
        EXPECT_FLOAT_EQ(other->mPosX, scroll->mPosX);
        EXPECT_FLOAT_EQ(other->mToY, scroll->mToY);
        second.play(0.5f); // the member layers update and would reach a freed helper

        // A scroll effect on a plain layer has no helpers.
        ispy::ScrollEffect plain;
        if (kind == Kind::Xml) {
            const std::string xml = saveEffect(kind, nullptr, &plain);
            // The list is written even when it is empty, with its class record and a count of 0,
            // so the load reads the same items either way.
            EXPECT_NE(xml.find("<GroupHelper class_id"), std::string::npos);
            EXPECT_NE(xml.find("<count>0</count>"), std::string::npos);
        }
    }
}

TEST(ScrollDeclaration, HelpersOfLayersThatNoLongerExistHaveNoLayerAndDrawNothing) {
    Yard first;
    ispy::LayerGroup& grove = dynamic_cast<ispy::LayerGroup&>(first.layer("grove"));
    ispy::ScrollEffect scroll;
    // A helper whose member and group bear names the loading level does not have.
    ispy::Layer stray;
    stray.setName("gone");
    ispy::LayerGroup strayGroup;
    strayGroup.setName("gone too");
    // The helper is built directly on layers that belong to no level, so the names "gone" and
    // "gone too" are all that the archive can say about them.
    ispy::GroupScrollHelper helper(scroll, stray, strayGroup);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // The pointer has the base type, so the helper is saved under its key, as an entry of a
        // list of effects would be.
        ispy::Effect* saved = &helper;
        const std::unique_ptr<ispy::Effect> loaded = throughPointer(kind, &first.level, saved);
        auto* h = dynamic_cast<ispy::GroupScrollHelper*>(loaded.get());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getMember(), nullptr);
        EXPECT_EQ(h->getGroup(), nullptr);
        // No scroll effect read this helper, so there is nobody to set the way back to it.
        // Together with the missing layers this leaves all three pointers null.
        EXPECT_EQ(h->getScroll(), nullptr);
        EXPECT_TRUE(h->isFinished());
        // A finished helper must also withstand being drawn: with no member and no group the call
        // has to return without using the null argument.
        h->draw(nullptr);
    }
    EXPECT_EQ(grove.getMembers().size(), 2u);
}

TEST(ParticleDeclaration, ALoadPlacesALinkedSystemAgainAndAPointerLoadedOneDoesNothing) {
    Yard yard;
    ispy::Layer& hill = yard.layer("hill");
    // The x values are chosen so that their sum tells which parts went in: the centre 100, the
    // offset 10 and the effect's own 4 make 114.
    hill.Graphic->setCenter(100, 50);
    hill.Graphic->mOffset = Vec2f(10, 20);
    ispy::ParticleEffect saved;
    saved.mOwner = &yard.object("crow");
    saved.mX = 4;
    saved.mY = 5;
    saved.mElapsed = 2;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::ParticleEffect loaded;
        // The alignment is not among the items of a particle effect, so the test sets it on the
        // effect that is loaded into, as it does with the delay and the wrapper.
        loaded.mAlign = ispy::ParticleEffect::kLayerAligned | ispy::ParticleEffect::kLinked;
        loaded.mStartDelay = 1;
        loaded.mWrapper = ParticlesWrapperPtr(new EmptyParticles);
        loadEffect(kind, saveEffect(kind, &yard.level, &saved), &yard.level, &loaded);
        EXPECT_EQ(loaded.getOwner(), &yard.object("crow"));
        ASSERT_NE(loaded.getWrapper()->getSystem(), nullptr);
        // The system was created without a position, so 114 shows that the load has placed it
        // again from the layer's graphic and the loaded offset of 4.
        EXPECT_FLOAT_EQ(loaded.getWrapper()->getSystem()->getX(), 100 + 10 + 4);

        // An effect made by the load gets the archived values but no particle wrapper. It has to
        // count as finished, and the update and the draw below must cope with the missing wrapper.
        const std::unique_ptr<ispy::Effect> bare = throughPointer(kind, &yard.level, &saved);
        auto* p = dynamic_cast<ispy::ParticleEffect*>(bare.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getWrapper(), nullptr);
        EXPECT_TRUE(p->isFinished());
        p->update(1);
        p->draw(nullptr);
    }
}

TEST(LevelEffectDeclarations, AClassWithoutDeclarationIsItsOwnersNameInPlace) {
    Yard yard;
    ispy::HighlightEffect highlight(&yard.object("crow"));
    const std::string xml = saveEffect(Kind::Xml, &yard.level, &highlight);
    // There is no Effect element under Item, as there is for a visibility effect: the base
    // declaration is used directly and writes just the owner's name.
    EXPECT_EQ(ser_test::elementNames(xml), "boost_serialization Item Object");
    EXPECT_NE(xml.find(">crow</Object>"), std::string::npos);
    for (Kind kind : kKinds) {
        // In place, the caller supplies the object, so no key is needed. The loaded highlight
        // starts without an owner and finds the crow by name.
        ispy::HighlightEffect loaded;
        loadEffect(kind, saveEffect(kind, &yard.level, &highlight), &yard.level, &loaded);
        EXPECT_EQ(loaded.getOwner(), &yard.object("crow"));
    }
}

// The effector-driven effects' shared base checks its class version as every body does: a
// stored version above 0 stops the load before the owner or the effector is read. The table
// holds an effect of each base chain.
TEST(LevelEffectDeclarations, TheEffectorEffectBaseRefusesANewerVersion) {
    Yard yard;
    ispy::AlphaEffect alpha;
    ispy::EnhancedMoveEffect move;
    ispy::ShakeEffect shake;
    // The alpha effect reaches the shared base directly and the enhanced move goes through
    // MoveEffect, so the check is met at different depths of the archive.
    for (ispy::Effect* saved : std::vector<ispy::Effect*>{&alpha, &move, &shake}) {
        SCOPED_TRACE(saved->getTypeName());
        // The archive names an owner, so a load that got as far as the owner would set it, and the
        // null check at the end would fail.
        saved->mOwner = &yard.object("crow");
        std::string xml = saveEffect(Kind::Xml, &yard.level, saved);
        const std::size_t at = xml.find("<EffectorEffect class_id=");
        ASSERT_NE(at, std::string::npos) << xml;
        const std::size_t version = xml.find("version=\"0\"", at);
        ASSERT_LT(version, xml.find('>', at));
        xml.replace(version, 11, "version=\"1\"");
        // An in-place load creates nothing, so the target must be of the same class as the saved
        // effect.
        std::unique_ptr<ispy::Effect> loaded(
            saved == &alpha  ? static_cast<ispy::Effect*>(new ispy::AlphaEffect)
            : saved == &move ? static_cast<ispy::Effect*>(new ispy::EnhancedMoveEffect)
                             : static_cast<ispy::Effect*>(new ispy::ShakeEffect));
        try {
            loadEffect(Kind::Xml, xml, &yard.level, loaded.get());
            ADD_FAILURE() << "loaded";
        } catch (const boost::archive::archive_exception& e) {
            EXPECT_EQ(e.code, boost::archive::archive_exception::unsupported_class_version);
        }
        // The crow is in this level and would have been found, so the null means that the load
        // stopped before the owner's name.
        EXPECT_EQ(loaded->getOwner(), nullptr);
        saved->mOwner = nullptr;
    }
}

TEST(LevelEffectDeclarations, ALoadedEffectorWithoutTargetStopsAndFinishes) {
    ispy::MoveEffect move;
    // The effector is put straight into the effect and not started, so the archive holds an
    // effector that has not been given a target.
    quendal::ser::Access::effectorOf(move) = boost::intrusive_ptr<graphic::MoveEffector>(
        new graphic::MoveEffector(0, 1, false, Vec2f(1, 2), Vec2f(3, 4)));
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        for (ispy::Effect* saved : std::vector<ispy::Effect*>{&move}) {
            std::unique_ptr<ispy::Effect> loaded = throughPointer(kind, nullptr, saved);
            auto* effect = dynamic_cast<ispy::MoveEffect*>(loaded.get());
            ASSERT_NE(effect, nullptr);
            ASSERT_NE(effect->getEffector(), nullptr);
            // The target is not restored by this load, so the effect has an effector whose target
            // is null, and the calls below have to work in that state.
            EXPECT_EQ(effect->getEffector()->mTarget, nullptr);
            // Each of the three ways to end the effect is called in turn on the same object, so
            // the later ones also meet an effect that has already ended.
            effect->stop();
            effect->finish();
            effect->terminate(false, nullptr);
        }
    }
}

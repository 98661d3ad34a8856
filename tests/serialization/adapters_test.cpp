// The shared machinery: type keys, the pointer holders, the list form, the in-place forms,
// the class-version check and the archive failures.

#include "tests/serialization/archive_test_support.h"

#include "effects/particle_graphic.h"
#include "hidden_object/ispy_button.h"
#include "scene/effect_layer.h"
#include "scene/effector_effects.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scroll_effect.h"
#include "scene/shake_effect.h"
#include "serialization/archive_levels.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_archive_exception.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

using boost::archive::archive_exception;
using ser_test::Kind;
using ser_test::kKinds;

namespace {

// Every type key of the game, as stored archives spell them.
const char* const kKeys[] = {
    "IspyTaskShower",
    "IspyTaskShower_TaskData",
    "tutorial_Sequence",
    "tutorial_FrameBase",
    "tutorial_Condition",
    "ispy_Level",
    "ispySublocationBase",
    "ispyEmbeddedIspy",
    "ispy_Layer",
    "ispy_EffectLayer",
    "ispy_SpecLayer",
    "ispy_NullLayer",
    "ispy_LayerGroup",
    "ispy_Action",
    "ispy_StartEffectAction",
    "graphic_BaseModifier",
    "graphic_SinExpand",
    "graphic_SinDiminish",
    "graphic_FullArc",
    "graphic_InvFullArc",
    "graphic_Effector",
    "graphic_AlphaEffector",
    "graphic_FloatEffector",
    "graphic_TimeModEffector",
    "graphic_MoveEffector",
    "graphic_SplineMoveEffector",
    "graphic_RelMoveEffector",
    "graphic_OffsetEffector",
    "graphic_RelRotateEffector",
    "graphic_RotateEffector",
    "graphic_ScaleEffector",
    "graphic_ScaleAdvEffector",
    "graphic_AlphaEffectorEx",
    "graphic_ColorizeEffector",
    "graphic_BlinkEffector",
    "graphic_MegaScaleEffector",
    "graphic_AnimationEffector",
    "graphic_CompositeEffector",
    "graphic_SoundEffector",
    "graphic_AnchorEffector",
    "graphic_ParticleEffector",
    "graphic_SharedImageGraphic",
    "graphic_ImageGraphic",
    "graphic_Graphic",
    "graphic_MetaGraphic",
    "graphic_ScaledText",
    "graphic_ScaledMultiLineText",
    "graphic_Rope",
    "ispy_LayerFadeEffector",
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
};

template <class Archive> bool hasPointerSerializer(const boost::serialization::extended_type_info& type) {
    return boost::archive::detail::archive_serializer_map<Archive>::find(type) != nullptr;
}

template <class T> const boost::serialization::extended_type_info& typeInfoOf() {
    return boost::serialization::singleton<
        boost::serialization::extended_type_info_typeid<T>>::get_const_instance();
}

// Every byte of the stream before the point where it is cut.
std::string truncated(const std::string& data) {
    return data.substr(0, data.size() * 2 / 3);
}

} // namespace

// The test executable is linked as the game is: the keys come from app/'s registration calls.
TEST(TypeKeys, EveryKeyFindsItsClassWithPointerSerializersForSixArchives) {
    ASSERT_EQ(std::size(kKeys), 71u);
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        const boost::serialization::extended_type_info* type =
            boost::serialization::extended_type_info::find(key);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->get_key(), key);
        EXPECT_TRUE(hasPointerSerializer<boost::archive::xml_oarchive>(*type));
        EXPECT_TRUE(hasPointerSerializer<boost::archive::xml_iarchive>(*type));
        EXPECT_TRUE(hasPointerSerializer<boost::archive::text_oarchive>(*type));
        EXPECT_TRUE(hasPointerSerializer<boost::archive::text_iarchive>(*type));
        EXPECT_TRUE(hasPointerSerializer<boost::archive::binary_oarchive>(*type));
        EXPECT_TRUE(hasPointerSerializer<boost::archive::binary_iarchive>(*type));
    }
}

// The declared types saved as members, bases, list elements or through pointers of their own
// class have no key (the holders and containers in their landed forms).
TEST(TypeKeys, TheDeclaredTypesWithoutAKeyHaveNone) {
    const boost::serialization::extended_type_info* const keyless[] = {
        &typeInfoOf<graphic::Graphic>(),
        &typeInfoOf<ispy::Object>(),
        &typeInfoOf<ispy::Object::InventoryData>(),
        &typeInfoOf<ispy::Object::DragData>(),
        &typeInfoOf<ispy::Effect>(),
        &typeInfoOf<ispy::Flags>(),
        &typeInfoOf<ispy::Flags::Variable>(),
        &typeInfoOf<ispy::NamedAction>(),
        &typeInfoOf<ispy::Level::lvlTimer>(),
        &typeInfoOf<ispy::EffectLayer::Scroller>(),
        &typeInfoOf<ispy::EffectLayer::Scrollers>(),
        &typeInfoOf<ispy::Shaker>(),
        &typeInfoOf<ispy::Shakers>(),
        &typeInfoOf<ISpyButton>(),
        &typeInfoOf<graphic::Effector::Range>(),
        &typeInfoOf<graphic::FrameAnimation>(),
        &typeInfoOf<im::NaturalCubicSpline>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::AlphaEffectorEx>>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::MoveEffector>>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::RotateEffector>>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::MoveAlongSplineEffector>>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::ScaleAdvEffector>>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::SoundEffector>>(),
        &typeInfoOf<ispy::EffectorEffect<graphic::CompositeEffector>>(),
        &typeInfoOf<ispy::EffectorEffect<ispy::ShakeEffector>>(),
        &typeInfoOf<graphic::EffectorPtr>(),
        &typeInfoOf<graphic::modifiers::ModifierPtr>(),
        &typeInfoOf<boost::intrusive_ptr<graphic::CompositeEffector>>(),
        &typeInfoOf<std::vector<graphic::EffectorPtr>>(),
        &typeInfoOf<std::list<ispy::Object*>>(),
        &typeInfoOf<std::vector<ispy::Level::lvlTimer>>(),
        &typeInfoOf<std::set<std::string, ispy::Flags::FlagCompare>>(),
        &typeInfoOf<std::map<std::string, ispy::Flags::Variable, im::istrless>>(),
        &typeInfoOf<std::pair<const std::string, ispy::Flags::Variable>>(),
        &typeInfoOf<std::vector<std::string>>(),
        &typeInfoOf<std::vector<int>>(),
        &typeInfoOf<std::vector<ispy::GroupScrollHelper*>>(),
        &typeInfoOf<std::vector<Kit::TPoint<int>>>(),
    };
    ASSERT_EQ(std::size(keyless), 38u);
    for (std::size_t i = 0; i < std::size(keyless); ++i)
        EXPECT_EQ(keyless[i]->get_key(), nullptr) << "entry " << i;
}

TEST(TypeKeys, TheGraphicKeyLoadsAnAnimatedImageGraphic) {
    const graphic::GraphicPtr saved(new graphic::AnimatedImageGraphic);
    const std::string xml = ser_test::save(Kind::Xml, saved);
    EXPECT_NE(xml.find("class_name=\"graphic_Graphic\""), std::string::npos);
    graphic::GraphicPtr loaded;
    ser_test::load(Kind::Xml, xml, loaded);
    EXPECT_NE(dynamic_cast<graphic::AnimatedImageGraphic*>(loaded.get()), nullptr);
}

TEST(IntrusivePointer, NullLoadsEmptyAndReleasesTheHeldObject) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const graphic::EffectorPtr none;
        graphic::EffectorPtr holder(new graphic::Effector);
        graphic::EffectorPtr watcher = holder; // sees the release
        ser_test::load(kind, ser_test::save(kind, none), holder);
        EXPECT_EQ(holder, nullptr);
        EXPECT_EQ(watcher->use_count(), 1);
    }
}

TEST(IntrusivePointer, ASharedModifierIsSavedOnceAndLoadsShared) {
    const graphic::modifiers::ModifierPtr arc(new graphic::modifiers::FullArc);
    std::vector<graphic::EffectorPtr> list{
        graphic::EffectorPtr(new graphic::MoveEffector(0, 1, false, {}, {}, arc)),
        graphic::EffectorPtr(new graphic::OffsetEffector(0, 1, false, {}, {}, arc))};
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        std::vector<graphic::EffectorPtr> loaded;
        const std::string data = ser_test::save(kind, list);
        ser_test::load(kind, data, loaded);
        ASSERT_EQ(loaded.size(), 2u);
        auto* first = dynamic_cast<graphic::EffectorWithTimeModifier*>(loaded[0].get());
        auto* second = dynamic_cast<graphic::EffectorWithTimeModifier*>(loaded[1].get());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->mModifier, second->mModifier);
        EXPECT_EQ(first->mModifier->use_count(), 2);
        // The key alone restores the curve.
        EXPECT_NE(dynamic_cast<graphic::modifiers::FullArc*>(first->mModifier.get()), nullptr);
        if (kind == Kind::Xml) {
            EXPECT_EQ(data.find("graphic_FullArc"), data.rfind("graphic_FullArc"));
        }
    }
}

TEST(IntrusivePointer, NoModifierSavesANullInsideModifier) {
    const graphic::EffectorPtr e(new graphic::MoveEffector(0, 1, false, {1, 2}, {3, 4}));
    const std::string xml = ser_test::save(Kind::Xml, e);
    EXPECT_NE(xml.find("<Modifier class_id"), std::string::npos);
    EXPECT_NE(xml.find("<intrusive_ptr class_id=\"-1\"></intrusive_ptr>"), std::string::npos) << xml;
    for (Kind kind : kKinds) {
        graphic::EffectorPtr loaded;
        ser_test::load(kind, ser_test::save(kind, e), loaded);
        EXPECT_EQ(static_cast<graphic::MoveEffector&>(*loaded).mModifier, nullptr);
    }
}

namespace {

struct OwnerOfUnique {
    std::unique_ptr<graphic::Effector> mHeld;
    template <class Archive> void serialize(Archive& ar, unsigned int) {
        auto holder = quendal::ser::owningPtr(mHeld);
        ar& boost::serialization::make_nvp("Prototype", holder);
    }
};

} // namespace

TEST(OwningPointer, ALoadReplacesAndDeletesTheHeldObjectAndANullEmptiesIt) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        OwnerOfUnique saved;
        saved.mHeld = std::make_unique<graphic::AlphaEffector>(1, 2, false, 10, 20);
        const std::string full = ser_test::save(kind, saved);
        OwnerOfUnique target;
        target.mHeld = std::make_unique<graphic::SoundEffector>(0, 1, false, "old");
        ser_test::load(kind, full, target); // ASan reports the old one if it is not deleted
        ASSERT_NE(dynamic_cast<graphic::AlphaEffector*>(target.mHeld.get()), nullptr);
        EXPECT_EQ(static_cast<graphic::AlphaEffector&>(*target.mHeld).mAlpha.mEnd, 20);

        const OwnerOfUnique empty;
        ser_test::load(kind, ser_test::save(kind, empty), target);
        EXPECT_EQ(target.mHeld, nullptr);
    }
    EXPECT_NE(ser_test::save(Kind::Xml, OwnerOfUnique{}).find("<t_ptr"), std::string::npos);
}

TEST(List, AnEmptyListWritesCountAndItemVersionZeroAndEmptiesTheTarget) {
    const std::vector<graphic::EffectorPtr> empty;
    const std::string xml = ser_test::save(Kind::Xml, empty);
    EXPECT_NE(xml.find("<count>0</count>"), std::string::npos);
    EXPECT_NE(xml.find("<item_version>0</item_version>"), std::string::npos);
    EXPECT_EQ(xml.find("<item>"), std::string::npos);
    for (Kind kind : kKinds) {
        std::vector<graphic::EffectorPtr> target{graphic::EffectorPtr(new graphic::Effector)};
        ser_test::load(kind, ser_test::save(kind, empty), target);
        EXPECT_TRUE(target.empty());
    }
}

namespace {

// The item as a version-3 library wrote it: the header names version 3 and the collection
// has no "item_version" (in the text form the token after the count).
template <class T> void loadAsVersion3(const T& item, T& target) {
    std::ostringstream out;
    {
        boost::archive::text_oarchive ar(out, boost::archive::no_header);
        ar << item;
    }
    std::istringstream tokens(out.str());
    std::vector<std::string> words;
    for (std::string w; tokens >> w;)
        words.push_back(w);
    ASSERT_GE(words.size(), 4u);
    ASSERT_EQ(words[3], "0"); // tracking level, version, count, item version
    words.erase(words.begin() + 3);
    std::string v3 = "22 serialization::archive 3";
    for (const std::string& w : words)
        v3 += " " + w;
    std::istringstream in(v3);
    boost::archive::text_iarchive ar(in);
    ar >> target;
}

} // namespace

TEST(List, ATextArchiveOfLibraryVersion3LoadsWithoutItemVersions) {
    const std::vector<graphic::EffectorPtr> list{graphic::EffectorPtr(new graphic::Effector(1, 2, false)),
                                                 graphic::EffectorPtr(new graphic::Effector(3, 4, true))};
    std::vector<graphic::EffectorPtr> loaded;
    loadAsVersion3(list, loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->mTimeRange.mStart, 3);
    EXPECT_TRUE(loaded[1]->mTimeRange.mForever);

    const std::vector<Kit::Point> points{{1, 2}, {3, 4}};
    std::vector<Kit::Point> loadedPoints;
    loadAsVersion3(points, loadedPoints);
    EXPECT_EQ(loadedPoints, points);
}

TEST(List, AForgedCountEndsWithTheStreamWithoutAHugeAllocation) {
    const std::vector<int> numbers{1, 2, 3};
    const std::uint64_t huge = 1000000000000ull;

    std::string text = ser_test::save(Kind::Text, numbers);
    const std::size_t at = text.find(" 3 0 1 2 3");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 2, " " + std::to_string(huge));

    std::string binary = ser_test::save(Kind::Binary, numbers);
    const std::uint64_t three = 3;
    const std::size_t countAt = binary.find(std::string(reinterpret_cast<const char*>(&three), sizeof three));
    ASSERT_NE(countAt, std::string::npos);
    binary.replace(countAt, sizeof huge, std::string(reinterpret_cast<const char*>(&huge), sizeof huge));

    for (const auto& [kind, data] : {std::pair{Kind::Text, text}, std::pair{Kind::Binary, binary}}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        std::vector<int> target;
        try {
            ser_test::load(kind, data, target);
            ADD_FAILURE() << "no input_stream_error";
        } catch (const archive_exception& e) {
            EXPECT_EQ(e.code, archive_exception::input_stream_error);
        }
        EXPECT_LE(target.capacity(), 2 * quendal::ser::kMaxReserve);
    }
}

// --- in-place forms ------------------------------------------------------------------------

namespace {

template <class T> struct InPlaceHolder {
    T* mObject;
    template <class Archive> void serialize(Archive& ar, unsigned int) {
        auto item = quendal::ser::inPlace(mObject);
        ar& boost::serialization::make_nvp("Effect", item);
    }
};

struct ListHolder {
    std::vector<graphic::Graphic*> mList;
    template <class Archive> void serialize(Archive& ar, unsigned int) {
        auto list = quendal::ser::inPlaceList(mList, "Layer");
        ar& boost::serialization::make_nvp("Layers", list);
    }
};

struct OneInt {
    int mValue = 0;
    template <class Archive> void serialize(Archive& ar, unsigned int) {
        ar& boost::serialization::make_nvp("Effect", mValue);
    }
};

// A declared class whose declaration does not name its base: no relation is registered.
class Unrelated : public graphic::Graphic {
public:
    int mValue = 0;
};

} // namespace

namespace boost::serialization {
template <class Archive> void serialize(Archive& ar, Unrelated& u, const unsigned int) {
    ar& make_nvp("Value", u.mValue);
}
} // namespace boost::serialization

BOOST_CLASS_EXPORT_GUID(Unrelated, "test_Unrelated")

TEST(InPlace, TheObjectsOwnDeclarationOrTheDeclaredOnesAndANullAsZero) {
    graphic::AnimatedImageGraphic animated;
    animated.mAnimation.mSequence = {2, 1, 0};
    animated.mCenter = Vec2f(5, 6);
    graphic::ParticleGraphic particles(nullptr);
    particles.mCenter = Vec2f(7, 8);

    const std::string animatedXml = ser_test::save(Kind::Xml, InPlaceHolder<graphic::Graphic>{&animated});
    EXPECT_NE(ser_test::elementNames(animatedXml).find("Effect Graphic Center X Y"), std::string::npos);
    EXPECT_NE(animatedXml.find("<Animation"), std::string::npos);
    const std::string particleXml = ser_test::save(Kind::Xml, InPlaceHolder<graphic::Graphic>{&particles});
    EXPECT_NE(ser_test::elementNames(particleXml).find("Effect Center X Y"), std::string::npos);
    const std::string nullXml = ser_test::save(Kind::Xml, InPlaceHolder<graphic::Graphic>{nullptr});
    EXPECT_NE(nullXml.find("<Effect>0</Effect>"), std::string::npos);
    EXPECT_EQ(nullXml.find("class_name"), std::string::npos);

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        graphic::AnimatedImageGraphic target;
        InPlaceHolder<graphic::Graphic> into{&target};
        ser_test::load(kind, ser_test::save(kind, InPlaceHolder<graphic::Graphic>{&animated}), into);
        EXPECT_EQ(target.mAnimation.mSequence, animated.mAnimation.mSequence);
        EXPECT_EQ(target.mCenter, animated.mCenter);

        graphic::ParticleGraphic particleTarget(nullptr);
        InPlaceHolder<graphic::Graphic> intoParticles{&particleTarget};
        ser_test::load(kind, ser_test::save(kind, InPlaceHolder<graphic::Graphic>{&particles}),
                       intoParticles);
        EXPECT_EQ(particleTarget.mCenter, particles.mCenter);

        InPlaceHolder<graphic::Graphic> none{nullptr};
        ser_test::load(kind, ser_test::save(kind, none), none);
        EXPECT_EQ(none.mObject, nullptr);
    }
    // A null entry in a binary archive is four bytes, as one int is.
    EXPECT_EQ(ser_test::save(Kind::Binary, InPlaceHolder<graphic::Graphic>{nullptr}).size(),
              ser_test::save(Kind::Binary, OneInt{}).size());
}

TEST(InPlace, AListIsReadIntoTheLoadingSidesObjects) {
    graphic::AnimatedImageGraphic a;
    graphic::MetaGraphic b;
    a.mXScale = 2;
    b.mRotation = 1;
    const ListHolder saved{{&a, nullptr, &b}};
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        graphic::AnimatedImageGraphic a2;
        graphic::MetaGraphic b2;
        ListHolder target{{&a2, nullptr, &b2}};
        ser_test::load(kind, ser_test::save(kind, saved), target);
        EXPECT_EQ(target.mList, (std::vector<graphic::Graphic*>{&a2, nullptr, &b2}));
        EXPECT_EQ(a2.mXScale, 2);
        EXPECT_EQ(b2.mRotation, 1);
    }
}

namespace {

struct InPlaceThenPointer {
    graphic::AnimatedImageGraphic* mInPlace;
    graphic::AnimatedImageGraphic* mPointer;
    bool mPointerFirst = false;
    template <class Archive> void serialize(Archive& ar, unsigned int) {
        auto item = quendal::ser::inPlace(mInPlace);
        if (mPointerFirst) ar& boost::serialization::make_nvp("Pointer", mPointer);
        ar& boost::serialization::make_nvp("Layer", item);
        if (!mPointerFirst) ar& boost::serialization::make_nvp("Pointer", mPointer);
    }
};

} // namespace

TEST(InPlace, ALaterPointerResolvesToTheObjectAndAnEarlierOneConflicts) {
    graphic::AnimatedImageGraphic object;
    object.mCenter = Vec2f(3, 4);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const InPlaceThenPointer saved{&object, &object};
        graphic::AnimatedImageGraphic target;
        InPlaceThenPointer loaded{&target, nullptr};
        ser_test::load(kind, ser_test::save(kind, saved), loaded);
        EXPECT_EQ(loaded.mPointer, &target);
        EXPECT_EQ(target.mCenter, object.mCenter);

        const InPlaceThenPointer conflicting{&object, &object, true};
        try {
            (void)ser_test::save(kind, conflicting);
            ADD_FAILURE() << "no pointer_conflict";
        } catch (const archive_exception& e) {
            EXPECT_EQ(e.code, archive_exception::pointer_conflict);
        }
    }
}

TEST(InPlace, AClassWithADeclarationButNoRegisteredRelationIsAnUnregisteredCast) {
    Unrelated object;
    for (Kind kind : kKinds) {
        try {
            (void)ser_test::save(kind, InPlaceHolder<graphic::Graphic>{&object});
            ADD_FAILURE() << "no unregistered_cast";
        } catch (const archive_exception& e) {
            EXPECT_EQ(e.code, archive_exception::unregistered_cast);
        }
    }
}

// --- failures ------------------------------------------------------------------------------

TEST(Failures, AStoredVersionAboveTheDeclaredOneStopsBeforeAnyItem) {
    graphic::Effector saved(1, 2, false);
    saved.mElapsed = 1.5f;
    // The effector's own class record: xml names its version in an attribute; the text form
    // has it after the header (3 tokens) and the tracking level.
    std::string xml = ser_test::save(Kind::Xml, saved);
    const std::string attribute = "<Item class_id=\"0\" tracking_level=\"1\" version=\"0\"";
    const std::size_t at = xml.find(attribute);
    ASSERT_NE(at, std::string::npos) << xml;
    xml.replace(at + attribute.size() - 2, 1, "1");

    std::istringstream tokens(ser_test::save(Kind::Text, saved));
    std::vector<std::string> words;
    for (std::string w; tokens >> w;)
        words.push_back(w);
    ASSERT_EQ(words[4], "0");
    words[4] = "1";
    std::string text;
    for (const std::string& w : words)
        text += w + " ";

    for (const auto& [kind, data] : {std::pair{Kind::Xml, xml}, std::pair{Kind::Text, text}}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        graphic::Effector target(7, 8, true);
        target.mElapsed = 9;
        try {
            ser_test::load(kind, data, target);
            ADD_FAILURE() << "no unsupported_class_version";
        } catch (const archive_exception& e) {
            EXPECT_EQ(e.code, archive_exception::unsupported_class_version);
        }
        EXPECT_EQ(target.mTimeRange.mStart, 7);
        EXPECT_EQ(target.mElapsed, 9);
    }
}

TEST(Failures, TruncatedStreamsAndRenamedElements) {
    graphic::GraphicPtr saved(new graphic::AnimatedImageGraphic);
    saved->mEffectors.push_back(graphic::EffectorPtr(new graphic::AlphaEffector(0, 1, false, 0, 255)));
    saved->mEffectors.push_back(graphic::EffectorPtr(new graphic::SoundEffector(0, 1, false, "click")));
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        graphic::GraphicPtr target;
        try {
            ser_test::load(kind, truncated(ser_test::save(kind, saved)), target);
            ADD_FAILURE() << "no input_stream_error";
        } catch (const archive_exception& e) {
            EXPECT_EQ(e.code, archive_exception::input_stream_error);
        }
    }
    std::string xml = ser_test::save(Kind::Xml, saved);
    const std::size_t at = xml.find("</Rotation>");
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, 11, "</Rotatiom>");
    graphic::GraphicPtr target;
    try {
        ser_test::load(Kind::Xml, xml, target);
        ADD_FAILURE() << "no tag mismatch";
    } catch (const boost::archive::xml_archive_exception& e) {
        EXPECT_EQ(e.code, boost::archive::xml_archive_exception::xml_archive_tag_mismatch);
    }
}

TEST(ArchiveLevels, AGuardPutsBackWhatWasThereOnEveryExit) {
    std::ostringstream out;
    boost::archive::text_oarchive ar(out);
    auto* outer = reinterpret_cast<ispy::Level*>(0x10);
    auto* inner = reinterpret_cast<ispy::Level*>(0x20);
    EXPECT_EQ(quendal::ser::levelOf(ar), nullptr);
    {
        quendal::ser::ArchiveLevelGuard a(ar, outer);
        // Another static type of the same archive finds the same entry.
        EXPECT_EQ(quendal::ser::levelOf(static_cast<boost::archive::detail::basic_oarchive&>(ar)), outer);
        try {
            quendal::ser::ArchiveLevelGuard b(ar, inner);
            EXPECT_EQ(quendal::ser::levelOf(ar), inner);
            throw 1;
        } catch (int) {
        }
        EXPECT_EQ(quendal::ser::levelOf(ar), outer);
    }
    EXPECT_TRUE(quendal::ser::archiveLevels().empty());
}

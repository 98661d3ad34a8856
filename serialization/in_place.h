#pragma once

// The in-place forms: a pointer or a list of pointers whose targets the loading side already
// holds, written as the targets' data with no type key, count or presence marker. A null
// entry is the integer 0 (the element's text in xml). Loading reads into the objects the
// pointers already point to and creates nothing.
//
// The object goes through the declaration of its own (most-derived) class when that class
// has one registered for the archive, converted through the registered base relations; else
// through the declaration of the pointer's declared class. It keeps the library's object id,
// so a later pointer to it resolves to it.

#include "serialization/adapters.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_oserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_oserializer.hpp>
#include <boost/archive/detail/iserializer.hpp>
#include <boost/archive/detail/oserializer.hpp>
#include <boost/serialization/extended_type_info_typeid.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/void_cast.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quendal::ser {

template <class T> struct InPlace {
    T* mObject;

    template <class Archive> void save(Archive& ar, unsigned int) const {
        using namespace boost::archive::detail;
        if (mObject == nullptr) {
            const int zero = 0;
            boost::archive::save_access::save_primitive(ar, zero);
            return;
        }
        const boost::serialization::extended_type_info& declared = boost::serialization::singleton<
            boost::serialization::extended_type_info_typeid<T>>::get_const_instance();
        const boost::serialization::extended_type_info* actual =
            boost::serialization::singleton<
                boost::serialization::extended_type_info_typeid<T>>::get_const_instance()
                .get_derived_extended_type_info(*mObject);
        const basic_oserializer* serializer = nullptr;
        const void* object = mObject;
        if (actual != nullptr && *actual != declared) {
            const auto* pointerSerializer =
                static_cast<const basic_pointer_oserializer*>(archive_serializer_map<Archive>::find(*actual));
            if (pointerSerializer != nullptr) {
                object = boost::serialization::void_downcast(*actual, declared, mObject);
                if (object == nullptr)
                    boost::serialization::throw_exception(boost::archive::archive_exception(
                        boost::archive::archive_exception::unregistered_cast));
                serializer = &pointerSerializer->get_basic_serializer();
            }
        }
        if (serializer == nullptr) {
            object = mObject;
            serializer = &boost::serialization::singleton<oserializer<Archive, T>>::get_const_instance();
        }
        ar.save_object(object, *serializer);
    }

    template <class Archive> void load(Archive& ar, unsigned int) {
        using namespace boost::archive::detail;
        if (mObject == nullptr) {
            int zero = 0;
            boost::archive::load_access::load_primitive(ar, zero);
            return;
        }
        const boost::serialization::extended_type_info& declared = boost::serialization::singleton<
            boost::serialization::extended_type_info_typeid<T>>::get_const_instance();
        const boost::serialization::extended_type_info* actual =
            boost::serialization::singleton<
                boost::serialization::extended_type_info_typeid<T>>::get_const_instance()
                .get_derived_extended_type_info(*mObject);
        const basic_iserializer* serializer = nullptr;
        void* object = mObject;
        if (actual != nullptr && *actual != declared) {
            const auto* pointerSerializer =
                static_cast<const basic_pointer_iserializer*>(archive_serializer_map<Archive>::find(*actual));
            if (pointerSerializer != nullptr) {
                object = const_cast<void*>(boost::serialization::void_downcast(*actual, declared, mObject));
                if (object == nullptr)
                    boost::serialization::throw_exception(boost::archive::archive_exception(
                        boost::archive::archive_exception::unregistered_cast));
                serializer = &pointerSerializer->get_basic_serializer();
            }
        }
        if (serializer == nullptr) {
            object = mObject;
            serializer = &boost::serialization::singleton<iserializer<Archive, T>>::get_const_instance();
        }
        ar.load_object(object, *serializer);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// Every entry of a list the loading side holds, each under the entry tag; nothing for the
// list itself. Loading reads as many entries as the list holds.
template <class T> struct InPlaceList {
    std::vector<T*>& mList;
    const char* mEntryTag;

    template <class Archive> void serialize(Archive& ar, unsigned int) {
        for (T* entry : mList) {
            InPlace<T> item{entry};
            ar& boost::serialization::make_nvp(mEntryTag, item);
        }
    }
};

// The same over any list of the scene's own entries, raw or owning pointers alike (an action
// list, an effect list of owned effects, a frame's conditions).
template <class T, class Range> struct InPlaceRange {
    Range& mList;
    const char* mEntryTag;

    template <class Archive> void serialize(Archive& ar, unsigned int) {
        for (const auto& entry : mList) {
            InPlace<T> item{pointerOf(entry)};
            ar& boost::serialization::make_nvp(mEntryTag, item);
        }
    }

private:
    template <class U> static T* pointerOf(U* entry) { return entry; }
    template <class U, class D> static T* pointerOf(const std::unique_ptr<U, D>& entry) {
        return entry.get();
    }
};

template <class T> [[nodiscard]] InPlace<T> inPlace(T* object) {
    return InPlace<T>{object};
}

template <class T> [[nodiscard]] InPlaceList<T> inPlaceList(std::vector<T*>& list, const char* entryTag) {
    return InPlaceList<T>{list, entryTag};
}

template <class T, class Range>
[[nodiscard]] InPlaceRange<T, Range> inPlaceEach(Range& list, const char* entryTag) {
    return InPlaceRange<T, Range>{list, entryTag};
}

} // namespace quendal::ser

// The wrappers carry no class information and no object id of their own, in both their plain
// and const forms: xml would otherwise put two sets of class attributes on one element.
namespace boost::serialization {

#define QUENDAL_SER_INLINE_WRAPPER(Wrapper)                                                                  \
    template <class T> struct implementation_level_impl<Wrapper<T>> {                                        \
        typedef mpl::integral_c_tag tag;                                                                     \
        typedef mpl::int_<object_serializable> type;                                                         \
        BOOST_STATIC_CONSTANT(int, value = object_serializable);                                             \
    };                                                                                                       \
    template <class T>                                                                                       \
    struct implementation_level_impl<const Wrapper<T>> : implementation_level_impl<Wrapper<T>> {};           \
    template <class T> struct tracking_level_impl<Wrapper<T>> {                                              \
        typedef mpl::integral_c_tag tag;                                                                     \
        typedef mpl::int_<track_never> type;                                                                 \
        BOOST_STATIC_CONSTANT(int, value = track_never);                                                     \
    };                                                                                                       \
    template <class T> struct tracking_level_impl<const Wrapper<T>> : tracking_level_impl<Wrapper<T>> {};

QUENDAL_SER_INLINE_WRAPPER(quendal::ser::InPlace)
QUENDAL_SER_INLINE_WRAPPER(quendal::ser::InPlaceList)

template <class T, class Range> struct implementation_level_impl<quendal::ser::InPlaceRange<T, Range>> {
    typedef mpl::integral_c_tag tag;
    typedef mpl::int_<object_serializable> type;
    BOOST_STATIC_CONSTANT(int, value = object_serializable);
};
template <class T, class Range>
struct implementation_level_impl<const quendal::ser::InPlaceRange<T, Range>>
    : implementation_level_impl<quendal::ser::InPlaceRange<T, Range>> {};
template <class T, class Range> struct tracking_level_impl<quendal::ser::InPlaceRange<T, Range>> {
    typedef mpl::integral_c_tag tag;
    typedef mpl::int_<track_never> type;
    BOOST_STATIC_CONSTANT(int, value = track_never);
};
template <class T, class Range>
struct tracking_level_impl<const quendal::ser::InPlaceRange<T, Range>>
    : tracking_level_impl<quendal::ser::InPlaceRange<T, Range>> {};

#undef QUENDAL_SER_INLINE_WRAPPER

} // namespace boost::serialization

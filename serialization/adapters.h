#pragma once

// The shared forms of the declarations: the class-version check, the inline adapters (float
// and integer points, rectangles, colours, fonts by name), the intrusive and owning pointer
// holders and the bounded collection form. Every declaration unit includes this header and
// no other collection header of the library, so one rule serves every std::vector.

#include "base/basic_counted.h"
#include "base/color.h"
#include "base/geometry.h"
#include "game/vectors.h"
#include "serialization/archives.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/detail/iserializer.hpp>
#include <boost/archive/detail/oserializer.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/throw_exception.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Kit {
class Font;
}

namespace quendal::ser {

// Boost 1.74 compiles its own test of the stored class version out, so every load body
// starts with this: a stored version above the declared one stops the load before any item
// of the class is read.
template <class T, class Archive> void checkVersion(const Archive&, unsigned int storedVersion) {
    if constexpr (Archive::is_loading::value) {
        if (storedVersion > static_cast<unsigned int>(boost::serialization::version<T>::value))
            boost::serialization::throw_exception(boost::archive::archive_exception(
                boost::archive::archive_exception::unsupported_class_version));
    }
}

// A list reserves at most this many elements whatever its stored count says; the rest grows
// element by element, so a forged count ends with the stream instead of a huge allocation.
inline constexpr std::size_t kMaxReserve = 4096;

// Objects a pointer load has constructed and no holder has taken yet. When a load fails
// half-way the library neither returns nor deletes them; the holder adapter deletes those
// its own load created, so a broken archive leaks nothing. One list per thread: a load runs
// on the thread that opened the archive.
void notePending(const boost::basic_counted* object);
[[nodiscard]] std::size_t pendingMark();
// Forgets the object (a holder took it).
void adoptPending(const boost::basic_counted* object);
// Deletes every object noted after the mark, newest first.
void dropPendingSince(std::size_t mark);

// The same for objects that are not reference counted (scene effects and layers): noted with
// the function that deletes them, and looked up by the address they were noted under (always
// a pointer to the same class: the effect base or the layer base).
void notePendingWith(const void* object, void (*destroy)(const void*));
void adoptPendingAt(const void* object);
// Whether the object was noted after the mark and no holder has taken it yet: a pointer load
// created it just now, rather than finding an object loaded before.
[[nodiscard]] bool isPendingSince(std::size_t mark, const void* object);
template <class Base> void notePendingObject(const Base* object) {
    notePendingWith(object, [](const void* p) { delete static_cast<const Base*>(p); });
}

// The font adapter's two sides: the application's name for the font ("" when it has none or
// there is no application) and a new copy of the font the application resolves for a name
// (null without an application).
[[nodiscard]] std::string fontNameOf(Kit::Font* font);
[[nodiscard]] Kit::Font* fontCopyFor(const std::string& name);

// A font held and owned through a raw pointer, written as its registered name directly
// inside the member's element.
struct FontByName {
    Kit::Font*& mFont;

    template <class Archive> void save(Archive& ar, unsigned int) const {
        const std::string name = fontNameOf(mFont);
        boost::archive::save_access::save_primitive(ar, name);
    }
    template <class Archive> void load(Archive& ar, unsigned int) {
        std::string name;
        // The name is no item of its own, so the binary archive's bounded reader is called here.
        if constexpr (std::is_same_v<Archive, boost::archive::binary_iarchive>)
            loadBoundedString(ar, name);
        else
            boost::archive::load_access::load_primitive(ar, name);
        deleteFont();
        if (!name.empty()) mFont = fontCopyFor(name);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    void deleteFont();
};

// The owning pointer form ("t_ptr") over the holder a class has: a std::unique_ptr owns
// outright, an intrusive handle holds one reference.
template <class Holder> struct OwningPtr {
    Holder& mHolder;

    template <class Archive> void save(Archive& ar, unsigned int) const {
        auto* p = mHolder.get();
        ar << boost::serialization::make_nvp("t_ptr", p);
    }
    template <class Archive> void load(Archive& ar, unsigned int) {
        using T = typename Holder::element_type;
        T* p = nullptr;
        const std::size_t mark = pendingMark();
        try {
            ar >> boost::serialization::make_nvp("t_ptr", p);
        } catch (...) {
            dropPendingSince(mark);
            throw;
        }
        if (p != nullptr) adoptPending(p);
        // The very object just loaded (a back reference to the held one) stays.
        if (p == mHolder.get()) return;
        if constexpr (std::is_same_v<Holder, std::unique_ptr<T>>)
            mHolder.reset(p);
        else
            mHolder = Holder(p);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

template <class Holder> [[nodiscard]] OwningPtr<Holder> owningPtr(Holder& holder) {
    return OwningPtr<Holder>{holder};
}

} // namespace quendal::ser

namespace boost::serialization {

// --- inline adapters -------------------------------------------------------------------------

template <class Archive> void serialize(Archive& ar, Vec2f& v, const unsigned int) {
    ar& make_nvp("X", v.x);
    ar& make_nvp("Y", v.y);
}

template <class Archive> void serialize(Archive& ar, Kit::TPoint<int>& p, const unsigned int) {
    ar& make_nvp("X", p.mX);
    ar& make_nvp("Y", p.mY);
}

template <class Archive> void serialize(Archive& ar, Kit::Rect& r, const unsigned int) {
    ar& make_nvp("X", r.mX);
    ar& make_nvp("Y", r.mY);
    ar& make_nvp("Width", r.mWidth);
    ar& make_nvp("Height", r.mHeight);
}

template <class Archive> void serialize(Archive& ar, Kit::Color& c, const unsigned int) {
    ar& make_nvp("R", c.mRed);
    ar& make_nvp("G", c.mGreen);
    ar& make_nvp("B", c.mBlue);
    ar& make_nvp("A", c.mAlpha);
}

// --- intrusive pointer -----------------------------------------------------------------------
// The raw pointer under "intrusive_ptr"; the count is never written. Loading takes one
// reference to the loaded object, then lets go of the one held before.

template <class Archive, class T>
void save(Archive& ar, const boost::intrusive_ptr<T>& holder, const unsigned int) {
    T* p = holder.get();
    ar << make_nvp("intrusive_ptr", p);
}

template <class Archive, class T>
void load(Archive& ar, boost::intrusive_ptr<T>& holder, const unsigned int) {
    T* p = nullptr;
    const std::size_t mark = quendal::ser::pendingMark();
    try {
        ar >> make_nvp("intrusive_ptr", p);
    } catch (...) {
        quendal::ser::dropPendingSince(mark);
        throw;
    }
    if (p != nullptr) quendal::ser::adoptPending(p);
    boost::intrusive_ptr<T> loaded(p);
    holder.swap(loaded);
}

template <class Archive, class T>
void serialize(Archive& ar, boost::intrusive_ptr<T>& holder, const unsigned int version) {
    split_free(ar, holder, version);
}

// --- collections -----------------------------------------------------------------------------
// "count", "item_version" (only above library version 3 on load) and one "item" per element.
// Where the archive writes arrays in one block (numbers in binary archives) the elements
// follow the count as one block, with no "item_version".

template <class Archive, class T>
inline constexpr bool kBlockForm =
    boost::serialization::use_array_optimization<Archive>::template apply<T>::type::value;

template <class Archive, class T, class Allocator>
void save(Archive& ar, const std::vector<T, Allocator>& list, const unsigned int) {
    const collection_size_type count(list.size());
    ar << make_nvp("count", count);
    if constexpr (kBlockForm<Archive, T>) {
        if (!list.empty()) ar << make_array<const T, collection_size_type>(list.data(), count);
    } else {
        const item_version_type itemVersion(version<T>::value);
        ar << make_nvp("item_version", itemVersion);
        for (const T& element : list)
            ar << make_nvp("item", element);
    }
}

template <class Archive, class T, class Allocator>
void load(Archive& ar, std::vector<T, Allocator>& list, const unsigned int) {
    list.clear();
    collection_size_type count(0);
    ar >> make_nvp("count", count);
    const std::size_t total = count;
    if constexpr (kBlockForm<Archive, T>) {
        // Block by block: a forged count fails at the end of the stream, not in the allocator.
        while (list.size() < total) {
            const std::size_t at = list.size();
            const std::size_t n = std::min(total - at, quendal::ser::kMaxReserve);
            list.resize(at + n);
            ar >> make_array<T, collection_size_type>(list.data() + at, collection_size_type(n));
        }
    } else {
        item_version_type itemVersion(0);
        if (boost::archive::library_version_type(3) < ar.get_library_version())
            ar >> make_nvp("item_version", itemVersion);
        list.reserve(std::min(total, quendal::ser::kMaxReserve));
        for (std::size_t i = 0; i < total; ++i) {
            T element{};
            ar >> make_nvp("item", element);
            list.push_back(element);
            ar.reset_object_address(&list.back(), &element);
        }
    }
}

template <class Archive, class T, class Allocator>
void serialize(Archive& ar, std::vector<T, Allocator>& list, const unsigned int version) {
    split_free(ar, list, version);
}

// A std::list in the same element form ("count", "item_version", one "item" each); nothing is
// allocated ahead of the stored elements.
template <class Archive, class T, class Allocator>
void save(Archive& ar, const std::list<T, Allocator>& list, const unsigned int) {
    const collection_size_type count(list.size());
    ar << make_nvp("count", count);
    const item_version_type itemVersion(version<T>::value);
    ar << make_nvp("item_version", itemVersion);
    for (const T& element : list)
        ar << make_nvp("item", element);
}

template <class Archive, class T, class Allocator>
void load(Archive& ar, std::list<T, Allocator>& list, const unsigned int) {
    list.clear();
    collection_size_type count(0);
    ar >> make_nvp("count", count);
    const std::size_t total = count;
    item_version_type itemVersion(0);
    if (boost::archive::library_version_type(3) < ar.get_library_version())
        ar >> make_nvp("item_version", itemVersion);
    for (std::size_t i = 0; i < total; ++i) {
        T element{};
        ar >> make_nvp("item", element);
        list.push_back(element);
        ar.reset_object_address(&list.back(), &element);
    }
}

template <class Archive, class T, class Allocator>
void serialize(Archive& ar, std::list<T, Allocator>& list, const unsigned int version) {
    split_free(ar, list, version);
}

} // namespace boost::serialization

BOOST_CLASS_IMPLEMENTATION(Vec2f, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(Vec2f, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(Kit::TPoint<int>, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(Kit::TPoint<int>, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(Kit::Rect, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(Kit::Rect, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(Kit::Color, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(Kit::Color, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(quendal::ser::FontByName, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(quendal::ser::FontByName, boost::serialization::track_never)

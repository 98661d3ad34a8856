#pragma once

// The six archive classes every declaration serves. They are included before any export
// macro: BOOST_CLASS_EXPORT_IMPLEMENT instantiates the pointer serializers only for the
// archives whose headers it has seen.

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/throw_exception.hpp>

#include <cstddef>
#include <string>
#include <utility>

namespace quendal::ser {

// The library's reader of a string in a binary archive sizes the string by its stored length
// before reading it, so a forged length asked for that much memory at once. The strings the
// declarations hold (sound ids, texts, font names) are short: a stored length above a mebibyte is
// refused before anything is allocated, and a shorter one that the stream cannot fill ends the
// load as the library's own reader does. The form on disk is the library's: the length's bytes,
// then the characters.
inline void loadBoundedString(boost::archive::binary_iarchive& ar, std::string& value) {
    constexpr std::size_t kMaxStoredString = std::size_t{1} << 20;
    std::size_t length = 0;
    ar.load_binary(&length, sizeof length);
    if (length > kMaxStoredString)
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    std::string text(length, '\0');
    if (length > 0) ar.load_binary(text.data(), length);
    value = std::move(text);
}

} // namespace quendal::ser

namespace boost::serialization {

// A bool is one byte in a binary archive, and the library reads that byte straight into the
// bool: any value but 0 or 1 (a damaged or forged archive) then makes the bool's value
// undefined. Every declared bool is an item, so this overload of the item's form reads the byte
// as a byte and refuses any other value.
inline void serialize(boost::archive::binary_iarchive& ar, nvp<bool>& item, const unsigned int /*version*/) {
    unsigned char byte = 0;
    ar.load_binary(&byte, 1);
    if (byte > 1)
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    item.value() = byte != 0;
}

// Every declared string is an item: in a binary archive it is read by the bounded reader above.
inline void serialize(boost::archive::binary_iarchive& ar, nvp<std::string>& item,
                      const unsigned int /*version*/) {
    quendal::ser::loadBoundedString(ar, item.value());
}

} // namespace boost::serialization

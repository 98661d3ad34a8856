#pragma once

// The six archive classes every declaration serves. They are included before any export
// macro: BOOST_CLASS_EXPORT_IMPLEMENT instantiates the pointer serializers only for the
// archives whose headers it has seen.

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

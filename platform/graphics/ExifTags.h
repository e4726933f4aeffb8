#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <exiv2/exiv2.hpp>

#include "platform/foundation/PlistValue.h"

// What the image-property dictionaries (ExifProperties.h) share between reading and writing: the table of
// keys and their EXIF tags, and the text form a value takes for exiv2. Kept out of the reading and the writing
// so that a tag added once is read and written the same way.
namespace exifproperties {

enum class Kind {
    Text,
    Integer,
    IntegerArray,   // always an array, even of one (ISOSpeedRatings)
    Real,
    RealArray,
    Version,         // four undefined digits "0232" <-> [2, 3, 2]
    ByteArray,       // bytes <-> array of integers (GPSVersion; also from "2.2.0.0")
    GPSCoordinate,   // degrees, minutes, seconds <-> decimal degrees
    GPSTime,         // hours, minutes, seconds <-> "HH:mm:ss.SS"
};

struct Tag {
    const char* dictionary;
    const char* key;
    const char* exiv2Key;
    Kind kind;
};

// Every key the dictionaries have an EXIF tag for (ExifTags.cpp).
std::span<const Tag> tags();
// The tag of a key in one of the dictionaries, or null when EXIF has none for it.
const Tag* findTag(const std::string& dictionary, const std::string& key);

// The value in the tag's own EXIF type, or null when it does not fit the tag. The one rule for both ways: the
// writer leaves out what does not fit, and the reader keeps nothing that does not, so a copy of a photo written
// from what was read from it loses nothing.
std::unique_ptr<Exiv2::Value> exiv2Value(const Tag& tag, const plist::Value& value);

// Values as the writer gives them to exiv2 (ExifValueText.cpp).
// A plist number, or a text that is one.
std::optional<double> numberOf(const plist::Value& value);
// The exiv2 text form of a property value for a tag, or nullopt when the value does not fit the tag.
std::optional<std::string> exiv2Text(const plist::Value& value, Kind kind);

}

// Reading the image-property dictionaries from exiv2's EXIF and XMP data: each tag of the table becomes its
// key's value, and our XMP namespace's keys come back in {Exif}. Apart from the writing
// (ExifPropertiesWriting.cpp) because a reader must take whatever a photo holds, damaged or crafted, where the
// writer only ever writes what it checked.

#include "platform/graphics/ExifProperties.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/foundation/Utf8.h"
#include "platform/graphics/ExifTags.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace exifproperties {

namespace {

std::optional<double> rationalValue(const Exiv2::Value& value, long index)
{
    Exiv2::Rational r = value.toRational(index);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

// Unsigned rationals come back through a signed pair: read the 32 bits as unsigned again.
std::optional<double> unsignedRationalValue(const Exiv2::Value& value, long index)
{
    if (value.typeId() != Exiv2::unsignedRational)
        return rationalValue(value, index);
    Exiv2::Rational r = value.toRational(index);
    if (r.second == 0)
        return std::nullopt;
    return double(uint32_t(r.first)) / double(uint32_t(r.second));
}

std::string trimmedText(const Exiv2::Value& value)
{
    std::string text = value.toString();
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    // EXIF text is any bytes; one that is not UTF-8 was most likely written in Latin-1.
    return utf8::isValid(text) ? text : utf8::fromLatin1(text);
}

std::string formatSeconds(const Exiv2::Value& value)
{
    Exiv2::Rational r = value.toRational(2);
    uint32_t num = uint32_t(r.first), den = uint32_t(r.second);
    int decimals = 0;
    for (uint32_t d = den; d > 1 && d % 10 == 0; d /= 10)
        ++decimals;
    bool powerOfTen = den > 0 && std::pow(10.0, decimals) == double(den);
    double seconds = double(num) / den;
    if (!powerOfTen)
        decimals = seconds == std::floor(seconds) ? 0 : 2;
    char text[32];
    std::snprintf(text, sizeof text, "%0*.*f", decimals ? decimals + 3 : 2, decimals, seconds);
    return text;
}

std::optional<plist::Value> readValue(const Exiv2::Value& value, Kind kind)
{
    long count = value.count();
    if (count == 0)
        return std::nullopt;
    switch (kind) {
    case Kind::Text: return plist::Value(trimmedText(value));
    case Kind::Integer: return plist::Value(int64_t(value.toLong(0)));
    case Kind::IntegerArray:
    case Kind::ByteArray: {
        plist::Array array;
        for (long i = 0; i < count; ++i)
            array.emplace_back(int64_t(value.toLong(i)));
        return plist::Value(std::move(array));
    }
    case Kind::Real:
        if (auto v = unsignedRationalValue(value, 0))
            return plist::Value(*v);
        return std::nullopt;
    case Kind::RealArray: {
        plist::Array array;
        for (long i = 0; i < count; ++i)
            if (auto v = unsignedRationalValue(value, i))
                array.emplace_back(*v);
        return plist::Value(std::move(array));
    }
    case Kind::Version: {
        if (count != 4)
            return std::nullopt;
        auto digit = [&](long i) { return int64_t(value.toLong(i) - '0'); };
        return plist::Value(plist::Array{digit(0) * 10 + digit(1), digit(2), digit(3)});
    }
    case Kind::GPSCoordinate: {
        if (count != 3)
            return std::nullopt;
        auto d = unsignedRationalValue(value, 0), m = unsignedRationalValue(value, 1),
             s = unsignedRationalValue(value, 2);
        if (!d || !m || !s)
            return std::nullopt;
        // A crafted photo can store signed terms, or terms beyond 180 degrees, which the writer's rule leaves out.
        return plist::Value(*d + *m / 60 + *s / 3600);
    }
    case Kind::GPSTime: {
        if (count != 3)
            return std::nullopt;
        auto h = unsignedRationalValue(value, 0), m = unsignedRationalValue(value, 1),
             s = unsignedRationalValue(value, 2);
        // A crafted photo can hold any 32-bit terms; the writer's rule leaves out a time outside the day.
        if (!h || !m || !s)
            return std::nullopt;
        char text[64];
        std::snprintf(text, sizeof text, "%02lld:%02lld:", static_cast<long long>(*h), static_cast<long long>(*m));
        return plist::Value(std::string(text) + formatSeconds(value));
    }
    }
    return std::nullopt;
}

}

using namespace ImageProperty;

plist::Dict read(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    plist::Dict properties;
    for (const Tag& tag : tags()) {
        auto it = exif.findKey(Exiv2::ExifKey(tag.exiv2Key));
        if (it == exif.end())
            continue;
        // A value no copy could hold (a 16-bit count stored as 32 bits, a version of other bytes than digits) is
        // none, rather than one a saved copy drops.
        if (auto value = readValue(it->value(), tag.kind); value && exiv2Value(tag, *value)) {
            plist::Value& dictionary = properties[tag.dictionary];
            if (!dictionary.isDict())
                dictionary = plist::Dict{};
            (*dictionary.dictPtr())[tag.key] = std::move(*value);
        }
    }
    for (const auto& datum : xmp) {
        if (datum.groupName() != exiv2support::kCustomPrefix)
            continue;
        plist::Value& dictionary = properties[ExifDictionary];
        if (!dictionary.isDict())
            dictionary = plist::Dict{};
        (*dictionary.dictPtr())[datum.tagName()] = datum.toString();
    }
    // Looked up without operator[], which would leave a null {TIFF} behind in a photo that has none.
    if (auto tiff = properties.find(TIFFDictionary); tiff != properties.end() && tiff->second.isDict()) {
        plist::Dict& dictionary = *tiff->second.dictPtr();
        if (auto orientation = dictionary.find(TIFFOrientation); orientation != dictionary.end()) {
            // Eight orientations exist: any other number is none (and a copy written would leave it out).
            const int64_t* n = orientation->second.integerPtr();
            if (n && *n >= 1 && *n <= 8)
                properties[Orientation] = orientation->second;
            else
                dictionary.erase(orientation);
        }
        if (dictionary.empty())
            properties.erase(tiff);
    }
    return properties;
}

}

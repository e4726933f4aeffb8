// Writing the image-property dictionaries into exiv2's EXIF and XMP data, key by key: a key of the table
// becomes its tag, an {Exif} key without one our XMP namespace's text, anything else is logged and left out.

#include "platform/graphics/ExifProperties.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/Log.h"
#include "platform/graphics/ExifTags.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace exifproperties {

using namespace ImageProperty;

namespace {

// Builds the full key under our namespace: "LensNote" becomes "Xmp.", the prefix, then
// ".LensNote". read() matches these entries by group name and gives back the tag name, so the key
// comes back unchanged.
std::string customXmpKey(const std::string& key)
{
    return std::string("Xmp.") + exiv2support::kCustomPrefix + "." + key;
}

// XML names without the dot, which exiv2 takes as a path separator.
bool isUsableXmpName(const std::string& key)
{
    // The first character must be a letter or underscore, and the rest letters, digits, "_" or
    // "-", so "2nd" and "a.b" are refused. The casts stop bytes above 127 from reaching the
    // <cctype> tests as negative values, which those functions do not accept.
    if (key.empty() || !(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_'))
        return false;
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// A null value erases the tag, and does nothing when the tag is absent. A value exiv2Value refuses
// is logged and the tag is left as it was. Otherwise operator[] creates the entry or overwrites
// it.
void setTag(Exiv2::ExifData& exif, const Tag& tag, const plist::Value& value)
{
    Exiv2::ExifKey key(tag.exiv2Key);
    if (value.isNull()) {
        if (auto it = exif.findKey(key); it != exif.end())
            exif.erase(it);
        return;
    }
    auto exivValue = exiv2Value(tag, value);
    if (!exivValue) {
        zlog::warning("image property ", tag.dictionary, " ", tag.key, " left out: its value does not fit the tag");
        return;
    }
    exif[tag.exiv2Key].setValue(exivValue.get());
}

void setCustom(Exiv2::XmpData& xmp, const std::string& key, const plist::Value& value)
{
    if (!isUsableXmpName(key)) {
        zlog::warning("image property {Exif} ", key, " left out: not usable as an XMP name");
        return;
    }
    // The old entry is erased before the kind is checked, so a null value, or a value that is then
    // refused, leaves no stale text behind.
    Exiv2::XmpKey xmpKey(customXmpKey(key));
    if (auto it = xmp.findKey(xmpKey); it != xmp.end())
        xmp.erase(it);
    if (value.isNull())
        return;
    if (auto text = value.stringPtr())
        xmp[xmpKey.key()] = *text;
    else if (value.isInteger())
        xmp[xmpKey.key()] = std::to_string(*value.integerPtr());
    else if (auto n = value.realPtr()) {
        // %.17g keeps enough digits for the double to read back exactly, e.g. 0.1 is written as
        // 0.10000000000000001.
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", *n);
        xmp[xmpKey.key()] = std::string(text);
    } else
        zlog::warning("image property {Exif} ", key, " left out: only texts and numbers are kept");
}

// A negative coordinate or altitude becomes its size and a reference, as EXIF stores them.
plist::Dict gpsWithReferences(plist::Dict gps)
{
    // Only keys that hold a number are changed. A negative value always sets the negative
    // reference, overriding any given one. A positive value keeps a given reference and adds the
    // positive one only when none exists. E.g. latitude -33.5 becomes GPSLatitudeRef "S" with
    // latitude 33.5.
    auto signToReference = [&](const char* key, const char* refKey, plist::Value negativeRef,
                               plist::Value positiveRef) {
        auto it = gps.find(key);
        if (it == gps.end())
            return;
        auto number = numberOf(it->second);
        if (!number)
            return;
        if (*number < 0)
            gps[refKey] = negativeRef;
        else if (!gps.count(refKey))
            gps[refKey] = positiveRef;
        it->second = std::abs(*number);
    };
    signToReference(GPSLatitude, GPSLatitudeRef, "S", "N");
    signToReference(GPSLongitude, GPSLongitudeRef, "W", "E");
    signToReference(GPSAltitude, GPSAltitudeRef, 1, 0);
    return gps;
}

// erase returns the next iterator, so the loop never steps forward from an erased one.
void eraseGroup(Exiv2::ExifData& exif, const std::string& group)
{
    for (auto it = exif.begin(); it != exif.end();)
        it = it->groupName() == group ? exif.erase(it) : std::next(it);
}

}

int orientationIn(const plist::Dict& properties)
{
    plist::Value all(properties);
    // The first candidate holding a number from 1 to 8 wins: a top-level 9 with a {TIFF} 6 gives
    // 6.
    for (const plist::Value* candidate :
         {&all[Orientation], &all[TIFFDictionary][TIFFOrientation], &all[ExifDictionary][Orientation]}) {
        if (auto n = numberOf(*candidate); n && *n >= 1 && *n <= 8)
            return int(*n);
    }
    return 0;
}

void write(const plist::Dict& properties, Exiv2::ExifData& exif, Exiv2::XmpData& xmp)
{
    exiv2support::initialize();
    for (const char* dictionaryKey : {TIFFDictionary, ExifDictionary, GPSDictionary}) {
        auto found = properties.find(dictionaryKey);
        if (found == properties.end())
            continue;
        const plist::Dict* given = found->second.dictPtr();
        if (!given) {
            zlog::warning("image property ", dictionaryKey, " left out: not a dictionary");
            continue;
        }
        plist::Dict dictionary = *given;
        if (dictionaryKey == std::string(GPSDictionary)) {
            // Every GPS tag is removed before the new ones are set, so no tag from an earlier fix
            // survives beside the new values.
            eraseGroup(exif, "GPSInfo");
            dictionary = gpsWithReferences(std::move(dictionary));
        }
        for (const auto& [key, value] : dictionary) {
            if (key == Orientation)
                continue;   // written once below
            if (const Tag* tag = findTag(dictionaryKey, key))
                setTag(exif, *tag, value);
            else if (dictionaryKey == std::string(ExifDictionary))
                setCustom(xmp, key, value);
            else
                zlog::warning("image property ", dictionaryKey, " ", key, " left out: no such tag");
        }
    }
    // Written once, after all dictionaries, as a 16-bit value; when orientationIn gives 0 this
    // writes nothing.
    if (int orientation = orientationIn(properties))
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
}

}

#include "platform/av/capture/DngExifDirectory.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/av/capture/TiffNumbers.h"
#include "platform/graphics/ExifTags.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace av::dng {

namespace {

// A TIFF field type: exiv2 numbers the types of EXIF values as TIFF does, from BYTE (1) to DOUBLE (12).
bool isTiffType(Exiv2::TypeId type) { return type >= Exiv2::unsignedByte && type <= Exiv2::tiffDouble; }

}

plist::Data exifDirectory(const plist::Dict& exif, uint32_t offset, bool bigEndian)
{
    // The entries by tag, as a directory lists them.
    std::map<uint16_t, std::unique_ptr<Exiv2::Value>> entries;
    for (const auto& [key, value] : exif) {
        const exifproperties::Tag* tag = exifproperties::findTag(ImageProperty::ExifDictionary, key);
        std::unique_ptr<Exiv2::Value> typed = tag ? exifproperties::exiv2Value(*tag, value) : nullptr;
        if (typed && isTiffType(typed->typeId()) && typed->count() > 0)
            entries[Exiv2::ExifKey(tag->exiv2Key).tag()] = std::move(typed);
    }
    const Exiv2::ByteOrder order = bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian;
    plist::Data bytes(2 + entries.size() * 12 + 4, 0);   // the count, the entries, no next directory
    TiffNumbers numbers{bytes, bigEndian};
    numbers.write(0, uint32_t(entries.size()), 2);
    size_t entry = 2;
    for (const auto& [tag, value] : entries) {
        plist::Data data(value->size());
        value->copy(data.data(), order);
        numbers.write(entry, tag, 2);
        numbers.write(entry + 2, uint32_t(value->typeId()), 2);
        numbers.write(entry + 4, uint32_t(value->count()), 4);
        if (data.size() <= 4) {
            std::copy(data.begin(), data.end(), bytes.begin() + std::ptrdiff_t(entry + 8));
        } else {
            bytes.resize((bytes.size() + 1) & ~size_t(1));   // values start on a word boundary
            numbers.write(entry + 8, offset + uint32_t(bytes.size()), 4);
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        entry += 12;
    }
    return bytes;
}
}

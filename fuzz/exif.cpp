// The EXIF, TIFF and GPS reader and writer (exifproperties over exiv2's EXIF blocks): the input is the EXIF
// block a JPEG carries. The properties read are written into a new block and read back with none of them lost,
// and a second pass changes nothing more. Only the block, not the photo around it, so that a run tries thousands
// of inputs a second; writing properties into whole photos is photo_metadata's.
#include "FuzzSupport.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Exiv2Support.h"

#include <algorithm>
#include <cmath>

namespace {

// The properties a block (and the XMP packet beside it, when there is one) reads as.
std::optional<plist::Dict> propertiesOf(std::span<const uint8_t> block, const std::string& packet = {})
{
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    // A block of nothing is what the writer makes of no EXIF at all.
    if (!block.empty() && !exiv2support::decodeExifBlock(block, exif))
        return std::nullopt;
    if (!packet.empty() && !exiv2support::decodeXmpPacket(packet, xmp))
        return std::nullopt;
    return exifproperties::read(exif, xmp);
}

// The properties written into a new block, and read back: what a photo saved with them carries.
Result<plist::Dict> rewritten(const plist::Dict& properties)
{
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    exifproperties::write(properties, exif, xmp);
    std::string packet;
    if (!xmp.empty()) {
        auto encoded = exiv2support::encodeXmpPacket(xmp);
        if (!encoded)
            return encoded.error();
        packet = std::move(*encoded);
    }
    auto back = propertiesOf(exiv2support::encodeExifBlock(exif), packet);
    if (!back)
        return makeError("a block written does not read back");
    return *back;
}

// Equal, but for reals within a billionth: the writer stores them as fractions of at most a million.
bool nearlySame(const plist::Value& a, const plist::Value& b)
{
    if (a.isReal() && b.isReal())
        return std::fabs(*a.realPtr() - *b.realPtr()) <= 1e-9 * std::max(std::fabs(*a.realPtr()), 1.0);
    if (a.isArray() && b.isArray()) {
        if (a.arrayPtr()->size() != b.arrayPtr()->size())
            return false;
        for (size_t i = 0; i < a.arrayPtr()->size(); ++i)
            if (!nearlySame((*a.arrayPtr())[i], (*b.arrayPtr())[i]))
                return false;
        return true;
    }
    if (a.isDict() && b.isDict()) {
        if (a.dictPtr()->size() != b.dictPtr()->size())
            return false;
        for (const auto& [key, value] : *a.dictPtr())
            if (!b.dictPtr()->count(key) || !nearlySame(value, b.dictPtr()->at(key)))
                return false;
        return true;
    }
    return fuzzsupport::sameValue(a, b);
}

// The first name in `read` (by dictionary path) that is missing from `written`, or empty.
std::string firstLost(const plist::Dict& read, const plist::Dict& written, const std::string& path = "")
{
    for (const auto& [key, value] : read) {
        auto kept = written.find(key);
        if (kept == written.end())
            return path + key;
        if (value.isDict() && kept->second.isDict())
            if (std::string lost = firstLost(*value.dictPtr(), *kept->second.dictPtr(), path + key + ".");
                !lost.empty())
                return lost;
    }
    return {};
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65000)
        return 0;
    auto properties = propertiesOf({data, size});
    if (!properties)
        return 0;
    auto back = rewritten(*properties);
    FUZZ_CHECK(back, "properties read are not written: " + back.error().message);
    // A value the reader takes, the writer keeps (rounded where it keeps fewer digits), or a saved copy loses it.
    const std::string lost = firstLost(*properties, *back);
    FUZZ_CHECK(lost.empty(), "a property read is dropped on rewrite: " + lost);
    auto again = rewritten(*back);
    FUZZ_CHECK(again && nearlySame(*again, *back),
               "a second pass through the writer changes the properties:\n" + fuzzsupport::describe(*back)
                   + "\nbecame\n" + (again ? fuzzsupport::describe(*again) : again.error().message));
    return 0;
}

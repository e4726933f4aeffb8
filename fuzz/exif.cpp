// The EXIF, TIFF and GPS reader and writer: the input is the EXIF block of a small JPEG. The properties read
// are written into the photo again and read back with none of them lost, and a second pass changes nothing more.
#include "FuzzSupport.h"
#include "platform/graphics/ImageProperties.h"

#include <algorithm>
#include <cmath>

namespace {

// The photo with the block as its APP1 "Exif" segment, placed right after the start of image.
plist::Data photoWithExif(const uint8_t* block, size_t size)
{
    size_t length = size + 8;
    plist::Data out{0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), block, block + size);
    out.insert(out.end(), fuzzsupport::smallPhoto().begin() + 2, fuzzsupport::smallPhoto().end());
    return out;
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

plist::Dict metadataOf(plist::Dict properties)
{
    for (const char* derived : {"PixelWidth", "PixelHeight", "ColorModel", "Depth", "HasAlpha"})
        properties.erase(derived);
    return properties;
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
    auto properties = copyImageProperties(photoWithExif(data, size));
    if (!properties)
        return 0;
    auto rewritten = imageDataWithProperties(fuzzsupport::smallPhoto(), metadataOf(*properties));
    FUZZ_CHECK(rewritten, "properties read are not written: " + rewritten.error().message);
    auto back = copyImageProperties(*rewritten);
    FUZZ_CHECK(back, "properties written do not read back: " + back.error().message);
    // A value the reader takes, the writer keeps (rounded where it keeps fewer digits), or a saved copy loses it.
    const std::string lost = firstLost(metadataOf(*properties), metadataOf(*back));
    FUZZ_CHECK(lost.empty(), "a property read is dropped on rewrite: " + lost);
    auto twice = imageDataWithProperties(fuzzsupport::smallPhoto(), metadataOf(*back));
    FUZZ_CHECK(twice, "properties read back are not written: " + twice.error().message);
    auto again = copyImageProperties(*twice);
    FUZZ_CHECK(again && nearlySame(metadataOf(*again), metadataOf(*back)),
               "a second pass through the writer changes the properties:\n" + fuzzsupport::describe(metadataOf(*back))
                   + "\nbecame\n" + (again ? fuzzsupport::describe(metadataOf(*again)) : again.error().message));
    return 0;
}

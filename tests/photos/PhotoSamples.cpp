#include "tests/photos/PhotoSamples.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "tests/support/TestImages.h"

namespace photosamples {

namespace IP = ImageProperty;

plist::Data picture(ImageFormat format, const std::optional<std::string>& exifDate, bool southWestBelowSea)
{
    plist::Dict properties;
    if (exifDate)
        properties[IP::ExifDictionary] = plist::Dict{{IP::ExifDateTimeOriginal, *exifDate}};
    if (southWestBelowSea)
        properties[IP::GPSDictionary] =
            plist::Dict{{IP::GPSLatitude, -33.9}, {IP::GPSLongitude, -70.6}, {IP::GPSAltitude, -5.0}};
    return encodeImage(Image(testimages::photoLikeBitmap(32, 24)), format, 0.8, properties).value();
}

plist::Data dng(bool bigEndian, bool withDngVersion)
{
    plist::Data bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * (bigEndian ? size - 1 - i : i))));
    };
    bytes.push_back(bigEndian ? 'M' : 'I');
    bytes.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);   // the first directory follows the header
    put(2, 2);   // two entries
    // ImageWidth, SHORT, one value: 16
    put(256, 2);
    put(3, 2);
    put(1, 4);
    put(16, 2);
    put(0, 2);
    // DNGVersion (or ImageLength), BYTE x 4: 1.4.0.0
    put(withDngVersion ? 50706 : 257, 2);
    put(1, 2);
    put(4, 4);
    bytes.insert(bytes.end(), {1, 4, 0, 0});
    put(0, 4);   // no next directory
    return bytes;
}

plist::Data movie(const char brand[5])
{
    // One list, not appended pieces: GCC 12 at -O3 takes the appends for a write past the end.
    const auto b = [&](int i) { return uint8_t(brand[i]); };
    return {0, 0, 0, 20, 'f', 't', 'y', 'p', b(0), b(1), b(2), b(3), 0, 0, 0, 0, b(0), b(1), b(2), b(3)};
}

}

/*
 * Checks jpegStreamLength, which gives how many bytes the first JPEG in a buffer spans, or nothing
 * when no complete JPEG starts the buffer. The cases cover trailing bytes, a second JPEG, a
 * cut-off end, a PNG and an empty buffer.
 */
#include "src/Classes/PhotoManager/JpegStreamLength.h"

#include "platform/graphics/ImageEncoding.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace jpegstreamlengthtests {

TEST(JpegStreamLength, EndsAtTheFirstPicturesEndWhateverFollows)
{
    const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
    const plist::Data png = imagePNGRepresentation(Image(testimages::photoLikeBitmap(8, 8))).value();
    auto joined = [](plist::Data first, const plist::Data& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    struct Case {
        const char* name;
        plist::Data bytes;
        std::optional<size_t> length;
    };
    // Trailing 0xFF filler and a second JPEG both give just the first picture's size. Dropping the
    // last two bytes, the JPEG end marker, gives no length.
    for (const auto& c :
         std::initializer_list<Case>{{"a JPEG", jpeg, jpeg.size()},
                                     {"a JPEG and a tail", joined(jpeg, plist::Data(1000, 0xFF)), jpeg.size()},
                                     {"two JPEGs", joined(jpeg, jpeg), jpeg.size()},
                                     {"a JPEG cut short", plist::Data(jpeg.begin(), jpeg.end() - 2), std::nullopt},
                                     {"a PNG", png, std::nullopt},
                                     {"nothing", {}, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpegStreamLength(c.bytes), c.length);
    }
}

}

#include "src/Classes/Export/CaptureStamp.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/PlistXml.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "src/Classes/Export/VideoRecorder.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/Review/ReviewSaveData.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace capturestamptests {

namespace fs = std::filesystem;

namespace {

constexpr double recordedTime = 1700000000;
constexpr char fileDateText[] = "2021:03:04 05:06:07";

double fileDate()
{
    return *DateFormatter(camerarollmetadata::kDateFormat, "", "en_US_POSIX").dateFromString(fileDateText);
}

bool samePixels(const Image& a, const Image& b)
{
    Result<BitmapRef> left = a.bitmap();
    Result<BitmapRef> right = b.bitmap();
    return left && right && (*left)->width == (*right)->width && (*left)->pixels == (*right)->pixels;
}

}

class CaptureStampTest : public ExportTest {
protected:
    // A photo as the camera stores it, its file carrying the moment it was taken in EXIF (unless `dated` is false),
    // and its record the same moment by the store's clock.
    PhotoManager::ItemPtr addDatedPhoto(bool dated = true)
    {
        const Bitmap picture = exportfixture::markedBitmap(64, 48);
        Result<plist::Data> jpeg = imageJPEGRepresentation(Image(picture, ImageOrientation::Up), 0.95);
        EXPECT_TRUE(jpeg);
        if (dated)
            jpeg = imageDataWithProperties(
                *jpeg,
                {{ImageProperty::ExifDictionary,
                  plist::Dict{{ImageProperty::ExifDateTimeOriginal, std::string(fileDateText)}}}});
        EXPECT_TRUE(jpeg);
        auto item = store->addPhoto(*jpeg, plist::Dict{{photofiles::kMetadataTimeKey, recordedTime}});
        EXPECT_TRUE(item);
        return item ? *item : nullptr;
    }
    static void writeRecord(const PhotoItem& photo, const std::string& bytes)
    {
        std::ofstream(photo.photoPathWithType(photofiles::kMetadata), std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string recordOf(const plist::Dict& record)
    {
        Result<plist::Data> xml = plist::xml::serialize(plist::Value(record));
        return xml ? std::string(xml->begin(), xml->end()) : std::string();
    }
};

// A record a disk fault emptied, removed or left without a time that is a number gives no date of its own: the photo
// is dated by its own file wherever it is drawn, as its save to the photo library dates it, never 1 January 1970.
TEST_F(CaptureStampTest, ARecordWithoutItsTimeTakesTheDateOfThePhotosOwnFile)
{
    const PhotoManager::ItemPtr photo = addDatedPhoto();
    ASSERT_TRUE(photo);
    const fs::path record = photo->photoPathWithType(photofiles::kMetadata);
    struct Case {
        const char* name;
        std::function<void()> fault;
        double date;
    };
    const Case cases[] = {
        {"kept", [] {}, recordedTime},
        {"emptied", [&] { writeRecord(*photo, ""); }, fileDate()},
        {"removed", [&] { fs::remove(record); }, fileDate()},
        {"cut short", [&] { writeRecord(*photo, "<?xml version=\"1.0\"?><plist><dict><key>ti"); }, fileDate()},
        {"without a time",
         [&] {
             writeRecord(*photo, recordOf({{"gps", plist::Dict{}}}));
         },
         fileDate()},
        {"a time as text",
         [&] {
             writeRecord(*photo, recordOf({{photofiles::kMetadataTimeKey, "soon"}}));
         },
         fileDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRecord(*photo, recordOf({{photofiles::kMetadataTimeKey, recordedTime}}));
        c.fault();
        EXPECT_EQ(capturestamp::captureDate(*photo), std::optional<double>(c.date));
    }

    // Emptied: the exported movie's frame, the picture handed to sharing and the review's own save all show the
    // file's date.
    writeRecord(*photo, "");
    const Image picture = photo->photoFull();
    const Image expected = DrawWatermark::imageFromImageReplacing(picture, fileDate());
    ASSERT_FALSE(samePixels(expected, DrawWatermark::imageFromImageReplacing(picture, 0)));
    EXPECT_TRUE(samePixels(capturestamp::stamped(picture, *photo), expected));
    Result<reviewsave::PlainPhoto> saved = reviewsave::readPlainPhoto(*photo, true);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(samePixels(saved->image, expected));
    Result<Image> frame = VideoRecorder::makeFrame(*photo, {64, 48}, 0, 0, true);
    Result<Image> plainFrame = VideoRecorder::makeFrame(*photo, {64, 48}, 0, 0, false);
    ASSERT_TRUE(frame && plainFrame);
    EXPECT_TRUE(samePixels(*frame, DrawWatermark::imageFromImageReplacing(*plainFrame, fileDate())));
}

// Without a date anywhere a picture is not stamped at all rather than with a moment it was not taken at.
TEST_F(CaptureStampTest, APhotoWithNoDateAnywhereIsLeftUnstamped)
{
    const PhotoManager::ItemPtr photo = addDatedPhoto(false);
    ASSERT_TRUE(photo);
    writeRecord(*photo, "");
    EXPECT_EQ(capturestamp::captureDate(*photo), std::nullopt);
    const Image picture = photo->photoFull();
    EXPECT_TRUE(samePixels(capturestamp::stamped(picture, *photo), picture));
    Result<reviewsave::PlainPhoto> saved = reviewsave::readPlainPhoto(*photo, true);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(samePixels(saved->image, picture));
}

}

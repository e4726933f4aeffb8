/*
 * Checks that imageWriteToSavedPhotosAlbum reports each save on the main queue and hands back the
 * image it was given. A real frame saves, a null image fails with WriteInvalidData, and only the
 * frame's file is written.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/PhotosError.h"
#include "platform/photos/SavedPhotosAlbum.h"
#include "tests/photos/PhotoLibraryFixture.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

namespace savedphotosalbumtests {

using namespace photos;

using SavedPhotosAlbum = PhotoLibraryFixture;

TEST_F(SavedPhotosAlbum, ReportsEachSaveOnTheMainQueue)
{
    struct Outcome {
        bool ok;
        int code;
        bool onMain;
        bool sameImage;
    };
    std::vector<Outcome> outcomes;
    Image frame(testimages::photoLikeBitmap(16, 12), ImageOrientation::Left);
    auto save = [&](const Image& image) {
        // The image is captured by value so the callback can compare it with the image it is
        // handed back.
        imageWriteToSavedPhotosAlbum(image, [&, image](const Image& saved, Result<void> result) {
            outcomes.push_back({result.ok(), result.ok() ? 0 : result.error().code, dispatch::isMainThread(),
                                saved.isNull() == image.isNull() && saved.orientation() == image.orientation()});
        });
    };
    save(frame);
    save(Image());
    // The callbacks arrive only while the main run loop is pumped.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return outcomes.size() == 2; }));

    EXPECT_TRUE(outcomes[0].ok);
    EXPECT_FALSE(outcomes[1].ok);
    EXPECT_EQ(outcomes[1].code, WriteInvalidData);
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.onMain);
        EXPECT_TRUE(outcome.sameImage);
    }
    // The null image wrote nothing, so the frame alone took IMG_0001.JPG.
    EXPECT_EQ(fileNames(), std::vector<std::string>{"IMG_0001.JPG"});
}

}

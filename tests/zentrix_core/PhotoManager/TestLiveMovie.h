#pragma once
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PlistValue.h"
#include "tests/support/TestFiles.h"

namespace testlivemovie {

// A live photo's movie as the camera writes it, small, at `path`; its bytes.
inline plist::Data writeLiveMovie(const std::filesystem::path& path)
{
    av::LivePhotoMovie movie;
    movie.path = path;
    movie.width = 64;
    movie.height = 48;
    movie.drawFrame = [](av::PixelBuffer& picture, int index) { picture.fill(uint8_t(index), 120, 200, 255); };
    movie.contentIdentifier = "review-test";
    EXPECT_TRUE(av::writeLivePhotoMovie(movie).ok());
    return files::readFile(path, kTestFileBytes).valueOr({});
}

}

#pragma once
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/MediaTime.h"
#include "platform/graphics/Bitmap.h"
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// A Turbo recording made for tests: a Motion-JPEG QuickTime movie whose frame i (i/30 s in, or at the time
// given) shows the bits of i as eight white or black columns, its eight thumbnails, and its sub-sessions.
struct TurboMovieFixture {
    static constexpr int width = 64;   // eight columns of one JPEG block each
    static constexpr int height = 96;
    static constexpr int framesPerSecond = 30;

    std::filesystem::path moviePath;
    std::filesystem::path thumbsFolderPath;
    int64_t framesCount = 0;
    std::vector<ZTSubSessionInfo> subSessionInfos;

    // Writes the recording into `folder`; the sub-sessions split the frames in order. `frameTimes`, when given,
    // holds when each frame starts, as a camera whose pace wanders stamps them. Frame i shows the picture of
    // `firstPicture` + i: a movie that holds only the later frames of a recording.
    static TurboMovieFixture write(const std::filesystem::path& folder, int64_t framesCount,
                                   std::vector<ZTSubSessionInfo> subSessionInfos,
                                   const std::vector<MediaTime>& frameTimes = {}, int64_t firstPicture = 0);
};

// The index a picture of the fixture shows (as stored, before any orientation), or -1.
int frameIndexShownBy(const av::PixelBuffer& frame);
int frameIndexShownBy(const Bitmap& picture);

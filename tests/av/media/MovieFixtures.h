#pragma once
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/OutputSettings.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"

#include <filesystem>
#include <optional>
#include <vector>

// Movies the media tests write for themselves: frame i is one flat colour that encodes i, so a frame read back
// tells which one it is.
namespace fixtures {

struct MovieOptions {
    av::VideoCodec codec = av::VideoCodec::H264;
    int width = 64;
    int height = 48;
    int frames = 10;
    int firstIndex = 0;   // the colour index of the first frame
    double framesPerSecond = 10;
    int32_t trackTimescale = 0;
    AffineTransform transform = {};
    MediaTime fragmentInterval = MediaTime::invalid();
    std::optional<av::AudioSettings> audio = {};   // with `withAudio`: nullopt writes pass-through PCM
    bool withAudio = false;
    double audioSeconds = 0;   // 0: as long as the video
    std::vector<av::MetadataItem> metadata = {};
};

constexpr int audioSampleRate = 44100;

// Frame i's colour as B, G, R bytes.
void colourForIndex(int index, uint8_t& blue, uint8_t& green, uint8_t& red);
// The index a decoded BGRA pixel (0xAARRGGBB) stands for, or -1.
int indexFromPixel(uint32_t pixel);
// The stereo test tone: sample `frame` of channel `channel`.
int16_t toneSample(int64_t frame, int channel);

// Writes the movie (failing the current test when that goes wrong) and returns its path.
std::filesystem::path writeMovie(const std::filesystem::path& path, const MovieOptions& options = {});

struct ReadFrame {
    MediaTime time;
    int index;   // the colour's index, -1 when the colour is none of them
};
// Every video frame of the movie (over `range`) with the index its colour encodes, sampled at the frame's centre.
// The reader is expected to complete unless `status` is given to receive how it ended.
std::vector<ReadFrame> readVideoFrames(const std::filesystem::path& path,
                                       const MediaTimeRange& range = MediaTimeRange::all(),
                                       av::AssetReader::Status* status = nullptr);
std::vector<int> indexesOf(const std::vector<ReadFrame>& frames);

// Waits for a writer to finish (on its global queue) and returns its final status.
av::AssetWriter::Status finishAndWait(av::AssetWriter& writer);

}

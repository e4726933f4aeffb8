#pragma once
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/av/media/asset/AssetReader.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferSource.h"

namespace av {
class Asset;
class SampleBuffer;
}

// A source that shows single frames of a movie on demand: a reading run opens the first video track from a start
// time and shows its first frame; each request for a time not before the frame shown decodes forward and shows the
// first frame later than that time, carrying its own time. It never goes back: seekToTime opens a new run. One caller
// drives a framer; a movie opened from a file is opened on a loading thread, which may replace the run while the caller
// reads.
class LumioVideoFramer : public LumioPixelBufferSource {
public:
    void startProcessing();
    void startProcessingFromTime(const MediaTime& time);
    void seekToTime(const MediaTime& time) { startProcessingFromTime(time); }
    void readVideoFrameWithTime(const MediaTime& time);
    // Shows the last frame again (after the graph behind the framer changed).
    void updateFromLastSampleBuffer();
    void endProcessing();

    // Interface orientation: 2 upside down, 3 landscape left, 4 landscape right, anything else portrait.
    void setOutputImageOrientation(int64_t orientation);
    int64_t outputImageOrientation() const { return m_outputImageOrientation; }
    LumioRotationMode outputRotation() const { return m_outputRotation; }

    // The start of the run, then the time of the frame last taken by readVideoFrameWithTime.
    MediaTime currentTime() const;
    bool videoEncodingIsFinished() const;

protected:
    explicit LumioVideoFramer(std::filesystem::path url);
    explicit LumioVideoFramer(std::shared_ptr<av::Asset> asset);

private:
    void processAsset();
    void showEndOfTrack();

    // Guards the run: the reader, its output, the current time, the last buffer and the finished flag.
    mutable std::mutex m_mutex;
    std::shared_ptr<av::AssetReader> m_reader;
    std::shared_ptr<av::AssetReaderTrackOutput> m_currentReaderVideoTrackOutput;
    MediaTime m_currentTime = MediaTime::zero();
    std::shared_ptr<av::SampleBuffer> m_lastBuffer;
    bool m_videoEncodingIsFinished = false;
    int64_t m_outputImageOrientation = 1;
    LumioRotationMode m_outputRotation = LumioNoRotation;
};

#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferSource.h"

namespace av {
class Asset;
class PixelBuffer;
class SampleBuffer;
}
class LumioMovieDelegate;
class LumioMovieWriter;
class LumioReadAhead;

// The source that reads a movie file: its first video track as BGRA frames pushed through the targets at their
// presentation times, its first audio track as 16-bit PCM for the writer that is its audio encoding target. On its
// own it reads as fast as it can, or at the movie's own pace on the main run loop's clock (playAtActualSpeed);
// bound to a writer, the writer pulls a frame or an audio buffer whenever it can take one, and the next few are
// decoded ahead while it draws and encodes. A movie that cannot be read, or a read that fails, reaches the delegate
// as cancelConvert.
class LumioMovie : public LumioPixelBufferSource {
public:
    ~LumioMovie() override;

    void setDelegate(std::weak_ptr<LumioMovieDelegate> delegate) { m_delegate = std::move(delegate); }
    bool playAtActualSpeed() const { return m_playAtActualSpeed; }
    void setPlayAtActualSpeed(bool paced) { m_playAtActualSpeed = paced; }

    void enableSynchronizedEncodingUsingMovieWriter(std::shared_ptr<LumioMovieWriter> writer);
    void startProcessing();
    void pauseReading() { m_paused = true; }
    void resumeReading() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    // A white frame of the display size at time 0, so the graph builds its framebuffers before reading.
    void processDummyFrame();
    void endProcessing();

    // The first video track's size (1 x 1 without one), turned by a quarter-turn transform when asked.
    static Size dimentionsOfAsset(av::Asset& asset, bool applyTransform);
    static std::shared_ptr<av::PixelBuffer> clearPixelBufferWithSize(Size size);
    std::vector<av::MetadataItem> getMetadata();

protected:
    // A local movie file: anything else (a device, a pipe, a folder) is refused when processing starts.
    explicit LumioMovie(std::filesystem::path url);
    explicit LumioMovie(std::shared_ptr<av::Asset> asset);

private:
    void processAsset();
    void readNextVideoFrameFromCurrentOutput();
    void readNextAudioSampleFromCurrentOutput();
    // The next decoded frame, or null at the end of the track (then the end is handled).
    std::shared_ptr<av::SampleBuffer> copyNextVideoFrame();
    void readNextAudioSampleFromOutput();
    void checkFinished();
    void failReading(const Error& error);
    bool canRead() const;
    // The loop of a movie read on its own; a paced frame continues it at its due time on the run loop's clock.
    void readUnbound();
    void endUnbound();
    std::shared_ptr<LumioMovieDelegate> delegate() const { return m_delegate.lock(); }

    std::weak_ptr<LumioMovieDelegate> m_delegate;
    std::shared_ptr<LumioMovieWriter> m_synchronizedMovieWriter;
    std::shared_ptr<av::AssetReader> m_reader;
    std::shared_ptr<av::AssetReaderTrackOutput> m_currentReaderVideoTrackOutput;
    std::shared_ptr<av::AssetReaderTrackOutput> m_currentReaderAudioTrackOutput;
    std::unique_ptr<LumioReadAhead> m_readAhead;   // bound to a writer
    std::atomic<bool> m_videoEncodingIsFinished{false};
    std::atomic<bool> m_audioEncodingIsFinished{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_paused{false};
    bool m_playAtActualSpeed = false;
    MediaTime m_previousFrameTime = MediaTime::zero();
    double m_previousActualFrameTime = 0;   // the main run loop's clock
};

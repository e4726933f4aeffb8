#pragma once
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/av/media/playback/PlayerItemVideoOutput.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferSource.h"

namespace av {
class Asset;
class Player;
class PlayerItem;
class SampleBuffer;
}

// A source over a player's video output: it wraps the movie in a player item and a player (which it does not
// start) and, at once and whenever the output reports new media data, pushes through its targets the newest
// frame of the loaded part of the movie: the frame half a second before the end of the first loaded range.
// Every frame reaches the targets with the time 1/30 s.
class LumioVideoStreamFramer : public LumioPixelBufferSource, public av::PlayerItemVideoOutputDelegate {
public:
    // How long before new media data the output is asked to report it, and how far before the end of the
    // loaded range the frame is read.
    static constexpr double mediaDataAdvanceInterval = 0.1;
    static MediaTime readPointBeforeEnd() { return MediaTime::make(5, 10); }
    static MediaTime frameTime() { return MediaTime::make(1, 30); }

    void startProcessing();
    // The time is kept and not used for seeking.
    void startProcessingFromTime(const MediaTime& time);
    void readNextVideoFrameFromCurrentOutput();
    void readNextVideoFrameFromOutput(av::PlayerItemVideoOutput& output);
    void updateFromLastSampleBuffer();
    // Frames are not served by time: nothing happens.
    void readVideoFrameWithTime(const MediaTime&) {}
    void endProcessing();
    void setOutputImageOrientation(int64_t orientation);
    int64_t outputImageOrientation() const { return m_outputImageOrientation; }

    // On the processing queue.
    void outputMediaDataWillChange(av::PlayerItemVideoOutput& output) override;
    void outputSequenceWasFlushed(av::PlayerItemVideoOutput& output) override;

    const std::shared_ptr<av::Player>& player() const { return m_player; }
    const std::shared_ptr<av::PlayerItemVideoOutput>& playerItemVideoOutput() const { return m_playerItemVideoOutput; }
    MediaTime currentTime() const { return m_currentTime; }
    bool videoEncodingIsFinished() const;

protected:
    explicit LumioVideoStreamFramer(std::filesystem::path url);
    explicit LumioVideoStreamFramer(std::shared_ptr<av::Asset> asset);

private:
    void processAsset();

    std::shared_ptr<av::PlayerItem> playerItem() const;

    // Main thread.
    std::shared_ptr<av::Player> m_player;
    std::shared_ptr<av::PlayerItemVideoOutput> m_playerItemVideoOutput;
    MediaTime m_currentTime = MediaTime::zero();
    int64_t m_outputImageOrientation = 1;

    mutable std::mutex m_frameMutex;   // guards what reads on the main thread and the processing queue share
    std::shared_ptr<av::PlayerItem> m_playerItem;
    std::shared_ptr<av::SampleBuffer> m_lastBuffer;
    bool m_videoEncodingIsFinished = false;
};

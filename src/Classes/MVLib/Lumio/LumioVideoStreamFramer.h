#pragma once
#include <filesystem>
#include <memory>
#include <mutex>

#include "src/Classes/MVLib/Lumio/LumioPixelBufferSource.h"

namespace av {
class Asset;
class Player;
class PlayerItem;
class PlayerItemVideoOutput;
}
namespace dispatch {
class Timer;
}

// A source that follows a player: it wraps the movie in a player item and a player (which it does not start) and,
// on every tick of the main run loop's clock, pushes the frame on display at the item's current time through its
// targets, stamped with that item time. The owner plays, pauses and seeks through player().
class LumioVideoStreamFramer : public LumioPixelBufferSource {
public:
    static constexpr double frameInterval = 1.0 / 30;

    ~LumioVideoStreamFramer() override;

    void startProcessing();
    // The time is kept; frames follow the player, which the owner moves.
    void startProcessingFromTime(const MediaTime& time);
    void updateFromLastSampleBuffer();
    void endProcessing();
    void setOutputImageOrientation(int64_t orientation);
    int64_t outputImageOrientation() const { return m_outputImageOrientation; }

    const std::shared_ptr<av::Player>& player() const { return m_player; }
    MediaTime currentTime() const { return m_currentTime; }
    bool videoEncodingIsFinished() const { return m_videoEncodingIsFinished; }

protected:
    explicit LumioVideoStreamFramer(std::filesystem::path url);
    explicit LumioVideoStreamFramer(std::shared_ptr<av::Asset> asset);

private:
    void processAsset();
    // Main thread: reads the frame at the item's current time when it is new.
    void readNextVideoFrameFromCurrentOutput();

    // Main thread.
    std::shared_ptr<av::Player> m_player;
    std::shared_ptr<av::PlayerItem> m_playerItem;
    std::shared_ptr<av::PlayerItemVideoOutput> m_playerItemVideoOutput;
    std::shared_ptr<dispatch::Timer> m_timer;
    std::shared_ptr<av::PixelBuffer> m_lastBuffer;
    MediaTime m_lastBufferTime = MediaTime::invalid();
    MediaTime m_currentTime = MediaTime::zero();
    bool m_videoEncodingIsFinished = false;
    int64_t m_outputImageOrientation = 1;
};

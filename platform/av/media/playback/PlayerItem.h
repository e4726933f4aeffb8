#pragma once
#include "platform/av/media/asset/Asset.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace av {

class Player;
class PlayerItemVideoOutput;

// A movie as a player plays it: its time, seeks and frame steps. When play reaches its end the item posts
// didPlayToEndTimeNotification, with itself as the object, on the default notification centre (main thread).
// Used on the main thread; a player's rate moves its time along the main run loop's clock.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    // The platform's values: unknown 0, ready to play 1, failed 2.
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };
    static constexpr const char* didPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

    // Loads the asset's tracks at once: the item is ready, or failed with the reason in error().
    static std::shared_ptr<PlayerItem> create(std::shared_ptr<Asset> asset);

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    Status status() const { return m_status; }
    Error error() const { return m_error; }
    // Indefinite until ready.
    MediaTime duration() const;
    // The shown size: the first video track's size turned by its transform.
    Size presentationSize() const { return m_presentationSize; }
    std::vector<MediaTimeRange> loadedTimeRanges() const;

    MediaTime currentTime() const;
    // The rate of the player that plays the item; 0 when none does.
    float playbackRate() const;
    // Moves to `time` (kept within the movie) at once; `completion` follows on the main queue with true, or with
    // false when a later seek replaced this one first.
    void seekToTime(const MediaTime& time, const MediaTime& toleranceBefore, const MediaTime& toleranceAfter,
                    std::function<void(bool)> completion = {});
    void seekToTime(const MediaTime& time, std::function<void(bool)> completion = {});
    // Moves by `count` frames (negative: back), stopping at the first and last frame; pauses the player.
    void stepByCount(int count);
    bool canStepForward() const { return m_status == Status::ReadyToPlay && m_videoStream >= 0; }
    bool canStepBackward() const { return canStepForward(); }

    void addOutput(std::shared_ptr<PlayerItemVideoOutput> output);
    const std::vector<std::shared_ptr<PlayerItemVideoOutput>>& outputs() const { return m_outputs; }

    // The first video track's stream (internal to the media objects; -1 when there is none).
    int videoStreamIndex() const { return m_videoStream; }
    // The presentation times of its frames, read on first use (from any thread: video outputs decode elsewhere).
    const std::vector<MediaTime>& frameTimes();

private:
    friend class Player;
    explicit PlayerItem(std::shared_ptr<Asset> asset);
    MediaTime clamped(const MediaTime& time) const;
    // The item's own time while no player moves it.
    void setStoredTime(const MediaTime& time) { m_time = time; }
    void postDidPlayToEnd();
    // Its outputs replan what they wait for.
    void timingChanged();

    std::shared_ptr<Asset> m_asset;
    Status m_status = Status::Unknown;
    Error m_error;
    MediaTime m_duration = MediaTime::indefinite();
    Size m_presentationSize;
    int m_videoStream = -1;
    std::once_flag m_frameTimesRead;
    std::vector<MediaTime> m_frameTimes;
    MediaTime m_time = MediaTime::zero();
    std::weak_ptr<Player> m_player;
    uint64_t m_seekGeneration = 0;
    std::vector<std::shared_ptr<PlayerItemVideoOutput>> m_outputs;
};

}

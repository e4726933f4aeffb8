#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPlayerDelegate.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/PlayerPreviewThumb.h"

namespace av {
class Asset;
class Player;
class PlayerItem;
class PlayerLayer;
}
namespace dispatch {
class Timer;
}
namespace ui {
class PlayerView;
}
class LumioClearFilter;
class LumioInput;
class LumioOutput;
class LumioVideoFramer;
class LumioView;

// Plays a stored movie in a preview view with a live filter, between trim positions and at a chosen rate. The
// media player keeps time (and would give the sound); every 0.01 s of play the frame at its time is read by a
// video framer and sent through a clear filter and the filter into the preview. The unfiltered picture of the
// player lies in the preview's overlay and shows while the filtered one is switched off. The player also makes
// the filter catalogue's thumbnail source from the current frame. Used on the main thread.
class MVPlayer : public std::enable_shared_from_this<MVPlayer> {
public:
    static constexpr const char* gotNewClearFrameNotification = "PlayerGotNewClearFrame";
    static constexpr double updateInterval = 0.01;
    static constexpr float minimumRate = 0.5f;
    static constexpr float maximumRate = 2.0f;

    static std::shared_ptr<MVPlayer> create();
    ~MVPlayer();
    MVPlayer(const MVPlayer&) = delete;
    MVPlayer& operator=(const MVPlayer&) = delete;

    // Reads the movie at videoURL (its tracks on a global queue); the delegate hears playerVideoLoaded on the
    // main queue, and with autoPlay a playable movie starts at once. Only the last load counts: one that a later
    // load or an unload follows before its movie is read shows and reports nothing.
    void load();
    void unload();
    // False when no playable movie is there.
    bool play();
    void pause();
    bool isPlaying() const;
    bool playable() const;

    // Moves to the fraction of the duration, kept within the trim positions. Seeks do not pile up: while one is
    // under way only the latest position is kept, and one more seek goes there when it lands. 0 always seeks.
    void setProgress(float progress);
    float progress() const { return m_progress; }
    // The rate wanted; play runs at it kept within 0.5 ... 2.
    void setRate(float rate);
    float rate() const { return m_rate; }
    void setShowFiltered(bool showFiltered);
    bool showFiltered() const { return m_showFiltered; }
    // A stage that is both an output and a target; null (or a stage taking no input) is ignored.
    void setFilter(std::shared_ptr<LumioOutput> filter);
    std::shared_ptr<LumioOutput> filter() const;
    // After the preview changed size: its geometry again and, while stopped, the frame shown again.
    void updateCurrentFrame();
    // Makes the current clear frame the catalogue's thumbnail source; gotFiltersPreviewThumb follows.
    void getFiltersPreviewImages() { m_previewThumb.request(); }

    // Where the movie lies in the preview (aspect fit), in the preview's points.
    Rect getVideoBounds() const;
    float getVideoAspect() const;
    // The display size, no larger per side than the picture shown in the preview, in pixels.
    Size getOptimalProcessingSize() const;
    // Small enough for the converter: shorter side at most 1080, longer at most 1920.
    bool convertable() const;

    const std::shared_ptr<LumioView>& previewView() const { return m_previewView; }
    // The unfiltered picture in the preview's overlay.
    const std::shared_ptr<av::PlayerLayer>& playerLayer() const;
    const std::shared_ptr<av::Player>& player() const { return m_player; }

    std::shared_ptr<MVPlayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MVPlayerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::filesystem::path& videoURL() const { return m_videoURL; }
    void setVideoURL(std::filesystem::path url) { m_videoURL = std::move(url); }
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }
    Size thumbSize() const { return m_previewThumb.thumbSize(); }
    void setThumbSize(Size size) { m_previewThumb.setThumbSize(size); }
    double videoDuration() const { return m_videoDuration; }
    float startPos() const { return m_startPos; }
    void setStartPos(float position) { m_startPos = position; }
    float endPos() const { return m_endPos; }
    void setEndPos(float position) { m_endPos = position; }
    Size videoSize() const { return m_videoSize; }
    bool loaded() const { return m_loaded; }

private:
    // Reads the frames and the filter wiring to make the thumbnail source.
    friend class PlayerPreviewThumb;

    MVPlayer();
    void setUp();
    void gotAssetTracks(std::shared_ptr<av::Asset> asset);
    void observeEndOfItem(const std::shared_ptr<av::PlayerItem>& item);
    void stopObservingEndOfItem();
    void updateVideoOrientation();
    void setPlayerRate(float rate);
    void stopTimer();
    void update();
    void progressChanged(const MediaTime& time);
    void playbackFinished();
    // On the processing queue, after each frame of the clear filter.
    void performClearFilterActions();
    // The filter as a target; null when none.
    std::shared_ptr<LumioInput> filterInput() const;

    mutable std::mutex m_filterMutex;   // guards m_filter: the processing queue reads it for the overlay
    std::shared_ptr<LumioOutput> m_filter;
    std::shared_ptr<LumioView> m_previewView;
    std::shared_ptr<av::Asset> m_asset;
    std::shared_ptr<av::Player> m_player;
    std::shared_ptr<ui::PlayerView> m_layerView;       // holds the player layer inside the preview's overlay
    std::shared_ptr<LumioVideoFramer> m_videoFramer;   // while a playable movie is loaded
    std::filesystem::path m_videoURL;
    double m_videoDuration = 0;
    std::shared_ptr<LumioClearFilter> m_clearFilter;
    float m_progress = 0;
    float m_rate = 1.0f;
    std::weak_ptr<MVPlayerDelegate> m_delegate;   // not retained
    std::shared_ptr<dispatch::Timer> m_updateTimer;
    bool m_autoPlay = true;
    std::atomic<bool> m_playing = false;   // the player's rate is above 0, for the processing queue
    int m_videoOrientation = 1;
    bool m_loaded = false;
    uint64_t m_lastRequest = 0;   // counts loads and unloads: a load's completion acts only while it is the last
    PlayerPreviewThumb m_previewThumb{*this};
    float m_startPos = 0;
    float m_endPos = 1.0f;
    bool m_seekLock = false;
    float m_seekingProgress = 0;
    Size m_videoSize;
    bool m_showFiltered = true;
    NotificationCenter::Token m_clearFrameObserver = 0;
    NotificationCenter::Token m_endObserver = 0;
    bool m_observingEnd = false;
};

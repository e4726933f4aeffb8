#pragma once
#include "platform/av/media/playback/PlayerItemVideoOutput.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/PlayerView.h"

#include <memory>
#include <string>

class AVPlayerView;

class AVPlayerViewDelegate {
public:
    virtual ~AVPlayerViewDelegate() = default;
    // The movie reached its end, or could not be played.
    virtual void playerViewDidStopPlaying(AVPlayerView&) {}
};

// Plays one movie file inside a thumbnail cell, filling it (cropped), and tells its delegate when the movie has
// ended. A file that cannot be played is reported ended a moment later, so the delegate always hears of the end.
class AVPlayerView : public ui::PlayerView {
public:
    static constexpr double unplayableReportDelay = 0.2;

    explicit AVPlayerView(const Rect& frame = {});
    ~AVPlayerView() override;

    void setDelegate(std::weak_ptr<AVPlayerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void playVideoWithURL(const std::string& url);
    // Stops and tells the delegate.
    void ended();
    // Stops without a word.
    void stopPlaying();
    av::PlayerLayer& getLayer() const { return *playerLayer(); }
    // Hands the playing movie's frames to `output` as well; false, with nothing kept, when no movie is loaded
    // (the output belongs to one movie: a later playVideoWithURL starts without it).
    bool addOutput(std::shared_ptr<av::PlayerItemVideoOutput> output);

private:
    void stopObservingEnd();

    std::shared_ptr<av::Player> m_player;
    std::weak_ptr<AVPlayerViewDelegate> m_delegate;
    NotificationCenter::Token m_endObserver{};
    bool m_observing = false;
    uint64_t m_generation = 0;   // a late report of an unplayable file is dropped once another plays
};

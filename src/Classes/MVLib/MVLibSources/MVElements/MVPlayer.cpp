/*
 * Plays a stored movie through two paths at once: the media player keeps time and draws the
 * unfiltered picture in a layer, and a framer reads the frame at the player's time and sends it
 * through the clear filter and the chosen filter into the preview view. While playing, a repeating
 * timer drives `update`, which reads a frame and turns the player's time into a trim-bounded
 * fraction for the delegate. Loading is asynchronous, and a request counter makes stale
 * completions do nothing. Each frame the clear filter finishes posts a notification that the
 * player hears back, which feeds the thumbnail source and the overlay. Seeks are merged through a
 * seek lock, so only the latest position is sought after the one in flight.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPlayer.h"

#include <algorithm>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/playback/Player.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/views/PlayerView.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoFramer.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioView.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/AVAssetUtils.h"

namespace {

// Starting side, in points, of the preview and of the layer view inside it. The layer view then
// follows its superview's size through its autoresizing mask.
constexpr double previewSide = 100;

}

// Construction and wiring are split because `weak_from_this` is still empty inside the
// constructor, and `setUp` needs it for the observer's weak capture. A player made any other way
// would get no clear-frame callbacks.
std::shared_ptr<MVPlayer> MVPlayer::create()
{
    auto player = std::shared_ptr<MVPlayer>(new MVPlayer());
    player->setUp();
    return player;
}

MVPlayer::MVPlayer()
    : m_previewView(makeLumio<LumioView>(Rect(0, 0, previewSide, previewSide))),
      m_player(av::Player::create()),
      m_layerView(std::make_shared<ui::PlayerView>(Rect(0, 0, previewSide, previewSide))),
      m_videoURL(paths::tmp() / "input.mov"),
      m_clearFilter(makeLumio<LumioClearFilter>())
{
    m_previewView->setFillMode(LumioFillModePreserveAspectRatio);
    // Play past the movie's end must not stop the player by itself: the end notification then finds it still
    // running and stops it the same way as the trim end does, rewinding to the trim start.
    m_player->setActionAtItemEnd(av::Player::ActionAtItemEnd::None);
    m_layerView->setPlayer(m_player);
    // Aspect fit, like the preview's preserve-aspect fill mode. The unfiltered and the filtered
    // pictures therefore cover the same rectangle, the one `getVideoBounds` gives.
    m_layerView->setVideoGravity(av::PlayerLayer::VideoGravity::ResizeAspect);
    m_layerView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // `m_showFiltered` starts true, so the unfiltered layer starts hidden.
    m_layerView->playerLayer()->setHidden(m_showFiltered);
    m_previewView->overView()->addSubview(m_layerView);
}

void MVPlayer::setUp()
{
    m_clearFilter->setFrameProcessingCompletionBlock(
        [](LumioOutput&, const MediaTime&) { NotificationCenter::defaultCenter().post(gotNewClearFrameNotification); });
    std::weak_ptr<MVPlayer> weak = weak_from_this();
    m_clearFrameObserver = NotificationCenter::defaultCenter().addObserver(gotNewClearFrameNotification, nullptr,
                                                                           [weak](const Notification&) {
                                                                               // The weak capture keeps the observer from holding
                                                                               // the player alive. The destructor also removes the
                                                                               // observer.
                                                                               if (auto self = weak.lock())
                                                                                   self->performClearFilterActions();
                                                                           });
    // The catalogue's clear filter is wired from the start, so the clear filter always has a
    // filter stage to feed.
    setFilter(FilterManager::instance().clearFilter());
}

void MVPlayer::performClearFilterActions()
{
    // Runs for every processed clear frame, not only while playing, so a stopped player can still
    // answer a thumbnail request.
    m_previewThumb.frameProcessed();
    // Reads the atomic `m_playing` rather than the player's rate, because this runs on the
    // processing queue.
    if (m_playing) {
        if (auto preset = std::dynamic_pointer_cast<MVFilter>(filter()))
            preset->updateOverlay();
    }
}

MVPlayer::~MVPlayer()
{
    // The observer and the completion block go first, so a frame finishing during teardown posts
    // nothing into a player being destroyed. Only then are the framer and the views taken down.
    NotificationCenter::defaultCenter().removeObserver(m_clearFrameObserver);
    m_clearFilter->setFrameProcessingCompletionBlock(nullptr);
    unload();
    m_layerView->removeFromSuperview();
    m_previewView->removeFromSuperview();
}

const std::shared_ptr<av::PlayerLayer>& MVPlayer::playerLayer() const { return m_layerView->playerLayer(); }

std::shared_ptr<LumioOutput> MVPlayer::filter() const
{
    // The lock is needed because the processing queue reads the filter for the overlay.
    std::lock_guard lock(m_filterMutex);
    return m_filter;
}

std::shared_ptr<LumioInput> MVPlayer::filterInput() const { return std::dynamic_pointer_cast<LumioInput>(filter()); }

void MVPlayer::load()
{
    unload();
    // `unload` has just incremented the counter, so this value names this load alone. For example,
    // the counter goes from 3 to 4 and 4 is captured. A second load makes it 5, and this
    // completion then sees 5 ≠ 4 and returns.
    const uint64_t request = m_lastRequest;
    auto asset = av::Asset::create(m_videoURL);
    std::weak_ptr<MVPlayer> weak = weak_from_this();
    // The asset is captured in both closures, so it stays alive until the main queue handles it.
    asset->loadTracksAsynchronously([weak, asset, request] {
        dispatch::mainQueue().async([weak, asset, request] {
            auto self = weak.lock();
            // A later load or an unload has taken this one's place: its movie is neither shown nor reported.
            if (!self || self->m_lastRequest != request)
                return;
            // A movie counts only if its tracks loaded and at least one of them is video.
            if (asset->statusOfTracks() == av::Asset::LoadStatus::Loaded
                && !asset->tracksWithMediaType(av::MediaType::Video).empty()) {
                self->gotAssetTracks(asset);
                return;
            }
            zlog::error("MVPlayer: cannot play ", asset->path().string(), ": ",
                        asset->loadError().message.empty() ? "no video track" : asset->loadError().message);
            // The movie loaded before is gone too: play must not start it again without its picture.
            self->m_asset.reset();
            self->m_player->replaceCurrentItemWithPlayerItem(nullptr);
            if (auto delegate = self->delegate())
                delegate->playerVideoLoaded(*self, false);
        });
    });
}

void MVPlayer::gotAssetTracks(std::shared_ptr<av::Asset> asset)
{
    m_asset = std::move(asset);
    // The display size comes first: the filter's processing size is worked out from it.
    m_videoOrientation = AVAssetUtils::orientationOfAsset(*m_asset);
    m_videoSize = AVAssetUtils::dimentionsOfAsset(*m_asset, true);
    m_videoDuration = m_asset->duration().seconds();
    // When tracks were read but the asset cannot play, the sizes are still kept and the delegate
    // still hears true. `m_loaded` stays false, so `setProgress` and `updateCurrentFrame` do
    // nothing, and `play` refuses through `playable()`.
    if (!m_asset->isPlayable()) {
        stopObservingEndOfItem();
        m_player->replaceCurrentItemWithPlayerItem(nullptr);
        m_loaded = false;
        if (auto delegate = this->delegate())
            delegate->playerVideoLoaded(*this, true);
        m_previewView->setHidden(false);
        return;
    }

    m_previewView->setHidden(true);
    m_videoFramer = makeLumio<LumioVideoFramer>(m_asset);
    if (auto current = filter())
        current->forceProcessingAtSize(getOptimalProcessingSize());
    m_videoFramer->addTarget(m_clearFilter);
    updateVideoOrientation();

    auto item = av::PlayerItem::create(m_asset);
    // This runs before the item is replaced, because `observeEndOfItem` overwrites the token.
    // Without it, the old item's observer would be left registered with no way to remove it.
    stopObservingEndOfItem();
    m_player->replaceCurrentItemWithPlayerItem(item);
    observeEndOfItem(item);

    m_videoFramer->startProcessing();
    // Reads the frame at the new item's time, so the first picture shows before any play.
    update();
    m_loaded = true;
    if (auto delegate = this->delegate())
        delegate->playerVideoLoaded(*this, true);
    m_previewView->setHidden(false);
    if (m_autoPlay)
        play();
}

void MVPlayer::observeEndOfItem(const std::shared_ptr<av::PlayerItem>& item)
{
    std::weak_ptr<MVPlayer> weak = weak_from_this();
    // The item is the sender, so only this item's end is heard and not that of other players.
    m_endObserver = NotificationCenter::defaultCenter().addObserver(av::PlayerItem::didPlayToEndTimeNotification,
                                                                    item.get(), [weak](const Notification&) {
                                                                        if (auto self = weak.lock())
                                                                            self->playbackFinished();
                                                                    });
    m_observingEnd = true;
}

void MVPlayer::stopObservingEndOfItem()
{
    // The flag makes a second call a no-op. `unload`, `gotAssetTracks` and the destructor path may
    // all call it.
    if (!m_observingEnd)
        return;
    NotificationCenter::defaultCenter().removeObserver(m_endObserver);
    m_observingEnd = false;
}

void MVPlayer::updateVideoOrientation()
{
    if (m_videoFramer)
        m_videoFramer->setOutputImageOrientation(m_videoOrientation);
    // The clear filter turns its input by the same orientation as the framer's output, so both
    // paths agree on which way is up.
    m_clearFilter->setInputRotation(LumioPixelBufferSource::rotationForInterfaceOrientation(m_videoOrientation), 0);
}

void MVPlayer::unload()
{
    // Invalidates any load still reading tracks (see `load`).
    ++m_lastRequest;
    setPlayerRate(0);
    // A timer left running would keep reading a movie that is gone.
    stopTimer();
    if (m_videoFramer) {
        m_videoFramer->endProcessing();
        m_videoFramer->removeAllTargets();
        m_videoFramer.reset();
    }
    // The position falls back to the trim start, not to 0.
    m_progress = m_startPos;
    m_seekingProgress = m_progress;
    m_loaded = false;
    stopObservingEndOfItem();
}

bool MVPlayer::playable() const { return m_asset && m_asset->isPlayable(); }

// Asks the player itself. `m_playing` is only its copy for the processing queue.
bool MVPlayer::isPlaying() const { return m_player->rate() > 0; }

void MVPlayer::setPlayerRate(float rate)
{
    m_player->setRate(rate);
    m_playing = rate > 0;
}

void MVPlayer::stopTimer()
{
    if (m_updateTimer) {
        m_updateTimer->invalidate();
        m_updateTimer.reset();
    }
}

bool MVPlayer::play()
{
    if (!playable())
        return false;
    // Play at or within 0.001 of the trim end restarts from the trim start. For example, with end
    // 1 and progress 0.9995 the gap is 0.0005, so play rewinds first.
    if (m_endPos - m_progress < 0.001f)
        setProgress(m_startPos);
    stopTimer();
    std::weak_ptr<MVPlayer> weak = weak_from_this();
    // Repeats every `updateInterval` (0.01 s). Each tick reads a frame and checks the trim end.
    m_updateTimer = dispatch::Timer::scheduled(updateInterval, true, [weak](dispatch::Timer&) {
        if (auto self = weak.lock())
            self->update();
    });
    // The stored rate is kept within 0.5 … 2: a wanted rate of 3 plays at 2, and 0.2 plays at 0.5.
    setPlayerRate(std::clamp(m_rate, minimumRate, maximumRate));
    if (auto delegate = this->delegate())
        delegate->playerStateChanged(*this);
    return true;
}

void MVPlayer::pause()
{
    stopTimer();
    setPlayerRate(0);
    if (auto delegate = this->delegate())
        delegate->playerStateChanged(*this);
}

void MVPlayer::update()
{
    const auto& item = m_player->currentItem();
    // With no item the time is zero, so the fraction becomes 0, or the trim start when the
    // duration is unknown.
    const MediaTime time = item ? item->currentTime() : MediaTime::zero();
    if (m_videoFramer)
        m_videoFramer->readVideoFrameWithTime(time);
    progressChanged(time);
}

void MVPlayer::progressChanged(const MediaTime& time)
{
    // The position and the trim end are kept whether or not anybody listens: with no delegate, play would
    // otherwise run past the trim end.
    const double seconds = time.convertScale(1000, MediaTime::Rounding::HalfAwayFromZero).seconds();
    // The time is rounded to milliseconds first. For example, 12.3456 s becomes 12346/1000 =
    // 12.346 s, which on a 20 s movie gives progress 0.6173.
    m_progress = m_videoDuration > 0 ? float(seconds / m_videoDuration) : m_startPos;
    m_seekingProgress = m_progress;
    if (auto delegate = this->delegate())
        delegate->playerProgressChanged(*this, m_progress);
    if (m_progress >= m_endPos)
        playbackFinished();
}

void MVPlayer::playbackFinished()
{
    // Reached from both the trim-end check and the item's end notification. The guard makes the
    // second of the two do nothing.
    if (!isPlaying())
        return;
    setPlayerRate(0);
    stopTimer();
    if (auto delegate = this->delegate())
        delegate->playerStateChanged(*this);
    // Rewinds after the delegate has heard the stop.
    setProgress(m_startPos);
}

void MVPlayer::setProgress(float progress)
{
    if (!m_loaded)
        return;
    // Kept within the trim positions. For example, with start 0.2, end 0.8 and a 10 s movie, a
    // request of 0.9 becomes 0.8 and seeks to 8000/1000 s.
    progress = std::min(std::max(progress, m_startPos), m_endPos);
    m_progress = progress;
    const MediaTime time = MediaTime::make(static_cast<int64_t>(double(progress) * m_videoDuration * 1000), 1000);
    // The seek under way picks up the latest position when it lands.
    if (m_seekLock && progress != 0)
        return;
    // The completion clears the lock. If positions came in meanwhile (0.3, then 0.4 while the seek
    // to 0.3 ran), it seeks once more to the last one.
    m_seekLock = true;
    m_seekingProgress = m_progress;
    // A tolerance of one millisecond each way asks for a near-exact seek, matching the millisecond
    // time above.
    const MediaTime tolerance = MediaTime::make(1, 1000);
    std::weak_ptr<MVPlayer> weak = weak_from_this();
    m_player->seekToTime(time, tolerance, tolerance, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_seekLock = false;
        if (self->m_seekingProgress != self->m_progress)
            self->setProgress(self->m_progress);
    });
    // The framer follows only while the filtered picture shows. `setShowFiltered` catches it up
    // when that is switched on.
    if (m_showFiltered && m_videoFramer)
        m_videoFramer->seekToTime(time);
    // The delegate hears the requested position at once, not when the seek lands.
    progressChanged(time);
}

void MVPlayer::setRate(float rate)
{
    m_rate = rate;
    // A stopped player only stores the rate. `play` applies it.
    if (isPlaying())
        setPlayerRate(std::clamp(rate, minimumRate, maximumRate));
}

void MVPlayer::setShowFiltered(bool showFiltered)
{
    if (showFiltered == m_showFiltered)
        return;
    m_showFiltered = showFiltered;
    playerLayer()->setHidden(showFiltered);
    // Seeks made meanwhile left the framer behind; it never reads backwards by itself.
    if (showFiltered && m_videoFramer && m_player->currentItem())
        m_videoFramer->seekToTime(m_player->currentItem()->currentTime());
}

void MVPlayer::setFilter(std::shared_ptr<LumioOutput> filter)
{
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    if (!input)
        return;
    // The old stage is unhooked from both sides before the swap, so the clear filter never feeds
    // two stages.
    if (auto old = this->filter()) {
        old->removeTarget(m_previewView);
        m_clearFilter->removeTarget(std::dynamic_pointer_cast<LumioInput>(old));
    }
    {
        std::lock_guard lock(m_filterMutex);
        m_filter = filter;
    }
    if (m_videoFramer)
        filter->forceProcessingAtSize(getOptimalProcessingSize());
    m_clearFilter->addTarget(input);
    filter->addTarget(m_previewView);
    updateVideoOrientation();
    if (m_videoFramer)
        m_videoFramer->updateFromLastSampleBuffer();
}

void MVPlayer::updateCurrentFrame()
{
    if (!m_loaded)
        return;
    m_previewView->recalculateViewGeometry();
    if (!isPlaying() && m_videoFramer)
        m_videoFramer->updateFromLastSampleBuffer();
}

Rect MVPlayer::getVideoBounds() const
{
    const Size preview = m_previewView->bounds().size;
    return rectWithAspectRatioInsideRect(m_videoSize, Rect(0, 0, preview.width, preview.height));
}

float MVPlayer::getVideoAspect() const
{
    // Returns 0 when no movie size is known, so there is no division by zero.
    return m_videoSize.height > 0 ? float(m_videoSize.width / m_videoSize.height) : 0;
}

Size MVPlayer::getOptimalProcessingSize() const
{
    const Rect shown = getVideoBounds();
    const double scale = ui::Screen::main().scale();
    // For example, a 1920×1080 movie in a 375×667 pt preview fits as 375×210.9 pt; at screen scale
    // 3 that is 1125×632.8 px, below the movie's size, so that size is used.
    return {std::min(m_videoSize.width, shown.width() * scale), std::min(m_videoSize.height, shown.height() * scale)};
}

bool MVPlayer::convertable() const
{
    const double shorter = std::min(m_videoSize.width, m_videoSize.height);
    const double longer = std::max(m_videoSize.width, m_videoSize.height);
    // The check does not depend on orientation: 1080×1920 and 1920×1080 both pass, but 1440×2560
    // fails on its shorter side.
    return shorter <= 1080 && longer <= 1920;
}

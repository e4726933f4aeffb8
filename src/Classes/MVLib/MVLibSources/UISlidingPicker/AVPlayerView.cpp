/*
 * Plays a movie file in an aspect-filling player view and tells the delegate when playback stops,
 * either at the end or because the asset cannot play. Each playVideoWithURL drops the previous end
 * observer and bumps a generation counter, so late reports for an older movie are ignored. The
 * destructor stops observing and clears the delegate before pausing.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/AVPlayerView.h"

#include "platform/av/media/playback/PlayerItemVideoOutput.h"
#include "platform/dispatch/Dispatch.h"

AVPlayerView::AVPlayerView(const Rect& frame) : ui::PlayerView(frame), m_player(av::Player::create())
{
    setBackgroundColor(Color::clear());
    setPlayer(m_player);
    setVideoGravity(av::PlayerLayer::VideoGravity::ResizeAspectFill);
}

AVPlayerView::~AVPlayerView()
{
    stopObservingEnd();
    m_delegate.reset();
    stopPlaying();
}

void AVPlayerView::stopObservingEnd()
{
    if (m_observing)
        NotificationCenter::defaultCenter().removeObserver(m_endObserver);
    m_observing = false;
}

void AVPlayerView::playVideoWithURL(const std::string& url)
{
    if (url.empty())
        return;
    stopObservingEnd();
    // This is the generation stamp. The delayed unplayable report fires only if no newer movie has
    // been started since.
    ++m_generation;
    static const std::string scheme = "file://";
    std::string path = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
    auto asset = av::Asset::create(path);
    if (!asset->isPlayable()) {
        std::weak_ptr<ui::View> weak = weak_from_this();
        uint64_t generation = m_generation;
        dispatch::mainQueue().after(unplayableReportDelay, [weak, generation] {
            auto self = std::static_pointer_cast<AVPlayerView>(weak.lock());
            if (self && self->m_generation == generation)
                self->ended();
        });
        return;
    }
    auto item = av::PlayerItem::create(asset);
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The observer filters on this item, so ends of other items never reach this view. The weak
    // capture lets a freed view be skipped.
    m_endObserver = NotificationCenter::defaultCenter().addObserver(
        av::PlayerItem::didPlayToEndTimeNotification, item.get(), [weak](const Notification&) {
            if (auto self = std::static_pointer_cast<AVPlayerView>(weak.lock()))
                self->ended();
        });
    m_observing = true;
    m_player->replaceCurrentItemWithPlayerItem(nullptr);
    m_player->replaceCurrentItemWithPlayerItem(item);
    m_player->setRate(1);
}

void AVPlayerView::ended()
{
    m_player->setRate(0);
    if (auto delegate = m_delegate.lock())
        delegate->playerViewDidStopPlaying(*this);
}

void AVPlayerView::stopPlaying() { m_player->setRate(0); }

bool AVPlayerView::addOutput(std::shared_ptr<av::PlayerItemVideoOutput> output)
{
    const std::shared_ptr<av::PlayerItem>& item = m_player->currentItem();
    // Returns false when no item is loaded or the output is null. The output joins the current
    // item only, so the item of a later playVideoWithURL does not carry it.
    if (!item || !output)
        return false;
    item->addOutput(std::move(output));
    return true;
}

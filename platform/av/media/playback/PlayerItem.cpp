/*
 * An item's readiness, duration, first video stream and shown size are settled once, in the
 * constructor, from the asset. Its time comes from the player while that player holds it as
 * current, and from the stored m_time otherwise. Seeks and frame steps change whichever of the two
 * applies, and then the outputs replan. The frame times list is read once on demand and serves
 * both stepping and the outputs. A seek generation counter lets each seek's completion tell
 * whether a later seek replaced it.
 */
#include "platform/av/media/playback/PlayerItem.h"

#include "platform/av/media/codec/FrameTimes.h"
#include "platform/av/media/playback/Player.h"
#include "platform/av/media/playback/PlayerItemVideoOutput.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace av {

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<Asset> asset)
{
    if (!asset)
        return nullptr;
    return std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
}

PlayerItem::PlayerItem(std::shared_ptr<Asset> asset) : m_asset(std::move(asset))
{
    auto tracks = m_asset->tracks();
    if (m_asset->statusOfTracks() != Asset::LoadStatus::Loaded) {
        m_status = Status::Failed;
        m_error = m_asset->loadError();
        return;
    }
    m_status = Status::ReadyToPlay;
    m_duration = m_asset->duration();
    // Only the first video track sets the stream and size; any other tracks are passed over.
    for (const auto& track : tracks) {
        if (track->mediaType() != MediaType::Video)
            continue;
        m_videoStream = track->streamIndex();
        Rect shown = track->preferredTransform().apply(Rect{{0, 0}, track->naturalSize()});
        // Rounding drops the fractions that the transform's floating-point arithmetic can leave on
        // the width and height.
        m_presentationSize = {std::round(shown.width()), std::round(shown.height())};
        break;
    }
}

MediaTime PlayerItem::duration() const { return m_duration; }

std::vector<MediaTimeRange> PlayerItem::loadedTimeRanges() const
{
    if (m_status != Status::ReadyToPlay)
        return {};
    // Once ready, the whole range from zero to the duration is reported as loaded. Any other
    // status gives no ranges.
    return {{MediaTime::zero(), m_duration}};
}

MediaTime PlayerItem::clamped(const MediaTime& time) const
{
    // An invalid or negative time becomes zero. An indefinite duration sets no upper bound. For
    // example, with a duration of 30 s, 42 s becomes 30 s.
    if (!time.isValid() || time < MediaTime::zero())
        return MediaTime::zero();
    return m_duration.isNumeric() ? MediaTime::minimum(time, m_duration) : time;
}

MediaTime PlayerItem::currentTime() const
{
    auto player = m_player.lock();
    // The player is asked only while this item is still its current one; otherwise the stored time
    // counts.
    if (player && player->currentItem().get() == this)
        return player->currentTime();
    return m_time;
}

float PlayerItem::playbackRate() const
{
    auto player = m_player.lock();
    return player && player->currentItem().get() == this ? player->rate() : 0;
}

void PlayerItem::timingChanged()
{
    for (const auto& output : m_outputs)
        output->itemTimingChanged();
}

void PlayerItem::seekToTime(const MediaTime& time, std::function<void(bool)> completion)
{
    seekToTime(time, MediaTime::positiveInfinity(), MediaTime::positiveInfinity(), std::move(completion));
}

void PlayerItem::seekToTime(const MediaTime& time, const MediaTime&, const MediaTime&,
                            std::function<void(bool)> completion)
{
    // Seeks land exactly on the time asked, which every tolerance allows.
    MediaTime target = clamped(time);
    // For example, seek A takes generation 1 and seek B takes 2 before A's completion runs. A then
    // reports false and B true. A completion also reports false when the item is gone.
    uint64_t generation = ++m_seekGeneration;
    for (const auto& output : m_outputs)
        output->itemSequenceFlushed();
    auto player = m_player.lock();
    if (player && player->currentItem().get() == this) {
        // moveTo anchors the player at the target and, through timingChanged, reaches the outputs.
        player->moveTo(target);
    } else {
        m_time = target;
        timingChanged();
    }
    if (!completion)
        return;
    dispatch::mainQueue().async([weak = weak_from_this(), generation, completion = std::move(completion)] {
        auto self = weak.lock();
        completion(self && self->m_seekGeneration == generation);
    });
}

const std::vector<MediaTime>& PlayerItem::frameTimes()
{
    // call_once makes concurrent first callers wait for a single read. A failed read leaves the
    // list empty and is never retried. No video stream also gives an empty list.
    std::call_once(m_frameTimesRead, [this] {
        if (m_videoStream < 0)
            return;
        auto times = readFrameTimes(m_asset->path(), m_videoStream);
        if (times)
            m_frameTimes = std::move(*times);
        else
            zlog::warning("media: the frames of ", m_asset->path().string(),
                          " cannot be listed: ", times.error().message);
    });
    return m_frameTimes;
}

void PlayerItem::stepByCount(int count)
{
    if (!canStepForward())
        return;
    const auto& times = frameTimes();
    if (times.empty())
        return;
    MediaTime now = currentTime();
    // The current frame is the last one starting at or before now. For example, with times 0, 0.04
    // and 0.08 and now at 0.05, the index is 1. A count of +3 then clamps to index 2.
    auto after = std::upper_bound(times.begin(), times.end(), now);
    long index = after == times.begin() ? 0 : long(after - times.begin()) - 1;
    long target = std::clamp<long>(index + count, 0, long(times.size()) - 1);
    auto player = m_player.lock();
    if (player && player->currentItem().get() == this) {
        // The rate drops to zero first, so moveTo anchors a paused time and schedules no timers.
        player->setRate(0);
        player->moveTo(times[size_t(target)]);
    } else {
        m_time = times[size_t(target)];
        timingChanged();
    }
}

void PlayerItem::addOutput(std::shared_ptr<PlayerItemVideoOutput> output)
{
    // Null and duplicate outputs are ignored. The output gets only a weak link back, so item and
    // output do not keep each other alive.
    if (!output || std::find(m_outputs.begin(), m_outputs.end(), output) != m_outputs.end())
        return;
    output->attach(weak_from_this());
    m_outputs.push_back(std::move(output));
}

void PlayerItem::postDidPlayToEnd() { NotificationCenter::defaultCenter().post(didPlayToEndTimeNotification, this); }

}

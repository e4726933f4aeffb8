/*
 * Opens a movie file lazily and describes its picture and sound tracks, its duration and its
 * metadata. loadIfNeeded does the load under the asset's mutex, so concurrent callers wait for it;
 * a load ends as Loaded or Failed and is not repeated. The synchronous getters call loadIfNeeded
 * first. loadTracksAsynchronously marks the asset Loading and runs the same load on a global
 * queue. The metadata getters filter or group by key space the items read at load time.
 */
#include "platform/av/media/asset/Asset.h"

#include "platform/av/media/asset/MovieFile.h"
#include "platform/av/media/asset/MovieMetadata.h"
#include "platform/av/media/codec/DisplayMatrix.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>

namespace av {

namespace {

// Fills a track description from one stream. A stream without its own start begins at zero, and
// one without its own duration takes the container's. Any non-video stream is described as audio;
// this holds because loadIfNeeded passes in only video and audio streams.
AssetTrack::Description describe(const AVStream* stream, MediaTime fallbackDuration)
{
    AssetTrack::Description d;
    const AVCodecParameters* parameters = stream->codecpar;
    d.trackID = stream->id;
    d.streamIndex = stream->index;
    d.mediaType = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? MediaType::Video : MediaType::Audio;
    d.codecName = avcodec_get_name(parameters->codec_id);
    d.decodable = avcodec_find_decoder(parameters->codec_id) != nullptr;
    // The natural time scale is set only for a time base of the form 1/n: 1/600 gives 600, while
    // 1001/30000 gives 0.
    d.naturalTimeScale = stream->time_base.num == 1 ? stream->time_base.den : 0;
    MediaTime start = stream->start_time == AV_NOPTS_VALUE ? MediaTime::zero()
                                                           : ffmpeg::toMediaTime(stream->start_time, stream->time_base);
    MediaTime duration = stream->duration == AV_NOPTS_VALUE ? fallbackDuration
                                                            : ffmpeg::toMediaTime(stream->duration, stream->time_base);
    d.timeRange = {start, duration};
    if (d.mediaType == MediaType::Video) {
        d.naturalSize = {double(parameters->width), double(parameters->height)};
        d.preferredTransform = displayMatrix::read(stream);
        // A frame rate with a zero numerator or denominator leaves nominalFrameRate at its
        // default.
        if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            d.nominalFrameRate = float(av_q2d(stream->avg_frame_rate));
    } else {
        d.sampleRate = parameters->sample_rate;
        d.channelCount = parameters->ch_layout.nb_channels;
    }
    return d;
}

}

std::shared_ptr<Asset> Asset::create(std::filesystem::path path)
{
    return std::shared_ptr<Asset>(new Asset(std::move(path)));
}

Asset::Asset(std::filesystem::path path) : m_path(std::move(path)) {}

void Asset::loadIfNeeded()
{
    std::lock_guard lock(m_mutex);
    // Both outcomes are final; a failed load is not retried.
    if (m_status == LoadStatus::Loaded || m_status == LoadStatus::Failed)
        return;
    auto file = MovieFile::open(m_path);
    if (!file) {
        m_status = LoadStatus::Failed;
        m_error = file.error();
        // A link in the movie's place was told where it was met, once.
        if (m_error.code != ELOOP)
            zlog::warning("media: ", m_error.message);
        return;
    }
    AVFormatContext* context = (*file)->context();
    // The container duration is in AV_TIME_BASE units. It is zero when unknown, and it is also the
    // fallback duration for tracks that lack their own.
    MediaTime containerDuration = context->duration == AV_NOPTS_VALUE
        ? MediaTime::zero()
        : ffmpeg::toMediaTime(context->duration, AVRational{1, AV_TIME_BASE});
    MediaTime end = MediaTime::zero();
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
            continue;
        // Cover art stored as a video stream is not a track.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        // Each track holds a weak reference back to the asset; this is valid because create is the
        // only way to make an asset, and it puts the asset in a shared_ptr.
        auto track = std::make_shared<AssetTrack>(describe(stream, containerDuration), weak_from_this());
        // The asset's duration is the latest track end: a video track over 0–10 s and an audio
        // track over 0.5–10.2 s give 10.2 s.
        end = MediaTime::maximum(end, track->timeRange().end());
        m_tracks.push_back(std::move(track));
    }
    if (m_tracks.empty()) {
        // A movie header cut short can leave a valid start with no track in it.
        m_status = LoadStatus::Failed;
        m_error = makeError(m_path.string() + " has no picture or sound track; it may be damaged");
        zlog::warning("media: ", m_error.message);
        return;
    }
    m_duration = end;
    m_metadata = movieMetadata::read(context->metadata);
    m_status = LoadStatus::Loaded;
}

void Asset::loadTracksAsynchronously(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        // Only Unknown moves to Loading; a finished load keeps its status.
        if (m_status == LoadStatus::Unknown)
            m_status = LoadStatus::Loading;
    }
    // The block holds the asset, so it stays alive until both the load and the completion have
    // run.
    dispatch::Block load = [self = shared_from_this(), completion = std::move(completion)] {
        self->loadIfNeeded();
        if (completion)
            completion();
    };
    // Whoever waits for the tracks gets them: a pool that drops the read as the process ends has it run on a
    // thread of its own.
    dispatch::globalQueue().async(dispatch::whenDropped(load, dispatch::onThreadOfItsOwn(load)));
}

Asset::LoadStatus Asset::statusOfTracks() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

Error Asset::loadError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::vector<std::shared_ptr<AssetTrack>> Asset::tracks()
{
    loadIfNeeded();
    std::lock_guard lock(m_mutex);
    // The tracks are copied out under the lock, so callers iterate them without holding it.
    return m_tracks;
}

std::vector<std::shared_ptr<AssetTrack>> Asset::tracksWithMediaType(MediaType type)
{
    std::vector<std::shared_ptr<AssetTrack>> result;
    for (auto& track : tracks()) {
        if (track->mediaType() == type)
            result.push_back(track);
    }
    return result;
}

std::shared_ptr<AssetTrack> Asset::trackWithID(int trackID)
{
    for (auto& track : tracks()) {
        if (track->trackID() == trackID)
            return track;
    }
    return nullptr;
}

MediaTime Asset::duration()
{
    loadIfNeeded();
    std::lock_guard lock(m_mutex);
    return m_duration;
}

bool Asset::isPlayable()
{
    auto all = tracks();
    // tracks() loads first; a failed load leaves no tracks, so the asset is not playable.
    return std::any_of(all.begin(), all.end(), [](const auto& track) { return track->isPlayable(); });
}

std::vector<MetadataItem> Asset::metadata()
{
    loadIfNeeded();
    std::lock_guard lock(m_mutex);
    return m_metadata;
}

std::vector<std::string> Asset::availableMetadataFormats()
{
    std::vector<std::string> formats;
    for (const auto& item : metadata()) {
        // Any key space other than QuickTime metadata is reported as user data. Repeats are
        // skipped, so formats come in the order they are first met.
        std::string format = item.keySpace == metadata::keySpaceQuickTimeMetadata ? metadata::formatQuickTimeMetadata
                                                                                  : metadata::formatQuickTimeUserData;
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    }
    return formats;
}

std::vector<MetadataItem> Asset::metadataForFormat(const std::string& format)
{
    // A format other than the two known ones maps to an empty key space.
    std::string keySpace = format == metadata::formatQuickTimeMetadata ? metadata::keySpaceQuickTimeMetadata
        : format == metadata::formatQuickTimeUserData                  ? metadata::keySpaceQuickTimeUserData
                                                                       : "";
    std::vector<MetadataItem> items;
    for (const auto& item : metadata()) {
        if (item.keySpace == keySpace)
            items.push_back(item);
    }
    return items;
}

std::vector<MetadataItem> Asset::commonMetadata() { return movieMetadata::common(metadata()); }

}

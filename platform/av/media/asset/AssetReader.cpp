/*
 * Drives every track output of a reader from one demuxer over the asset's file. startReading opens
 * the file, prepares each output's decoder over the reader's range cut to its track, and seeks
 * near the range's start. After that, an output's copyNextSampleBuffer runs nextSample here with
 * the reader's mutex held; nextSample pulls frames through that output's decoder, and feed reads
 * packets on demand, queuing those meant for other outputs. An error moves the reader to Failed
 * and closes the file; once each output has ended and handed out everything, the reader is
 * Completed.
 */
#include "platform/av/media/asset/AssetReader.h"

#include "platform/av/media/asset/MovieFile.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace av {

Result<std::shared_ptr<AssetReader>> AssetReader::create(std::shared_ptr<Asset> asset)
{
    if (!asset)
        return makeError("no asset to read");
    // The tracks are asked for before their status is read; any status but Loaded gives the
    // asset's load error.
    asset->tracks();
    if (asset->statusOfTracks() != Asset::LoadStatus::Loaded)
        return asset->loadError();
    return std::shared_ptr<AssetReader>(new AssetReader(std::move(asset)));
}

AssetReader::AssetReader(std::shared_ptr<Asset> asset) : m_asset(std::move(asset)) {}

AssetReader::~AssetReader() = default;

AssetReader::Status AssetReader::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

Error AssetReader::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void AssetReader::setTimeRange(const MediaTimeRange& range)
{
    std::lock_guard lock(m_mutex);
    if (m_status != Status::Unknown || !range.isValid()) {
        zlog::error("media: a reader's time range is set once, valid, before reading");
        return;
    }
    m_timeRange = range;
}

MediaTimeRange AssetReader::timeRange() const
{
    std::lock_guard lock(m_mutex);
    return m_timeRange;
}

bool AssetReader::canAddOutput(const AssetReaderTrackOutput& output) const
{
    std::lock_guard lock(m_mutex);
    // A link that has not expired means the output already belongs to a live reader; the track's
    // asset must be this very asset object, compared by pointer.
    if (m_status != Status::Unknown || !output.m_reader.expired())
        return false;
    auto owner = output.track()->asset();
    return owner == m_asset;
}

void AssetReader::addOutput(std::shared_ptr<AssetReaderTrackOutput> output)
{
    if (!output || !canAddOutput(*output)) {
        zlog::error("media: an output is added once, for a track of the reader's asset, before reading");
        return;
    }
    std::lock_guard lock(m_mutex);
    output->m_reader = weak_from_this();
    m_outputs.push_back(std::move(output));
}

bool AssetReader::startReading()
{
    std::lock_guard lock(m_mutex);
    if (m_status != Status::Unknown)
        return false;
    auto file = MovieFile::open(m_asset->path());
    if (!file) {
        failLocked(file.error());
        return false;
    }
    m_file = std::move(*file);
    // The seek follows the first output's stream, replaced by each video output's stream in turn,
    // so the last video output's stream is used whenever one exists.
    AVStream* seekStream = nullptr;
    for (auto& output : m_outputs) {
        AVStream* stream = m_file->stream(output->track()->streamIndex());
        if (!stream) {
            failLocked(makeError("the movie changed since its tracks were read"));
            return false;
        }
        output->m_range = m_timeRange.intersection(output->track()->timeRange());
        if (auto prepared = output->prepare(*stream); !prepared) {
            failLocked(prepared.error());
            return false;
        }
        if (!seekStream || output->mediaType() == MediaType::Video)
            seekStream = stream;
    }
    // A range starting at zero needs no seek. The seek first looks for a key frame at or before
    // the start, then for any frame; a second failure is ignored and reading goes on from where
    // the file stands.
    if (seekStream && m_timeRange.start > MediaTime::zero()) {
        int64_t target = ffmpeg::fromMediaTime(m_timeRange.start, seekStream->time_base);
        if (av_seek_frame(m_file->context(), seekStream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(m_file->context(), seekStream->index, target, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD);
    }
    m_status = Status::Reading;
    // With no outputs, all_of over the empty list is true, so the reader completes at once.
    checkCompletedLocked();
    return true;
}

void AssetReader::cancelReading()
{
    std::lock_guard lock(m_mutex);
    if (m_status == Status::Unknown || m_status == Status::Reading) {
        m_status = Status::Cancelled;
        m_file.reset();
    }
}

void AssetReader::failLocked(const Error& error)
{
    zlog::warning("media: reading ", m_asset->path().string(), " failed: ", error.message);
    m_status = Status::Failed;
    m_error = error;
    m_file.reset();
}

void AssetReader::checkCompletedLocked()
{
    // An output counts as done only when its decoding has ended and no converted audio or made
    // sample still waits to be handed out.
    bool allEnded = std::all_of(m_outputs.begin(), m_outputs.end(), [](const auto& output) {
        return output->m_ended && output->m_audio.empty() && output->m_ready.empty();
    });
    if (m_status == Status::Reading && allEnded) {
        m_status = Status::Completed;
        m_file.reset();
    }
}

std::shared_ptr<SampleBuffer> AssetReader::nextSample(AssetReaderTrackOutput& output)
{
    // The mutex stays held through decoding and demuxing, so outputs read on different threads
    // take turns; one frame is allocated per call and reused.
    std::lock_guard lock(m_mutex);
    ffmpeg::FramePtr frame = ffmpeg::makeFrame();
    // Preference order: a sample already made, then a full 1024-frame audio buffer (or the
    // remainder once the track has ended), then the end, and only then more decoding.
    while (m_status == Status::Reading) {
        if (!output.m_ready.empty()) {
            auto sample = std::move(output.m_ready.front());
            output.m_ready.pop_front();
            // Checking here lets the reader become Completed as soon as the last sample is handed
            // out.
            checkCompletedLocked();
            return sample;
        }
        if (output.mediaType() == MediaType::Audio) {
            bool whole =
                output.m_audio.size() >= AssetReaderTrackOutput::audioFramesPerBuffer * output.m_outputChannels;
            if (whole || (output.m_ended && !output.m_audio.empty())) {
                auto sample = output.takeAudio(output.m_ended);
                checkCompletedLocked();
                return sample;
            }
        }
        if (output.m_ended) {
            checkCompletedLocked();
            return nullptr;
        }
        auto outcome = output.m_decoder->receive(*frame);
        if (!outcome) {
            failLocked(outcome.error());
            return nullptr;
        }
        // A decoder at its end may still owe the frame held back before the range's start; it
        // becomes a sample that the next pass delivers.
        if (*outcome == StreamDecoder::Outcome::Ended) {
            output.m_ended = true;
            if (auto held = output.takeHeldFrame(); !held) {
                failLocked(held.error());
                return nullptr;
            }
            continue;
        }
        if (*outcome == StreamDecoder::Outcome::NeedsInput) {
            if (auto fed = feed(output); !fed) {
                failLocked(fed.error());
                return nullptr;
            }
            continue;
        }
        auto taken = output.takeFrame(*frame, output.m_range);
        // Cleared so that the next receive can fill the same frame again.
        av_frame_unref(frame.get());
        if (!taken) {
            failLocked(taken.error());
            return nullptr;
        }
    }
    return nullptr;
}

Result<bool> AssetReader::feed(AssetReaderTrackOutput& output)
{
    // Packets read earlier on this output's behalf, while another output was being fed, go first.
    if (!output.m_packets.empty()) {
        ffmpeg::PacketPtr packet = std::move(output.m_packets.front());
        output.m_packets.pop_front();
        if (auto sent = output.m_decoder->send(packet.get()); !sent)
            return sent.error();
        return true;
    }
    while (!m_demuxerEnded) {
        ffmpeg::PacketPtr packet = ffmpeg::makePacket();
        auto read = m_file->readPacket(*packet);
        if (!read)
            return read.error();
        if (!*read) {
            m_demuxerEnded = true;
            break;
        }
        // Each packet goes to the first output on its stream that has not ended; packets that no
        // such output takes are not kept.
        for (auto& other : m_outputs) {
            if (other->track()->streamIndex() != packet->stream_index || other->m_ended)
                continue;
            if (other.get() == &output) {
                if (auto sent = output.m_decoder->send(packet.get()); !sent)
                    return sent.error();
                return true;
            }
            other->m_packets.push_back(std::move(packet));
            break;
        }
    }
    // With the demuxer at its end and nothing queued, a null packet is sent to mark the end of the
    // decoder's input.
    if (auto sent = output.m_decoder->send(nullptr); !sent)
        return sent.error();
    return true;
}

}

/*
 * Opens the movie, finds the track and gathers one raw timestamp per shown frame, from the
 * demuxer's index when the codec descriptor marks the codec intra-only, otherwise by reading every
 * packet of the file and keeping those of the track. The timestamps are then sorted, since packets
 * come in decode order rather than presentation order, and converted to MediaTime in the stream's
 * time base, dropping any that carry no value.
 */
#include "platform/av/media/codec/FrameTimes.h"

#include "platform/av/media/asset/MovieFile.h"
#include "platform/av/media/asset/MovieSampleCheck.h"
#include "platform/av/media/codec/FFmpegSupport.h"

#include <algorithm>
#include <string>

namespace av {

Result<std::vector<MediaTime>> readFrameTimes(const std::filesystem::path& path, int streamIndex)
{
    auto file = MovieFile::open(path);
    if (!file)
        return file.error();
    AVStream* stream = (*file)->stream(streamIndex);
    if (!stream)
        return makeError("the movie has no such track");
    std::vector<int64_t> timestamps;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    if (descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY)) {
        int count = avformat_index_get_entries_count(stream);
        // The count is checked before the loop, so a damaged index cannot make the vector grow
        // past mostFramesInAMovie entries.
        if (count > mostFramesInAMovie)
            return makeError("the movie lists " + std::to_string(count) + " frames, more than any movie holds");
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            // Entries flagged AVINDEX_DISCARD_FRAME are never shown, so they get no time.
            if (!(entry->flags & AVINDEX_DISCARD_FRAME))
                timestamps.push_back(entry->timestamp);
        }
    } else {
        ffmpeg::PacketPtr packet = ffmpeg::makePacket();
        while (true) {
            auto read = (*file)->readPacket(*packet);
            if (!read)
                return read.error();
            if (!*read)
                break;
            // Packets of other tracks are read as well and skipped. A packet with no pts falls
            // back to its dts, which may also be AV_NOPTS_VALUE; such values are dropped after
            // sorting.
            if (packet->stream_index == streamIndex && !(packet->flags & AV_PKT_FLAG_DISCARD))
                timestamps.push_back(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
            // Checked on every packet, so reading stops as soon as the limit is passed rather than
            // at the end of the file.
            if (int64_t(timestamps.size()) > mostFramesInAMovie)
                return makeError("the movie holds more frames than any movie holds");
            // Releases the packet's data so the same packet can be filled by the next read.
            av_packet_unref(packet.get());
        }
    }
    std::sort(timestamps.begin(), timestamps.end());
    std::vector<MediaTime> times;
    times.reserve(timestamps.size());
    for (int64_t timestamp : timestamps) {
        if (timestamp != AV_NOPTS_VALUE)
            times.push_back(ffmpeg::toMediaTime(timestamp, stream->time_base));
    }
    return times;
}

}

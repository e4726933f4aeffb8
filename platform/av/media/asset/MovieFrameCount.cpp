/*
 * Opens the movie, picks the video stream FFmpeg ranks best, and counts that stream's packets in
 * file order, one per stored frame, without decoding.
 */
#include "platform/av/media/asset/MovieFrameCount.h"

#include "platform/av/media/asset/MovieFile.h"
#include "platform/av/media/codec/FFmpegSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace av {

Result<int64_t> countVideoFrames(const std::filesystem::path& path)
{
    auto movie = MovieFile::open(path);
    if (!movie)
        return movie.error();
    int video = av_find_best_stream((*movie)->context(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return makeError("the movie " + path.string() + " has no video track");
    int64_t frames = 0;
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    while (true) {
        Result<bool> read = (*movie)->readPacket(*packet);
        // A read error ends the count just as the file's end does, so a cut-short file yields the
        // frames before the damage.
        if (!read || !*read)
            break;
        if (packet->stream_index == video)
            ++frames;
        av_packet_unref(packet.get());
    }
    return frames;
}

}

/*
 * Decides whether a stored file could be a movie made by the live-photo writer, checking cheap
 * facts first and decoding last. The file is opened once, and that descriptor both gives its size
 * and is handed to the demuxer, so every check reads the same file. Track layout, codecs, picture
 * size and length come from the header. checkSamplesFill then compares the sample index with the
 * file size, and checkFirstPicture decodes just until one picture comes out. The first failure is
 * returned through refused, which names the file.
 */
#include "platform/av/media/asset/LivePhotoMovieCheck.h"

#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/av/media/asset/MovieFile.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/av/media/codec/StreamDecoder.h"
#include "platform/foundation/FileUtil.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>

namespace av {

namespace {

// The writer's frames, and one more for a movie whose length rounds up.
constexpr int64_t mostFrames = int64_t(2 * livePhotoMovieHalfLength * livePhotoMovieFramesPerSecond) + 1;
// With the 1440 long side this is 1440 × 1440 × 3 / 2 = 3,110,400 bytes, a full 4:2:0 picture that
// bounds any allowed shape.
constexpr uint64_t rawPictureBytes = uint64_t(livePhotoMovieLongSide) * livePhotoMovieLongSide * 3 / 2;
// Beside its samples the writer's file holds the boxes' headers and the sample tables: some kilobytes.
constexpr uint64_t mostBytesBesideSamples = uint64_t(1) << 20;

Error refused(const std::filesystem::path& path, const std::string& why)
{
    return makeError(path.string() + " is not a live photo's movie: " + why);
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Every sample the tracks index lies inside the file, and the samples take all of it but the boxes around them.
Result<void> checkSamplesFill(const std::filesystem::path& path, const MovieFile& movie, uint64_t fileBytes)
{
    uint64_t samples = 0;
    for (int s = 0; s < movie.streamCount(); ++s) {
        AVStream* stream = movie.stream(s);
        const int count = avformat_index_get_entries_count(stream);
        // Only video tracks are limited in count; with 1.5 s on each side at 30 frames a second
        // the limit is 91.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && count > mostFrames)
            return refused(path, std::to_string(count) + " frames, more than a live photo's movie has");
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            // A negative position, or an end beyond the size read at open, means the index points
            // outside the file.
            if (entry->pos < 0 || uint64_t(entry->pos) + uint64_t(entry->size) > fileBytes)
                return refused(path, "a sample lies past the file's end (the file is cut short)");
            samples += uint64_t(entry->size);
        }
    }
    // Bytes in no sample are headers and tables; more than a megabyte of them is refused.
    if (fileBytes > samples + mostBytesBesideSamples)
        return refused(path,
                       std::to_string(fileBytes - std::min(samples, fileBytes))
                           + " bytes lie beside its samples, more than a movie's boxes take");
    return {};
}

// The first picture of the track decodes, at the size the track declares.
Result<void> checkFirstPicture(const std::filesystem::path& path, MovieFile& movie, const AVStream& video)
{
    Result<std::unique_ptr<StreamDecoder>> decoder = StreamDecoder::open(video);
    if (!decoder)
        return refused(path, decoder.error().message);
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    ffmpeg::FramePtr frame = ffmpeg::makeFrame();
    // The decoder may hold a few pictures back before it gives the first; the track has only so many.
    int64_t sent = 0;
    bool flushed = false;
    for (;;) {
        Result<StreamDecoder::Outcome> outcome = (*decoder)->receive(*frame);
        if (!outcome)
            return refused(path, "its first picture does not decode: " + outcome.error().message);
        if (*outcome == StreamDecoder::Outcome::Frame) {
            // A picture that came out but is flagged corrupt or carries decode errors counts as a
            // failure.
            if ((frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags)
                return refused(path, "its first picture is damaged");
            if (frame->width != video.codecpar->width || frame->height != video.codecpar->height)
                return refused(path,
                               "its first picture is " + sizeText(frame->width, frame->height) + ", its track "
                                   + sizeText(video.codecpar->width, video.codecpar->height));
            return {};
        }
        // After a flush the decoder gets one more receive to drain; Ended or a finished flush ends
        // the search.
        if (*outcome == StreamDecoder::Outcome::Ended || flushed || sent > mostFrames)
            break;
        Result<bool> read = movie.readPacket(*packet);
        if (!read)
            return refused(path, read.error().message);
        // Packets of other tracks are dropped unsent, and the loop asks the decoder again.
        if (*read && packet->stream_index != video.index) {
            av_packet_unref(packet.get());
            continue;
        }
        // A read that reports no more packets sends null, which starts the decoder's flush.
        Result<void> given = (*decoder)->send(*read ? packet.get() : nullptr);
        flushed = !*read;
        if (*read) {
            av_packet_unref(packet.get());
            ++sent;
        }
        if (!given)
            return refused(path, "its first picture does not decode: " + given.error().message);
    }
    return refused(path, "no picture of it decodes");
}

}

// With the writer's limits this is 91 × 3,110,400 + 1,048,576 = 284,094,976 bytes.
uint64_t largestLivePhotoMovieBytes() { return uint64_t(mostFrames) * rawPictureBytes + (uint64_t(1) << 20); }

Result<void> checkLivePhotoMovie(const std::filesystem::path& path)
{
    // Anything but a regular file is refused; the size then comes from fstat on this descriptor,
    // not from the path.
    Result<files::FileDescriptor> opened = files::openRegularFile(path);
    if (!opened)
        return refused(path, opened.error().message);
    struct stat status;
    if (::fstat(opened->get(), &status) != 0)
        return refused(path, "its size cannot be read");
    const uint64_t fileBytes = uint64_t(status.st_size);
    if (fileBytes == 0)
        return refused(path, "it is empty");
    // Refused by size before the demuxer reads anything.
    if (fileBytes > largestLivePhotoMovieBytes())
        return refused(path, std::to_string(fileBytes) + " bytes, more than any live photo's movie takes");

    // Read as what was opened and looked at, never opened again by name.
    Result<std::unique_ptr<MovieFile>> movie = MovieFile::open(std::move(*opened), path);
    if (!movie)
        return refused(path, movie.error().message);
    const AVStream* video = nullptr;
    int sounds = 0;
    for (int s = 0; s < (*movie)->streamCount(); ++s) {
        const AVStream* stream = (*movie)->stream(s);
        const AVCodecParameters& codec = *stream->codecpar;
        // The first video track is kept and the first audio track must be AAC. A second video or
        // audio track, or any other kind, falls to the last branch and is refused.
        if (codec.codec_type == AVMEDIA_TYPE_VIDEO && !video) {
            video = stream;
        } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO && sounds++ == 0) {
            if (codec.codec_id != AV_CODEC_ID_AAC)
                return refused(path, std::string("its sound is ") + avcodec_get_name(codec.codec_id) + ", not AAC");
        } else {
            return refused(path,
                           std::string("it has a further ")
                               + (av_get_media_type_string(codec.codec_type)
                                      ? av_get_media_type_string(codec.codec_type)
                                      : "unknown")
                               + " track");
        }
    }
    if (!video)
        return refused(path, "it has no video track");
    const AVCodecParameters& pictures = *video->codecpar;
    if (pictures.codec_id != AV_CODEC_ID_H264)
        return refused(path, std::string("its video is ") + avcodec_get_name(pictures.codec_id) + ", not H.264");
    if (pictures.format != AV_PIX_FMT_YUV420P)
        return refused(path, "its pictures are not 8-bit 4:2:0");
    if (pictures.width <= 0 || pictures.height <= 0
        || std::max(pictures.width, pictures.height) > livePhotoMovieLongSide)
        return refused(path,
                       "its pictures are " + sizeText(pictures.width, pictures.height) + ", larger than "
                           + std::to_string(livePhotoMovieLongSide) + " on their longer side");
    // The writer's three seconds plus one frame of slack: 3 + 1/30 ≈ 3.033 s.
    const double longest = 2 * livePhotoMovieHalfLength + 1.0 / livePhotoMovieFramesPerSecond;
    // The stream's duration in its own time base is preferred; otherwise the container's, which
    // counts in AV_TIME_BASE units.
    const double seconds = video->duration != AV_NOPTS_VALUE ? double(video->duration) * av_q2d(video->time_base)
                                                             : double((*movie)->context()->duration) / AV_TIME_BASE;
    if (seconds > longest)
        return refused(path, std::to_string(seconds) + " s long, longer than a live photo's movie");
    if (Result<void> filled = checkSamplesFill(path, **movie, fileBytes); !filled)
        return filled;
    return checkFirstPicture(path, **movie, *video);
}

}

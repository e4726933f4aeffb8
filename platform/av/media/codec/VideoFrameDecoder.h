#pragma once
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/av/media/codec/StreamDecoder.h"
#include "platform/foundation/MediaTime.h"

#include <filesystem>
#include <memory>

namespace av {

class MovieFile;

// Finds decoded frames of one video track by time, decoding forward from where it stands when that is
// cheaper than seeking to a key frame, so that stepping through a movie decodes each frame once.
class VideoFrameDecoder {
public:
    struct Frame {
        const AVFrame* frame = nullptr;
        MediaTime time;
    };

    static Result<std::unique_ptr<VideoFrameDecoder>> open(const std::filesystem::path& path, int streamIndex);
    ~VideoFrameDecoder();

    // The frame on display at `time` (the last one starting at or before it). With a tolerance, the first frame
    // met within [time - before, time + after] will do. Fails past the end of the track.
    Result<Frame> frameAt(const MediaTime& time, const MediaTime& before, const MediaTime& after);

private:
    struct Decoded {
        ffmpeg::FramePtr frame;
        MediaTime time;
    };
    VideoFrameDecoder(std::unique_ptr<MovieFile> file, AVStream* stream, std::unique_ptr<StreamDecoder> decoder);
    Result<bool> decodeNext(Decoded& into);
    void seek(const MediaTime& time);
    bool keyFrameBetween(const MediaTime& from, const MediaTime& to) const;

    std::unique_ptr<MovieFile> m_file;
    AVStream* m_stream;
    std::unique_ptr<StreamDecoder> m_decoder;
    MediaTime m_end;
    Decoded m_current;     // the frame last reached
    Decoded m_lookahead;   // the frame after it, once decoded
    bool m_demuxerEnded = false;
};

}

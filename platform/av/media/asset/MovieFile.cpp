#include "platform/av/media/asset/MovieFile.h"

#include "platform/av/media/asset/MovieSampleCheck.h"
#include "platform/av/media/codec/FFmpegSupport.h"

#include <system_error>

namespace av {

namespace {
constexpr const char* movieDemuxer = "mov";
}

Result<std::unique_ptr<MovieFile>> MovieFile::open(const std::filesystem::path& path)
{
    ffmpeg::initialize();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return makeError("not a movie file: " + path.string());
    if (auto checked = checkDeclaredSamples(path); !checked)
        return checked.error();

    const AVInputFormat* format = av_find_input_format(movieDemuxer);
    if (!format)
        return makeError("the QuickTime demuxer is missing from FFmpeg");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", format->name, 0);
    AVFormatContext* context = nullptr;
    // The explicit "file:" keeps a path containing a colon from naming another protocol.
    std::string url = "file:" + path.string();
    int status = avformat_open_input(&context, url.c_str(), format, &options);
    av_dict_free(&options);
    if (status < 0)
        return ffmpeg::error("cannot open movie " + path.string(), status);
    status = avformat_find_stream_info(context, nullptr);
    if (status < 0) {
        avformat_close_input(&context);
        return ffmpeg::error("cannot read the tracks of " + path.string(), status);
    }
    return std::unique_ptr<MovieFile>(new MovieFile(path, context));
}

MovieFile::MovieFile(std::filesystem::path path, AVFormatContext* context) : m_path(std::move(path)), m_context(context)
{
}

MovieFile::~MovieFile() { avformat_close_input(&m_context); }

AVStream* MovieFile::stream(int index) const
{
    return index >= 0 && index < int(m_context->nb_streams) ? m_context->streams[index] : nullptr;
}

int MovieFile::streamCount() const { return int(m_context->nb_streams); }

Result<bool> MovieFile::readPacket(AVPacket& packet)
{
    int status = av_read_frame(m_context, &packet);
    if (status == AVERROR_EOF)
        return false;
    if (status < 0)
        return ffmpeg::error("the movie " + m_path.string() + " is damaged", status);
    if (packet.flags & AV_PKT_FLAG_CORRUPT) {
        av_packet_unref(&packet);
        return makeError("the movie " + m_path.string() + " is damaged or cut short");
    }
    return true;
}

}

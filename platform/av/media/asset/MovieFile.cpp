/*
 * Opens a movie for FFmpeg only after checkDeclaredSamples has looked at its sample tables. It
 * then hands the QuickTime / MPEG-4 demuxer the already-open descriptor through DescriptorIO, with
 * no protocols allowed. A MovieFile keeps the descriptor, the I/O object and the format context
 * together. Its destructor closes the context in its body, before the members release the I/O
 * object and then the descriptor. readPacket turns FFmpeg's read status into a Result.
 */
#include "platform/av/media/asset/MovieFile.h"

#include "platform/av/media/asset/DescriptorIO.h"
#include "platform/av/media/asset/MovieSampleCheck.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/foundation/FileUtil.h"

#include <cerrno>
#include <unistd.h>

namespace av {

namespace {
constexpr const char* movieDemuxer = "mov";
}

Result<std::unique_ptr<MovieFile>> MovieFile::open(const std::filesystem::path& path)
{
    // A pipe or a device in the movie's place is refused before anything reads it, which would wait on it.
    Result<files::FileDescriptor> file = files::openRegularFile(path);
    if (!file)
        return makeError("not a movie file: " + file.error().message, file.error().code);
    return open(std::move(*file), path);
}

Result<std::unique_ptr<MovieFile>> MovieFile::open(files::FileDescriptor file, const std::filesystem::path& path)
{
    ffmpeg::initialize();
    // The check reads with pread, which leaves the file offset where it was; the seek after it
    // puts the offset at the start, wherever the caller left it.
    if (auto checked = checkDeclaredSamples(file.get(), path); !checked)
        return checked.error();
    if (::lseek(file.get(), 0, SEEK_SET) != 0)
        return makeError("cannot read the movie " + path.string(), errno);

    const AVInputFormat* format = av_find_input_format(movieDemuxer);
    if (!format)
        return makeError("the QuickTime demuxer is missing from FFmpeg");
    Result<std::unique_ptr<DescriptorIO>> io = DescriptorIO::make(file.get(), DescriptorIO::Mode::Read);
    if (!io)
        return io.error();
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return makeError("out of memory for a movie reader", ENOMEM);
    context->pb = (*io)->context();
    // Marks pb as the caller's, so closing the input does not free it; m_io owns it.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    // No protocol at all: the movie is read through its descriptor, and nothing it names (a reference to another
    // file) is opened.
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    av_dict_set(&options, "format_whitelist", format->name, 0);
    // The path only names the input here. On failure avformat_open_input frees the context itself,
    // so no close follows.
    int status = avformat_open_input(&context, path.c_str(), format, &options);
    av_dict_free(&options);
    if (status < 0)
        return ffmpeg::error("cannot open movie " + path.string(), status);
    // Reads ahead as far as needed to fill in each stream's codec parameters. Once the input is
    // open, it has to be closed on failure.
    status = avformat_find_stream_info(context, nullptr);
    if (status < 0) {
        avformat_close_input(&context);
        return ffmpeg::error("cannot read the tracks of " + path.string(), status);
    }
    return std::unique_ptr<MovieFile>(new MovieFile(path, std::move(file), std::move(*io), context));
}

MovieFile::MovieFile(std::filesystem::path path, files::FileDescriptor file, std::unique_ptr<DescriptorIO> io,
                     AVFormatContext* context)
    : m_path(std::move(path)), m_file(std::move(file)), m_io(std::move(io)), m_context(context)
{
}

MovieFile::~MovieFile() { avformat_close_input(&m_context); }

AVStream* MovieFile::stream(int index) const
{
    // An out-of-range index, negative ones included, gives nullptr.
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
    // A packet flagged corrupt is released here and reported as an error, so callers only receive
    // packets without that flag.
    if (packet.flags & AV_PKT_FLAG_CORRUPT) {
        av_packet_unref(&packet);
        return makeError("the movie " + m_path.string() + " is damaged or cut short");
    }
    return true;
}

}

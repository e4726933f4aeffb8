#include "platform/av/media/asset/AssetWriter.h"

#include "platform/av/media/asset/DescriptorIO.h"
#include "platform/av/media/asset/MovieMetadata.h"
#include "platform/av/media/codec/DisplayMatrix.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace av {

namespace {

constexpr int32_t defaultVideoTimescale = 90000;

const char* muxerName(FileType type) { return type == FileType::MPEG4 ? "mp4" : "mov"; }

// A real-time source drops what an input is not ready for, so the pictures of one of VGA size or more are coded
// on several cores: two at least, so that a frame waits for no other, and one fewer than the cores, so that a
// 12-megapixel stream at 30 frames a second keeps up on a machine that other work shares. A coder holds a picture
// of the source until it is coded (a camera's buffers are bounded, so its frames bound them) and codes a BGRA
// picture where it lies, with nothing of its size of its own. A smaller picture codes faster than a camera
// delivers it.
int picturesAtOnce(const AssetWriterInput& input)
{
    const VideoSettings& settings = input.videoSettings();
    if (!input.expectsMediaDataInRealTime() || int64_t(settings.width) * settings.height < 640 * 480)
        return 1;
    return int(std::max(std::thread::hardware_concurrency(), 3u)) - 1;
}
}

Result<std::shared_ptr<AssetWriter>> AssetWriter::create(const std::filesystem::path& path, FileType fileType)
{
    ffmpeg::initialize();
    if (beneath::exists(path))
        return makeError("a file already exists at " + path.string(), EEXIST);
    AVFormatContext* context = nullptr;
    int status = avformat_alloc_output_context2(&context, nullptr, muxerName(fileType), path.c_str());
    if (status < 0)
        return ffmpeg::error("cannot make a movie writer", status);
    return std::shared_ptr<AssetWriter>(new AssetWriter(path, fileType, context));
}

AssetWriter::AssetWriter(std::filesystem::path path, FileType fileType, AVFormatContext* context)
    : m_path(std::move(path)), m_fileType(fileType), m_context(context)
{
}

AssetWriter::~AssetWriter()
{
    std::lock_guard lock(m_mutex);
    closeLocked(false);
    avformat_free_context(m_context);
}

AssetWriter::Status AssetWriter::status() const { return m_status; }

Error AssetWriter::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool AssetWriter::canAddInput(const AssetWriterInput& input) const
{
    std::lock_guard lock(m_mutex);
    return m_status == Status::Unknown && input.m_writer.expired();
}

void AssetWriter::addInput(std::shared_ptr<AssetWriterInput> input)
{
    if (!input || !canAddInput(*input)) {
        zlog::error("media: an input can be added only once, and only before writing starts");
        return;
    }
    std::lock_guard lock(m_mutex);
    input->m_writer = weak_from_this();
    m_inputs.push_back(std::move(input));
}

std::vector<std::shared_ptr<AssetWriterInput>> AssetWriter::inputs() const
{
    std::lock_guard lock(m_mutex);
    return m_inputs;
}

void AssetWriter::setMovieFragmentInterval(const MediaTime& interval)
{
    std::lock_guard lock(m_mutex);
    m_fragmentInterval = interval;
}

MediaTime AssetWriter::movieFragmentInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_fragmentInterval;
}

void AssetWriter::setKeepsWrittenFragmentsOnFailure(bool keeps)
{
    std::lock_guard lock(m_mutex);
    m_keepsWrittenFragments = keeps;
}

void AssetWriter::setMetadata(std::vector<MetadataItem> items)
{
    std::lock_guard lock(m_mutex);
    m_metadata = std::move(items);
}

std::vector<MetadataItem> AssetWriter::metadata() const
{
    std::lock_guard lock(m_mutex);
    return m_metadata;
}

bool AssetWriter::startWriting()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status != Status::Unknown) {
            zlog::error("media: startWriting on a writer that has already started");
            return false;
        }
        if (auto opened = openEncodersLocked(); !opened) {
            failLocked(opened.error());
            return false;
        }
        // Made here, where nothing may have the name by now, and written through what was made: FFmpeg is handed
        // the descriptor, never the name.
        Result<CreatedFile> created = CreatedFile::create(m_path);
        if (!created) {
            failLocked(created.error());
            return false;
        }
        m_file = std::move(*created);
        Result<std::unique_ptr<DescriptorIO>> io = DescriptorIO::make(m_file->descriptor(), DescriptorIO::Mode::Write);
        if (!io) {
            (void)m_file->remove();
            m_file.reset();
            failLocked(io.error());
            return false;
        }
        m_io = std::move(*io);
        m_context->pb = m_io->context();
        m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_status = Status::Writing;
    }
    return true;
}

Result<void> AssetWriter::openEncodersLocked()
{
    bool globalHeader = m_context->oformat->flags & AVFMT_GLOBALHEADER;
    for (auto& input : m_inputs) {
        if (input->m_mediaType == MediaType::Video) {
            int32_t timescale = input->m_mediaTimeScale > 0 ? input->m_mediaTimeScale : defaultVideoTimescale;
            auto encoder = VideoEncoder::open(input->m_videoSettings, timescale, globalHeader, picturesAtOnce(*input));
            if (!encoder)
                return encoder.error();
            input->setVideoEncoder(std::move(*encoder));
            input->m_videoEncoder->setCodedHandler(
                [weakWriter = weak_from_this(), weakInput = std::weak_ptr<AssetWriterInput>(input)] {
                    auto writer = weakWriter.lock();
                    auto input = weakInput.lock();
                    if (writer && input)
                        writer->writeCodedPackets(*input);
                });
        } else {
            auto encoder = AudioEncoder::open(input->m_audioSettings, globalHeader);
            if (!encoder)
                return encoder.error();
            input->m_audioEncoder = std::move(*encoder);
        }
    }
    return {};
}

void AssetWriter::startSessionAtSourceTime(const MediaTime& time)
{
    std::unique_lock lock(m_mutex);
    if (m_status != Status::Writing || m_sessionStart.isValid() || !time.isNumeric()) {
        zlog::error("media: the session starts once, at a numeric time, while writing");
        return;
    }
    m_sessionStart = time;
    // Inputs take samples only once the session has a start, so the pulls begin here.
    std::vector<std::shared_ptr<AssetWriterInput>> requesting;
    for (auto& input : m_inputs) {
        if (input->m_requestBlock)
            requesting.push_back(input);
    }
    lock.unlock();
    for (auto& input : requesting)
        input->scheduleRequest();
}

void AssetWriter::endSessionAtSourceTime(const MediaTime& time)
{
    std::lock_guard lock(m_mutex);
    m_sessionEnd = time;
}

bool AssetWriter::acceptsSamplesLocked() const
{
    return m_status == Status::Writing && !m_finishing && m_sessionStart.isValid();
}

void AssetWriter::writeCodedPackets(AssetWriterInput& input)
{
    std::lock_guard lock(m_mutex);
    if (m_status != Status::Writing || m_finishing || !input.m_videoEncoder)
        return;
    auto written = input.m_videoEncoder->writeCoded(
        [&](ffmpeg::PacketPtr packet) { return writePacketLocked(input, std::move(packet)); });
    if (!written) {
        failLocked(written.error());
        return;
    }
    // A fragmented movie's muxer hands over whole fragments; they go to the file now, not when the buffer fills.
    if (m_headerWritten) {
        avio_flush(m_context->pb);
        if (m_context->pb->error < 0) {
            failLocked(ffmpeg::error("cannot write to " + m_path.string(), m_context->pb->error));
            return;
        }
        m_wholeFragmentsEnd = avio_tell(m_context->pb);
    }
}

Result<void> AssetWriter::writePacketLocked(AssetWriterInput& input, ffmpeg::PacketPtr packet)
{
    if (!m_headerWritten) {
        m_beforeHeader.push_back({&input, std::move(packet)});
        return writeHeaderWhenReadyLocked(false);
    }
    return muxLocked(input, std::move(packet));
}

Result<void> AssetWriter::writeHeaderWhenReadyLocked(bool finishing)
{
    if (m_headerWritten)
        return {};
    for (auto& input : m_inputs) {
        bool excluded = (finishing || input->m_finished) && !input->isConfigured();
        if (!input->isConfigured() && !excluded)
            return {};
    }
    AVDictionary* options = nullptr;
    for (auto& input : m_inputs) {
        if (!input->isConfigured())
            continue;
        AVStream* stream = avformat_new_stream(m_context, nullptr);
        if (!stream)
            return makeError("out of memory for a track");
        if (input->m_videoEncoder) {
            avcodec_parameters_from_context(stream->codecpar, &input->m_videoEncoder->context());
            stream->time_base = input->m_videoEncoder->timeBase();
            displayMatrix::write(stream, input->m_transform);
            if (input->m_mediaTimeScale > 0 && !av_dict_get(options, "video_track_timescale", nullptr, 0))
                av_dict_set_int(&options, "video_track_timescale", input->m_mediaTimeScale, 0);
        } else {
            input->m_audioEncoder->fillParameters(*stream->codecpar);
            stream->time_base = input->m_audioEncoder->timeBase();
        }
        stream->codecpar->codec_tag = 0;
        input->m_stream = stream;
    }
    if (m_context->nb_streams == 0) {
        av_dict_free(&options);
        return makeError("there was nothing to write");
    }
    if (movieMetadata::write(m_metadata, &m_context->metadata))
        av_dict_set(&options, "movflags", "+use_metadata_tags", AV_DICT_APPEND);
    if (m_fragmentInterval.isNumeric() && m_fragmentInterval > MediaTime::zero()) {
        int64_t microseconds = m_fragmentInterval.convertScale(1000000).value;
        av_dict_set_int(&options, "frag_duration", microseconds, 0);
        // The header waits for the first fragment, so that it can carry the edit lists that keep B-frame
        // reordering and AAC priming from shifting the tracks.
        av_dict_set(&options, "movflags", "+delay_moov", AV_DICT_APPEND);
    }
    int status = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (status < 0)
        return ffmpeg::error("cannot write the movie header", status);
    m_headerWritten = true;
    while (!m_beforeHeader.empty()) {
        WaitingPacket waiting = std::move(m_beforeHeader.front());
        m_beforeHeader.pop_front();
        if (auto muxed = muxLocked(*waiting.input, std::move(waiting.packet)); !muxed)
            return muxed;
    }
    return {};
}

Result<void> AssetWriter::muxLocked(AssetWriterInput& input, ffmpeg::PacketPtr packet)
{
    AVRational timeBase = input.m_videoEncoder ? input.m_videoEncoder->timeBase() : input.m_audioEncoder->timeBase();
    packet->stream_index = input.m_stream->index;
    av_packet_rescale_ts(packet.get(), timeBase, input.m_stream->time_base);
    int status = av_interleaved_write_frame(m_context, packet.get());
    // A write the file refuses (a full disk) is kept in the output's buffer and shows only there: the writer fails
    // at once instead of when it is finished.
    if (status >= 0 && m_context->pb && m_context->pb->error < 0)
        status = m_context->pb->error;
    if (status < 0)
        return ffmpeg::error("cannot write to " + m_path.string(), status);
    return {};
}

void AssetWriter::finishWriting(std::function<void()> completion)
{
    bool finish = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_status == Status::Writing && !m_finishing) {
            m_finishing = true;
            finish = true;
        } else {
            zlog::error("media: finishWriting on a writer that is not writing (status ", int(m_status.load()), ")");
        }
    }
    dispatch::Block work = [self = shared_from_this(), finish, completion = std::move(completion)] {
        if (finish) {
            // The pictures still being coded are waited for off the lock: their coders' threads hand the packets
            // on under it, and a pool whose every thread waited for it would never code them. No picture is taken
            // once finishing.
            for (const auto& input : self->inputs())
                if (auto coders = input->pictureCoders())
                    coders->waitUntilCoded();
            std::lock_guard lock(self->m_mutex);
            self->finishLocked();
        }
        if (completion)
            completion();
    };
    // Its caller may wait for the completion (a movie written in one go does): a pool that drops the block as
    // the process ends has it run on a thread of its own.
    dispatch::globalQueue().async(dispatch::whenDropped(work, dispatch::onThreadOfItsOwn(work)));
}

void AssetWriter::finishLocked()
{
    if (m_status != Status::Writing)
        return;
    for (auto& input : m_inputs) {
        input->m_finished = true;
        Result<void> flushed;
        AVRational timeBase;
        auto sink = [this, &input](ffmpeg::PacketPtr packet) { return writePacketLocked(*input, std::move(packet)); };
        if (input->m_videoEncoder) {
            timeBase = input->m_videoEncoder->timeBase();
            int64_t end = m_sessionEnd.isNumeric() && m_sessionStart.isValid()
                ? ffmpeg::fromMediaTime(m_sessionEnd - m_sessionStart, timeBase)
                : AV_NOPTS_VALUE;
            flushed = input->m_videoEncoder->finish(end, sink);
        } else {
            flushed = input->m_audioEncoder->finish(sink);
        }
        if (!flushed) {
            failLocked(flushed.error());
            return;
        }
    }
    if (auto header = writeHeaderWhenReadyLocked(true); !header) {
        failLocked(header.error());
        return;
    }
    int status = av_write_trailer(m_context);
    // The file layer keeps a failed write (a full disk) to itself until asked: a file cut short is no movie.
    if (status >= 0) {
        avio_flush(m_context->pb);
        status = m_context->pb->error;
    }
    if (status < 0) {
        failLocked(ffmpeg::error("cannot finish " + m_path.string(), status));
        return;
    }
    closeLocked(false);
    m_status = Status::Completed;
}

void AssetWriter::cancelWriting()
{
    std::lock_guard lock(m_mutex);
    if (m_status == Status::Completed || m_status == Status::Failed || m_status == Status::Cancelled)
        return;
    closeLocked(true);
    m_status = Status::Cancelled;
}

void AssetWriter::failLocked(const Error& error)
{
    zlog::error("media: writing ", m_path.string(), " failed: ", error.message);
    bool keep = m_keepsWrittenFragments && m_file && m_wholeFragmentsEnd > 0;
    if (keep) {
        // What a refused write got onto the disk is a fragment cut short: the file ends after the last whole one.
        closeOutputLocked();
        if (Result<void> cut = m_file->cut(uint64_t(m_wholeFragmentsEnd)); !cut) {
            zlog::error("media: ", m_path.string(), " not cut to its whole fragments: ", cut.error().message);
            keep = false;
        }
    }
    closeLocked(!keep);
    m_status = Status::Failed;
    m_error = error;
}

void AssetWriter::closeOutputLocked()
{
    if (!m_io)
        return;
    avio_flush(m_context->pb);
    m_context->pb = nullptr;
    m_io.reset();
}

void AssetWriter::closeLocked(bool removeFile)
{
    m_beforeHeader.clear();
    for (auto& input : m_inputs)
        input->closeEncoders();
    closeOutputLocked();
    if (m_file && removeFile) {
        // Removed where it was made, and only while its name still names it.
        if (Result<void> removed = m_file->remove(); !removed)
            zlog::error("media: ", removed.error().message);
        m_file.reset();
    }
}

Result<void> AssetWriter::moveOutputTo(const std::filesystem::path& to)
{
    std::lock_guard lock(m_mutex);
    if (m_status != Status::Completed || !m_file)
        return makeError("only a finished movie can be moved: " + m_path.string());
    return m_file->moveTo(to);
}

}

/*
 * Exports a composition's time range by copying compressed packets from its source movies into a
 * new QuickTime or MPEG-4 file, without re-encoding. Remux::run first plans. Each segment
 * overlapping the range becomes a PassStream, a stretch of one source stream with its offset onto
 * the output timeline, and these are grouped into Passes that share a source file and start. Each
 * composition track gets one OutputTrack. run then creates the output file and header, copies each
 * pass in target order through take, flush and write, writes the trailer, and patches the finished
 * file's presentation duration. PassthroughRemuxer::run removes the file on any failure.
 */
#include "platform/av/media/asset/PassthroughRemuxer.h"

#include "platform/av/media/asset/DescriptorIO.h"
#include "platform/av/media/asset/MovieFile.h"
#include "platform/av/media/asset/MovieMetadata.h"
#include "platform/av/media/asset/QuickTimeDurationPatch.h"
#include "platform/av/media/codec/DisplayMatrix.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/CreatedFile.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace av {

namespace {

// The output stream made for one composition track. lastDts carries across its stretches, so write
// can keep decode times rising from one pass to the next.
struct OutputTrack {
    const MutableCompositionTrack* source = nullptr;
    AVStream* stream = nullptr;
    AVRational sourceTimeBase{0, 1};
    int64_t lastDts = AV_NOPTS_VALUE;   // in the output stream's time base
};

// One track's share of a pass: a stretch of one source stream.
struct PassStream {
    AVStream* source = nullptr;
    OutputTrack* track = nullptr;
    bool firstOfTrack = false;
    bool lastOfTrack = false;
    int64_t start = 0;   // source timestamps
    int64_t end = 0;
    int64_t offset = 0;   // added to source timestamps to place them on the output's timeline
    bool done = false;
    ffmpeg::PacketPtr pending;   // waits for the next packet to learn its duration when it has none
    int64_t lastDuration = 0;
};

// The stretches that one reading of one source file serves, in file order.
struct Pass {
    MovieFile* file = nullptr;
    MediaTime targetStart;
    MediaTime sourceStart;
    std::vector<PassStream> streams;
};

// Stretches of one track are joined without re-encoding, so they must share codec, picture size,
// sample rate, channel count and codec extradata byte for byte.
bool sameFormat(const AVCodecParameters& a, const AVCodecParameters& b)
{
    if (a.codec_id != b.codec_id || a.width != b.width || a.height != b.height || a.sample_rate != b.sample_rate
        || a.ch_layout.nb_channels != b.ch_layout.nb_channels || a.extradata_size != b.extradata_size)
        return false;
    return a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, a.extradata_size) == 0;
}

class Remux {
public:
    explicit Remux(const PassthroughRemuxer::Job& job) : m_job(job) {}
    // closeOutput detaches pb first, so freeing the context never reaches the I/O object that m_io
    // releases.
    ~Remux()
    {
        closeOutput();
        if (m_output)
            avformat_free_context(m_output);
    }

    // Removes the movie made so far, where it was made and only as the file made.
    void removeOutput()
    {
        // Flushes and detaches FFmpeg's I/O before the file goes, so nothing writes to it
        // afterwards.
        closeOutput();
        if (!m_file)
            return;
        if (Result<void> removed = m_file->remove(); !removed)
            zlog::error("media: ", removed.error().message);
        m_file.reset();
    }

    // The order matters. The plan fixes the tracks and their first stretches' parameters, which
    // openOutput copies into streams, and the header must be written before any pass copies
    // packets.
    Result<void> run()
    {
        if (auto planned = plan(); !planned)
            return planned;
        if (auto opened = openOutput(); !opened)
            return opened;
        for (auto& pass : m_passes) {
            if (auto copied = copy(pass); !copied)
                return copied;
        }
        // A damaged sample table can name samples that cannot be read: a track left empty is a failed export,
        // not a finished movie without it.
        for (const auto& track : m_trackList) {
            // lastDts stays unset only when write never wrote a packet to the track.
            if (track->lastDts == AV_NOPTS_VALUE)
                return makeError("no sample of track " + std::to_string(track->source->trackID()) + " could be read");
        }
        int status = av_write_trailer(m_output);
        // The file layer keeps a failed write (a full disk) to itself until asked.
        if (status >= 0) {
            avio_flush(m_output->pb);
            status = m_output->pb->error;
        }
        if (status < 0)
            return ffmpeg::error("cannot finish " + m_job.outputPath.string(), status);
        // The duration is patched only after FFmpeg's I/O is flushed and detached, working on the
        // descriptor the file was made with.
        closeOutput();
        return limitPresentationDuration(m_file->descriptor(), m_job.outputPath, m_duration);
    }

private:
    // Opens each asset's movie once and keeps it in m_files for the whole export, so passes reuse
    // it and the codecpar pointers in m_firstParameters stay valid. On failure it returns nullptr
    // and fills `error`.
    MovieFile* fileFor(const std::shared_ptr<Asset>& asset, Error& error)
    {
        auto found = m_files.find(asset.get());
        if (found != m_files.end())
            return found->second.get();
        auto file = MovieFile::open(asset->path());
        if (!file) {
            error = file.error();
            return nullptr;
        }
        return (m_files[asset.get()] = std::move(*file)).get();
    }

    Result<void> plan()
    {
        const MediaTimeRange& range = m_job.timeRange;
        for (const auto& track : m_job.composition->tracks()) {
            bool first = true;
            for (const auto& segment : track->segments()) {
                // The segment's place on the composition timeline, clipped below to the export
                // range.
                MediaTimeRange target{segment.targetStart, segment.sourceRange.duration};
                MediaTimeRange kept = target.intersection(range);
                if (kept.isEmpty())
                    continue;
                Error error;
                MovieFile* file = fileFor(segment.asset, error);
                if (!file)
                    return error;
                AVStream* source = file->stream(segment.streamIndex);
                if (!source)
                    return makeError("a movie of the composition changed since it was read");
                // The first overlapping segment of a track makes its output track and fixes its
                // time base and codec parameters. m_trackList and m_firstParameters grow together,
                // so one index serves both.
                if (!trackOf(*track)) {
                    m_trackList.push_back(std::make_unique<OutputTrack>());
                    m_trackList.back()->source = track.get();
                    m_trackList.back()->sourceTimeBase = source->time_base;
                    m_firstParameters.push_back(source->codecpar);
                }
                OutputTrack* output = trackOf(*track);
                size_t trackIndex = size_t(std::find_if(m_trackList.begin(), m_trackList.end(),
                                                        [&](const auto& t) { return t.get() == output; })
                                           - m_trackList.begin());
                if (!sameFormat(*m_firstParameters[trackIndex], *source->codecpar))
                    return makeError("pass-through cannot join movies stored in different formats");

                // Example: a segment placed at 5 s for 10 s with source from 20 s, and a range
                // from 8 s to 12 s. Kept is 8 s to 12 s, sourceStart is 23 s, and targetStart is 0
                // s, since the output begins at the range's start.
                MediaTime sourceStart = segment.sourceRange.start + (kept.start - target.start);
                MediaTime targetStart = kept.start - range.start;
                PassStream stream;
                stream.source = source;
                stream.track = output;
                stream.firstOfTrack = first;
                stream.start = ffmpeg::fromMediaTime(sourceStart, source->time_base);
                stream.end = ffmpeg::fromMediaTime(sourceStart + kept.duration, source->time_base);
                // Maps source timestamps to output ones: with time base 1/600, sourceStart 23 s
                // and targetStart 0 s give start 13800 and offset -13800.
                stream.offset = ffmpeg::fromMediaTime(targetStart, source->time_base) - stream.start;
                passFor(file, targetStart, sourceStart).streams.push_back(std::move(stream));
                // The output's duration is where its last kept stretch ends.
                m_duration = MediaTime::maximum(m_duration, targetStart + kept.duration);
                first = false;
            }
        }
        if (m_trackList.empty())
            return makeError("there is nothing to export in the time range");
        // Stable, so passes with the same target start stay in plan order; the pointers taken
        // below point into the sorted vector.
        std::stable_sort(m_passes.begin(), m_passes.end(),
                         [](const Pass& a, const Pass& b) { return a.targetStart < b.targetStart; });
        // The last stretch of each track in copy order is the one that keeps samples shown past
        // its end.
        std::map<OutputTrack*, PassStream*> last;
        for (auto& pass : m_passes) {
            for (auto& stream : pass.streams)
                last[stream.track] = &stream;
        }
        for (auto& [track, stream] : last)
            stream->lastOfTrack = true;
        return {};
    }

    OutputTrack* trackOf(const MutableCompositionTrack& track)
    {
        for (auto& output : m_trackList) {
            if (output->source == &track)
                return output.get();
        }
        return nullptr;
    }

    // Stretches from one file at the same target and source start share a pass, so one reading
    // serves all their tracks.
    Pass& passFor(MovieFile* file, const MediaTime& targetStart, const MediaTime& sourceStart)
    {
        for (auto& pass : m_passes) {
            if (pass.file == file && pass.targetStart == targetStart && pass.sourceStart == sourceStart)
                return pass;
        }
        m_passes.push_back({file, targetStart, sourceStart, {}});
        return m_passes.back();
    }

    Result<void> openOutput()
    {
        // MPEG4 gets the mp4 muxer; every other file type gets the QuickTime one.
        const char* muxer = m_job.fileType == FileType::MPEG4 ? "mp4" : "mov";
        int status = avformat_alloc_output_context2(&m_output, nullptr, muxer, m_job.outputPath.c_str());
        if (status < 0)
            return ffmpeg::error("cannot make the export's movie", status);
        AVDictionary* options = nullptr;
        // Output track IDs come from stream ids, which are set below to the composition's track
        // IDs.
        av_dict_set(&options, "use_stream_ids_as_track_ids", "1", 0);
        for (size_t i = 0; i < m_trackList.size(); ++i) {
            OutputTrack& track = *m_trackList[i];
            track.stream = avformat_new_stream(m_output, nullptr);
            if (!track.stream)
                return makeError("out of memory for a track");
            avcodec_parameters_copy(track.stream->codecpar, m_firstParameters[i]);
            // Cleared so the muxer picks the tag its own container uses instead of the source's.
            track.stream->codecpar->codec_tag = 0;
            track.stream->time_base = track.sourceTimeBase;
            track.stream->id = track.source->trackID();
            if (track.source->mediaType() == MediaType::Video) {
                displayMatrix::write(track.stream, track.source->preferredTransform());
                // Only the first video track with a 1/den time base sets the timescale, since the
                // option is checked before it is set.
                if (track.sourceTimeBase.num == 1 && !av_dict_get(options, "video_track_timescale", nullptr, 0))
                    av_dict_set_int(&options, "video_track_timescale", track.sourceTimeBase.den, 0);
            }
        }
        // write returns true when a key needs the QuickTime metadata box, which this movflags
        // option asks the muxer for.
        if (movieMetadata::write(m_job.metadata, &m_output->metadata))
            av_dict_set(&options, "movflags", "+use_metadata_tags", AV_DICT_APPEND);
        // Made where nothing has the name, and written through what was made: FFmpeg never opens a name. Read
        // and written, since its length is set in place once it is finished.
        Result<CreatedFile> created = CreatedFile::create(m_job.outputPath, O_RDWR);
        if (!created) {
            av_dict_free(&options);
            return created.error();
        }
        m_file = std::move(*created);
        Result<std::unique_ptr<DescriptorIO>> io = DescriptorIO::make(m_file->descriptor(), DescriptorIO::Mode::Write);
        if (!io) {
            av_dict_free(&options);
            return io.error();
        }
        m_io = std::move(*io);
        m_output->pb = m_io->context();
        m_output->flags |= AVFMT_FLAG_CUSTOM_IO;
        // avformat_write_header may change each stream's time base; write rescales to whatever the
        // stream's time base is at that point.
        status = avformat_write_header(m_output, &options);
        av_dict_free(&options);
        if (status < 0)
            return ffmpeg::error("cannot write " + m_job.outputPath.string(), status);
        return {};
    }

    void closeOutput()
    {
        // Without I/O there is nothing to do, so a second call, as from run and then the
        // destructor, does nothing.
        if (!m_io)
            return;
        avio_flush(m_output->pb);
        m_output->pb = nullptr;
        m_io.reset();
    }

    Result<void> copy(Pass& pass)
    {
        AVFormatContext* input = pass.file->context();
        // The pass seeks on its video stream if it has one (the last listed), otherwise on its
        // first stream.
        PassStream* lead = &pass.streams.front();
        for (auto& stream : pass.streams) {
            if (stream.source->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                lead = &stream;
        }
        // A backward seek first lands on a key frame at or before the stretch's start. If that
        // fails, a plain seek is tried, and its result is not checked.
        if (av_seek_frame(input, lead->source->index, lead->start, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(input, lead->source->index, lead->start, 0);
        ffmpeg::PacketPtr packet = ffmpeg::makePacket();
        while (true) {
            // Checked before each packet, so cancelling takes effect within one packet.
            if (m_job.cancelled && m_job.cancelled->load())
                return makeError("the export was cancelled", PassthroughRemuxer::cancelledCode);
            bool allDone = std::all_of(pass.streams.begin(), pass.streams.end(), [](const auto& s) { return s.done; });
            if (allDone)
                break;
            auto read = pass.file->readPacket(*packet);
            if (!read)
                return read.error();
            // At the file's end, the streams not yet done are finished by the flush below.
            if (!*read)
                break;
            auto found = std::find_if(pass.streams.begin(), pass.streams.end(),
                                      [&](const PassStream& s) { return s.source->index == packet->stream_index; });
            // Packets of tracks outside this pass, or of stretches already done, are not taken.
            if (found != pass.streams.end() && !found->done) {
                if (auto taken = take(*found, std::move(packet)); !taken)
                    return taken;
            }
            packet = ffmpeg::makePacket();
        }
        for (auto& stream : pass.streams) {
            if (auto flushed = flush(stream); !flushed)
                return flushed;
        }
        return {};
    }

    Result<void> take(PassStream& stream, ffmpeg::PacketPtr packet)
    {
        // A packet missing one timestamp takes the other.
        int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : dts;
        // The first packet decoding at or after the end finishes the stretch and writes the packet
        // it was holding.
        if (dts != AV_NOPTS_VALUE && dts >= stream.end) {
            stream.done = true;
            return flush(stream);
        }
        // Samples shown after the end may still be references of earlier ones: the last stretch of a track
        // keeps them, and the edit list hides them.
        bool trailing = pts >= stream.end;
        if (pts == AV_NOPTS_VALUE || (trailing && !stream.lastOfTrack))
            return {};
        // Lead-in before the start only opens the first stretch of a track; later stretches start on a key frame.
        if ((pts < stream.start || (packet->flags & AV_PKT_FLAG_DISCARD)) && !stream.firstOfTrack)
            return {};
        // Lead-in kept on a first stretch goes out unflagged; only trailing samples are written
        // with the discard flag.
        packet->flags &= ~AV_PKT_FLAG_DISCARD;
        if (trailing)
            packet->flags |= AV_PKT_FLAG_DISCARD;
        packet->pts = pts + stream.offset;
        packet->dts = dts + stream.offset;
        // Each packet is held until the next one arrives. A held packet without a duration gets
        // the gap between their decode times, at least 1: dts 1000 then 1020 gives 20.
        if (stream.pending) {
            if (stream.pending->duration <= 0)
                stream.pending->duration = std::max<int64_t>(1, packet->dts - stream.pending->dts);
            stream.lastDuration = stream.pending->duration;
            if (auto written = write(stream, std::move(stream.pending)); !written)
                return written;
        }
        stream.pending = std::move(packet);
        return {};
    }

    Result<void> flush(PassStream& stream)
    {
        if (!stream.pending)
            return {};
        // The last packet takes the previous packet's duration, or 1 when none was written.
        if (stream.pending->duration <= 0)
            stream.pending->duration = std::max<int64_t>(1, stream.lastDuration);
        return write(stream, std::move(stream.pending));
    }

    Result<void> write(PassStream& stream, ffmpeg::PacketPtr packet)
    {
        int64_t end = stream.end + stream.offset;
        // Clips a packet straddling the end: end 6000, pts 5990 and duration 20 give duration 10.
        if (packet->pts + packet->duration > end && packet->pts < end)
            packet->duration = end - packet->pts;
        OutputTrack& track = *stream.track;
        packet->stream_index = track.stream->index;
        packet->pos = -1;
        av_packet_rescale_ts(packet.get(), stream.source->time_base, track.stream->time_base);
        // Decode times must rise strictly within a track, across passes too. A packet pushed past
        // its own presentation time is dropped.
        if (track.lastDts != AV_NOPTS_VALUE && packet->dts <= track.lastDts) {
            packet->dts = track.lastDts + 1;
            if (packet->dts > packet->pts)
                return {};
        }
        track.lastDts = packet->dts;
        // Progress is where this packet ends, over the planned duration, clamped to 0..1.
        double seconds = double(packet->pts + packet->duration) * av_q2d(track.stream->time_base);
        double total = m_duration.seconds();
        if (m_job.progress && total > 0)
            m_job.progress(float(std::clamp(seconds / total, 0.0, 1.0)));
        int status = av_interleaved_write_frame(m_output, packet.get());
        if (status < 0)
            return ffmpeg::error("cannot write " + m_job.outputPath.string(), status);
        return {};
    }

    const PassthroughRemuxer::Job& m_job;
    std::map<const Asset*, std::unique_ptr<MovieFile>> m_files;
    std::vector<std::unique_ptr<OutputTrack>> m_trackList;
    std::vector<const AVCodecParameters*> m_firstParameters;
    std::vector<Pass> m_passes;
    MediaTime m_duration = MediaTime::zero();
    AVFormatContext* m_output = nullptr;
    std::optional<CreatedFile> m_file;
    std::unique_ptr<DescriptorIO> m_io;   // FFmpeg's I/O over m_file while it writes
};

}

Result<void> PassthroughRemuxer::run(const Job& job)
{
    ffmpeg::initialize();
    if (job.outputPath.empty())
        return makeError("the export has no output path");
    // An existing file is never replaced; EEXIST tells the caller why.
    if (beneath::exists(job.outputPath))
        return makeError("a file already exists at " + job.outputPath.string(), EEXIST);
    Remux remux(job);
    Result<void> result = remux.run();
    // Only the file this export created is removed, and only on failure.
    if (!result)
        remux.removeOutput();
    return result;
}

}

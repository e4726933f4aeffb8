#pragma once
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "platform/foundation/CreatedFile.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct AVFormatContext;

namespace av {

class DescriptorIO;

enum class FileType { QuickTimeMovie, MPEG4 };

// Writes a movie file from its inputs' tracks (FFmpeg's QuickTime / MPEG-4 muxer).
//
// Life: created (status unknown) -> startWriting (writing) -> startSessionAtSourceTime -> appends ->
// finishWriting (completed, or failed) or cancelWriting (cancelled; the file is removed). A writer that fails
// removes its partial file (unless asked to keep its whole fragments) and keeps the reason in error(). Thread-safe:
// inputs may append from their own queues.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
public:
    // The platform's values: unknown 0, writing 1, completed 2, failed 3, cancelled 4.
    enum class Status { Unknown = 0, Writing = 1, Completed = 2, Failed = 3, Cancelled = 4 };

    // Refuses a path where a file already exists. The file is made by startWriting, beneath the application's home
    // or library through the rooted helper (Beneath.h), and cut or removed later only as the file it made.
    static Result<std::shared_ptr<AssetWriter>> create(const std::filesystem::path& path,
                                                       FileType fileType = FileType::QuickTimeMovie);
    ~AssetWriter();

    const std::filesystem::path& outputPath() const { return m_path; }
    FileType outputFileType() const { return m_fileType; }
    Status status() const;
    Error error() const;

    bool canAddInput(const AssetWriterInput& input) const;
    void addInput(std::shared_ptr<AssetWriterInput> input);
    std::vector<std::shared_ptr<AssetWriterInput>> inputs() const;

    // Written as movie fragments of this length, so that a file cut short keeps what came before its last
    // fragment. Invalid (the default) writes one unfragmented movie.
    void setMovieFragmentInterval(const MediaTime& interval);
    MediaTime movieFragmentInterval() const;
    // A fragmented writer that fails (a full disk) keeps the whole fragments it had written, cut where the last
    // of them ends, as a process that died mid-movie leaves them: they play. Without fragments written, or
    // without this, the file is removed.
    void setKeepsWrittenFragmentsOnFailure(bool keeps);
    void setMetadata(std::vector<MetadataItem> items);
    std::vector<MetadataItem> metadata() const;

    // Opens the file and the encoders; false (status failed, error set) when either cannot be.
    bool startWriting();
    // Source time `time` becomes the movie's time zero; samples before it are left out.
    void startSessionAtSourceTime(const MediaTime& time);
    // The movie ends here: the last video frame lasts until this time.
    void endSessionAtSourceTime(const MediaTime& time);
    // Finishes the file on a global queue and then calls `completion` there, whatever the outcome.
    void finishWriting(std::function<void()> completion);
    void cancelWriting();
    // Moves the finished movie to `to`, where nothing may have the name: from the folder it was made in and as the
    // file written, wherever a name on the way points by now.
    Result<void> moveOutputTo(const std::filesystem::path& to);

private:
    friend class AssetWriterInput;
    AssetWriter(std::filesystem::path path, FileType fileType, AVFormatContext* context);

    // From a coder's thread: writes the packets of `input` coded so far, so that they reach the file promptly.
    void writeCodedPackets(AssetWriterInput& input);
    // Everything below runs with m_mutex held.
    bool acceptsSamplesLocked() const;
    MediaTime sessionStartLocked() const { return m_sessionStart; }
    Result<void> writePacketLocked(AssetWriterInput& input, ffmpeg::PacketPtr packet);
    Result<void> writeHeaderWhenReadyLocked(bool finishing);
    Result<void> muxLocked(AssetWriterInput& input, ffmpeg::PacketPtr packet);
    Result<void> openEncodersLocked();
    void finishLocked();
    void failLocked(const Error& error);
    // Hands FFmpeg's buffered bytes to the file and lets go of its I/O; the file stays open.
    void closeOutputLocked();
    void closeLocked(bool removeFile);

    std::filesystem::path m_path;
    FileType m_fileType;
    mutable std::mutex m_mutex;   // guards everything below and the inputs' encoding state
    AVFormatContext* m_context;
    // Changed under m_mutex; read without it, so that asking whether an input is ready does not wait for a frame
    // being encoded under the lock.
    std::atomic<Status> m_status = Status::Unknown;
    Error m_error;
    std::atomic<bool> m_finishing = false;
    bool m_headerWritten = false;
    std::optional<CreatedFile> m_file;    // from startWriting until the writer goes (or its file is removed)
    std::unique_ptr<DescriptorIO> m_io;   // FFmpeg's I/O over m_file while it writes
    std::vector<std::shared_ptr<AssetWriterInput>> m_inputs;
    std::vector<MetadataItem> m_metadata;
    MediaTime m_fragmentInterval = MediaTime::invalid();
    bool m_keepsWrittenFragments = false;
    int64_t m_wholeFragmentsEnd = 0;   // the file's size after the last write of whole fragments that succeeded
    MediaTime m_sessionStart = MediaTime::invalid();
    MediaTime m_sessionEnd = MediaTime::invalid();
    struct WaitingPacket {
        AssetWriterInput* input;
        ffmpeg::PacketPtr packet;
    };
    std::deque<WaitingPacket> m_beforeHeader;   // packets made before every track's format was known
};

}

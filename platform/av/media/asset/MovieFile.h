#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>

struct AVFormatContext;
struct AVStream;
struct AVPacket;

namespace av {

// A movie opened for reading: only regular files, only through FFmpeg's file protocol and only with the
// QuickTime / MPEG-4 demuxer, so that no other protocol or container parser ever sees the bytes.
class MovieFile {
public:
    static Result<std::unique_ptr<MovieFile>> open(const std::filesystem::path& path);
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    AVFormatContext* context() const { return m_context; }
    AVStream* stream(int index) const;
    int streamCount() const;
    // The next packet in file order: true, false at the end, or an error for a damaged or cut-short file.
    Result<bool> readPacket(AVPacket& packet);

private:
    MovieFile(std::filesystem::path path, AVFormatContext* context);
    std::filesystem::path m_path;
    AVFormatContext* m_context;
};

}

#pragma once
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>

struct AVFormatContext;
struct AVStream;
struct AVPacket;

namespace av {

class DescriptorIO;

// A movie opened for reading: only a regular file, opened once (beneath the home or the library through the rooted
// helper, Beneath.h, no link followed) and read by FFmpeg through that descriptor, never by name, and only with the
// QuickTime / MPEG-4 demuxer, so that no other protocol or container parser ever sees the bytes.
class MovieFile {
public:
    static Result<std::unique_ptr<MovieFile>> open(const std::filesystem::path& path);
    // The movie open as `file` (a regular file, read from its start), which it keeps; `path` names it.
    static Result<std::unique_ptr<MovieFile>> open(files::FileDescriptor file, const std::filesystem::path& path);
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
    MovieFile(std::filesystem::path path, files::FileDescriptor file, std::unique_ptr<DescriptorIO> io,
              AVFormatContext* context);
    std::filesystem::path m_path;
    files::FileDescriptor m_file;
    std::unique_ptr<DescriptorIO> m_io;   // FFmpeg's reads of m_file
    AVFormatContext* m_context;
};

}

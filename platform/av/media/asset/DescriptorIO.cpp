#include "platform/av/media/asset/DescriptorIO.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace av {

namespace {

// As FFmpeg's own file protocol reads and writes at a time.
constexpr int bufferBytes = 32768;

int descriptorOf(void* opaque) { return *static_cast<int*>(opaque); }

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    for (;;) {
        const ssize_t read = ::read(descriptorOf(opaque), buffer, size_t(size));
        if (read > 0)
            return int(read);
        if (read == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

// FFmpeg takes a write that returns as having written all it was given: the rest of a short write is written too,
// until the file refuses (a full disk, a size limit), which is the error.
int writePacket(void* opaque, uint8_t* buffer, int size)
{
    for (int written = 0; written < size;) {
        const ssize_t count = ::write(descriptorOf(opaque), buffer + written, size_t(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? AVERROR(errno) : AVERROR(EIO);
        written += int(count);
    }
    return size;
}

int64_t seek(void* opaque, int64_t offset, int whence)
{
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat status;
        if (::fstat(descriptorOf(opaque), &status) != 0)
            return AVERROR(errno);
        return int64_t(status.st_size);
    }
    const off_t at = ::lseek(descriptorOf(opaque), off_t(offset), whence);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

}

Result<std::unique_ptr<DescriptorIO>> DescriptorIO::make(int descriptor, Mode mode)
{
    std::unique_ptr<DescriptorIO> io(new DescriptorIO(descriptor));
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferBytes));
    if (!buffer)
        return makeError("out of memory for a file's buffer", ENOMEM);
    const bool writing = mode == Mode::Write;
    io->m_context = avio_alloc_context(buffer, bufferBytes, writing ? 1 : 0, &io->m_descriptor,
                                       writing ? nullptr : readPacket, writing ? writePacket : nullptr, seek);
    if (!io->m_context) {
        av_free(buffer);
        return makeError("out of memory for a file's buffer", ENOMEM);
    }
    return io;
}

DescriptorIO::~DescriptorIO()
{
    if (!m_context)
        return;
    // FFmpeg may have put a buffer of its own in the one given.
    av_freep(&m_context->buffer);
    avio_context_free(&m_context);
}

}

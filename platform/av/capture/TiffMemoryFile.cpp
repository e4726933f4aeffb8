#include "platform/av/capture/TiffMemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/PositionedRead.h"

namespace av::dng {

namespace {

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    const std::span<const uint8_t> contents = file->contents();
    tsize_t available = std::max<tsize_t>(0, tsize_t(contents.size()) - tsize_t(file->position));
    tsize_t count = std::max<tsize_t>(0, std::min(size, available));
    if (count == 0)
        return 0;
    std::memcpy(buffer, contents.data() + file->position, size_t(count));
    file->position += toff_t(count);
    return count;
}

tsize_t writeProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    if (!file->readOnly.empty())
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const size_t start = size_t(file->position), end = start + size_t(size);
    // Written at the end, as nearly all of a file is, the bytes are appended: nothing is cleared first only to be
    // written over.
    const size_t overwritten = start < file->bytes.size() ? std::min(end, file->bytes.size()) - start : 0;
    if (start > file->bytes.size())
        file->bytes.resize(start);
    std::memcpy(file->bytes.data() + start, bytes, overwritten);
    file->bytes.insert(file->bytes.end(), bytes + overwritten, bytes + size_t(size));
    file->position = end;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    switch (whence) {
    case SEEK_SET: file->position = offset; break;
    case SEEK_CUR: file->position += offset; break;
    case SEEK_END: file->position = toff_t(file->contents().size()) + offset; break;
    }
    return file->position;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return toff_t(static_cast<TiffMemoryFile*>(handle)->contents().size()); }
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

// libtiff's warnings and errors about a file (a damaged one's "Bogus StripByteCounts") go to the log, as every other
// codec's do, rather than to the standard error by libtiff's own handlers: its errors as warnings (the caller hears of
// a failure through what it returns), its warnings as the details they are.
int logMessage(bool error, const char* module, const char* format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    zlog::write(error ? zlog::Level::Warning : zlog::Level::Debug,
                zlog::concat("libtiff: ", module ? module : "", module ? ": " : "", message));
    return 1;   // told: libtiff's own handlers stay silent
}

int logError(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    return logMessage(true, module, format, arguments);
}

int logWarning(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    return logMessage(false, module, format, arguments);
}

using OpenOptions = std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)>;

// Options that hold only during the open: libtiff keeps the handlers for the handle's life.
OpenOptions loggingOptions()
{
    OpenOptions options(TIFFOpenOptionsAlloc(), &TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), logError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), logWarning, nullptr);
    return options;
}

}

TIFF* openTiff(TiffMemoryFile& file, const char* mode)
{
    return TIFFClientOpenExt("photo.dng", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                             unmapProc, loggingOptions().get());
}

namespace {

tsize_t readFileProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<TiffOpenFile*>(handle);
    const tsize_t count = size <= 0 ? 0 : tsize_t(files::readAt(file->fd, file->position, buffer, size_t(size)));
    file->position += toff_t(count);
    return count;
}

tsize_t writeNothingProc(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t fileSizeProc(thandle_t handle)
{
    struct stat status;
    return ::fstat(static_cast<TiffOpenFile*>(handle)->fd, &status) == 0 ? toff_t(status.st_size) : 0;
}

toff_t seekFileProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TiffOpenFile*>(handle);
    switch (whence) {
    case SEEK_SET: file->position = offset; break;
    case SEEK_CUR: file->position += offset; break;
    case SEEK_END: file->position = fileSizeProc(handle) + offset; break;
    }
    return file->position;
}

}

TIFF* openTiff(TiffOpenFile& file)
{
    return TIFFClientOpenExt("photo.dng", "r", &file, readFileProc, writeNothingProc, seekFileProc, closeProc,
                             fileSizeProc, mapProc, unmapProc, loggingOptions().get());
}
}

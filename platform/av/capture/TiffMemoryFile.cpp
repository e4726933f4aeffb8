#include "platform/av/capture/TiffMemoryFile.h"

#include <algorithm>
#include <cstring>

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
    size_t end = size_t(file->position) + size_t(size);
    if (end > file->bytes.size())
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, buffer, size_t(size));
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

}

TIFF* openTiff(TiffMemoryFile& file, const char* mode)
{
    return TIFFClientOpen("photo.dng", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                          unmapProc);
}

}

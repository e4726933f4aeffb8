#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/foundation/Result.h"

// LibRaw (0.20) reading a DNG in the process that calls it: the work the raw reader program does for the application
// (CameraRaw.h), which never calls LibRaw itself, and the benchmark's measure of it. A crafted file can crash LibRaw or
// hold it for long, so nothing but that program (and a benchmark) calls it. The file's directories are checked before
// (RawDirectories.h) by the caller: here it is only opened as LibRaw reads it.
namespace librawreading {

// Whether the DNG open as `fd` (`fileBytes` long, read where LibRaw asks, the descriptor's position left alone)
// develops into a picture and LibRaw reads every one of its samples: read as a development reads them, not developed.
Result<void> checkSamples(int fd, uint64_t fileBytes);

// The picture a development makes: `width` x `height` pixels of red, green and blue, 8 bits each, LibRaw's rows written
// where `room` (asked once, for that size) places them, one every `stride` bytes (3 bytes a pixel at the least).
struct Developed {
    int width = 0;
    int height = 0;
};
struct PictureRoom {
    uint8_t* rows = nullptr;
    size_t stride = 0;
};
using RoomForPicture = std::function<PictureRoom(int width, int height)>;

// The DNG developed: PPG, the camera's white balance, sRGB with its curve, not brightened, the bitmap as stored
// (neither turned nor stretched), at half size (each 2 x 2 block of the mosaic one pixel) when `halfSize`. `room`
// answering no room, or rows too narrow, is an error. LibRaw's memory is given back before it returns.
Result<Developed> develop(int fd, uint64_t fileBytes, bool halfSize, const RoomForPicture& room);

}

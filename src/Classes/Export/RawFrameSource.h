#pragma once
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>

// Frames handed to the video recorder as pictures rather than photos: raw BGRA bytes timed by the main run loop's
// clock from the first of them, and pictures copied into the writer's pixel buffers. Main thread.
class RawFrameSource {
public:
    struct Frame {
        Image image;
        MediaTime time;
    };

    // A frame of raw BGRA bytes (rows of width x 4 bytes) at the time passed since the first raw frame; the
    // reason when the bytes make no frame.
    Result<Frame> frame(const uint8_t* bytes, int width, int height);
    // A new BGRA buffer of `size`, opaque, with the picture's pixels (as stored, orientation not applied) from
    // its top left and black elsewhere; null for an empty size or a picture that cannot be read.
    static std::shared_ptr<av::PixelBuffer> pixelBufferFromImage(const Image& image, Size size);

private:
    std::optional<double> m_firstRawFrameClock;
};
